#include "platform/RKSysListView.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysControlSupport.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysListViewImpl {

constexpr int32_t kCellPadding = 6;

struct ListState {
    struct Column {
        std::string title;
        int32_t width = 50;
    };
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    int32_t top = 0; // first row shown
};

std::map<RKSysHWND, ListState>& Lists()
{
    static std::map<RKSysHWND, ListState> lists;
    return lists;
}

int32_t TextWidth(const std::string& text)
{
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    if (!dc)
        return static_cast<int32_t>(text.size()) * 6;
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
    RKSysSize size{0, 0};
    dc->GetTextExtentPoint32(text.c_str(), static_cast<int>(text.size()), &size);
    RKSysDC::DeleteDC(dc);
    return size.cx;
}

int32_t VisibleRows(RKSysHWND h)
{
    RKSysRect client;
    RKSysGetClientRect(h, client);
    return std::max(1, (client.bottom - client.top - RK_LISTVIEW_ROW_HEIGHT - 2) / RK_LISTVIEW_ROW_HEIGHT);
}

void UpdateScrollBar(RKSysHWND h, ListState& list)
{
    RKSysScrollInfo info{};
    info.cbSize = sizeof info;
    info.fMask = RK_SIF_RANGE | RK_SIF_PAGE | RK_SIF_POS | RK_SIF_DISABLENOSCROLL; // the bar stays
    info.nMin = 0;
    info.nMax = static_cast<int32_t>(list.rows.size()) - 1;
    info.nPage = static_cast<uint32_t>(VisibleRows(h));
    info.nPos = list.top;
    RKSysSetScrollInfo(h, RK_SB_VERT, info, true);
}

void Paint(RKSysHWND h, ListState& list)
{
    RKSysPaintControl(h, 0x00FFFFFFu, [&](RKSysWindowDC& wdc, const RKSysRect& client) {
        if (RKSysDC* dc = wdc.GetDC()) {
            dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
            dc->SetBkMode(RKSYS_TRANSPARENT);
            dc->SetTextColor(0x00000000u);
            int32_t x = 1;
            RKSysRect header{1, 1, client.right - 1, 1 + RK_LISTVIEW_ROW_HEIGHT};
            wdc.FillSolid(header, 0x00F0F0F0u);
            for (const auto& column : list.columns) {
                RKSysRect cell{x + kCellPadding, header.top, x + column.width, header.bottom};
                dc->DrawText(column.title.c_str(), -1, &cell, RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_NOPREFIX);
                x += column.width;
            }
            int32_t y = header.bottom;
            for (size_t r = static_cast<size_t>(list.top); r < list.rows.size() && y < client.bottom; ++r) {
                x = 1;
                for (size_t c = 0; c < list.columns.size(); ++c) {
                    const std::string& text = c < list.rows[r].size() ? list.rows[r][c] : std::string();
                    RKSysRect cell{x + kCellPadding, y, x + list.columns[c].width, y + RK_LISTVIEW_ROW_HEIGHT};
                    dc->DrawText(text.c_str(), -1, &cell, RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_NOPREFIX);
                    x += list.columns[c].width;
                }
                y += RK_LISTVIEW_ROW_HEIGHT;
            }
            if (RKSysGetWindowLong(h, RK_GWL_STYLE) & RK_WS_BORDER)
                RKSysFrameControl(*dc, client, 0x00828790u);
        }
    });
}

void CopyOut(const std::string& text, char* buffer, int32_t capacity)
{
    if (!buffer || capacity <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
}

RKSysLRESULT ListViewProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    ListState& list = Lists()[h];
    switch (m) {
    case RK_WM_PAINT:
        Paint(h, list);
        return 0;
    case RK_WM_NCDESTROY:
        Lists().erase(h);
        return RKSysDefWindowProc(h, m, w, l);
    case RK_LVM_INSERTCOLUMNA: {
        auto* column = reinterpret_cast<const RKSysLVColumnA*>(l);
        if (!column)
            return -1;
        size_t at = std::min(static_cast<size_t>(w), list.columns.size());
        ListState::Column added;
        if ((column->mask & RK_LVCF_TEXT) && column->pszText)
            added.title = column->pszText;
        if (column->mask & RK_LVCF_WIDTH)
            added.width = std::max(0, column->cx);
        list.columns.insert(list.columns.begin() + static_cast<ptrdiff_t>(at), added);
        for (auto& row : list.rows)
            if (row.size() > at)
                row.insert(row.begin() + static_cast<ptrdiff_t>(at), std::string());
        RKSysInvalidateRect(h, nullptr, false);
        return static_cast<RKSysLRESULT>(at);
    }
    case RK_LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<const RKSysLVItemA*>(l);
        if (!item || item->iSubItem != 0 || item->iItem < 0)
            return -1;
        size_t at = std::min(static_cast<size_t>(item->iItem), list.rows.size());
        std::vector<std::string> row(1);
        if ((item->mask & RK_LVIF_TEXT) && item->pszText)
            row[0] = item->pszText;
        list.rows.insert(list.rows.begin() + static_cast<ptrdiff_t>(at), row);
        UpdateScrollBar(h, list);
        RKSysInvalidateRect(h, nullptr, false);
        return static_cast<RKSysLRESULT>(at);
    }
    case RK_LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<const RKSysLVItemA*>(l);
        if (!item || w >= list.rows.size() || item->iSubItem < 0 || item->iSubItem > 255)
            return 0;
        auto& row = list.rows[w];
        size_t sub = static_cast<size_t>(item->iSubItem);
        if (row.size() <= sub)
            row.resize(sub + 1);
        row[sub] = item->pszText ? item->pszText : "";
        RKSysInvalidateRect(h, nullptr, false);
        return 1;
    }
    case RK_LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<RKSysLVItemA*>(l);
        if (!item || w >= list.rows.size() || item->iSubItem < 0)
            return 0;
        const auto& row = list.rows[w];
        size_t sub = static_cast<size_t>(item->iSubItem);
        std::string text = sub < row.size() ? row[sub] : std::string();
        CopyOut(text, item->pszText, item->cchTextMax);
        return static_cast<RKSysLRESULT>(std::min(text.size(), static_cast<size_t>(std::max(0, item->cchTextMax - 1))));
    }
    case RK_LVM_GETITEMCOUNT:
        return static_cast<RKSysLRESULT>(list.rows.size());
    case RK_LVM_GETCOLUMNCOUNT:
        return static_cast<RKSysLRESULT>(list.columns.size());
    case RK_LVM_GETTOPINDEX:
        return list.top;
    case RK_LVM_DELETEALLITEMS:
        list.rows.clear();
        list.top = 0;
        UpdateScrollBar(h, list);
        RKSysInvalidateRect(h, nullptr, false);
        return 1;
    case RK_LVM_GETCOLUMNWIDTH:
        return w < list.columns.size() ? list.columns[w].width : 0;
    case RK_LVM_SETCOLUMNWIDTH: {
        if (w >= list.columns.size())
            return 0;
        int32_t width = static_cast<int32_t>(static_cast<int16_t>(l & 0xFFFF));
        auto widest = [&](size_t c) {
            int32_t most = 0;
            for (const auto& row : list.rows)
                if (c < row.size())
                    most = std::max(most, TextWidth(row[c]));
            return most + 2 * kCellPadding;
        };
        if (width == RK_LVSCW_AUTOSIZE) {
            width = widest(w);
        } else if (width == RK_LVSCW_AUTOSIZE_USEHEADER) {
            width = std::max(widest(w), TextWidth(list.columns[w].title) + 2 * kCellPadding);
            if (w + 1 == list.columns.size()) {
                // The last column fills the rest of the list.
                RKSysRect client;
                RKSysGetClientRect(h, client);
                int32_t used = 0;
                for (size_t c = 0; c < w; ++c)
                    used += list.columns[c].width;
                width = std::max(width, client.right - client.left - used);
            }
        }
        list.columns[w].width = std::max(0, width);
        RKSysInvalidateRect(h, nullptr, false);
        return 1;
    }
    case RK_WM_VSCROLL: {
        int32_t page = VisibleRows(h);
        int32_t last = std::max(0, static_cast<int32_t>(list.rows.size()) - page);
        list.top = std::clamp(RKSysScrolledTop(w, list.top, page), 0, last);
        UpdateScrollBar(h, list);
        RKSysInvalidateRect(h, nullptr, false);
        return 0;
    }
    case RK_WM_MOUSEWHEEL:
        RKSysWheelAsLineScroll(h, w);
        return 0;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysListViewImpl

void RKSysInitCommonControls()
{
    RKSysRegisterClassOnce(
        {.proc = RKSysListViewImpl::ListViewProc, .background = 0x00FFFFFFu, .className = "SysListView32"});
}
