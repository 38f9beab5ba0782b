#include "PLXCommon/Objects/PLXGraphicalObject.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "PLXCommon/View/PLXRenderView.h"
#include "platform/RKSysClipboard.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXGraphicalObjectDetail {

int32_t Trunc(float v) { return int32_t(v); }

RKFloatRect ToFloat(const RKRect& r)
{
    return RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
}

RKFloatPoint CentreOf(const RKRect& r)
{
    return RKFloatPoint((float(r.left) + float(r.right)) * 0.5f, (float(r.top) + float(r.bottom)) * 0.5f);
}

// The four corners of the rectangle moved so that its centre is the origin.
void CentredCorners(const RKRect& r, float* xs, float* ys)
{
    RKFloatRect f = ToFloat(r);
    RKFloatPoint c = CentreOf(r);
    const float l = f.left - c.x, t = f.top - c.y, rr = f.right - c.x, b = f.bottom - c.y;
    xs[0] = l, xs[1] = rr, xs[2] = rr, xs[3] = l;
    ys[0] = t, ys[1] = t, ys[2] = b, ys[3] = b;
}

void Add(float* v, int32_t n, float d)
{
    for (int32_t i = 0; i < n; ++i)
        v[i] += d;
}

} // namespace PLXGraphicalObjectDetail

// ---- properties

void PLXGraphicalObject::PLXGraphicalObjectProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadLevel(file);
}

void PLXGraphicalObject::PLXGraphicalObjectProperties::ReadLevel(RKFolderFile& file)
{
    {
        // The object level is a record of its own.
        PLXFolderScope scope(file);
        scope.OpenNext();
        PLXObjectObjectProperties::ReadLevel(file);
    }
    using R = PLXFieldReader;
    designRect.left = R::Or([&] { return R::I32(file); }, int32_t(0));
    designRect.top = R::Or([&] { return R::I32(file); }, int32_t(0));
    designRect.right = R::Or([&] { return R::I32(file); }, int32_t(0));
    designRect.bottom = R::Or([&] { return R::I32(file); }, int32_t(0));
    visibleAtStart = R::Or([&] { return R::U8(file); }, uint8_t(1));
    showDelay = R::Or([&] { return R::I32(file); }, int32_t(-1));
    hideDelay = R::Or([&] { return R::I32(file); }, int32_t(-1));
    reserved = R::Or([&] { return R::U8(file); }, uint8_t(0));
    timedHide = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

void PLXGraphicalObject::PLXGraphicalObjectProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXGraphicalObjectProperties*>(&other); o && o != this) {
        designRect = o->designRect;
        visibleAtStart = o->visibleAtStart;
        showDelay = o->showDelay;
        hideDelay = o->hideDelay;
        reserved = o->reserved;
        timedHide = o->timedHide;
    }
    PLXObjectObjectProperties::CopyFrom(other);
}

// ---- object

PLXGraphicalObject::PLXGraphicalObject(const PLXGraphicalObject& other)
    : PLXObject(other), RKUpdateTarget(), PLXScriptObject(), m_rect(other.m_rect)
{
}

PLXGraphicalObject::~PLXGraphicalObject()
{
    SetUpdating(false, 0);
}

uint32_t PLXGraphicalObject::Now()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetCurrentTime() : 0;
}

PLXGraphicalObject::PLXGraphicalObjectProperties* PLXGraphicalObject::GetGraphicalProperties()
{
    PLXObjectProperties* p = GetProperties();
    return p ? static_cast<PLXGraphicalObjectProperties*>(p->AsKind(&PLXGraphicalObjectProperties::kKind)) : nullptr;
}

RKRect& PLXGraphicalObject::DesignRect()
{
    static thread_local RKRect unset;
    if (PLXGraphicalObjectProperties* p = GetGraphicalProperties())
        return p->designRect;
    unset = RKRect(0, 0, -1, -1);
    return unset;
}

PLXGraphicalObject* PLXGraphicalObject::GetGraphicalParent() const
{
    return PLXAsGraphicalObject(GetParent());
}

void PLXGraphicalObject::GetPageRect(RKRect& out)
{
    out = DesignRect();
    if (PLXGraphicalObject* parent = GetGraphicalParent()) {
        RKRect p;
        parent->GetPageRect(p);
        // Nested offsets from a file are added wide and kept within 32 bits.
        auto add = [](int32_t a, int32_t b) {
            return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
        };
        out.left = add(out.left, p.left), out.right = add(out.right, p.left);
        out.top = add(out.top, p.top), out.bottom = add(out.bottom, p.top);
    }
}

bool PLXGraphicalObject::IsVisibleAtStart()
{
    PLXGraphicalObjectProperties* p = GetGraphicalProperties();
    return !p || p->visibleAtStart != 0;
}

bool PLXGraphicalObject::IsVisibleWithParents()
{
    for (PLXGraphicalObject* o = this; o; o = o->GetGraphicalParent())
        if (!o->IsVisibleAtStart())
            return false;
    return true;
}

bool PLXGraphicalObject::IsInitiallyVisible(bool withParents)
{
    if (!IsVisibleAtStart())
        return false;
    if (withParents)
        if (PLXGraphicalObject* parent = GetGraphicalParent())
            return parent->IsInitiallyVisible(true);
    return true;
}

void PLXGraphicalObject::ScheduleShow()
{
    PLXGraphicalObjectProperties* p = GetGraphicalProperties();
    m_showTime = Now() + uint32_t(p ? p->showDelay : 0);
    SetUpdating(true, 0, 0);
}

// ---- geometry

void PLXGraphicalObject::SetRect(const RKRect& rect, bool redraw)
{
    m_rect = rect;
    OnRectChanged(rect, redraw);
}

RKFloatPoint PLXGraphicalObject::GetCentre()
{
    return PLXGraphicalObjectDetail::CentreOf(m_rect);
}

int32_t PLXGraphicalObject::CountGraphicalChildren()
{
    EnsureChildrenLoaded();
    int32_t n = 0;
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (PLXAsGraphicalObject(c))
            ++n;
    return n;
}

RKFloatPoint PLXGraphicalObject::CentreVector(bool design)
{
    using PLXGraphicalObjectDetail::CentreOf;
    RKFloatPoint c = design ? CentreOf(DesignRect()) : GetCentre();
    RKFloatPoint r;
    if (PLXGraphicalObject* parent = GetGraphicalParent()) {
        if (design) {
            const RKRect& d = parent->DesignRect();
            r = RKFloatPoint(CentreOf(d).x - float(d.left), CentreOf(d).y - float(d.top));
        } else {
            r = parent->GetCentre();
        }
    }
    return RKFloatPoint(c.x - r.x, c.y - r.y);
}

void PLXGraphicalObject::PointsToParent(float* xs, float* ys, int32_t count, bool design)
{
    using namespace PLXGraphicalObjectDetail;
    const RKFloatPoint d = CentreVector(design);
    const float dx = d.x, dy = d.y;
    if (dx != 0.0f || dy != 0.0f) {
        Add(xs, count, dx);
        Add(ys, count, dy);
    }
}

void PLXGraphicalObject::PointsFromParent(float* xs, float* ys, int32_t count, bool design)
{
    using namespace PLXGraphicalObjectDetail;
    const RKFloatPoint d = CentreVector(design);
    const float dx = d.x, dy = d.y;
    if (dx != 0.0f || dy != 0.0f) {
        Add(xs, count, -dx);
        Add(ys, count, -dy);
    }
}

void PLXGraphicalObject::ToPage(float* xs, float* ys, int32_t count, bool design)
{
    for (PLXGraphicalObject* o = this; o; o = o->GetGraphicalParent())
        o->PointsToParent(xs, ys, count, design);
}

void PLXGraphicalObject::FromPage(float* xs, float* ys, int32_t count, bool design)
{
    // Outermost first: undo the chain in the reverse order of ToPage.
    PLXGraphicalObject* chain[PLXRecursiveObjectContainer::kMaxReadDepth * 4];
    int32_t n = 0;
    for (PLXGraphicalObject* o = this; o && n < int32_t(std::size(chain)); o = o->GetGraphicalParent())
        chain[n++] = o;
    while (n > 0)
        chain[--n]->PointsFromParent(xs, ys, count, design);
}

void PLXGraphicalObject::PointToPage(RKFloatPoint& p)
{
    for (PLXGraphicalObject* o = this; o; o = o->GetGraphicalParent())
        o->PointToParent(p, false);
}

void PLXGraphicalObject::PointFromPage(RKFloatPoint& p)
{
    FromPage(&p.x, &p.y, 1, false);
}

bool PLXGraphicalObject::HitTest(const RKFloatPoint& pagePoint)
{
    using namespace PLXGraphicalObjectDetail;
    RKFloatRect f = ToFloat(m_rect);
    RKFloatPoint q = pagePoint;
    PointFromPage(q);
    RKFloatPoint c = GetCentre();
    q.x += c.x, q.y += c.y;
    const int32_t w = Trunc(f.right - f.left), h = Trunc(f.bottom - f.top);
    if (w < 4) {
        const float d = float(2 - (w >> 1));
        f.left -= d, f.right += d;
    }
    if (h < 4) {
        const float d = float(2 - (h >> 1));
        f.top -= d, f.bottom += d;
    }
    return f.left <= q.x && q.x < f.right && f.top <= q.y && q.y < f.bottom;
}

void PLXGraphicalObject::CombineBounds(const float* xs, const float* ys, RKFloatRect& out)
{
    out.left = std::min({xs[0], xs[1], xs[2], xs[3]});
    out.right = std::max({xs[0], xs[1], xs[2], xs[3]});
    out.top = std::min({ys[0], ys[1], ys[2], ys[3]});
    out.bottom = std::max({ys[0], ys[1], ys[2], ys[3]});
}

void PLXGraphicalObject::GetBoundsPair(float* xs, float* ys)
{
    PLXGraphicalObjectDetail::CentredCorners(m_rect, xs, ys);
    ToPage(xs, ys, 4, false);
}

void PLXGraphicalObject::GetCombinedBounds(RKFloatRect& out)
{
    float xs[4], ys[4];
    GetBoundsPair(xs, ys);
    CombineBounds(xs, ys, out);
}

void PLXGraphicalObject::GetTransformedRect(RKRect& out)
{
    using PLXGraphicalObjectDetail::Trunc;
    RKFloatRect f;
    GetCombinedBounds(f);
    out = RKRect(Trunc(f.left), Trunc(f.top), Trunc(f.right + 0.5f), Trunc(f.bottom + 0.5f));
}

void PLXGraphicalObject::GetBoundsInParent(RKFloatRect& out)
{
    float xs[4], ys[4];
    PLXGraphicalObjectDetail::CentredCorners(m_rect, xs, ys);
    PointsToParent(xs, ys, 4, false);
    CombineBounds(xs, ys, out);
}

void PLXGraphicalObject::GetDesignBoundsInParent(RKFloatRect& out)
{
    using namespace PLXGraphicalObjectDetail;
    const RKRect design = DesignRect();
    float xs[4], ys[4];
    CentredCorners(design, xs, ys);
    ToPage(xs, ys, 4, false);
    CombineBounds(xs, ys, out);
    RKFloatPoint want = CentreOf(design);
    const float cx = (out.left + out.right) * 0.5f, cy = (out.top + out.bottom) * 0.5f;
    out = out.Offset(want.x - cx, want.y - cy);
}

bool PLXGraphicalObject::FollowParentResize(const RKRect& parentRect, bool redraw)
{
    (void)parentRect;
    (void)redraw;
    return false;
}

void PLXGraphicalObject::OnRectChanged(const RKRect& rect, bool redraw)
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* child = PLXAsGraphicalObject(c))
            if (!child->FollowParentResize(rect, redraw))
                child->SetRect(rect, redraw);
}

// ---- life cycle

void PLXGraphicalObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_showTime = kNoTime;
    m_hideTime = kNoTime;
    GetAttachRect(m_rect);
    m_attached = true;
    PLXObject::Attach(pageInstance, flag);
}

void PLXGraphicalObject::GetAttachRect(RKRect& out)
{
    out = DesignRect();
    if (PLXGraphicalObject* parent = GetGraphicalParent(); parent && parent->IsActive()) {
        const RKRect& p = parent->Rect();
        out.left += p.left, out.right += p.left;
        out.top += p.top, out.bottom += p.top;
    }
}

void PLXGraphicalObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    PLXObject::Detach(pageInstance);
    m_attached = false;
    RemoveAllHandlers();
}

void PLXGraphicalObject::Start()
{
    if (IsAttachedToRunView()) {
        PLXGraphicalObjectProperties* p = GetGraphicalProperties();
        PLXGraphicalObject* parent = GetGraphicalParent();
        const bool parentAllows = !parent || !parent->IsActive() || parent->IsInitiallyVisible(true);
        if (IsVisibleAtStart()) {
            if (m_state != kHidden) {
                PLXAutoStartTrigger probe(int32_t(0x800100));
                FireTrigger(&probe);
                if (p && p->hideDelay != -1) {
                    m_hideTime = Now() + uint32_t(p->hideDelay);
                    SetUpdating(true, 0, 0);
                }
            } else if (parentAllows) {
                Show(0);
            }
        } else if (p && p->showDelay != -1 && parentAllows) {
            ScheduleShow();
        }
    }
    PLXObject::Start();
}

void PLXGraphicalObject::Show(int32_t depth)
{
    PLXObject::Show(depth);
    if (depth == 0)
        m_state = kShown;
}

void PLXGraphicalObject::Hide(int32_t depth)
{
    PLXObject::Hide(depth);
    if (depth == 0)
        m_state = kHidden;
}

int32_t PLXGraphicalObject::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action || action->GetTarget() != GetObjectCode())
        return 0;
    const int32_t code = action->GetActionCode();
    if (code == 12 || code == 13) {
        if (code == 12 && m_state == kHidden)
            Show(0);
        else if (code == 13 && m_state == kShown)
            Hide(0);
        if (auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action))
            prolonged->Complete();
        return 1;
    }
    if (code == 1600 || code == 1601) {
        if (auto* custom = dynamic_cast<PLXCustomAction*>(action))
            if (FireNamedEvent(custom->GetMessageName().GetText()))
                return 1;
    }
    return PLXObject::ReceiveAction(action, context);
}

void PLXGraphicalObject::Update(uint32_t now, bool& keep)
{
    OnUpdate(now, keep);
}

void PLXGraphicalObject::QueueSelfAction(int32_t code)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* action = new PLXObjectAction(PLXObjectCode(0, 0, 0));
    action->SetTarget(GetObjectCode());
    action->SetActionCode(code);
    action->SetViewCode(GetViewCode());
    action->SetPageCode(GetPageCode());
    app->QueueRequest(action);
}

void PLXGraphicalObject::OnUpdate(uint32_t now, bool& moreTicks)
{
    moreTicks = false;
    if (!m_attached)
        return;
    // Due times compare by their signed distance: the clock wraps after 49.7 days.
    if (m_showTime != kNoTime) {
        if (int32_t(now - m_showTime) < 0) {
            moreTicks = true;
        } else {
            m_showTime = kNoTime;
            QueueSelfAction(12);
        }
    }
    if (m_hideTime != kNoTime) {
        if (int32_t(now - m_hideTime) < 0) {
            moreTicks = true;
        } else {
            m_hideTime = kNoTime;
            QueueSelfAction(13);
        }
    }
}

namespace PLXGraphicalObjectClipboard {

// The picture as a 24-bit bitmap, pixel by pixel through the surface's format.
bool ToDib(IRKGfxBitmapImage* image, RKPackedDIB& dib)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (image)
        image->GetSurface(surface);
    if (!surface)
        return false;
    const RKRect r = surface->GetRect();
    if (r.Width() <= 0 || r.Height() <= 0 || !dib.Create(r.Width(), r.Height(), 24, nullptr))
        return false;
    RKDibLockScope lock(surface.Get(), r);
    const RKGfxPixelBuffer* pixels = lock.GetBuffer();
    if (!pixels || pixels->BitsPerPixel() <= 8)
        return false;
    for (int32_t y = 0; y < r.Height(); ++y)
        for (int32_t x = 0; x < r.Width(); ++x) {
            const uint32_t colour = pixels->GetPixel(r.left + x, r.top + y); // 0x00BBGGRR
            int32_t position = 0;
            uint8_t* p = dib.GetPixelPointer(x, y, &position);
            if (!p)
                return false;
            p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
        }
    return true;
}

} // namespace PLXGraphicalObjectClipboard

bool PLXGraphicalObject::CopyToClipboard(bool flag)
{
    (void)flag; // a picture whatever the flag
    PLXView* view = GetView();
    if (!IsAttachedToRunView() || !view)
        return false;
    if (!RKSysOpenClipboard(view->GetWindow()))
        return false;
    RKSysEmptyClipboard();
    RKInterfacePtr<IRKGfxBitmapImage> image;
    bool rendered = false;
    try {
        PLXRenderView render(24, 0);
        if (auto* instance = dynamic_cast<PLXPageInstance*>(GetPageInstance())) {
            render.ShowPageInstance(instance);
            render.ProcessPendingUpdates();
            rendered = render.RenderObject(GetObjectCode(), image, false, 0xFFFFFF);
            render.HidePageInstance(instance);
        }
    } catch (RKUserExitException&) {
        RKSysCloseClipboard();
        throw;
    } catch (RKException* e) {
        delete e;
        rendered = false;
    } catch (...) {
        rendered = false;
    }
    // A failed render is a failed copy: the clipboard keeps no picture.
    RKPackedDIB dib;
    RKSysHGLOBAL block = rendered && PLXGraphicalObjectClipboard::ToDib(image.Get(), dib)
                             ? dib.CreateGlobalCopy(RK_GMEM_MOVEABLE)
                             : RKSysHGLOBAL();
    if (!block) {
        RKSysCloseClipboard();
        return false;
    }
    RKSysGlobalUnlock(block);
    const bool placed = RKSysSetClipboardData(RK_CF_DIB, block) != RKSysHGLOBAL();
    if (!placed)
        RKSysGlobalFree(block);
    RKSysCloseClipboard();
    return placed;
}

// ---- script face

namespace PLXGraphicalObjectScript {

PLXGraphicalObject* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXGraphicalObject*>(thisValue.GetObjectChecked());
}

RKScriptStatus& Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& IsShowing(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXGraphicalObject* o = This(thisValue);
    if (!o)
        return status;
    const int32_t state = o->GetDisplayState();
    return Return(status, context, RKScriptValue::MakeBoolean(state == PLXGraphicalObject::kShown || state == PLXGraphicalObject::kHiding));
}

// Show (12) or hide (13) through a prolonged action the calling thread waits for.
RKScriptStatus& ShowOrHide(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                           int32_t count, const RKScriptValue& thisValue, int32_t code)
{
    status.Set(RKScriptStatusNormal);
    PLXGraphicalObject* o = This(thisValue);
    if (!o)
        return status;
    if (PLXScriptBeginResumableCall(context)) {
        const int32_t done = code == 12 ? PLXGraphicalObject::kShown : PLXGraphicalObject::kHidden;
        if (o->GetDisplayState() == done)
            return PLXScriptCompleteCallNoWait(status, context, 0);
        auto* action = new PLXProlongedObjectAction;
        action->SetTarget(o->GetObjectCode());
        action->SetActionCode(code);
        action->SetViewCode(o->GetViewCode());
        action->SetPageCode(o->GetPageCode());
        action->SetParameter(code == 12 && count > 0 && args && !args[0].ToBoolean() ? 1 : 0);
        auto* host = dynamic_cast<PLXActionHost*>(o->GetPageInstance());
        PLXScriptRunObjectAction(context, action, host);
        action->Release();
    }
    return PLXScriptCompleteResumableCall(status, context, 0);
}

RKScriptStatus& Show(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    return ShowOrHide(status, context, args, count, thisValue, 12);
}

RKScriptStatus& Hide(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    return ShowOrHide(status, context, args, count, thisValue, 13);
}

// One of the position getters over the page rectangle.
template <int Which>
RKScriptStatus& Position(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXGraphicalObject* o = This(thisValue);
    if (!o)
        return status;
    RKRect r;
    o->GetPageRect(r);
    const int32_t cx = (r.left + r.right) >> 1, cy = (r.top + r.bottom) >> 1;
    switch (Which) {
    case 0: {
        auto* point = new RKScriptStandardObjectInstance;
        RKScriptValue value(point);
        point->Put(RKString("x"), RKScriptValue(double(cx)));
        point->Put(RKString("y"), RKScriptValue(double(cy)));
        return Return(status, context, value);
    }
    case 1: return Return(status, context, RKScriptValue(double(cx)));
    case 2: return Return(status, context, RKScriptValue(double(cy)));
    case 3: return Return(status, context, RKScriptValue(double(r.right - r.left)));
    default: return Return(status, context, RKScriptValue(double(r.bottom - r.top)));
    }
}

RKScriptStatus& SetObjectSize(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                              const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXGraphicalObject* o = This(thisValue);
    if (o && args && count >= 2)
        o->SetObjectSize(args[0].ToInteger(), args[1].ToInteger());
    return status;
}

} // namespace PLXGraphicalObjectScript

const PLXScriptMethodEntry PLXGraphicalObject::MethodTable[] = {
    {"IsShowing", PLXGraphicalObjectScript::IsShowing, 1, 275},
    {"Show", PLXGraphicalObjectScript::Show, 0, 273},
    {"Hide", PLXGraphicalObjectScript::Hide, 0, 274},
    {"GetPosition", PLXGraphicalObjectScript::Position<0>, 1, 548},
    {"GetXPosition", PLXGraphicalObjectScript::Position<1>, 1, 280},
    {"GetYPosition", PLXGraphicalObjectScript::Position<2>, 1, 281},
    {"GetWidth", PLXGraphicalObjectScript::Position<3>, 1, 282},
    {"GetHeight", PLXGraphicalObjectScript::Position<4>, 1, 283},
    {"SetObjectSize", PLXGraphicalObjectScript::SetObjectSize, 0, 1295},
    {nullptr, nullptr, 0, 0},
};

void PLXGraphicalObject::SetObjectSize(int32_t w, int32_t h)
{
    RKRect& d = DesignRect();
    const float cx = (float(d.left) + float(d.right)) * 0.5f, cy = (float(d.top) + float(d.bottom)) * 0.5f;
    const int32_t left = int32_t(cx - float(w) * 0.5f + 0.5f), top = int32_t(cy - float(h) * 0.5f + 0.5f);
    d = RKRect(left, top, left + w, top + h);
    RKRect current = d;
    if (PLXGraphicalObject* parent = GetGraphicalParent()) {
        const RKRect& p = parent->Rect();
        current.left += p.left, current.right += p.left;
        current.top += p.top, current.bottom += p.top;
    }
    SetRect(current);
}

PLXScriptGlobalObject* PLXGraphicalObject::GetScope()
{
    return GetScriptScope();
}

RKScriptObject* PLXGraphicalObject::GetPrototype()
{
    const int32_t index = GetPrototypeIndex();
    PLXPlayer* player = index >= 0 ? PLXPlayer::GetCurrentPlayer() : nullptr;
    return player ? player->GetPrototype(index, this) : nullptr;
}

PLXScriptPrototypeObject* PLXGraphicalObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXObject::MethodTable, PLXContainerScriptMethods::MethodTable,
                                         PLXScriptEventHandler::MethodTable});
}

void PLXGraphicalObject::FireCustomTrigger(const char* value)
{
    PLXCustomTrigger probe(value ? value : "");
    FireTrigger(&probe);
}
