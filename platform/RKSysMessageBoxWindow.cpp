#include "platform/RKSysMessageBoxWindow.h"

#include <algorithm>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysModalLoop.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysMessageBoxWindowImpl {

constexpr int32_t kMbWidth = 360, kMbHeight = 150, kMbButtonW = 80, kMbButtonH = 24, kMbGap = 10;

struct MbBox {
    std::string text;
    std::vector<int> buttons;
    size_t focus = 0;
    int answer = 0;
};

const char* MbLabelOf(int id)
{
    switch (id) {
    case RK_IDOK: return "OK";
    case RK_IDCANCEL: return "Cancel";
    case RK_IDYES: return "Yes";
    case RK_IDNO: return "No";
    case RKSysMessageBoxWindow::IDRETRY: return "Retry";
    default: return "";
    }
}

RKSysRect MbButtonRect(const MbBox& box, size_t i)
{
    int32_t total = static_cast<int32_t>(box.buttons.size()) * (kMbButtonW + kMbGap) - kMbGap;
    int32_t left = (kMbWidth - total) / 2 + static_cast<int32_t>(i) * (kMbButtonW + kMbGap);
    return RKSysRect{left, kMbHeight - kMbButtonH - 14, left + kMbButtonW, kMbHeight - 14};
}

// The box of each window, kept beside it (the procedure is plain).
std::vector<std::pair<RKSysHWND, MbBox*>> g_mbBoxes;

MbBox* MbFind(RKSysHWND h)
{
    for (auto& [w, b] : g_mbBoxes)
        if (w == h)
            return b;
    return nullptr;
}

// Escape and closing mean "do not": Cancel, else No (a question without
// Cancel still has a way out), else the only button.
int MbCancelAnswer(const MbBox& box)
{
    for (int wanted : {int(RK_IDCANCEL), int(RK_IDNO)})
        for (int id : box.buttons)
            if (id == wanted)
                return id;
    return box.buttons.size() == 1 ? box.buttons.front() : 0;
}

void MbPaint(RKSysHWND h, const MbBox& box)
{
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(h, ps);
    if (!wdc)
        return;
    wdc->FillSolid(RKSysRect{0, 0, kMbWidth, kMbHeight}, 0x00F0F0F0u);
    if (RKSysDC* dc = wdc->GetDC()) {
        dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
        dc->SetBkMode(RKSYS_TRANSPARENT);
        dc->SetTextColor(0x00000000u);
        RKSysRect textRect{16, 16, kMbWidth - 16, kMbHeight - kMbButtonH - 24};
        dc->DrawText(box.text.c_str(), static_cast<int>(box.text.size()), &textRect, RKSYS_DT_WORDBREAK | RKSYS_DT_NOPREFIX);
        RKSysBrush* frame = RKSysBrush::CreateSolidBrush(0x00707070u);
        RKSysBrush* focus = RKSysBrush::CreateSolidBrush(0x00D77800u);
        for (size_t i = 0; i < box.buttons.size(); ++i) {
            RKSysRect r = MbButtonRect(box, i);
            wdc->FillSolid(r, 0x00E1E1E1u);
            dc->FrameRect(r, i == box.focus ? focus : frame);
            const char* label = MbLabelOf(box.buttons[i]);
            dc->DrawText(label, -1, &r, RKSYS_DT_CENTER | RKSYS_DT_VCENTER | RKSYS_DT_SINGLELINE | RKSYS_DT_NOPREFIX);
        }
        RKSysGdiObject::DeleteObject(frame);
        RKSysGdiObject::DeleteObject(focus);
    }
    RKSysEndPaint(h, ps);
}

RKSysLRESULT MbBoxProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    MbBox* box = MbFind(h);
    if (!box)
        return RKSysDefWindowProc(h, m, w, l);
    switch (m) {
    case RK_WM_PAINT:
        MbPaint(h, *box);
        return 0;
    case RK_WM_KEYDOWN:
    case RK_WM_SYSKEYDOWN: {
        int32_t vk = static_cast<int32_t>(w);
        if (vk == RK_VK_RETURN || vk == RK_VK_SPACE) {
            box->answer = box->buttons[box->focus];
        } else if (vk == RK_VK_ESCAPE) {
            box->answer = MbCancelAnswer(*box);
        } else if (vk == RK_VK_TAB || vk == RK_VK_RIGHT || vk == RK_VK_LEFT) {
            size_t n = box->buttons.size();
            box->focus = vk == RK_VK_LEFT || (vk == RK_VK_TAB && RKSysIsKeyDown(RK_VK_SHIFT)) ? (box->focus + n - 1) % n : (box->focus + 1) % n;
            RKSysInvalidateRect(h, nullptr, false);
        } else {
            for (int id : box->buttons)
                if (MbLabelOf(id)[0] == static_cast<char>(vk))
                    box->answer = id;
        }
        return 0;
    }
    case RK_WM_LBUTTONUP: {
        RKSysPoint p{RKSysGetXParam(l), RKSysGetYParam(l)};
        for (size_t i = 0; i < box->buttons.size(); ++i) {
            RKSysRect r = MbButtonRect(*box, i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                box->answer = box->buttons[i];
        }
        return 0;
    }
    case RK_WM_CLOSE:
        if (int a = MbCancelAnswer(*box))
            box->answer = a;
        return 0;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysMessageBoxWindowImpl

using namespace RKSysMessageBoxWindowImpl;

std::vector<int> RKSysMessageBoxWindow::ButtonsFor(uint32_t flags, size_t& defaultIndex)
{
    std::vector<int> buttons;
    switch (flags & 0x0F) {
    case RK_MB_OKCANCEL:
        buttons = {RK_IDOK, RK_IDCANCEL};
        break;
    case MB_YESNOCANCEL:
        buttons = {RK_IDYES, RK_IDNO, RK_IDCANCEL};
        break;
    case RK_MB_YESNO:
        buttons = {RK_IDYES, RK_IDNO};
        break;
    case MB_RETRYCANCEL:
        buttons = {IDRETRY, RK_IDCANCEL};
        break;
    default:
        buttons = {RK_IDOK};
        break;
    }
    size_t wanted = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    defaultIndex = std::min(wanted, buttons.size() - 1);
    return buttons;
}

int RKSysMessageBoxWindow::Show(RKSysHWND owner, const char* text, const char* caption, uint32_t flags)
{
    static bool registered = false;
    if (!registered) {
        RKSysWndClass wc;
        wc.className = "RKSysMessageBox";
        wc.proc = MbBoxProc;
        wc.cursor = 0;
        registered = RKSysRegisterClass(wc) || true;
    }
    MbBox box;
    box.text = text ? text : "";
    box.buttons = ButtonsFor(flags, box.focus);
    // Centred on the owner's monitor (the primary without an owner).
    RKSysRect area{0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight()};
    RKSysRect ownerRect;
    if (owner && RKSysGetWindowRect(owner, ownerRect)) {
        RKSysMonitorInfo info;
        if (RKSysGetMonitorInfo(RKSysMonitorFromRect(ownerRect), info))
            area = info.work;
    }
    RKSysRect frame{0, 0, kMbWidth, kMbHeight};
    uint32_t style = RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU;
    RKSysAdjustWindowRectEx(frame, style, false, RK_WS_EX_DLGMODALFRAME | RK_WS_EX_TOPMOST);
    int32_t w = frame.right - frame.left, h = frame.bottom - frame.top;
    int32_t x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    RKSysHWND top = owner ? RKSysGetTopLevel(owner) : 0;
    RKSysHWND hwnd = RKSysCreateWindowEx(RK_WS_EX_DLGMODALFRAME | RK_WS_EX_TOPMOST, "RKSysMessageBox", caption ? caption : "Error",
                                         style, x, y, w, h, top, 0);
    if (!hwnd)
        return 0;
    g_mbBoxes.emplace_back(hwnd, &box);
    RKSysRunModalLoop(hwnd, top, [&box] { return box.answer != 0; });
    std::erase_if(g_mbBoxes, [hwnd](const auto& e) { return e.first == hwnd; });
    return box.answer ? box.answer : MbCancelAnswer(box);
}

void RKSysMessageBoxWindow::Install()
{
    RKSysSetMessageBoxHandler([](const char* text, const char* caption, uint32_t flags) {
        return Show(RKSysGetActiveWindow(), text, caption, flags);
    });
}
