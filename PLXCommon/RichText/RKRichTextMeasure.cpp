// The caret and selection on the laid-out text: points to positions and
// positions to rectangles, line starts and ends, vertical moves that keep
// the caret's horizontal place, and line and paragraph measures, all from
// the engine's paragraphs, lines and items.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKRect.h"

namespace {

int32_t MeasureClamp(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The line before (or after) the line, across paragraphs.
IRKLineItem2* MeasureNeighbourLine(IRKLineItem2* line, bool up, bool* crossed)
{
    *crossed = false;
    if (IRKLineItem2* near = up ? line->GetPreviousLine() : line->GetNextLine())
        return near;
    IRKTextParagraphItem* p = line->GetParagraph();
    for (p = p ? (up ? p->GetPrevious() : p->GetNext()) : nullptr; p; p = up ? p->GetPrevious() : p->GetNext()) {
        IRKLineItem2* l = p->GetFirstLine();
        if (up)
            while (l && l->GetNextLine())
                l = l->GetNextLine();
        if (l) {
            *crossed = true;
            return l;
        }
    }
    return nullptr;
}

} // namespace

int32_t RKRichText::PositionFromCoordinates(float x, float y) const
{
    if (!m_engine)
        return 0;
    int32_t position = -1, second = -1;
    RKTextHitTest hit;
    hit.x = x;
    hit.y = y;
    hit.position = &position;
    hit.second = &second;
    m_engine->HitTest(&hit);
    if (position < 0) {
        const int64_t n = GetTextLength();
        return n > 0 ? MeasureClamp(2 * n - 1) : 0;
    }
    return position;
}

int32_t RKRichText::HitTestPoint(int32_t x, int32_t y, bool* onText, int32_t* result) const
{
    int32_t position = -1, second = -1;
    IRKTextItem2* item = nullptr;
    if (m_engine) {
        RKTextHitTest hit;
        hit.x = float(x);
        hit.y = float(y);
        hit.position = &position;
        hit.second = &second;
        hit.clip = 1;
        item = m_engine->HitTest(&hit);
    }
    if (onText)
        *onText = item != nullptr;
    if (result)
        *result = second;
    return position;
}

int32_t RKRichText::SetAnchorAtPoint(int32_t x, int32_t y)
{
    const int32_t p = std::max(PositionFromCoordinates(float(x), float(y)), 0);
    RKRichTextSelection s = Selection();
    ForgetCaretPoint();
    if (s.IsValid())
        s.SetAnchor(p);
    return p;
}

int32_t RKRichText::ExtendSelectionToPoint(int32_t x, int32_t y)
{
    const int32_t p = std::max(PositionFromCoordinates(float(x), float(y)), 0);
    RKRichTextSelection s = Selection();
    ForgetCaretPoint();
    if (!s.IsValid())
        return p;
    s.ExtendSelection(p);
    OnSelectionChanged();
    if (!s.IsUpdateLocked())
        OnDisplayChanged();
    return p;
}

void RKRichText::GetCharacterRect(RKFloatRect* out, int32_t position, bool fullHeight, bool withWidth) const
{
    if (!out)
        return;
    if (!m_engine) {
        *out = RKFloatRect();
        return;
    }
    // The engine names its full-height box by its zero-descent flag.
    m_engine->GetCaretRect(position, out, fullHeight, withWidth);
}

float RKRichText::GetLayoutHeight()
{
    if (!m_engine)
        return 0.0f;
    if (!m_layoutValid)
        RebuildLayout();
    return m_engine->GetTextHeight();
}

void RKRichText::GetLayoutOrigin(RKFloatPoint* out) const
{
    if (!out)
        return;
    RKRect frame;
    if (m_engine)
        m_engine->GetFrameRect(&frame);
    *out = RKFloatPoint{float(frame.left), float(frame.top)};
}

// The engine item at the position (and its start), when it is on a line.
static IRKTextItem2* MeasureItemOnLine(IRKPaginatedText* engine, const int32_t* p, int32_t* start)
{
    IRKTextItem2* item = engine && p ? engine->FindItemAtPosition(*p, start) : nullptr;
    return item && item->GetLine() ? item : nullptr;
}

bool RKRichText::LineStart(int32_t* p) const
{
    int32_t start = 0;
    IRKTextItem2* item = MeasureItemOnLine(m_engine.Get(), p, &start);
    if (!item)
        return false;
    int64_t at = start;
    for (IRKTextItem2* before = item->GetPreviousInLine(); before; before = before->GetPreviousInLine())
        at -= 2 * int64_t(before->GetCharacterCount());
    *p = MeasureClamp(at);
    return true;
}

bool RKRichText::LineEnd(int32_t* p) const
{
    int32_t start = 0;
    IRKTextItem2* item = MeasureItemOnLine(m_engine.Get(), p, &start);
    if (!item)
        return false;
    int64_t at = int64_t(start) - 1;
    for (IRKTextItem2* i = item; i; i = i->GetNextInLine())
        at += 2 * int64_t(i->GetCharacterCount());
    *p = MeasureClamp(at);
    return true;
}

RKFloatPoint RKRichText::RememberedCaretPoint(int32_t position, bool middle)
{
    if (!m_hasCaretPoint) {
        RKFloatRect r;
        GetCharacterRect(&r, position, false, false);
        RKFloatPoint origin;
        GetLayoutOrigin(&origin);
        m_caretPointX = r.left + origin.x;
        m_caretPointY = (middle ? (r.top + r.bottom) * 0.5f : r.bottom) + origin.y;
        m_hasCaretPoint = true;
    }
    return RKFloatPoint{m_caretPointX, m_caretPointY};
}

bool RKRichText::MoveLine(int32_t* p, bool up)
{
    int32_t start = 0;
    IRKTextItem2* item = MeasureItemOnLine(m_engine.Get(), p, &start);
    IRKLineItem2* line = item ? item->GetLine() : nullptr;
    if (!line)
        return false;
    bool crossed = false;
    IRKLineItem2* other = MeasureNeighbourLine(line, up, &crossed);
    if (!other)
        return false;
    IRKLineItem2* upper = up ? other : line;
    IRKLineItem2* lower = up ? line : other;
    // Baseline to baseline: the lower line's ascent and the upper one's descent
    // (a depth below the baseline), and the paragraphs' spacing between them.
    float distance = lower->GetAscent() + std::fabs(upper->GetDescent());
    if (crossed) {
        IRKTextParagraphItem* above = upper->GetParagraph();
        IRKTextParagraphItem* below = lower->GetParagraph();
        distance += std::max(above ? above->GetSpaceAfter() : 0.0f, below ? below->GetSpaceBefore() : 0.0f);
    }
    RememberedCaretPoint(*p, true);
    m_caretPointY += up ? -distance : distance;
    RKFloatPoint origin;
    GetLayoutOrigin(&origin);
    *p = PositionFromCoordinates(m_caretPointX - origin.x, m_caretPointY - origin.y);
    return true;
}

bool RKRichText::MoveLineUp(int32_t* p)
{
    return MoveLine(p, true);
}

bool RKRichText::MoveLineDown(int32_t* p)
{
    return MoveLine(p, false);
}

int32_t RKRichText::MoveByOffset(RKFloatPoint offset)
{
    int32_t caret = 0;
    if (!HasCaret() || !GetCaret(&caret))
        GetSelectionMovingEnd(&caret);
    RememberedCaretPoint(caret, false);
    m_caretPointX += offset.x;
    m_caretPointY += offset.y;
    RKFloatPoint origin;
    GetLayoutOrigin(&origin);
    return PositionFromCoordinates(m_caretPointX - origin.x, m_caretPointY - origin.y);
}

int32_t RKRichText::GetLineCount() const
{
    int32_t lines = 0;
    if (m_engine)
        for (IRKTextParagraphItem* p = m_engine->GetFirstParagraph(); p; p = p->GetNext())
            lines += p->GetLineCount();
    return std::max(lines, 1);
}

int32_t RKRichText::LineFromPosition(int32_t position) const
{
    if (!m_engine || (position == -1 && !GetCaret(&position)))
        return -1;
    int64_t r = -1;
    int32_t line = 0;
    for (IRKTextParagraphItem* p = m_engine->GetFirstParagraph(); p; p = p->GetNext()) {
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine()) {
            for (IRKTextItem2* item = l->GetFirstItem(); item; item = item->GetNextInLine()) {
                r += 2 * int64_t(item->GetCharacterCount());
                if (r >= position)
                    return line;
            }
            ++line;
        }
        r += 2;
        if (r >= position)
            return std::max(line - 1, 0);
    }
    return -1;
}

void RKRichText::GetParagraphRect(int32_t n, RKFloatRect* out) const
{
    if (!out)
        return;
    std::u16string text;
    GetPlainText(text);
    if (text == u"\n") {
        *out = RKFloatRect();
        return;
    }
    int32_t paragraph = 0;
    bool first = true;
    for (size_t i = 0; i < text.size() && paragraph <= n; ++i) {
        if (paragraph == n) {
            RKFloatRect r;
            GetCharacterRect(&r, MeasureClamp(2 * int64_t(i)), true, false);
            if (first)
                *out = r;
            else
                out->Union(r);
            first = false;
        }
        if (text[i] == u'\n')
            ++paragraph;
    }
}
