#include "PLXCommon/View/PLXRunViewManager.h"

#include <algorithm>
#include <climits>

#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/Objects/PLXViewLayout.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDrawEdge.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

PLXRunViewManager::~PLXRunViewManager()
{
    // A derived manager's removal hook is gone by now: close quietly.
    while (!m_views.empty()) {
        std::unique_ptr<PLXRunView> owned = std::move(m_views.back().view);
        m_views.pop_back();
    }
}

void PLXRunViewManager::AddView(PLXRunView* view, int32_t number)
{
    if (view)
        m_views.push_back(Entry{std::unique_ptr<PLXRunView>(view), number});
}

PLXRunView* PLXRunViewManager::GetMainView() const
{
    return m_views.empty() ? nullptr : m_views.front().view.get();
}

PLXRunView* PLXRunViewManager::FindViewByNumber(int32_t number) const
{
    for (const Entry& e : m_views)
        if (e.number == number)
            return e.view.get();
    return nullptr;
}

int32_t PLXRunViewManager::GetViewNumber(const PLXView* view) const
{
    for (const Entry& e : m_views)
        if (e.view.get() == view)
            return e.number;
    return kNotListed;
}

PLXView* PLXRunViewManager::GetViewAt(int32_t index)
{
    if (index < 0 || size_t(index) >= m_views.size())
        return nullptr;
    return m_views[size_t(index)].view.get();
}

PLXView* PLXRunViewManager::FindViewByCode(const PLXObjectCode& code)
{
    for (const Entry& e : m_views)
        if (e.view->GetObjectCode() == code)
            return e.view.get();
    return nullptr;
}

void PLXRunViewManager::UpdateViews()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i].view->ProcessPendingUpdates();
}

void PLXRunViewManager::NotifyViewsIdle()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i].view->OnIdle();
}

bool PLXRunViewManager::IsInputIdle()
{
    // Views after the first that had input keep their flags for the next test.
    for (Entry& e : m_views)
        if (!e.view->TestAndSetInputIdle())
            return false;
    return true;
}

void PLXRunViewManager::SetBusy(int32_t value)
{
    (void)value;
    for (Entry& e : m_views)
        e.view->UpdateCursor();
}

void PLXRunViewManager::CloseView(PLXRunView* view)
{
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (it->view.get() != view)
            continue;
        std::unique_ptr<PLXRunView> owned = std::move(it->view);
        m_views.erase(it);
        if (PLXPageInstance* instance = owned->GetPageInstance()) {
            try {
                if (PLXPage* page = instance->GetPage())
                    page->DetachView(owned.get());
            } catch (...) {
                // The window, the entry and the view still go.
            }
        }
        RKSysHWND window = owned->GetWindow();
        if (window && !(uint32_t(RKSysGetWindowLong(window, RK_GWL_STYLE)) & RK_WS_CHILD))
            RKSysDestroyWindow(window);
        owned.reset();
        OnViewRemoved();
        return;
    }
}

void PLXRunViewManager::CloseAllViews()
{
    while (!m_views.empty())
        CloseView(m_views.front().view.get());
    m_outer.reset();
}

PLXView* PLXRunViewManager::ResolveViewForChapter(PLXRecursiveObjectContainer* container)
{
    auto* chapter = dynamic_cast<PLXChapter*>(container);
    if (!chapter)
        return GetMainView();
    int16_t pane = 0;
    switch (chapter->GetDisplayTarget(pane)) {
    case PLXChapter::kMainView:
        return GetMainView();
    case PLXChapter::kPane:
        return FindViewByNumber(int32_t(pane) + 1);
    case PLXChapter::kOwnWindow:
        for (Entry& e : m_views)
            if (e.view->GetObjectCode().uniqueNumber == chapter->GetUniqueNumber())
                return e.view.get();
        return nullptr;
    default:
        return nullptr;
    }
}

bool PLXRunViewManager::IsPageShown(const PLXObjectCode& page)
{
    for (Entry& e : m_views)
        if (PLXPageInstance* instance = e.view->GetPageInstance())
            if (instance->GetPageCode() == page)
                return true;
    return false;
}

PLXPageHistory* PLXRunViewManager::GetHistory(PLXView* view)
{
    auto* run = dynamic_cast<PLXRunView*>(view);
    return run ? &run->GetHistory() : nullptr;
}

void PLXRunViewManager::StartPageInstance(PLXView* view)
{
    if (auto* run = dynamic_cast<PLXRunView*>(view))
        run->StartPageInstance();
}

PLXView* PLXRunViewManager::CreateViewForPage(PLXPage* page)
{
    return m_factory ? m_factory(page) : nullptr;
}

// ---- panes and splitters

void PLXRunViewManager::SetLayout(PLXMainPublicationWindow* outer, PLXViewLayout* root)
{
    if (outer != m_outer.get())
        m_outer.reset(outer);
    m_layout = root;
    m_dragPane = nullptr;
    m_dragGrid = nullptr;
    m_root = root ? PLXViewPane::Build(*root) : nullptr;
}

void PLXRunViewManager::LayoutPanes()
{
    if (!m_root || !m_outer)
        return;
    RKRect client(0, 0, 0, 0);
    m_outer->GetClientRect(client);
    LayoutPane(*m_root, client);
}

void PLXRunViewManager::LayoutPane(PLXViewPane& pane, const RKRect& p)
{
    constexpr int32_t kGap = PLXViewPane::kSplitterWidth;
    pane.rect = p;
    if (pane.parent) {
        const RKRect& outer = pane.parent->rect;
        if (pane.paneFlags & PLXViewPane::kSplitterRight)
            pane.verticalSplitter = RKSysRect{p.right, outer.top, PLXPaneSum(p.right, kGap), outer.bottom};
        if (pane.paneFlags & PLXViewPane::kSplitterBelow)
            pane.horizontalSplitter = RKSysRect{outer.left, p.bottom, outer.right, PLXPaneSum(p.bottom, kGap)};
    }
    if (pane.HoldsView()) {
        // Looked up at every layout: a view made later is picked up, a
        // closed one is never moved.
        if (PLXRunView* view = FindViewByNumber(pane.viewNumber))
            if (RKSysHWND window = view->GetWindow())
                RKSysMoveWindow(window, p.left, p.top, std::max(0, p.Width()), std::max(0, p.Height()), true);
    }
    if (!pane.IsGrid() || pane.rows <= 0 || pane.columns <= 0)
        return;

    // Column widths from row 0, row heights from column 0.
    std::vector<int32_t> widths(size_t(pane.columns), 0), heights(size_t(pane.rows), 0);
    std::vector<bool> columnGap(size_t(pane.columns), false), rowGap(size_t(pane.rows), false);
    {
        int32_t fixed = 0, shares = 0, available = p.Width();
        for (int32_t j = 0; j < pane.columns; ++j) {
            PLXViewPane* c = pane.GetChild(0, j);
            if (!c)
                continue;
            int32_t v = c->width;
            if (c->widthFixed) {
                v = c->rect.Width();
                fixed = PLXPaneSum(fixed, v);
            } else {
                switch (c->flags & 0x30) {
                case 0x10: fixed = PLXPaneSum(fixed, v); break;
                case 0x20: v = PLXPaneSum(0, int64_t(p.Width()) * v / 100); fixed = PLXPaneSum(fixed, v); break;
                case 0x30: shares = PLXPaneSum(shares, v); v = PLXPaneSum(0, -int64_t(v)); break;
                default: break;
                }
            }
            if (c->paneFlags & PLXViewPane::kSplitterRight) {
                available = PLXPaneSum(available, -kGap);
                columnGap[size_t(j)] = true;
            }
            widths[size_t(j)] = v;
        }
        PLXDistributePaneSizes(widths, fixed, available, shares);
    }
    {
        int32_t fixed = 0, shares = 0, available = p.Height();
        for (int32_t i = 0; i < pane.rows; ++i) {
            PLXViewPane* c = pane.GetChild(i, 0);
            if (!c)
                continue;
            int32_t v = c->height;
            if (c->heightFixed) {
                v = c->rect.Height();
                fixed = PLXPaneSum(fixed, v);
            } else {
                switch (c->flags & 0xC0) {
                case 0x40: fixed = PLXPaneSum(fixed, v); break;
                case 0x80: v = PLXPaneSum(0, int64_t(p.Height()) * v / 100); fixed = PLXPaneSum(fixed, v); break;
                case 0xC0: shares = PLXPaneSum(shares, v); v = PLXPaneSum(0, -int64_t(v)); break;
                default: break;
                }
            }
            if (c->paneFlags & PLXViewPane::kSplitterBelow) {
                available = PLXPaneSum(available, -kGap);
                rowGap[size_t(i)] = true;
            }
            heights[size_t(i)] = v;
        }
        PLXDistributePaneSizes(heights, fixed, available, shares);
    }
    int32_t y = p.top;
    for (int32_t i = 0; i < pane.rows; ++i) {
        const int32_t bottom = PLXPaneSum(y, heights[size_t(i)]);
        int32_t x = p.left;
        for (int32_t j = 0; j < pane.columns; ++j) {
            if (PLXViewPane* child = pane.GetChild(i, j))
                LayoutPane(*child, RKRect(x, y, PLXPaneSum(x, widths[size_t(j)]), bottom));
            x = PLXPaneSum(x, int64_t(widths[size_t(j)]) + (columnGap[size_t(j)] ? kGap : 0));
        }
        y = PLXPaneSum(bottom, rowGap[size_t(i)] ? kGap : 0);
    }
}

void PLXRunViewManager::GetLayoutSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (m_root)
        NaturalSize(*m_root, width, height);
}

void PLXRunViewManager::NaturalSize(PLXViewPane& pane, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (pane.HoldsView()) {
        if (PLXRunView* view = FindViewByNumber(pane.viewNumber)) {
            RKPoint pageSize, windowSize;
            view->GetPageAndWindowSize(pageSize, windowSize);
            width = pageSize.x;
            height = pageSize.y;
        }
        return;
    }
    if (!pane.IsGrid())
        return;
    std::vector<int64_t> columnWidth(size_t(std::max<int16_t>(pane.columns, 0)), 0);
    std::vector<int64_t> rowHeight(size_t(std::max<int16_t>(pane.rows, 0)), 0);
    for (int32_t i = 0; i < pane.rows; ++i)
        for (int32_t j = 0; j < pane.columns; ++j) {
            PLXViewPane* c = pane.GetChild(i, j);
            if (!c)
                continue;
            int32_t naturalW = 0, naturalH = 0;
            NaturalSize(*c, naturalW, naturalH);
            int64_t w = c->width, h = c->height;
            if (c->IsGrid()) {
                w = naturalW;
                h = naturalH;
            } else if (c->HoldsView()) {
                if ((c->flags & 0x30) == 0x20)
                    w = int64_t(c->width) * naturalW / 100;
                else if ((c->flags & 0x30) == 0x30)
                    w = naturalW;
                if ((c->flags & 0xC0) == 0x80)
                    h = int64_t(c->height) * naturalH / 100;
                else if ((c->flags & 0xC0) == 0xC0)
                    h = naturalH;
            }
            if (c->paneFlags & PLXViewPane::kSplitterRight)
                w += PLXViewPane::kSplitterWidth;
            if (c->paneFlags & PLXViewPane::kSplitterBelow)
                h += PLXViewPane::kSplitterWidth;
            columnWidth[size_t(j)] = std::max(columnWidth[size_t(j)], w);
            rowHeight[size_t(i)] = std::max(rowHeight[size_t(i)], h);
        }
    int64_t w = 0, h = 0;
    for (int64_t v : columnWidth)
        w += v;
    for (int64_t v : rowHeight)
        h += v;
    // Damaged sizes are kept within what a window can be.
    width = int32_t(std::clamp<int64_t>(w, INT16_MIN * 4, INT16_MAX * 4));
    height = int32_t(std::clamp<int64_t>(h, INT16_MIN * 4, INT16_MAX * 4));
}

RKRect PLXRunViewManager::GetRootPaneRect() const
{
    if (!m_root || !m_root->IsLaidOut())
        return RKRect(0, 0, 0, 0);
    return m_root->rect;
}

void PLXRunViewManager::DrawSplitters(RKSysDC& dc)
{
    if (m_root)
        DrawPaneSplitters(*m_root, dc);
}

void PLXRunViewManager::DrawPaneSplitters(const PLXViewPane& pane, RKSysDC& dc)
{
    if ((pane.paneFlags & PLXViewPane::kSplitterRight) && pane.verticalSplitter.left != -1) {
        RKSysRect r = pane.verticalSplitter;
        RKSysDrawEdge(&dc, &r, RK_EDGE_RAISED, RK_BF_LEFT | RK_BF_RIGHT | RK_BF_MIDDLE);
    }
    if ((pane.paneFlags & PLXViewPane::kSplitterBelow) && pane.horizontalSplitter.left != -1) {
        RKSysRect r = pane.horizontalSplitter;
        RKSysDrawEdge(&dc, &r, RK_EDGE_RAISED, RK_BF_TOP | RK_BF_BOTTOM | RK_BF_MIDDLE);
    }
    for (const auto& child : pane.children)
        if (child)
            DrawPaneSplitters(*child, dc);
}

PLXViewPane* PLXRunViewManager::HitTestSplitter(PLXViewPane* pane, const RKPoint& point, bool& vertical) const
{
    if (!pane)
        return nullptr;
    auto inside = [&](const RKSysRect& r) {
        return r.left != -1 && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    };
    if ((pane->paneFlags & PLXViewPane::kSplitterRightMoves) && (pane->paneFlags & PLXViewPane::kSplitterRight) &&
        inside(pane->verticalSplitter)) {
        vertical = true;
        return pane;
    }
    if ((pane->paneFlags & PLXViewPane::kSplitterBelowMoves) && (pane->paneFlags & PLXViewPane::kSplitterBelow) &&
        inside(pane->horizontalSplitter)) {
        vertical = false;
        return pane;
    }
    for (const auto& child : pane->children)
        if (PLXViewPane* hit = HitTestSplitter(child.get(), point, vertical))
            return hit;
    return nullptr;
}

void PLXRunViewManager::SetSizingCursor(bool vertical)
{
    RKSysHCURSOR previous = RKSysSetCursor(RKSysLoadCursor(vertical ? RK_IDC_SIZEWE : RK_IDC_SIZENS));
    // The cursor to put back is the one before the first sizing cursor.
    if (!m_savedCursor)
        m_savedCursor = previous;
}

void PLXRunViewManager::RestoreCursor()
{
    if (!m_savedCursor)
        return;
    RKSysSetCursor(m_savedCursor);
    m_savedCursor = 0;
}

bool PLXRunViewManager::OnSplitterHover(const RKPoint& point)
{
    bool vertical = false;
    if (PLXViewPane* hit = HitTestSplitter(m_root.get(), point, vertical)) {
        m_dragPane = hit;
        m_vertical = vertical ? 1 : 0;
        SetSizingCursor(vertical);
        return true;
    }
    RestoreCursor();
    return false;
}

bool PLXRunViewManager::BeginSplitterDrag(const RKPoint& point)
{
    bool vertical = false;
    PLXViewPane* hit = HitTestSplitter(m_root.get(), point, vertical);
    int32_t row = 0, column = 0;
    if (!hit || !hit->parent || !hit->parent->FindChild(hit, row, column))
        return false;
    m_dragPane = hit;
    m_vertical = vertical ? 1 : 0;
    m_dragGrid = hit->parent;
    m_dragRow = int16_t(row);
    m_dragColumn = int16_t(column);
    m_start = point;
    m_tracker = RKRect(0, 0, 0, 0);
    SetSizingCursor(vertical);
    TrackSplitter(point);
    return true;
}

void PLXRunViewManager::TrackSplitter(const RKPoint& point)
{
    if (!m_dragPane || !m_dragGrid)
        return;
    DrawTracker(m_tracker, false);
    RKRect r = m_dragGrid->rect;
    if (m_vertical) {
        r.left = m_dragPane->rect.right + (point.x - m_start.x) - 2;
        r.right = r.left + 4;
    } else {
        r.top = m_dragPane->rect.bottom + (point.y - m_start.y) - 2;
        r.bottom = r.top + 4;
    }
    DrawTracker(r, true);
}

void PLXRunViewManager::EndSplitterDrag(const RKPoint& point)
{
    if (!m_dragPane || !m_dragGrid)
        return;
    TrackSplitter(point);
    DrawTracker(m_tracker, false);
    PLXViewPane& grid = *m_dragGrid;
    if (m_vertical) {
        const int32_t delta = point.x - m_start.x;
        for (int32_t i = 0; i < grid.rows; ++i) {
            if (PLXViewPane* a = grid.GetChild(i, m_dragColumn)) {
                RKRect r = a->rect;
                r.right += delta;
                a->widthFixed = true;
                LayoutPane(*a, r);
            }
            if (PLXViewPane* b = grid.GetChild(i, m_dragColumn + 1)) {
                RKRect r = b->rect;
                r.left += delta;
                b->widthFixed = true;
                LayoutPane(*b, r);
            }
        }
    } else {
        const int32_t delta = point.y - m_start.y;
        for (int32_t j = 0; j < grid.columns; ++j) {
            if (PLXViewPane* a = grid.GetChild(m_dragRow, j)) {
                RKRect r = a->rect;
                r.bottom += delta;
                a->heightFixed = true;
                LayoutPane(*a, r);
            }
            if (PLXViewPane* b = grid.GetChild(m_dragRow + 1, j)) {
                RKRect r = b->rect;
                r.top += delta;
                b->heightFixed = true;
                LayoutPane(*b, r);
            }
        }
    }
    m_dragPane = nullptr;
    m_dragGrid = nullptr;
    RestoreCursor();
    // The splitter is drawn by the outer window: it moved with the panes.
    if (m_outer && m_outer->GetWindow())
        RKSysInvalidateRect(m_outer->GetWindow(), nullptr, false);
}

void PLXRunViewManager::DrawTracker(const RKRect& rect, bool show)
{
    RKSysHWND outer = m_outer ? m_outer->GetWindow() : 0;
    for (Entry& e : m_views) {
        if (e.number == -1)
            continue;
        RKSysHWND window = e.view->GetWindow();
        if (!window)
            continue;
        RKSysPoint corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        if (outer)
            RKSysMapWindowPoints(outer, window, corners, 2);
        const RKRect local(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        if (show) {
            DrawDragTracker(*e.view, local);
        } else {
            const RKSysRect r{local.left, local.top, local.right, local.bottom};
            RKSysInvalidateRect(window, &r, false);
            RKSysUpdateWindow(window);
        }
    }
    m_tracker = show ? rect : RKRect(0, 0, 0, 0);
}

void PLXRunViewManager::DrawDragTracker(PLXRunView& view, const RKRect& rect)
{
    RKSysHWND window = view.GetWindow();
    if (!window)
        return;
    uint16_t rows[8];
    for (int32_t i = 0; i < 8; ++i)
        rows[i] = (i & 1) ? 0xAAAA : 0x5555;
    RKSysBitmap* bits = RKSysBitmap::CreateBitmap(8, 8, 1, 1, rows);
    RKSysBrush* brush = bits ? RKSysBrush::CreatePatternBrush(bits) : nullptr;
    RKSysWindowDC* windowDC = RKSysGetDC(window);
    RKSysDC* dc = windowDC ? windowDC->GetDC() : nullptr;
    if (dc && brush) {
        RKSysGdiObject* old = dc->SelectObject(brush);
        const int previousMode = dc->SetBkMode(RKSYS_TRANSPARENT);
        dc->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), RKSYS_PATINVERT);
        dc->SetBkMode(previousMode);
        dc->SelectObject(old);
    }
    if (windowDC)
        RKSysReleaseDC(window, windowDC);
    if (brush)
        RKSysGdiObject::DeleteObject(brush);
    if (bits)
        RKSysGdiObject::DeleteObject(bits);
}

void PLXRunViewManager::RefreshAllViews()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i].view->RefreshView();
}
