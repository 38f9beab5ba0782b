#include "player/PLXCoverWindow.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace PLXCoverWindowImpl {

PLXCoverWindow* g_cover = nullptr;

} // namespace PLXCoverWindowImpl

PLXCoverWindow* PLXCoverWindow::GetCurrent()
{
    return PLXCoverWindowImpl::g_cover;
}

bool PLXCoverWindow::LayeredWindowsAvailable()
{
    void* user32 = RKSysLoadLibrary("User32");
    auto update = user32 ? reinterpret_cast<RKSysUpdateLayeredWindowProc>(RKSysGetProcAddress(user32, "UpdateLayeredWindow"))
                         : nullptr;
    bool available = false;
    if (update) {
        // A probe with a size and no window: an implementation with
        // per-pixel alpha answers true; the layer's answers false.
        RKSysSize size{1, 1};
        available = update(0, nullptr, nullptr, &size, nullptr, nullptr, 0, nullptr, 0);
    }
    if (user32)
        RKSysFreeLibrary(user32);
    return available;
}

RKSysLRESULT PLXCoverWindow::WindowProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (message != RK_WM_PAINT)
        return RKSysDefWindowProc(window, message, wParam, lParam);
    RKSysPaintStruct ps;
    RKSysBeginPaint(window, ps);
    RKRect paint(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
    RKSysEndPaint(window, ps);
    if (PLXCoverWindow* cover = GetCurrent(); cover && cover->m_window == window && cover->m_pictures.GetSession())
        cover->m_pictures.Redraw(paint);
    return 0;
}

PLXCoverWindow::PLXCoverWindow(RKSysHWND parent)
{
    PLXCoverWindowImpl::g_cover = this;
    PLXApp* app = PLXApp::GetCurrent();
    RKSysWndClass wc;
    if (!RKSysGetClassInfo("PLXCOVER", wc)) {
        wc.className = "PLXCOVER";
        wc.proc = WindowProc;
        RKSysRegisterClass(wc);
    }
    (void)app;
    m_layered = LayeredWindowsAvailable();
    m_window = RKSysCreateWindowEx(m_layered ? RK_WS_EX_LAYERED : 0u, "PLXCOVER", "", RK_WS_POPUP, 0, 0, 0, 0, parent, 0);
    if (!m_window)
        return;
    bool opened = m_pictures.Open(m_window);
    if (opened && m_layered)
        m_pictures.GetSession()->BeginWindowShaping(false, true);
    if (!opened || !m_pictures.LoadPictures()) {
        // Nothing to show: the hidden window would only stand in for the
        // run's main window, so it goes at once.
        m_pictures.Close();
        RKSysDestroyWindow(m_window);
        m_window = 0;
        return;
    }
    const RKRect& area = m_pictures.GetArea();
    m_clientRect = area;
    int32_t width = area.right - area.left, height = area.bottom - area.top;
    RKSysMoveWindow(m_window, (RKSysGetScreenWidth() - width) / 2, (RKSysGetScreenHeight() - height) / 2, width, height,
                    true);
    m_pictures.Draw();
    RKSysShowWindow(m_window, RK_SW_SHOW);
    RKSysUpdateWindow(m_window);
    RKSysSetWindowPos(m_window, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    // Shown now: present the drawn pictures to the visible window.
    m_pictures.Redraw(m_clientRect);
}

PLXCoverWindow::~PLXCoverWindow()
{
    m_pictures.Close();
    if (m_window && RKSysIsWindow(m_window))
        RKSysDestroyWindow(m_window);
    m_window = 0;
    if (PLXCoverWindowImpl::g_cover == this)
        PLXCoverWindowImpl::g_cover = nullptr;
}
