// Caret and selection through the engine, with range checks and the
// selection hooks, and the navigation steps over the runs.
#include <algorithm>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "rklib2/RKText/IRKPaginatedText.h"

namespace {

bool CaretWordCharacter(char16_t c)
{
    const unsigned b = c & 0xFF;
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool CaretJoiner(char16_t c)
{
    const unsigned b = c & 0xFF;
    return b == '-' || b == '\'' || b == 0x92;
}

bool CaretSpace(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == 0;
}

}

bool RKRichText::GetSelection(int32_t* start, int32_t* end) const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.GetSelection(start, end);
}

bool RKRichText::GetSelectionAnchor(int32_t* anchor) const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.GetAnchor(anchor);
}

bool RKRichText::GetSelectionMovingEnd(int32_t* end) const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.GetMovingEnd(end);
}

bool RKRichText::HasSelection() const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.HasSelection();
}

bool RKRichText::HasCaret() const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.HasCaret();
}

bool RKRichText::GetCaret(int32_t* position) const
{
    RKRichTextSelection s = Selection();
    return s.IsValid() && s.GetCaret(position);
}

void RKRichText::ClearCaret()
{
    RKRichTextSelection s = Selection();
    if (s.IsValid())
        s.ClearCaret();
}

bool RKRichText::SetAnchor(int32_t position)
{
    RKRichTextSelection s = Selection();
    if (!s.IsValid() || position < 0 || int64_t(position) > 2 * int64_t(GetTextLength()))
        return false;
    s.SetAnchor(position);
    return true;
}

bool RKRichText::ExtendSelection(int32_t position)
{
    RKRichTextSelection s = Selection();
    if (!s.IsValid() || position < 0 || int64_t(position) > 2 * int64_t(GetTextLength()))
        return false;
    s.ExtendSelection(position);
    OnSelectionChanged();
    if (!s.IsUpdateLocked())
        OnDisplayChanged();
    return true;
}

int32_t RKRichText::SetCaret(int32_t position)
{
    RKRichTextSelection s = Selection();
    const int32_t end = 2 * GetTextLength();
    if (position == -1)
        position = end;
    if (!s.IsValid() || position < 0 || position > end)
        return -1;
    const bool hadSelection = s.HasSelection();
    s.SetCaretPosition(position);
    OnSelectionChanged();
    if (hadSelection && !s.IsUpdateLocked())
        OnDisplayChanged();
    return position;
}

void RKRichText::ClearSelection()
{
    RKRichTextSelection s = Selection();
    if (!s.IsValid())
        return;
    s.ClearSelection();
    OnSelectionChanged();
    if (!s.IsUpdateLocked())
        OnDisplayChanged();
}

void RKRichText::SelectAll()
{
    RKRichTextSelection s = Selection();
    if (!s.IsValid())
        return;
    s.SetAnchor(0);
    s.ExtendSelection(2 * GetTextLength());
    OnSelectionChanged();
    if (!s.IsUpdateLocked())
        OnDisplayChanged();
}

void RKRichText::SaveSelectionState(SelectionState& state, bool keepUnlocked)
{
    RKRichTextSelection s = Selection();
    state.keepUnlocked = keepUnlocked ? 1 : 0;
    if (s.IsValid())
        s.SaveSelectionState(&state.anchor, &state.first, &state.second, keepUnlocked);
}

void RKRichText::RestoreSelectionState(const SelectionState& state)
{
    RKRichTextSelection s = Selection();
    if (!s.IsValid())
        return;
    s.RestoreSelectionState(state.anchor, state.first, state.second, state.keepUnlocked != 0);
    OnSelectionChanged();
}

void RKRichText::LockDisplayUpdates()
{
    if (m_engine)
        m_engine->LockSelection();
}

void RKRichText::UnlockDisplayUpdates()
{
    if (m_engine)
        m_engine->UnlockSelection();
}

bool RKRichText::StepBack(int32_t* p) const
{
    if (!p || *p <= 0)
        return false;
    *p = (*p & 1) ? *p - 1 : *p - 2;
    return true;
}

bool RKRichText::StepForward(int32_t* p) const
{
    if (!p)
        return false;
    int32_t runStart = 0;
    Run* run = FindRun(*p, &runStart);
    if (!run)
        return false;
    if (!run->next) {
        // The final paragraph mark: its leading edge is the end.
        if (*p >= runStart)
            return false;
        *p = runStart;
        return true;
    }
    int32_t next = (*p & 1) ? *p + 2 : *p + 1;
    // A newline's trailing edge is never a result.
    const int32_t index = (next - 1) / 2;
    int32_t start = 0;
    Run* at = FindRun(2 * index, &start);
    if ((next & 1) && at && at->length > 0 && at->text[index - start / 2] == u'\n')
        ++next;
    *p = std::min(next, 2 * GetTextLength());
    return true;
}

bool RKRichText::GoToStart(int32_t* p) const
{
    if (p)
        *p = 0;
    return p != nullptr;
}

bool RKRichText::GoToEnd(int32_t* p) const
{
    if (p)
        *p = 2 * GetTextLength();
    return p != nullptr;
}

namespace {

// The stored characters of all runs, the final mark included.
std::u16string CaretText(const RKRichText& text)
{
    std::u16string all;
    text.GetPlainText(all);
    return all;
}

}

bool RKRichText::WordLeft(int32_t* p, bool skipSpaceBefore) const
{
    if (!p || *p <= 0)
        return false;
    const std::u16string t = CaretText(*this);
    const int32_t before = *p;
    auto skip = [&](bool space) {
        bool moved = false;
        while (*p > 0) {
            const int32_t k = (*p - 1) / 2; // the character before p
            if (k < 0 || size_t(k) >= t.size() || CaretSpace(t[size_t(k)]) != space)
                break;
            StepBack(p);
            moved = true;
        }
        return moved;
    };
    const bool first = skip(true);
    skip(false);
    if (!first && skipSpaceBefore)
        skip(true);
    return *p != before;
}

bool RKRichText::WordRight(int32_t* p, bool stopAfterWord, bool skipSpaceFirst) const
{
    if (!p)
        return false;
    const std::u16string t = CaretText(*this);
    const int32_t before = *p;
    const int32_t end = 2 * GetTextLength();
    // False when a newline was stepped over or the end reached.
    auto skip = [&](bool space, bool* moved) {
        while (*p < end) {
            const int32_t k = (*p + 1) / 2;
            if (size_t(k) >= t.size() || CaretSpace(t[size_t(k)]) != space)
                return true;
            const bool newline = t[size_t(k)] == u'\n';
            if (!StepForward(p))
                return false;
            *moved = true;
            if (newline)
                return false;
        }
        return false;
    };
    bool moved = false;
    if (skipSpaceFirst && !skip(true, &moved))
        return *p != before;
    bool word = false;
    const bool going = skip(false, &word);
    if (going && !(stopAfterWord && word))
        skip(true, &moved);
    return *p != before;
}

bool RKRichText::SelectWordAtCaret()
{
    int32_t c = 0;
    if (!GetCaret(&c))
        return false;
    int32_t runStart = 0;
    Run* run = FindRun(c, &runStart);
    if (!run || (run->length == 1 && run->text[0] == u'\n'))
        return false;
    const std::u16string t = CaretText(*this);
    const int64_t k = (int64_t(c) + 1) >> 1;
    int64_t start = 0;
    for (int64_t d = std::min<int64_t>(k, int64_t(t.size()) - 1); d >= 0; --d) {
        if (2 * d > c)
            continue;
        const char16_t ch = t[size_t(d)];
        if (!CaretWordCharacter(ch) && !CaretJoiner(ch)) {
            start = 2 * (d + 1);
            if (size_t(d + 1) < t.size() && t[size_t(d + 1)] == u'\'')
                start += 2;
            break;
        }
        if (CaretJoiner(ch)) {
            if (d > 0 && !CaretWordCharacter(t[size_t(d - 1)])) {
                start = 2 * d;
                break;
            }
            if (d == 0) {
                start = (t.size() > 1 && !CaretWordCharacter(t[1])) ? 2 : 0;
                break;
            }
        }
    }
    int64_t end = -1;
    for (int64_t j = k; size_t(j) < t.size(); ++j) {
        const char16_t ch = t[size_t(j)];
        if (!CaretWordCharacter(ch) && !CaretJoiner(ch) && 2 * j > c) {
            end = 2 * j - 1;
            break;
        }
    }
    if (end < 0)
        end = 2 * int64_t(t.size()) - 3;
    if (start >= end)
        return false;
    RKRichTextSelection s = Selection();
    s.SetAnchor(int32_t(start));
    s.ExtendSelection(int32_t(end));
    OnSelectionChanged();
    if (!s.IsUpdateLocked())
        OnDisplayChanged();
    return true;
}

int32_t RKRichText::GetWordCount() const
{
    const std::u16string t = CaretText(*this);
    int32_t count = 0;
    bool inWord = false;
    for (char16_t c : t) {
        const bool separator = CaretSpace(c);
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

int32_t RKRichText::GetParagraphCount() const
{
    const std::u16string t = CaretText(*this);
    return int32_t(std::count(t.begin(), t.end(), u'\n'));
}

int32_t RKRichText::ParagraphFromCharacter(int32_t index) const
{
    const std::u16string t = CaretText(*this);
    int32_t paragraph = 0;
    int64_t total = 0;
    for (char16_t c : t) {
        ++total;
        if (c == u'\n') {
            if (total > index)
                return paragraph;
            ++paragraph;
        }
    }
    return paragraph > 0 ? paragraph - 1 : -1;
}

bool RKRichText::GetParagraphRange(int32_t n, int32_t* start, int32_t* end) const
{
    const std::u16string t = CaretText(*this);
    const int32_t count = int32_t(std::count(t.begin(), t.end(), u'\n'));
    int64_t s = 0, e = -3;
    if (n >= 0 && count > 0) {
        n = std::min(n, count - 1);
        int32_t paragraph = 0;
        int64_t chars = 0, length = 0;
        for (char16_t c : t) {
            if (paragraph == n)
                ++length;
            else
                ++chars;
            if (c == u'\n' && paragraph++ == n)
                break;
        }
        s = 2 * chars;
        e = s + 2 * length - 3;
    }
    if (start)
        *start = int32_t(s);
    if (end)
        *end = int32_t(e);
    return e >= 0;
}

void RKRichText::SelectParagraph(int32_t n)
{
    int32_t start = 0, end = 0;
    if (!GetParagraphRange(n, &start, &end))
        return;
    SetAnchor(start);
    ExtendSelection(end);
}
