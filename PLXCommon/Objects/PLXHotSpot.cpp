#include "PLXCommon/Objects/PLXHotSpot.h"

#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXHotSpotDetail {

// Script input event numbers.
enum : int32_t {
    kMouseOver = 1, kMouseOut = 2, kLeftDown = 3, kLeftUp = 4, kLeftClick = 5, kLeftDouble = 6,
    kRightDown = 7, kRightUp = 8, kRightClick = 9, kRightDouble = 10, kMouseMove = 11,
    kKeyDown = 13, kKeyUp = 14, kKeyPress = 15,
};

void ReadCursor(RKFolderFile& file, PLXResourceIdentifier& out)
{
    try {
        out.Read(file);
    } catch (const RKFileNonFatalException&) {
        out = PLXResourceIdentifier();
    }
}

PLXScriptEventPoint At(const RKPoint& p) { return PLXScriptEventPoint{p.x, p.y}; }

} // namespace PLXHotSpotDetail

// ---- properties

void PLXHotSpot::PLXHotSpotProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXGraphicalObjectProperties::Read(file);
    passThrough = R::U8(file); // required
    PLXHotSpotDetail::ReadCursor(file, overCursor);
    PLXHotSpotDetail::ReadCursor(file, pressedCursor);
    autoRepeat = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (file.GetVersion() < kOldFlagsVersion) {
        reserved = R::Or([&] { return R::U8(file); }, uint8_t(0));
        timedHide = R::Or([&] { return R::U8(file); }, uint8_t(0));
    }
    further = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

void PLXHotSpot::PLXHotSpotProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXHotSpotProperties*>(&other); o && o != this) {
        passThrough = o->passThrough;
        overCursor = o->overCursor;
        pressedCursor = o->pressedCursor;
        autoRepeat = o->autoRepeat;
        further = o->further;
    }
    PLXGraphicalObjectProperties::CopyFrom(other);
}

bool PLXHotSpot::PLXHotspotAutoRepeatObjectAction::Matches(PLXActionListEntry* entry)
{
    auto* o = dynamic_cast<PLXHotspotAutoRepeatObjectAction*>(entry);
    return o && Equals(entry) && o->repeatNumber == repeatNumber && o->rightButton == rightButton &&
           o->modifiers == modifiers && o->point == point;
}

// ---- object

PLXHotSpot::PLXHotSpotProperties* PLXHotSpot::GetHotSpotProperties()
{
    return dynamic_cast<PLXHotSpotProperties*>(GetProperties());
}

bool PLXHotSpot::IsPassThrough()
{
    PLXHotSpotProperties* p = GetHotSpotProperties();
    return !p || p->passThrough != 0;
}

bool PLXHotSpot::HitTestPoint(const RKPoint& pagePoint)
{
    return HitTest(RKFloatPoint(float(pagePoint.x), float(pagePoint.y)));
}

intptr_t PLXHotSpot::ForwardToParent(intptr_t argument)
{
    if (auto* parent = dynamic_cast<PLXHotSpot*>(GetParent()))
        return parent->ForwardToParent(argument);
    return 0;
}

int32_t PLXHotSpot::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action)) {
        switch (input->GetActionCode()) {
        case 2: return OnLeftButtonDown(input);
        case 3: return OnLeftButtonUp(input);
        case 4: return OnLeftDoubleClick(input);
        case 5: return OnRightButtonDown(input);
        case 6: return OnRightButtonUp(input);
        case 7: return OnRightDoubleClick(input);
        case 8: return OnMouseMove(input);
        case 22:
            if (m_mouseState == kLeftPressed)
                ShowPressedCursor();
            else if (m_mouseState == kOver)
                ShowOverCursor();
            return 1;
        default: break;
        }
    }
    if (auto* key = dynamic_cast<PLXKeyboardObjectAction*>(action)) {
        switch (key->GetActionCode()) {
        case 9: return OnKeyDown(key);
        case 10: return OnKeyUp(key);
        case 11: return OnCharacter(key);
        default: break;
        }
    }
    if (action && action->GetActionCode() == kRepeatActionCode)
        if (auto* repeat = dynamic_cast<PLXHotspotAutoRepeatObjectAction*>(action))
            return RepeatStep(repeat);
    return PLXGraphicalObject::ReceiveAction(action, context);
}

void PLXHotSpot::FireMouseValue(int32_t value)
{
    PLXMouseTrigger probe{uint16_t(value)};
    FireTrigger(&probe);
}

bool PLXHotSpot::Leave(int32_t modifiers)
{
    FireMouseLeaveTrigger(modifiers);
    m_mouseState = kOutside;
    return false;
}

void PLXHotSpot::ScheduleRepeat(int32_t number, bool right, int32_t modifiers, const RKPoint& point, uint32_t delay)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* repeat = new PLXHotspotAutoRepeatObjectAction;
    repeat->SetTarget(GetObjectCode());
    repeat->SetViewCode(GetViewCode());
    repeat->SetPageCode(GetPageCode());
    repeat->repeatNumber = number;
    repeat->rightButton = right ? 1 : 0;
    repeat->modifiers = modifiers;
    repeat->point = point;
    app->ScheduleDelayed(repeat, delay);
}

bool PLXHotSpot::OnPress(PLXGraphicalObjectAction* action, bool right)
{
    const RKPoint p = action->GetPoint();
    if (!HitTestPoint(p))
        return false;
    const int32_t m = TriggerModifiers(action->GetModifiers());
    if (right)
        FireRightPressTrigger(m);
    else
        FireLeftPressTrigger(m);
    FireMouseEvent(right ? PLXHotSpotDetail::kRightDown : PLXHotSpotDetail::kLeftDown, PLXHotSpotDetail::At(p));
    PLXHotSpotProperties* props = GetHotSpotProperties();
    if (props && props->autoRepeat) {
        m_repeatNumber = m_repeatCounter++;
        ScheduleRepeat(m_repeatNumber, right, m, p, kFirstRepeatDelay);
    }
    m_mouseState = right ? kRightPressed : kLeftPressed;
    return !IsPassThrough();
}

bool PLXHotSpot::OnLeftButtonDown(PLXGraphicalObjectAction* action) { return OnPress(action, false); }
bool PLXHotSpot::OnRightButtonDown(PLXGraphicalObjectAction* action) { return OnPress(action, true); }

bool PLXHotSpot::OnLeftButtonUp(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    const int32_t m = TriggerModifiers(action->GetModifiers());
    FireMouseEvent(PLXHotSpotDetail::kLeftUp, PLXHotSpotDetail::At(p));
    const bool hit = HitTestPoint(p);
    switch (m_mouseState) {
    case kLeftPressed:
        if (!hit)
            return Leave(m);
        FireLeftClickTrigger(m);
        FireMouseEvent(PLXHotSpotDetail::kLeftClick, PLXHotSpotDetail::At(p));
        m_mouseState = kOver;
        return !IsPassThrough();
    case kRightPressed:
    case kOver: return hit ? !IsPassThrough() : Leave(m);
    default: return false;
    }
}

bool PLXHotSpot::OnRightButtonUp(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    const int32_t m = TriggerModifiers(action->GetModifiers());
    FireMouseEvent(PLXHotSpotDetail::kRightUp, PLXHotSpotDetail::At(p));
    const bool hit = HitTestPoint(p);
    switch (m_mouseState) {
    case kRightPressed:
        if (!hit)
            return Leave(m);
        FireRightClickTrigger(m);
        FireMouseEvent(PLXHotSpotDetail::kRightClick, PLXHotSpotDetail::At(p));
        m_mouseState = kOver;
        return !IsPassThrough();
    case kLeftPressed:
    case kOver: return hit ? !IsPassThrough() : Leave(m);
    default: return false;
    }
}

bool PLXHotSpot::OnLeftDoubleClick(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    if (HitTestPoint(p)) {
        FireLeftDoubleClickTrigger(TriggerModifiers(action->GetModifiers()));
        FireMouseEvent(PLXHotSpotDetail::kLeftDouble, PLXHotSpotDetail::At(p));
    }
    return !IsPassThrough();
}

bool PLXHotSpot::OnRightDoubleClick(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    if (HitTestPoint(p)) {
        FireRightDoubleClickTrigger(TriggerModifiers(action->GetModifiers()));
        FireMouseEvent(PLXHotSpotDetail::kRightDouble, PLXHotSpotDetail::At(p));
    }
    return !IsPassThrough();
}

bool PLXHotSpot::OnMouseMove(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    const int32_t m = TriggerModifiers(action->GetModifiers());
    FireMouseValue(m | 0xB);
    FireMouseEvent(PLXHotSpotDetail::kMouseMove, PLXHotSpotDetail::At(p));
    const bool hit = HitTestPoint(p);
    if (m_mouseState == kOutside) {
        if (!hit)
            return false;
        FireMouseEnterTrigger(m);
        m_mouseState = kOver;
        return !IsPassThrough();
    }
    return hit ? !IsPassThrough() : Leave(m);
}

bool PLXHotSpot::OnKeyDown(PLXKeyboardObjectAction* action)
{
    FireKeyDownTrigger(action->GetKey(), action->GetModifiers());
    FireKeyEvent(PLXHotSpotDetail::kKeyDown, action->GetKey(), action->GetKeyValue());
    return false;
}

bool PLXHotSpot::OnKeyUp(PLXKeyboardObjectAction* action)
{
    FireKeyUpTrigger(action->GetKey(), action->GetModifiers());
    FireKeyEvent(PLXHotSpotDetail::kKeyUp, action->GetKey(), action->GetKeyValue());
    return false;
}

bool PLXHotSpot::OnCharacter(PLXKeyboardObjectAction* action)
{
    FireCharacterTrigger(action->GetKey(), action->GetModifiers());
    FireKeyEvent(PLXHotSpotDetail::kKeyPress, action->GetKey(), action->GetKeyValue());
    return false;
}

void PLXHotSpot::FireLeftPressTrigger(int32_t m)
{
    FireMouseValue(m | 1);
    ShowPressedCursor();
}

void PLXHotSpot::FireLeftClickTrigger(int32_t m)
{
    FireMouseValue(m | 2);
    ShowOverCursor();
    m_repeatNumber = -1;
}

void PLXHotSpot::FireLeftDoubleClickTrigger(int32_t m) { FireMouseValue(m | 3); }

void PLXHotSpot::FireRightPressTrigger(int32_t m)
{
    FireMouseValue(m | 4);
    ShowPressedCursor();
}

void PLXHotSpot::FireRightClickTrigger(int32_t m)
{
    FireMouseValue(m | 5);
    ShowOverCursor();
    m_repeatNumber = -1;
}

void PLXHotSpot::FireRightDoubleClickTrigger(int32_t m) { FireMouseValue(m | 6); }

void PLXHotSpot::FireMouseEnterTrigger(int32_t m)
{
    FireMouseValue(m | 7);
    ShowOverCursor();
    FireEvent(PLXHotSpotDetail::kMouseOver, nullptr, 0, nullptr);
}

void PLXHotSpot::FireMouseLeaveTrigger(int32_t m)
{
    FireMouseValue(m | 8);
    m_repeatNumber = -1;
    FireEvent(PLXHotSpotDetail::kMouseOut, nullptr, 0, nullptr);
}

void PLXHotSpot::FireKeyDownTrigger(int32_t key, int32_t modifiers)
{
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyDown, uint16_t(key), uint16_t(modifiers));
    if (HasActionsFor(&probe))
        FireTrigger(&probe);
}

void PLXHotSpot::FireKeyUpTrigger(int32_t key, int32_t modifiers)
{
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyUp, uint16_t(key), uint16_t(modifiers));
    if (HasActionsFor(&probe))
        FireTrigger(&probe);
}

bool PLXHotSpot::RepeatStep(PLXHotspotAutoRepeatObjectAction* action)
{
    const bool right = action->rightButton != 0;
    if (action->repeatNumber != m_repeatNumber || m_mouseState != (right ? kRightPressed : kLeftPressed))
        return true;
    FireMouseValue(action->modifiers | (right ? 4 : 1));
    ScheduleRepeat(action->repeatNumber, right, action->modifiers, action->point, kRepeatDelay);
    return true;
}

void PLXHotSpot::ShowOverCursor()
{
    PLXHotSpotProperties* p = GetHotSpotProperties();
    if (p && !p->overCursor.IsEmpty())
        RequestCursor(p->overCursor);
}

void PLXHotSpot::ShowPressedCursor()
{
    PLXHotSpotProperties* p = GetHotSpotProperties();
    if (!p)
        return;
    if (!p->pressedCursor.IsEmpty())
        RequestCursor(p->pressedCursor);
    else if (!p->overCursor.IsEmpty())
        RequestCursor(p->overCursor);
}

IPLXObjectViewServices* PLXHotSpot::GetViewServices()
{
    if (!IsAttachedToRunView())
        return nullptr;
    PLXView* view = GetView();
    return view ? view->GetObjectViewServices() : nullptr;
}

void PLXHotSpot::RequestCursor(const PLXResourceIdentifier& cursor)
{
    if (IPLXObjectViewServices* services = GetViewServices())
        services->SetRequestedCursor(cursor, true);
}

void PLXHotSpot::Hide(int32_t depth)
{
    PLXGraphicalObject::Hide(depth);
    if (IPLXObjectViewServices* services = GetViewServices())
        services->RequestMouseRecheck();
}

void PLXHotSpot::CheckMouseOver()
{
    IPLXObjectViewServices* services = GetViewServices();
    if (!services)
        return;
    // The view keeps window pixels; hit tests work in page units.
    RKPoint p = services->GetLastMousePoint();
    GetView()->ScalePointToPage(p);
    const bool hit = HitTestPoint(p);
    if ((m_mouseState != kOutside && !hit) || (m_mouseState == kOutside && hit))
        services->RequestMouseRecheck();
}
