#include "testsupport/RKTestViewHost.h"

#include <vector>

#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInputScript.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "testsupport/RKTestWindowPixels.h"

class RKTestViewHost::View : public PLXRunView {
public:
    View(uint32_t window, int32_t width, int32_t height) : PLXRunView(PLXObjectCode(0, 3, 1))
    {
        SetWindow(window);
        auto* session = new PLXPageGraphicsSession(static_cast<PLXView*>(this));
        if (session->Open(RKRect(0, 0, width, height), 1, -1))
            AttachSession(session);
        session->Release();
    }
};

namespace RKTestViewHostDetail {

// One host at a time owns the window class's messages.
RKTestViewHost* g_host = nullptr;

constexpr const char* kClass = "RKTestViewHost";

// The run view's own routing, as in the player's view window.
RKSysLRESULT Proc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    PLXRunView* view = g_host && g_host->IsReady() && h == g_host->GetWindow() ? &g_host->GetView() : nullptr;
    RKSysLRESULT result = 0;
    if (view && view->RouteMessage(m, w, l, result))
        return result;
    return RKSysDefWindowProc(h, m, w, l);
}

} // namespace RKTestViewHostDetail

RKTestViewHost::RKTestViewHost(int32_t width, int32_t height, uint32_t start) : m_width(width), m_height(height)
{
    RKSysUseVirtualClock(true, start);
    m_start = RKSysGetTickCount64();
    if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend()) {
        backend->SetFramesFolder("");
        backend->ClearQueue();
    }
    RKSysWndClass wc;
    wc.className = RKTestViewHostDetail::kClass;
    wc.proc = RKTestViewHostDetail::Proc;
    wc.background = 0x00FFFFFF;
    RKSysRegisterClass(wc);
    m_window = RKSysCreateWindowEx(0, RKTestViewHostDetail::kClass, "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, width,
                                   height, 0, 0);
    if (!m_window)
        return;
    m_previousMain = RKSysGetMainWindow();
    RKSysSetMainWindow(m_window);
    m_view = std::make_unique<View>(m_window, width, height);
    RKTestViewHostDetail::g_host = this;
    m_view->Resize(width, height, true, true);
}

RKTestViewHost::~RKTestViewHost()
{
    if (RKTestViewHostDetail::g_host == this)
        RKTestViewHostDetail::g_host = nullptr;
    if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
        backend->ClearQueue();
    m_view.reset();
    if (m_window) {
        if (RKSysGetMainWindow() == m_window)
            RKSysSetMainWindow(m_previousMain);
        RKSysDestroyWindow(m_window);
    }
    RKSysUseVirtualClock(false);
}

bool RKTestViewHost::IsReady() const
{
    return m_view && m_view->GetGraphicsSession();
}

PLXRunView& RKTestViewHost::GetView()
{
    return *m_view;
}

void RKTestViewHost::ShowPage(PLXPageInstance* instance)
{
    if (!IsReady() || !instance)
        return;
    m_view->ShowPageInstance(instance);
    instance->OnShow(m_view.get());
    m_view->RefreshPage();
    m_view->StartPageInstance();
    Pass();
}

void RKTestViewHost::HidePage(PLXPageInstance* instance)
{
    if (!IsReady() || !instance)
        return;
    m_view->PrepareHide(instance);
    instance->OnHide(m_view.get());
    m_view->HidePageInstance(instance);
    Pass();
}

bool RKTestViewHost::Input(const std::string& lines)
{
    m_error.clear();
    std::vector<RKSysInputEvent> events;
    if (!RKSysInputScript::Parse(lines, events, m_error))
        return false;
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    if (!backend) {
        m_error = "not the headless display";
        return false;
    }
    // The quit the parser adds after the last line ends whole runs; here
    // the test decides when the view goes.
    std::erase_if(events, [](const RKSysInputEvent& e) { return e.kind == RKSysInputEvent::Quit && e.line == 0; });
    const uint64_t now = RKSysGetTickCount64();
    for (RKSysInputEvent& e : events)
        e.time += now;
    backend->Queue(events);
    return true;
}

void RKTestViewHost::Pass()
{
    RKApp* app = RKApp::GetCurrent();
    const uint32_t now = RKSysTimeGetTime();
    if (app)
        app->SetCurrentTime(now);
    RKSysMSG msg{};
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
        if (msg.message == RK_WM_QUIT)
            break;
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    if (app)
        if (RKUpdateTargetRegistry* registry = app->GetUpdateTargetRegistry())
            registry->Dispatch(now, false);
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
        player->ProcessPendingRequests();
    if (IsReady()) {
        m_view->ProcessPendingUpdates();
        m_view->GetGraphicsSession()->Update(false);
    }
}

void RKTestViewHost::Run(uint32_t ms)
{
    for (uint32_t i = 0; i < ms; ++i) {
        RKSysAdvanceVirtualClock(1);
        Pass();
    }
}

uint64_t RKTestViewHost::Now() const
{
    return RKSysGetTickCount64() - m_start;
}

uint32_t RKTestViewHost::GetPixel(int32_t x, int32_t y) const
{
    if (!m_window || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return RKTestWindowPixel(m_window, x, y);
}
