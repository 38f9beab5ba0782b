// What a reader does in an input field: the focus, the caret, mouse
// selection, keys, typed characters under the field's filter, the clipboard
// and the field's script variable.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysBeep.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysKeyState.h"
#include "rklib2/RKGfxObject/IRKGfxTextObject.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "script/RKScriptValue.h"

namespace PLXTextInputDetail {

constexpr uint32_t kLetters = 0x2, kDigits = 0x4, kOthers = 0x8, kTabMoves = 0x10, kReturnMoves = 0x20,
                   kStoreAlways = 0x80, kUpper = 0x100, kLower = 0x200, kReturnOnFocusLoss = 0x800;
constexpr uint32_t kClipboardText = 1; // CF_TEXT

bool KeyDown(int32_t key)
{
    return RKSysGetAsyncKeyState(key) < 0;
}

bool IsLetter(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

// Every object below the container, in tree order.
void Collect(PLXRecursiveObjectContainer* container, std::vector<PLXRecursiveObjectContainer*>& out)
{
    for (int32_t i = 0; auto* child = container->GetChildAt(i); ++i) {
        out.push_back(child);
        Collect(child, out);
    }
}

} // namespace PLXTextInputDetail

bool PLXText::Accepts(uint32_t flags, int32_t c, bool textHasPoint)
{
    using namespace PLXTextInputDetail;
    if (IsLetter(c))
        return (flags & kLetters) != 0;
    if (IsDigit(c))
        return (flags & kDigits) != 0;
    if (c == '.')
        return (flags & kOthers) || ((flags & kDigits) && !textHasPoint);
    return (flags & kOthers) != 0;
}

int32_t PLXText::Fold(uint32_t flags, int32_t c)
{
    using namespace PLXTextInputDetail;
    if (flags & kUpper)
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    if (flags & kLower)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return c;
}

std::string PLXText::FilterPaste(uint32_t flags, const char* text)
{
    using namespace PLXTextInputDetail;
    std::string out;
    const bool all = (flags & (kLetters | kDigits | kOthers)) == (kLetters | kDigits | kOthers);
    for (const char* p = text; p && *p; ++p) {
        const int32_t c = static_cast<unsigned char>(*p);
        if (c == 13)
            continue;
        if (!all && c != 10) {
            const bool ok = IsLetter(c) ? (flags & kLetters) != 0
                                        : IsDigit(c) ? (flags & kDigits) != 0 : (flags & kOthers) != 0;
            if (!ok)
                continue;
        }
        out.push_back(char(c));
    }
    if (!(flags & kMultiLine))
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    for (char& c : out)
        c = char(Fold(flags, static_cast<unsigned char>(c)));
    return out;
}

// ---- focus

void PLXText::TakeFocus()
{
    auto* run = dynamic_cast<PLXRunView*>(GetView());
    if (!run || !IsAttachedToRunView())
        return;
    run->SetFocus(this);
    m_hasFocus = true;
    SetCaret(0);
    UpdateCaret(true);
}

void PLXText::MoveFocus(bool next)
{
    auto* run = dynamic_cast<PLXRunView*>(GetView());
    if (!run || !IsAttachedToRunView())
        return;
    if (!next) {
        if (run->GetFocusObject() == this)
            run->SetFocus(nullptr);
        m_hasFocus = false;
        HideCaret();
        return;
    }
    PLXRecursiveObjectContainer* page = this;
    while (page && page->GetObjectCode() != GetPageCode())
        page = page->GetParent();
    if (!page)
        page = GetParent();
    std::vector<PLXRecursiveObjectContainer*> all;
    if (page)
        PLXTextInputDetail::Collect(page, all);
    if (PLXTextInputDetail::KeyDown(0x10))
        std::reverse(all.begin(), all.end());
    PLXText* first = nullptr;
    PLXText* after = nullptr;
    bool passed = false;
    for (PLXRecursiveObjectContainer* o : all) {
        auto* text = dynamic_cast<PLXText*>(o);
        if (o == this || (text && text->GetObjectCode() == GetObjectCode())) {
            passed = true;
            continue;
        }
        if (!text || !(text->IsInputField() || text->IsListBox()) || !text->IsShown())
            continue;
        if (!first)
            first = text;
        if (passed && !after)
            after = text;
    }
    PLXText* target = after ? after : first;
    m_hasFocus = false;
    HideCaret();
    if (!target) {
        run->SetFocus(nullptr);
        return;
    }
    run->GiveFocus(target);
}

// ---- caret

void PLXText::UpdateCaret(bool scroll)
{
    IRKPaginatedText* engine = GetTextEngine();
    PLXView* view = GetView();
    int32_t caret = 0;
    if (!engine || !GetCaret(&caret)) {
        HideCaret();
        int32_t end = 0;
        if (scroll && HasSelection() && GetSelectionMovingEnd(&end))
            ScrollToShowCharacter(end);
        return;
    }
    if (scroll)
        ScrollToShowCharacter(caret);
    if (!view || (!IsInputField() && view->IsRunView())) {
        HideCaret();
        return;
    }
    RKRect area = Rect();
    SubtractScrollbars(area);
    RKFloatRect r;
    engine->GetCaretRect(caret, &r, false, false);
    const RKFloatPoint scrolled = engine->GetScrollPosition();
    float top = r.top - scrolled.y + float(area.top), bottom = r.bottom - scrolled.y + float(area.top);
    const float left = r.left - scrolled.x + float(area.left);
    top = std::max(top, float(area.top));
    bottom = std::min(bottom, float(area.bottom));
    if (!(bottom > top) || left < float(area.left) || left > float(area.right)) {
        HideCaret();
        return;
    }
    RKPoint a = PageFromRectPoint(RKPoint{int32_t(left), int32_t(top)});
    RKPoint b = PageFromRectPoint(RKPoint{int32_t(left), int32_t(bottom) - 1});
    view->ScalePointToWindow(a);
    view->OffsetPointToWindow(a);
    view->ScalePointToWindow(b);
    view->OffsetPointToWindow(b);
    view->SetCaretLine(a, b);
    view->ShowCaret();
    m_caretShown = true;
}

void PLXText::HideCaret()
{
    if (m_caretShown && GetView()) {
        GetView()->HideCaret();
        m_caretShown = false;
    }
}

// ---- mouse selection

void PLXText::BeginMouseSelection(const RKPoint& point)
{
    ClearSelection();
    const int32_t p = PositionAt(TextPoint(point), false, nullptr);
    SetAnchor(std::max(p, 0));
    m_selecting = true;
    UpdateCaret(true);
    ForgetCaretPoint();
}

void PLXText::ExtendMouseSelection(const RKPoint& point)
{
    if (!m_selecting)
        return;
    const int32_t p = PositionAt(TextPoint(point), false, nullptr);
    ExtendSelection(std::max(p, 0));
    UpdateCaret(true);
    ForgetCaretPoint();
}

void PLXText::EndMouseSelection(const RKPoint& point)
{
    const int32_t p = PositionAt(TextPoint(point), false, nullptr);
    ExtendSelection(std::max(p, 0));
    m_selecting = false;
}

int32_t PLXText::ReceiveInputAction(PLXObjectAction* action)
{
    const int32_t code = action->GetActionCode();
    auto* run = dynamic_cast<PLXRunView*>(GetView());
    if (auto* mouse = dynamic_cast<PLXGraphicalObjectAction*>(action)) {
        if (!IsActive() || !(IsInputField() || IsListBox()))
            return -1;
        if (IsListBox())
            return ReceiveListMouse(mouse);
        const RKPoint point = mouse->GetPoint();
        switch (code) {
        case 2:
            if (!m_hasFocus) {
                if (run)
                    run->SetFocus(this);
                m_hasFocus = true;
            }
            if (run)
                run->CaptureMouse(static_cast<PLXActiveGraphicalObject*>(this));
            BeginMouseSelection(point);
            return 1;
        case 3:
            if (run)
                run->ReleaseMouse(static_cast<PLXActiveGraphicalObject*>(this));
            if (m_hasFocus)
                EndMouseSelection(point);
            return 1;
        case 4:
            if (m_hasFocus)
                EndMouseSelection(point);
            return 1;
        case 8:
            if (m_hasFocus)
                ExtendMouseSelection(point);
            return -1;
        default:
            break;
        }
    }
    if (code == 16 && (IsInputField() || IsListBox())) {
        PLXTextProperties* p = GetTextProperties();
        if (IsInputField() && p && (p->inputFlags & PLXTextInputDetail::kReturnOnFocusLoss)) {
            PLXKeyboardTrigger probe(0x800401, 13, 0xFFFF);
            FireTrigger(&probe);
        }
        m_hasFocus = m_selecting = false;
        ClearCaret();
        ClearSelection();
        HideCaret();
        return 1;
    }
    if (code == 52 && (IsInputField() || IsListBox())) {
        m_hasFocus = true;
        m_selecting = false;
        SetCaret(0);
        UpdateCaret(true);
        return 1;
    }
    if (auto* key = dynamic_cast<PLXKeyboardObjectAction*>(action)) {
        if (!IsActive() || !m_hasFocus || !(IsInputField() || IsListBox()))
            return -1;
        if (code == 9)
            return OnKeyDown(key->GetKey()) ? 1 : 0;
        if (code == 10)
            return 1;
        if (code == 11)
            return OnCharacter(key->GetKey()) ? 1 : 0;
    }
    return -1;
}

// ---- keys

bool PLXText::OnKeyDown(int32_t key)
{
    if (IsListBox())
        return ListKeyDown(key);
    if (m_selecting)
        return true;
    PLXTextProperties* p = GetTextProperties();
    const uint32_t flags = p ? p->inputFlags : 0;
    const bool shift = PLXTextInputDetail::KeyDown(0x10), ctrl = PLXTextInputDetail::KeyDown(0x11);
    switch (key) {
    case 8:
    case 0x2E: {
        DeleteAtCaret(key);
        ReplaceSelection(u"", 0);
        int32_t start = 0, end = 0;
        if (GetSelection(&start, &end)) {
            ClearSelection();
            SetCaret(start > 0 ? start - 1 : 0);
        }
        UpdateCaret(true);
        if (flags & PLXTextInputDetail::kStoreAlways)
            StoreToVariable();
        ForgetCaretPoint();
        return true;
    }
    case 13:
        if (flags & kMultiLine) {
            ReplaceSelection(u"\n", 1);
            UpdateCaret(true);
            if (flags & PLXTextInputDetail::kStoreAlways)
                StoreToVariable();
        } else {
            StoreToVariable();
            MoveFocus((flags & PLXTextInputDetail::kReturnMoves) != 0);
        }
        return true;
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
        MoveCaretByKey(key, shift, ctrl);
        UpdateCaret(true);
        return true;
    case 0x2D:
        if (shift && !ctrl)
            Paste();
        else if (ctrl && !shift)
            Copy();
        return true;
    default:
        return true;
    }
}

void PLXText::MoveCaretByKey(int32_t key, bool shift, bool ctrl)
{
    IRKPaginatedText* engine = GetTextEngine();
    if (!engine)
        return;
    int32_t caret = 0, start = 0, end = 0;
    const bool hasCaret = GetCaret(&caret);
    const bool hasSelection = GetSelection(&start, &end) && start != end;
    int32_t from = caret;
    if (shift) {
        if (!hasCaret)
            GetSelectionMovingEnd(&from);
    } else if (!hasCaret && hasSelection) {
        // Page Up and Page Down on a selection start from its moving end.
        const bool backward = key == 0x24 || key == 0x25 || key == 0x26;
        from = backward ? start : end;
        if (key == 0x21 || key == 0x22)
            GetSelectionMovingEnd(&from);
    }
    const bool towardStart = key == 0x21 || key == 0x24 || key == 0x25 || key == 0x26;
    int32_t target = from;
    auto caretPoint = [&](int32_t position, float& x, float& y, float& h) {
        RKFloatRect r;
        engine->GetCaretRect(position, &r, false, false);
        const RKFloatPoint s = engine->GetScrollPosition();
        x = r.left - s.x;
        y = r.top - s.y;
        h = r.bottom - r.top;
    };
    float x = 0, y = 0, h = 0;
    switch (key) {
    case 0x25: // Left
        if (!hasCaret && hasSelection && !shift)
            target = start;
        else if (ctrl)
            WordLeft(&target, true);
        else
            StepBack(&target);
        break;
    case 0x27: // Right
        if (!hasCaret && hasSelection && !shift)
            target = end;
        else if (ctrl) {
            WordRight(&target, false, true);
            if (target & 1)
                ++target;
        } else
            StepForward(&target);
        break;
    case 0x24: // Home
        if (ctrl)
            GoToStart(&target);
        else {
            caretPoint(from, x, y, h);
            target = std::max(PositionAt(RKFloatPoint{-1.0e6f, y + h / 2}, false, nullptr), 0);
        }
        ForgetCaretPoint();
        break;
    case 0x23: // End
        if (ctrl)
            GoToEnd(&target);
        else {
            caretPoint(from, x, y, h);
            const int32_t p = PositionAt(RKFloatPoint{1.0e6f, y + h / 2}, false, nullptr);
            if (p >= 0)
                target = p;
        }
        ForgetCaretPoint();
        break;
    case 0x26: // Up
    case 0x28: { // Down
        caretPoint(from, x, y, h);
        const float ty = key == 0x26 ? y - h / 2 : y + h * 1.5f;
        const int32_t p = PositionAt(RKFloatPoint{x, ty}, false, nullptr);
        if (p < 0 || (key == 0x26 && y - h / 2 < 0 && p == from))
            RKSysMessageBeep(0xFFFFFFFF);
        else
            target = p;
        ForgetCaretPoint();
        break;
    }
    case 0x21: // Page Up
    case 0x22: { // Page Down
        const RKFloatPoint before = engine->GetScrollPosition();
        if (key == 0x21)
            PageUp();
        else
            PageDown();
        const RKFloatPoint after = engine->GetScrollPosition();
        caretPoint(from, x, y, h);
        if (!shift) {
            // The caret keeps its place in the area: the text moved under it.
            const int32_t p = PositionAt(RKFloatPoint{x, y + h / 2 + (after.y - before.y)}, false, nullptr);
            if (p >= 0)
                target = p;
        }
        break;
    }
    default:
        break;
    }
    const int32_t length = 2 * GetTextLength();
    target = std::clamp(target, 0, std::max(length - 1, 0));
    SkipExpressionRun(target, towardStart);
    if (shift) {
        if (hasCaret)
            SetAnchor(caret);
        ExtendSelection(target);
    } else {
        ClearSelection();
        SetCaret(target);
    }
}

void PLXText::DeleteAtCaret(int32_t key)
{
    int32_t caret = 0;
    if (!GetCaret(&caret))
        return;
    const bool ctrl = PLXTextInputDetail::KeyDown(0x11);
    LockDisplayUpdates();
    SetAnchor(caret);
    int32_t other = caret;
    if (key == 8) {
        if (ctrl)
            WordLeft(&other, true);
        else
            StepBack(&other);
    } else {
        if (ctrl)
            WordRight(&other, false, true);
        else
            StepForward(&other);
    }
    SkipExpressionRun(other, key == 8);
    ExtendSelection(other);
    UnlockDisplayUpdates();
}

bool PLXText::SkipExpressionRun(int32_t& position, bool towardStart)
{
    int32_t start = 0;
    const Run* run = FindRun(position, &start);
    if (!run || !IsExpressionRun(run))
        return false;
    const int32_t last = start + 2 * GetDisplayLength(run) - 1;
    if (position == start || position >= last)
        return false;
    position = towardStart ? start : last + 1;
    return true;
}

// ---- characters

bool PLXText::OnCharacter(int32_t c)
{
    if (IsListBox()) {
        if (c == 9)
            MoveFocus(true);
        return true;
    }
    if (m_selecting)
        return true;
    PLXTextProperties* p = GetTextProperties();
    const uint32_t flags = p ? p->inputFlags : 0;
    switch (c) {
    case 3:
        Copy();
        return true;
    case 8:
    case 26:
        return true;
    case 9:
        if (flags & PLXTextInputDetail::kTabMoves) {
            StoreToVariable();
            MoveFocus(true);
            return true;
        }
        break;
    case 13:
        return false;
    case 22:
        Paste();
        return true;
    case 24:
        Cut();
        return true;
    default:
        break;
    }
    std::u16string all;
    GetPlainText(all);
    if (!Accepts(flags, c, all.find(u'.') != std::u16string::npos))
        return true;
    int32_t start = 0, end = 0;
    const bool range = GetSelection(&start, &end) && start != end;
    if (p && p->maxLength > 0 && GetTextLength() >= p->maxLength && !range)
        return true;
    c = Fold(flags, c);
    if (c == '\n' && (GetEditMode() == kSingleLine || GetEditMode() == kPassword))
        return true;
    const char narrow[1] = {char(c)};
    InsertTyped(narrow, 1);
    UpdateCaret(true);
    if (flags & PLXTextInputDetail::kStoreAlways)
        StoreToVariable();
    return true;
}

// A replaced selection leaves the new text selected; what is typed or
// pasted leaves the caret after it, so that the next key goes on from there.
void PLXText::InsertTyped(const char* text, int32_t count)
{
    int32_t start = 0, end = 0;
    const bool range = GetSelection(&start, &end) && start != end;
    ReplaceSelectionAnsi(text, count);
    if (range && GetSelection(&start, &end))
        SetCaret(std::max(start, end));
}

// ---- clipboard

namespace PLXTextInputDetail {

// The RTF and the plain text on the clipboard, each in a movable block of
// its length + 1; false when the clipboard does not open or a block is not given.
bool PutTexts(RKSysHWND owner, const RKString& rtf, const RKString& plain)
{
    if (!RKSysOpenClipboard(owner))
        return false;
    RKSysEmptyClipboard();
    bool ok = true;
    const std::pair<uint32_t, const RKString*> texts[] = {{RKSysRegisterClipboardFormat("Rich Text Format"), &rtf},
                                                          {kClipboardText, &plain}};
    for (const auto& [format, text] : texts) {
        const size_t n = std::strlen(text->GetText());
        RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, n + 1);
        void* at = block ? RKSysGlobalLock(block) : nullptr;
        if (!at) {
            ok = false;
            continue;
        }
        std::memcpy(at, text->GetText(), n + 1);
        RKSysGlobalUnlock(block);
        RKSysSetClipboardData(format, block);
    }
    RKSysCloseClipboard();
    return ok;
}

} // namespace PLXTextInputDetail

bool PLXText::CopyToClipboard(bool whole)
{
    if (!whole)
        return PLXActiveGraphicalObject::CopyToClipboard(false);
    RKString rtf, plain;
    WriteRTF(rtf, false, false, false);
    GetPlainText(plain);
    return PLXTextInputDetail::PutTexts(GetView() ? GetView()->GetWindow() : RKSysHWND(0), rtf, plain);
}

bool PLXText::CopySelectionToClipboard()
{
    RKString rtf, plain;
    WriteSelectionRTF(rtf, false, false, false, TextStyle::kAllAttributes);
    GetSelectedPlainText(plain);
    return PLXTextInputDetail::PutTexts(RKSysHWND(0), rtf, plain);
}

void PLXText::Copy()
{
    if (GetEditMode() == kPassword)
        return;
    RKString selected;
    if (HasSelection())
        GetSelectedPlainText(selected);
    if (!selected.IsEmpty())
        CopySelectionToClipboard();
    else
        CopyToClipboard(true);
}

void PLXText::Cut()
{
    if (GetEditMode() == kPassword || !HasSelection())
        return;
    RKString selected;
    GetSelectedPlainText(selected);
    if (selected.IsEmpty())
        return;
    CopySelectionToClipboard();
    ReplaceSelection(u"", 0);
    UpdateCaret(true);
    if (PLXTextProperties* p = GetTextProperties(); p && (p->inputFlags & PLXTextInputDetail::kStoreAlways))
        StoreToVariable();
}

void PLXText::Paste()
{
    if (GetEditMode() == kPassword || !RKSysOpenClipboard(RKSysHWND(0)))
        return;
    PLXTextProperties* p = GetTextProperties();
    const uint32_t flags = p ? p->inputFlags : 0;
    RKSysHGLOBAL block = RKSysIsClipboardFormatAvailable(PLXTextInputDetail::kClipboardText)
                             ? RKSysGetClipboardData(PLXTextInputDetail::kClipboardText)
                             : nullptr;
    const char* data = block ? static_cast<const char*>(RKSysGlobalLock(block)) : nullptr;
    if (data) {
        // Another program's bytes need not end: read no further than the block.
        const size_t size = RKSysGlobalSize(block);
        std::string bounded(data, strnlen(data, size));
        std::string text = FilterPaste(flags, bounded.c_str());
        if (!text.empty() && p && p->maxLength > 0) {
            int32_t start = 0, end = 0;
            const int32_t selected = GetSelection(&start, &end) ? (end - start + 1) / 2 : 0;
            const int32_t room = std::max(0, p->maxLength - (GetTextLength() - selected));
            if (int32_t(text.size()) > room)
                text.resize(size_t(room));
        }
        if (!text.empty()) {
            InsertTyped(text.data(), int32_t(text.size()));
            UpdateCaret(true);
        }
        RKSysGlobalUnlock(block);
        if (flags & PLXTextInputDetail::kStoreAlways)
            StoreToVariable();
    }
    RKSysCloseClipboard();
}

// ---- the variable

PLXScriptGlobalObject* PLXText::VariableScope()
{
    return GetScriptScope();
}

RKString PLXText::ElementName()
{
    PLXTextProperties* p = GetTextProperties();
    char index[16];
    std::snprintf(index, sizeof index, "%d", p ? p->arrayIndex : -1);
    return RKString(index);
}

void PLXText::BindVariable()
{
    PLXTextProperties* p = GetTextProperties();
    PLXScriptGlobalObject* scope = VariableScope();
    if (!p || !IsInputField() || p->variableName.IsEmpty() || !scope)
        return;
    if (scope->HasVariable(p->variableName)) {
        if (p->arrayIndex != -1)
            scope->AddArrayElementListener(p->variableName, ElementName(), this);
        else
            scope->AddVariableListener(p->variableName, this);
        m_bound = true;
        m_boundScope = scope;
    }
    LoadFromVariable();
}

void PLXText::UnbindVariable()
{
    PLXTextProperties* p = GetTextProperties();
    if (!m_bound || !p || !m_boundScope)
        return;
    if (p->arrayIndex != -1)
        m_boundScope->RemoveArrayElementListener(p->variableName, ElementName(), this);
    else
        m_boundScope->RemoveVariableListener(p->variableName, this);
    m_bound = false;
    m_boundScope = nullptr;
}

void PLXText::LoadFromVariable()
{
    PLXTextProperties* p = GetTextProperties();
    PLXScriptGlobalObject* scope = VariableScope();
    if (!p || p->variableName.IsEmpty() || !scope || !scope->HasVariable(p->variableName))
        return;
    RKScriptValue value;
    if (p->arrayIndex != -1)
        scope->GetObjectProperty(p->variableName, ElementName(), value);
    else
        scope->GetVariable(p->variableName, value);
    RKString text;
    if (!value.IsUndefined())
        value.ToString(text);
    int32_t caret = 0;
    const bool hadCaret = GetCaret(&caret);
    SelectAll();
    ReplaceSelectionAnsi(text.GetText(), int32_t(std::strlen(text.GetText())));
    ClearSelection();
    if (!hadCaret || SetCaret(caret) < 0)
        SetCaret(std::max(2 * GetTextLength() - 1, 0));
    if (m_caretShown)
        UpdateCaret(true);
}

void PLXText::StoreToVariable()
{
    PLXTextProperties* p = GetTextProperties();
    PLXScriptGlobalObject* scope = VariableScope();
    if (!GetView() || !IsAttachedToRunView() || !p || p->variableName.IsEmpty() || !scope)
        return;
    std::string text;
    for (const Run* r = GetFirstRun(); r; r = r->next) {
        const int32_t n = r->next ? r->length : std::max(r->length - 1, 0);
        for (int32_t i = 0; i < n; ++i)
            text.push_back(r->text[i] < 0x100 ? char(r->text[i]) : '?');
    }
    const RKScriptValue value(text.c_str(), int32_t(text.size()));
    p->inputFlags &= ~kInputField;
    if (p->arrayIndex != -1)
        scope->SetArrayElement(p->variableName, p->arrayIndex, value);
    else
        scope->SetVariable(p->variableName, value);
    p->inputFlags |= kInputField;
}

void PLXText::VariableChanged(const RKString& name, const RKScriptValue& value)
{
    (void)value;
    PLXTextProperties* p = GetTextProperties();
    if (IsInputField() && p && std::strcmp(p->variableName.GetText(), name.GetText()) == 0)
        LoadFromVariable();
}

void PLXText::ElementChanged(const RKString& arrayName, const RKString& elementName, const RKScriptValue& value)
{
    (void)value;
    PLXTextProperties* p = GetTextProperties();
    if (IsInputField() && p && std::strcmp(p->variableName.GetText(), arrayName.GetText()) == 0 &&
        std::strcmp(ElementName().GetText(), elementName.GetText()) == 0)
        LoadFromVariable();
}
