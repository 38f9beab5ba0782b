#include "player/PLXPlayerViewWindow.h"

#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"

namespace PLXPlayerViewWindowImpl {

void ReportViewError(int32_t detail)
{
    if (RKApp* app = RKApp::GetCurrent())
        app->ReportError(detail, 0);
}

template <class T>
T* FromWindow(RKSysHWND hwnd)
{
    return static_cast<T*>(RKSysHandleTable::Global().Get(uint32_t(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA))));
}

} // namespace PLXPlayerViewWindowImpl

using namespace PLXPlayerViewWindowImpl;

PLXPlayerViewWindow::PLXPlayerViewWindow(PLXRunView& view, RKSysHWND existing) : m_view(view), m_ownsWindow(false)
{
    Attach(existing);
}

PLXPlayerViewWindow::~PLXPlayerViewWindow()
{
    m_children.clear();
    if (m_window && RKSysIsWindow(m_window)) {
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, 0);
        if (m_ownsWindow)
            RKSysDestroyWindow(m_window);
    }
    if (m_handle)
        RKSysHandleTable::Global().Remove(m_handle);
}

void PLXPlayerViewWindow::Attach(RKSysHWND hwnd)
{
    m_window = hwnd;
    if (!m_handle)
        m_handle = RKSysHandleTable::Global().Add(this);
    if (hwnd)
        RKSysSetWindowLong(hwnd, RK_GWL_USERDATA, int32_t(m_handle));
}

RKSysSize PLXPlayerViewWindow::GetNonClientAllowance()
{
    return RKSysSize{2 * RKSysGetSystemMetrics(RK_SM_CXBORDER),
                     RKSysGetSystemMetrics(RK_SM_CYCAPTION) + 2 * RKSysGetSystemMetrics(RK_SM_CYBORDER)};
}

bool PLXPlayerViewWindow::Create(RKSysInstance, RKSysHWND parent, uint32_t style, uint32_t exStyle)
{
    RKSysWndClass wc;
    if (!RKSysGetClassInfo(kClassName, wc)) {
        wc.className = kClassName;
        wc.proc = &PLXPlayerViewWindow::WindowProc;
        wc.style = RK_CS_DBLCLKS;
        wc.background = 0xFFFFFFFFu;
        if (!RKSysRegisterClass(wc)) {
            ReportViewError(1);
            return false;
        }
    }
    if (style == 0)
        style = RK_WS_POPUP;
    RKSysHWND hwnd = RKSysCreateWindowEx(exStyle, kClassName, "PLX", style | RK_WS_CLIPCHILDREN, 0, 0, 0, 0, parent, 0);
    if (!hwnd) {
        ReportViewError(2);
        return false;
    }
    m_ownsWindow = true;
    Attach(hwnd);
    return true;
}

RKSysLRESULT PLXPlayerViewWindow::WindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    PLXPlayerViewWindow* self = FromWindow<PLXPlayerViewWindow>(hwnd);
    RKSysLRESULT result = 0;
    if (self && self->m_window == hwnd && self->m_view.RouteMessage(message, wParam, lParam, result))
        return result;
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

RKSysHWND PLXPlayerViewWindow::CreateChildWindow(const RKSysRect& rect, ChildCallback* callback)
{
    auto child = std::make_unique<ChildWindow>(rect, m_window, callback);
    RKSysHWND hwnd = child->GetWindow();
    if (!hwnd) {
        ReportViewError(2);
        return 0;
    }
    m_children.push_back(std::move(child));
    return hwnd;
}

bool PLXPlayerViewWindow::DestroyChildWindow(RKSysHWND child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if ((*it)->GetWindow() == child) {
            m_children.erase(it);
            return true;
        }
    }
    return false;
}

PLXPlayerViewWindow::ChildWindow::ChildWindow(const RKSysRect& rect, RKSysHWND parent, ChildCallback* callback)
    : m_rect(rect), m_callback(callback)
{
    RKSysWndClass wc;
    if (!RKSysGetClassInfo(kChildClassName, wc)) {
        wc.className = kChildClassName;
        wc.proc = &ChildWindow::ChildProc;
        wc.cursor = RKSysLoadCursor(RK_IDC_ARROW);
        if (!RKSysRegisterClass(wc)) {
            ReportViewError(1);
            return;
        }
    }
    m_window = RKSysCreateWindowEx(0, kChildClassName, "", RK_WS_CHILD | RK_WS_CLIPSIBLINGS | RK_WS_CLIPCHILDREN, rect.left,
                                   rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, 0);
    if (m_window) {
        m_handle = RKSysHandleTable::Global().Add(this);
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_handle));
    }
}

PLXPlayerViewWindow::ChildWindow::~ChildWindow()
{
    if (m_window && RKSysIsWindow(m_window)) {
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, 0);
        RKSysDestroyWindow(m_window);
    }
    if (m_handle)
        RKSysHandleTable::Global().Remove(m_handle);
}

RKSysLRESULT PLXPlayerViewWindow::ChildWindow::ChildProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam,
                                                         RKSysLPARAM lParam)
{
    ChildWindow* self = FromWindow<ChildWindow>(hwnd);
    const bool tracking = RKSysGetCapture() == hwnd;
    if (self && self->m_callback && self->m_callback->OnMessage(message, wParam, lParam))
        return 0;
    switch (message) {
    case RK_WM_MOUSEMOVE:
    case RK_WM_LBUTTONDOWN:
    case RK_WM_LBUTTONUP:
    case RK_WM_RBUTTONDOWN:
    case RK_WM_RBUTTONUP: {
        // What the child follows itself (it took the mouse on the press, as
        // a panorama does while dragged) stays with it: the page sees no
        // press it would wait for the release of.
        if (tracking || RKSysGetCapture() == hwnd)
            return 0;
        // Double clicks stay with the child.
        RKSysHWND parent = RKSysGetParent(hwnd);
        RKSysRect mine{}, theirs{};
        RKSysGetWindowRect(hwnd, mine);
        RKSysGetWindowRect(parent, theirs);
        int32_t x = int16_t(uint32_t(lParam) & 0xFFFF) + (mine.left - theirs.left);
        int32_t y = int16_t((uint32_t(lParam) >> 16) & 0xFFFF) + (mine.top - theirs.top);
        RKSysLPARAM moved = RKSysLPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
        RKSysSendMessage(parent, message, wParam, moved);
        return 0;
    }
    default:
        return RKSysDefWindowProc(hwnd, message, wParam, lParam);
    }
}
