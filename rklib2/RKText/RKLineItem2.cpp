#include "rklib2/RKText/RKLineItem2.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxLib2/IRKGfxDC.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKDrawSessionScope.h"
#include "rklib2/RKText/RKTextChain.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"

namespace {

bool IsVariableItem(IRKTextItem2* item)
{
    void* variable = nullptr;
    if (!item->QueryInterface(IID_IRKVariableItem, &variable))
        return false;
    item->Release();
    return true;
}

// Whole-number part as a float, for the truncating comparisons of the clip
// tests (no overflow for huge or odd values).
float LineWhole(float v)
{
    return std::trunc(v);
}

// Truncation to an integer point coordinate, saturating (NaN gives 0).
int32_t LineTruncToInt(float v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(double(std::trunc(v)), -2147483648.0, 2147483647.0));
}

// Inverts the selection's quadrilateral. On a target with its own alpha
// plane the reader sees that layer over what lies behind it: a transparent
// pixel counts as the white ground (so it inverts to black) and the whole
// box stays opaque, else the inverted plane would blank the letters.
void InvertSelection(RKGfxDC* dc, RKPoint* points, const RKRect& clip)
{
    RKSysDC* colour = dc->GetHDC();
    RKSysDC* alpha = dc->GetMaskHDC();
    RKPoint origin;
    dc->GetOrigin(origin);
    RKRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < 4; ++i) {
        box.left = std::min(box.left, points[i].x), box.top = std::min(box.top, points[i].y);
        box.right = std::max(box.right, points[i].x), box.bottom = std::max(box.bottom, points[i].y);
    }
    box.right += 1, box.bottom += 1;
    if (!clip.IsUnset())
        box.Intersect(box, clip);
    if (colour && alpha && !box.IsEmpty())
        colour->BitBlt(box.left - origin.x, box.top - origin.y, box.Width(), box.Height(), alpha,
                       box.left - origin.x, box.top - origin.y, RKSYS_MERGEPAINT);
    dc->SetROP2(6);
    dc->Polygon(points, 4);
    dc->RestoreROP2();
    if (!colour || !alpha)
        return;
    RKSysPoint device[4];
    for (int i = 0; i < 4; ++i)
        device[i] = RKSysPoint{points[i].x - origin.x, points[i].y - origin.y};
    const int previous = alpha->SetROP2(RKSYS_R2_WHITE);
    alpha->Polygon(device, 4);
    alpha->SetROP2(previous);
}

} // namespace

RKLineItem2::~RKLineItem2()
{
    // Following lines go without recursion: each one held only by this
    // chain hands its own next link back before it is released.
    RKReleaseFollowing(&RKLineItem2::m_next, &RKLineItem2::m_previous, this);
    if (m_firstItem) {
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine())
            if (item->GetLine() == this)
                item->SetLine(nullptr);
        m_firstItem->Release();
        m_firstItem = nullptr;
    }
}

RKLineItem2* RKLineItem2::From(IRKLineItem2* line)
{
    return line ? dynamic_cast<RKLineItem2*>(line) : nullptr;
}

bool RKLineItem2::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKLineItem2))
        return Answer(static_cast<IRKLineItem2*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKPaginatedText* RKLineItem2::Document() const
{
    return m_paragraph ? m_paragraph->Document() : nullptr;
}

bool RKLineItem2::UpdateLocked() const
{
    RKPaginatedText* document = Document();
    return document && document->UpdateLocked();
}

IRKTextItem2* RKLineItem2::LastItem() const
{
    IRKTextItem2* last = m_firstItem;
    while (last) {
        IRKTextItem2* next = last->GetNextInLine();
        if (!next)
            break;
        last = next;
    }
    return last;
}

// ---- metrics ----

void RKLineItem2::SetExtents(float ascent, float descent)
{
    m_ascent = ascent;
    m_descent = descent;
    InvalidateLayout(true);
}

void RKLineItem2::GetSpacedExtents(float* above, float* below)
{
    if (above)
        *above = m_spacedAscent;
    if (below)
        *below = m_spacedDescent;
}

float RKLineItem2::Respace()
{
    float old = m_spacedAscent + m_spacedDescent;
    m_spacedAscent = m_ascent;
    m_spacedDescent = m_descent;
    if (m_paragraph)
        m_paragraph->ApplyLineSpacing(&m_spacedAscent, &m_spacedDescent);
    return (m_spacedAscent + m_spacedDescent) - old;
}

void RKLineItem2::IncludeExtents(float ascent, float descent)
{
    bool higher = ascent > m_ascent;
    bool deeper = -descent > m_descent;
    if (!higher && !deeper)
        return;
    InvalidateLayout(false);
    if (higher)
        m_ascent = ascent;
    if (deeper)
        m_descent = -descent;
    if (m_paragraph)
        m_paragraph->AddHeight(Respace());
    UpdateUnderlineMetrics();
    InvalidateLayout(false);
}

void RKLineItem2::RecomputeExtents()
{
    if (!m_paragraph)
        return;
    float ascent = 0.0f;
    float descent = 0.0f;
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        ascent = std::max(ascent, item->GetAscent());
        descent = std::max(descent, -item->GetDescent());
    }
    if (ascent == m_ascent && descent == m_descent)
        return;
    InvalidateLayout(false);
    m_ascent = ascent;
    m_descent = descent;
    m_paragraph->AddHeight(Respace());
    UpdateUnderlineMetrics();
    InvalidateLayout(false);
}

void RKLineItem2::UpdateUnderlineMetrics()
{
    // Single precision on purpose: an ascent of 28 gives 1.999998, kept as 1.
    volatile float thickness = m_ascent * 0.0714285f;
    float t = thickness;
    if (t > 1.0f)
        t = std::floor(t);
    m_underlineThickness = t;
    m_underlineOffset = m_descent * 0.5f;
}

// ---- widths ----

void RKLineItem2::MeasureContent()
{
    if (m_filling)
        return;
    m_contentWidth = 0.0f;
    m_lastItemAdjustment = 0.0f;
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        item->Measure();
        m_contentWidth += item->GetNominalWidth();
        IRKTextItem2* next = item->GetNextInLine();
        if (!next) {
            m_lastItemAdjustment = item->GetNominalWidth() - item->GetNominalStyledWidth();
        } else {
            m_contentWidth += float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth();
            if (item->HasTab()) {
                PlaceTab(m_contentWidth, item, next, nullptr);
                m_contentWidth += item->GetTabWidth();
            }
        }
    }
    m_contentWidth -= m_lastItemAdjustment;
}

float RKLineItem2::GetFullWidth()
{
    IRKTextItem2* last = LastItem();
    float width = m_contentWidth + m_lastItemAdjustment;
    if (last)
        width += float(last->GetTrailingSpaceCount()) * last->GetSpaceWidth();
    return width;
}

float RKLineItem2::MeasureWidth(bool countTrailing)
{
    float width = m_alignOffset;
    if (!m_previous && m_paragraph) {
        if (IRKTextItem2* bullet = m_paragraph->GetBullet()) {
            bullet->Measure();
            width += bullet->GetWidth();
        }
    }
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        item->Measure();
        float spaces = float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth();
        if (!countTrailing) {
            if (item->GetNextInLine())
                width += item->GetNominalWidth() + spaces;
            else
                width += item->GetNominalStyledWidth();
        } else if (item->GetTrailingSpaceCount() != 0 || item->HasTab()) {
            width += item->GetNominalWidth() + spaces + (item->HasTab() ? item->GetTabWidth() : 0.0f);
        } else {
            width += item->GetNominalStyledWidth();
        }
    }
    return width;
}

float RKLineItem2::LineIndent() const
{
    if (!m_paragraph)
        return 0.0f;
    return float(m_previous ? m_paragraph->GetOtherLinesIndent() : m_paragraph->GetFirstLineIndent());
}

float RKLineItem2::GetStartX()
{
    if (!m_paragraph)
        return m_alignOffset;
    return m_alignOffset + LineIndent() + float(m_paragraph->GetLeftIndent());
}

int32_t RKLineItem2::GetRightExtent()
{
    RKPaginatedText* document = Document();
    if (!m_paragraph || !document)
        return 0;
    auto whole = [](double v) {
        if (!(v == v))
            return int32_t(0);
        return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    };
    if (m_paragraph->GetAlignment() != 0)
        return whole(document->GetWrapWidth());
    return whole(double(document->GetHorizontalMargins()) + MeasureWidth(true) + GetStartX() + 1.0);
}

// ---- the chain of lines ----

void RKLineItem2::SetParagraph(IRKTextParagraphItem* paragraph)
{
    if (m_paragraph)
        m_paragraph->CharactersChanged();
    m_paragraph = RKTextParagraphItem::From(paragraph);
    if (m_paragraph) {
        m_paragraph->MarkMayHavePrepared();
        m_paragraph->CharactersChanged();
        if (IsDirty())
            m_paragraph->Touch();
    }
}

void RKLineItem2::AddDirtyRect(const RKFloatRect& rect)
{
    RKInvalidRect::AddDirtyRect(rect);
    if (m_paragraph)
        m_paragraph->Touch();
}

void RKLineItem2::AddCharacterCount(int32_t count)
{
    m_characterCount += count;
    if (m_paragraph)
        m_paragraph->CharactersChanged();
}

IRKTextParagraphItem* RKLineItem2::GetParagraph()
{
    return m_paragraph;
}

IRKLineItem2* RKLineItem2::GetNextLine()
{
    return m_next;
}

IRKLineItem2* RKLineItem2::GetPreviousLine()
{
    return m_previous;
}

IRKLineItem2* RKLineItem2::GetNextLineInText()
{
    if (m_next)
        return m_next;
    for (RKTextParagraphItem* p = m_paragraph ? m_paragraph->NextParagraph() : nullptr; p; p = p->NextParagraph())
        if (p->FirstLine())
            return p->FirstLine();
    return nullptr;
}

IRKLineItem2* RKLineItem2::GetPreviousLineInText()
{
    if (m_previous)
        return m_previous;
    for (RKTextParagraphItem* p = m_paragraph ? m_paragraph->PreviousParagraph() : nullptr; p;
         p = p->PreviousParagraph())
        if (RKLineItem2* last = p->LastLine())
            return last;
    return nullptr;
}

RKLineItem2* RKLineItem2::TakeNext()
{
    RKLineItem2* next = m_next;
    m_next = nullptr;
    return next;
}

void RKLineItem2::SetParagraphAndGrow(RKTextParagraphItem* paragraph)
{
    if (m_paragraph)
        m_paragraph->CharactersChanged();
    m_paragraph = paragraph;
    Respace();
    if (paragraph) {
        paragraph->MarkMayHavePrepared();
        paragraph->CharactersChanged();
        if (IsDirty())
            paragraph->Touch();
        paragraph->AddHeight(SpacedHeight());
    }
}

void RKLineItem2::InsertBefore(IRKLineItem2* lineInterface)
{
    RKLineItem2* nearEnd = From(lineInterface);
    if (!nearEnd || nearEnd == this)
        return;
    RKLineItem2* farEnd = nearEnd;
    nearEnd->SetParagraphAndGrow(m_paragraph);
    while (farEnd->m_previous) {
        farEnd = farEnd->m_previous;
        farEnd->SetParagraphAndGrow(m_paragraph);
    }
    // The link that held this line now holds the far end, and the near end's
    // link takes over that link's reference on this line.
    RKLineItem2* oldPrevious = m_previous;
    m_previous = nearEnd;
    nearEnd->m_next = this;
    farEnd->m_previous = oldPrevious;
    if (oldPrevious) {
        farEnd->AddRef();
        oldPrevious->m_next = farEnd;
    } else if (m_paragraph && m_paragraph->FirstLine() == this) {
        farEnd->AddRef();
        m_paragraph->ReplaceFirstLine(farEnd);
    } else {
        AddRef(); // a detached line: the caller keeps holding the far end
    }
    InvalidateLayout(false);
}

void RKLineItem2::InsertAfter(IRKLineItem2* lineInterface)
{
    RKLineItem2* nearEnd = From(lineInterface);
    if (!nearEnd || nearEnd == this)
        return;
    nearEnd->AddRef();
    RKLineItem2* farEnd = nearEnd;
    nearEnd->SetParagraphAndGrow(m_paragraph);
    while (farEnd->m_next) {
        farEnd = farEnd->m_next;
        farEnd->SetParagraphAndGrow(m_paragraph);
    }
    RKLineItem2* oldNext = m_next;
    m_next = nearEnd;
    nearEnd->m_previous = this;
    farEnd->m_next = oldNext;
    if (oldNext)
        oldNext->m_previous = farEnd;
    InvalidateLayout(false);
}

void RKLineItem2::Remove()
{
    InvalidateLayout(false);
    if (m_paragraph)
        m_paragraph->AddHeight(-SpacedHeight());
    RKLineItem2* previous = m_previous;
    RKLineItem2* next = m_next;
    RKTextParagraphItem* paragraph = m_paragraph;
    bool wasFirst = !previous && paragraph && paragraph->FirstLine() == this;
    if (previous)
        previous->m_next = next; // this line's reference on next moves over
    if (next)
        next->m_previous = previous;
    m_next = nullptr;
    m_previous = nullptr;
    m_paragraph = nullptr;
    if (paragraph)
        paragraph->CharactersChanged();
    if (wasFirst)
        paragraph->ReplaceFirstLine(next);
    else if (!previous && next)
        next->Release(); // no link takes this line's reference on next
    if (previous || wasFirst)
        Release(); // the chain's reference
}

void RKLineItem2::MoveToParagraph(IRKTextParagraphItem* paragraphInterface)
{
    RKTextParagraphItem* paragraph = RKTextParagraphItem::From(paragraphInterface);
    InvalidateLayout(false);
    if (m_previous) {
        // The previous line's reference on this one passes to the caller.
        m_previous->m_next = nullptr;
        m_previous = nullptr;
    } else if (m_paragraph && m_paragraph->FirstLine() == this) {
        m_paragraph->ReplaceFirstLine(nullptr);
    }
    for (RKLineItem2* line = this; line; line = line->m_next) {
        if (line->m_paragraph)
            line->m_paragraph->AddHeight(-line->SpacedHeight());
        line->SetParagraphAndGrow(paragraph);
    }
    InvalidateLayout(false);
}

// ---- items ----

void RKLineItem2::SetItems(IRKTextItem2* first)
{
    if (m_firstItem) {
        // The old runs leave the line: whoever keeps them must not reach
        // back into it (it may be gone by then).
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
            item->InvalidateFrom(0);
            if (item->GetLine() == this)
                item->SetLine(nullptr);
        }
        IRKTextItem2* old = m_firstItem;
        m_firstItem = nullptr;
        old->Release();
    }
    m_firstItem = first;
    if (first) {
        first->AddRef();
        float ascent = 0.0f;
        float descent = 0.0f;
        for (IRKTextItem2* item = first; item; item = item->GetNextInLine()) {
            item->SetLine(this);
            ascent = std::max(ascent, item->GetAscent());
            descent = std::min(descent, item->GetDescent());
            item->InvalidateFrom(0);
        }
        IncludeExtents(ascent, descent);
        MeasureContent();
        if (m_paragraph)
            if (IRKTextItem2* bullet = m_paragraph->GetBullet())
                bullet->Invalidate();
    } else {
        m_contentWidth = 0.0f;
        m_lastItemAdjustment = 0.0f;
        RecomputeExtents();
    }
}

IRKTextItem2* RKLineItem2::FindBreakItem(IRKTextItem2* from)
{
    for (IRKTextItem2* item = from; item; item = item->GetPreviousInLine())
        if (item->HasSpaces())
            return item;
    return nullptr;
}

IRKTextItem2* RKLineItem2::AppendItem(IRKTextItem2* item, IRKTextItem2* last)
{
    if (!last) {
        SetItems(item);
        return m_firstItem;
    }
    if (!item || last->MergeWith(item))
        return last;
    last->InsertAfter(item);
    return item;
}

// ---- invalidation ----

void RKLineItem2::InvalidateLayout(bool remeasure)
{
    if (!m_paragraph || UpdateLocked())
        return;
    auto stale = [remeasure](IRKTextItem2* item) {
        if (remeasure)
            item->Invalidate();
        else
            item->InvalidatePrepared();
    };
    if (!m_previous)
        if (IRKTextItem2* bullet = m_paragraph->GetBullet())
            stale(bullet);
    RKLineItem2* line = this;
    while (line && !line->m_firstItem)
        line = From(line->GetNextLineInText());
    if (line) {
        RKTextParagraphItem* paragraph = line->m_paragraph;
        for (; line; line = line->m_next)
            for (IRKTextItem2* item = line->m_firstItem; item; item = item->GetNextInLine())
                stale(item);
        // The paragraphs below, bullets and items, as a refresh stales them:
        // one that has prepared nothing since it was last staled is passed
        // over, so typing into a long text does not visit every item below.
        if (RKTextParagraphItem* next = paragraph ? paragraph->NextParagraph() : nullptr)
            next->RefreshFrom(remeasure);
    }
    InvalidateParagraphArea();
}

float RKLineItem2::HeightBefore() const
{
    float top = 0.0f;
    if (!m_paragraph)
        return top;
    for (RKLineItem2* line = m_paragraph->FirstLine(); line && line != this; line = line->m_next)
        top += line->SpacedHeight();
    return top;
}

void RKLineItem2::InvalidateParagraphArea()
{
    if (!m_paragraph || UpdateLocked())
        return;
    RKFloatRect area(0.0f, HeightBefore(), 0.0f, 0.0f);
    float bottom = area.top;
    float right = 0.0f;
    for (RKLineItem2* line = m_paragraph->FirstLine(); line; line = line->m_next) {
        float width = line->MeasureWidth(false);
        if (line == this) {
            RKFloatRect dirty;
            if (GetDirtyRect(dirty))
                width = std::max(width, dirty.right);
            ClearDirty();
        }
        right = std::max(right, width + line->GetStartX());
    }
    for (RKLineItem2* line = this; line; line = line->m_next)
        bottom += line->SpacedHeight();
    area.right = right;
    area.bottom = bottom;
    m_paragraph->AddDirtyRect(area);
    if (RKTextParagraphItem* next = m_paragraph->NextParagraph())
        next->InvalidateToEnd();
}

// ---- filling ----

float RKLineItem2::Contribution(IRKTextItem2* item)
{
    return item->GetNominalWidth() + float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth() +
           (item->HasTab() ? item->GetTabWidth() : 0.0f);
}

IRKTextItem2* RKLineItem2::SplitPending(IRKTextItem2* item, float* used, float* available, bool atWord)
{
    if (*used != 0.0f && !(*available - *used > 0.0f))
        return nullptr;
    int32_t f = item->FindBreak(*available - *used, atWord);
    if (!atWord && *used == 0.0f && f == -1)
        f = 0;
    if (f < 0)
        return nullptr;
    IRKTextItem2* head = item->Clone(true);
    if (!head)
        return nullptr;
    head->Truncate(f + 1, false);
    head->Measure();
    item->RemoveHead(f + 1);
    return head;
}

void RKLineItem2::PlaceTab(float x, IRKTextItem2* tabItem, IRKTextItem2* next, IRKTextItem2* pending)
{
    if (!m_paragraph || !tabItem)
        return;
    float stop = x;
    RKTextTab* tab = m_paragraph->FindTabStop(&stop);
    float width = stop - x;
    if (tab && (tab->GetKind() == RKTextTab::kRight || tab->GetKind() == RKTextTab::kCentre)) {
        float following = 0.0f;
        bool inPending = false;
        IRKTextItem2* item = next;
        if (!item && pending) {
            item = pending;
            inPending = true;
        }
        while (item) {
            item->Measure();
            IRKTextItem2* after = item->GetNextInLine();
            if (!after && !inPending && pending) {
                after = pending;
                inPending = true;
            }
            if (after && !item->HasTab()) {
                following += item->GetWidth();
                item = after;
            } else {
                following += item->GetTextWidth();
                break;
            }
        }
        if (tab->GetKind() == RKTextTab::kCentre)
            following *= 0.5f;
        width -= following;
        float least = tabItem->GetPreviousInLine() ? tabItem->GetNominalSpaceWidth() : 0.0f;
        if (width < least)
            width = least;
    }
    if (width == tabItem->GetTabWidth() || !(width > 0.0f))
        return;
    tabItem->SetTabWidth(width);
    for (IRKTextItem2* item = tabItem; item; item = item->GetNextInLine()) {
        item->InvalidatePrepared();
        if (item != tabItem && item->HasTab())
            break;
    }
}

void RKLineItem2::PushBack(IRKTextItem2* item, IRKTextItem2** pending, float* running)
{
    *running -= Contribution(item);
    m_characterCount -= item->GetCharacterCount();
    item->AddRef();
    if (item == m_firstItem)
        SetItems(nullptr);
    else
        item->Unlink();
    if (*pending) {
        (*pending)->InsertBefore(item);
        item->Release();
    }
    // Without a pending chain the added reference is the pending holder's.
    *pending = item;
}

void RKLineItem2::AppendHead(IRKTextItem2* head, IRKTextItem2** last, float* running, bool tabToStop)
{
    int32_t count = head->GetCharacterCount();
    float grow = head->GetNominalWidth() + float(head->GetTrailingSpaceCount()) * head->GetNominalSpaceWidth();
    bool hasTab = head->HasTab();
    *running += grow;
    if (hasTab) {
        if (tabToStop && m_paragraph) {
            float stop = m_paragraph->GetNextTabStop(*running);
            head->SetTabWidth(stop - *running);
            *running = stop;
        } else {
            PlaceTab(*running, head, nullptr, nullptr);
            *running += head->GetTabWidth();
        }
    }
    *last = AppendItem(head, *last);
    m_characterCount += count;
    head->Release();
}

bool RKLineItem2::FillFromItems(IRKTextItem2** pendingOut)
{
    m_filling = 1;
    bool changed = false;
    float available = m_paragraph ? m_paragraph->GetAvailableWidth(this, false) : -1.0f;
    m_characterCount = 0;
    if (m_paragraph)
        m_paragraph->CharactersChanged();
    IRKTextItem2* pending = pendingOut ? *pendingOut : nullptr;

    // The items already placed.
    float running = 0.0f;
    IRKTextItem2* last = nullptr;
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        m_characterCount += item->GetCharacterCount();
        IRKTextItem2* next = item->GetNextInLine();
        if (item->HasTab())
            PlaceTab(running + item->GetWidth() - item->GetTabWidth(), item, next, pending);
        running += next ? item->GetWidth() : item->GetTextWidth();
        last = item;
    }
    running = m_contentWidth + m_lastItemAdjustment;
    if (last && last->GetCharacterCount() != 0) {
        running += float(last->GetTrailingSpaceCount()) * last->GetNominalSpaceWidth();
        if (last->HasTab()) {
            PlaceTab(running, last, nullptr, pending);
            running += last->GetTabWidth();
        }
    }

    if (available == -1.0f || available == -2.0f) {
        while (pending) {
            IRKTextItem2* item = pending;
            item->AddRef();
            item->Measure();
            IRKTextItem2* next = item->GetNextInLine();
            running += item->GetNominalWidth() + float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth();
            if (item->HasTab()) {
                PlaceTab(running, item, next, nullptr);
                running += item->GetTabWidth();
            }
            item->Unlink();
            int32_t count = item->GetCharacterCount();
            last = AppendItem(item, last);
            m_characterCount += count;
            item->Release();
            pending = next;
            changed = true;
        }
    } else {
        IRKTextItem2* unfit = nullptr;
        while (pending) {
            IRKTextItem2* item = pending;
            item->Measure();
            if (!m_previous && !m_firstItem && m_paragraph)
                if (auto* picture = dynamic_cast<RKGraphicalBulletItem*>(m_paragraph->GetBullet())) {
                    // The picture takes the first item's height: the room
                    // changes with the box it then needs.
                    float scale = 1.0f;
                    int32_t box = 0;
                    const float before = picture->GetWidth();
                    picture->FitToLine(item, &scale, &box);
                    available += before - float(box);
                }
            float nominal = item->GetNominalWidth();
            if (nominal != 0.0f && (item->GetLength() != 0 || item->HasTab()) && running + nominal > available) {
                unfit = item;
                break;
            }
            IRKTextItem2* next = item->GetNextInLine();
            running += nominal + float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth();
            if (item->HasTab()) {
                PlaceTab(running, item, next, nullptr);
                running += item->GetTabWidth();
            }
            item->AddRef();
            item->Unlink();
            int32_t count = item->GetCharacterCount();
            if (!m_firstItem || count != 0 || IsVariableItem(item))
                last = AppendItem(item, last);
            m_characterCount += count;
            item->Release();
            pending = next;
            changed = true;
        }
        if (unfit) {
            if (IRKTextItem2* head = SplitPending(unfit, &running, &available, true)) {
                AppendHead(head, &last, &running, false);
                changed = true;
            } else if (IRKTextItem2* breakItem = FindBreakItem(last)) {
                while (last && last != breakItem) {
                    IRKTextItem2* previous = last->GetPreviousInLine();
                    PushBack(last, &pending, &running);
                    last = previous;
                    changed = true;
                }
                if (breakItem->GetTrailingSpaceCount() == 0 && !breakItem->HasTab()) {
                    last = breakItem->GetPreviousInLine();
                    PushBack(breakItem, &pending, &running);
                    changed = true;
                    if (IRKTextItem2* head = SplitPending(breakItem, &running, &available, true))
                        AppendHead(head, &last, &running, true);
                }
            } else if (IRKTextItem2* head = SplitPending(unfit, &running, &available, false)) {
                AppendHead(head, &last, &running, false);
                changed = true;
                if (unfit->GetCharacterCount() == 0) {
                    pending = unfit->GetNextInLine();
                    unfit->Unlink();
                }
            }
        }
        // Every line takes something: were nothing placed, the first pending
        // item is broken after its first character, or taken whole.
        if (!m_firstItem && pending) {
            float none = 0.0f;
            if (IRKTextItem2* head = SplitPending(pending, &none, &available, false)) {
                AppendHead(head, &last, &running, false);
                if (pending->GetCharacterCount() == 0) {
                    IRKTextItem2* next = pending->GetNextInLine();
                    pending->Unlink();
                    pending = next;
                }
            } else {
                IRKTextItem2* item = pending;
                IRKTextItem2* next = item->GetNextInLine();
                item->AddRef();
                item->Unlink();
                running += Contribution(item);
                int32_t count = item->GetCharacterCount();
                last = AppendItem(item, last);
                m_characterCount += count;
                item->Release();
                pending = next;
            }
            changed = true;
        }
    }

    // The content ends at the last item's ink edge, without its trailing spaces.
    for (IRKTextItem2* item = LastItem(); item; item = item->GetPreviousInLine()) {
        if (item->GetCharacterCount() == 0)
            continue;
        m_lastItemAdjustment = item->GetNominalWidth() - item->GetNominalStyledWidth();
        running -= m_lastItemAdjustment + float(item->GetTrailingSpaceCount()) * item->GetNominalSpaceWidth() +
                   (item->HasTab() ? item->GetTabWidth() : 0.0f);
        break;
    }
    m_filling = 0;
    m_contentWidth = running;
    if (m_paragraph)
        m_paragraph->CharactersChanged();
    // Runs pushed back may have raised the extents: the line's are those of
    // what it holds.
    if (changed)
        RecomputeExtents();
    if (pendingOut)
        *pendingOut = pending;
    return changed;
}

// ---- alignment ----

void RKLineItem2::ResetItems()
{
    float one = 1.0f;
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        item->SetLetterSpacing(0.0f);
        item->SetWordSpacing(0.0f);
        item->SetWidthScale(&one);
        item->InvalidatePrepared();
    }
}

void RKLineItem2::Align(bool justify)
{
    if (!m_paragraph)
        return;
    float available = m_paragraph->GetAvailableWidth(this, true);
    float content = m_contentWidth;
    int32_t code = m_paragraph->GetAlignment();
    if (!justify && code > 3)
        code = 0;
    IRKTextItem2* last = LastItem();
    bool changed = false;
    float one = 1.0f;

    auto leftAlign = [&](bool always) {
        if (!always && m_alignOffset == 0.0f && m_next)
            return;
        ResetItems();
        m_alignOffset = 0.0f;
        changed = true;
    };
    auto offsetTo = [&](float offset) {
        if (offset == m_alignOffset)
            return;
        ResetItems();
        m_alignOffset = offset;
        changed = true;
    };

    switch (code) {
    case 1:
        if (last) {
            RKRect ink;
            last->GetInkRect(ink);
            content += float(ink.right - ink.left) - last->GetNominalWidth();
        }
        offsetTo(available - content);
        break;
    case 2:
        offsetTo((available - content) * 0.5f);
        break;
    case 3: {
        // A line without content has nothing to scale: it stays left-aligned.
        if (!(content != 0.0f) || !m_firstItem) {
            leftAlign(true);
            break;
        }
        float ratio = available / content;
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
            if (item->GetWidthScale() != ratio) {
                item->SetWidthScale(&ratio);
                item->SetLetterSpacing(0.0f);
                item->SetWordSpacing(0.0f);
                changed = true;
            }
        }
        if (m_alignOffset != 0.0f)
            changed = true;
        m_alignOffset = 0.0f;
        break;
    }
    case 4:
    case 5: {
        float extra = available - content;
        int32_t n = 0;
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine())
            n += code == 4 ? item->GetCharacterCount() : item->CountSpaces();
        if (last)
            n -= last->GetTrailingSpaceCount();
        int32_t divisor = code == 4 ? n - 1 : n;
        // One letter position, or no space: nothing to spread the room over.
        if (divisor <= 0) {
            leftAlign(true);
            break;
        }
        float per = extra / float(divisor);
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
            bool wasPrepared = item->IsPrepared();
            if (code == 4) {
                item->SetLetterSpacing(per);
                item->SetWordSpacing(0.0f);
            } else {
                item->SetWordSpacing(per);
                item->SetLetterSpacing(0.0f);
            }
            item->SetWidthScale(&one);
            if (!wasPrepared || !item->IsPrepared())
                changed = true;
        }
        if (m_alignOffset != 0.0f)
            changed = true;
        m_alignOffset = 0.0f;
        break;
    }
    default:
        leftAlign(false);
        break;
    }
    if (changed) {
        float top = HeightBefore();
        m_paragraph->AddDirtyRect(RKFloatRect(0.0f, top, available, top + SpacedHeight()));
    }
}

// ---- drawing ----

bool RKLineItem2::Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect* clip,
                          RKNamedPolygonArray* exports)
{
    float top = *y;
    *y += m_spacedAscent;
    float bottom = *y + m_spacedDescent;
    RKPaginatedText* document = Document();
    bool partialAllowed = !document || document->GetDrawPartialLines() != 0;
    RKFloatRect crop(0.0f, 0.0f, 0.0f, 0.0f);
    bool partial = false;
    if (float(clip->top) >= top + 0.1f && float(clip->top) <= bottom) {
        partial = true;
        crop.top = float(clip->top) - top;
    }
    if (float(clip->bottom) >= top && LineWhole(bottom) >= float(clip->bottom)) {
        partial = true;
        crop.bottom = bottom - float(clip->bottom) + 1.0f;
    }
    if (m_firstItem && float(clip->top) <= bottom && float(clip->bottom) >= top && (partialAllowed || !partial)) {
        float extent = 0.0f;
        if (document && document->FullWidthBackgrounds()) {
            const RKRect& frame = document->FrameRect();
            extent = float(frame.right - frame.left) - float(document->MarginLeft() + document->MarginRight()) +
                     document->ScrollOffset().x;
        }
        bool rightAligned = m_paragraph && m_paragraph->GetAlignment() == 1;
        bool translates = !chain || chain->GetKindFlags() <= 1;
        RKFloatPoint shift(0.0f, 0.0f);
        if (translates && chain)
            chain->GetTranslation(shift);
        if (translates) {
            x += shift.x;
            *y += shift.y;
        }
        float f = x;
        for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
            item->Measure();
            RKRect ink;
            float r = item->GetInkRect(ink);
            if (rightAligned && !item->GetNextInLine())
                r += float(ink.right - ink.left) - item->GetNominalWidth();
            float from = translates ? f : x;
            RKFloatRect itemCrop = crop;
            bool itemPartial = false;
            if (float(clip->left) > from && float(clip->left) < from + r) {
                itemPartial = true;
                itemCrop.left = float(clip->left) - from;
            }
            if (float(clip->right) > from && float(clip->right) < LineWhole(from + r + 0.99f)) {
                itemPartial = true;
                itemCrop.right = from + r + 1.0f - float(clip->right);
            }
            extent -= item->GetWidth();
            uint8_t cut = (partial || itemPartial) ? 1 : 0;
            if (translates)
                item->Prepare(&x, *y, *clip, itemCrop, exports, extent, cut);
            else
                item->PrepareTransformed(&x, *y, chain, *clip, itemCrop, extent, cut);
            f += item->GetWidth();
        }
    }
    *y = bottom;
    return false;
}

void RKLineItem2::DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip)
{
    for (IRKTextItem2* item = m_firstItem; item && item->IsPrepared(); item = item->GetNextInLine())
        item->DrawText(target, polygon, ignored, clip);
    ClearDirty();
}

bool RKLineItem2::DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect* clip,
                                const RKRect* band, int32_t from, int32_t to, float x, float* y, int32_t* position,
                                float extraHeight)
{
    bool lastOfText = !m_next && !(m_paragraph && m_paragraph->NextParagraph());
    float height = m_spacedAscent + extraHeight + (lastOfText ? m_descent : m_spacedDescent);
    if (!m_next && m_paragraph)
        height += m_paragraph->GetSpaceAfter();
    float cropTop = 0.0f;
    if (float(band->top) >= *y + 0.001f && float(band->top) <= *y + height)
        cropTop = float(band->top) - *y;
    if (float(band->bottom) >= *y && LineWhole(*y + height) >= float(band->bottom))
        height = float(band->bottom) - *y;

    if (m_firstItem && m_firstItem->IsPrepared()) {
        float x0 = x + m_alignOffset + LineIndent();
        IRKTextItem2* item = m_firstItem;
        if (item->GetCharacterCount() == 0) {
            x0 += item->GetWidth();
            item = item->GetNextInLine();
        }
        float start = -1.0f;
        float end = -1.0f;
        if (*position >= from)
            start = x0;
        bool updated = false;
        for (; item; item = item->GetNextInLine()) {
            int32_t n = item->GetCharacterCount();
            int32_t p0 = *position;
            *position += n;
            if (start == -1.0f && from < p0 + n) {
                item->UpdateFont(false);
                updated = true;
                start = x0 + item->GetCharacterX(from + n - *position);
            }
            if (*position >= to) {
                if (!updated)
                    item->UpdateFont(false);
                end = x0 + item->GetCharacterX(to + n - *position);
                break;
            }
            updated = false;
            x0 += item->GetNextInLine() ? item->GetWidth() : item->GetTextWidth();
        }
        if (start != -1.0f) {
            if (end == -1.0f)
                end = x0;
            RKFloatPoint reference(0.0f, 0.0f);
            if (RKPaginatedText* document = Document())
                reference = document->GetReferencePoint();
            float left = start + reference.x;
            float right = end + 3.0f + reference.x;
            float rectTop = *y + cropTop + reference.y;
            float rectBottom = *y + height + 1.0f + reference.y;
            float corners[8] = {left, rectTop, right - 1.0f, rectTop, right - 1.0f, rectBottom - 1.0f,
                                left, rectBottom - 1.0f};
            if (chain)
                chain->TransformPoints(corners, 4);
            RKPoint points[4];
            for (int i = 0; i < 4; ++i)
                points[i] = RKPoint(LineTruncToInt(corners[2 * i]), LineTruncToInt(corners[2 * i + 1]));
            RKDrawSessionScope scope(target, 1);
            if (RKGfxDC* dc = scope.Get()) {
                dc->SetClipRect(*clip);
                dc->SetBrushRGB(255, 255, 255);
                dc->SetNullPen();
                InvertSelection(dc, points, *clip);
            }
        }
    } else {
        *position += m_characterCount;
    }
    if (*position >= to)
        return true;
    *y += height;
    return false;
}

IRKTextItem2* RKLineItem2::HitTest(const RKFloatPoint* point, int32_t* position, int32_t* index, float x, float* y,
                                   bool lastParagraph, bool noFallThrough)
{
    *y += m_spacedAscent + m_spacedDescent;
    bool lastOfParagraph = !m_next;
    if (!(*y > point->y)) {
        if (!(lastParagraph && lastOfParagraph && !noFallThrough)) {
            *position += 2 * m_characterCount;
            return nullptr;
        }
    }
    x += m_alignOffset + LineIndent();
    *index = -1;
    IRKTextItem2* item = m_firstItem;
    IRKTextItem2* visited = nullptr;
    while (item && !item->CanBreak()) {
        x += item->GetWidth();
        visited = item;
        item = item->GetNextInLine();
    }
    if (item && x > point->x) {
        if (item->GetCharacterCount() != 0)
            *position += 1;
        return item;
    }
    for (; item; item = item->GetNextInLine()) {
        visited = item;
        if (IRKTextItem2* hit = item->HitTest(point->x, position, index, &x))
            return hit;
    }
    if (lastOfParagraph) {
        bool alone = m_firstItem && !m_firstItem->GetNextInLine() && m_firstItem->GetCharacterCount() == 0;
        if (!lastParagraph || alone)
            *position += 1;
    }
    return visited;
}

bool RKLineItem2::InvalidateRange(int32_t from, int32_t to, int32_t* position)
{
    float x = 0.0f;
    float start = -1.0f;
    float end = -1.0f;
    if (*position >= from)
        start = 0.0f;
    for (IRKTextItem2* item = m_firstItem; item; item = item->GetNextInLine()) {
        int32_t n = item->GetCharacterCount();
        *position += n;
        bool measured = false;
        if (start == -1.0f && from < *position) {
            item->UpdateFont(false);
            item->Measure();
            measured = true;
            start = x + item->GetCharacterX(from + n - *position);
        }
        if (*position >= to) {
            if (!measured) {
                item->UpdateFont(false);
                item->Measure();
            }
            end = x + item->GetCharacterX(to + n - *position);
            break;
        }
        x += item->GetWidth();
    }
    if (start != -1.0f) {
        if (end == -1.0f)
            end = x;
        AddDirtyRect(RKFloatRect(start - 0.5f, 0.0f, end + 0.5f, 0.0f));
    }
    return *position < to;
}

bool RKLineItem2::CollectDirtyRect(float x, float* y, RKFloatRect* out, const RKFloatRect* update)
{
    float lineBottom = *y + m_spacedAscent + m_spacedDescent;
    bool collected = false;
    RKFloatRect dirty;
    if (GetDirtyRect(dirty)) {
        *out = dirty;
        out->top += *y;
        out->bottom = lineBottom + 1.0f + dirty.bottom;
        out->left += x;
        out->right += x;
        if (m_descent > m_spacedDescent)
            out->bottom += m_descent - m_spacedDescent;
        RKPaginatedText* document = Document();
        bool partial = !document || document->GetDrawPartialLines() != 0;
        if (partial || (out->bottom <= update->bottom && out->top + 0.001f >= update->top)) {
            out->Intersect(*update);
            collected = true;
        }
    }
    *y = lineBottom;
    if (collected && m_paragraph) {
        if (!m_next)
            out->bottom += m_paragraph->GetSpaceAfter();
        if (!m_previous && m_next && !m_paragraph->PreviousParagraph())
            out->top -= m_paragraph->GetSpaceBefore();
    }
    return collected;
}
