// The list variant of the text object: its lines are the list's items, one
// selected (its number and text written to variables) and, in keyboard-line
// mode, a keyboard line that the arrow keys move and Return selects. A line
// is a paragraph of the list's text: lists do not wrap.
#include <algorithm>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "script/RKScriptValue.h"

int32_t PLXText::GetListLineCount()
{
    // The final paragraph mark ends the last line; it is no line of its own.
    return std::max(GetParagraphCount() - 1, 1);
}

bool PLXText::SelectListRange(int32_t line)
{
    int32_t start = 0, end = 0;
    if (!GetParagraphRange(line, &start, &end))
        return false;
    // The range counts the stored characters; an expression whose value is
    // shorter than its own text makes the text as shown shorter, and the
    // selection may not pass its end.
    end = std::min(end, 2 * GetTextLength());
    if (end < start)
        return false;
    SetAnchor(start);
    ExtendSelection(end);
    return true;
}

void PLXText::HighlightListLine(int32_t line, TextStyle& saved)
{
    PLXTextProperties* p = GetTextProperties();
    if (!p || !SelectListRange(line))
        return;
    GetSelectionStyle(saved);
    ApplyCharacterStyle(p->listStyle, false);
}

void PLXText::RestoreListLine(int32_t line, const TextStyle& saved)
{
    if (line >= 0 && SelectListRange(line))
        ApplyCharacterStyle(saved, false);
}

void PLXText::SelectListLine(int32_t line, bool highlight, bool force)
{
    if (line == m_selectedLine && !force)
        return;
    if (m_selectedLine != -1 && highlight)
        RestoreListLine(m_selectedLine, m_selectedLineStyle);
    line = std::min(line, GetListLineCount() - 1);
    m_selectedLine = line;
    if (line != -1) {
        if (highlight)
            HighlightListLine(line, m_selectedLineStyle);
        else
            SelectListRange(line);
        int32_t anchor = 0;
        if (GetTextEngine() && GetSelectionAnchor(&anchor)) {
            ScrollToShowCharacter(anchor);
            UpdateScrollbar();
        }
        PLXTextProperties* p = GetTextProperties();
        PLXScriptGlobalObject* scope = VariableScope();
        if (p && scope) {
            if (p->storeIndex && !p->indexVariable.IsEmpty() && scope->HasVariable(p->indexVariable))
                scope->SetVariable(p->indexVariable, RKScriptValue(int(line)));
            if (p->storeText && !p->textVariable.IsEmpty() && scope->HasVariable(p->textVariable)) {
                RKString text;
                // The line as the reader sees it: an expression gives its value.
                if (HasSelection())
                    GetSelectedPlainText(text, true);
                scope->SetVariable(p->textVariable, RKScriptValue(text.GetText()));
            }
        }
    }
    ClearSelection();
}

void PLXText::SetListFocusLine(int32_t line)
{
    if (line == m_focusLine)
        return;
    RestoreListLine(m_focusLine, m_focusLineStyle);
    line = std::min(line, GetListLineCount() - 1);
    m_focusLine = line;
    if (line != -1) {
        HighlightListLine(line, m_focusLineStyle);
        int32_t anchor = 0;
        if (GetSelectionAnchor(&anchor))
            ScrollToShowCharacter(anchor);
        UpdateScrollbar();
    }
    ClearSelection();
}

int32_t PLXText::ListLineAt(const RKPoint& pagePoint)
{
    const int32_t position = PositionAt(TextPoint(pagePoint), false, nullptr);
    if (position < 0)
        return -1;
    return ParagraphFromCharacter(position / 2);
}

bool PLXText::KeyboardLineMode()
{
    PLXTextProperties* p = GetTextProperties();
    return p && p->keyboardLineMode != 0;
}

int32_t PLXText::ReceiveListMouse(PLXGraphicalObjectAction* action)
{
    const int32_t code = action->GetActionCode();
    const RKPoint point = action->GetPoint();
    if ((code == 2 || code == 5) && HitTestPoint(point)) {
        SelectListLine(ListLineAt(point), !KeyboardLineMode(), false);
        return 1;
    }
    if (code == 8 && KeyboardLineMode() && HitTestPoint(point))
        SetListFocusLine(ListLineAt(point));
    return -1;
}

bool PLXText::ListKeyDown(int32_t key)
{
    const bool keyboard = KeyboardLineMode();
    if (!keyboard && m_selectedLine == -1)
        return false;
    const int32_t count = GetListLineCount();
    auto go = [&](int32_t n) {
        if (keyboard)
            SetListFocusLine(n);
        else
            SelectListLine(n, true, false);
    };
    const int32_t current = keyboard ? m_focusLine : m_selectedLine;
    switch (key) {
    case 13:
        if (keyboard && m_focusLine != -1)
            SelectListLine(m_focusLine, false, false);
        return true;
    case 0x21:
    case 0x22: {
        IRKPaginatedText* engine = GetTextEngine();
        int32_t start = 0, end = 0;
        if (engine && GetParagraphRange(current, &start, &end)) {
            SetCaret(start);
            const RKFloatPoint before = engine->GetScrollPosition();
            if (key == 0x21)
                PageUp();
            else
                PageDown();
            const RKFloatPoint after = engine->GetScrollPosition();
            if (after.y != before.y) {
                RKFloatRect r;
                engine->GetCaretRect(start, &r, false, false);
                const int32_t p = PositionAt(RKFloatPoint{r.left, r.top - before.y + 1.0f}, false, nullptr);
                go(p >= 0 ? ParagraphFromCharacter(p / 2) : (key == 0x21 ? 0 : count - 1));
            } else {
                go(key == 0x21 ? 0 : count - 1);
            }
            ClearCaret();
            ForgetCaretPoint();
        }
        return true;
    }
    case 0x23:
        go(count - 1);
        return true;
    case 0x24:
        go(0);
        return true;
    case 0x26:
        if (keyboard && m_focusLine > 0)
            go(m_focusLine - 1);
        else if (keyboard && m_focusLine == -1 && m_selectedLine > 0)
            go(m_selectedLine - 1);
        else if (!keyboard && m_selectedLine > 0)
            go(m_selectedLine - 1);
        return true;
    case 0x28:
        if (keyboard && m_focusLine < count - 1)
            go(m_focusLine + 1);
        else if (!keyboard && m_selectedLine < count - 1)
            go(m_selectedLine + 1);
        return true;
    default:
        return true;
    }
}
