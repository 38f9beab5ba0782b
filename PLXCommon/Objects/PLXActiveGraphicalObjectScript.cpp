// The script face of active objects: the method table in front of the
// graphical object's, with the position, size, motion, transparency,
// rotation, skew and scale methods. A setter with a duration starts an
// animation on the object's controller, the calling script thread waiting
// for it unless told not to; without a duration it changes the display
// data at once.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXScriptAppearanceObject.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Script/PLXObjectCodeGenerator.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXActiveGraphicalObjectScript {

using A = PLXActiveGraphicalObject;
using D = PLXDisplayData;
using R = PLXAnimationRequest;

A* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<A*>(thisValue.GetObjectChecked());
}

// Truncation toward zero that never overflows: NaN gives 0, values beyond
// the range saturate.
int32_t Truncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

int16_t Truncate16(double v)
{
    const int32_t t = Truncate(v);
    return int16_t(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
}

double Number(RKScriptValue* args, int32_t count, int32_t i)
{
    return i < count ? args[i].ToNumber() : 0.0;
}

// Seconds as a float, in whole milliseconds.
int32_t Duration(RKScriptValue* args, int32_t count, int32_t i)
{
    if (i >= count)
        return 0;
    const float seconds = float(args[i].ToNumber());
    return Truncate(double(seconds * 1000.0f));
}

bool Wait(RKScriptValue* args, int32_t count, int32_t i, bool boolean)
{
    if (i >= count)
        return true;
    return boolean ? args[i].ToBoolean() : args[i].ToNumber() != 0;
}

RKScriptStatus& Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

// A request of the kind over the duration; the rest as each setter fills it.
R Request(R::Kind kind, int32_t ms, bool absolute)
{
    R r;
    r.kind = kind;
    r.durationMs = ms;
    r.absolute = absolute;
    return r;
}

// Creates and starts the animation; the calling thread waits for it when asked.
void Animate(A* o, const R& request, uint32_t kinds, bool wait, RKScriptExecutionContext* context,
             const float* rotationTarget = nullptr, bool direction = true)
{
    IPLXAnimation* animation = PLXAnimationFactory::CreateAnimation(o, request);
    if (!animation)
        return;
    PLXScriptThread* thread = wait && context ? dynamic_cast<PLXScriptThread*>(context->GetSession()) : nullptr;
    if (thread) {
        thread->SetWaiting(true);
        animation->SetNotifyCallback(thread);
    }
    if (rotationTarget)
        animation->SetTarget(std::fabs(*rotationTarget), direction);
    if (!o->StartAnimation(animation, kinds) && thread)
        thread->SetWaiting(false);
}

int32_t OffsetX(A* o)
{
    const D* d = o->GetDisplayData();
    return d && d->Has(D::kX) ? Truncate(d->GetX()) : 0;
}

int32_t OffsetY(A* o)
{
    const D* d = o->GetDisplayData();
    return d && d->Has(D::kY) ? Truncate(d->GetY()) : 0;
}

// The parent's top-left corner with its centre at the origin.
RKFloatPoint ParentTopLeft(A* parent)
{
    const RKRect& r = parent->Rect();
    return RKFloatPoint(-float(r.right - r.left) / 2, -float(r.bottom - r.top) / 2);
}

RKFloatPoint Position(A* o, bool pageRelative)
{
    A* parent = o->GetActiveParent();
    RKFloatPoint p(0, 0);
    if (pageRelative || !parent) {
        o->PointToPage(p);
        return p;
    }
    o->PointToParent(p, false);
    const RKFloatPoint off = ParentTopLeft(parent);
    return RKFloatPoint(p.x - off.x, p.y - off.y);
}

// ---- getters

template <int Which>
RKScriptStatus& Get(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                    const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    if (!o->GetGraphicsSession()) {
        status.Set(RKScriptStatusReturn);
        return status;
    }
    if (Which >= 3) {
        RKRect r;
        o->GetDisplayedPageRect(r);
        return Return(status, context, RKScriptValue(double(Which == 3 ? r.right - r.left : r.bottom - r.top)));
    }
    const RKFloatPoint p = Position(o, count > 0 ? args[0].ToBoolean() : true);
    if (Which == 1)
        return Return(status, context, RKScriptValue(double(p.x)));
    if (Which == 2)
        return Return(status, context, RKScriptValue(double(p.y)));
    auto* point = new RKScriptStandardObjectInstance;
    RKScriptValue value(point);
    point->Put(RKString("x"), RKScriptValue(double(p.x)));
    point->Put(RKString("y"), RKScriptValue(double(p.y)));
    return Return(status, context, value);
}

// ---- setters: the shared frame of resumable calls

using Body = void (*)(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context);

template <int Needs, Body Work>
RKScriptStatus& Setter(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    if (PLXScriptBeginResumableCall(context) && args && count >= Needs && o->GetGraphicsSession())
        Work(o, args, count, context);
    return PLXScriptCompleteCall(status, context, false);
}

// A motion given a duration runs as an animation: true when it was started.
template <int Which>
bool AnimateMotion(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context, int32_t x, int32_t y,
                   bool absolute)
{
    const int32_t values = Which == 0 ? 2 : 1;
    const int32_t ms = Duration(args, count, values);
    if (ms == 0)
        return false;
    R r = Request(Which == 0 ? R::kMotion : Which == 1 ? R::kMotionX : R::kMotionY, ms, absolute);
    r.point = RKPoint(x, y);
    r.value = Which == 2 ? y : x;
    Animate(o, r, Which == 0 ? 3 : Which == 1 ? 1 : 2, Wait(args, count, values + 1, false), context);
    return true;
}

// Position: 0 both, 1 x, 2 y.
template <int Which>
void SetPosition(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const int32_t x = Which == 2 ? 0 : args[0].ToInteger();
    const int32_t y = Which == 0 ? args[1].ToInteger() : Which == 2 ? args[0].ToInteger() : 0;
    if (AnimateMotion<Which>(o, args, count, context, x, y, true))
        return;
    RKFloatPoint c(0, 0);
    o->PointToParent(c, false);
    RKFloatPoint t(float(Which == 2 ? 0 : x), float(Which == 1 ? 0 : y));
    if (A* parent = o->GetActiveParent()) {
        auto* p = o->GetActiveProperties();
        if (!(p && p->keepPlace)) {
            const RKFloatPoint off = ParentTopLeft(parent);
            c.x -= off.x, c.y -= off.y;
        } else {
            parent->PointFromPage(t);
        }
    }
    const float dx = t.x - c.x, dy = t.y - c.y;
    if (Which == 0) {
        o->SetDisplayOffset(float(Truncate(double(float(OffsetX(o)) + dx))), float(Truncate(double(float(OffsetY(o)) + dy))));
        return;
    }
    D record;
    if (Which == 1)
        record.SetX(float(OffsetX(o)) + dx);
    else
        record.SetY(float(OffsetY(o)) + dy);
    o->SetDisplayData(record);
}

template <int Which>
void Move(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const int32_t dx = Which == 2 ? 0 : args[0].ToInteger();
    const int32_t dy = Which == 0 ? args[1].ToInteger() : Which == 2 ? args[0].ToInteger() : 0;
    if (AnimateMotion<Which>(o, args, count, context, dx, dy, false))
        return;
    const int64_t x = int64_t(OffsetX(o)) + dx, y = int64_t(OffsetY(o)) + dy;
    o->SetDisplayOffset(float(x), float(y));
}

void SetTransparency(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    int32_t t = Truncate16(args[0].ToNumber() * 255 / 100);
    t = t < 0 ? 0 : t > 255 ? 255 : t;
    const int32_t ms = Duration(args, count, 1);
    if (ms != 0) {
        R r = Request(R::kTransparency, ms, true);
        r.value = 255 - t;
        Animate(o, r, 2048, Wait(args, count, 2, true), context);
        return;
    }
    D record;
    record.SetTransparency(t);
    o->SetDisplayData(record);
}

void Fade(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    float v = float(args[0].ToNumber());
    if (std::isnan(v))
        v = 0;
    const float s = v < 0 ? -1.0f : 1.0f;
    const float m = std::fmin(std::fabs(v), 255.0f);
    int32_t a = Truncate16(double(s * m * 255 / 100));
    const int32_t ms = Duration(args, count, 1);
    if (ms != 0) {
        R r;
        r.kind = R::kTransparency;
        r.durationMs = ms;
        if (a == 255 || a == -255) {
            r.absolute = true;
            r.value = s < 0 ? 255 : 0;
        } else {
            r.absolute = false;
            r.value = int16_t(int32_t(s) * 255 - a);
        }
        Animate(o, r, 2048, Wait(args, count, 2, true), context);
        return;
    }
    if (const D* d = o->GetDisplayData(); d && d->Has(D::kTransparency))
        a += d->GetTransparency();
    // Kept to the scale of transparency, as SetTransparency keeps it.
    D record;
    record.SetTransparency(a < 0 ? 0 : a > 255 ? 255 : a);
    o->SetDisplayData(record);
}

// An angle in radians brought into 0..2 pi; a thousand steps give up at 0.
float Normalised(float r)
{
    int32_t steps = 0;
    if (std::isnan(r))
        return 0;
    while (double(r) > 6.283185307179586 && steps <= 1000)
        r -= 6.2831855f, ++steps;
    while (r < 0 && steps <= 1000)
        r += 6.2831855f, ++steps;
    return steps > 1000 ? 0.0f : r;
}

// Degrees to radians, brought into 0..2 pi (NaN as 0).
float Radians(double degrees)
{
    return Normalised(std::isnan(degrees) ? 0.0f : float(degrees * 3.141592653589793 / 180));
}

// Axis: 0 the plane, 1 about x (roll), 2 about y (spin).
constexpr uint32_t kAngleFlag[3] = {D::kAngle, D::kAngleX, D::kAngleY};
constexpr uint32_t kRotationKind[3] = {16, 4, 8};
constexpr R::Kind kRotationStruct[3] = {R::kRotationZ, R::kRotationX, R::kRotationY};

void StoreAngle(A* o, int axis, float r)
{
    D record;
    if (axis == 0)
        record.SetAngle(r);
    else if (axis == 1)
        record.SetAngleX(r);
    else
        record.SetAngleY(r);
    o->SetDisplayData(record);
}

// An angle argument in degrees, NaN as 0.
double DegreesOf(const RKScriptValue& value)
{
    const double degrees = value.ToNumber();
    return std::isnan(degrees) ? 0.0 : degrees;
}

template <int Axis>
void SetRotation(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const double degrees = DegreesOf(args[0]);
    const int32_t ms = Duration(args, count, 2);
    if (ms != 0) {
        R r = Request(kRotationStruct[Axis], ms, true);
        r.angle = 0;
        // A missing direction turns the forward way.
        const bool direction = count > 1 ? args[1].ToBoolean() : true;
        const float target = float(degrees);
        Animate(o, r, kRotationKind[Axis], Wait(args, count, 3, false), context, &target, direction);
        return;
    }
    StoreAngle(o, Axis, Radians(degrees));
}

template <int Axis>
void Rotate(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const double degrees = DegreesOf(args[0]);
    const int32_t ms = Duration(args, count, 1);
    if (ms != 0) {
        R r = Request(kRotationStruct[Axis], ms, false);
        r.angle = float(degrees);
        Animate(o, r, kRotationKind[Axis], Wait(args, count, 2, false), context);
        return;
    }
    float r = float(degrees * 3.141592653589793 / 180);
    if (const D* d = o->GetDisplayData(); d && d->Has(kAngleFlag[Axis]))
        r += Axis == 0 ? d->GetAngle() : Axis == 1 ? d->GetAngleX() : d->GetAngleY();
    StoreAngle(o, Axis, Normalised(r));
}

// Skew and scale: 0 both, 1 horizontal, 2 vertical; Relative adds to the
// present value, otherwise the value is set.
int32_t Tenths(double amount)
{
    return Truncate(amount * 10);
}

template <int Which, bool Relative>
void Skew(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const int32_t values = Which == 0 ? 2 : 1;
    const int32_t h = Which == 2 ? 0 : Tenths(args[0].ToNumber());
    const int32_t v = Which == 0 ? Tenths(args[1].ToNumber()) : Which == 2 ? Tenths(args[0].ToNumber()) : 0;
    const int32_t ms = Duration(args, count, values);
    if (ms != 0) {
        R r = Request(Which == 0 ? R::kShear : Which == 1 ? R::kShearX : R::kShearY, ms, !Relative);
        r.point = RKPoint(h, v);
        r.value = Which == 2 ? v : h;
        Animate(o, r, Which == 0 ? 384 : Which == 1 ? 128 : 256, Wait(args, count, values + 1, false), context);
        return;
    }
    const D* d = o->GetDisplayData();
    int64_t x = h, y = v;
    if (Relative) {
        x += d && d->Has(D::kSkewX) ? d->GetSkewX() : 0;
        y += d && d->Has(D::kSkewY) ? d->GetSkewY() : 0;
    }
    D record;
    if (Which != 2)
        record.SetSkewX(Truncate16(double(x)));
    if (Which != 1)
        record.SetSkewY(Truncate16(double(y)));
    o->SetDisplayData(record);
}

template <int Which, bool Relative>
void Scale(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    const int32_t values = Which == 0 ? 2 : 1;
    const double h = Which == 2 ? 0 : args[0].ToNumber();
    const double v = Which == 0 ? args[1].ToNumber() : Which == 2 ? args[0].ToNumber() : 0;
    const int32_t ms = Duration(args, count, values);
    if (ms != 0) {
        R r = Request(Which == 0 ? R::kScale : Which == 1 ? R::kScaleX : R::kScaleY, ms, !Relative);
        r.point = RKPoint(Truncate(h * 10000), Truncate(v * 10000));
        r.value = Which == 2 ? r.point.y : r.point.x;
        Animate(o, r, Which == 0 ? 96 : Which == 1 ? 32 : 64, Wait(args, count, values + 1, false), context);
        return;
    }
    const D* d = o->GetDisplayData();
    D record;
    if (Which != 2)
        record.SetScaleX(float(h) + (Relative ? (d ? d->GetScaleX() : 1.0f) : 0.0f));
    if (Which != 1)
        record.SetScaleY(float(v) + (Relative ? (d ? d->GetScaleY() : 1.0f) : 0.0f));
    o->SetDisplayData(record);
}

// ---- animations by channel name

uint32_t ChannelMask(const RKScriptValue& names)
{
    struct Channel {
        const char* name;
        uint32_t bits;
    };
    static const Channel channels[] = {
        {"movex", 0x1},   {"movey", 0x2},   {"move", 0x3},       {"roll", 0x4},  {"spin", 0x8},
        {"rotate", 0x10}, {"path", 0x13},   {"animationscript", 0x2000},         {"scaleh", 0x20},
        {"scalev", 0x40}, {"scale", 0x60},  {"skewh", 0x80},     {"skewv", 0x100}, {"skew", 0x180},
        {"fade", 0x800},  {"all", 0xFFFFFFFFu},
    };
    RKString text;
    names.ToString(text);
    const std::string all = text.GetText();
    uint32_t mask = 0;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('|', start);
        if (end == std::string::npos)
            end = all.size();
        std::string piece = all.substr(start, end - start);
        for (char& ch : piece)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (const Channel& c : channels)
            if (piece == c.name)
                mask |= c.bits;
        start = end + 1;
    }
    return mask;
}

RKScriptStatus& StopAnimation(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                              const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o || !args || count < 1 || !o->GetGraphicsSession())
        return status;
    if (IPLXAnimationController* c = o->GetAnimationController(false))
        c->StopAnimations(ChannelMask(args[0]), 0);
    return status;
}

void ResetAnimation(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    R r;
    r.kind = R::kReset;
    r.mask = ChannelMask(args[0]);
    r.durationMs = Duration(args, count, 1);
    Animate(o, r, r.mask, r.durationMs != 0 && Wait(args, count, 2, false), context);
}

// ---- state, layers and the mouse

RKScriptStatus& Enable(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (A* o = This(thisValue)) {
        if (count < 1 || !args || args[0].ToBoolean())
            o->Enable();
        else
            o->Disable();
    }
    return status;
}

RKScriptStatus& IsEnabled(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    return o ? Return(status, context, RKScriptValue::MakeBoolean(o->IsEnabled())) : status;
}

RKScriptStatus& GetLayer(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    IPLXObjectGraphicsSession* session = o->GetGraphicsSession();
    return Return(status, context, session ? RKScriptValue(double(100 - int64_t(session->GetLayer())))
                                           : RKScriptValue::MakeBoolean(false));
}

RKScriptStatus& SetLayer(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o || !args || count < 1)
        return status;
    IPLXObjectGraphicsSession* session = o->GetGraphicsSession();
    if (!session)
        return Return(status, context, RKScriptValue::MakeBoolean(false));
    const int64_t before = 100 - int64_t(session->GetLayer());
    // Layers far out of range saturate.
    const int64_t layer = 100 - int64_t(args[0].ToInteger());
    session->SetLayer(int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, layer))));
    return Return(status, context, RKScriptValue(double(before)));
}

template <bool Capture>
RKScriptStatus& Mouse(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                      const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    IPLXObjectViewServices* services = o ? o->GetObjectViewServices() : nullptr;
    if (services) {
        if (Capture)
            services->CaptureMouse(o);
        else
            services->ReleaseMouse(o);
    }
    return status;
}

RKScriptStatus& CopyToClipboard(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    // The flag only from exactly one argument.
    const bool flag = count == 1 && args && args[0].ToBoolean();
    if (auto* o = dynamic_cast<PLXObject*>(thisValue.GetObjectChecked()))
        o->CopyToClipboard(flag);
    return status;
}

// ---- following a path

// The path object is the first argument; an object that is no path makes
// no animation, and the call still starts and waits like the others.
void FollowPath(A* o, RKScriptValue* args, int32_t count, RKScriptExecutionContext* context)
{
    auto percent = [&](int32_t i, double fallback) {
        return std::max(0, Truncate((i < count ? args[i].ToNumber() : fallback) * 1000.0));
    };
    R r;
    r.kind = R::kPath;
    if (count > 0 && args[0].IsObject())
        r.path = dynamic_cast<PLXObject*>(args[0].GetObjectChecked());
    r.durationMs = Duration(args, count, 1);
    r.absolute = count > 2 ? args[2].ToBoolean() : true;
    r.orient = count > 3 && args[3].ToBoolean();
    r.pathStart = percent(4, 0);
    r.pathEnd = percent(5, 100);
    r.mask = r.orient ? 0x13 : 0x3;
    Animate(o, r, r.mask, Wait(args, count, 6, false), context);
}

// ---- display data and dimensions as script objects

double PropertyNumber(RKScriptObject* from, const char* name, bool& present)
{
    const RKString key(name);
    present = from->HasProperty(key);
    if (!present)
        return 0.0;
    const RKScriptValue* v = from->Get(key);
    return v ? v->ToNumber() : 0.0;
}

RKScriptStatus& GetDisplayDataMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                     int32_t, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o || !o->GetGraphicsSession())
        return status;
    const D none;
    const D* d = o->GetDisplayData();
    if (!d)
        d = &none;
    auto* data = new RKScriptStandardObjectInstance;
    RKScriptValue value(data);
    auto put = [&](const char* name, double v) { data->Put(RKString(name), RKScriptValue(v)); };
    put("x", Truncate(d->GetX()));
    put("y", Truncate(d->GetY()));
    put("angle", double(d->GetAngle()) * 57.29578);
    put("anglex", double(d->GetAngleX()) * 57.29578);
    put("angley", double(d->GetAngleY()) * 57.29578);
    put("scalex", double(d->GetScaleX()) * 100.0);
    put("scaley", double(d->GetScaleY()) * 100.0);
    put("skewx", d->GetSkewX() / 10.0);
    put("skewy", d->GetSkewY() / 10.0);
    put("transparency", d->GetTransparency() * 100 / 255);
    return Return(status, context, value);
}

// The script object the first argument holds; null when there is none.
RKScriptObject* FirstObject(RKScriptValue* args, int32_t count)
{
    return args && count >= 1 && args[0].IsObject() ? args[0].GetObjectChecked() : nullptr;
}

RKScriptStatus& SetDisplayDataMethod(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    RKScriptObject* from = FirstObject(args, count);
    if (!o || !from)
        return status;
    D record;
    bool has = false;
    double v = PropertyNumber(from, "x", has);
    if (has)
        record.SetX(float(std::floor(v + 0.5)));
    if (v = PropertyNumber(from, "y", has); has)
        record.SetY(float(std::floor(v + 0.5)));
    if (v = PropertyNumber(from, "scalex", has); has)
        record.SetScaleX(float(v / 100.0));
    if (v = PropertyNumber(from, "scaley", has); has)
        record.SetScaleY(float(v / 100.0));
    if (v = PropertyNumber(from, "skewx", has); has)
        record.SetSkewX(Truncate16(std::floor(v * 10.0 + 0.5)));
    if (v = PropertyNumber(from, "skewy", has); has)
        record.SetSkewY(Truncate16(std::floor(v * 10.0 + 0.5)));
    if (v = PropertyNumber(from, "angle", has); has)
        record.SetAngle(float(v * 0.017453292));
    if (v = PropertyNumber(from, "angley", has); has)
        record.SetAngleY(float(v * 0.017453292));
    if (v = PropertyNumber(from, "anglex", has); has)
        record.SetAngleX(float(v * 0.017453292));
    if (v = PropertyNumber(from, "transparency", has); has)
        record.SetTransparency(Truncate16(std::floor(v * 256.0 / 100.0 + 0.5)));
    o->SetDisplayData(record);
    return status;
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

RKScriptStatus& SetObjectDimensions(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                    int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    RKScriptObject* from = FirstObject(args, count);
    if (!o || !from)
        return status;
    const RKRect design = o->DesignRect();
    // In 64 bits: edges far out of range must not wrap.
    int64_t left = design.left, top = design.top, right = design.right, bottom = design.bottom;
    auto integer = [&](const char* name, bool& has) {
        const RKString key(name);
        has = from->HasProperty(key);
        const RKScriptValue* v = has ? from->Get(key) : nullptr;
        return int64_t(v ? v->ToInteger() : 0);
    };
    bool has = false;
    int64_t v = integer("left", has);
    if (has)
        right += v - left, left = v;
    if (v = integer("right", has); has)
        right = v;
    if (v = integer("top", has); has)
        bottom += v - top, top = v;
    if (v = integer("bottom", has); has)
        bottom = v;
    if (v = integer("width", has); has)
        right = left + v;
    if (v = integer("height", has); has)
        bottom = top + v;
    const int64_t w = right - left, h = bottom - top;
    const int64_t w0 = int64_t(design.right) - design.left, h0 = int64_t(design.bottom) - design.top;
    if (w == w0 && h == h0) {
        o->SetDisplayOffset(float(Clamp32(left - design.left)), float(Clamp32(top - design.top)));
        return status;
    }
    D record;
    // An authored size of 0 has no ratio to scale by: that axis keeps its scale.
    if (w0 != 0)
        record.SetScaleX(float(w) / float(w0));
    if (h0 != 0)
        record.SetScaleY(float(h) / float(h0));
    float dx = float(Clamp32((w - w0) >> 1)), dy = float(Clamp32((h - h0) >> 1));
    if (const D* d = o->GetDisplayData(); d && d->Has(D::kX | D::kY))
        dx += d->GetX(), dy += d->GetY();
    record.SetX(dx);
    record.SetY(dy);
    o->SetDisplayData(record);
    return status;
}

RKScriptStatus& GetObjectDimensions(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                    int32_t, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o || !o->GetGraphicsSession())
        return status;
    RKRect r;
    o->GetDisplayedPageRect(r);
    auto* dims = new RKScriptStandardObjectInstance;
    RKScriptValue value(dims);
    auto put = [&](const char* name, int64_t v) { dims->Put(RKString(name), RKScriptValue(double(v))); };
    put("left", r.left);
    put("top", r.top);
    put("right", r.right);
    put("bottom", r.bottom);
    put("width", int64_t(r.right) - r.left);
    put("height", int64_t(r.bottom) - r.top);
    return Return(status, context, value);
}

// ---- focus and overlap

RKScriptStatus& SetFocus(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (IPLXObjectViewServices* services = o ? o->GetObjectViewServices() : nullptr)
        services->GiveFocus(o);
    return status;
}

RKScriptStatus& IsObjectIntersecting(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    auto* other = dynamic_cast<A*>(FirstObject(args, count));
    if (!o || !other)
        return status;
    return Return(status, context, RKScriptValue::MakeBoolean(o->CollidesWith(other)));
}

// ---- scrolling

// The script object of the first scroll-bar child of the orientation.
RKScriptValue ScrollbarValue(A* o, bool vertical)
{
    if (PLXScrollbar* bar = o->FindScrollbar(vertical))
        return RKScriptValue(static_cast<RKScriptObject*>(bar));
    return RKScriptValue();
}

RKScriptStatus& GetScrollInfo(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    RKRect c, k;
    o->GetClientRect(c);
    o->GetContentRect(k);
    auto axis = [](int64_t client, int64_t content, int64_t offset, double& visible, double& pos) {
        visible = 100.0;
        pos = 0.0;
        if (client < content) {
            visible = double(client) * 100.0 / double(content);
            pos = double(offset) * 100.0 / double(content - client);
        }
    };
    double vVisible, vPos, hVisible, hPos;
    axis(int64_t(c.bottom) - c.top, int64_t(k.bottom) - k.top, int64_t(o->GetScrollY()) + c.top - k.top, vVisible,
         vPos);
    axis(int64_t(c.right) - c.left, int64_t(k.right) - k.left, int64_t(o->GetScrollX()) + c.left - k.left, hVisible,
         hPos);
    auto* info = new RKScriptStandardObjectInstance;
    RKScriptValue value(info);
    info->Put(RKString("vscrollbar"), ScrollbarValue(o, true));
    info->Put(RKString("vvisible"), RKScriptValue(vVisible));
    info->Put(RKString("vpos"), RKScriptValue(vPos));
    info->Put(RKString("hscrollbar"), ScrollbarValue(o, false));
    info->Put(RKString("hvisible"), RKScriptValue(hVisible));
    info->Put(RKString("hpos"), RKScriptValue(hPos));
    info->Put(RKString("xoffset"), RKScriptValue(double(o->GetScrollX())));
    info->Put(RKString("yoffset"), RKScriptValue(double(o->GetScrollY())));
    return Return(status, context, value);
}

RKScriptStatus& SetScrollPosition(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                  int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    RKRect c, k;
    o->GetClientRect(c);
    o->GetContentRect(k);
    auto offset = [&](int32_t i, int64_t client, int64_t content, int64_t edge, int32_t current) {
        const double percent = args && i < count ? args[i].ToNumber() : -1.0;
        if (percent == -1.0)
            return current;
        const int64_t range = content - client;
        const int64_t pos = range < 1 ? 0 : Truncate(double(range) * percent / 100.0);
        return Clamp32(pos + edge);
    };
    const int32_t y = offset(0, int64_t(c.bottom) - c.top, int64_t(k.bottom) - k.top, int64_t(k.top) - c.top,
                             o->GetScrollY());
    const int32_t x = offset(1, int64_t(c.right) - c.left, int64_t(k.right) - k.left, int64_t(k.left) - c.left,
                             o->GetScrollX());
    o->SetScrollOffsets(x, y);
    o->UpdateScrollbars();
    o->OnClientRectChanged();
    return status;
}

// ---- the persistent store, clones, printing and images

RKScriptStatus& GetPersistentObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                    int32_t, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    PLXScriptGlobalObject* scope = o ? o->GetScope() : nullptr;
    if (!scope)
        return status;
    auto objectAt = [](RKScriptObject* in, const RKString& name) -> RKScriptObject* {
        const RKScriptValue* v = in->Get(name);
        if (v && v->IsObject())
            if (RKScriptObject* found = v->GetObjectChecked())
                return found;
        auto* made = new RKScriptStandardObjectInstance;
        in->Put(name, RKScriptValue(made));
        return made;
    };
    RKScriptObject* store = objectAt(scope, RKString("_persistent"));
    const PLXObjectCode code = o->GetObjectCode();
    char key[40];
    std::snprintf(key, sizeof key, "Object%02X_%04X_%08X", unsigned(uint16_t(code.kind)), unsigned(uint16_t(code.classId)),
                  unsigned(code.uniqueNumber));
    return Return(status, context, RKScriptValue(objectAt(store, RKString(key))));
}

PLXPublication* PublicationOf(A* o)
{
    for (PLXRecursiveObjectContainer* c = o->GetPage(); c; c = c->GetParent())
        if (auto* publication = dynamic_cast<PLXPublication*>(c))
            return publication;
    return nullptr;
}

// A new object of the source's kind and class with a new code, its
// properties and name, under the parent; then its children in order.
A* CloneTree(A* source, PLXObjectCodeGenerator& codes, PLXObjectCodeRemap& remap, PLXRecursiveObjectContainer* parent,
             PLXRecursiveObjectContainer* after)
{
    const PLXObjectCode from = source->GetObjectCode();
    const PLXObjectCode code = codes.NewCode(from.kind, from.classId);
    remap.AddPair(from, code);
    PLXCodedObject* made = PLXClassRegistry::Instance().Create(code);
    auto* clone = dynamic_cast<A*>(made);
    if (!clone) {
        delete made;
        return nullptr;
    }
    if (!clone->GetProperties())
        clone->GetPropertySets().CreateDefaultSet();
    if (PLXObjectProperties* to = clone->GetProperties(); to && source->GetProperties())
        to->CopyFrom(*source->GetProperties());
    const std::string name = std::string(source->GetName().GetText()) + "." + std::to_string(code.uniqueNumber);
    clone->SetName(name.c_str());
    parent->AddChild(clone, after);
    for (int32_t i = 0; auto* c = source->GetChildAt(i); ++i)
        if (auto* child = dynamic_cast<A*>(c))
            CloneTree(child, codes, remap, clone, nullptr);
    return clone;
}

RKScriptStatus& CloneObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return PLXScriptCompleteCallNoWait(status, context, 0);
    PLXPublication* publication = PublicationOf(o);
    PLXRecursiveObjectContainer* parent = o->GetParent();
    if (PLXScriptBeginResumableCall(context) && publication && parent) {
        PLXObjectCodeRemap remap;
        if (A* clone = CloneTree(o, publication->GetObjectCodeGenerator(), remap, parent, o)) {
            clone->RemapObjectCodes(remap);
            if (PLXRecursiveObjectContainer* instance = o->GetPageInstance()) {
                clone->Attach(instance, 0);
                RKInterfacePtr<IPLXPageGraphicsSession> pageSession;
                if (PLXView* view = o->GetView())
                    pageSession = view->GetGraphicsSession();
                clone->CreateGraphicsSession(pageSession.Get());
                clone->Start();
            }
            if (args && count >= 1) {
                const RKRect& r = o->DesignRect();
                const double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
                const double x = args[0].ToInteger(), y = count >= 2 ? args[1].ToInteger() : 0.0;
                clone->SetDisplayOffset(float(Truncate(x - cx)), float(count >= 2 ? Truncate(y - cy) : 0));
            }
            if (context)
                context->SetReturnValue(RKScriptValue(static_cast<RKScriptObject*>(clone)));
            if (args && count >= 3) {
                const bool show = args[2].ToBoolean();
                const bool hidden = clone->GetDisplayState() == 0;
                if (show == hidden) {
                    auto* request = new PLXProlongedObjectAction;
                    request->SetTarget(clone->GetObjectCode());
                    request->SetActionCode(show ? 12 : 13);
                    PLXScriptRunObjectActionOnObject(context, request, clone);
                    request->Release();
                }
            }
        }
    }
    PLXScriptCompleteCall(status, context, false);
    if (status.Get() == RKScriptStatusNormal)
        status.Set(RKScriptStatusReturn);
    return status;
}

// Holds a removed clone until the player releases the request: the caller
// may be a handler of the clone itself, and the calls above it still use
// the object.
class ClonedObjectRelease : public PLXObjectAction {
public:
    explicit ClonedObjectRelease(PLXObject* object) : m_object(object)
    {
        SetViewCode(object->GetViewCode());
        SetPageCode(object->GetPageCode());
    }
    ClonedObjectRelease(const ClonedObjectRelease&) = delete;
    ~ClonedObjectRelease() override { delete m_object; }
    PLXActionListEntry* Clone() override { return new PLXObjectAction(*this); }

private:
    PLXObject* m_object;
};

RKScriptStatus& DestroyClonedObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                    int32_t, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    if (!o)
        return status;
    if (!PLXObjectCodeGenerator::IsGenerated(o->GetObjectCode()))
        return Return(status, context, RKScriptValue::MakeBoolean(false));
    if (PLXRecursiveObjectContainer* instance = o->GetPageInstance())
        o->Detach(instance);
    if (PLXRecursiveObjectContainer* parent = o->GetParent())
        parent->RemoveChild(o, true);
    if (PLXApp* app = PLXApp::GetCurrent())
        app->QueueRequest(new ClonedObjectRelease(o));
    else
        delete o;
    return Return(status, context, RKScriptValue::MakeBoolean(true));
}

// No printer action kind is built, so there is no request to queue.
RKScriptStatus& PrintObject(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                            const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& ReloadImage(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    A* o = This(thisValue);
    PLXAppearanceElement* found = o ? o->FindAppearanceElement(PLXAppearanceElement::kImage) : nullptr;
    auto* element = dynamic_cast<PLXImageAppearance*>(found);
    if (!element || !element->image.IsFileName())
        return status;
    PLXApp* app = PLXApp::GetCurrent();
    if (PLXImageManager* images = app ? app->GetImageManager() : nullptr)
        images->ReloadImage(element->image);
    return status;
}

// ---- the table

struct Row {
    const char* name;
    RKScriptNativeMethod callback; // null: the appearance object's method of the name
    uint8_t returnsValue;
    int32_t number;
};

const Row kRows[] = {
    {"GetXPosition", Get<1>, 1, 280},
    {"GetYPosition", Get<2>, 1, 281},
    {"GetWidth", Get<3>, 1, 282},
    {"GetHeight", Get<4>, 1, 283},
    {"SetPosition", Setter<2, SetPosition<0>>, 0, 294},
    {"SetXPosition", Setter<1, SetPosition<1>>, 0, 295},
    {"SetYPosition", Setter<1, SetPosition<2>>, 0, 296},
    {"SetPositionX", Setter<1, SetPosition<1>>, 0, 295},
    {"SetPositionY", Setter<1, SetPosition<2>>, 0, 296},
    {"Move", Setter<2, Move<0>>, 0, 261},
    {"MoveX", Setter<1, Move<1>>, 0, 308},
    {"MoveY", Setter<1, Move<2>>, 0, 309},
    {"Fade", Setter<1, Fade>, 0, 311},
    {"SetTransparency", Setter<1, SetTransparency>, 0, 310},
    {"SetRotation", Setter<1, SetRotation<0>>, 0, 312},
    {"SetRoll", Setter<1, SetRotation<1>>, 0, 314},
    {"SetSpin", Setter<1, SetRotation<2>>, 0, 315},
    {"Rotate", Setter<1, Rotate<0>>, 0, 313},
    {"Roll", Setter<1, Rotate<1>>, 0, 385},
    {"Spin", Setter<1, Rotate<2>>, 0, 528},
    {"SetSkew", Setter<2, Skew<0, false>>, 0, 316},
    {"SetSkewH", Setter<1, Skew<1, false>>, 0, 317},
    {"SetSkewV", Setter<1, Skew<2, false>>, 0, 318},
    {"Skew", Setter<2, Skew<0, true>>, 0, 319},
    {"SkewH", Setter<1, Skew<1, true>>, 0, 320},
    {"SkewV", Setter<1, Skew<2, true>>, 0, 321},
    {"Scale", Setter<2, Scale<0, true>>, 0, 325},
    {"ScaleH", Setter<1, Scale<1, true>>, 0, 326},
    {"ScaleV", Setter<1, Scale<2, true>>, 0, 327},
    {"SetScale", Setter<2, Scale<0, false>>, 0, 322},
    {"SetScaleH", Setter<1, Scale<1, false>>, 0, 323},
    {"SetScaleV", Setter<1, Scale<2, false>>, 0, 324},
    {"StopAnimation", StopAnimation, 0, 328},
    {"ResetAnimation", Setter<1, ResetAnimation>, 0, 434},
    {"FollowPath", Setter<1, FollowPath>, 0, 329},
    {"Enable", Enable, 0, 276},
    {"IsEnabled", IsEnabled, 1, 277},
    {"GetDisplayData", GetDisplayDataMethod, 1, 285},
    {"SetDisplayData", SetDisplayDataMethod, 0, 286},
    {"CaptureMouse", Mouse<true>, 0, 287},
    {"ReleaseMouse", Mouse<false>, 0, 288},
    {"SetFocus", SetFocus, 0, 289},
    {"IsObjectIntersecting", IsObjectIntersecting, 1, 278},
    {"GetScrollInfo", GetScrollInfo, 1, 292},
    {"SetScrollPosition", SetScrollPosition, 0, 293},
    {"GetPersistentObject", GetPersistentObject, 1, 279},
    {"CloneObject", CloneObject, 0, 384},
    {"DestroyClonedObject", DestroyClonedObject, 0, 412},
    {"GetLayer", GetLayer, 1, 386},
    {"SetLayer", SetLayer, 0, 387},
    {"CopyToClipboard", CopyToClipboard, 0, 440},
    {"GetPosition", Get<0>, 1, 548},
    {"SetObjectDimensions", SetObjectDimensions, 0, 562},
    {"GetObjectDimensions", GetObjectDimensions, 1, 557},
    {"PrintObject", PrintObject, 0, 586},
    {"ReloadImage", ReloadImage, 0, -1},
    {"GetAppearance", nullptr, 1, 1144},
    {"SetBackground", nullptr, 0, 1155},
    {"RemoveBackground", nullptr, 0, 1147},
    {"SetBorder", nullptr, 0, 1156},
    {"RemoveBorder", nullptr, 0, 1148},
    {"SetAlpha", nullptr, 0, 1154},
    {"RemoveAlpha", nullptr, 0, 1146},
    {"SetFlare", nullptr, 0, 1158},
    {"RemoveFlare", nullptr, 0, 1150},
    {"SetBlur", nullptr, 0, 26},
    {"RemoveBlur", nullptr, 0, 25},
    {"SetShadow", nullptr, 0, 1160},
    {"RemoveShadow", nullptr, 0, 1152},
    {"SetTexture", nullptr, 0, 1161},
    {"RemoveTexture", nullptr, 0, 1153},
    {"SetImage", nullptr, 0, 1159},
    {"RemoveImage", nullptr, 0, 1151},
    {"SetBtnColour", nullptr, 0, 1157},
    {"RemoveBtnColour", nullptr, 0, 1149},
};

} // namespace PLXActiveGraphicalObjectScript

const PLXScriptMethodEntry* PLXActiveGraphicalObject::GetMethodTable()
{
    // Made on first use: the appearance rows take their callbacks from
    // another unit's table.
    static const std::vector<PLXScriptMethodEntry> table = [] {
        std::vector<PLXScriptMethodEntry> rows;
        for (const auto& row : PLXActiveGraphicalObjectScript::kRows) {
            RKScriptNativeMethod callback = row.callback;
            if (!callback)
                for (const PLXScriptMethodEntry* e = PLXScriptAppearanceObject::ObjectMethodTable; e->name; ++e)
                    if (std::strcmp(e->name, row.name) == 0)
                        callback = e->callback;
            if (callback)
                rows.push_back({row.name, callback, row.returnsValue, row.number});
        }
        rows.push_back({nullptr, nullptr, 0, 0});
        return rows;
    }();
    return table.data();
}
