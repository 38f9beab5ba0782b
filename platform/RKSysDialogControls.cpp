#include "platform/RKSysDialogControls.h"

#include <string>

#include "platform/RKSysBrush.h"
#include "platform/RKSysControlSupport.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysIcon.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysDialogControlsImpl {

uint32_t StyleOf(RKSysHWND h)
{
    return static_cast<uint32_t>(RKSysGetWindowLong(h, RK_GWL_STYLE));
}

void PaintText(RKSysHWND h, bool button)
{
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(h, ps);
    if (!wdc)
        return;
    RKSysRect client;
    RKSysGetClientRect(h, client);
    uint32_t kind = StyleOf(h) & 0x0F;
    std::string text = RKSysGetWindowText(h);
    RKSysDC* dc = wdc->GetDC();
    if (button && kind != RK_BS_GROUPBOX) {
        wdc->FillSolid(client, 0x00E1E1E1u);
    } else {
        wdc->FillSolid(client, RK_DIALOG_FACE_COLOR);
    }
    if (dc) {
        dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
        dc->SetBkMode(RKSYS_TRANSPARENT);
        dc->SetTextColor(0x00000000u);
        if (button) {
            RKSysBrush* frame = RKSysBrush::CreateSolidBrush(kind == RK_BS_DEFPUSHBUTTON ? 0x00D77800u : 0x00707070u);
            RKSysRect box = client;
            if (kind == RK_BS_GROUPBOX)
                box.top += 6;
            dc->FrameRect(box, frame);
            RKSysGdiObject::DeleteObject(frame);
            if (kind == RK_BS_GROUPBOX) {
                RKSysRect label{8, 0, client.right - 8, 13};
                dc->DrawText(text.c_str(), -1, &label, RKSYS_DT_SINGLELINE | RKSYS_DT_LEFT);
            } else {
                dc->DrawText(text.c_str(), -1, &client, RKSYS_DT_CENTER | RKSYS_DT_VCENTER | RKSYS_DT_SINGLELINE);
            }
        } else if (kind == RK_SS_ICON) {
            RKSysDrawIcon(dc, 0, 0, static_cast<RKSysHICON>(RKSysGetWindowLong(h, 0)));
        } else {
            dc->DrawText(text.c_str(), -1, &client, RKSYS_DT_WORDBREAK | RKSYS_DT_LEFT);
        }
    }
    RKSysEndPaint(h, ps);
}

RKSysLRESULT ButtonProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    switch (m) {
    case RK_WM_GETFONT:
        return reinterpret_cast<RKSysLRESULT>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
    case RK_WM_PAINT:
        PaintText(h, true);
        return 0;
    case RK_WM_SETTEXT: {
        RKSysLRESULT r = RKSysDefWindowProc(h, m, w, l);
        RKSysInvalidateRect(h, nullptr, false);
        return r;
    }
    case RK_WM_LBUTTONUP: {
        uint32_t kind = StyleOf(h) & 0x0F;
        if (kind == RK_BS_GROUPBOX || !RKSysIsWindowEnabled(h))
            return 0;
        int32_t id = RKSysGetWindowLong(h, RK_GWL_ID);
        RKSysSendMessage(RKSysGetParent(h), RK_WM_COMMAND,
                         static_cast<RKSysWPARAM>((static_cast<uint32_t>(id) & 0xFFFF) | (RK_BN_CLICKED << 16)),
                         static_cast<RKSysLPARAM>(h));
        return 0;
    }
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

RKSysLRESULT StaticProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    switch (m) {
    case RK_STM_SETICON: {
        const RKSysLRESULT old = static_cast<uint32_t>(RKSysGetWindowLong(h, 0));
        RKSysSetWindowLong(h, 0, static_cast<int32_t>(w));
        RKSysInvalidateRect(h, nullptr, false);
        return old;
    }
    case RK_STM_GETICON:
        return static_cast<uint32_t>(RKSysGetWindowLong(h, 0));
    case RK_WM_GETFONT:
        return reinterpret_cast<RKSysLRESULT>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
    case RK_WM_PAINT:
        PaintText(h, false);
        return 0;
    case RK_WM_SETTEXT: {
        RKSysLRESULT r = RKSysDefWindowProc(h, m, w, l);
        RKSysInvalidateRect(h, nullptr, false);
        return r;
    }
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

RKSysLRESULT EditProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    switch (m) {
    case RK_WM_GETFONT:
        return reinterpret_cast<RKSysLRESULT>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
    case RK_WM_PAINT: {
        RKSysPaintStruct ps;
        RKSysWindowDC* wdc = RKSysBeginPaint(h, ps);
        if (!wdc)
            return 0;
        RKSysRect client;
        RKSysGetClientRect(h, client);
        wdc->FillSolid(client, 0x00FFFFFFu);
        if (RKSysDC* dc = wdc->GetDC()) {
            dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
            dc->SetBkMode(RKSYS_TRANSPARENT);
            dc->SetTextColor(0x00000000u);
            std::string text = RKSysGetWindowText(h);
            uint32_t style = static_cast<uint32_t>(RKSysGetWindowLong(h, RK_GWL_STYLE));
            if (style & RK_ES_PASSWORD)
                text.assign(text.size(), '*');
            RKSysRect inside{client.left + 3, client.top, client.right - 3, client.bottom};
            if (style & RK_ES_AUTOHSCROLL) {
                // The end being typed stays in view: leading characters scroll out left.
                size_t first = 0;
                RKSysSize size{};
                while (first < text.size() &&
                       dc->GetTextExtentPoint32(text.c_str() + first, int(text.size() - first), &size) &&
                       size.cx > inside.right - inside.left)
                    ++first;
                text.erase(0, first);
            }
            dc->DrawText(text.c_str(), -1, &inside, RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_NOPREFIX);
            RKSysBrush* frame = RKSysBrush::CreateSolidBrush(0x007A7A7Au);
            dc->FrameRect(client, frame);
            RKSysGdiObject::DeleteObject(frame);
        }
        RKSysEndPaint(h, ps);
        return 0;
    }
    case RK_WM_CHAR: {
        // Typed characters: printable ones are appended, Backspace removes one.
        std::string text = RKSysGetWindowText(h);
        unsigned char c = static_cast<unsigned char>(w & 0xFF);
        if (c == 8) {
            if (!text.empty())
                text.pop_back();
        } else if (c >= 0x20 && text.size() < 1024) {
            text.push_back(static_cast<char>(c));
        } else {
            return 0;
        }
        RKSysSetWindowText(h, text.c_str());
        RKSysInvalidateRect(h, nullptr, false);
        return 0;
    }
    case RK_WM_SETTEXT: {
        RKSysLRESULT r = RKSysDefWindowProc(h, m, w, l);
        RKSysInvalidateRect(h, nullptr, false);
        return r;
    }
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysDialogControlsImpl

void RKSysRegisterDialogControlClasses()
{
    using namespace RKSysDialogControlsImpl;
    RKSysWndClass wc;
    wc.className = "Button";
    wc.proc = ButtonProc;
    wc.background = RK_DIALOG_FACE_COLOR;
    RKSysRegisterClassOnce(wc);
    RKSysWndClass ec;
    ec.className = "Edit";
    ec.proc = EditProc;
    ec.background = 0x00FFFFFFu;
    RKSysRegisterClassOnce(ec);
    RKSysWndClass sc;
    sc.className = "Static";
    sc.proc = StaticProc;
    sc.cbWndExtra = 4; // the icon of an icon static
    sc.background = RK_DIALOG_FACE_COLOR;
    RKSysRegisterClassOnce(sc);
}
