#include "uninstaller/RKUninstallProgressDialog.h"

#include <cstdio>
#include <cstring>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKApp/RKApp.h"

namespace RKUninstallProgressDialogImpl {

// MulDiv: the product over the divisor, rounded half away from zero.
int32_t ScaledRounded(int32_t value, int32_t numerator, int32_t denominator)
{
    int64_t product = static_cast<int64_t>(value) * numerator;
    int64_t half = denominator / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace RKUninstallProgressDialogImpl

RKUninstallProgressDialog::RKUninstallProgressDialog(RKSysHWND owner)
{
    RKApp* app = RKApp::GetCurrent();
    m_hWnd = RKSysCreateDialogParam(app ? app->GetResourceInstance() : nullptr, kTemplateId, owner,
                                    RKUninstallProgressDialogProc, reinterpret_cast<RKSysLPARAM>(this));
    if (m_hWnd) {
        RKSysRect place;
        if (RKSysGetWindowRect(RKSysGetDlgItem(m_hWnd, kBarPlaceId), place)) {
            RKSysPoint topLeft{place.left, place.top}, bottomRight{place.right, place.bottom};
            RKSysScreenToClient(m_hWnd, topLeft);
            RKSysScreenToClient(m_hWnd, bottomRight);
            m_barRect = RKSysRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        }
    }
    m_percent = 0;
    m_compactPath = nullptr;
    m_shellModule = RKSysLoadLibrary("shlwapi");
    if (m_shellModule)
        m_compactPath =
            reinterpret_cast<RKSysPathCompactPathProc>(RKSysGetProcAddress(m_shellModule, "PathCompactPathA"));
    if (m_hWnd)
        RKSysShowWindow(m_hWnd, RK_SW_SHOWNORMAL);
}

RKUninstallProgressDialog::~RKUninstallProgressDialog()
{
    if (m_hWnd)
        RKSysDestroyWindow(m_hWnd);
    if (m_shellModule)
        RKSysFreeLibrary(m_shellModule);
}

bool RKUninstallProgressDialog::SetPercent(int32_t percent)
{
    if (percent != m_percent) {
        m_percent = percent;
        if (m_hWnd) {
            RKSysInvalidateRect(m_hWnd, &m_barRect, false);
            RKSysUpdateWindow(m_hWnd);
        }
    }
    return !m_cancelled;
}

bool RKUninstallProgressDialog::SetFileText(const char* path)
{
    char buffer[260] = {};
    if (path)
        std::strncpy(buffer, path, sizeof buffer - 1);
    CompactPath(buffer);
    if (m_hWnd)
        RKSysSendMessage(RKSysGetDlgItem(m_hWnd, kFileTextId), RK_WM_SETTEXT, 0, reinterpret_cast<RKSysLPARAM>(buffer));
    return !m_cancelled;
}

void RKUninstallProgressDialog::OnPaint()
{
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(m_hWnd, ps);
    if (!wdc)
        return;
    if (RKSysDC* dc = wdc->GetDC())
        DrawBar(dc, m_barRect.left, m_barRect.top, m_barRect.right - m_barRect.left, m_barRect.bottom - m_barRect.top,
                m_percent, kBarColor);
    RKSysEndPaint(m_hWnd, ps);
}

void RKUninstallProgressDialog::DrawBar(RKSysDC* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                                        int32_t percent, uint32_t colour)
{
    if (!dc || width <= 0 || height <= 0)
        return;
    const int32_t fill = RKUninstallProgressDialogImpl::ScaledRounded(width, percent, 100);
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(colour);
    RKSysDC* memory = RKSysDC::CreateCompatibleDC(dc);
    RKSysBitmap* bitmap = RKSysBitmap::CreateCompatibleBitmap(dc, width, height);
    if (!brush || !memory || !bitmap) {
        if (memory)
            RKSysDC::DeleteDC(memory);
        RKSysGdiObject::DeleteObject(bitmap);
        RKSysGdiObject::DeleteObject(brush);
        return;
    }
    RKSysGdiObject* oldBitmap = memory->SelectObject(bitmap);
    RKSysGdiObject* oldBrush = memory->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject* oldPen = memory->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    memory->Rectangle(0, 0, width, height);

    memory->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    memory->SelectObject(brush);
    memory->Rectangle(1, 1, fill, height);

    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    RKSysRect textRect{2, 2, width - 2, height - 2};
    const uint32_t format = RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_CENTER;
    // White over the filled part, black over the rest.
    auto filled = RKSysRegion::CreateRectRgn(1, 1, fill, height);
    memory->SelectClipRgn(filled.get());
    memory->SetTextColor(0x00FFFFFFu);
    memory->SetBkMode(RKSYS_TRANSPARENT);
    memory->DrawText(text, -1, &textRect, format);
    memory->SelectClipRgn(nullptr);
    auto rest = RKSysRegion::CreateRectRgn(fill, 1, width, height);
    memory->SelectClipRgn(rest.get());
    memory->SetTextColor(0x00000000u);
    memory->SetBkMode(RKSYS_TRANSPARENT);
    textRect = RKSysRect{2, 2, width - 2, height - 2};
    memory->DrawText(text, -1, &textRect, format);
    memory->SelectClipRgn(nullptr);

    dc->BitBlt(x, y, width, height, memory, 0, 0, RKSYS_SRCCOPY);

    memory->SelectObject(oldBitmap);
    memory->SelectObject(oldPen);
    memory->SelectObject(oldBrush);
    RKSysGdiObject::DeleteObject(bitmap);
    RKSysGdiObject::DeleteObject(brush);
    RKSysDC::DeleteDC(memory);
}

void RKUninstallProgressDialog::CompactPath(char* path)
{
    if (!m_compactPath || !m_hWnd)
        return;
    RKSysHWND label = RKSysGetDlgItem(m_hWnd, kFileTextId);
    RKSysRect client;
    if (!label || !RKSysGetClientRect(label, client))
        return;
    RKSysWindowDC* wdc = RKSysGetDC(m_hWnd);
    if (!wdc)
        return;
    if (RKSysDC* dc = wdc->GetDC()) {
        auto* font = reinterpret_cast<RKSysGdiObject*>(RKSysSendMessage(label, RK_WM_GETFONT, 0, 0));
        RKSysGdiObject* oldFont = font ? dc->SelectObject(font) : nullptr;
        int32_t width = client.right - client.left - 10;
        m_compactPath(dc, path, width > 0 ? static_cast<uint32_t>(width) : 0);
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    RKSysReleaseDC(m_hWnd, wdc);
}

RKSysLRESULT RKUninstallProgressDialogProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    RKSysHandleTable& table = RKSysHandleTable::Global();
    auto object = [&] {
        return static_cast<RKUninstallProgressDialog*>(
            table.Get(static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA))));
    };
    switch (message & 0xFFFF) {
    case RK_WM_PAINT:
        if (RKUninstallProgressDialog* dialog = object()) {
            dialog->OnPaint();
            return 1;
        }
        return 0;
    case RK_WM_INITDIALOG: {
        auto* dialog = reinterpret_cast<RKUninstallProgressDialog*>(lParam);
        dialog->m_handle = table.Add(dialog);
        RKSysSetWindowLong(hwnd, RK_GWL_USERDATA, static_cast<int32_t>(dialog->m_handle));
        return 1;
    }
    case RK_WM_COMMAND:
        if (wParam == RK_IDCANCEL) {
            if (RKUninstallProgressDialog* dialog = object())
                dialog->m_cancelled = true;
            return 1;
        }
        return 0;
    case RK_WM_NCDESTROY:
        if (uint32_t handle = static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA)))
            table.Remove(handle);
        return 0;
    default:
        return 0;
    }
}
