#include "player/PLXPlayerOuterWindow.h"

#include "platform/RKSysHandleTable.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "player/PLXPlayerPaneLayout.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKApp/RKApp.h"

namespace PLXPlayerOuterWindowImpl {

int32_t LowWord(RKSysLPARAM l)
{
    return int16_t(uint16_t(uint32_t(l) & 0xFFFF));
}

int32_t HighWord(RKSysLPARAM l)
{
    return int16_t(uint16_t((uint32_t(l) >> 16) & 0xFFFF));
}

void ReportToApp(int32_t detail)
{
    if (RKApp* app = RKApp::GetCurrent())
        app->ReportError(detail, 0);
}

} // namespace PLXPlayerOuterWindowImpl

using namespace PLXPlayerOuterWindowImpl;

PLXPlayerOuterWindow::~PLXPlayerOuterWindow()
{
    if (m_window && RKSysIsWindow(m_window)) {
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, 0);
        RKSysDestroyWindow(m_window);
    }
    if (m_handle)
        RKSysHandleTable::Global().Remove(m_handle);
}

bool PLXPlayerOuterWindow::Create(RKSysInstance, RKSysHWND parent, uint32_t style)
{
    RKSysWndClass wc;
    if (!RKSysGetClassInfo(kClassName, wc)) {
        wc.className = kClassName;
        wc.proc = &PLXPlayerOuterWindow::WindowProc;
        wc.style = RK_CS_DBLCLKS;
        wc.cursor = 0;
        wc.background = 0xFFFFFFFFu; // no brush: the window paints itself
        if (!RKSysRegisterClass(wc)) {
            ReportToApp(1);
            return false;
        }
    }
    if ((style & RK_WS_CAPTION) != RK_WS_CAPTION)
        style |= RK_WS_POPUP;
    style |= RK_WS_CLIPCHILDREN;
    m_window = RKSysCreateWindowEx(0, kClassName, "", style, 0, 0, 0, 0, parent, 0);
    if (!m_window) {
        ReportToApp(2);
        return false;
    }
    m_handle = RKSysHandleTable::Global().Add(this);
    RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_handle));
    return true;
}

void PLXPlayerOuterWindow::GetClientRect(RKRect& rect)
{
    RKSysRect r{};
    RKSysGetClientRect(m_window, r);
    rect = RKRect(r.left, r.top, r.right, r.bottom);
}

void PLXPlayerOuterWindow::MoveTo(const RKRect& rect)
{
    RKSysMoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
}

RKSysLRESULT PLXPlayerOuterWindow::WindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (message == RK_WM_CREATE)
        RKSysSetWindowLong(hwnd, RK_GWL_USERDATA, 0);
    auto* self = static_cast<PLXPlayerOuterWindow*>(
        RKSysHandleTable::Global().Get(uint32_t(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA))));
    if (self)
        return self->Handle(message, wParam, lParam);
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

RKSysLRESULT PLXPlayerOuterWindow::Handle(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    const int32_t x = LowWord(lParam), y = HighWord(lParam);
    switch (message) {
    case RK_WM_MOUSEMOVE:
        if (!m_panes)
            return 0;
        if (m_drag) {
            m_panes->DragSplitter(x, y);
        } else {
            bool over = m_panes->HitTestSplitter(x, y);
            if (over && !m_hover) {
                RKSysSetCapture(m_window);
                m_hover = 1;
            } else if (!over && m_hover) {
                RKSysReleaseCapture();
                m_hover = 0;
            }
        }
        return 0;
    case RK_WM_LBUTTONDOWN:
        m_hover = 0;
        if (m_panes && m_panes->BeginSplitterDrag(x, y)) {
            RKSysSetCapture(m_window);
            m_drag = 1;
        }
        return 0;
    case RK_WM_LBUTTONUP:
        if (m_drag) {
            if (m_panes)
                m_panes->EndSplitterDrag(x, y);
            RKSysReleaseCapture();
            m_drag = 0;
        }
        return 0;
    case RK_WM_CLOSE:
        // A print job holds the pages of the windows inside: it ends first.
        if (auto* app = dynamic_cast<PLXApp*>(RKApp::GetCurrent()); app && app->DeferCloseWhilePrinting(m_window))
            return 0;
        RKSysPostQuitMessage(0);
        return RKSysDefWindowProc(m_window, message, wParam, lParam);
    case RK_WM_MOVE:
        if (m_panes)
            m_panes->NotifyMoved();
        return RKSysDefWindowProc(m_window, message, wParam, lParam);
    case RK_WM_SIZE:
        if (m_panes)
            m_panes->LayOutPanes();
        RKSysInvalidateRect(m_window, nullptr, false);
        return 0;
    case RK_WM_PAINT:
        Paint();
        return 0;
    default:
        return RKSysDefWindowProc(m_window, message, wParam, lParam);
    }
}

void PLXPlayerOuterWindow::Paint()
{
    RKSysPaintStruct ps;
    RKSysWindowDC* dc = RKSysBeginPaint(m_window, ps);
    if (dc) {
        if (m_panes) {
            RKSysRect client{};
            RKSysGetClientRect(m_window, client);
            RKSysRect panes = m_panes->GetPanesRect();
            if (RKSysDC* splitters = dc->GetDC())
                m_panes->DrawSplitters(*splitters);
            RKSysRect bands[4] = {
                {client.left, client.top, panes.left, client.bottom},
                {client.left, client.top, client.right, panes.top},
                {panes.right, client.top, client.right, client.bottom},
                {client.left, panes.bottom, client.right, client.bottom},
            };
            for (const RKSysRect& band : bands)
                if (band.right > band.left && band.bottom > band.top)
                    dc->FillSolid(band, m_background);
        } else {
            dc->FillSolid(ps.rcPaint, m_background);
        }
    }
    RKSysEndPaint(m_window, ps);
}
