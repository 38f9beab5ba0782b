// The layer's own print dialog: a modal window of the destinations, the
// page choice and the orientation, answered by keys or clicks.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysModalLoop.h"
#include "platform/RKSysPrinter.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysPrintDialogImpl {

constexpr int32_t kPdWidth = 380, kPdRow = 20, kPdButtonW = 80, kPdButtonH = 24;

struct PdBox {
    RKSysPrinter::DialogChoice* choice = nullptr;
    int answer = 0; // RK_IDOK or RK_IDCANCEL once chosen
};

std::vector<std::pair<RKSysHWND, PdBox*>> g_pdBoxes;

PdBox* PdFind(RKSysHWND h)
{
    for (auto& [w, b] : g_pdBoxes)
        if (w == h)
            return b;
    return nullptr;
}

std::string PdLabel(const std::string& destination)
{
    if (destination.rfind("folder:", 0) == 0)
        return "Folder printer (" + destination.substr(7) + ")";
    if (destination.rfind("cups:", 0) == 0)
        return destination.substr(5);
    return destination;
}

int32_t PdHeight(const RKSysPrinter::DialogChoice& c)
{
    return 16 + kPdRow * int32_t(c.destinations.size() + 1) + (c.offerSelection ? kPdRow : 0) + kPdRow + 16 +
           kPdButtonH + 14;
}

RKSysRect PdButton(const RKSysPrinter::DialogChoice& c, int i)
{
    const int32_t bottom = PdHeight(c) - 14;
    const int32_t left = kPdWidth - 16 - (2 - i) * (kPdButtonW + 10) + 10;
    return RKSysRect{left, bottom - kPdButtonH, left + kPdButtonW, bottom};
}

void PdPaint(RKSysHWND h, const PdBox& box)
{
    const RKSysPrinter::DialogChoice& c = *box.choice;
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(h, ps);
    if (!wdc)
        return;
    wdc->FillSolid(RKSysRect{0, 0, kPdWidth, PdHeight(c)}, 0x00F0F0F0u);
    if (RKSysDC* dc = wdc->GetDC()) {
        dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
        dc->SetBkMode(RKSYS_TRANSPARENT);
        dc->SetTextColor(0x00000000u);
        int32_t y = 16;
        auto line = [&](const std::string& text, int32_t x) {
            dc->TextOut(x, y, text.c_str(), int(text.size()));
            y += kPdRow;
        };
        line("Printer:", 16);
        for (size_t i = 0; i < c.destinations.size(); ++i)
            line(std::string(i == c.chosen ? "(*) " : "( ) ") + PdLabel(c.destinations[i]), 28);
        if (c.offerSelection)
            line(std::string(c.selection ? "(*) Selection   ( ) All pages" : "( ) Selection   (*) All pages"), 16);
        line(std::string(c.landscape ? "( ) Portrait   (*) Landscape" : "(*) Portrait   ( ) Landscape"), 16);
        RKSysBrush* frame = RKSysBrush::CreateSolidBrush(0x00707070u);
        const char* labels[2] = {"Print", "Cancel"};
        for (int i = 0; i < 2; ++i) {
            RKSysRect r = PdButton(c, i);
            wdc->FillSolid(r, 0x00E1E1E1u);
            dc->FrameRect(r, frame);
            dc->DrawText(labels[i], -1, &r, RKSYS_DT_CENTER | RKSYS_DT_VCENTER | RKSYS_DT_SINGLELINE | RKSYS_DT_NOPREFIX);
        }
        RKSysGdiObject::DeleteObject(frame);
    }
    RKSysEndPaint(h, ps);
}

RKSysLRESULT PdProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    PdBox* box = PdFind(h);
    if (!box)
        return RKSysDefWindowProc(h, m, w, l);
    RKSysPrinter::DialogChoice& c = *box->choice;
    switch (m) {
    case RK_WM_PAINT:
        PdPaint(h, *box);
        return 0;
    case RK_WM_KEYDOWN: {
        const int32_t vk = int32_t(w);
        const size_t n = c.destinations.size();
        if (vk == RK_VK_RETURN)
            box->answer = RK_IDOK;
        else if (vk == RK_VK_ESCAPE)
            box->answer = RK_IDCANCEL;
        else if (vk == RK_VK_DOWN && n)
            c.chosen = (c.chosen + 1) % n;
        else if (vk == RK_VK_UP && n)
            c.chosen = (c.chosen + n - 1) % n;
        else if (vk == 'A' && c.offerSelection)
            c.selection = false;
        else if (vk == 'S' && c.offerSelection)
            c.selection = true;
        else if (vk == 'L')
            c.landscape = true;
        else if (vk == 'P')
            c.landscape = false;
        RKSysInvalidateRect(h, nullptr, false);
        return 0;
    }
    case RK_WM_LBUTTONUP: {
        const RKSysPoint p{RKSysGetXParam(l), RKSysGetYParam(l)};
        for (int i = 0; i < 2; ++i) {
            const RKSysRect r = PdButton(c, i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                box->answer = i == 0 ? RK_IDOK : RK_IDCANCEL;
        }
        const int32_t row = (p.y - 16) / kPdRow - 1;
        if (p.y >= 16 && row >= 0 && size_t(row) < c.destinations.size()) {
            c.chosen = size_t(row);
            RKSysInvalidateRect(h, nullptr, false);
        }
        return 0;
    }
    case RK_WM_CLOSE:
        box->answer = RK_IDCANCEL;
        return 0;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysPrintDialogImpl

bool RKSysPrinter::PrintDialog(uint32_t owner, DialogChoice& choice, RKSysDC*& dc)
{
    using namespace RKSysPrintDialogImpl;
    dc = nullptr;
    if (choice.destinations.empty())
        choice.destinations = ListDestinations();
    if (choice.destinations.empty())
        return false;
    choice.chosen = std::min(choice.chosen, choice.destinations.size() - 1);
    static bool registered = false;
    if (!registered) {
        RKSysWndClass wc;
        wc.className = "RKSysPrintDialog";
        wc.proc = PdProc;
        wc.cursor = 0;
        registered = RKSysRegisterClass(wc) || true;
    }
    PdBox box;
    box.choice = &choice;
    RKSysRect frame{0, 0, kPdWidth, PdHeight(choice)};
    const uint32_t style = RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU;
    RKSysAdjustWindowRectEx(frame, style, false, RK_WS_EX_DLGMODALFRAME | RK_WS_EX_TOPMOST);
    const int32_t w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int32_t x = (RKSysGetScreenWidth() - w) / 2, y = (RKSysGetScreenHeight() - h) / 2;
    const RKSysHWND top = owner ? RKSysGetTopLevel(owner) : 0;
    const RKSysHWND hwnd =
        RKSysCreateWindowEx(RK_WS_EX_DLGMODALFRAME | RK_WS_EX_TOPMOST, "RKSysPrintDialog", "Print", style, x, y, w, h, top, 0);
    if (!hwnd)
        return false;
    g_pdBoxes.emplace_back(hwnd, &box);
    RKSysRunModalLoop(hwnd, top, [&box] { return box.answer != 0; });
    std::erase_if(g_pdBoxes, [hwnd](const auto& e) { return e.first == hwnd; });
    if (box.answer != RK_IDOK)
        return false;
    dc = CreatePrinterDC(choice.destinations[choice.chosen]);
    if (dc && choice.landscape)
        SetOrientation(dc, true);
    return dc != nullptr;
}
