#include "player/RKDownloadProgressDialog.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysProgressBar.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "player/PLXPlayerDialogs.h"

namespace RKDownloadProgressDialogImpl {

RKSysInstance ResourceInstance()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetResourceInstance() : nullptr;
}

// The parent's window rectangle, or the desktop's when it is not shown.
RKSysRect CentreArea(RKSysHWND parent)
{
    RKSysRect r{0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight()};
    if (parent && RKSysIsWindowVisible(parent))
        RKSysGetWindowRect(parent, r);
    return r;
}

} // namespace RKDownloadProgressDialogImpl

RKDownloadProgressDialog::RKDownloadProgressDialog(RKSysHWND parent)
    : RKDialog(RKDownloadProgressDialogImpl::ResourceInstance(), PLX_IDD_DOWNLOAD, parent), m_statusText("Garbage")
{
    PLXRegisterPlayerDialogs(m_instance);
}

RKDownloadProgressDialog::~RKDownloadProgressDialog()
{
    m_pictures.Close();
}

void RKDownloadProgressDialog::SetProgressRange(int32_t low, int32_t high)
{
    if (RKSysHWND bar = m_window ? RKSysGetDlgItem(m_window, PLX_IDC_DOWNLOAD_PROGRESS) : 0) {
        uint32_t packed = (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
        RKSysSendMessage(bar, RK_PBM_SETRANGE, 0, static_cast<RKSysLPARAM>(packed));
    }
}

void RKDownloadProgressDialog::SetProgressPos(int32_t position)
{
    RKSysHWND bar = m_window ? RKSysGetDlgItem(m_window, PLX_IDC_DOWNLOAD_PROGRESS) : 0;
    if (!bar || position == m_lastPosition)
        return;
    RKSysSendMessage(bar, RK_PBM_SETPOS, static_cast<RKSysWPARAM>(static_cast<uint32_t>(position)), 0);
    m_lastPosition = position;
}

void RKDownloadProgressDialog::SetStatusText(const RKString& text)
{
    RKSysHWND label = m_window ? RKSysGetDlgItem(m_window, PLX_IDC_DOWNLOAD_STATUS) : 0;
    if (!label || text == m_statusText)
        return;
    m_statusText = text;
    RKSysSetWindowText(label, text.GetText());
}

void RKDownloadProgressDialog::FitToImages()
{
    if (!m_window)
        return;
    RKSysRect r;
    RKSysGetWindowRect(m_window, r);
    int32_t border = RKSysGetSystemMetrics(RK_SM_CXBORDER);
    RKSysMoveWindow(m_window, r.left, r.top, m_imageArea.right - m_imageArea.left + 2 * border,
                    m_imageArea.bottom - m_imageArea.top, true);
}

void RKDownloadProgressDialog::CentreOnParent()
{
    if (!m_window)
        return;
    RKSysRect r;
    RKSysGetWindowRect(m_window, r);
    RKSysRect area = RKDownloadProgressDialogImpl::CentreArea(m_parent);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    int32_t x = (area.left + area.right) / 2 - w / 2, y = (area.top + area.bottom) / 2 - h / 2;
    if (x != r.left || y != r.top)
        RKSysMoveWindow(m_window, x, y, w, h, true);
}

bool RKDownloadProgressDialog::DialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (message == RK_WM_COMMAND && (static_cast<uint32_t>(wParam) & 0xFFFF) == RK_IDCANCEL) {
        // The player polls the flag; the window stays until it deletes us.
        m_window = window;
        m_cancelled = 1;
        return true;
    }
    return RKDialog::DialogProc(window, message, wParam, lParam);
}

RKSysLRESULT RKDownloadProgressDialog::WindowProc(RKSysHWND window, uint32_t message, RKSysWPARAM, RKSysLPARAM,
                                                 bool& handled)
{
    if (message != RK_WM_PAINT) {
        handled = false;
        return 0;
    }
    Paint(window);
    handled = true;
    return 0;
}

void RKDownloadProgressDialog::Paint(RKSysHWND window)
{
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(window, ps);
    if (!wdc)
        return;
    RKRect paint(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
    if (m_pictures.GetSession())
        m_pictures.Redraw(paint);
    int32_t imageHeight = m_imageArea.bottom - m_imageArea.top;
    if (imageHeight < 0)
        imageHeight = 0;
    if (paint.bottom - paint.top > imageHeight) {
        if (RKSysDC* dc = wdc->GetDC()) {
            RKSysBrush* face = RKSysBrush::CreateSolidBrush(RKSysGetSysColor(RK_COLOR_BTNFACE));
            RKSysGdiObject* old = dc->SelectObject(face);
            dc->Rectangle(paint.left, paint.top + imageHeight, paint.right, paint.bottom);
            dc->SelectObject(old);
            RKSysGdiObject::DeleteObject(face);
        }
    }
    RKSysEndPaint(window, ps);
}

bool RKDownloadProgressDialog::OnInitDialog()
{
    if (m_pictures.Open(m_window) && m_pictures.LoadPictures())
        m_imageArea = m_pictures.GetArea();
    if (m_imageArea.right < 0) {
        // No picture (or no session): the plain layout of the template.
        if (m_pictures.GetSession())
            RKSysSetWindowRgn(m_window, nullptr, false);
        m_pictures.Close();
        return true;
    }
    int32_t border = RKSysGetSystemMetrics(RK_SM_CXBORDER);
    int32_t imageWidth = m_imageArea.right - m_imageArea.left, imageHeight = m_imageArea.bottom - m_imageArea.top;
    RKSysRect r;
    RKSysGetWindowRect(m_window, r);
    int32_t oldWidth = r.right - r.left;
    RKSysMoveWindow(m_window, r.left, r.top, imageWidth + 2 * border, r.bottom - r.top + imageHeight, false);
    CentreOnParent();
    for (int32_t id : {PLX_IDC_DOWNLOAD_PROGRESS, PLX_IDC_DOWNLOAD_FRAME, PLX_IDC_DOWNLOAD_STATUS, int32_t(RK_IDCANCEL)}) {
        RKSysHWND control = RKSysGetDlgItem(m_window, id);
        if (!control)
            continue;
        RKSysRect c;
        RKSysGetWindowRect(control, c);
        RKSysPoint topLeft{c.left, c.top};
        RKSysScreenToClient(m_window, topLeft);
        int32_t width = oldWidth > 0 ? (c.right - c.left) * imageWidth / oldWidth : c.right - c.left;
        int32_t x = imageWidth / 2 + border - width / 2;
        RKSysMoveWindow(control, x, topLeft.y + imageHeight, width, c.bottom - c.top, true);
    }
    m_pictures.Draw();
    RKSysShowWindow(m_window, RK_SW_SHOW);
    RKSysUpdateWindow(m_window);
    return true;
}
