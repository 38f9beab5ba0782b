#include "rklib2/RKText/RKPaginatedText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "draw/IRKDraw.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKVariableItem.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

bool HasBreakOpportunity(RKLineItem2* line)
{
    for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine())
        if (item->HasSpaces())
            return true;
    return false;
}

} // namespace

RKPaginatedText::RKPaginatedText(IRKTextFontMan* fontManager) : m_fontManager(fontManager)
{
    if (m_fontManager) {
        RKInterfacePtr<IRKDrawText> draw;
        draw.Attach(m_fontManager->GetDrawText());
        if (draw)
            draw->SetTextMode(4);
    }
}

RKPaginatedText::~RKPaginatedText()
{
    ClearParagraphs();
}

IRKUnknown* RKPaginatedText::Create(void* argument)
{
    if (!argument) {
        RKTRACE("Need to pass in the font manager!\n");
        return nullptr;
    }
    IRKTextFontMan* fonts = nullptr;
    RKQueryInterface(static_cast<IRKUnknown*>(argument), IID_IRKTextFontMan, &fonts);
    if (!fonts) {
        RKTRACE("Need to pass in the font manager!\n");
        return nullptr;
    }
    auto* document = new (std::nothrow) RKPaginatedText(fonts);
    fonts->Release();
    if (!document)
        return nullptr;
    void* unknown = nullptr;
    document->QueryInterface(IID_IRKUnknown, &unknown);
    document->Release();
    return static_cast<IRKUnknown*>(unknown);
}

RKPaginatedText* RKPaginatedText::From(IRKPaginatedText* document)
{
    return document ? dynamic_cast<RKPaginatedText*>(document) : nullptr;
}

bool RKPaginatedText::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPaginatedText))
        return Answer(static_cast<IRKPaginatedText*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKFloatPoint RKPaginatedText::TextOrigin() const
{
    return RKFloatPoint(float(m_marginLeft) - m_scrollOffset.x,
                        float(m_marginTop) + m_verticalOffset - m_scrollOffset.y);
}

// ---- factory ----

IRKTextParagraphItem* RKPaginatedText::CreateParagraph()
{
    auto* paragraph = new RKTextParagraphItem();
    paragraph->SetDocumentRaw(this);
    return paragraph;
}

IRKLineItem2* RKPaginatedText::CreateLine()
{
    return new RKLineItem2();
}

IRKTextItem2* RKPaginatedText::CreateTextItem(IRKTextItem2* source, bool withText, bool gdi)
{
    // Sources are copied by the cloning constructors (text when asked).
    if (gdi)
        return source ? new RKGDITextItem(source, withText) : new RKGDITextItem();
    return source ? new RKTextItem2(source, withText) : new RKTextItem2();
}

IRKBulletItem* RKPaginatedText::CreateBullet()
{
    return new RKBulletItem();
}

IRKVariableItem* RKPaginatedText::CreateVariableItem(IRKTextItem2* source, bool withText, bool gdi)
{
    if (gdi)
        return source ? new RKGDIVariableItem(source, withText) : new RKGDIVariableItem();
    return source ? new RKVariableItem(source, withText) : new RKVariableItem();
}

IRKNumberedBulletItem* RKPaginatedText::CreateNumberedBullet()
{
    return new RKNumberedBulletItem();
}

IRKGraphicalBulletItem* RKPaginatedText::CreateGraphicalBullet()
{
    return new RKGraphicalBulletItem();
}

// ---- passes ----

void RKPaginatedText::Prepare(const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags)
{
    RKFloatPoint origin = TextOrigin();
    float y = origin.y;
    for (RKTextParagraphItem* p = m_firstParagraph; p && y <= float(frame.bottom); p = p->NextParagraph()) {
        bool startsInside = float(frame.top) <= y + 0.01f;
        p->Prepare(origin.x, &y, chain, frame, flags);
        if (m_paragraphPaging && startsInside)
            break;
    }
}

void RKPaginatedText::DrawContent(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain* chain,
                                  const RKRect& update)
{
    // Backgrounds, then shadows over them, of the same items: drawing
    // changes no item, so the later passes take the first one's lists
    // instead of looking at every line's first item again. A paragraph
    // without a prepared first item on any line draws no text either
    // (nor its bullet); it only has its marks cleared. Only the paragraphs
    // the index lists as touched can have either.
    if (!IndexCurrent())
        BuildIndex();
    ParagraphIndex& x = m_index;
    const bool all = x.touchAll;
    std::vector<RKTextParagraphItem*> visit;
    if (all) {
        visit = x.order;
    } else {
        visit.swap(x.touched);
        std::sort(visit.begin(), visit.end(),
                  [](const RKTextParagraphItem* a, const RKTextParagraphItem* b) { return a->m_index < b->m_index; });
    }
    for (RKTextParagraphItem* p : visit)
        p->m_touched = 0;
    x.touchAll = false;
    x.touched.clear();
    std::vector<IRKTextItem2*> drawn;
    std::vector<const RKTextParagraphItem*> withText;
    for (RKTextParagraphItem* p : visit) {
        const size_t before = drawn.size();
        for (RKLineItem2* line = p->MayHavePrepared() ? p->FirstLine() : nullptr; line; line = line->NextLine())
            for (IRKTextItem2* item = line->GetFirstItem(); item && item->IsPrepared(); item = item->GetNextInLine()) {
                item->DrawBackground(target, clipOutline, 0, update);
                drawn.push_back(item);
            }
        if (drawn.size() != before)
            withText.push_back(p);
    }
    for (IRKTextItem2* item : drawn)
        item->DrawShadow(target, clipOutline, 0, update);
    size_t next = 0;
    for (RKTextParagraphItem* p : visit)
        if (next < withText.size() && withText[next] == p) {
            ++next;
            p->DrawText(target, clipOutline, chain, update);
        } else {
            p->ClearDirtyMarks();
        }
    ClearDirty();
    // What may still hold prepared runs is visited next time, with what
    // was touched meanwhile.
    if (IndexCurrent()) {
        for (RKTextParagraphItem* p : visit)
            if (p->MayHavePrepared() && !p->m_touched) {
                p->m_touched = 1;
                x.touched.push_back(p);
            }
    } else {
        x.touchAll = true;
    }
}

bool RKPaginatedText::DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect& update,
                                    const RKRect& frame)
{
    if (!m_hasSelection)
        return false;
    int32_t first = int32_t((int64_t(m_selectionStart) + 1) / 2);
    int32_t last = int32_t((int64_t(m_selectionEnd) + 1) / 2);
    RKFloatPoint origin = TextOrigin();
    float y = origin.y;
    int32_t count = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
        if (p->DrawSelection(target, chain, update, frame, first, last, origin.x, &y, &count))
            return true;
    return false;
}

bool RKPaginatedText::DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                                const RKRect& update)
{
    RKFloatPoint origin = TextOrigin();
    float y = origin.y;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
        if (p->DrawMarks(target, frame, chain, update, origin.x, &y))
            return true;
    return false;
}

// ---- geometry ----

float RKPaginatedText::GetTextHeight()
{
    if (m_heightValid)
        return m_cachedHeight;
    float height = float(m_marginTop + m_marginBottom);
    RKTextParagraphItem* last = nullptr;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        height += p->GetOuterHeight();
        last = p;
    }
    if (last)
        if (RKLineItem2* line = last->LastLine())
            height += line->GetDescent() - line->SpacedDescent();
    m_cachedHeight = height;
    m_heightValid = 1;
    return height;
}

void RKPaginatedText::InvalidateAll()
{
    if (m_firstParagraph)
        m_firstParagraph->InvalidateToEnd();
}

void RKPaginatedText::SetVerticalAlignment(int16_t alignment)
{
    if (alignment == m_verticalAlignment)
        return;
    m_verticalAlignment = alignment;
    if (m_firstParagraph)
        m_firstParagraph->RefreshFrom(true);
    UpdateVerticalAlignment();
}

void RKPaginatedText::UpdateVerticalAlignment()
{
    float h = float(m_frameRect.bottom - m_frameRect.top);
    float t = GetTextHeight();
    float offset = 0.0f;
    if (m_verticalAlignment == 1)
        offset = h - t;
    else if (m_verticalAlignment == 2 || m_verticalAlignment == 3)
        offset = (h - t) * 0.5f;
    offset = std::floor(offset);
    if (offset == m_verticalOffset || !std::isfinite(offset))
        return;
    float d = offset - m_verticalOffset;
    Refresh(true);
    m_verticalOffset = offset;
    Refresh(true);
    if (m_verticalAlignment == 2 && d > 0.0f && !m_updateLock)
        AddDirtyRect(RKFloatRect(0.0f, -d, 0.0f, 0.0f));
}

bool RKPaginatedText::SetMargins(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t reservedWidth,
                                 int32_t reservedHeight)
{
    bool relayout = int64_t(left) + right != int64_t(m_marginLeft) + m_marginRight ||
                    (m_verticalAlignment != 0 && (top != m_marginTop || bottom != m_marginBottom));
    InvalidateAll();
    m_marginLeft = left;
    m_marginRight = right;
    m_marginTop = top;
    m_marginBottom = bottom;
    m_reservedWidth = reservedWidth;
    m_reservedHeight = reservedHeight;
    m_heightValid = 0;
    Refresh(false);
    return relayout;
}

void RKPaginatedText::GetMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom)
{
    if (left)
        *left = m_marginLeft;
    if (right)
        *right = m_marginRight;
    if (top)
        *top = m_marginTop;
    if (bottom)
        *bottom = m_marginBottom;
}

void RKPaginatedText::SetFrameRect(const RKRect& frame)
{
    m_frameRect = frame;
    UpdateVerticalAlignment();
}

void RKPaginatedText::Refresh(bool full)
{
    m_changed = 1;
    if (m_firstParagraph)
        m_firstParagraph->RefreshFrom(full);
}

void RKPaginatedText::SetScrollPosition(RKFloatPoint position)
{
    m_scrollOffset = position;
    Refresh(false);
}

// ---- paragraphs ----

void RKPaginatedText::ClearParagraphs()
{
    RKTextParagraphItem::ChainChanged();
    if (RKTextParagraphItem* first = m_firstParagraph) {
        m_firstParagraph = nullptr;
        first->Release();
    }
    m_extent.y = 0.0f;
    m_heightValid = 0;
}

IRKTextParagraphItem* RKPaginatedText::GetFirstParagraph()
{
    return m_firstParagraph;
}

void RKPaginatedText::SetFirstParagraph(IRKTextParagraphItem* paragraphInterface)
{
    RKTextParagraphItem* paragraph = RKTextParagraphItem::From(paragraphInterface);
    RKTextParagraphItem::ChainChanged();
    if (paragraph)
        paragraph->AddRef();
    if (RKTextParagraphItem* old = m_firstParagraph) {
        m_firstParagraph = nullptr;
        old->Release();
    }
    m_firstParagraph = paragraph;
    for (RKTextParagraphItem* p = paragraph; p; p = p->NextParagraph())
        p->SetDocumentRaw(this);
    m_heightValid = 0;
}

IRKTextFontMan* RKPaginatedText::GetFontManager()
{
    if (m_fontManager)
        m_fontManager->AddRef();
    return m_fontManager.Get();
}

int32_t RKPaginatedText::GetParagraphCount(bool nonEmptyOnly)
{
    int32_t count = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        if (nonEmptyOnly) {
            RKLineItem2* line = p->FirstLine();
            IRKTextItem2* item = line ? line->GetFirstItem() : nullptr;
            if (!item || item->GetCharacterCount() == 0)
                continue;
        }
        ++count;
    }
    return count;
}

int32_t RKPaginatedText::GetCharacterCount()
{
    int64_t count = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
        count += p->GetCharacterCount();
    return int32_t(std::min<int64_t>(count, INT32_MAX));
}

// ---- positions (the lookups the passes and the owner share) ----

IRKTextItem2* RKPaginatedText::FindItemAtPosition(int32_t position, int32_t* itemStart)
{
    // Paragraph i holds the positions from 2 * start(i) - 1 to the one
    // before the next paragraph's first: the index finds the last whose
    // first is not after the position, summing the starts no further.
    if (!IndexCurrent())
        BuildIndex();
    const int64_t p = position;
    const size_t n = m_index.order.size();
    if (n == 0 || p < 2 * StartAt(0) - 1)
        return nullptr;
    size_t lo = 0, hi = m_index.validStarts - 1;
    if (hi >= n)
        hi = n - 1;
    if (2 * m_index.starts[hi] - 1 <= p) {
        // Beyond what is summed: on from there.
        lo = hi;
        while (lo + 1 < n && 2 * StartAt(lo + 1) - 1 <= p)
            ++lo;
    } else {
        while (lo + 1 < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (2 * m_index.starts[mid] - 1 <= p)
                lo = mid;
            else
                hi = mid;
        }
    }
    int64_t a = m_index.starts[lo];
    RKTextParagraphItem* paragraph = m_index.order[lo];
    for (RKLineItem2* line = paragraph->FirstLine(); line; line = line->NextLine()) {
        int64_t n = line->GetCharacterCount();
        bool firstOfParagraph = !line->PreviousLine();
        bool lastOfParagraph = !line->NextLine();
        int64_t lo = firstOfParagraph ? 2 * a - 1 : 2 * a;
        int64_t hi = lastOfParagraph ? 2 * (a + n) : 2 * (a + n) - 1;
        if (p < lo || p > hi) {
            a += n;
            continue;
        }
        int64_t itemStartChar = a;
        for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
            int64_t d = item->GetCharacterCount();
            bool lastItem = !item->GetNextInLine();
            int64_t end = (lastOfParagraph && lastItem) ? 2 * (itemStartChar + d) : 2 * (itemStartChar + d) - 1;
            if (p <= end) {
                if (itemStart)
                    *itemStart = int32_t(2 * itemStartChar);
                return item;
            }
            itemStartChar += d;
        }
        a += n;
    }
    return nullptr;
}

IRKTextItem2* RKPaginatedText::FindItemAndOffset(IRKTextItem2** item, int32_t* position)
{
    int32_t start = 0;
    IRKTextItem2* found = FindItemAtPosition(*position, &start);
    *position = int32_t((int64_t(*position) - start + 1) / 2);
    if (item)
        *item = found;
    return found;
}

IRKVariableItem* RKPaginatedText::FindVariableItem(int32_t id)
{
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
            for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
                IRKVariableItem* variable = nullptr;
                if (!RKQueryInterface(item, IID_IRKVariableItem, &variable))
                    continue;
                variable->Release(); // no reference for the caller
                if (variable->GetVariableId() == id)
                    return variable;
            }
    return nullptr;
}

IRKTextItem2* RKPaginatedText::HitTest(RKTextHitTest* hit)
{
    int32_t scratchPosition = 0;
    int32_t scratchSecond = 0;
    int32_t* position = hit->position ? hit->position : &scratchPosition;
    int32_t* second = hit->second ? hit->second : &scratchSecond;
    if (hit->clip) {
        float top = float(m_marginTop) + m_verticalOffset;
        if (hit->y < top || hit->y > float(m_frameRect.bottom - m_marginBottom) || hit->x < float(m_marginLeft) ||
            hit->x > float(m_frameRect.right - m_marginRight)) {
            *position = -1;
            *second = -1;
            return nullptr;
        }
    }
    RKTextHitTest local = *hit;
    local.x += m_scrollOffset.x;
    local.y += m_scrollOffset.y;
    *position = -1;
    float y = float(m_marginTop) + m_verticalOffset;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        bool last = !p->NextParagraph();
        if (IRKTextItem2* item = p->HitTest(&local, position, second, float(m_marginLeft), &y, last, hit->clip != 0))
            return item;
        *position += last ? 1 : 2;
    }
    return nullptr;
}

bool RKPaginatedText::GetLineExtent(int32_t index, float* top, float* height)
{
    float y = float(m_marginTop) + m_verticalOffset;
    int32_t i = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        y += p->SpacingBefore();
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine(), ++i) {
            if (i == index) {
                *top = y;
                *height = line->SpacedHeight();
                return true;
            }
            y += line->SpacedHeight();
        }
        y += p->GetSpaceAfter();
    }
    return false;
}

void RKPaginatedText::GetParagraphExtent(int32_t index, float* top, float* height)
{
    float y = float(m_marginTop) + m_verticalOffset;
    int32_t i = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph(), ++i) {
        if (i == index) {
            *top = y;
            *height = p->SpacingBefore() + p->GetHeight();
            return;
        }
        y += p->GetOuterHeight();
    }
}

// ---- caret and selection ----

void RKPaginatedText::SetCaret(int32_t position)
{
    if (m_hasSelection && m_selectionLockCount == 0)
        InvalidateSelection(-1, -1);
    m_hasInsertionPoint = 1;
    m_hasSelection = 0;
    m_anchorPosition = position;
    m_insertionPoint = position;
}

void RKPaginatedText::ExtendSelection(int32_t position)
{
    int32_t previousEnd = -1;
    if (m_hasSelection) {
        int64_t moving = std::llabs(int64_t(m_selectionStart) - m_anchorPosition) <= 1 ? m_selectionEnd
                                                                                     : m_selectionStart;
        previousEnd = int32_t((moving + 1) / 2);
    }
    int64_t lo = std::min<int64_t>(m_anchorPosition, position);
    int64_t hi = std::max<int64_t>(m_anchorPosition, position);
    if (lo != hi && !(hi % 2 == 0 && hi == lo + 1)) {
        m_selectionStart = int32_t(lo + (lo & 1));
        m_selectionEnd = int32_t((hi & 1) ? hi : hi - 1);
        m_hasSelection = 1;
        m_hasInsertionPoint = 0;
        if (m_selectionLockCount == 0)
            InvalidateSelection(previousEnd, int32_t((int64_t(position) + 1) / 2));
    } else {
        if (m_hasSelection && m_selectionLockCount == 0)
            InvalidateSelection(-1, -1);
        m_insertionPoint = position;
        m_selectionEnd = position;
        m_hasInsertionPoint = 1;
        m_hasSelection = 0;
    }
}

void RKPaginatedText::ClearSelection()
{
    if (m_hasSelection && m_selectionLockCount == 0)
        InvalidateSelection(-1, -1);
    m_hasSelection = 0;
}

uint8_t RKPaginatedText::GetSelection(int32_t* start, int32_t* end)
{
    if (start)
        *start = m_selectionStart;
    if (end)
        *end = m_selectionEnd;
    return m_hasSelection;
}

uint8_t RKPaginatedText::GetCaret(int32_t* position)
{
    if (position)
        *position = m_anchorPosition;
    return m_hasSelection;
}

uint8_t RKPaginatedText::GetSelectionActiveEnd(int32_t* end)
{
    if (end) {
        if (m_anchorPosition == m_selectionStart || int64_t(m_anchorPosition) == int64_t(m_selectionStart) - 1)
            *end = m_selectionEnd;
        else if (m_anchorPosition == m_selectionEnd || int64_t(m_anchorPosition) == int64_t(m_selectionEnd) + 1)
            *end = m_selectionStart;
    }
    return m_hasSelection;
}

void RKPaginatedText::SaveSelection(int32_t* caret, int32_t* first, int32_t* second, bool keepUnlocked)
{
    if (!keepUnlocked)
        ++m_selectionLockCount;
    *caret = m_anchorPosition;
    if (m_hasInsertionPoint) {
        *first = m_insertionPoint;
        *second = -1;
    } else if (m_hasSelection) {
        *first = m_selectionStart;
        *second = m_selectionEnd;
    } else {
        *first = -1;
        *second = -1;
    }
}

void RKPaginatedText::RestoreSelection(int32_t caret, int32_t first, int32_t second, bool keepUnlocked)
{
    m_anchorPosition = caret;
    m_hasInsertionPoint = 0;
    m_hasSelection = 0;
    if (first != -1 && second == -1) {
        m_hasInsertionPoint = 1;
        m_insertionPoint = first;
    } else if (first != -1) {
        m_hasSelection = 1;
        m_selectionStart = first;
        m_selectionEnd = second;
    }
    // The count never goes below 0: an extra restore would lock for good.
    if (!keepUnlocked && m_selectionLockCount > 0)
        --m_selectionLockCount;
}

void RKPaginatedText::UnlockSelection()
{
    if (m_selectionLockCount > 0)
        --m_selectionLockCount;
}

void RKPaginatedText::SetInsertionPoint(int32_t position)
{
    if (m_hasSelection && m_selectionLockCount == 0)
        InvalidateSelection(-1, -1);
    m_hasInsertionPoint = 1;
    m_hasSelection = 0;
    m_insertionPoint = position;
}

uint8_t RKPaginatedText::GetInsertionPoint(int32_t* position)
{
    if (position)
        *position = m_insertionPoint;
    return m_hasInsertionPoint;
}

bool RKPaginatedText::InvalidateSelection(int32_t first, int32_t last)
{
    if (first < 0)
        first = int32_t((int64_t(m_selectionStart) + 1) / 2);
    if (last < 0)
        last = int32_t((int64_t(m_selectionEnd) + 1) / 2);
    if (first > last)
        std::swap(first, last);
    int32_t count = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
        if (!p->InvalidateCharacters(first, last, &count))
            return true;
    return false;
}

// ---- the flow of items into lines ----

RKLineItem2* RKPaginatedText::FlowInto(RKLineItem2* line, IRKTextItem2** pending)
{
    line->FillFromItems(pending);
    while (*pending) {
        IRKTextItem2* before = *pending;
        int32_t beforeCount = before->GetCharacterCount();
        auto* next = new RKLineItem2();
        line->InsertAfter(next);
        next->Release();
        line = next;
        line->FillFromItems(pending);
        if (*pending == before && before->GetCharacterCount() == beforeCount && !line->GetFirstItem()) {
            // Nothing could be placed: the rest is dropped rather than
            // growing empty lines without end.
            (*pending)->Release();
            *pending = nullptr;
        }
    }
    return line;
}

void RKPaginatedText::LayoutItems(IRKLineItem2* lineInterface, IRKTextItem2* pending, IRKLineItem2* following)
{
    RKLineItem2* line = RKLineItem2::From(lineInterface);
    RKLineItem2* start = line;
    if (pending && line)
        line = FlowInto(line, &pending);
    else if (pending)
        pending->Release();
    if (RKLineItem2* f = RKLineItem2::From(following)) {
        if (line && !line->GetFirstItem()) {
            RKTextParagraphItem* paragraph = line->Paragraph();
            if (paragraph && paragraph->FirstLine() == line) {
                paragraph->SetLines(f);
            } else {
                line->InsertAfter(f);
                line->Remove();
            }
            line = nullptr;
            start = f;
        } else if (line) {
            line->InsertAfter(f);
        }
        f->Release();
    }
    if (line && line->PreviousLine() && HasBreakOpportunity(line)) {
        RKLineItem2* previous = line->PreviousLine();
        RKLineItem2* formerNext = line->NextLine();
        PullUp(previous, line);
        if (previous->NextLine() == formerNext) {
            // The line was absorbed (and is gone).
            line = previous;
            start = previous;
        }
    }
    RKLineItem2* end = nullptr;
    if (line && line->NextLine())
        end = Reflow(line);
    if (start && start->Paragraph()) {
        if (start == end)
            end = end->NextLine();
        start->Paragraph()->AlignLines(start, end);
    }
}

bool RKPaginatedText::PullUp(IRKLineItem2* previousInterface, IRKLineItem2* lineInterface)
{
    RKLineItem2* previous = RKLineItem2::From(previousInterface);
    RKLineItem2* line = RKLineItem2::From(lineInterface);
    if (!previous || !line)
        return false;
    IRKTextItem2* items = line->GetFirstItem();
    if (items)
        items->AddRef();
    line->SetItems(nullptr);
    bool moved = items && previous->FillFromItems(&items);
    if (items)
        FlowInto(line, &items);
    if (!line->GetFirstItem())
        line->Remove();
    return moved;
}

RKLineItem2* RKPaginatedText::Reflow(RKLineItem2* line)
{
    if (!line->Paragraph())
        return line->NextLine();
    RKLineItem2* current = line;
    for (RKLineItem2* q = current->NextLine(); q;) {
        IRKTextItem2* items = q->GetFirstItem();
        if (items)
            items->AddRef();
        q->SetItems(nullptr);
        bool moved = items && current->FillFromItems(&items);
        RKLineItem2* after = q->NextLine();
        if (!moved) {
            if (items)
                FlowInto(q, &items);
            while (current->NextLine() && !current->NextLine()->GetFirstItem())
                current->NextLine()->Remove();
            return current->NextLine();
        }
        if (items)
            current = FlowInto(q, &items);
        else
            q->Remove();
        q = after;
    }
    return nullptr;
}

// ---- the paragraph index ----

void RKPaginatedText::ReplaceFirstParagraph(RKTextParagraphItem* paragraph)
{
    RKTextParagraphItem::ChainChanged();
    m_firstParagraph = paragraph;
}

bool RKPaginatedText::IndexCurrent() const
{
    return m_index.stamp == RKTextParagraphItem::ChainStamp();
}

void RKPaginatedText::BuildIndex()
{
    ParagraphIndex& x = m_index;
    x.order.clear();
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        p->m_index = int32_t(x.order.size());
        p->m_touched = 0;
        x.order.push_back(p);
        if (x.order.size() >= size_t(INT32_MAX))
            break;
    }
    const size_t n = x.order.size();
    x.tops.assign(n, 0.0);
    x.leftAbove.assign(n, 0.0f);
    x.leftBelow.assign(n, 0.0f);
    x.starts.assign(n + 1, 0);
    x.validStarts = 1;
    x.textEnd = 0.0;
    x.touched.clear();
    x.touchAll = true;
    float least = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < n; ++i) {
        const RKTextParagraphItem* p = x.order[i];
        x.tops[i] = i == 0 ? double(p->m_spaceBefore)
                           : x.tops[i - 1] + double(std::max(x.order[i - 1]->m_spaceAfter, p->m_spaceBefore) +
                                                    x.order[i - 1]->m_height);
        x.leftAbove[i] = least;
        least = std::min(least, float(p->m_leftIndent));
    }
    x.validTops = n;
    least = std::numeric_limits<float>::infinity();
    for (size_t i = n; i-- > 0;) {
        x.leftBelow[i] = least;
        least = std::min(least, float(x.order[i]->m_leftIndent));
    }
    if (n)
        x.textEnd = x.tops[n - 1] + double(x.order[n - 1]->m_height) + double(x.order[n - 1]->m_spaceAfter);
    x.stamp = RKTextParagraphItem::ChainStamp();
}

int32_t RKPaginatedText::IndexOf(const RKTextParagraphItem* paragraph) const
{
    const int32_t i = paragraph->m_index;
    return i >= 0 && size_t(i) < m_index.order.size() && m_index.order[size_t(i)] == paragraph ? i : -1;
}

double RKPaginatedText::TopAt(size_t index)
{
    ParagraphIndex& x = m_index;
    for (size_t j = x.validTops; j <= index; ++j) {
        const RKTextParagraphItem* above = x.order[j - 1];
        x.tops[j] = x.tops[j - 1] + double(std::max(above->m_spaceAfter, x.order[j]->m_spaceBefore) + above->m_height);
    }
    x.validTops = std::max(x.validTops, index + 1);
    return x.tops[index];
}

int64_t RKPaginatedText::StartAt(size_t index)
{
    ParagraphIndex& x = m_index;
    for (size_t j = x.validStarts; j <= index; ++j)
        x.starts[j] = x.starts[j - 1] + x.order[j - 1]->GetCharacterCount();
    x.validStarts = std::max(x.validStarts, index + 1);
    return x.starts[index];
}

void RKPaginatedText::ParagraphHeightChanged(const RKTextParagraphItem* paragraph, float delta)
{
    m_heightValid = 0;
    if (!IndexCurrent())
        return;
    const int32_t i = IndexOf(paragraph);
    if (i < 0)
        return;
    m_index.validTops = std::min(m_index.validTops, size_t(i) + 1);
    m_index.textEnd += double(delta);
}

void RKPaginatedText::ParagraphCharactersChanged(const RKTextParagraphItem* paragraph)
{
    if (!IndexCurrent())
        return;
    const int32_t i = IndexOf(paragraph);
    if (i >= 0)
        m_index.validStarts = std::min(m_index.validStarts, size_t(i) + 1);
}

void RKPaginatedText::TouchParagraph(RKTextParagraphItem* paragraph)
{
    if (paragraph->m_touched || !IndexCurrent() || m_index.touchAll || IndexOf(paragraph) < 0)
        return;
    paragraph->m_touched = 1;
    m_index.touched.push_back(paragraph);
}

bool RKPaginatedText::ParagraphPlace(const RKTextParagraphItem* paragraph, float* top, float* leftAbove,
                                     float* leftBelow, double* textEnd)
{
    if (!IndexCurrent())
        BuildIndex();
    const int32_t i = IndexOf(paragraph);
    if (i < 0)
        return false;
    *top = float(TopAt(size_t(i)));
    *leftAbove = m_index.leftAbove[size_t(i)];
    *leftBelow = m_index.leftBelow[size_t(i)];
    *textEnd = m_index.textEnd;
    return true;
}

bool RKPaginatedText::StalePreparedFrom(const RKTextParagraphItem* paragraph)
{
    if (!IndexCurrent() || m_index.touchAll)
        return false;
    const int32_t i = IndexOf(paragraph);
    if (i < 0)
        return false;
    for (RKTextParagraphItem* p : m_index.touched)
        if (p->m_index >= i)
            p->StaleItems(false);
    return true;
}

// ---- dirty areas ----

bool RKPaginatedText::GetUpdateRect(RKFloatRect* rect, const RKFloatRect& clip)
{
    RKFloatPoint origin = TextOrigin();
    RKFloatRect r;
    RKFloatRect own;
    if (GetDirtyRect(own))
        r = own.Offset(origin.x, origin.y);
    float y = origin.y;
    for (RKTextParagraphItem* p = m_firstParagraph; p && y <= clip.bottom; p = p->NextParagraph()) {
        float before = y;
        p->CollectDirtyRect(origin.x, &y, &r, clip);
        if (m_paragraphPaging && before >= clip.top)
            break;
    }
    RKFloatRect out(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                    std::min(r.bottom, clip.bottom));
    if (!(out.right > out.left) || !(out.bottom > out.top)) {
        *rect = RKFloatRect();
        return false;
    }
    *rect = out;
    return true;
}
