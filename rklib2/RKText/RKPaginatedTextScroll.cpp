// The document's scroll operations, line and paragraph extents and the caret
// rectangle. Scroll y is measured from the top of the text column: 0 is the
// top of the first paragraph's space before.
#include <algorithm>
#include <cmath>
#include <functional>

#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextParagraphItem.h"

namespace {

// Visits every line with its top: with spacing the paragraphs' collapsed
// gaps count, without it only the line heights. The visitor answers true to stop.
void RKScrollWalkLines(RKTextParagraphItem* first, bool withSpacing, float start,
                       const std::function<bool(RKLineItem2*, float)>& visit)
{
    float y = start;
    for (RKTextParagraphItem* p = first; p; p = p->NextParagraph()) {
        if (withSpacing)
            y += p->SpacingBefore();
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine()) {
            if (visit(line, y))
                return;
            y += line->SpacedHeight();
        }
        if (withSpacing)
            y += p->GetSpaceAfter();
    }
}

// A paragraph counts as empty when its first line's first item holds no
// characters and stands alone.
bool RKScrollParagraphHasText(RKTextParagraphItem* p)
{
    RKLineItem2* line = p->FirstLine();
    IRKTextItem2* item = line ? line->GetFirstItem() : nullptr;
    return item && (item->GetCharacterCount() != 0 || item->GetNextInLine());
}

float RKScrollLinesHeight(RKTextParagraphItem* p)
{
    float h = 0.0f;
    for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
        h += line->SpacedHeight();
    return h;
}

float RKScrollFirstLineHeight(RKTextParagraphItem* p)
{
    return p->FirstLine() ? p->FirstLine()->SpacedHeight() : 0.0f;
}

// The gap in front of a paragraph: the larger of its space before and the
// previous paragraph's space after.
float RKScrollGapBefore(RKTextParagraphItem* p)
{
    RKTextParagraphItem* previous = p->PreviousParagraph();
    return previous ? std::max(p->GetSpaceBefore(), previous->GetSpaceAfter()) : p->GetSpaceBefore();
}

int64_t RKScrollWhole(float v)
{
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(double(v), -9.0e18, 9.0e18));
}

} // namespace

bool RKPaginatedText::StoreScrollY(float y)
{
    if (y == m_scrollOffset.y)
        return false;
    InvalidateAll();
    m_scrollOffset.y = y;
    Refresh(false);
    return true;
}

IRKTextItem2* RKPaginatedText::ItemAt(int32_t position, int32_t* offset, float* xInLine)
{
    int32_t start = 0;
    IRKTextItem2* item = FindItemAtPosition(position, &start);
    if (!item)
        return nullptr;
    int32_t c = int32_t((int64_t(position) - start + 1) / 2);
    item->Measure();
    float x = c ? item->GetCharacterX(c) : 0.0f;
    for (IRKTextItem2* before = item->GetPreviousInLine(); before; before = before->GetPreviousInLine()) {
        before->Measure();
        x += before->GetWidth();
    }
    if (offset)
        *offset = c;
    if (xInLine)
        *xInLine = x;
    return item;
}

float RKPaginatedText::GetParagraphAscent(int32_t index)
{
    int32_t i = 0;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph(), ++i)
        if (i == index)
            return p->FirstLine() ? p->FirstLine()->SpacedAscent() : 0.0f;
    return 0.0f;
}

int32_t RKPaginatedText::GetTopLineIndex(uint8_t* exact)
{
    int32_t found = -1;
    int32_t index = 0;
    float top = 0.0f;
    RKScrollWalkLines(m_firstParagraph, false, float(m_marginTop) + m_verticalOffset, [&](RKLineItem2*, float y) {
        if (y >= m_scrollOffset.y) {
            found = index;
            top = y;
            return true;
        }
        ++index;
        return false;
    });
    if (found < 0) {
        if (exact)
            *exact = 1;
        return 0;
    }
    if (exact)
        *exact = RKScrollWhole(top) == RKScrollWhole(m_scrollOffset.y) ? 1 : 0;
    return found;
}

void RKPaginatedText::GetCaretRect(int32_t position, RKFloatRect* rect, bool zeroDescent, bool withWidth)
{
    int32_t start = 0;
    IRKTextItem2* item = FindItemAtPosition(position, &start);
    if (!item) {
        *rect = RKFloatRect();
        return;
    }
    while (item && !item->CanBreak())
        item = item->GetNext();
    if (!item)
        return;
    RKLineItem2* line = RKLineItem2::From(item->GetLine());
    RKTextParagraphItem* paragraph = line ? line->Paragraph() : nullptr;
    if (!line || !paragraph)
        return;
    item->Measure();
    float a = item->GetAscent();
    float d = item->GetDescent();
    float below;
    float height;
    if (zeroDescent) {
        below = 0.0f;
        height = a;
    } else {
        below = -d;
        int16_t mode = item->GetBaselineMode();
        if (mode == 2) {
            below = -d - a * 0.5f;
            height = a / 1.5f - d;
        } else if (mode == 1) {
            height = a + (-d / 1.5f) * 0.5f;
        } else {
            height = a - d;
        }
        height *= 0.9f;
    }
    int32_t c = int32_t((int64_t(position) - start + 1) / 2);
    float left = float(m_marginLeft);
    if (c != 0)
        left += item->GetCharacterX(c);
    for (IRKTextItem2* before = item->GetPreviousInLine(); before; before = before->GetPreviousInLine()) {
        before->Measure();
        left += before->GetWidth();
    }
    left += line->GetStartX() - m_scrollOffset.x;
    if (!line->PreviousLine())
        if (IRKTextItem2* bullet = paragraph->GetBullet()) {
            bullet->Measure();
            left += bullet->GetWidth();
        }
    float right = left;
    if (withWidth) {
        // The following character's caret x, measured like this one's (the
        // margin counted once).
        int32_t next = int32_t((int64_t(position) - start + 2) / 2);
        float here = c != 0 ? item->GetCharacterX(c) : 0.0f;
        float there = next != 0 ? item->GetCharacterX(next) : 0.0f;
        right = left + std::max(there - here, 0.0f);
    }
    float bottom = below + line->SpacedAscent() + float(m_marginTop) - m_scrollOffset.y + m_verticalOffset;
    for (RKLineItem2* earlier = line->PreviousLine(); earlier; earlier = earlier->PreviousLine())
        bottom += earlier->SpacedHeight();
    bottom += paragraph->SpacingBefore();
    for (RKTextParagraphItem* p = paragraph->PreviousParagraph(); p; p = p->PreviousParagraph())
        bottom += p->GetOuterHeight();
    *rect = RKFloatRect(left, bottom - height, right, bottom);
}

bool RKPaginatedText::ScrollUpLines(int32_t count)
{
    RKLineItem2* from = nullptr;
    float y = 0.0f;
    float end = 0.0f;
    RKScrollWalkLines(m_firstParagraph, true, 0.0f, [&](RKLineItem2* line, float top) {
        end = top + line->SpacedHeight();
        if (top + 0.0001f >= m_scrollOffset.y) {
            from = line;
            y = top;
            return true;
        }
        return false;
    });
    if (!m_firstParagraph || !m_firstParagraph->FirstLine())
        return false;
    RKLineItem2* line = from;
    if (!line) {
        // Scrolled past the last line: the first step lands on it.
        line = m_firstParagraph->LastLine();
        for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph())
            if (p->FirstLine())
                line = p->LastLine();
        y = end - line->SpacedHeight();
        --count;
    }
    for (; count > 0; --count) {
        RKLineItem2* previous = RKLineItem2::From(line->GetPreviousLineInText());
        if (!previous)
            break;
        if (previous->Paragraph() != line->Paragraph() && previous->Paragraph() && line->Paragraph())
            y -= std::max(previous->Paragraph()->GetSpaceAfter(), line->Paragraph()->GetSpaceBefore());
        y -= previous->SpacedHeight();
        line = previous;
    }
    return StoreScrollY(y);
}

bool RKPaginatedText::ScrollDownLines(int32_t count, float visibleHeight)
{
    const float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
    const float h = GetTextHeight();
    bool result = false;
    bool ended = false;
    RKScrollWalkLines(m_firstParagraph, true, 0.0f, [&](RKLineItem2*, float y) {
        if (y + v >= h) {
            result = m_scrollOffset.y < h - v ? StoreScrollY(h - v) || true : false;
            ended = true;
            return true;
        }
        if (y + 0.0001f >= m_scrollOffset.y) {
            StoreScrollY(y);
            if (count == 0) {
                result = true;
                ended = true;
                return true;
            }
            --count;
        }
        return false;
    });
    if (!ended)
        result = m_firstParagraph != nullptr && m_firstParagraph->FirstLine() != nullptr;
    return result;
}

bool RKPaginatedText::ScrollToParagraphStart()
{
    float y = 0.0f;
    float start = 0.0f;
    bool seenText = false;
    float lastAfter = 0.0f;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        if (RKScrollParagraphHasText(p)) {
            start = y;
            float gap = seenText ? std::max(p->GetSpaceBefore(), lastAfter) : 0.0f;
            y += RKScrollLinesHeight(p) + gap;
            lastAfter = p->GetSpaceAfter();
            seenText = true;
        } else {
            y += RKScrollFirstLineHeight(p);
        }
        if (y >= m_scrollOffset.y) {
            StoreScrollY(start);
            return true;
        }
    }
    return false;
}

bool RKPaginatedText::ScrollToNextParagraph(float visibleHeight)
{
    const float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
    const float h = GetTextHeight();
    float y = 0.0f;
    RKTextParagraphItem* current = nullptr;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        y += RKScrollLinesHeight(p);
        if (y > m_scrollOffset.y) {
            current = p;
            break;
        }
        y += RKScrollGapBefore(p);
    }
    if (!current)
        return false;
    for (RKTextParagraphItem* p = current->NextParagraph(); p; p = p->NextParagraph()) {
        y += RKScrollGapBefore(p->PreviousParagraph());
        if (RKScrollParagraphHasText(p))
            break;
        y += RKScrollFirstLineHeight(p);
    }
    float target = y;
    if (!m_paragraphPaging) {
        if (target + v > h)
            target = h - v;
        if (target == m_scrollOffset.y || target < 0.0f)
            return false;
    } else if (RKScrollWhole(target) == RKScrollWhole(h)) {
        return false;
    }
    StoreScrollY(target);
    return true;
}

bool RKPaginatedText::PageUp(float visibleHeight)
{
    const float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
    bool found = false;
    float target = 0.0f;
    RKScrollWalkLines(m_firstParagraph, false, 0.0f, [&](RKLineItem2*, float top) {
        if (top > m_scrollOffset.y - v) {
            target = top;
            found = true;
            return true;
        }
        return false;
    });
    return found && StoreScrollY(target);
}

bool RKPaginatedText::PageDown(float visibleHeight)
{
    const float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
    const float h = GetTextHeight();
    bool found = false;
    float target = 0.0f;
    RKScrollWalkLines(m_firstParagraph, false, 0.0f, [&](RKLineItem2* line, float top) {
        if (top + line->SpacedHeight() > m_scrollOffset.y + v) {
            target = std::min(top, h - v);
            found = true;
            return true;
        }
        return false;
    });
    return found && StoreScrollY(target);
}

bool RKPaginatedText::ScrollToLine(int32_t index, float visibleHeight)
{
    if (m_paragraphPaging)
        return false;
    const float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
    const float h = GetTextHeight();
    bool found = false;
    float target = 0.0f;
    int32_t i = 0;
    RKScrollWalkLines(m_firstParagraph, false, 0.0f, [&](RKLineItem2*, float top) {
        if (top + v > h) {
            target = h - v;
            found = true;
            return true;
        }
        if (i++ == index) {
            target = top;
            found = true;
            return true;
        }
        return false;
    });
    return found && StoreScrollY(target);
}

bool RKPaginatedText::ScrollIntoView(int32_t position, float visibleHeight, float visibleWidth)
{
    if (m_paragraphPaging)
        return false;
    int32_t offset = 0;
    float x = 0.0f;
    IRKTextItem2* item = ItemAt(position, &offset, &x);
    if (!item)
        return false;
    RKLineItem2* line = RKLineItem2::From(item->GetLine());
    RKTextParagraphItem* paragraph = line ? line->Paragraph() : nullptr;
    bool changed = false;
    auto moveY = [&](float y) {
        if (y == m_scrollOffset.y)
            return;
        InvalidateAll();
        m_scrollOffset.y = y;
        changed = true;
    };
    const float wrap = m_extent.x;
    if (wrap != -1.0f) {
        if (m_scrollOffset.x != 0.0f) {
            m_scrollOffset.x = 0.0f;
            changed = true;
        }
        float v = visibleHeight - float(m_marginTop) - float(m_marginBottom);
        const float h = GetTextHeight();
        if (v > h) {
            moveY(0.0f);
        } else if (line && paragraph) {
            float u = line->SpacedHeight();
            if (!line->PreviousLine())
                u += paragraph->GetSpaceBefore();
            if (!line->NextLine())
                u += paragraph->GetSpaceAfter();
            float b = 0.0f;
            RKScrollWalkLines(m_firstParagraph, true, 0.0f, [&](RKLineItem2* l, float top) {
                if (l != line)
                    return false;
                b = top + l->SpacedHeight();
                return true;
            });
            if (!line->NextLine())
                b += paragraph->GetSpaceAfter();
            v = std::max(v, u);
            float y = m_scrollOffset.y;
            if (y + v < b)
                y = b - v;
            else if (y > b - u)
                y = b - u;
            if (y + v > h)
                y = h - v;
            moveY(y);
        }
    }
    int32_t alignment = m_firstParagraph ? m_firstParagraph->GetAlignment() : 0;
    if (wrap < 0.0f && (alignment == 0 || alignment == 4 || alignment == 5)) {
        if (wrap == -1.0f && m_scrollOffset.y != 0.0f) {
            m_scrollOffset.y = 0.0f;
            changed = true;
        }
        const float w = visibleWidth - float(m_marginLeft) - float(m_marginRight);
        auto moveX = [&](float nx) {
            if (nx == m_scrollOffset.x)
                return;
            InvalidateAll();
            m_scrollOffset.x = nx;
            changed = true;
        };
        if (w >= x)
            moveX(0.0f);
        else if (w > 0.0f && x > m_scrollOffset.x + w)
            moveX(x - w);
        else if (x < m_scrollOffset.x)
            moveX(x);
    }
    if (changed)
        Refresh(false);
    return changed;
}
