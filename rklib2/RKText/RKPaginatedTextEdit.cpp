// Editing the document's chains: cutting a line at an edit point, deleting
// characters across items, lines and paragraph ends, removing what an edit
// emptied, and numbering the numbered bullets.
#include <cmath>

#include "rklib2/RKText/IRKBulletItem.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextParagraphItem.h"

namespace {

int32_t RKEditChainCount(IRKTextItem2* first)
{
    int64_t n = 0;
    for (IRKTextItem2* item = first; item; item = item->GetNextInLine())
        n += item->GetCharacterCount();
    return int32_t(n);
}

// Cuts the items after `item` off its line; the chain carries the reference
// the line's chain held.
IRKTextItem2* RKEditCutAfter(IRKTextItem2* item, RKLineItem2* line)
{
    IRKTextItem2* next = item->GetNextInLine();
    if (!next)
        return nullptr;
    int32_t count = RKEditChainCount(next);
    next->MoveToLine(nullptr);
    if (line)
        line->AddCharacterCount(-count);
    return next;
}

// Cuts the lines after `line` off its paragraph and hands them to the caller.
void RKEditCutFollowingLines(RKLineItem2* line, IRKLineItem2** followingLine)
{
    RKLineItem2* next = line ? line->NextLine() : nullptr;
    if (!next)
        return;
    next->MoveToParagraph(nullptr);
    if (followingLine)
        *followingLine = next;
    else
        next->Release();
}

bool RKEditVariableId(IRKTextItem2* item, int32_t* id)
{
    IRKVariableItem* variable = nullptr;
    if (!item || !RKQueryInterface(item, IID_IRKVariableItem, &variable))
        return false;
    *id = variable->GetVariableId();
    variable->Release();
    return true;
}

} // namespace

void RKPaginatedText::RemoveIfEmpty(IRKTextItem2* item)
{
    if (!item || item->GetCharacterCount() != 0)
        return;
    RKLineItem2* line = RKLineItem2::From(item->GetLine());
    int32_t id = 0;
    if (RKEditVariableId(item, &id)) {
        int32_t previousId = 0;
        if (!RKEditVariableId(item->GetPrevious(), &previousId) || previousId != id)
            return;
    } else if (line && line->GetFirstItem() == item && !line->PreviousLine()) {
        return; // a paragraph keeps one item
    }
    if (!line)
        return;
    float ascent = item->GetAscent();
    float descent = -item->GetDescent();
    RKTextParagraphItem* paragraph = line->Paragraph();
    bool lineEmptied = false;
    if (line->GetFirstItem() == item) {
        // The item's reference on the next one becomes the line's.
        IRKTextItem2* next = item->GetNextInLine();
        line->ReplaceFirstItem(next);
        lineEmptied = !next;
    }
    item->Unlink();
    if (lineEmptied) {
        line->Remove();
        if (paragraph && paragraph->GetBullet())
            paragraph->GetBullet()->SetLine(paragraph->FirstLine());
        if (paragraph && !paragraph->FirstLine())
            paragraph->Unlink();
        return;
    }
    if (ascent == line->GetAscent() || descent == line->GetDescent())
        line->RecomputeExtents();
}

IRKTextItem2* RKPaginatedText::DeleteCharacters(IRKLineItem2** followingLine, IRKTextItem2* item, int32_t offset,
                                                int32_t count)
{
    if (!item)
        return nullptr;
    if (offset < 0)
        offset = 0;
    if (count <= 0) {
        RKLineItem2* line = RKLineItem2::From(item->GetLine());
        IRKTextItem2* pending = RKEditCutAfter(item, line);
        if (offset < item->GetCharacterCount()) {
            IRKTextItem2* clone = item->Clone(true);
            if (clone) {
                clone->SetLine(nullptr);
                clone->RemoveHead(offset);
                clone->SetTabWidth(0.0f);
                if (pending) {
                    clone->InsertAfter(pending);
                    pending->Release();
                }
                pending = clone;
            }
            item->Truncate(offset, true);
            item->Measure();
        }
        if (line) {
            line->MeasureContent();
            RKEditCutFollowingLines(line, followingLine);
        }
        RemoveIfEmpty(item);
        return pending;
    }

    IRKTextItem2* current = item;
    int64_t left = count;
    bool crossed = false;
    for (;;) {
        RKLineItem2* line = RKLineItem2::From(current->GetLine());
        if (offset > current->GetCharacterCount())
            offset = current->GetCharacterCount();
        const int64_t d = int64_t(current->GetCharacterCount()) - offset;
        if (d >= left) {
            IRKTextItem2* pending = nullptr;
            if (d > left) {
                pending = current->Clone(true);
                if (pending) {
                    pending->RemoveHead(int32_t(offset + left));
                    pending->SetLine(nullptr);
                }
            }
            current->Truncate(offset, true);
            if (IRKTextItem2* rest = RKEditCutAfter(current, line)) {
                if (pending) {
                    pending->InsertAfter(rest);
                    rest->Release();
                } else {
                    pending = rest;
                }
            }
            if (line) {
                line->MeasureContent();
                RKEditCutFollowingLines(line, followingLine);
            }
            current->AddRef();
            RemoveIfEmpty(current);
            if (current->GetLine())
                current->Measure();
            current->Release();
            return pending;
        }
        current->Truncate(offset, true);
        left -= d;
        IRKTextItem2* next = current->GetNext();
        RKTextParagraphItem* paragraph = line ? line->Paragraph() : nullptr;
        RKLineItem2* nextLine = next ? RKLineItem2::From(next->GetLine()) : nullptr;
        if (!next || !nextLine || nextLine->Paragraph() != paragraph) {
            --left; // the paragraph end
            RKTextParagraphItem* following = paragraph ? paragraph->NextParagraph() : nullptr;
            if (following) {
                paragraph->SetBullet(following->GetBullet());
                following->SetBullet(nullptr);
                if (IRKTextItem2* bullet = paragraph->GetBullet())
                    bullet->Invalidate();
            }
            if (following && !following->FirstLine()) {
                // A paragraph without lines holds only its end.
                following->Unlink();
                offset = current->GetCharacterCount();
                if (left <= 0) {
                    RemoveIfEmpty(current);
                    return nullptr;
                }
                continue;
            }
            if (next && following) {
                if (!crossed) {
                    following->InvalidateToEnd();
                    crossed = true;
                }
                RKLineItem2* chain = following->FirstLine();
                chain->AddRef();
                following->SetLines(nullptr);
                if (left > 0) {
                    chain->MoveToParagraph(nullptr);
                    RKLineItem2* tail = line;
                    while (tail->NextLine())
                        tail = tail->NextLine();
                    tail->InsertAfter(chain);
                    chain->Release();
                    following->Unlink();
                    if (paragraph->GetBullet())
                        paragraph->RefreshFrom(false);
                } else {
                    chain->MoveToParagraph(nullptr);
                    if (followingLine)
                        *followingLine = chain;
                    else
                        chain->Release();
                    following->Unlink();
                    // The truncated item's line measures again, as when the walk goes on.
                    current->AddRef();
                    RemoveIfEmpty(current);
                    if (current->GetLine()) {
                        current->Measure();
                        line->MeasureContent();
                    }
                    current->Release();
                    return nullptr;
                }
            }
        }
        bool otherLine = next && next->GetLine() != current->GetLine();
        current->AddRef();
        RemoveIfEmpty(current);
        if (current->GetLine()) {
            current->Measure();
            if (otherLine && line)
                line->MeasureContent();
        }
        current->Release();
        if (!next || left <= 0)
            return nullptr;
        current = next;
        offset = 0;
    }
}

IRKTextParagraphItem* RKPaginatedText::RemoveEmptyLines(IRKTextItem2* first, IRKTextItem2* last)
{
    RKLineItem2* firstLine = first ? RKLineItem2::From(first->GetLine()) : nullptr;
    RKLineItem2* lastLine = last ? RKLineItem2::From(last->GetLine()) : nullptr;
    RKTextParagraphItem* from = firstLine ? firstLine->Paragraph() : m_firstParagraph;
    RKTextParagraphItem* to = lastLine ? lastLine->Paragraph() : nullptr;
    for (RKTextParagraphItem* p = from; p;) {
        RKTextParagraphItem* nextParagraph = p->NextParagraph();
        bool stop = false;
        for (RKLineItem2* line = p->FirstLine(); line;) {
            RKLineItem2* nextLine = line->NextLine();
            if (line == lastLine)
                stop = true;
            if (!line->GetFirstItem())
                line->Remove();
            if (stop)
                break;
            line = nextLine;
        }
        bool lastOne = stop || p == to;
        if (!p->FirstLine())
            p->Unlink();
        if (lastOne)
            break;
        p = nextParagraph;
    }
    return m_firstParagraph;
}

void RKPaginatedText::NumberBullets()
{
    int32_t counter = 1;
    for (RKTextParagraphItem* p = m_firstParagraph; p; p = p->NextParagraph()) {
        IRKNumberedBulletItem* numbered = nullptr;
        IRKTextItem2* bullet = p->GetBullet();
        if (bullet && RKQueryInterface(bullet, IID_IRKNumberedBulletItem, &numbered)) {
            numbered->SetNumber(counter);
            numbered->Release();
            if (counter < INT32_MAX)
                ++counter;
        } else {
            counter = 1;
        }
    }
}
