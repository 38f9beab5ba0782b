#include "player/PLXPlayerView.h"

#include "player/PLXPlayerApp.h"

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/Player/PLXRecorderManager.h"
#include "PLXCommon/View/PLXRunViewManager.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace PLXPlayerViewParts {

PLXChapter* ChapterOf(PLXPageInstance* instance)
{
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    return page ? dynamic_cast<PLXChapter*>(page->GetParent()) : nullptr;
}

} // namespace PLXPlayerViewParts

PLXPlayerView::PLXPlayerView(const PLXObjectCode& code, PLXRunViewManager* manager)
    : PLXRunView(code), m_manager(manager), m_window(std::make_unique<PLXPlayerViewWindow>(*this))
{
}

PLXPlayerView::PLXPlayerView(const PLXObjectCode& code, PLXRunViewManager* manager, RKSysHWND existing)
    : PLXRunView(code), m_manager(manager), m_window(std::make_unique<PLXPlayerViewWindow>(*this, existing))
{
    SetWindow(existing);
}

PLXPlayerView::~PLXPlayerView()
{
    ReleaseSession();
    m_window.reset();
}

bool PLXPlayerView::Create(RKSysInstance instance, RKSysHWND parent, uint32_t style, uint32_t exStyle)
{
    const bool made = m_window->Create(instance, parent, style, exStyle);
    SetWindow(m_window->GetWindow());
    return made;
}

int32_t PLXPlayerView::SessionModeFor(uint32_t setting)
{
    // Values above 3 are no mode the format knows: the stored default's.
    switch (setting) {
    case 0: return 0;
    case 3: return 2;
    default: return 1;
    }
}

uint32_t PLXPlayerView::GetGraphicsSetting(PLXPageInstance* instance)
{
    PLXChapter* chapter = PLXPlayerViewParts::ChapterOf(instance);
    auto* publication = chapter ? dynamic_cast<PLXPublication*>(chapter->GetParent()) : nullptr;
    if (!publication)
        if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
            publication = player->GetPublication();
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    return props ? props->GetGraphicsMode() : PLXPublicationProperties::kDefaultGraphicsMode;
}

bool PLXPlayerView::ShowPageInstance(PLXPageInstance* instance)
{
    PLXChapter* chapter = PLXPlayerViewParts::ChapterOf(instance);
    RKRect maximum(0, 0, PLXPageLayout::kUnlimited, PLXPageLayout::kUnlimited);
    if (chapter)
        chapter->GetMaximumWindowSize(maximum);
    if (!m_sessionCreated && instance) {
        RKRect size;
        instance->GetPageSize(size);
        RKRect page(0, 0, size.Width(), size.Height());
        const uint32_t setting = GetGraphicsSetting(instance);
        auto* session = new PLXPageGraphicsSession(static_cast<PLXView*>(this));
        int32_t colour = -1;
        instance->GetPageSetting(colour);
        session->SetBackgroundColour(colour);
        // A mode the display cannot give falls back to plain drawing inside
        // the session; what fails here is a session that cannot be made.
        if (!session->Open(page, SessionModeFor(setting), -1)) {
            session->Release();
            ShowSessionWarning(setting);
            return false;
        }
        AttachSession(session);
        session->Release();
        SetDesignRect(page);
        GetSession()->SetPageRect(page);
        SetMaximumRect(maximum);
        SetScaleToFit(chapter && chapter->GetChapterProperties() &&
                      (chapter->GetChapterProperties()->flags & PLXChapter::kScaleToWindow));
        m_sessionCreated = true;
        PLXRunView::ShowPageInstance(instance);
        Reschedule();
        RKSysRect client{0, 0, 0, 0};
        if (GetWindow())
            RKSysGetClientRect(GetWindow(), client);
        Resize(client.right - client.left, client.bottom - client.top, true, true);
        // Drawn before it shows, so that the window never appears blank.
        GetSession()->Update(false);
        if (GetWindow())
            RKSysShowWindow(GetWindow(), RK_SW_SHOW);
        return true;
    }
    SetMaximumRect(maximum);
    const bool shown = PLXRunView::ShowPageInstance(instance);
    Reschedule();
    return shown;
}

void PLXPlayerView::ShowSessionWarning(uint32_t setting)
{
    const int32_t id = setting == 2 ? kModeTwoFailedText : kSessionFailedText;
    PLXPlayerApp* app = PLXPlayerApp::GetCurrentApp();
    PLXTranslationManager* texts = app ? app->GetTranslationManager() : nullptr;
    const PLXString text = texts ? texts->GetText(id) : PLXString();
    RKSysMessageBox(text.GetText(), "", RK_MB_OK | RK_MB_ICONWARNING);
}

void PLXPlayerView::Reschedule()
{
    // A newly shown page may have recorded input: the recorder looks again.
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
        if (PLXRecorderManager* recorder = player->GetRecorderManager())
            recorder->Reschedule();
}

void PLXPlayerView::ReplayInput(uint32_t, uint32_t& due)
{
    due = 0xFFFFFFFFu;
    PLXPageInstance* instance = GetPageInstance();
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    if (!page || !IsPageStarted()) {
        SetReplaying(false);
        return;
    }
    uint32_t message = 0, wParam = 0, lParam = 0, next = 0xFFFFFFFFu;
    while (page->GetNextRecordedInput(GetPageStartTime(), message, wParam, lParam, next)) {
        DeliverRecorded(message, wParam, lParam);
        // A recorded click may have shown another page: its records wait
        // for its own start.
        if (GetPageInstance() != instance) {
            SetReplaying(false);
            return;
        }
    }
    due = next;
    SetReplaying(next != 0xFFFFFFFFu);
}

bool PLXPlayerView::ReplayInput()
{
    if (!GetPageInstance())
        return false;
    uint32_t due = 1;
    ReplayInput(0, due);
    return true;
}

void PLXPlayerView::DeliverRecorded(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (message >= 0x200 && message <= 0x206) {
        // Recorded in page coordinates: to the window as the page now lies.
        RKPoint point(int16_t(uint16_t(lParam & 0xFFFF)), int16_t(uint16_t(lParam >> 16)));
        ScalePointToWindow(point);
        OffsetPointToWindow(point);
        lParam = (uint32_t(uint16_t(point.y)) << 16) | uint16_t(point.x);
        if (message == 0x200 && GetWindow()) {
            RKSysPoint screen{point.x, point.y};
            RKSysClientToScreen(GetWindow(), screen);
            RKSysSetCursorPos(screen.x, screen.y);
        }
    }
    switch (message) {
    case 0x200: OnMouseMove(wParam, lParam); break;
    case 0x201: OnLeftButtonDown(wParam, lParam); break;
    case 0x202: OnLeftButtonUp(wParam, lParam); break;
    case 0x203: OnLeftDoubleClick(wParam, lParam); break;
    case 0x204: OnRightButtonDown(wParam, lParam); break;
    case 0x205: OnRightButtonUp(wParam, lParam); break;
    case 0x206: OnRightDoubleClick(wParam, lParam); break;
    case 0x100: OnKeyDown(wParam, lParam); break;
    case 0x101: OnKeyUp(wParam, lParam); break;
    case 0x102:
        if (wParam == 0x1B) {
            if (PLXPlayerApp* app = PLXPlayerApp::GetCurrentApp())
                app->HandleEscapeKey();
        } else {
            OnCharacter(wParam, lParam);
        }
        break;
    case 0x20A:
        // The wheel's point is a screen point: it stays as recorded.
        OnMouseWheel(wParam, lParam);
        break;
    default:
        // Other messages were never recorded as input.
        break;
    }
}

bool PLXPlayerView::OnClose()
{
    // A print job holds this view's page: the close follows its end.
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer(); player && player->DeferCloseWhilePrinting(GetWindow()))
        return true;
    if (m_manager)
        m_manager->CloseView(this);
    return true;
}

bool PLXPlayerView::OnSystemClose()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    if (!player)
        return true;
    PLXChapter* chapter = PLXPlayerViewParts::ChapterOf(GetPageInstance());
    int16_t pane = 0;
    const bool ownWindow = chapter && chapter->GetDisplayTarget(pane) == PLXChapter::kOwnWindow;
    if (!ownWindow || !m_manager || m_manager->GetViewCount() < 2) {
        PLXPublication* publication = player->GetPublication();
        PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
        if (!props || !(props->behaviourFlags & kCloseBoxQuits))
            return true;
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
    auto* action = new PLXObjectAction(PLXObjectCode(0, 0, 0));
    action->SetTarget(GetObjectCode());
    action->SetActionCode(kCloseViewAction);
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    player->PostRequest(action);
    action->Release();
    return true;
}

namespace PLXPlayerViewChildren {

// The run view's record of a child window, which also hands the window's
// messages to the object's callback.
class Record : public PLXRunView::ChildWindow, public PLXPlayerViewWindow::ChildCallback {
public:
    bool OnMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override
    {
        return callback && callback->FilterMessage(message, uint32_t(wParam), uint32_t(lParam));
    }
};

} // namespace PLXPlayerViewChildren

RKSysHWND PLXPlayerView::CreateChildWindow(const RKRect& rect, ChildWindowCallback* callback)
{
    auto record = std::make_unique<PLXPlayerViewChildren::Record>();
    record->callback = callback;
    const RKSysRect r{rect.left, rect.top, rect.right, rect.bottom};
    record->window = m_window->CreateChildWindow(r, record.get());
    if (!record->window)
        return 0;
    const RKSysHWND window = record->window;
    AddChildWindow(std::move(record));
    RecordChildWindowPositions();
    return window;
}

bool PLXPlayerView::DestroyChildWindow(RKSysHWND window)
{
    const bool found = m_window->DestroyChildWindow(window);
    RemoveChildWindow(window);
    return found;
}
