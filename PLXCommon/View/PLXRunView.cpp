#include "PLXCommon/View/PLXRunView.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace PLXRunViewParts {

PLXChapter* ChapterOf(PLXPageInstance* instance)
{
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    return page ? dynamic_cast<PLXChapter*>(page->GetParent()) : nullptr;
}

PLXTransition* PageTransition(PLXPageInstance* instance, int32_t key)
{
    PLXPageProperties* props = instance ? instance->GetInstancePageProperties() : nullptr;
    return props && props->transitions ? props->transitions->GetTransition(key) : nullptr;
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
    RKSysOSVersionInfo info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (RKSysGetVersionEx(info))
        m_versionFlag = info.dwPlatformId == RK_VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5;
}

PLXRunView::~PLXRunView()
{
    if (m_edgeActive)
        StopEdgeScroll();
    for (auto& bucket : m_collisionBuckets)
        bucket.clear();
    m_collisionCount = 0;
    m_capture.clear();
    m_focus = nullptr;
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
        if (m_session) {
            m_session->SetBackgroundColour(m_windowColour);
            // The picture of the window area around the page.
            PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
            PLXPublication* publication = player ? player->GetPublication() : nullptr;
            if (PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr)
                m_session->SetBackgroundImage(props->resourceC,
                                              PLXImageRequest::FromSettings(props->backgroundImage,
                                                                            props->backgroundImage.displayMode));
        }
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
        RecordChildWindowPositions();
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
    m_focus = nullptr; // without a focus-lost event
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
    if (!m_session)
        return;
    if (PLXTransition* transition = PLXRunViewParts::PageTransition(instance, PLXTransitionsInfo::kHide)) {
        m_session->TakeSnapshot();
        m_session->ShowPageObjects(false);
        m_session->RunPageTransition(transition, false);
    }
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
    PLXTransition* transition = nullptr;
    if (m_current) {
        PLXAutoStartTrigger probe{int32_t(kAutoStartValue)};
        FireIntoInstance(m_current, &probe);
        PLXRunViewParts::PendingRequests();
        transition = PLXRunViewParts::PageTransition(m_current, PLXTransitionsInfo::kShow);
    }
    if (!transition) {
        // Without a show transition the page objects appear at once.
        m_session->ReleaseSnapshot();
        m_session->ShowPageObjects(true);
        if (!shownBefore && m_window) {
            ProcessPendingUpdates();
            RKSysInvalidateRect(m_window, nullptr, false);
            RKSysUpdateWindow(m_window);
        }
    } else {
        if (!shownBefore && m_window)
            RKSysUpdateWindow(m_window);
        m_session->TakeSnapshot();
        m_session->ShowPageObjects(false);
        m_session->ShowPageObjects(true);
        m_session->RunPageTransition(transition, true);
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
        ApplyScrollBars(width, height);
        const RKRect& page = m_layout.GetPageRect();
        const int32_t x = m_layout.GetOffsetX(), y = m_layout.GetOffsetY();
        if (m_session) {
            m_session->ZoomToFit(page);
            m_session->Relayout();
            m_session->SetPageOffset(RKFloatPoint(float(x), float(y)));
        }
        RecordChildWindowPositions();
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
    // Scroll bars that came or went during the pass changed the client
    // area; its size message was refused above and is taken now, so that
    // the bars' pages and the page's offsets follow the area really shown.
    for (int32_t pass = 0; m_sizePending && m_resizeNesting == 0 && pass < 4; ++pass) {
        m_sizePending = false;
        Resize(m_pendingWidth, m_pendingHeight, true, false);
    }
    m_sizePending = false;
    return true;
}

void PLXRunView::RefreshView()
{
    if (m_session)
        m_session->Relayout();
}

namespace PLXRunViewTray {
RKSysHWND g_window = 0;
RKSysWndProc g_oldProc = nullptr;

RKSysLRESULT Procedure(RKSysHWND window, uint32_t message, RKSysWPARAM w, RKSysLPARAM l)
{
    RKSysWndProc old = g_oldProc;
    switch (message) {
    case RK_WM_DESTROY:
        PLXRunView::UpdateTrayIcon(false);
        RKSysSetWindowProc(window, old);
        g_window = 0;
        g_oldProc = nullptr;
        break;
    case RK_WM_SIZE:
        if (uint32_t(w) == RK_SIZE_MINIMIZED)
            RKSysShowWindow(window, RK_SW_HIDE);
        break;
    case PLXRunView::kTrayMessage:
        if (uint32_t(l) == RK_WM_LBUTTONDOWN) {
            RKSysShowWindow(window, RK_SW_RESTORE);
            RKSysSetForegroundWindow(window);
        }
        break;
    default:
        break;
    }
    return old ? RKSysCallWindowProc(old, window, message, w, l) : RKSysDefWindowProc(window, message, w, l);
}
} // namespace PLXRunViewTray

void PLXRunView::InstallTrayIcon(RKSysHWND window)
{
    using namespace PLXRunViewTray;
    if (g_window || !window)
        return;
    g_window = window;
    g_oldProc = RKSysSetWindowProc(window, &Procedure);
    if (UpdateTrayIcon(true))
        return;
    // No icon to bring it back by: the window keeps its own procedure and
    // stays on the task bar when minimised.
    RKSysSetWindowProc(window, g_oldProc);
    g_window = 0;
    g_oldProc = nullptr;
}

bool PLXRunView::UpdateTrayIcon(bool add)
{
    RKSysNotifyIconData data;
    data.window = PLXRunViewTray::g_window;
    data.id = kTrayIconId;
    data.callbackMessage = kTrayMessage;
    if (!add)
        return RKSysShellNotifyIcon(RK_NIM_DELETE, data);
    data.flags = RK_NIF_MESSAGE | RK_NIF_ICON | RK_NIF_TIP;
    // The program file carries no icon of its own here.
    data.icon = 0;
    const std::string title = data.window ? RKSysGetWindowText(data.window) : std::string();
    std::snprintf(data.tip, sizeof data.tip, "%s", title.c_str());
    return RKSysShellNotifyIcon(RK_NIM_ADD, data);
}

RKSysHWND PLXRunView::GetTrayWindow()
{
    return PLXRunViewTray::g_window;
}

int32_t PLXRunView::OnDisplayChange()
{
    if (m_session)
        m_session->RefreshDisplay();
    // A full-screen window takes the new screen size.
    if (PLXApp* app = PLXApp::GetCurrent())
        app->FitMainWindowToScreen();
    RefreshView();
    return 0;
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
        invalid = ps.rcPaint;
        // Nothing to draw yet: the black of the stock brush, not what the
        // window held before.
        if (!m_session)
            dc->FillSolid(invalid, 0x000000);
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
    const int32_t width = PLXRunViewParts::Low(size), height = PLXRunViewParts::High(size);
    if (!Resize(width, height, true, false)) {
        m_sizePending = true;
        m_pendingWidth = width;
        m_pendingHeight = height;
    }
    return 1;
}

// ---- input ----

namespace PLXRunViewParts {

uint32_t MouseModifiers()
{
    uint32_t bits = 0;
    if (RKSysGetAsyncKeyState(RK_VK_CONTROL) < 0)
        bits |= PLXGraphicalObjectAction::kCtrl;
    if (RKSysGetAsyncKeyState(RK_VK_MENU) < 0)
        bits |= PLXGraphicalObjectAction::kAlt;
    if (RKSysGetAsyncKeyState(RK_VK_SHIFT) < 0)
        bits |= PLXGraphicalObjectAction::kShift;
    return bits;
}

uint32_t KeyModifiers()
{
    uint32_t word = 0;
    if (RKSysGetAsyncKeyState(RK_VK_SHIFT) < 0)
        word |= 0x400;
    if (RKSysGetAsyncKeyState(RK_VK_CONTROL) < 0)
        word |= 0x100;
    if (RKSysGetAsyncKeyState(RK_VK_MENU) < 0)
        word |= 0x200;
    return word;
}

bool InFront(PLXPageInstance* instance)
{
    PLXPage* page = instance->GetPage();
    return page && page->IsPropertyFlagSet();
}

// The current instance first, then each one below it.
std::vector<PLXPageInstance*> Stack(PLXPageInstance* current)
{
    std::vector<PLXPageInstance*> stack;
    for (PLXPageInstance* i = current; i; i = i->GetNextInstance()) {
        if (std::find(stack.begin(), stack.end(), i) != stack.end())
            break; // a damaged chain must not loop
        stack.push_back(i);
    }
    return stack;
}

} // namespace PLXRunViewParts

void PLXRunView::StorePoint(uint32_t position)
{
    m_lastMouse = RKPoint(PLXRunViewParts::Low(position) - m_layout.GetOffsetX(),
                          PLXRunViewParts::High(position) - m_layout.GetOffsetY());
}

bool PLXRunView::OnPage() const
{
    const RKRect& page = m_layout.GetPageRect();
    return RKRect(0, 0, page.Width(), page.Height()).Contains(m_lastMouse);
}

bool PLXRunView::MouseButton(int32_t code, uint32_t flags, uint32_t position, bool needsPage)
{
    (void)flags;
    m_inputIdle = false;
    StorePoint(position);
    // Presses on the margin around the page reach nobody.
    if (needsPage && !OnPage())
        return false;
    return DispatchMouseEvent(code);
}

bool PLXRunView::OnLeftButtonDown([[maybe_unused]] uint32_t flags, uint32_t position)
{
    m_leftDown = true;
    m_inputIdle = false;
    StorePoint(position);
    if (m_window) {
        RKSysSetFocus(m_window);
        RKSysSetCapture(m_window);
    }
    const bool onPage = OnPage();
    const bool handled = onPage && DispatchMouseEvent(kLeftDown);
    if (onPage && !handled && m_session && m_windowDrag && m_window) {
        RKSysPoint cursor{0, 0};
        RKSysRect frame{0, 0, 0, 0};
        RKSysGetCursorPos(cursor);
        RKSysGetWindowRect(m_window, frame);
        m_grabOffset = RKPoint(cursor.x - frame.left, cursor.y - frame.top);
        m_dragActive = true;
    }
    return handled;
}

bool PLXRunView::OnLeftButtonUp(uint32_t flags, uint32_t position)
{
    m_leftDown = false;
    m_dragActive = false;
    if (m_window && RKSysGetCapture() == m_window)
        RKSysReleaseCapture();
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
    return DispatchKeyEvent(kKeyDown, key, keyData, PLXRunViewParts::KeyModifiers());
}

bool PLXRunView::OnKeyUp(uint32_t key, uint32_t keyData)
{
    m_inputIdle = false;
    m_keyDown = false;
    return DispatchKeyEvent(kKeyUp, key, keyData, PLXRunViewParts::KeyModifiers());
}

bool PLXRunView::OnCharacter(uint32_t character, uint32_t keyData)
{
    m_inputIdle = false;
    return DispatchKeyEvent(kCharacter, character, keyData, 0xFFFF);
}

bool PLXRunView::OnMouseMove(uint32_t flags, uint32_t position)
{
    m_inputIdle = false;
    const RKPoint at(PLXRunViewParts::Low(position) - m_layout.GetOffsetX(),
                     PLXRunViewParts::High(position) - m_layout.GetOffsetY());
    if (at == m_lastMouse)
        return true; // no motion
    if (m_dragActive && m_window) {
        RKSysPoint cursor{0, 0};
        RKSysRect frame{0, 0, 0, 0};
        RKSysGetCursorPos(cursor);
        RKSysGetWindowRect(m_window, frame);
        RKSysMoveWindow(m_window, cursor.x - m_grabOffset.x, cursor.y - m_grabOffset.y, frame.right - frame.left,
                        frame.bottom - frame.top, true);
        for (const RKSysHWND w : RKSysGetTopLevelWindows())
            if (w != m_window)
                RKSysUpdateWindow(w);
        RKSysUpdateWindow(m_window);
    }
    if (m_edgeScrollMode) {
        const int32_t x = PLXRunViewParts::Low(position), y = PLXRunViewParts::High(position);
        const RKRect& client = m_layout.GetClientRect();
        const bool inside = client.Contains(RKPoint(x, y));
        int32_t dx = 0, dy = 0;
        if (inside && ComputeEdgeScroll(x, y, dx, dy))
            StartEdgeScroll(dx, dy);
        else if (m_edgeActive)
            StopEdgeScroll();
    }
    return ProcessMouseMove(flags, position);
}

void PLXRunView::MovePassToObjects(PLXPageInstance* instance, const RKPoint& point, uint32_t modifiers)
{
    const PLXObjectCode page = instance->GetPageCode();
    auto deliver = [&](PLXRecursiveObjectContainer* node, int32_t code) {
        auto* object = dynamic_cast<PLXGraphicalObject*>(node);
        if (!object)
            return;
        PLXGraphicalObjectAction* action = MakeMouseAction(object->GetObjectCode(), code, page, point, modifiers);
        DeliverInput(object, action);
        action->Release();
    };
    {
        PLXContainerIterator it(instance);
        it.Open();
        for (PLXRecursiveObjectContainer* node = instance->GetLastChild(it.GetSlot(), true); node;
             node = instance->GetPreviousChild(it.GetSlot(), true))
            deliver(node, kMouseMove);
    }
    PLXContainerIterator it(instance);
    it.Open();
    for (PLXRecursiveObjectContainer* node = instance->GetFirstChild(it.GetSlot(), true); node;
         node = instance->GetNextChild(it.GetSlot(), true))
        deliver(node, kMouseMoveAfter);
}

bool PLXRunView::ProcessMouseMove(uint32_t flags, uint32_t position)
{
    ++m_updateNesting;
    StorePoint(position);
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXPublication* publication = player ? player->GetPublication() : nullptr;
    if (PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr)
        SetRequestedCursor(&props->resourceA, false);
    DispatchMouseEvent(kMouseMove);
    RKPoint p = m_lastMouse;
    ScalePointToPage(p);
    // Ctrl and Shift as the message had them; Alt as it is now.
    uint32_t modifiers = 0;
    if (flags & 0x0008)
        modifiers |= PLXGraphicalObjectAction::kCtrl;
    if (flags & 0x0004)
        modifiers |= PLXGraphicalObjectAction::kShift;
    if (RKSysGetAsyncKeyState(RK_VK_MENU) < 0)
        modifiers |= PLXGraphicalObjectAction::kAlt;
    for (PLXPageInstance* instance : PLXRunViewParts::Stack(m_current))
        MovePassToObjects(instance, p, modifiers);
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

PLXGraphicalObjectAction* PLXRunView::MakeMouseAction(const PLXObjectCode& target, int32_t code,
                                                      const PLXObjectCode& page, const RKPoint& point,
                                                      uint32_t modifiers)
{
    auto* action = new PLXGraphicalObjectAction(PLXObjectCode(0, 0, 0), m_layout.GetPageRect());
    action->SetTarget(target);
    action->SetActionCode(code);
    action->SetViewCode(GetObjectCode());
    action->SetPageCode(page);
    action->SetPoint(point);
    action->SetModifiers(modifiers);
    return action;
}

bool PLXRunView::SendObjectEvent(PLXActiveGraphicalObject* object, int32_t code)
{
    if (!object)
        return false;
    RKPoint p = m_lastMouse;
    ScalePointToPage(p);
    const PLXObjectCode page = m_current ? m_current->GetPageCode() : PLXObjectCode::Zero();
    PLXGraphicalObjectAction* action =
        MakeMouseAction(object->GetObjectCode(), code, page, p, PLXRunViewParts::MouseModifiers());
    const bool handled = DeliverInput(object, action);
    action->Release();
    return handled;
}

bool PLXRunView::OfferMouseToInstances(int32_t code, const RKPoint& point)
{
    using PLXRunViewParts::InFront;
    const std::vector<PLXPageInstance*> stack = PLXRunViewParts::Stack(m_current);
    const uint32_t modifiers = PLXRunViewParts::MouseModifiers();
    PLXViewContext context(static_cast<PLXView*>(this));
    // An instance's active objects are asked as an object asks its children:
    // from the last to the first, the one drawn on top first, so that an item
    // lying on a target gets the press meant for it.
    auto toObjects = [&](PLXPageInstance* instance) {
        std::vector<PLXActiveGraphicalObject*> objects;
        for (PLXObject* o = instance->FindNextActiveObject(nullptr, false); o;
             o = instance->FindNextActiveObject(o, false))
            if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(o))
                objects.push_back(active);
        for (auto at = objects.rbegin(); at != objects.rend(); ++at)
            if ((*at)->OfferMouseInput(code, point, &context))
                return true;
        return false;
    };
    auto toPage = [&](PLXPageInstance* instance) {
        PLXGraphicalObjectAction* action =
            MakeMouseAction(instance->GetObjectCode(), code, m_current->GetPageCode(), point, modifiers);
        const bool handled = DeliverInput(instance, action);
        action->Release();
        return handled;
    };
    // Pages beneath that keep their objects in front are asked first, the
    // lowest first: their objects, then the pages themselves.
    for (auto ask : {+0, +1}) {
        for (size_t n = stack.size(); n-- > 1;)
            if (InFront(stack[n]) && (ask == 0 ? toObjects(stack[n]) : toPage(stack[n])))
                return true;
    }
    for (auto ask : {+0, +1}) {
        for (size_t n = 0; n < stack.size(); ++n)
            if ((n == 0 || !InFront(stack[n])) && (ask == 0 ? toObjects(stack[n]) : toPage(stack[n])))
                return true;
    }
    return false;
}

bool PLXRunView::DispatchMouseEvent(int32_t code)
{
    RKPoint p = m_lastMouse;
    ScalePointToPage(p);
    if (!m_current)
        return false;
    if (!m_capture.empty()) {
        // The captured object gets every mouse event, and nobody else.
        bool handled = false;
        const std::vector<PLXActiveGraphicalObject*> captured = m_capture;
        for (PLXActiveGraphicalObject* object : captured) {
            PLXGraphicalObjectAction* action = MakeMouseAction(object->GetObjectCode(), code,
                                                               m_current->GetPageCode(), p,
                                                               PLXRunViewParts::MouseModifiers());
            handled = DeliverInput(object, action) || handled;
            action->Release();
        }
        return handled;
    }
    const bool handled = OfferMouseToInstances(code, p);
    ProcessPendingUpdates();
    return handled;
}

bool PLXRunView::DeliverKey(PLXActionReceiver* receiver, const PLXObjectCode& target, int32_t code, uint32_t key,
                            uint32_t keyData, uint32_t modifiers)
{
    auto* action = new PLXKeyboardObjectAction;
    action->SetTarget(target);
    action->SetActionCode(code);
    action->SetViewCode(GetObjectCode());
    action->SetPageCode(m_current ? m_current->GetPageCode() : PLXObjectCode::Zero());
    action->SetKey(uint16_t(key));
    action->SetModifiers(uint16_t(modifiers));
    action->SetKeyValue(keyData);
    const bool handled = DeliverInput(receiver, action);
    action->Release();
    return handled;
}

bool PLXRunView::OfferKeyToInstances(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers,
                                     const PLXObjectCode& focusCode)
{
    const std::vector<PLXPageInstance*> stack = PLXRunViewParts::Stack(m_current);
    PLXViewContext context(static_cast<PLXView*>(this));
    for (PLXPageInstance* instance : stack)
        for (PLXObject* o = instance->FindNextActiveObject(nullptr, false); o;
             o = instance->FindNextActiveObject(o, false))
            if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(o))
                if (active->OfferKeyInput(code, int32_t(key), int32_t(modifiers), &context, keyData))
                    return true;
    for (PLXPageInstance* instance : stack)
        if (instance->GetObjectCode() != focusCode &&
            DeliverKey(instance, instance->GetObjectCode(), code, key, keyData, modifiers))
            return true;
    return false;
}

bool PLXRunView::DispatchKeyEvent(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers)
{
    if (code == kKeyDown && HandleEscapeKey(key))
        return true;
    PLXObjectCode focusCode = PLXObjectCode::Zero();
    if (m_focus && m_current) {
        focusCode = m_focus->GetObjectCode();
        const bool handled = DeliverKey(m_focus, focusCode, code, key, keyData, modifiers);
        ProcessPendingUpdates();
        if (handled)
            return true;
    }
    const bool handled = OfferKeyToInstances(code, key, keyData, modifiers, focusCode);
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
    if (m_collisionCount != 0)
        RunCollisionChecks();
    if (m_session)
        m_session->Update(false);
    if (m_mouseRecheck) {
        // What lies under a mouse that did not move may have changed.
        const int32_t x = m_lastMouse.x + m_layout.GetOffsetX(), y = m_lastMouse.y + m_layout.GetOffsetY();
        // The nested pass runs its own pending work, which this one holds off.
        ProcessMouseMove(0, uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16));
        m_mouseRecheck = false;
    }
    if (m_cursorDirty)
        UpdateCursor();
    --m_updateNesting;
    return true;
}
