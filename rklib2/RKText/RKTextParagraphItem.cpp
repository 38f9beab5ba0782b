#include "rklib2/RKText/RKTextParagraphItem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDC.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/RKDrawSessionScope.h"
#include "rklib2/RKText/RKTextChain.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

int32_t ParagraphTruncToInt(float v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(double(std::trunc(v)), -2147483648.0, 2147483647.0));
}

} // namespace

RKTextParagraphItem::~RKTextParagraphItem()
{
    ChainChanged();
    m_document = nullptr;
    if (m_bullet) {
        IRKTextItem2* bullet = m_bullet;
        m_bullet = nullptr;
        bullet->Release();
    }
    RKReleaseFollowing(&RKTextParagraphItem::m_next, &RKTextParagraphItem::m_previous, this);
    if (m_firstLine) {
        for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
            if (line->Paragraph() == this)
                line->SetParagraph(nullptr);
        RKLineItem2* first = m_firstLine;
        m_firstLine = nullptr;
        first->Release();
    }
    ClearMarkedRanges();
}

RKTextParagraphItem* RKTextParagraphItem::From(IRKTextParagraphItem* paragraph)
{
    return paragraph ? dynamic_cast<RKTextParagraphItem*>(paragraph) : nullptr;
}

bool RKTextParagraphItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextParagraphItem))
        return Answer(static_cast<IRKTextParagraphItem*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

namespace {

// 0 is never a document index's stamp.
std::atomic<uint64_t> g_chainStamp{1};

} // namespace

uint64_t RKTextParagraphItem::ChainStamp()
{
    return g_chainStamp.load(std::memory_order_relaxed);
}

void RKTextParagraphItem::ChainChanged()
{
    g_chainStamp.fetch_add(1, std::memory_order_relaxed);
}

void RKTextParagraphItem::HeightChanged(float delta)
{
    if (m_document && delta != 0.0f)
        m_document->ParagraphHeightChanged(this, delta);
}

void RKTextParagraphItem::MarkMayHavePrepared()
{
    if (!m_mayHavePrepared) {
        m_mayHavePrepared = 1;
        Touch();
    }
}

void RKTextParagraphItem::Touch()
{
    if (!m_touched && m_document)
        m_document->TouchParagraph(this);
}

void RKTextParagraphItem::CharactersChanged()
{
    if (m_document)
        m_document->ParagraphCharactersChanged(this);
}

void RKTextParagraphItem::AddDirtyRect(const RKFloatRect& rect)
{
    RKInvalidRect::AddDirtyRect(rect);
    Touch();
}

IRKPaginatedText* RKTextParagraphItem::GetDocument()
{
    return m_document;
}

void RKTextParagraphItem::SetDocument(IRKPaginatedText* document)
{
    m_document = RKPaginatedText::From(document);
}

bool RKTextParagraphItem::UpdateLocked() const
{
    return m_document && m_document->UpdateLocked();
}

RKLineItem2* RKTextParagraphItem::LastLine() const
{
    RKLineItem2* line = m_firstLine;
    while (line && line->NextLine())
        line = line->NextLine();
    return line;
}

RKTextParagraphItem* RKTextParagraphItem::TakeNext()
{
    ChainChanged();
    RKTextParagraphItem* next = m_next;
    m_next = nullptr;
    return next;
}

float RKTextParagraphItem::SpacingBefore() const
{
    if (!m_previous)
        return m_spaceBefore;
    float gap = m_spaceBefore - m_previous->m_spaceAfter;
    return gap > 0.0f ? gap : 0.0f;
}

float RKTextParagraphItem::BulletWidth()
{
    if (!m_bullet)
        return 0.0f;
    m_bullet->Measure();
    return m_bullet->GetWidth();
}

// ---- indents and spacing ----

void RKTextParagraphItem::SetIndents(int32_t left, int32_t right)
{
    if (left == m_leftIndent && right == m_rightIndent)
        return;
    m_leftIndent = left;
    m_rightIndent = right;
    ChainChanged();
    RefreshFrom(true);
}

void RKTextParagraphItem::SetFirstLineIndent(int32_t indent)
{
    m_lineIndent = indent;
    m_indentFirstLine = 1;
}

void RKTextParagraphItem::SetHangingIndent(int32_t indent)
{
    m_lineIndent = indent;
    m_indentFirstLine = 0;
}

void RKTextParagraphItem::SetSpaceBefore(float space)
{
    if (space == m_spaceBefore)
        return;
    float delta = (m_previous ? std::max(space, m_previous->m_spaceAfter) : space) - m_spaceBefore;
    if (m_document)
        m_document->AddVerticalExtent(&delta);
    // The text below moves: where it stood is marked as well as where it goes.
    InvalidateToEnd();
    m_spaceBefore = space;
    ChainChanged();
    RefreshFrom(false);
}

void RKTextParagraphItem::SetSpaceAfter(float space)
{
    if (space == m_spaceAfter)
        return;
    float delta = (m_next ? std::max(space, m_next->m_spaceBefore) : space) - m_spaceAfter;
    if (m_document)
        m_document->AddVerticalExtent(&delta);
    // The text below moves: where it stood is marked as well as where it goes.
    InvalidateToEnd();
    m_spaceAfter = space;
    ChainChanged();
    RefreshFrom(false);
}

void RKTextParagraphItem::SetLineSpacing(int32_t value, int32_t divisor, bool multiple)
{
    // A divisor of 0 would make every line infinitely spaced: take the value.
    float s = divisor != 0 ? float(value) / float(divisor) : float(value);
    m_spacingMultiple = multiple ? 1 : 0;
    if (multiple) {
        m_spacingAbove = s;
        m_spacingBelow = 0.0f;
    } else if (value != 0) {
        float p = s;
        if (m_document) {
            RKInterfacePtr<IRKTextFontMan> fonts;
            fonts.Attach(m_document->GetFontManager());
            if (fonts)
                p = fonts->PointsToPixels(&s);
        }
        m_spacingAbove = p * 0.8f;
        m_spacingBelow = p * 0.2f;
    } else {
        m_spacingAbove = 0.0f;
        m_spacingBelow = 0.0f;
    }
    // The spaced extents follow the new spacing at once.
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        AddHeight(line->Respace());
        line->RecomputeExtents();
    }
}

void RKTextParagraphItem::ApplyLineSpacing(float* above, float* below) const
{
    if (*above == 0.0f)
        return;
    if (m_spacingMultiple) {
        float m = m_spacingAbove;
        float b1 = *below * m;
        *above = *above - b1 * 0.2f;
        *below = b1 * 0.8f + (m - 1.0f) * *above;
    } else if (m_spacingAbove > 0.0f) {
        *above = std::max(*above, m_spacingAbove);
        *below = std::max(*below, m_spacingBelow);
    } else if (m_spacingAbove < 0.0f) {
        *above = -m_spacingAbove;
        *below = -m_spacingBelow;
    }
}

// ---- passes ----

bool RKTextParagraphItem::Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect& frame,
                                  int32_t)
{
    if (!m_firstLine) {
        RKTRACE("****** Empty Paragraph******\n");
        return false;
    }
    *y += SpacingBefore();
    float x1 = x + float(m_leftIndent);
    float bottom = float(frame.bottom);
    if (*y <= bottom && !m_bullet) {
        // Wholly above the frame, no line prepares anything: the lines are
        // passed over as their passes would move y, and the paragraph is
        // not marked as one that may hold prepared runs.
        float end = *y;
        bool shows = false;
        for (RKLineItem2* line = m_firstLine; line && (line == m_firstLine || end <= bottom) && !shows;
             line = line->NextLine()) {
            const float top = end;
            end += line->SpacedAscent();
            end = end + line->SpacedDescent();
            shows = float(frame.top) <= end && float(frame.bottom) >= top;
        }
        if (!shows) {
            *y = end + m_spaceAfter;
            return true;
        }
    }
    if (*y <= bottom) {
        MarkMayHavePrepared();
        float pen = x1 + float(GetFirstLineIndent()) + m_firstLine->GetAlignOffset();
        if (m_bullet) {
            m_bullet->Measure();
            const float baseline = *y + m_firstLine->SpacedAscent();
            if (!chain || chain->GetKindFlags() <= 1) {
                // Rendered as the line renders its items under a chain that
                // only moves: the transformed rendering sizes its mask from
                // the glyph matrix and would cut the bullet's glyphs.
                RKFloatPoint shift(0.0f, 0.0f);
                if (chain)
                    chain->GetTranslation(shift);
                float at = pen + shift.x;
                m_bullet->Prepare(&at, baseline + shift.y, frame, RKFloatRect(), nullptr, 0.0f, 0);
                pen = at - shift.x;
            } else {
                m_bullet->PrepareTransformed(&pen, baseline, chain, frame, RKFloatRect(), 0.0f, 0);
            }
        }
        m_firstLine->Prepare(pen, y, chain, &frame, nullptr);
        for (RKLineItem2* line = m_firstLine->NextLine(); line && *y <= bottom; line = line->NextLine())
            line->Prepare(x1 + float(GetOtherLinesIndent()) + line->GetAlignOffset(), y, chain, &frame, nullptr);
    }
    *y += m_spaceAfter;
    return true;
}

void RKTextParagraphItem::DrawText(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain*,
                                   const RKRect& update)
{
    if (m_bullet && m_bullet->IsPrepared() && m_firstLine && m_firstLine->GetFirstItem() &&
        m_firstLine->GetFirstItem()->IsPrepared())
        m_bullet->DrawText(target, clipOutline, 0, update);
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
        line->DrawText(target, clipOutline, 0, update);
    ClearDirty();
}

bool RKTextParagraphItem::DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain,
                                        const RKRect& update, const RKRect& frame, int32_t first, int32_t last,
                                        float x, float* y, int32_t* count)
{
    float x1 = x + float(m_leftIndent);
    float before = std::max(SpacingBefore(), 0.0f);
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        bool isFirst = line == m_firstLine;
        float lx = isFirst && m_bullet ? x1 + BulletWidth() : x1;
        if (line->DrawSelection(target, chain, &update, &frame, first, last, lx, y, count, isFirst ? before : 0.0f))
            return true;
    }
    *count += 1;
    return *count >= last;
}

std::vector<RKPoint> RKTextParagraphItem::ZigZagPoints(RKPoint a, RKPoint b)
{
    std::vector<RKPoint> points;
    if (a.y == b.y) {
        if (b.x < a.x)
            std::swap(a, b);
        points.push_back(a);
        int64_t steps = (int64_t(b.x) - a.x) / 2;
        int32_t side = 1;
        for (int64_t i = 1; i <= steps; ++i, side = -side)
            points.emplace_back(int32_t(a.x + 2 * i), a.y + side);
    } else if (a.x == b.x) {
        int32_t sign = 1;
        if (b.y < a.y) {
            std::swap(a, b);
            sign = -1;
        }
        points.push_back(a);
        int64_t steps = (int64_t(b.y) - a.y) / 2;
        int32_t side = sign;
        for (int64_t i = 1; i <= steps; ++i, side = -side)
            points.emplace_back(a.x + side, int32_t(a.y + 2 * i));
    } else {
        if (b.x < a.x)
            std::swap(a, b);
        double dx = double(b.x) - a.x;
        double dy = double(b.y) - a.y;
        double length = std::sqrt(dx * dx + dy * dy);
        double sx = 2.0 * dx / length;
        double sy = 2.0 * dy / length;
        double ox = 1.0;
        double oy = -dx / dy;
        double ol = std::sqrt(ox * ox + oy * oy);
        ox /= ol;
        oy /= ol;
        points.push_back(a);
        int64_t steps = int64_t(length / 2.0);
        double side = 1.0;
        for (int64_t i = 1; i <= steps; ++i, side = -side)
            points.emplace_back(ParagraphTruncToInt(float(a.x + sx * double(i) + side * ox)),
                                ParagraphTruncToInt(float(a.y + sy * double(i) + side * oy)));
    }
    points.push_back(b);
    return points;
}

void RKTextParagraphItem::DrawZigZag(RKGfxDC* dc, RKPoint a, RKPoint b)
{
    // Far-apart ends (untrusted values) would make millions of steps: the
    // underline never needs more than the width of a page.
    if (std::llabs(int64_t(a.x) - b.x) > 65536 || std::llabs(int64_t(a.y) - b.y) > 65536)
        return;
    std::vector<RKPoint> points = ZigZagPoints(a, b);
    dc->MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        dc->LineTo(points[i].x, points[i].y);
}

bool RKTextParagraphItem::DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                                    const RKRect& update, float x, float* y)
{
    *y += SpacingBefore();
    float x1 = x + float(m_leftIndent);
    auto lineStart = [&](RKLineItem2* line) {
        if (line == m_firstLine)
            return x1 + float(GetFirstLineIndent()) + line->GetAlignOffset() + BulletWidth();
        return x1 + float(GetOtherLinesIndent()) + line->GetAlignOffset();
    };
    if (m_marks && m_firstLine) {
        RKDrawSessionScope scope(target, 0);
        if (RKGfxDC* dc = scope.Get()) {
            dc->SetClipRect(update);
            dc->SetPen(1, RKSysColorRef(uint32_t(m_document ? m_document->MarkColour() : 255)), 0);
            bool partial = !m_document || m_document->GetDrawPartialLines() != 0;
            RKLineItem2* line = m_firstLine;
            float lineTop = *y;
            IRKTextItem2* item = line->GetFirstItem();
            float pen = lineStart(line);
            int64_t position = 0;
            for (RKTextMarkedRangeNode* mark = m_marks; mark && line; mark = mark->next) {
                // Up to the item that holds the range's start.
                while (line) {
                    if (!item) {
                        lineTop += line->SpacedHeight();
                        line = line->NextLine();
                        if (!line)
                            break;
                        item = line->GetFirstItem();
                        pen = lineStart(line);
                        continue;
                    }
                    int64_t span = 2 * int64_t(item->GetCharacterCount());
                    if (mark->start < position + span)
                        break;
                    position += span;
                    item->Measure();
                    pen += item->GetWidth();
                    item = item->GetNextInLine();
                }
                if (!line)
                    break;
                item->Measure();
                int32_t offset = int32_t(std::max<int64_t>(0, (mark->start - position) / 2));
                float startX = pen + item->GetCharacterX(offset);
                float endX;
                int32_t remaining = mark->count;
                if (item->GetCharacterCount() - offset >= remaining) {
                    endX = pen + item->GetCharacterX(offset + remaining);
                } else {
                    endX = pen + item->GetWidth();
                    remaining -= item->GetCharacterCount() - offset;
                    for (IRKTextItem2* rest = item->GetNextInLine(); rest && remaining > 0;
                         rest = rest->GetNextInLine()) {
                        rest->Measure();
                        if (rest->GetCharacterCount() >= remaining) {
                            endX += rest->GetCharacterX(remaining);
                            break;
                        }
                        endX += rest->GetWidth();
                        remaining -= rest->GetCharacterCount();
                    }
                }
                float baseline = lineTop + line->SpacedAscent();
                float underline = baseline + std::min(line->GetDescent(), line->SpacedDescent());
                bool inFrame = baseline >= float(frame.top) && baseline <= float(frame.bottom);
                bool whole = underline <= float(frame.bottom) && lineTop + 0.001f >= float(frame.top);
                if (inFrame && (partial || whole)) {
                    float points[4] = {startX, underline, endX, underline};
                    if (chain)
                        chain->TransformPoints(points, 2);
                    DrawZigZag(dc, RKPoint(ParagraphTruncToInt(points[0]), ParagraphTruncToInt(points[1])),
                               RKPoint(ParagraphTruncToInt(points[2]), ParagraphTruncToInt(points[3])));
                }
            }
        }
    }
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
        *y += line->SpacedHeight();
    *y += m_spaceAfter;
    return *y >= float(frame.bottom);
}

// ---- the chain of paragraphs ----

IRKTextParagraphItem* RKTextParagraphItem::GetNext()
{
    return m_next;
}

IRKTextParagraphItem* RKTextParagraphItem::GetPrevious()
{
    return m_previous;
}

void RKTextParagraphItem::InsertBefore(IRKTextParagraphItem* paragraphInterface)
{
    RKTextParagraphItem* paragraph = From(paragraphInterface);
    if (!paragraph || paragraph == this)
        return;
    ChainChanged();
    paragraph->m_document = m_document;
    RKTextParagraphItem* oldPrevious = m_previous;
    paragraph->m_previous = oldPrevious;
    paragraph->m_next = this;
    m_previous = paragraph;
    if (oldPrevious) {
        // The old link's reference on this paragraph moves to the new one's.
        paragraph->AddRef();
        oldPrevious->m_next = paragraph;
    } else {
        // The caller installs the new head; the new link holds this one.
        AddRef();
    }
}

void RKTextParagraphItem::InsertAfter(IRKTextParagraphItem* paragraphInterface)
{
    RKTextParagraphItem* paragraph = From(paragraphInterface);
    if (!paragraph || paragraph == this)
        return;
    ChainChanged();
    paragraph->AddRef();
    paragraph->m_document = m_document;
    paragraph->m_previous = this;
    paragraph->m_next = m_next;
    if (m_next)
        m_next->m_previous = paragraph;
    m_next = paragraph;
}

void RKTextParagraphItem::Unlink()
{
    RKTextParagraphItem* previous = m_previous;
    RKTextParagraphItem* next = m_next;
    RKPaginatedText* document = m_document;
    bool wasFirst = !previous && document && document->FirstParagraph() == this;
    ChainChanged();
    if (previous)
        previous->m_next = next;
    if (next)
        next->m_previous = previous;
    m_next = nullptr;
    m_previous = nullptr;
    m_document = nullptr;
    if (wasFirst)
        document->ReplaceFirstParagraph(next);
    else if (!previous && next)
        next->Release();
    if (previous || wasFirst)
        Release();
}

IRKLineItem2* RKTextParagraphItem::GetFirstLine()
{
    return m_firstLine;
}

void RKTextParagraphItem::SetLines(IRKLineItem2* firstInterface)
{
    RKLineItem2* first = RKLineItem2::From(firstInterface);
    if (first)
        first->AddRef();
    if (RKLineItem2* old = m_firstLine) {
        m_firstLine = nullptr;
        for (RKLineItem2* line = old; line; line = line->NextLine())
            if (line != first && line->Paragraph() == this)
                line->SetParagraph(nullptr);
            else if (line == first)
                break;
        old->Release();
    }
    HeightChanged(-m_height);
    m_height = 0.0f;
    if (m_document)
        m_document->InvalidateHeight();
    m_firstLine = first;
    for (RKLineItem2* line = first; line; line = line->NextLine()) {
        line->SetParagraph(this);
        line->Respace();
        AddHeight(line->SpacedHeight());
    }
    if (m_bullet) {
        m_bullet->SetLine(m_firstLine);
        m_bullet->Invalidate();
    }
}

IRKTextItem2* RKTextParagraphItem::HitTest(RKTextHitTest* hit, int32_t* position, int32_t* second, float x, float* y,
                                           bool lastParagraph, bool clip)
{
    *y += SpacingBefore();
    float x1 = x + float(m_leftIndent);
    RKFloatPoint point(hit->x, hit->y);
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        float lx = line == m_firstLine && m_bullet ? x1 + BulletWidth() : x1;
        IRKTextItem2* item =
            line->HitTest(&point, position, second, lx, y, lastParagraph && !line->NextLine(), clip);
        if (item) {
            if (*position == -1 && !item->GetPrevious()) {
                *position = 0;
                *second = 0;
            }
            return item;
        }
    }
    *y += m_spaceAfter;
    return nullptr;
}

void RKTextParagraphItem::InvalidateToEnd()
{
    InvalidateArea(true, 0.0f);
}

void RKTextParagraphItem::InvalidateArea(bool toEnd, float atLeast, float from)
{
    if (UpdateLocked() || !m_firstLine || !m_document)
        return;
    RKFloatRect area;
    area.left = float(m_leftIndent);
    float wrap = m_document->GetWrapWidth();
    if (wrap == -1.0f)
        area.right = m_firstLine->MeasureWidth(false);
    else if (wrap == -2.0f)
        area.right = float(m_document->GetFrameWidth());
    else
        area.right = wrap;
    // The document's index knows the top, the indents around and the
    // text's end; a paragraph outside its chain sums its own chain.
    float top = 0.0f, leftAbove = 0.0f, leftAfter = 0.0f;
    double textEnd = 0.0;
    const bool placed = m_document->ParagraphPlace(this, &top, &leftAbove, &leftAfter, &textEnd);
    if (!placed) {
        leftAbove = std::numeric_limits<float>::infinity();
        const RKTextParagraphItem* p = this;
        for (; p->m_previous; p = p->m_previous) {
            const RKTextParagraphItem* before = p->m_previous;
            top += std::max(before->m_spaceAfter, p->m_spaceBefore) + before->m_height;
            leftAbove = std::min(leftAbove, float(before->m_leftIndent));
        }
        top += p->m_spaceBefore;
    }
    area.left = std::min(area.left, leftAbove);
    area.top = top + from;
    // A band inside the paragraph leaves its own dirty area as it is.
    const bool band = !toEnd && (from > 0.0f || atLeast < m_height);
    float own = toEnd ? std::max(m_height, atLeast) : atLeast;
    RKFloatRect dirty;
    if (!band && GetDirtyRect(dirty)) {
        own = std::max(own, dirty.bottom);
        ClearDirty();
    }
    float bottom = top + from + own;
    if (toEnd && placed) {
        // What follows reaches the text's end.
        area.left = std::min(area.left, leftAfter);
        area.bottom = float(textEnd - double(m_height) + double(from) + double(own));
    } else {
        const RKTextParagraphItem* last = this;
        for (const RKTextParagraphItem* after = toEnd ? m_next : nullptr; after; after = after->m_next) {
            bottom += std::max(last->m_spaceAfter, after->m_spaceBefore) + after->m_height;
            area.left = std::min(area.left, float(after->m_leftIndent));
            last = after;
        }
        area.bottom = band ? bottom : bottom + last->m_spaceAfter;
    }
    m_document->AddDirtyRect(area);
}

int32_t RKTextParagraphItem::GetLineCount()
{
    int32_t count = 0;
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
        ++count;
    return count;
}

int32_t RKTextParagraphItem::GetCharacterCount()
{
    int32_t count = 1;
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
        count += line->GetCharacterCount();
    return count;
}

void RKTextParagraphItem::SetBullet(IRKTextItem2* bullet)
{
    if (bullet)
        bullet->AddRef();
    if (IRKTextItem2* old = m_bullet) {
        m_bullet = nullptr;
        old->InvalidateFrom(0);
        old->Release();
    }
    m_bullet = bullet;
    if (bullet) {
        bullet->SetLine(m_firstLine);
        bullet->InvalidateFrom(0);
    }
    if (m_firstLine)
        for (IRKTextItem2* item = m_firstLine->GetFirstItem(); item; item = item->GetNextInLine()) {
            item->InvalidatePrepared();
            item->InvalidateFrom(0);
        }
}

void RKTextParagraphItem::ClearDirtyMarks()
{
    bool prepared = m_mayHavePrepared && m_bullet && m_bullet->IsPrepared();
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        line->ClearDirty();
        for (IRKTextItem2* item = m_mayHavePrepared && !prepared ? line->GetFirstItem() : nullptr; item;
             item = item->GetNextInLine())
            if (item->IsPrepared()) {
                prepared = true;
                break;
            }
    }
    if (!prepared)
        m_mayHavePrepared = 0;
    ClearDirty();
}

void RKTextParagraphItem::StaleItems(bool full)
{
    if (!full && !m_mayHavePrepared)
        return;
    auto stale = [full](IRKTextItem2* item) {
        if (full)
            item->Invalidate();
        else
            item->InvalidatePrepared();
    };
    if (m_bullet)
        stale(m_bullet);
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine())
        for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine())
            stale(item);
    m_mayHavePrepared = 0;
}

void RKTextParagraphItem::RefreshFrom(bool full)
{
    if (UpdateLocked())
        return;
    // The document knows which paragraphs may hold prepared runs; a full
    // refresh re-measures every one.
    if (full || !m_document || !m_document->StalePreparedFrom(this))
        for (RKTextParagraphItem* p = this; p; p = p->m_next)
            p->StaleItems(full);
    InvalidateToEnd();
}

void RKTextParagraphItem::TakePlaceOf(IRKTextParagraphItem* oldInterface)
{
    RKTextParagraphItem* old = From(oldInterface);
    if (!old || old == this)
        return;
    auto runs = [](const RKTextParagraphItem* p) {
        std::vector<RKTextItem2*> out;
        for (RKLineItem2* line = p->m_firstLine; line; line = line->NextLine())
            for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine())
                out.push_back(dynamic_cast<RKTextItem2*>(item));
        return out;
    };
    const std::vector<RKTextItem2*> mine = runs(this), theirs = runs(old);
    const size_t n = std::min(mine.size(), theirs.size());
    std::unordered_map<const RKTextItem2*, const RKTextItem2*> kept;
    size_t head = 0;
    for (; head < n && mine[head] && theirs[head] && mine[head]->KeepRenderingOf(*theirs[head]); ++head)
        kept[mine[head]] = theirs[head];
    for (size_t tail = 1; head + tail <= n; ++tail) {
        RKTextItem2* a = mine[mine.size() - tail];
        RKTextItem2* b = theirs[theirs.size() - tail];
        if (!a || !b || !a->KeepRenderingOf(*b))
            break;
        kept[a] = b;
    }
    // What is drawn again: the whole of both, unless the lines stand as
    // before, when only those that differ (with any ink they overhang).
    const float whole = std::max(m_height, old->m_height);
    if (m_height != old->m_height || m_bullet || old->m_bullet || GetLineCount() != old->GetLineCount()) {
        InvalidateArea(false, whole);
        return;
    }
    auto same = [&kept](RKLineItem2* a, RKLineItem2* b) {
        if (a->GetAscent() != b->GetAscent() || a->GetDescent() != b->GetDescent() ||
            a->SpacedAscent() != b->SpacedAscent() || a->SpacedDescent() != b->SpacedDescent() ||
            a->GetAlignOffset() != b->GetAlignOffset())
            return false;
        IRKTextItem2* i = a->GetFirstItem();
        IRKTextItem2* j = b->GetFirstItem();
        for (; i && j; i = i->GetNextInLine(), j = j->GetNextInLine()) {
            auto* run = dynamic_cast<RKTextItem2*>(i);
            auto found = kept.find(run);
            if (!run || found == kept.end() || found->second != j || i->GetWidth() != j->GetWidth() ||
                !run->PaintsLike(*found->second))
                return false;
        }
        return !i && !j;
    };
    // What building marked (nothing of it shown yet) gives way to that.
    ClearDirty();
    float y = 0.0f, from = whole, to = 0.0f;
    for (RKLineItem2 *a = m_firstLine, *b = old->m_firstLine; a && b; a = a->NextLine(), b = b->NextLine()) {
        const float h = a->SpacedHeight();
        if (same(a, b)) {
            a->ClearDirty();
        } else {
            const float over = std::max({0.0f, a->GetAscent() - a->SpacedAscent(), b->GetAscent() - b->SpacedAscent()});
            const float under =
                std::max({0.0f, a->GetDescent() - a->SpacedDescent(), b->GetDescent() - b->SpacedDescent()});
            from = std::min(from, y - over - 1.0f);
            to = std::max(to, y + h + under + 1.0f);
        }
        y += h;
    }
    if (to > from)
        InvalidateArea(false, to - from, from);
}

float RKTextParagraphItem::GetAvailableWidth(IRKLineItem2* lineInterface, bool useFrame)
{
    if (!m_document)
        return -1.0f;
    float width = m_document->GetWrapWidth();
    if ((width == -1.0f || width == -2.0f) && useFrame)
        width = float(m_document->GetFrameWidth());
    if (width == -1.0f || width == -2.0f)
        return width;
    width -= float(m_document->GetHorizontalMargins()) + float(m_leftIndent) + float(m_rightIndent);
    RKLineItem2* line = RKLineItem2::From(lineInterface);
    if (!line || !line->PreviousLine()) {
        width -= float(GetFirstLineIndent());
        width -= BulletWidth();
    } else {
        width -= float(GetOtherLinesIndent());
    }
    return width;
}

bool RKTextParagraphItem::CollectDirtyRect(float x, float* y, RKFloatRect* rect, const RKFloatRect& clip)
{
    *y += SpacingBefore();
    float x1 = x + float(m_leftIndent);
    RKFloatRect dirty;
    if (GetDirtyRect(dirty))
        rect->Union(dirty.Offset(x1, *y), true);
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        if (!(*y <= clip.bottom))
            continue;
        float lx;
        if (line == m_firstLine)
            lx = x1 + (m_indentFirstLine ? float(m_lineIndent) : 0.0f) + line->GetAlignOffset() +
                 (m_bullet ? m_bullet->GetTextWidth() : 0.0f);
        else
            lx = x1 + (m_indentFirstLine ? 0.0f : float(m_lineIndent)) + line->GetAlignOffset();
        RKFloatRect out;
        if (line->CollectDirtyRect(lx, y, &out, &clip))
            rect->Union(out, true);
    }
    *y += m_spaceAfter;
    return rect->Width() != 0.0f;
}

bool RKTextParagraphItem::InvalidateCharacters(int32_t first, int32_t last, int32_t* count)
{
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        // A line wholly before the range marks nothing: counted, not walked.
        if (int64_t(*count) + line->GetCharacterCount() < first) {
            *count += line->GetCharacterCount();
            continue;
        }
        if (!line->InvalidateRange(first, last, count))
            return false;
    }
    *count += 1;
    return *count < last;
}

void RKTextParagraphItem::AlignLines(IRKLineItem2* from, IRKLineItem2* to)
{
    RKLineItem2* end = RKLineItem2::From(to);
    for (RKLineItem2* line = from ? RKLineItem2::From(from) : m_firstLine; line && line != end;
         line = line->NextLine())
        line->Align(line->NextLine() != nullptr);
}

// ---- marked ranges ----

void RKTextParagraphItem::MarkRangeDirty(int32_t start, int32_t count)
{
    if (UpdateLocked())
        return;
    int32_t character = int32_t((int64_t(start) + 1) / 2);
    int32_t position = 0;
    for (RKLineItem2* line = m_firstLine; line; line = line->NextLine()) {
        if (character < position + line->GetCharacterCount() || !line->NextLine()) {
            int32_t running = position;
            line->InvalidateRange(character, int32_t(std::min<int64_t>(int64_t(character) + count, INT32_MAX)),
                                  &running);
            return;
        }
        position += line->GetCharacterCount();
    }
}

void RKTextParagraphItem::AddMarkedRange(int32_t start, int32_t count)
{
    int64_t end = int64_t(start) + 2 * int64_t(count);
    auto* node = new RKTextMarkedRangeNode{start, count, nullptr};
    bool kept = true;
    if (!m_marks || start < m_marks->start) {
        if (m_marks && m_marks->start < end) {
            RKTextMarkedRangeNode* gone = m_marks;
            m_marks = gone->next;
            delete gone;
        }
        node->next = m_marks;
        m_marks = node;
    } else {
        RKTextMarkedRangeNode* previous = nullptr;
        RKTextMarkedRangeNode* at = m_marks;
        bool same = false;
        for (RKTextMarkedRangeNode* n = m_marks; n; n = n->next)
            if (n->start == start)
                same = true;
        if (same) {
            delete node;
            kept = false;
        } else {
            // The first later range that overlaps is replaced; else the new
            // one goes in front of the first range after it.
            for (; at && at->start <= start; at = at->next)
                previous = at;
            if (at && at->start < end) {
                node->next = at->next;
                delete at;
            } else {
                node->next = at;
            }
            previous->next = node;
        }
    }
    (void)kept;
    MarkRangeDirty(start, count);
}

void RKTextParagraphItem::AdjustMarkedRanges(int32_t position, int32_t inserted, int32_t deleted)
{
    int64_t m = std::max(inserted, deleted);
    int64_t limit = int64_t(position) + 2 * m;
    int64_t shift = 2 * (int64_t(inserted) - deleted);
    RKTextMarkedRangeNode** link = &m_marks;
    while (*link) {
        RKTextMarkedRangeNode* node = *link;
        if (node->start > limit) {
            node->start = int32_t(std::clamp<int64_t>(node->start + shift, INT32_MIN, INT32_MAX));
        } else if (int64_t(node->start) + 2 * int64_t(node->count) > position) {
            *link = node->next;
            MarkRangeDirty(node->start, node->count);
            delete node;
            continue;
        }
        link = &node->next;
    }
    int64_t lastStart = 2 * int64_t(GetCharacterCount()) - 1;
    for (;;) {
        RKTextMarkedRangeNode** lastLink = nullptr;
        for (RKTextMarkedRangeNode** l = &m_marks; *l; l = &(*l)->next)
            lastLink = l;
        if (!lastLink || (*lastLink)->start <= lastStart)
            break;
        RKTextMarkedRangeNode* node = *lastLink;
        *lastLink = nullptr;
        MarkRangeDirty(node->start, node->count);
        delete node;
    }
}

int32_t RKTextParagraphItem::GetNextMarkedRange(RKTextMarkedRangePosition* position, int32_t* start, int32_t* count)
{
    RKTextMarkedRangeNode* node = position ? *position : nullptr;
    if (!node)
        return 0;
    if (start)
        *start = node->start;
    if (count)
        *count = node->count;
    *position = node->next;
    return node->count;
}

int32_t RKTextParagraphItem::GetMarkedRangeCount()
{
    int32_t n = 0;
    for (RKTextMarkedRangeNode* node = m_marks; node; node = node->next)
        ++n;
    return n;
}

void RKTextParagraphItem::GetMarkedRangeAt(int32_t index, int32_t* start, int32_t* count)
{
    RKTextMarkedRangeNode* node = m_marks;
    for (int32_t i = 0; node && i < index; ++i)
        node = node->next;
    if (!node || index < 0)
        return;
    if (start)
        *start = node->start;
    if (count)
        *count = node->count;
}

void RKTextParagraphItem::ClearMarkedRanges()
{
    while (m_marks) {
        RKTextMarkedRangeNode* next = m_marks->next;
        delete m_marks;
        m_marks = next;
    }
    m_marksChecked = 0;
}

void RKTextParagraphItem::RemoveMarkedRange(RKTextMarkedRangePosition position)
{
    for (RKTextMarkedRangeNode** link = &m_marks; *link; link = &(*link)->next)
        if (*link == position) {
            RKTextMarkedRangeNode* node = *link;
            *link = node->next;
            MarkRangeDirty(node->start, node->count);
            delete node;
            return;
        }
}

// ---- heights and tabs ----

float RKTextParagraphItem::GetOuterHeight()
{
    return m_height + SpacingBefore() + m_spaceAfter;
}

void RKTextParagraphItem::AddHeight(float delta)
{
    m_height += delta;
    HeightChanged(delta);
    if (m_document)
        m_document->InvalidateHeight();
}

RKTextTab* RKTextParagraphItem::FindTabStop(float* x)
{
    return m_tabs.FindNextTab(x);
}

float RKTextParagraphItem::GetNextTabStop(float x)
{
    FindTabStop(&x);
    return x;
}

void RKTextParagraphItem::SetDefaultTabWidth(float width)
{
    if (width != m_tabs.GetDefaultWidth())
        m_tabs.SetDefaultWidth(width);
}

void RKTextParagraphItem::AddTab(float position, int32_t kind)
{
    auto* tab = new RKTextTab();
    tab->SetPosition(position);
    tab->SetKind(kind);
    m_tabs.AddTab(&tab);
}
