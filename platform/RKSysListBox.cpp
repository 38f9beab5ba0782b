#include "platform/RKSysListBox.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysControlSupport.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysListBoxImpl {

struct BoxState {
    std::vector<std::string> items;
    int32_t selected = -1;
    int32_t top = 0; // first entry shown
};

std::map<RKSysHWND, BoxState>& Boxes()
{
    static std::map<RKSysHWND, BoxState> boxes;
    return boxes;
}

uint32_t StyleOf(RKSysHWND h)
{
    return static_cast<uint32_t>(RKSysGetWindowLong(h, RK_GWL_STYLE));
}

int32_t Count(const BoxState& box)
{
    return static_cast<int32_t>(box.items.size());
}

int32_t VisibleItems(RKSysHWND h)
{
    RKSysRect client;
    RKSysGetClientRect(h, client);
    return std::max(1, (client.bottom - client.top - 2) / RK_LISTBOX_ITEM_HEIGHT);
}

void Refresh(RKSysHWND h, BoxState& box)
{
    int32_t page = VisibleItems(h);
    box.top = std::clamp(box.top, 0, std::max(0, Count(box) - page));
    if (StyleOf(h) & RK_WS_VSCROLL) {
        RKSysScrollInfo info{};
        info.cbSize = sizeof info;
        info.fMask = RK_SIF_RANGE | RK_SIF_PAGE | RK_SIF_POS | RK_SIF_DISABLENOSCROLL; // the bar stays
        info.nMin = 0;
        info.nMax = Count(box) - 1;
        info.nPage = static_cast<uint32_t>(page);
        info.nPos = box.top;
        RKSysSetScrollInfo(h, RK_SB_VERT, info, true);
    }
    RKSysInvalidateRect(h, nullptr, false);
}

void Notify(RKSysHWND h, uint32_t code)
{
    if (!(StyleOf(h) & RK_LBS_NOTIFY))
        return;
    int32_t id = RKSysGetWindowLong(h, RK_GWL_ID);
    RKSysSendMessage(RKSysGetParent(h), RK_WM_COMMAND,
                     static_cast<RKSysWPARAM>((static_cast<uint32_t>(id) & 0xFFFF) | (code << 16)),
                     static_cast<RKSysLPARAM>(h));
}

void Paint(RKSysHWND h, const BoxState& box)
{
    RKSysPaintControl(h, 0x00FFFFFFu, [&](RKSysWindowDC& wdc, const RKSysRect& client) {
        if (RKSysDC* dc = wdc.GetDC()) {
            dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
            dc->SetBkMode(RKSYS_TRANSPARENT);
            int32_t y = 1;
            for (int32_t i = box.top; i < Count(box) && y < client.bottom; ++i, y += RK_LISTBOX_ITEM_HEIGHT) {
                RKSysRect row{1, y, client.right - 1, y + RK_LISTBOX_ITEM_HEIGHT};
                bool chosen = i == box.selected;
                if (chosen)
                    wdc.FillSolid(row, 0x00D77800u);
                dc->SetTextColor(chosen ? 0x00FFFFFFu : 0x00000000u);
                RKSysRect text{row.left + 2, row.top, row.right - 2, row.bottom};
                const std::string& s = box.items[static_cast<size_t>(i)];
                dc->DrawText(s.c_str(), static_cast<int>(s.size()), &text,
                             RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_NOPREFIX);
            }
            if (StyleOf(h) & RK_WS_BORDER)
                RKSysFrameControl(*dc, client, 0x007A7A7Au);
        }
    });
}

int32_t SortedPlace(const BoxState& box, const std::string& text)
{
    auto at = std::upper_bound(box.items.begin(), box.items.end(), text, [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return static_cast<int32_t>(at - box.items.begin());
}

RKSysLRESULT Insert(RKSysHWND h, BoxState& box, int32_t at, RKSysLPARAM l)
{
    const char* text = reinterpret_cast<const char*>(l);
    std::string s = text ? text : "";
    if (at < 0 || at > Count(box))
        at = Count(box);
    box.items.insert(box.items.begin() + at, s);
    if (box.selected >= at)
        ++box.selected;
    Refresh(h, box);
    return at;
}

// The entry under a client point, -1 below the last.
int32_t HitTest(RKSysHWND h, const BoxState& box, RKSysLPARAM l)
{
    int32_t y = static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF);
    if (y < 1)
        return -1;
    int32_t i = box.top + (y - 1) / RK_LISTBOX_ITEM_HEIGHT;
    (void)h;
    return i < Count(box) ? i : -1;
}

void Select(RKSysHWND h, BoxState& box, int32_t index, bool notify)
{
    if (index == box.selected)
        return;
    box.selected = index;
    if (index >= 0) {
        int32_t page = VisibleItems(h);
        if (index < box.top)
            box.top = index;
        else if (index >= box.top + page)
            box.top = index - page + 1;
    }
    Refresh(h, box);
    if (notify)
        Notify(h, RK_LBN_SELCHANGE);
}

RKSysLRESULT ListBoxProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    BoxState& box = Boxes()[h];
    const int32_t index = static_cast<int32_t>(w);
    switch (m) {
    case RK_WM_PAINT:
        Paint(h, box);
        return 0;
    case RK_WM_NCDESTROY:
        Boxes().erase(h);
        return RKSysDefWindowProc(h, m, w, l);
    case RK_WM_GETFONT:
        return reinterpret_cast<RKSysLRESULT>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
    case RK_LB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(l);
        int32_t at = (StyleOf(h) & RK_LBS_SORT) ? SortedPlace(box, text ? text : "") : Count(box);
        return Insert(h, box, at, l);
    }
    case RK_LB_INSERTSTRING:
        if (index < -1 || index > Count(box))
            return RK_LB_ERR;
        return Insert(h, box, index, l);
    case RK_LB_DELETESTRING:
        if (index < 0 || index >= Count(box))
            return RK_LB_ERR;
        box.items.erase(box.items.begin() + index);
        if (box.selected == index)
            box.selected = -1;
        else if (box.selected > index)
            --box.selected;
        Refresh(h, box);
        return Count(box);
    case RK_LB_RESETCONTENT:
        box.items.clear();
        box.selected = -1;
        box.top = 0;
        Refresh(h, box);
        return 0;
    case RK_LB_GETCOUNT:
        return Count(box);
    case RK_LB_GETSEL:
        if (index < 0 || index >= Count(box))
            return RK_LB_ERR;
        return index == box.selected ? 1 : 0;
    case RK_LB_GETCURSEL:
        return box.selected;
    case RK_LB_SETCURSEL:
        if (index < -1 || index >= Count(box)) {
            Select(h, box, -1, false);
            return RK_LB_ERR;
        }
        Select(h, box, index, false);
        return index < 0 ? RK_LB_ERR : index;
    case RK_LB_SETSEL: {
        // A single-selection box: select (wParam TRUE) or clear the entry.
        int32_t which = static_cast<int32_t>(l);
        if (which < -1 || which >= Count(box))
            return RK_LB_ERR;
        if (w)
            Select(h, box, which, false);
        else if (which == -1 || which == box.selected)
            Select(h, box, -1, false);
        return 0;
    }
    case RK_LB_GETTEXTLEN:
        if (index < 0 || index >= Count(box))
            return RK_LB_ERR;
        return static_cast<RKSysLRESULT>(box.items[static_cast<size_t>(index)].size());
    case RK_LB_GETTEXT: {
        if (index < 0 || index >= Count(box) || !l)
            return RK_LB_ERR;
        const std::string& s = box.items[static_cast<size_t>(index)];
        char* out = reinterpret_cast<char*>(l);
        s.copy(out, s.size());
        out[s.size()] = '\0';
        return static_cast<RKSysLRESULT>(s.size());
    }
    case RK_LB_GETTOPINDEX:
        return box.top;
    case RK_LB_SETTOPINDEX:
        if (index < 0 || index >= std::max(1, Count(box)))
            return RK_LB_ERR;
        box.top = index;
        Refresh(h, box);
        return 0;
    case RK_LB_GETITEMHEIGHT:
        return RK_LISTBOX_ITEM_HEIGHT;
    case RK_WM_LBUTTONDOWN: {
        RKSysSetFocus(h);
        int32_t hit = HitTest(h, box, l);
        if (hit >= 0)
            Select(h, box, hit, true);
        return 0;
    }
    case RK_WM_LBUTTONDBLCLK: {
        int32_t hit = HitTest(h, box, l);
        if (hit >= 0) {
            Select(h, box, hit, true);
            Notify(h, RK_LBN_DBLCLK);
        }
        return 0;
    }
    case RK_WM_KEYDOWN: {
        int32_t vk = static_cast<int32_t>(w);
        int32_t last = Count(box) - 1;
        if (last < 0)
            return 0;
        int32_t to = box.selected;
        if (vk == RK_VK_DOWN)
            to = std::min(last, to + 1);
        else if (vk == RK_VK_UP)
            to = std::max(0, to - 1);
        else if (vk == RK_VK_HOME)
            to = 0;
        else if (vk == RK_VK_END)
            to = last;
        else if (vk == RK_VK_NEXT)
            to = std::min(last, std::max(0, to) + VisibleItems(h));
        else if (vk == RK_VK_PRIOR)
            to = std::max(0, to - VisibleItems(h));
        else
            return 0;
        Select(h, box, to, true);
        return 0;
    }
    case RK_WM_VSCROLL:
        box.top = RKSysScrolledTop(w, box.top, VisibleItems(h));
        Refresh(h, box);
        return 0;
    case RK_WM_MOUSEWHEEL:
        RKSysWheelAsLineScroll(h, w);
        return 0;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysListBoxImpl

void RKSysRegisterListBoxClass()
{
    RKSysRegisterClassOnce({.style = RK_CS_DBLCLKS,
                            .proc = RKSysListBoxImpl::ListBoxProc,
                            .background = 0x00FFFFFFu,
                            .className = "ListBox"});
}
