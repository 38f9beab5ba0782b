#include "PLXCommon/Objects/PLXButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Appearance/PLXModifyTextAppearanceElement.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptExecutionContext.h"

namespace PLXButtonDetail {

// A damaged instance chain cannot hold a walk for ever.
constexpr int32_t kMaxInstances = 1024;

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Depth first over the descendants; the visitor answers false to stop.
template <class F>
bool VisitDepthFirst(PLXRecursiveObjectContainer* container, F& visit)
{
    for (int32_t i = 0; auto* c = container->GetChildAt(i); ++i) {
        if (!visit(c))
            return false;
        if (!VisitDepthFirst(c, visit))
            return false;
    }
    return true;
}

// The instance and the ones below it, each depth first.
template <class F>
void VisitInstances(PLXRecursiveObjectContainer* first, F visit)
{
    PLXRecursiveObjectContainer* at = first;
    for (int32_t n = 0; at && n < kMaxInstances; ++n) {
        bool go = true;
        auto each = [&](PLXRecursiveObjectContainer* c) { return go = visit(c, n == 0); };
        VisitDepthFirst(at, each);
        if (!go)
            return;
        auto* instance = dynamic_cast<PLXPageInstance*>(at);
        at = instance ? instance->GetNextInstance() : nullptr;
    }
}

} // namespace PLXButtonDetail

// ---- properties

// Framed: the unnamed properties record holds the button's own fields
// first, then the active level's record (older files: the hot-spot level's).
void PLXButton::PLXButtonProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    if (file.GetVersion() < kFieldsVersion) {
        PLXHotSpotProperties::Read(file);
        return;
    }
    buttonKind = R::Or([&] { return int32_t(R::U8(file)); }, int32_t(kPush));
    if (buttonKind == kRadio)
        radioGroup = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(1));
    initiallyDown = R::Or([&] { return R::U8(file); }, uint8_t(0));
    linked = R::Or([&] { return R::U8(file); }, uint8_t(0));
    file.ReadString(variableName);
    indicatorSide = R::Or([&] { return R::I32(file); }, int32_t(0));
    indicatorSize = R::Or([&] { return R::I32(file); }, int32_t(20));
    indicatorGap = R::Or([&] { return R::I32(file); }, int32_t(4));
    PLXActiveGraphicalObjectProperties::Read(file);
}

void PLXButton::PLXButtonProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXButtonProperties*>(&other); o && o != this) {
        buttonKind = o->buttonKind;
        radioGroup = o->radioGroup;
        initiallyDown = o->initiallyDown;
        linked = o->linked;
        variableName = o->variableName;
        indicatorSide = o->indicatorSide;
        indicatorSize = o->indicatorSize;
        indicatorGap = o->indicatorGap;
    }
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// ---- object

PLXButton::~PLXButton()
{
    if (m_watchScope)
        m_watchScope->RemoveVariableListener(m_watched, this);
}

PLXButton::PLXButtonProperties* PLXButton::GetButtonProperties()
{
    return dynamic_cast<PLXButtonProperties*>(GetProperties());
}

int32_t PLXButton::GetButtonKind()
{
    PLXButtonProperties* p = GetButtonProperties();
    return p ? p->buttonKind : kPush;
}

RKString PLXButton::GroupIdName(int32_t group)
{
    char name[40];
    std::snprintf(name, sizeof name, "RADIO_GROUP_%d_ID", group);
    return RKString(name);
}

RKString PLXButton::GroupNameName(int32_t group)
{
    char name[40];
    std::snprintf(name, sizeof name, "RADIO_GROUP_%d_NAME", group);
    return RKString(name);
}

PLXText* PLXButton::FindTextChild()
{
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* caption = dynamic_cast<PLXText*>(c))
            return caption;
    return nullptr;
}

int32_t PLXButton::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    const int32_t code = action ? action->GetActionCode() : 0;
    if (code == 370 || code == 371 || code == 510)
        if (PLXText* caption = FindTextChild(); caption && caption->HasTimedRanges())
            return caption->ReceiveCaptionAction(action);
    return PLXActiveGraphicalObject::ReceiveAction(action, context);
}

// ---- state

void PLXButton::Press()
{
    if (m_state == kDown)
        return;
    m_state = kDown;
    ApplyAppearance(GetMouseState() == kOutside ? kDownLook : kDownOverLook);
    SetAppearanceState(kDownLook);
    ApplyPressedOffset();
    const int32_t kind = GetButtonKind();
    if (kind == kRadio)
        ReleaseOthersOfGroup();
    PLXButtonProperties* p = GetButtonProperties();
    if (kind == kToggle && p && p->linked)
        SetLinkedVariable(true);
    if (kind == kRadio && p)
        if (PLXScriptGlobalObject* scope = PublicationScope()) {
            scope->SetVariable(GroupIdName(p->radioGroup), RKScriptValue(int(m_radioIndex)));
            const RKString name = GetName();
            scope->SetVariable(GroupNameName(p->radioGroup), RKScriptValue(name.GetText()));
        }
    FireMouseValue(kPressTrigger);
}

void PLXButton::ReleaseButton()
{
    if (m_state == 0)
        return;
    m_state = 0;
    SetAppearanceState(kNormalLook);
    ApplyAppearance(GetMouseState() == kOutside ? int32_t(kNormalLook) : int32_t(kOverLook));
    ApplyPressedOffset();
    if (GetButtonKind() != kRadio)
        SetLinkedVariable(false);
    FireMouseValue(kReleaseTrigger);
}

void PLXButton::SetLinkedVariable(bool value)
{
    PLXButtonProperties* p = GetButtonProperties();
    if (!p || !p->linked || p->variableName.IsEmpty())
        return;
    if (PLXScriptGlobalObject* scope = GetScriptScope())
        scope->SetVariable(p->variableName, RKScriptValue::MakeBoolean(value));
}

PLXScriptGlobalObject* PLXButton::PublicationScope()
{
    PLXView* view = GetView();
    PLXPageInstance* top = view ? view->GetPageInstance() : nullptr;
    PLXScriptGlobalObject* scope = top ? top->GetScriptGlobalObject() : GetScriptScope();
    for (int32_t n = 0; scope && scope->GetParentScope() && n < PLXButtonDetail::kMaxInstances; ++n)
        scope = scope->GetParentScope();
    return scope;
}

void PLXButton::ReleaseOthersOfGroup()
{
    PLXButtonProperties* p = GetButtonProperties();
    if (!p)
        return;
    PLXView* view = GetView();
    PLXRecursiveObjectContainer* top = view ? view->GetPageInstance() : nullptr;
    if (!top)
        top = GetPageInstance();
    // Gathered first: a release runs the button's triggers.
    std::vector<PLXButton*> others;
    PLXButtonDetail::VisitInstances(top, [&](PLXRecursiveObjectContainer* c, bool) {
        if (auto* b = dynamic_cast<PLXButton*>(c); b && b != this)
            if (PLXButtonProperties* q = b->GetButtonProperties();
                q && q->buttonKind == kRadio && q->radioGroup == p->radioGroup)
                others.push_back(b);
        return true;
    });
    for (PLXButton* b : others)
        b->ReleaseButton();
}

void PLXButton::ComputeRadioIndex(PLXRecursiveObjectContainer* pageInstance)
{
    m_radioIndex = 0;
    PLXButtonProperties* p = GetButtonProperties();
    if (!p || !pageInstance)
        return;
    // Other kinds keep group 1 and are counted in it.
    PLXButtonDetail::VisitInstances(pageInstance, [&](PLXRecursiveObjectContainer* c, bool first) {
        if (c == this)
            return !first;
        if (auto* b = dynamic_cast<PLXButton*>(c))
            if (PLXButtonProperties* q = b->GetButtonProperties(); q && q->radioGroup == p->radioGroup)
                ++m_radioIndex;
        return true;
    });
}

RKString PLXButton::WatchedName()
{
    PLXButtonProperties* p = GetButtonProperties();
    if (!p)
        return RKString();
    if (p->buttonKind == kRadio)
        return GroupIdName(p->radioGroup);
    return p->linked ? p->variableName : RKString();
}

void PLXButton::FollowValue(int32_t value)
{
    if (GetButtonKind() == kRadio) {
        if (value == m_radioIndex)
            Press();
    } else if (value != 0) {
        Press();
    } else {
        ReleaseButton();
    }
}

void PLXButton::VariableChanged(const RKString& name, const RKScriptValue&)
{
    // A radio button follows its group variable, the others their own.
    const RKString watched = WatchedName();
    if (watched.IsEmpty() || std::strcmp(name.GetText(), watched.GetText()) != 0)
        return;
    PLXScriptGlobalObject* scope = GetScriptScope();
    RKScriptValue* value = scope ? scope->FindVariable(name) : nullptr;
    if (value)
        FollowValue(value->ToInteger());
}

// ---- life cycle

void PLXButton::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXButtonProperties* p = GetButtonProperties();
    m_state = p && p->initiallyDown ? kDown : 0;
    PLXView* view = pageInstance ? pageInstance->GetInstanceView() : nullptr;
    const bool running = view && view->IsRunView();
    if (running)
        SetAppearanceState(m_state ? int32_t(kDownLook) : int32_t(kNormalLook));
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    if (GetButtonKind() == kRadio)
        ComputeRadioIndex(pageInstance);
    if (!running)
        return;
    if (m_state)
        ApplyAppearance(kDownLook);
    const RKString watched = WatchedName();
    PLXScriptGlobalObject* scope = GetScriptScope();
    if (watched.IsEmpty() || !scope)
        return;
    if (m_watchScope)
        m_watchScope->RemoveVariableListener(m_watched, this);
    scope->AddVariableListener(watched, this);
    m_watchScope = scope;
    m_watched = watched;
    if (RKScriptValue* value = scope->FindVariable(watched))
        FollowValue(value->ToInteger());
}

void PLXButton::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    if (m_watchScope)
        m_watchScope->RemoveVariableListener(m_watched, this);
    m_watchScope = nullptr;
    m_watched = RKString();
    PLXActiveGraphicalObject::Detach(pageInstance);
}

void PLXButton::Show(int32_t depth)
{
    PLXActiveGraphicalObject::Show(depth);
    PLXButtonProperties* p = GetButtonProperties();
    m_state = p && p->initiallyDown ? kDown : 0;
    SetAppearanceState(m_state ? int32_t(kDownLook) : int32_t(kNormalLook));
}

void PLXButton::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    PLXActiveGraphicalObject::CreateGraphicsSession(page);
    ApplyPressedOffset();
}

// ---- input

void PLXButton::PressByKind()
{
    if (GetButtonKind() == kToggle && (m_state & kDown))
        m_state |= kReleasePending;
    else
        Press();
}

void PLXButton::FireLeftPressTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    PressByKind();
    PLXHotSpot::FireLeftPressTrigger(modifiers);
}

void PLXButton::FireRightPressTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    PressByKind();
    PLXHotSpot::FireRightPressTrigger(modifiers);
}

void PLXButton::FireLeftClickTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    const int32_t kind = GetButtonKind();
    if (kind == kPush || (kind == kToggle && (m_state & kReleasePending)))
        ReleaseButton();
    PLXHotSpot::FireLeftClickTrigger(modifiers);
}

void PLXButton::FireRightClickTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    const int32_t kind = GetButtonKind();
    if (kind == kPush || (kind == kToggle && (m_state & kReleasePending)))
        ReleaseButton();
    PLXHotSpot::FireRightClickTrigger(modifiers);
}

void PLXButton::FireLeftDoubleClickTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    if (GetButtonKind() == kToggle && (m_state & kDown))
        ReleaseButton();
    PLXHotSpot::FireLeftDoubleClickTrigger(modifiers);
}

void PLXButton::FireMouseEnterTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    ApplyAppearance(m_state == kDown ? kDownOverLook : kOverLook);
    ApplyPressedOffset();
    PLXHotSpot::FireMouseEnterTrigger(modifiers);
}

void PLXButton::FireMouseLeaveTrigger(int32_t modifiers)
{
    if (!IsEnabled())
        return;
    const int32_t mouse = GetMouseState();
    if (GetButtonKind() == kPush && (mouse == kLeftPressed || mouse == kRightPressed) && m_state == kDown) {
        FireMouseValue(kReleaseTrigger);
        m_state = 0;
        // Dragged off: up in its base look and its variable too.
        SetAppearanceState(kNormalLook);
        SetLinkedVariable(false);
    }
    ApplyAppearance(m_state == kDown ? int32_t(kDownLook) : int32_t(kNormalLook));
    ApplyPressedOffset();
    PLXHotSpot::FireMouseLeaveTrigger(modifiers);
}

void PLXButton::FireKeyDownTrigger(int32_t key, int32_t modifiers)
{
    if (!IsEnabled())
        return;
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyDown, uint16_t(key), uint16_t(modifiers));
    if (HasActionsFor(&probe))
        PressByKind();
    PLXActiveGraphicalObject::FireKeyDownTrigger(key, modifiers);
}

void PLXButton::FireKeyUpTrigger(int32_t key, int32_t modifiers)
{
    if (!IsEnabled())
        return;
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyDown, uint16_t(key), PLXKeyboardTrigger::kAnyModifiers);
    if ((m_state & kDown) && HasActionsFor(&probe)) {
        const int32_t kind = GetButtonKind();
        if (kind == kPush || (kind == kToggle && (m_state & kReleasePending)))
            ReleaseButton();
    }
    PLXActiveGraphicalObject::FireKeyUpTrigger(key, modifiers);
}

void PLXButton::Enable()
{
    if (IsEnabled())
        return;
    SetEnabledFlag(true);
    SetAppearanceState((m_state & kDown) ? int32_t(kDownLook) : int32_t(kNormalLook));
}

void PLXButton::Disable()
{
    if (!IsEnabled())
        return;
    SetEnabledFlag(false);
    SetAppearanceState((m_state & kDown) ? int32_t(kDownDisabledLook) : int32_t(kDisabledLook));
}

bool PLXButton::ContainsPoint(const RKPoint& pagePoint)
{
    return PLXActiveGraphicalObject::HitTestPoint(pagePoint);
}

// ---- looks

void PLXButton::ApplyAppearance(int32_t id)
{
    PLXActiveGraphicalObject::ApplyAppearance(id);
    PLXText* caption = FindTextChild();
    if (!caption)
        return;
    caption->ResetCaptionText();
    if (auto* element =
            dynamic_cast<PLXModifyTextAppearanceElement*>(FindAppearanceElement(PLXAppearanceElement::kModifyText)))
        caption->ApplyCaptionStyle(*element);
}

void PLXButton::ApplyAppearanceModifiers()
{
    PLXGraphicalAppearance* state = FindAppearance(GetStateAppearance());
    auto* modifier =
        state ? dynamic_cast<PLXAppearanceModifierElement*>(state->FindElement(PLXAppearanceElement::kModifier)) : nullptr;
    if (modifier)
        for (uint32_t bit : {kKeyHeld, kRightHeld, kLeftHeld, kMouseOver})
            if (GetInputState() & bit)
                if (int32_t id = modifier->GetStateIndex(int32_t(bit)); id != -1) {
                    if (m_state == kDown && id == kNormalLook)
                        id = kDownLook;
                    else if (m_state == kDown && id == kOverLook)
                        id = kDownOverLook;
                    ApplyAppearance(id);
                    return;
                }
    if (m_state == kDown && IsEnabled()) {
        ApplyAppearance(GetMouseState() == kOutside ? kDownLook : kDownOverLook);
        return;
    }
    ApplyAppearance(GetStateAppearance());
}

int32_t PLXButton::GetPressedOffset()
{
    const int32_t look = GetCurrentAppearance();
    if (look != kDownLook && look != kDownOverLook && look != kDownDisabledLook)
        return 0;
    auto* face = dynamic_cast<PLXButtonAppearanceElement*>(FindAppearanceElement(PLXAppearanceElement::kButtonFace));
    return face && face->kind == 0 ? int32_t(double(face->borderWidth) / 1.41 + 0.5) : 0;
}

void PLXButton::ApplyPressedOffset()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session)
        return;
    const int32_t d = GetPressedOffset();
    const RKFloatPoint offset{float(d), float(d)};
    if (PLXObjectContext* context = session->GetObjectContext())
        context->OffsetGfxObject(offset, kPictureDrawable);
    if (PLXText* caption = FindTextChild())
        if (IPLXObjectGraphicsSession* cs = caption->GetGraphicsSession())
            if (PLXObjectContext* context = cs->GetObjectContext())
                context->OffsetGfxObject(offset, kCaptionDrawable);
}

// ---- layout

void PLXButton::GetLayoutRects(RKRect& textArea, const RKRect& rect, RKRect* indicator)
{
    using PLXButtonDetail::Clamp32;
    PLXButtonProperties* p = GetButtonProperties();
    const int64_t w = kIndicatorWidth, g = p ? p->indicatorGap : 4;
    const int64_t rw = std::max<int64_t>(int64_t(rect.right) - rect.left, 0);
    const int64_t rh = std::max<int64_t>(int64_t(rect.bottom) - rect.top, 0);
    // 64-bit edges, then held inside the rectangle.
    int64_t bl = 0, bt = 0, br = rw, bb = rh;
    int64_t tl = 0, tt = 0, tr = rw, tb = rh;
    switch (p ? p->indicatorSide : 0) {
    case 1: bl = g, br = bl + w, tl = br; break;
    case 2: bt = g, bb = bt + w, tt = bb; break;
    case 3: br = rw - g, bl = br - w, tr = bl; break;
    case 4: bb = rh - g, bt = bb - w, tb = bt; break;
    default: break;
    }
    auto hold = [](int64_t v, int64_t hi) { return std::clamp<int64_t>(v, 0, hi); };
    tl = hold(tl + kTextInset, rw), tt = hold(tt + kTextInset, rh);
    tr = std::max(hold(tr - kTextInset, rw), tl), tb = std::max(hold(tb - kTextInset, rh), tt);
    textArea = RKRect(Clamp32(tl), Clamp32(tt), Clamp32(tr), Clamp32(tb));
    if (indicator) {
        bl = hold(bl, rw), bt = hold(bt, rh);
        br = std::max(hold(br, rw), bl), bb = std::max(hold(bb, rh), bt);
        *indicator = RKRect(Clamp32(bl), Clamp32(bt), Clamp32(br), Clamp32(bb));
    }
}

bool PLXButton::GetIndicatorRect(RKFloatRect& rect)
{
    RKRect text, box;
    GetTextRect(text, &box);
    rect = RKFloatRect(float(box.left), float(box.top), float(box.right), float(box.bottom));
    return true;
}

void PLXButton::OnRectChanged(const RKRect& rect, bool redraw)
{
    RKRect t;
    GetLayoutRects(t, rect, nullptr);
    t = RKRect(PLXButtonDetail::Clamp32(int64_t(t.left) + rect.left), PLXButtonDetail::Clamp32(int64_t(t.top) + rect.top),
               PLXButtonDetail::Clamp32(int64_t(t.right) + rect.left),
               PLXButtonDetail::Clamp32(int64_t(t.bottom) + rect.top));
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* child = dynamic_cast<PLXGraphicalObject*>(c))
            if (!child->FollowParentResize(rect, redraw))
                child->SetRect(t, redraw);
}

// ---- script

namespace PLXButtonScript {

PLXButton* This(const RKScriptValue& thisValue) { return dynamic_cast<PLXButton*>(thisValue.GetObjectChecked()); }

RKScriptStatus& GetState(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXButton* b = This(thisValue);
    if (!b)
        return status;
    if (context)
        context->SetReturnValue(RKScriptValue::MakeBoolean((b->GetState() & PLXButton::kDown) != 0));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& SetState(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXButton* b = This(thisValue);
    if (!b || count < 1 || !args)
        return status;
    if (args[0].ToBoolean())
        b->Press();
    else
        b->ReleaseButton();
    return status;
}

RKScriptStatus& GetTextObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXButton* b = This(thisValue);
    if (!b)
        return status;
    RKScriptObject* object = b->FindTextChild();
    if (context)
        context->SetReturnValue(object ? RKScriptValue(object) : RKScriptValue(RKScriptKindNull));
    status.Set(RKScriptStatusReturn);
    return status;
}

} // namespace PLXButtonScript

const PLXScriptMethodEntry PLXButton::MethodTable[] = {
    {"GetState", PLXButtonScript::GetState, 1, 257},
    {"SetState", PLXButtonScript::SetState, 0, 258},
    {"GetTextObject", PLXButtonScript::GetTextObject, 1, 1331},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXButton::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
