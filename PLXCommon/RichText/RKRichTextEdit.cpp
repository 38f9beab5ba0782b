// The editing operations of the rich text: replacing the selection,
// applying styles, reading the selection's style, edit modes and links.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKText/IRKPaginatedText.h"

RKRichText::Run* RKRichText::InsertRunBeside(Run* run, bool before, const char16_t* text, int32_t length)
{
    Run* added = NewRun(StyleWithoutOwnLinkIds(run->style), text, length);
    if (before) {
        Run* previous = FindPreviousRun(run);
        added->next = run;
        if (previous)
            previous->next = added;
        else
            m_firstRun = added;
    } else {
        added->next = run->next;
        run->next = added;
    }
    return added;
}

void RKRichText::ReplaceSelection(const char16_t* text, int32_t count)
{
    RKRichTextSelection selection = Selection();
    if (text && count < 0)
        count = int32_t(std::char_traits<char16_t>::length(text));
    if (!text)
        count = 0;
    int32_t caret = 0, s = 0, e = 0;
    if (selection.IsValid() && selection.HasCaret() && selection.GetCaret(&caret)) {
        if (count <= 0 || !text[0])
            return;
        const int32_t p = caret;
        int32_t runStart = 0;
        Run* run = FindRun(p, &runStart);
        if (!run) {
            OnContentChanged();
            ForgetCaretPoint();
            return;
        }
        const int32_t i = int32_t((int64_t(p) - runStart + 1) >> 1);
        const bool whole = IsExpressionRun(run);
        const Run* until = AfterParagraph(run);
        if (whole) {
            // An expression run shows its value: the text goes beside it.
            InsertRunBeside(run, i == 0, text, count);
        } else if (count >= 100) {
            SplitRun(run, i, true);
            Run* at = run;
            int32_t from = 0;
            for (int32_t k = 0; k < count; ++k)
                if (text[k] == u'\n' || text[k] == u'\t' || k == count - 1) {
                    Run* piece = NewRun(run->style, text + from, k + 1 - from);
                    piece->next = at->next;
                    at->next = piece;
                    at = piece;
                    from = k + 1;
                }
        } else {
            std::vector<char16_t> joined(run->text, run->text + std::min(i, run->length));
            joined.insert(joined.end(), text, text + count);
            if (i < run->length)
                joined.insert(joined.end(), run->text + i, run->text + run->length);
            SetRunText(run, joined.data(), int32_t(joined.size()));
        }
        Run* previous = FindPreviousRun(run);
        NormalizeRuns(previous ? previous : run, true, until);
        const int32_t d = (p & 1) ? 1 : 0;
        const int64_t target = text[count - 1] == u'\n' ? int64_t(p) + d + 2 * int64_t(count)
                                                         : int64_t(d) + p + 2 * int64_t(count) - 1;
        selection.SetCaretPosition(int32_t(std::min<int64_t>(target, INT32_MAX)));
        UpdateLayout(p, 0, count, true);
        OnLayoutRebuilt();
    } else if (selection.IsValid() && selection.GetSelection(&s, &e) && selection.HasSelection()) {
        // Characters [first, last) go; expression runs are kept whole.
        int64_t first = (int64_t(s) + 1) >> 1, last = (int64_t(e) + 1) >> 1;
        {
            int64_t chars = 0;
            for (Run* r = m_firstRun; r; r = r->next) {
                const int64_t len = GetDisplayLength(r);
                if (IsExpressionRun(r)) {
                    if (first > chars && first < chars + len)
                        first = chars + len;
                    if (last > chars && last < chars + len)
                        last = chars;
                }
                chars += len;
            }
            const int64_t textEnd = std::max<int64_t>(chars - 1, 0);
            first = std::clamp<int64_t>(first, 0, textEnd);
            last = std::clamp<int64_t>(last, first, textEnd);
        }
        const int32_t removed = int32_t(last - first);
        bool joined = false;
        // The run holding character c (empty runs skipped) and its start.
        auto locate = [&](int64_t c, int64_t* start) -> Run* {
            int64_t chars = 0;
            for (Run* r = m_firstRun; r; r = r->next) {
                const int64_t len = GetDisplayLength(r);
                if (len > 0 && c >= chars && c < chars + len) {
                    *start = chars;
                    return r;
                }
                chars += len;
            }
            return nullptr;
        };
        int64_t runStart = 0;
        Run* lastRemoved = nullptr;
        if (removed > 0) {
            lastRemoved = locate(last - 1, &runStart);
            // No empty remainder when the removal ends with the run.
            if (lastRemoved && last - runStart < lastRemoved->length)
                SplitRun(lastRemoved, int32_t(last - runStart), false);
        }
        Run* before = locate(first, &runStart);
        if (!before)
            before = FindPreviousRun(nullptr) ? FindPreviousRun(nullptr) : m_firstRun;
        else
            SplitRun(before, int32_t(first - runStart), false);
        if (lastRemoved == before)
            lastRemoved = before->next;
        if (lastRemoved) {
            Run* after = lastRemoved->next;
            for (Run* r = before->next; r && r != after;) {
                Run* next = r->next;
                joined = joined || HasNewline(r->text, r->length);
                FreeRun(r);
                r = next;
            }
            before->next = after;
        }
        if (count > 0) {
            if (IsExpressionRun(before)) {
                InsertRunBeside(before, false, text, count);
            } else {
                std::vector<char16_t> appended(before->text, before->text + before->length);
                appended.insert(appended.end(), text, text + count);
                SetRunText(before, appended.data(), int32_t(appended.size()));
            }
        }
        const int32_t at = int32_t(2 * first);
        if (count > 0) {
            selection.SetAnchor(at);
            selection.ExtendSelection(int32_t(std::min<int64_t>(int64_t(at) + 2 * int64_t(count), INT32_MAX)));
        } else {
            selection.SetAnchor(at);
        }
        if (joined) {
            if (count > 0) {
                m_incrementalLayout = false;
                TextStyle nothing;
                ApplyParagraphStyle(nothing, false);
                m_incrementalLayout = true;
            } else {
                int32_t runStart = 0;
                Run* r = FindRun(at, &runStart);
                if (r && r->next && !r->next->next)
                    m_incrementalLayout = false;
            }
            RemoveEmptyRuns(true);
        }
        // Only the paragraph of the edit can break the invariants.
        int32_t editStart = 0;
        Run* edited = FindRun(at, &editStart);
        Run* previous = edited ? FindPreviousRun(edited) : nullptr;
        NormalizeRuns(previous ? previous : edited, true, edited ? AfterParagraph(edited) : nullptr);
        UpdateLayout(at, removed, count, true);
        m_incrementalLayout = true;
        if (joined)
            OnParagraphsChanged(at);
    }
    OnContentChanged();
    ForgetCaretPoint();
}

void RKRichText::ReplaceSelectionAnsi(const char* text, int32_t count)
{
    if (!text)
        return;
    if (count < 0)
        count = int32_t(std::strlen(text));
    if (count == 0)
        return;
    const uint32_t page = m_codePage;
    const uint32_t flags = page == RK_CP_SYMBOL ? 0 : RK_MB_PRECOMPOSED;
    const int needed = RKSysMultiByteToWideChar(page, text, count, nullptr, 0, flags);
    if (needed <= 0)
        return;
    std::u16string wide(size_t(needed), u'\0');
    const int written = RKSysMultiByteToWideChar(page, text, count, wide.data(), needed, flags);
    ReplaceSelection(wide.data(), written);
}

void RKRichText::InsertText(const char* text, int32_t count)
{
    if (!text)
        return;
    std::string bytes(text, count < 0 ? std::strlen(text) : size_t(count));
    if (m_editMode == kSingleLine || m_editMode == kPassword)
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
    ReplaceSelectionAnsi(bytes.data(), int32_t(bytes.size()));
}

void RKRichText::InsertWideText(const char16_t* text, int32_t count)
{
    if (!text)
        return;
    std::u16string units(text, count < 0 ? std::char_traits<char16_t>::length(text) : size_t(count));
    if (m_editMode == kSingleLine || m_editMode == kPassword)
        units.erase(std::remove(units.begin(), units.end(), u'\n'), units.end());
    ReplaceSelection(units.data(), int32_t(units.size()));
}

bool RKRichText::ApplyCharacterStyle(const TextStyle& given, bool splitExpressions)
{
    RKRichTextSelection selection = Selection();
    if (!selection.IsValid())
        return false;
    int32_t s = 0, e = 0;
    bool caret = false;
    if (selection.HasCaret() && selection.GetCaret(&s)) {
        e = s;
        caret = true;
    } else if (!(selection.HasSelection() && selection.GetSelection(&s, &e))) {
        return false;
    }
    const int32_t n = caret ? 0 : int32_t((int64_t(e) - s + 1) >> 1);
    TextStyle style(given);
    style.ClearParaAttributes();
    Run* stopped = nullptr;
    if (caret) {
        // An empty run at the caret carries the style, for the text typed next.
        const int64_t at = (int64_t(s) + 1) >> 1;
        Run* ending = nullptr; // the run that ends at the caret
        Run* empty = nullptr;
        int64_t chars = 0;
        for (Run* r = m_firstRun; r; r = r->next) {
            const int64_t len = GetDisplayLength(r);
            if (chars == at && len == 0) {
                empty = r;
                break;
            }
            if (chars < at && at < chars + len) {
                if (!SplitRun(r, int32_t(at - chars), !splitExpressions))
                    return false;
                ending = r;
                break;
            }
            if (chars >= at)
                break; // a run that starts at the caret
            chars += len;
            if (chars == at)
                ending = r;
        }
        if (!empty) {
            if (ending) {
                SplitRun(ending, ending->length, false);
                empty = ending->next;
            } else {
                SplitRun(m_firstRun, 0, false);
                empty = m_firstRun;
            }
        }
        TextStyle candidate(style);
        empty->style = FindOrAddStyle(candidate, empty->style);
        stopped = empty;
    } else {
        int64_t b = 0;
        for (Run* r = m_firstRun; r;) {
            const int64_t len = GetDisplayLength(r);
            const int64_t c = b + 2 * len - 1;
            if (len > 0 && s > b && s <= c) {
                const int32_t index = int32_t((int64_t(s) - b + 1) >> 1);
                if (!SplitRun(r, index, !splitExpressions))
                    return false;
                b += 2 * index;
                r = r->next;
                continue;
            }
            if (len > 0 && e >= b && e < c && !IsExpressionRun(r)) {
                const int32_t index = int32_t((int64_t(e) - b + 1) >> 1);
                if (index > 0 && index < len) {
                    SplitRun(r, index, true);
                    continue;
                }
            }
            const bool inside = (b >= s && c <= e) || (IsExpressionRun(r) && b >= s && b <= e);
            if (inside) {
                TextStyle candidate(style);
                r->style = FindOrAddStyle(candidate, r->style);
                if (c >= e) {
                    if (r->next && r->next->length == 0) {
                        e += 1;
                    } else {
                        stopped = r;
                        break;
                    }
                }
            }
            b += 2 * len;
            r = r->next;
        }
    }
    if (stopped && stopped->next && !stopped->next->next)
        stopped->next->style = StyleWithoutOwnLinkIds(stopped->style);
    NormalizeRuns(nullptr, true);
    UpdateLayout(s, n, n, true);
    int32_t at = 0;
    if (selection.HasCaret() && selection.GetCaret(&at) && (at & 1))
        selection.SetCaretPosition(at + 1);
    OnContentChanged();
    return true;
}

bool RKRichText::ApplyParagraphStyle(const TextStyle& given, bool update)
{
    RKRichTextSelection selection = Selection();
    if (!selection.IsValid())
        return false;
    int32_t s = 0, e = 0;
    if (selection.HasCaret() && selection.GetCaret(&s)) {
        e = s;
    } else if (!(selection.HasSelection() && selection.GetSelection(&s, &e))) {
        return false;
    }
    TextStyle style(given);
    style.ClearCharAttributes();
    int32_t runStart = 0;
    Run* startRun = FindRun(s, &runStart);
    Run* endRun = FindRun(e, nullptr);
    // The paragraph's first run: after the last newline-ending run before it.
    Run* first = m_firstRun;
    int64_t firstStart = 0, chars = 0;
    for (Run* r = m_firstRun; r && r != startRun; r = r->next) {
        chars += GetDisplayLength(r);
        if (EndsWith(r, u'\n')) {
            first = r->next;
            firstStart = chars;
        }
    }
    int64_t walked = 0;
    bool passedEnd = false;
    for (Run* r = first; r; r = r->next) {
        TextStyle candidate(style);
        r->style = FindOrAddStyle(candidate, r->style);
        walked += GetDisplayLength(r);
        if (r == endRun || !endRun)
            passedEnd = true;
        if (passedEnd && EndsWith(r, u'\n'))
            break;
    }
    if (update) {
        NormalizeRuns(nullptr, true);
        UpdateLayout(int32_t(2 * firstStart), int32_t(walked), int32_t(walked), true);
    }
    OnContentChanged();
    return true;
}

namespace {

// The runs from the one at the range start to the one at the range end.
template <class F>
bool RichTextWalkRange(RKRichText& text, F visit)
{
    RKRichTextSelection selection(text.GetTextEngine());
    if (!selection.IsValid())
        return false;
    int32_t s = 0, e = 0;
    if (selection.HasCaret() && selection.GetCaret(&s))
        e = s;
    else if (!(selection.HasSelection() && selection.GetSelection(&s, &e)))
        return false;
    RKRichText::Run* first = text.FindRun(s, nullptr);
    RKRichText::Run* last = text.FindRun(e, nullptr);
    bool firstOne = true;
    for (RKRichText::Run* r = first; r; r = r->next) {
        visit(r, firstOne);
        firstOne = false;
        if (r == last)
            break;
    }
    return true;
}

}

void RKRichText::GetSelectionStyle(TextStyle& out)
{
    const bool walked = RichTextWalkRange(*this, [&](Run* r, bool firstOne) {
        if (firstOne)
            out.Flatten(*r->style);
        else
            out.KeepCommon(*r->style);
    });
    if (walked)
        out.ClearBasedOn();
}

void RKRichText::GetParagraphStyle(TextStyle& out, bool fromFirstRun)
{
    const bool walked = RichTextWalkRange(*this, [&](Run* r, bool firstOne) {
        if (firstOne && fromFirstRun)
            out.Flatten(*r->style);
        else
            out.KeepCommon(*r->style);
    });
    if (walked)
        out.ClearBasedOn();
}

void RKRichText::SetEditMode(int32_t mode)
{
    if (mode == m_editMode)
        return;
    if (m_editMode == kPassword) {
        const char16_t newline = u'\n';
        if (m_firstRun->next) {
            Run* last = m_firstRun;
            while (last->next)
                last = last->next;
            for (Run* r = m_firstRun->next; r != last;) {
                Run* next = r->next;
                FreeRun(r);
                r = next;
            }
            m_firstRun->next = last;
            SetRunText(m_firstRun, nullptr, 0);
        } else {
            SetRunText(m_firstRun, &newline, 1);
        }
        m_layoutValid = false;
        RebuildLayout();
        RKRichTextSelection selection = Selection();
        if (selection.IsValid())
            selection.SetAnchor(0);
    }
    m_editMode = mode;
    OnEditModeChanged();
}

void RKRichText::SetMaskText(bool clear)
{
    Run* last = m_firstRun;
    while (last->next)
        last = last->next;
    if (last != m_firstRun) {
        for (Run* r = m_firstRun->next; r != last;) {
            Run* next = r->next;
            FreeRun(r);
            r = next;
        }
        m_firstRun->next = last;
    }
    const char16_t newline = u'\n';
    if (clear) {
        if (m_firstRun->next) {
            FreeRun(m_firstRun->next);
            m_firstRun->next = nullptr;
        }
        SetRunText(m_firstRun, &newline, 1);
    } else {
        std::u16string mask(8, m_maskCharacter);
        if (!m_firstRun->next)
            mask += u'\n';
        SetRunText(m_firstRun, mask.data(), int32_t(mask.size()));
    }
    NormalizeRuns(nullptr, true);
    m_layoutValid = false;
    RebuildLayout();
}

bool RKRichText::SelectLinkRuns(int32_t linkId)
{
    RKRichTextSelection selection = Selection();
    Run* from = m_firstRun;
    if (selection.IsValid()) {
        int32_t p = 0, s = 0, e = 0;
        if (selection.HasCaret() && selection.GetCaret(&p))
            from = FindRun(p, nullptr);
        else if (selection.HasSelection() && selection.GetSelection(&s, &e)) {
            Run* end = FindRun(e, nullptr);
            from = end ? end->next : nullptr;
        }
    }
    int64_t start = 0;
    for (Run* r = m_firstRun; r && r != from; r = r->next)
        start += GetDisplayLength(r);
    bool found = false;
    for (Run* r = from; r; r = r->next) {
        const int64_t len = GetDisplayLength(r);
        IdList ids;
        r->style->GetLinkIds(ids);
        if (ids.Contains(linkId)) {
            if (!found && selection.IsValid())
                selection.SetAnchor(int32_t(2 * start));
            found = true;
            int64_t end = 2 * (start + len) - 1;
            if (!r->next)
                end -= 2; // not the final newline
            if (selection.IsValid())
                selection.ExtendSelection(int32_t(end));
        } else if (found) {
            break;
        }
        start += len;
    }
    if (found)
        OnSelectionChanged();
    return found;
}
