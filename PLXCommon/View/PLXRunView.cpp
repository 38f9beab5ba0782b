#include "PLXCommon/View/PLXRunView.h"

#include <algorithm>
#include <vector>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace PLXRunViewParts {

PLXChapter* ChapterOf(PLXPageInstance* instance)
{
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    return page ? dynamic_cast<PLXChapter*>(page->GetParent()) : nullptr;
}

void PendingRequests()
{
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
        player->ProcessPendingRequests();
}

int16_t Low(uint32_t value) { return int16_t(value & 0xFFFF); }
int16_t High(uint32_t value) { return int16_t((value >> 16) & 0xFFFF); }

} // namespace PLXRunViewParts

PLXRunView::PLXRunView(const PLXObjectCode& code) : PLXView(code)
{
    m_layout.SetHasPage(false);
}

PLXRunView::~PLXRunView()
{
    ReleaseSession();
}

void PLXRunView::AttachSession(IPLXPageGraphicsSession* session)
{
    m_session = RKInterfacePtr<IPLXPageGraphicsSession>(session);
    SetPageGraphicsSession(session);
}

void PLXRunView::ReleaseSession()
{
    SetPageGraphicsSession(nullptr);
    if (m_session)
        m_session->Close();
    m_session = RKInterfacePtr<IPLXPageGraphicsSession>();
}

PLXObjectCode PLXRunView::GetShownPageCode()
{
    return m_current ? m_current->GetPageCode() : PLXObjectCode::Zero();
}

void PLXRunView::FireIntoInstance(PLXPageInstance* instance, PLXTrigger* probe)
{
    if (instance)
        instance->FireTrigger(probe);
}

namespace PLXRunViewJoystick {

// The shown page's joystick events come from the player's joystick manager.
void Register(PLXPageInstance* instance, bool add)
{
    auto* player = dynamic_cast<PLXPlayer*>(RKApp::GetCurrent());
    PLXJoystickManager* manager = player ? player->GetJoystickManager() : nullptr;
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    if (manager && page)
        manager->RegisterPageHandler(static_cast<PLXScriptEventHandler*>(page), add);
}

} // namespace PLXRunViewJoystick

bool PLXRunView::ShowPageInstance(PLXPageInstance* instance)
{
    if (instance) {
        instance->GetPageSetting(m_windowColour);
        if (m_session)
            m_session->SetBackgroundColour(m_windowColour);
        m_current = instance;
        m_layout.SetHasPage(true);
        if (PLXChapter* chapter = PLXRunViewParts::ChapterOf(instance)) {
            RKRect minimum, maximum;
            chapter->GetMinimumWindowSize(minimum);
            chapter->GetMaximumWindowSize(maximum);
            m_layout.SetWindowLimits(RKPoint(minimum.right > 0 ? minimum.right : -1,
                                             minimum.bottom > 0 ? minimum.bottom : -1),
                                     RKPoint(maximum.right > 0 ? maximum.right : -1,
                                             maximum.bottom > 0 ? maximum.bottom : -1));
        }
        RKRect size;
        instance->GetPageSize(size);
        RKRect design(0, 0, size.Width(), size.Height());
        const bool changed = !(design == m_layout.GetDesignRect());
        if (changed)
            m_layout.SetDesignRect(design);
        instance->ScaleToRect(m_layout.GetDesignRect());
        if (m_session)
            m_session->SetPage(instance, m_directDrawing);
        if (changed) {
            if (m_session)
                m_session->SetPageRect(m_layout.GetDesignRect());
            const RKRect& client = m_layout.GetClientRect();
            Resize(client.Width(), client.Height(), true, true);
        }
        PLXRunViewJoystick::Register(instance, true);
    }
    m_pageStarted = false;
    m_mouseRecheck = true;
    return true;
}

bool PLXRunView::HidePageInstance(PLXPageInstance* instance)
{
    m_current = nullptr;
    PLXOnHideTrigger probe{int32_t(kHideValue)};
    FireIntoInstance(instance, &probe);
    PLXRunViewParts::PendingRequests();
    PLXRunViewJoystick::Register(instance, false);
    return true;
}

void PLXRunView::PlayPageHideTransition(PLXPageInstance* instance)
{
    if (!m_current)
        return;
    PLXOnHideTrigger probe{int32_t(kHideTransitionValue)};
    FireIntoInstance(instance, &probe);
    PLXRunViewParts::PendingRequests();
    // Hide transitions play through the transition layer, which this view
    // does not reach yet: the page goes at once.
}

void PLXRunView::StartPageInstance()
{
    if (m_pageStarted || !m_session)
        return;
    const bool shownBefore = m_windowShownOnce;
    if (!shownBefore) {
        UpdateCursor();
        m_windowShownOnce = true;
    }
    if (m_current) {
        PLXAutoStartTrigger probe{int32_t(kAutoStartValue)};
        FireIntoInstance(m_current, &probe);
        PLXRunViewParts::PendingRequests();
    }
    // Without a show transition the page objects appear at once.
    m_session->ReleaseSnapshot();
    m_session->ShowPageObjects(true);
    if (!shownBefore && m_window) {
        ProcessPendingUpdates();
        RKSysInvalidateRect(m_window, nullptr, false);
        RKSysUpdateWindow(m_window);
    }
    ProcessPendingUpdates();
    if (!m_pageStarted && m_current) {
        m_pageStarted = true;
        m_current->StartAutoStart();
    }
    m_pageStarted = true;
    m_pageStartTime = RKSysTimeGetTime();
    ProcessPendingUpdates();
    ApplyScrollStart();
}

void PLXRunView::ApplyScrollStart()
{
    if (!m_current || !m_window)
        return;
    const RKRect& page = m_layout.GetPageRect();
    const RKRect& client = m_layout.GetClientRect();
    const int32_t roomX = std::max(0, page.Width() - (client.Width() + 1));
    const int32_t roomY = std::max(0, page.Height() - (client.Height() + 1));
    if (roomX == 0 && roomY == 0)
        return;
    PLXChapter* chapter = PLXRunViewParts::ChapterOf(m_current);
    PLXChapter::PLXChapterProperties* props = chapter ? chapter->GetChapterProperties() : nullptr;
    const uint32_t setting = props ? props->option : 1;
    auto scroll = [&](uint32_t message, int32_t room) {
        if (room != 0)
            RKSysSendMessage(m_window, message, RKSysWPARAM(5u | (uint32_t(room) << 16)), 0);
    };
    switch (setting) {
    case 0:
        scroll(RK_WM_VSCROLL, roomY / 2);
        scroll(RK_WM_HSCROLL, roomX / 2);
        break;
    case 2:
        scroll(RK_WM_HSCROLL, roomX);
        break;
    case 3:
        scroll(RK_WM_VSCROLL, roomY);
        break;
    case 4:
        scroll(RK_WM_VSCROLL, roomY);
        scroll(RK_WM_HSCROLL, roomX);
        break;
    default:
        break;
    }
}

bool PLXRunView::RefreshPage()
{
    if (m_current) {
        if (m_session)
            m_session->SetPage(m_current, m_directDrawing);
        m_current->Refresh();
    }
    const RKRect& client = m_layout.GetClientRect();
    return Resize(client.Width(), client.Height(), false, true);
}

bool PLXRunView::Resize(int32_t width, int32_t height, bool notify, bool force)
{
    if (m_resizeNesting != 0)
        return false;
    ++m_resizeNesting;
    m_layout.SetHasPage(m_current != nullptr);
    if (m_layout.Resize(width, height, force) && m_current) {
        const RKRect& page = m_layout.GetPageRect();
        const int32_t x = m_layout.GetOffsetX(), y = m_layout.GetOffsetY();
        if (m_session) {
            m_session->ZoomToFit(page);
            m_session->Relayout();
            m_session->SetPageOffset(RKFloatPoint(float(x), float(y)));
        }
        if (m_window) {
            // Only the margins around the page need their background again.
            const int32_t w = page.Width(), h = page.Height();
            if (y > 0) {
                RKSysRect above{0, 0, width, y}, below{0, y + h, width, height};
                RKSysInvalidateRect(m_window, &above, true);
                RKSysInvalidateRect(m_window, &below, true);
            }
            if (x > 0) {
                RKSysRect left{0, 0, x, height}, right{x + w, 0, width, height};
                RKSysInvalidateRect(m_window, &left, true);
                RKSysInvalidateRect(m_window, &right, true);
            }
        }
        if (notify) {
            AfterLayout();
            if (m_windowShownOnce)
                ProcessPendingUpdates();
        }
        if (m_session)
            m_session->Relayout();
    }
    --m_resizeNesting;
    return true;
}

void PLXRunView::RefreshView()
{
    if (m_session)
        m_session->Relayout();
}

void PLXRunView::GetPageAndWindowSize(RKPoint& pageSize, RKPoint& windowSize)
{
    if (!m_current) {
        pageSize = RKPoint(0, 0);
        windowSize = RKPoint(-1, -1);
        return;
    }
    RKRect size;
    m_current->GetPageSize(size);
    pageSize = RKPoint(size.Width(), size.Height());
    windowSize = pageSize;
    PLXChapter* chapter = PLXRunViewParts::ChapterOf(m_current);
    PLXChapter::PLXChapterProperties* props = chapter ? chapter->GetChapterProperties() : nullptr;
    if (!props)
        return;
    RKRect maximum;
    chapter->GetMaximumWindowSize(maximum);
    if (props->flags & PLXChapter::kWidthChanges)
        windowSize.x = (props->flags & PLXChapter::kNoMaximumWidth) ? -1 : maximum.right;
    if (props->flags & PLXChapter::kHeightChanges)
        windowSize.y = (props->flags & PLXChapter::kNoMaximumHeight) ? -1 : maximum.bottom;
}

int32_t PLXRunView::OnPaint()
{
    RKSysPaintStruct ps;
    RKSysRect invalid{0, 0, 0, 0};
    if (RKSysWindowDC* dc = RKSysBeginPaint(m_window, ps)) {
        (void)dc;
        invalid = ps.rcPaint;
        RKSysEndPaint(m_window, ps);
    }
    if (m_session)
        m_session->Paint(RKRect(invalid.left, invalid.top, invalid.right, invalid.bottom));
    return 1;
}

int32_t PLXRunView::OnSize(uint32_t type, uint32_t size)
{
    RefreshView();
    if (type == 1) // minimised
        return 0;
    Resize(PLXRunViewParts::Low(size), PLXRunViewParts::High(size), true, false);
    return 1;
}

// ---- input ----

void PLXRunView::StorePoint(uint32_t position)
{
    m_lastMouse = RKPoint(PLXRunViewParts::Low(position) - m_layout.GetOffsetX(),
                          PLXRunViewParts::High(position) - m_layout.GetOffsetY());
}

bool PLXRunView::MouseButton(int32_t code, uint32_t flags, uint32_t position, bool needsPage)
{
    (void)flags;
    m_inputIdle = false;
    StorePoint(position);
    if (needsPage) {
        const RKRect& page = m_layout.GetPageRect();
        // Presses on the margin around the page reach nobody.
        if (m_lastMouse.x < 0 || m_lastMouse.y < 0 || m_lastMouse.x >= page.Width() ||
            m_lastMouse.y >= page.Height())
            return false;
    }
    return DispatchMouseEvent(code);
}

bool PLXRunView::OnLeftButtonDown(uint32_t flags, uint32_t position)
{
    m_leftDown = true;
    return MouseButton(kLeftDown, flags, position, true);
}

bool PLXRunView::OnLeftButtonUp(uint32_t flags, uint32_t position)
{
    m_leftDown = false;
    return MouseButton(kLeftUp, flags, position, false);
}

bool PLXRunView::OnLeftDoubleClick(uint32_t flags, uint32_t position)
{
    return MouseButton(kLeftDouble, flags, position, true);
}

bool PLXRunView::OnRightButtonDown(uint32_t flags, uint32_t position)
{
    m_rightDown = true;
    return MouseButton(kRightDown, flags, position, true);
}

bool PLXRunView::OnRightButtonUp(uint32_t flags, uint32_t position)
{
    m_rightDown = false;
    return MouseButton(kRightUp, flags, position, false);
}

bool PLXRunView::OnRightDoubleClick(uint32_t flags, uint32_t position)
{
    return MouseButton(kRightDouble, flags, position, true);
}

bool PLXRunView::OnKeyDown(uint32_t key, uint32_t keyData)
{
    m_inputIdle = false;
    m_keyDown = true;
    m_lastKey = key;
    m_lastKeyData = keyData;
    return DispatchKeyEvent(kKeyDown, key, keyData, 0);
}

bool PLXRunView::OnKeyUp(uint32_t key, uint32_t keyData)
{
    m_inputIdle = false;
    m_keyDown = false;
    return DispatchKeyEvent(kKeyUp, key, keyData, 0);
}

bool PLXRunView::OnCharacter(uint32_t character, uint32_t keyData)
{
    m_inputIdle = false;
    return DispatchKeyEvent(kCharacter, character, keyData, 0);
}

bool PLXRunView::OnMouseMove(uint32_t flags, uint32_t position)
{
    m_inputIdle = false;
    const RKPoint at(PLXRunViewParts::Low(position) - m_layout.GetOffsetX(),
                     PLXRunViewParts::High(position) - m_layout.GetOffsetY());
    if (at == m_lastMouse)
        return true; // no motion
    return ProcessMouseMove(flags, position);
}

bool PLXRunView::ProcessMouseMove(uint32_t flags, uint32_t position)
{
    (void)flags;
    ++m_updateNesting;
    StorePoint(position);
    DispatchMouseEvent(kMouseMove);
    --m_updateNesting;
    ProcessPendingUpdates();
    return true;
}

int32_t PLXRunView::OnKillFocus()
{
    if (m_leftDown) {
        DispatchMouseEvent(kLeftUp);
        m_leftDown = false;
    }
    if (m_rightDown) {
        DispatchMouseEvent(kRightUp);
        m_rightDown = false;
    }
    if (m_keyDown) {
        DispatchKeyEvent(kKeyUp, m_lastKey & 0xFFFF, m_lastKeyData, 0xFFFF);
        m_keyDown = false;
    }
    return 0;
}

bool PLXRunView::DeliverInput(PLXActionReceiver* receiver, PLXObjectAction* action)
{
    if (!receiver || !action)
        return false;
    PLXViewContext context(static_cast<PLXView*>(this));
    return receiver->ReceiveAction(action, &context) != 0;
}

bool PLXRunView::OfferToInstances(int32_t code, bool key, uint32_t keyValue, const PLXObjectCode& skip)
{
    if (!m_current)
        return false;
    // Pages beneath that keep their objects in front are asked first, the
    // lowest first; then the current page and the others downwards.
    std::vector<PLXPageInstance*> stack;
    for (PLXPageInstance* i = m_current; i && stack.size() < 64; i = i->GetNextInstance())
        stack.push_back(i);
    auto inFront = [](PLXPageInstance* i) {
        PLXPage* page = i->GetPage();
        return page && page->IsPropertyFlagSet();
    };
    auto offer = [&](PLXPageInstance* instance) {
        if (instance->GetObjectCode() == skip)
            return false;
        PLXObjectAction* action;
        if (key) {
            auto* k = new PLXKeyboardObjectAction;
            k->SetKey(uint16_t(keyValue));
            action = k;
        } else {
            auto* g = new PLXGraphicalObjectAction(PLXObjectCode(0, 0, 0), m_layout.GetPageRect());
            RKPoint p = m_lastMouse;
            ScalePointToPage(p);
            g->SetPoint(p);
            action = g;
        }
        action->SetTarget(instance->GetObjectCode());
        action->SetActionCode(code);
        action->SetViewCode(GetObjectCode());
        action->SetPageCode(m_current->GetPageCode());
        const bool handled = DeliverInput(instance, action);
        action->Release();
        return handled;
    };
    bool handled = false;
    if (!key)
        for (size_t n = stack.size(); n-- > 1 && !handled;)
            if (inFront(stack[n]))
                handled = offer(stack[n]);
    for (size_t n = 0; n < stack.size() && !handled; ++n)
        if (key || n == 0 || !inFront(stack[n]))
            handled = offer(stack[n]);
    return handled;
}

bool PLXRunView::DispatchMouseEvent(int32_t code)
{
    if (!m_current)
        return false;
    const bool handled = OfferToInstances(code, false, 0, PLXObjectCode::Zero());
    ProcessPendingUpdates();
    return handled;
}

bool PLXRunView::DispatchKeyEvent(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers)
{
    (void)keyData;
    (void)modifiers;
    if (code == kKeyDown && HandleEscapeKey(key))
        return true;
    const bool handled = OfferToInstances(code, true, key, PLXObjectCode::Zero());
    ProcessPendingUpdates();
    return handled;
}

bool PLXRunView::HandleEscapeKey(uint32_t key)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXPublication* publication = player ? player->GetPublication() : nullptr;
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    if (key != 27 || !props || !(props->behaviourFlags & PLXPublicationProperties::kEscapeEnds))
        return false;
    auto* action = new PLXPlayerGotoPageAction(PLXObjectCode(3, 3, 0));
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kExit);
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    action->SetDestination(PLXObjectCode::Zero());
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    player->PostRequest(action);
    action->Release();
    return true;
}

bool PLXRunView::TestAndSetInputIdle()
{
    const bool was = m_inputIdle;
    m_inputIdle = true;
    return was;
}

bool PLXRunView::ProcessPendingUpdates()
{
    if (m_updateNesting != 0)
        return true;
    ++m_updateNesting;
    if (m_session)
        m_session->Update(false);
    if (m_mouseRecheck) {
        // What lies under a mouse that did not move may have changed.
        m_mouseRecheck = false;
        const int32_t x = m_lastMouse.x + m_layout.GetOffsetX(), y = m_lastMouse.y + m_layout.GetOffsetY();
        --m_updateNesting;
        ProcessMouseMove(0, uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16));
        return true;
    }
    --m_updateNesting;
    return true;
}
