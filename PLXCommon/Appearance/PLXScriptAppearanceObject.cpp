#include "PLXCommon/Appearance/PLXScriptAppearanceObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXVideoManager.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXScriptAppearanceLocal {

// A colour array longer than this is read no further.
constexpr int32_t kMaxColours = 256;

struct Keyword {
    const char* text;
    int32_t value;
};

const Keyword kGradientShapes[] = {{"linear", 0}, {"centre", 1}, {"circular", 2}, {"radial", 3},
                                   {"spiral", 4}, {"spiral2", 5}, {"exponentialspiral", 6}, {"concentric", 7}};
const Keyword kBorderStyles[] = {{"none", 0}, {"plain", 1},  {"double", 2},   {"neon", 3},
                                 {"ellipse", 4}, {"mask", 5}, {"raised", 100}, {"sunken", 101}};
const Keyword kAlphaKinds[] = {{"none", 0},   {"horizontal", 1}, {"vertical", 2}, {"nwse", 3},      {"nesw", 4},
                               {"center", 5}, {"centre", 5},     {"circle", 6},   {"resource", 100}};
const Keyword kTextureDepths[] = {{"paper", 1}, {"card", 2}, {"silk", 5}, {"plastic", 10}, {"metal", 15}, {"glass", 20}};

RKString Lower(const RKScriptValue& v)
{
    RKString text;
    v.ToString(text);
    text.MakeLower();
    return text;
}

// The value the table gives the text, or `other`; found says which.
template <size_t N>
int32_t Look(const Keyword (&table)[N], const RKString& text, int32_t other, bool* found = nullptr)
{
    for (const Keyword& k : table)
        if (text == k.text) {
            if (found)
                *found = true;
            return k.value;
        }
    if (found)
        *found = false;
    return other;
}

// A colour given as "#rrggbb" or a name (0 when it does not parse), or as a number.
uint32_t Colour(const RKScriptValue& v)
{
    if (v.IsString()) {
        RKString text;
        v.ToString(text);
        uint32_t c = 0;
        return text.ParseColour(c) ? c : 0;
    }
    return uint32_t(v.ToInteger());
}

int32_t Percent255(int32_t percent)
{
    return int32_t(int64_t(percent) * 255 / 100);
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return std::clamp(v, low, high);
}

// A number clamped to the range; NaN takes the low end.
double ClampNumber(double v, double low, double high)
{
    if (std::isnan(v))
        return low;
    return std::clamp(v, low, high);
}

bool Has(RKScriptObject* o, const char* name)
{
    return o->HasProperty(RKString(name));
}

const RKScriptValue& Prop(RKScriptObject* o, const char* name)
{
    return *o->Get(RKString(name));
}

PLXScriptAppearanceObject* AppearanceOf(const RKScriptValue& v)
{
    return v.IsObject() ? dynamic_cast<PLXScriptAppearanceObject*>(v.GetObject()) : nullptr;
}

using Operation = void (PLXScriptAppearanceObject::*)(const RKScriptValue*, int32_t);

template <Operation Op>
RKScriptStatus& Invoke(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    if (PLXScriptAppearanceObject* o = AppearanceOf(thisValue))
        (o->*Op)(args, args ? count : 0);
    return PLXScriptMethodReply::Nothing(status);
}

template <int32_t Id>
RKScriptStatus& Remove(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                       const RKScriptValue& thisValue)
{
    if (PLXScriptAppearanceObject* o = AppearanceOf(thisValue))
        o->RemoveGfxObject(Id);
    return PLXScriptMethodReply::Nothing(status);
}

RKScriptStatus& RemoveImage(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    if (PLXScriptAppearanceObject* o = AppearanceOf(thisValue)) {
        try {
            o->RemoveGfxObject(104);
        } catch (RKException* e) {
            delete e;
        }
    }
    return PLXScriptMethodReply::Nothing(status);
}

RKScriptStatus& RemoveBtnColour(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    if (PLXScriptAppearanceObject* o = AppearanceOf(thisValue))
        for (int32_t id : {105, 106, 107})
            o->RemoveGfxObject(id);
    return PLXScriptMethodReply::Nothing(status);
}

// The object's methods: the same operation on a passing appearance object
// over the normal look.
PLXActiveGraphicalObject* ObjectOf(const RKScriptValue& v)
{
    return v.IsObject() ? dynamic_cast<PLXActiveGraphicalObject*>(v.GetObject()) : nullptr;
}

template <class F>
void OnNormalLook(const RKScriptValue& thisValue, F&& f)
{
    PLXActiveGraphicalObject* object = ObjectOf(thisValue);
    PLXScriptAppearanceObject* look = object ? PLXScriptAppearanceObject::Create(object, 1) : nullptr;
    if (!look)
        return;
    try {
        f(look);
    } catch (...) {
        look->Release();
        throw;
    }
    look->Release();
}

template <Operation Op>
RKScriptStatus& ObjectCall(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                           const RKScriptValue& thisValue)
{
    OnNormalLook(thisValue, [&](PLXScriptAppearanceObject* look) { (look->*Op)(args, args ? count : 0); });
    return PLXScriptMethodReply::Nothing(status);
}

template <int32_t Id>
RKScriptStatus& ObjectRemove(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    OnNormalLook(thisValue, [&](PLXScriptAppearanceObject* look) {
        if (Id == 104) {
            try {
                look->RemoveGfxObject(Id);
            } catch (RKException* e) {
                delete e;
            }
        } else if (Id == 105) {
            for (int32_t id : {105, 106, 107})
                look->RemoveGfxObject(id);
        } else {
            look->RemoveGfxObject(Id);
        }
    });
    return PLXScriptMethodReply::Nothing(status);
}

RKScriptStatus& GetAppearance(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                              int32_t count, const RKScriptValue& thisValue)
{
    PLXActiveGraphicalObject* object = ObjectOf(thisValue);
    int32_t index = 1;
    if (args && count >= 1) {
        RKString name;
        args[0].ToString(name);
        index = PLXScriptAppearanceObject::LookIndexOf(name.GetText());
    }
    PLXScriptAppearanceObject* look = object ? PLXScriptAppearanceObject::Create(object, index) : nullptr;
    if (!look)
        return PLXScriptMethodReply::Answer(status, context, PLXScriptMethodReply::Null());
    // The returned value keeps the object; the engine's last release ends it.
    RKScriptValue value = RKScriptValue::MakeObjectHandle(look->GetHandle());
    PLXScriptMethodReply::Answer(status, context, value);
    look->Release();
    return status;
}

} // namespace PLXScriptAppearanceLocal

using namespace PLXScriptAppearanceLocal;

const PLXScriptMethodEntry PLXScriptAppearanceObject::MethodTable[] = {
    {"SetBackground", Invoke<&PLXScriptAppearanceObject::SetBackground>, 0, 1155},
    {"RemoveBackground", Remove<100>, 0, 1147},
    {"SetBorder", Invoke<&PLXScriptAppearanceObject::SetBorder>, 0, 1156},
    {"RemoveBorder", Remove<101>, 0, 1148},
    {"SetAlpha", Invoke<&PLXScriptAppearanceObject::SetAlpha>, 0, 1154},
    {"RemoveAlpha", Remove<108>, 0, 1146},
    {"SetFlare", Invoke<&PLXScriptAppearanceObject::SetFlare>, 0, 1158},
    {"RemoveFlare", Remove<103>, 0, 1150},
    {"SetBlur", Invoke<&PLXScriptAppearanceObject::SetBlur>, 0, -1},
    {"RemoveBlur", Remove<117>, 0, -1},
    {"SetShadow", Invoke<&PLXScriptAppearanceObject::SetShadow>, 0, 1160},
    {"RemoveShadow", Remove<102>, 0, 1152},
    {"SetTexture", Invoke<&PLXScriptAppearanceObject::SetTexture>, 0, 1161},
    {"RemoveTexture", Remove<109>, 0, 1153},
    {"SetImage", Invoke<&PLXScriptAppearanceObject::SetImage>, 0, 1159},
    {"RemoveImage", RemoveImage, 0, 1151},
    {"SetBtnColour", Invoke<&PLXScriptAppearanceObject::SetBtnColour>, 0, 1157},
    {"RemoveBtnColour", RemoveBtnColour, 0, 1149},
    {nullptr, nullptr, 0, 0},
};

const PLXScriptMethodEntry PLXScriptAppearanceObject::ObjectMethodTable[] = {
    {"GetAppearance", GetAppearance, 1, 0},
    {"SetBackground", ObjectCall<&PLXScriptAppearanceObject::SetBackground>, 0, 1155},
    {"RemoveBackground", ObjectRemove<100>, 0, 1147},
    {"SetBorder", ObjectCall<&PLXScriptAppearanceObject::SetBorder>, 0, 1156},
    {"RemoveBorder", ObjectRemove<101>, 0, 1148},
    {"SetAlpha", ObjectCall<&PLXScriptAppearanceObject::SetAlpha>, 0, 1154},
    {"RemoveAlpha", ObjectRemove<108>, 0, 1146},
    {"SetFlare", ObjectCall<&PLXScriptAppearanceObject::SetFlare>, 0, 1158},
    {"RemoveFlare", ObjectRemove<103>, 0, 1150},
    {"SetBlur", ObjectCall<&PLXScriptAppearanceObject::SetBlur>, 0, -1},
    {"RemoveBlur", ObjectRemove<117>, 0, -1},
    {"SetShadow", ObjectCall<&PLXScriptAppearanceObject::SetShadow>, 0, 1160},
    {"RemoveShadow", ObjectRemove<102>, 0, 1152},
    {"SetTexture", ObjectCall<&PLXScriptAppearanceObject::SetTexture>, 0, 1161},
    {"RemoveTexture", ObjectRemove<109>, 0, 1153},
    {"SetImage", ObjectCall<&PLXScriptAppearanceObject::SetImage>, 0, 1159},
    {"RemoveImage", ObjectRemove<104>, 0, 1151},
    {"SetBtnColour", ObjectCall<&PLXScriptAppearanceObject::SetBtnColour>, 0, 1157},
    {"RemoveBtnColour", ObjectRemove<105>, 0, 1149},
    {nullptr, nullptr, 0, 0},
};

PLXScriptAppearanceObject::PLXScriptAppearanceObject(PLXObjectAppearanceContext* context) : m_context(context) {}

PLXScriptAppearanceObject::~PLXScriptAppearanceObject() = default;

void PLXScriptAppearanceObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptAppearanceObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptAppearanceObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable});
}

int32_t PLXScriptAppearanceObject::LookIndexOf(const char* name)
{
    RKString text(name ? name : "");
    text.MakeLower();
    if (text == "mouse over")
        return 2;
    if (text == "mouse press")
        return 3;
    if (text == "disabled")
        return 4;
    return 1;
}

PLXScriptAppearanceObject* PLXScriptAppearanceObject::Create(PLXActiveGraphicalObject* object, int32_t index)
{
    IPLXObjectGraphicsSession* session = object ? object->GetGraphicsSession() : nullptr;
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    PLXObjectAppearanceContext* look = context ? context->GetAppearanceContext(index) : nullptr;
    return look ? new PLXScriptAppearanceObject(look) : nullptr;
}

bool PLXScriptAppearanceObject::GetGfxObject(int32_t id, RKREFIID iid, void** out)
{
    *out = nullptr;
    if (!m_context)
        return false;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!m_context->EnsureGfxObject(id, drawable, true) || !drawable)
        return false;
    return drawable->QueryInterface(iid, out) && *out;
}

bool PLXScriptAppearanceObject::AddNewGfxObject(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id)
{
    *out = nullptr;
    RKApp* app = RKApp::GetCurrent();
    if (!m_context || !app)
        return false;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!app->CreateInstance(classId, IID_IRKGfxObject, drawable) || !drawable)
        return false;
    if (!drawable->QueryInterface(iid, out) || !*out)
        return false;
    m_context->AddGfxObject(drawable.Get(), id, true);
    return true;
}

void PLXScriptAppearanceObject::ResolvePictureName(const char* name, PLXResourceIdentifier& out)
{
    PLXObjectContext* owner = m_context ? m_context->GetOwner() : nullptr;
    PLXObjectGraphicsSession* session = owner ? owner->GetOwner() : nullptr;
    auto* object = session ? dynamic_cast<PLXRecursiveObjectContainer*>(session->GetOwner()) : nullptr;
    if (object && PLXRecursiveObjectContainer::ResolveResourceName(object, name, out))
        return;
    out.SetFileName(name, -1);
}

RKInterfacePtr<IRKGfxBitmapImage> PLXScriptAppearanceObject::Picture(const PLXResourceIdentifier& identifier)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images || identifier.IsEmpty())
        return {};
    RKInterfacePtr<IRKGfxSession> gfx;
    PLXObjectContext* owner = m_context ? m_context->GetOwner() : nullptr;
    if (PLXObjectGraphicsSession* session = owner ? owner->GetOwner() : nullptr)
        session->GetGfxSession(gfx);
    RKInterfacePtr<IRKGfxImage> image = images->GetImage(identifier, PLXImageRequest(), gfx.Get());
    return RKQueryInterface<IRKGfxBitmapImage>(image.Get(), IID_IRKGfxBitmapImage);
}

void PLXScriptAppearanceObject::SetLayer(int32_t id, int32_t layer)
{
    RKInterfacePtr<IRKGfxObject> drawable;
    if (m_context && m_context->FindGfxObject(id, drawable) && drawable)
        drawable->SetDepth(layer);
}

void PLXScriptAppearanceObject::RemoveGfxObject(int32_t id)
{
    if (m_context)
        m_context->RemoveGfxObject(id, true, true);
}

void PLXScriptAppearanceObject::SetBackground(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxBackground> background;
    if (!GetGfxObject(100, IID_IRKGfxBackground, background.GetVoidAddressOf()) || count < 1)
        return;
    RKScriptObject* description = args[0].IsObject() ? args[0].GetObject() : nullptr;
    if (!description)
        return;
    int32_t alpha = -1; // not given
    if (Has(description, "transparency"))
        alpha = int32_t(ClampNumber(Prop(description, "transparency").ToNumber(), 0.0, 100.0) * 255.0 / 100.0);
    RKInterfacePtr<IRKGfxFill> present;
    background->GetFill(present);
    auto presentColour = RKQueryInterface<IRKGfxFillColour>(present.Get(), IID_IRKGfxFillColour);
    auto presentGraduated = RKQueryInterface<IRKGfxFillGraduated>(present.Get(), IID_IRKGfxFillGraduated);
    RKString style;
    if (Has(description, "style"))
        style = Lower(Prop(description, "style"));
    bool keyword = false;
    const int32_t shape = Look(kGradientShapes, style, -1, &keyword);
    const bool empty = style.IsEmpty();
    RKApp* app = RKApp::GetCurrent();
    if (app && !(empty && !presentColour && !presentGraduated)) {
        const bool graduated = keyword || (empty && presentGraduated);
        if (!graduated) {
            RKInterfacePtr<IRKGfxFillColour> colour;
            if (app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, colour) && colour) {
                auto fill = RKQueryInterface<IRKGfxFill>(colour.Get(), IID_IRKGfxFill);
                if (presentColour && fill) {
                    fill->CopyFrom(RKQueryInterface<IRKGfxFill>(presentColour.Get(), IID_IRKGfxFill).Get());
                    colour->SetColour(presentColour->GetColour());
                    fill->SetOpacity(RKQueryInterface<IRKGfxFill>(presentColour.Get(), IID_IRKGfxFill)->GetOpacity());
                }
                if (Has(description, "colour"))
                    colour->SetColour(Colour(Prop(description, "colour")));
                else if (!presentColour)
                    colour->SetColour(0);
                if (fill) {
                    if (alpha >= 0)
                        fill->SetOpacity(uint8_t(alpha));
                    else if (!presentColour)
                        fill->SetOpacity(255);
                    background->SetFill(fill.Get());
                }
            }
        } else {
            RKInterfacePtr<IRKGfxFillGraduated> gradient;
            if (app->CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, gradient) && gradient) {
                auto fill = RKQueryInterface<IRKGfxFill>(gradient.Get(), IID_IRKGfxFill);
                RKFloatPoint centre(50.0f, 50.0f);
                if (presentGraduated) {
                    if (fill)
                        fill->CopyFrom(RKQueryInterface<IRKGfxFill>(presentGraduated.Get(), IID_IRKGfxFill).Get());
                    const uint32_t* c = nullptr;
                    const int32_t* p = nullptr;
                    int32_t n = 0, m = 0;
                    presentGraduated->GetColours(&c, &n);
                    presentGraduated->GetPositions(&p, &m);
                    if (c && n > 0) {
                        gradient->SetColours(c, n);
                        if (p && m >= n)
                            gradient->SetPositions(p);
                    }
                    gradient->SetShape(presentGraduated->GetShape());
                    gradient->SetAngle(presentGraduated->GetAngle());
                    gradient->SetFrequency(presentGraduated->GetFrequency());
                    gradient->SetArms(uint16_t(presentGraduated->GetArms()));
                    gradient->SetPhase(presentGraduated->GetPhase());
                    gradient->SetReverse(presentGraduated->GetReverse());
                    presentGraduated->GetCentre(centre);
                }
                if (keyword)
                    gradient->SetShape(shape);
                if (Has(description, "angle"))
                    gradient->SetAngle(uint16_t(Prop(description, "angle").ToInteger()));
                if (Has(description, "twist"))
                    gradient->SetFrequency(Prop(description, "twist").ToNumber());
                if (Has(description, "bands"))
                    gradient->SetArms(uint16_t(Prop(description, "bands").ToInteger()));
                if (Has(description, "startsize"))
                    gradient->SetPhase(Prop(description, "startsize").ToNumber());
                if (Has(description, "offsetx"))
                    centre.x = float(ClampNumber(Prop(description, "offsetx").ToNumber(), 0.0, 100.0));
                if (Has(description, "offsety"))
                    centre.y = float(ClampNumber(Prop(description, "offsety").ToNumber(), 0.0, 100.0));
                gradient->SetCentre(centre);
                if (fill && alpha >= 0)
                    fill->SetOpacity(uint8_t(alpha));
                if (Has(description, "colour")) {
                    const RKScriptValue& list = Prop(description, "colour");
                    RKScriptObject* array = list.IsObject() ? list.GetObject() : nullptr;
                    if (!array)
                        throw new RKScriptRuntimeException(RKScriptErrorNoObject);
                    const int32_t n = std::clamp(Prop(array, "length").ToInteger(), 0, kMaxColours);
                    if (n >= 1) {
                        std::vector<uint32_t> colours(size_t(n), 0);
                        std::vector<int32_t> positions(size_t(n), 255);
                        for (int32_t i = 0; i < n; ++i) {
                            char name[16];
                            std::snprintf(name, sizeof name, "%d", i);
                            if (Has(array, name))
                                colours[size_t(i)] = Colour(Prop(array, name));
                            positions[size_t(i)] = n == 1 ? 255 : i * 255 / (n - 1);
                        }
                        gradient->SetColours(colours.data(), n);
                        gradient->SetPositions(positions.data());
                    }
                }
                if (fill)
                    background->SetFill(fill.Get());
            }
        }
    }
    // A translucent fill is drawn through the object's own buffer, as the
    // look's own background would be.
    RKInterfacePtr<IRKGfxFill> now;
    background->GetFill(now);
    if (now && now->GetOpacity() != 255)
        RaiseQuality();
    SetLayer(100, kBackgroundLayer);
}

void PLXScriptAppearanceObject::RaiseQuality()
{
    PLXObjectContext* owner = m_context ? m_context->GetOwner() : nullptr;
    if (PLXObjectGraphicsSession* session = owner ? owner->GetOwner() : nullptr)
        session->RaiseQuality();
}

void PLXScriptAppearanceObject::SetBorder(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxBorder> border;
    if (!GetGfxObject(101, IID_IRKGfxBorder, border.GetVoidAddressOf()))
        return;
    const int32_t style = count >= 1 ? Look(kBorderStyles, Lower(args[0]), 0) : 0;
    const bool flag = count >= 2 && args[1].ToBoolean();
    const float width = count >= 3 ? float(args[2].ToNumber()) : 0.0f;
    const float second = count >= 4 ? float(args[3].ToNumber()) : 0.0f;
    const uint32_t colour = count >= 5 ? Colour(args[4]) : 0;
    const uint32_t secondColour = count >= 6 ? Colour(args[5]) : 0;
    const int32_t bevel = count >= 7 ? args[6].ToInteger() : 0;
    border->SetBorder(style, flag ? 1 : 0, width, second, colour, secondColour, Percent255(bevel), 0, 15);
    SetLayer(101, kBorderLayer);
}

void PLXScriptAppearanceObject::SetAlpha(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxAlphaElement> element;
    if (!GetGfxObject(108, IID_IRKGfxAlphaElement, element.GetVoidAddressOf()))
        return;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
    if (!app || !app->CreateInstance(CLSID_RKGfxFillAlphaEffect, IID_IRKGfxFillAlphaEffect, effect) || !effect)
        return;
    if (count >= 1) {
        const int32_t kind = Look(kAlphaKinds, Lower(args[0]), 0);
        effect->SetParameter(kind);
        const int32_t start = count >= 2 ? args[1].ToInteger() : 0;
        const int32_t end = count >= 3 ? args[2].ToInteger() : 100;
        effect->SetParameterPair(Percent255(start), Percent255(end));
    }
    element->SetFill(RKQueryInterface<IRKGfxFill>(effect.Get(), IID_IRKGfxFill).Get());
    SetLayer(108, kAlphaLayer);
}

void PLXScriptAppearanceObject::SetFlare(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxFlare> flare;
    if (!AddNewGfxObject(CLSID_RKGfxFlare, IID_IRKGfxFlare, flare.GetVoidAddressOf(), 103))
        return;
    const float width = count >= 1 ? float(args[0].ToNumber()) : 3.0f;
    const float height = count >= 2 ? float(args[1].ToNumber()) : 3.0f;
    const int32_t transparency = Clamp(count >= 3 ? args[2].ToInteger() : 50, 0, 100);
    const uint32_t colour = count >= 4 ? Colour(args[3]) : 0;
    const int32_t softness = Clamp(count >= 5 ? args[4].ToInteger() : 3, 0, 5);
    flare->SetSpread(RKPoint(RKRoundToPixels(width), RKRoundToPixels(height)));
    flare->SetOpacity(Percent255(100 - transparency));
    flare->SetColour(colour);
    flare->SetSoftness(softness);
    SetLayer(103, kFlareLayer);
}

void PLXScriptAppearanceObject::SetBlur(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxBlur> blur;
    if (!AddNewGfxObject(CLSID_RKGfxBlur, IID_IRKGfxBlur, blur.GetVoidAddressOf(), 117))
        return;
    blur->SetHorizontalSize(count >= 1 ? RKRoundToPixels(float(args[0].ToNumber())) : 3);
    blur->SetVerticalSize(count >= 2 ? RKRoundToPixels(float(args[1].ToNumber())) : 3);
    blur->SetPasses(count >= 3 ? args[2].ToInteger() : 2);
    SetLayer(117, kBlurLayer);
}

void PLXScriptAppearanceObject::SetShadow(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxShadow> shadow;
    if (!AddNewGfxObject(CLSID_RKGfxShadow, IID_IRKGfxShadow, shadow.GetVoidAddressOf(), 102))
        return;
    const float x = count >= 1 ? float(args[0].ToNumber()) : 10.0f;
    const float y = count >= 2 ? float(args[1].ToNumber()) : 10.0f;
    const int32_t transparency = Clamp(count >= 3 ? args[2].ToInteger() : 75, 0, 100);
    const uint32_t colour = count >= 4 ? Colour(args[3]) : 0;
    const int32_t softness = Clamp(count >= 5 ? args[4].ToInteger() : 2, 0, 5);
    shadow->SetOffset(RKPoint(RKRoundToPixels(x), RKRoundToPixels(y)));
    shadow->SetOpacity(Percent255(100 - transparency));
    shadow->SetColour(colour);
    shadow->SetSoftness(softness);
    SetLayer(102, kShadowLayer);
}

void PLXScriptAppearanceObject::SetTexture(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxTexture> texture;
    if (!GetGfxObject(109, IID_IRKGfxTexture, texture.GetVoidAddressOf()) || count < 1)
        return;
    double depth = args[0].IsString() ? double(Look(kTextureDepths, Lower(args[0]), 10)) : args[0].ToNumber();
    depth /= 10.0;
    if (count < 2)
        return;
    if (args[1].ToBoolean())
        depth = -depth;
    const float strength = float(depth);
    texture->SetStrength(strength);
    if (count < 5)
        return;
    auto resource =
        RKQueryInterface<IRKGfxGreyscaleTextureResource>(texture.Get(), IID_IRKGfxGreyscaleTextureResource);
    if (!resource)
        return;
    const bool video = args[2].ToBoolean();
    RKString name;
    args[3].ToString(name);
    const uint8_t pictureFlag = args[4].ToBoolean() ? 1 : 0;
    PLXResourceIdentifier identifier;
    ResolvePictureName(name.GetText(), identifier);
    if (video) {
        RKInterfacePtr<IRKGfxSession> gfx;
        PLXObjectContext* owner = m_context->GetOwner();
        if (PLXObjectGraphicsSession* session = owner ? owner->GetOwner() : nullptr)
            session->GetGfxSession(gfx);
        RKInterfacePtr<IRKVideoStream> stream;
        if (PLXVideoManager().OpenInternalVideoStream(stream, identifier, gfx.Get()) && stream)
            resource->SetVideoSource(stream.Get(), pictureFlag != 0, true);
    } else if (RKInterfacePtr<IRKGfxBitmapImage> picture = Picture(identifier)) {
        if (auto image = RKQueryInterface<IRKGfxImage>(picture.Get(), IID_IRKGfxImage))
            resource->SetImageSource(image.Get(), pictureFlag != 0);
    }
    SetLayer(109, kTextureLayer);
}

void PLXScriptAppearanceObject::SetImage(const RKScriptValue* args, int32_t count)
{
    RKInterfacePtr<IRKGfxImageObject> image;
    if (!GetGfxObject(104, IID_IRKGfxImageObject, image.GetVoidAddressOf()) || count < 1)
        return;
    RKString name;
    args[0].ToString(name);
    PLXResourceIdentifier identifier;
    ResolvePictureName(name.GetText(), identifier);
    if (RKInterfacePtr<IRKGfxBitmapImage> picture = Picture(identifier)) {
        RKInterfacePtr<IRKGfxImage> any;
        picture.QueryInto(IID_IRKGfxImage, any);
        image->SetImage(any.Get());
    }
    SetLayer(104, kImageLayer);
}

void PLXScriptAppearanceObject::SetBtnColour(const RKScriptValue* args, int32_t count)
{
    const uint32_t face = count >= 1 ? Colour(args[0]) : 0xC0C0C0u;
    const uint32_t light = count >= 2 ? Colour(args[1]) : 0xFFFFFFu;
    const uint32_t dark = count >= 3 ? Colour(args[2]) : 0u;
    int32_t width = count >= 4 ? args[3].ToInteger() : 4;
    const int32_t opacity = Clamp(count >= 5 ? args[4].ToInteger() : 75, 0, 100);
    const bool outline = count >= 6 ? args[5].ToBoolean() : true;
    RKInterfacePtr<IRKGfxBackground> background;
    if (GetGfxObject(105, IID_IRKGfxBackground, background.GetVoidAddressOf())) {
        // The held colour fill, or (for a new face or a gradient) a new one.
        RKInterfacePtr<IRKGfxFillColour> colour;
        background->GetColourFill(colour);
        if (colour) {
            colour->SetColour(face);
            background->SetFill(RKQueryInterface<IRKGfxFill>(colour.Get(), IID_IRKGfxFill).Get());
        }
        SetLayer(105, kFaceLayer);
    }
    RKInterfacePtr<IRKGfxBorder> edge;
    if (GetGfxObject(106, IID_IRKGfxBorder, edge.GetVoidAddressOf())) {
        // The outline takes a pixel of the edge; a huge width saturates.
        if (outline && width < INT32_MAX)
            ++width;
        edge->SetBorder(100, 0, float(width), 0.0f, light, dark, Percent255(opacity), 0, 15);
        SetLayer(106, kEdgeLayer);
    }
    if (!outline)
        return;
    RKInterfacePtr<IRKGfxBorder> line;
    if (GetGfxObject(107, IID_IRKGfxBorder, line.GetVoidAddressOf())) {
        line->SetBorder(1, 0, 1.0f, 0.0f, 0, 0, 255, 0, 15);
        SetLayer(107, kOutlineLayer);
    }
}
