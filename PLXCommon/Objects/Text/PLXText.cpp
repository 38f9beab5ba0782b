#include "PLXCommon/Objects/Text/PLXText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Actions/PLXVariableChangedAction.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXModifyTextAppearanceElement.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Objects/PLXButton.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/RichText/RKRichTextIdList.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXView.h"
#include "script/RKScriptValue.h"
#include "platform/RKSysFile.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxTextObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKTextModule.h"

namespace PLXTextDetail {

constexpr int16_t kModifyTextClassId = 124;

RKInterfacePtr<IRKTextFontMan> FontManager()
{
    RKInterfacePtr<IRKTextFontMan> manager;
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, manager, nullptr, true);
    return manager;
}

} // namespace PLXTextDetail

PLXText::PLXText(const PLXObjectCode& code) : PLXActiveGraphicalObject(code), m_selectedLineStyle(true),
                                              m_focusLineStyle(true)
{
    ResetDisplayState();
}

PLXText::PLXText(const PLXText& other)
    : PLXActiveGraphicalObject(other), RKRichText(), m_selectedLineStyle(true), m_focusLineStyle(true)
{
    ResetDisplayState();
    IRKPaginatedText* mine = GetTextEngine();
    IRKPaginatedText* theirs = other.GetTextEngine();
    if (mine && theirs) {
        mine->SetReferencePoint(theirs->GetReferencePoint());
        const float wrap = theirs->GetWrapWidth();
        mine->SetWrapWidth(&wrap);
        const RKRect& r = Rect();
        mine->SetFrameRect(RKRect(0, 0, r.right - r.left, r.bottom - r.top));
    }
}

PLXText::~PLXText()
{
    UnregisterExpressions();
    OnContentChanged();
}

void PLXText::ResetDisplayState()
{
    RKInterfacePtr<IRKTextFontMan> fonts = PLXTextDetail::FontManager();
    if (!m_navigation && fonts) {
        if (RKApp* app = RKApp::GetCurrent())
            app->CreateInstance(CLSID_RKGfxTextObject, IID_IRKGfxTextObject, m_navigation,
                                static_cast<IRKUnknown*>(fonts.Get()));
        RKInterfacePtr<IRKGfxObject> drawable;
        if (m_navigation && m_navigation->QueryInterface(IID_IRKGfxObject, drawable.GetVoidAddressOf()) && drawable)
            drawable->SetTag(kTextLayer);
    }
    if (m_navigation && !GetTextEngine()) {
        RKInterfacePtr<IRKPaginatedText> document;
        document.Attach(m_navigation->GetDocument());
        SetTextEngine(document.Get());
    }
    m_textView = nullptr;
    m_hasFocus = m_selecting = m_caretShown = m_narrating = false;
    m_cueIndex = -1;
    m_narrationStart = 0;
    m_inset = RKPoint{0, 0};
    m_overLink = false;
    SetScrollOffsets(0, 0);
    if (m_navigation)
        m_navigation->SetScrollPosition(RKFloatPoint{0.0f, 0.0f});
    m_relayoutPending = 0;
    m_keyboardRegistered = 0;
    m_hasModifyText = 0;
}

PLXText::PLXTextProperties* PLXText::GetTextPropertiesOfContainer()
{
    return dynamic_cast<PLXTextProperties*>(PLXRecursiveObjectContainer::GetProperties());
}

PLXText::PLXTextProperties* PLXText::GetTextProperties()
{
    return dynamic_cast<PLXTextProperties*>(GetProperties());
}

bool PLXText::IsInputField()
{
    PLXTextProperties* p = GetTextProperties();
    return p && p->IsInputField();
}

int32_t PLXText::GetAnswerIndex()
{
    PLXTextProperties* p = GetTextProperties();
    return p ? p->answerIndex : -1;
}

RKString PLXText::GetAnswerText()
{
    SelectionState saved;
    SaveSelectionState(saved, false);
    SelectAll();
    RKString typed;
    GetSelectedPlainText(typed);
    RestoreSelectionState(saved);
    return typed;
}

void PLXText::SetAnswerText(const char* text)
{
    SelectAll();
    const char* value = text ? text : "";
    ReplaceSelectionAnsi(value, int32_t(std::strlen(value)));
    ClearSelection();
}

void PLXText::ArmAnswerInput()
{
    TakeFocus();
    SelectAll();
    UpdateCaret(true);
}

bool PLXText::MatchesChildClass(const PLXObjectCode& code)
{
    // Scroll bars move the text.
    if (code.kind == 1 && code.classId == 16)
        return true;
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

// ---- life cycle

void PLXText::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_selectedLine = m_focusLine = -1;
    PLXTextProperties* p = GetTextProperties();
    if (p && p->HasLetterEffects() && (p->drawingMode == 0 || p->drawingMode == 1))
        p->drawingMode = 2;
    ResetDisplayState();
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    m_textView = GetView();
    IRKPaginatedText* engine = GetTextEngine();
    if (engine && engine->GetWrapWidth() == 0.0f)
        SetRect(Rect(), false);
    UpdateTextInset(false);
    if (m_navigation)
        m_navigation->SetDrawSelection(!IsAttachedToRunView() || IsInputField());
    if (p)
        for (auto& link : p->links) {
            link->events.Attach(this);
            link->state = 0;
            if (p->linkStyles[0].setMask)
                SetLinkStyle(link->id, p->linkStyles[0]);
        }
    SetCodePage(uint32_t(uint16_t(PLXDefaultTextCodePage)));
    if (p)
        p->ApplyToRichText(*this, IsListBox());
    LoadContent();
    if (p && !p->externalText.IsEmpty() && IsAttachedToRunView())
        LoadExternalText();
    if (GetEditMode() == kPassword && IsAttachedToRunView())
        SetMaskText(false);
    RegisterExpressions();
    m_paragraphMode = p && (p->richTextFlags & kParagraphMode) && IsAttachedToRunView();
    if (engine)
        engine->SetParagraphPaging(m_paragraphMode ? 1 : 0);
    UpdateScrollbar();
    if (IsInputField())
        BindVariable();
    if (IsAttachedToRunView() && flag && p && (p->richTextFlags & kNarrateOnStart))
        PlayNarration();
    // Values shown at once where no later pass of the main loop shows them:
    // a page drawn off screen, and letter effects built from the laid-out text.
    PLXView* view = GetView();
    const bool offScreen = view && view->GetViewKind() == PLXView::kRenderView && ViewShowsExpressions();
    if (!m_expressionIds.empty() && (offScreen || (IsAttachedToRunView() && p && p->HasLetterEffects()))) {
        if (PLXApp* app = PLXApp::GetCurrent())
            if (PLXTextExpressionManager* manager = app->GetTextExpressionManager())
                manager->UpdateExpressions();
        UpdateExpressionText();
    }
    m_hasModifyText = 0;
    if (PLXActiveGraphicalObjectProperties* active = GetActiveProperties())
        for (PLXGraphicalAppearance* look : active->GetAppearances())
            if (look && look->FindElement(PLXTextDetail::kModifyTextClassId))
                m_hasModifyText = 1;
}

void PLXText::ApplyAppearance(int32_t id)
{
    const int32_t before = GetCurrentAppearance();
    PLXActiveGraphicalObject::ApplyAppearance(id);
    PLXTextProperties* p = GetTextProperties();
    if (!m_hasModifyText || !p || GetCurrentAppearance() == before)
        return;
    p->content.Reload(*this);
    auto* element =
        dynamic_cast<PLXModifyTextAppearanceElement*>(FindAppearanceElement(PLXTextDetail::kModifyTextClassId));
    if (element) {
        SelectAll();
        ApplyCharacterStyle(element->textStyle, false);
        if (!element->text.IsEmpty())
            ReplaceSelectionAnsi(element->text.GetText(), int32_t(std::strlen(element->text.GetText())));
        ClearSelection();
    }
    UpdateScrollbar();
    OnDisplayChanged();
}

void PLXText::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    PLXTextProperties* p = GetTextProperties();
    if (p && !IsAttachedToRunView() && p->content.loaded) {
        p->content.Store(*this, false);
        p->content.loaded = 0;
    }
    if (p)
        for (auto& link : p->links)
            link->events.Detach(this);
    if (IsInputField()) {
        StoreToVariable();
        UnbindVariable();
    }
    if (m_hasFocus)
        MoveFocus(false);
    HideCaret();
    m_hasFocus = false;
    m_textView = nullptr;
    if (IRKPaginatedText* engine = GetTextEngine()) {
        engine->ClearParagraphs();
        InvalidateLayout();
    }
    OnContentChanged();
    UnregisterExpressions();
    PLXActiveGraphicalObject::Detach(pageInstance);
}

bool PLXText::TakesFocusWhenShown()
{
    PLXTextProperties* p = GetTextProperties();
    return (IsInputField() && p && (p->inputFlags & kFocusWhenShown)) || IsListBox();
}

void PLXText::Start()
{
    PLXActiveGraphicalObject::Start();
    if (IsShown() && TakesFocusWhenShown())
        TakeFocus();
    if (IsAttachedToRunView() && IsListBox() && GetTextLength() > 1)
        SelectListLine(0, !KeyboardLineMode(), false);
}

void PLXText::Show(int32_t depth)
{
    if (TakesFocusWhenShown())
        TakeFocus();
    if (IsAttachedToRunView() && GetTextProperties() && (GetTextProperties()->richTextFlags & kNarrateOnStart))
        PlayNarration();
    PLXActiveGraphicalObject::Show(depth);
}

void PLXText::Hide(int32_t depth)
{
    if (m_hasFocus)
        MoveFocus(false);
    HideCaret();
    if (m_narrating)
        StopNarration();
    PLXActiveGraphicalObject::Hide(depth);
}

bool PLXText::IsInitiallyVisible(bool withParents)
{
    PLXTextProperties* p = GetTextProperties();
    if (p && p->showEffect)
        return false;
    return PLXActiveGraphicalObject::IsInitiallyVisible(withParents);
}

int32_t PLXText::GetActionDuration(PLXObjectAction* action, int32_t& blocking)
{
    int32_t duration = PLXActiveGraphicalObject::GetActionDuration(action, blocking);
    PLXTextProperties* p = GetTextProperties();
    const int32_t code = action ? action->GetActionCode() : 0;
    // The letter effect runs with the show or the hide.
    IRKVAVectorAnimationInstance* effect = !p ? nullptr : code == 12 ? p->showEffect.Get()
                                                        : code == 13 ? p->hideEffect.Get() : nullptr;
    // Its value is the movie's length in seconds, as the movie is compiled.
    const double ms = effect ? double(effect->GetValue()) * 1000.0 : 0.0;
    if (ms > 0.0 && ms < double(INT32_MAX))
        duration = int32_t(std::clamp<int64_t>(int64_t(duration) + int64_t(ms), 0, INT32_MAX));
    return duration;
}

RKFloatRect PLXText::GetAnimationRect()
{
    const RKRect& r = Rect();
    return RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
}

bool PLXText::GetAnimationPageRect(RKFloatRect& rect)
{
    auto* owner = dynamic_cast<PLXGraphicalObject*>(GetPage());
    if (!owner)
        return false;
    const RKRect page = owner->Rect();
    if (page.right <= page.left || page.bottom <= page.top)
        return false;
    rect = RKFloatRect(float(page.left), float(page.top), float(page.right), float(page.bottom));
    return true;
}

void PLXText::SetTextColour(uint32_t colour)
{
    SelectAll();
    TextStyle style;
    style.SetColour(colour);
    SetIncrementalLayout(false);
    ApplyCharacterStyle(style, false);
    SetIncrementalLayout(true);
    ClearSelection();
}

// ---- drawing

void PLXText::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    IPLXObjectGraphicsSession* session = PLXActiveGraphicalObject::GetGraphicsSession();
    if (!session)
        return;
    PLXObjectContext* context = session->GetObjectContext();
    RKInterfacePtr<IRKGfxObject> drawable;
    if (m_navigation && m_navigation->QueryInterface(IID_IRKGfxObject, drawable.GetVoidAddressOf()) && drawable &&
        context) {
        drawable->SetTag(kTextLayer);
        context->AddGfxObject(drawable.Get());
    }
    if (m_navigation) {
        const int32_t mode = GetTextDrawingMode();
        m_navigation->SetCachePolicy(mode != 0 && mode != 1 ? 1 : 2);
    }
    if (m_relayoutPending) {
        InvalidateLayout();
        RebuildLayout();
        m_relayoutPending = 0;
    } else {
        RebuildLayout();
        OnDisplayChanged();
    }
    m_keyboardRegistered = 0;
    if (m_navigation)
        m_navigation->Invalidate();
}

// ---- geometry

void PLXText::SetRect(const RKRect& rect, bool redraw)
{
    IRKPaginatedText* engine = GetTextEngine();
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!engine || width < 1)
        return;
    const RKRect& old = Rect();
    const float wrap = engine->GetWrapWidth();
    const bool widthChanged = (old.right - old.left) != width || wrap == 0.0f;
    const bool heightChanged = (old.bottom - old.top) != height;
    const bool wasValid = IsLayoutValid();
    if (!GetView())
        return;
    PLXActiveGraphicalObject::SetRect(rect, redraw);
    if (widthChanged || heightChanged || !wasValid) {
        engine->SetReferencePoint(RKFloatPoint{-float(width) / 2.0f, -float(height) / 2.0f});
        engine->SetFrameRect(RKRect(0, 0, width, height));
        float w = engine->GetWrapWidth();
        if (w == 0.0f) {
            PLXTextProperties* p = GetTextProperties();
            if (p && p->IsInputField() && !(p->inputFlags & kMultiLine)) {
                w = kNoWrap;
                SetEditMode((p->inputFlags & kPasswordFlag) ? kPassword : kSingleLine);
            } else if (IsListBox()) {
                w = kLinePerItem;
            } else {
                w = float(width);
            }
            engine->SetWrapWidth(&w);
        } else if (w != kNoWrap && w != kLinePerItem) {
            w = float(width);
            engine->SetWrapWidth(&w);
        }
        if (widthChanged) {
            engine->InvalidateAll();
            InvalidateLayout();
        }
        if (heightChanged)
            engine->UpdateVerticalAlignment();
        UpdateTextInset(false);
    }
    if (wasValid) {
        InvalidateLayout();
        RebuildLayout();
        int32_t caret = 0;
        if (GetCaret(&caret))
            ScrollToShowCharacter(caret);
    }
    if (widthChanged)
        ForgetCaretPoint();
}

RKPoint PLXText::BorderInset(int32_t style, int32_t width, int32_t radius, int32_t ow, int32_t oh)
{
    if (style == PLXBorderAppearance::kNone || style == PLXBorderAppearance::kMask)
        return RKPoint{0, 0};
    int32_t w = width;
    if (w < 0) {
        const int32_t s = std::min(std::min(ow, oh), 100);
        w = std::clamp((s - 3) / 2 * (-w) / 100 + 3, 3, 20);
    }
    int32_t rx = 0, ry = 0;
    switch (style) {
    case PLXBorderAppearance::kPlain:
    case PLXBorderAppearance::kDouble:
    case PLXBorderAppearance::kNeon:
        rx = ry = radius;
        break;
    case PLXBorderAppearance::kEllipse:
        rx = (ow + 1) / 2, ry = (oh + 1) / 2;
        break;
    default:
        break;
    }
    const int32_t base = (std::min(ow, oh) - 3) / 2;
    if (rx < 0)
        rx = base * (-rx) / 100;
    if (ry < 0)
        ry = base * (-ry) / 100;
    return RKPoint{w + rx - rx * 707 / 1000, w + ry - ry * 707 / 1000};
}

void PLXText::UpdateTextInset(bool relayout)
{
    RKRect r = Rect();
    if (r.left == 0 && r.top == 0 && r.right == -1 && r.bottom == -1)
        r = RKRect(0, 0, 0, 0);
    const RKRect object = r;
    SubtractScrollbars(r);
    auto* border = dynamic_cast<PLXBorderAppearance*>(FindAppearanceElement(PLXAppearanceElement::kBorder));
    if (!border)
        if (auto* button = dynamic_cast<PLXButton*>(GetParent()))
            border = dynamic_cast<PLXBorderAppearance*>(button->FindAppearanceElement(PLXAppearanceElement::kBorder));
    if (border) {
        const RKPoint in = BorderInset(border->style, border->width, border->secondSize, object.right - object.left,
                                       object.bottom - object.top);
        r = RKRect(r.left + in.x, r.top + in.y, r.right - in.x, r.bottom - in.y);
    }
    m_inset = RKPoint{r.left - object.left, r.top - object.top};
    UpdateMargins();
    if (relayout) {
        InvalidateLayout();
        RebuildLayout();
        OnLayoutRebuilt();
    }
}

void PLXText::UpdateMargins()
{
    IRKPaginatedText* engine = GetTextEngine();
    PLXTextProperties* p = GetTextProperties();
    if (!engine || !p)
        return;
    int32_t barWidth = 0, barHeight = 0;
    if (PLXScrollbar* v = FindScrollbar(true)) {
        const RKRect& b = v->Rect();
        if (b.right - b.left >= 1)
            barWidth = b.right - b.left;
    }
    if (PLXScrollbar* h = FindScrollbar(false)) {
        const RKRect& b = h->Rect();
        if (b.bottom - b.top >= 1)
            barHeight = b.bottom - b.top;
    }
    const bool changed = engine->SetMargins(p->margins[0] + m_inset.x, p->margins[1] + m_inset.x + barWidth,
                                            p->margins[2] + m_inset.y, p->margins[3] + m_inset.y + barHeight,
                                            barWidth, barHeight);
    if (changed)
        InvalidateLayout();
}

void PLXText::GetClientRect(RKRect& out)
{
    PLXActiveGraphicalObject::GetClientRect(out);
    IRKPaginatedText* engine = GetTextEngine();
    if (!engine)
        return;
    RKRect page;
    engine->GetFrameRect(&page);
    const RKRect& cur = Rect();
    const int32_t pw = page.right - page.left, ph = page.bottom - page.top;
    if (pw <= 0 || ph <= 0)
        return;
    const double cw = double(cur.right) - cur.left, ch = double(cur.bottom) - cur.top;
    const int32_t left = out.left, top = out.top;
    const double width = double(out.right - out.left) * (cw / pw);
    const double height = double(engine->GetTextHeight()) * (ch / ph);
    out.right = left + int32_t(std::clamp(width, -2e9, 2e9));
    out.bottom = top + int32_t(std::clamp(height, -2e9, 2e9));
}

void PLXText::OnClientRectChanged()
{
    SetScrollPosition(RKFloatPoint{0.0f, float(GetScrollY())});
}

// ---- scrolling

void PLXText::ScrollToShowCharacter(int32_t position)
{
    if (m_navigation)
        m_navigation->ScrollIntoView(position);
    UpdateScrollbar();
}

void PLXText::LineUp(int32_t n)
{
    if (m_paragraphMode)
        return ParagraphUp();
    if (m_navigation)
        m_navigation->ScrollUpLines(n);
    UpdateScrollbar();
}

void PLXText::LineDown(int32_t n)
{
    if (m_paragraphMode)
        return ParagraphDown();
    if (m_navigation)
        m_navigation->ScrollDownLines(n, true);
    UpdateScrollbar();
}

void PLXText::PageUp()
{
    if (m_paragraphMode)
        return ParagraphUp();
    if (m_navigation)
        m_navigation->PageUp();
    UpdateScrollbar();
}

void PLXText::PageDown()
{
    if (m_paragraphMode)
        return ParagraphDown();
    if (m_navigation)
        m_navigation->PageDown();
    UpdateScrollbar();
}

void PLXText::ParagraphUp()
{
    if (m_navigation)
        m_navigation->ScrollToParagraphStart();
    UpdateScrollbar();
}

void PLXText::ParagraphDown()
{
    if (m_navigation)
        m_navigation->ScrollToNextParagraph(true);
    UpdateScrollbar();
}

void PLXText::LineTo(int32_t line)
{
    if (m_navigation)
        m_navigation->ScrollToLine(line, true);
    UpdateScrollbar();
}

void PLXText::SetScrollPosition(const RKFloatPoint& p)
{
    const auto whole = [](float v) { return std::isfinite(v) ? int32_t(std::clamp(v, -2e9f, 2e9f)) : 0; };
    SetScrollOffsets(whole(p.x), whole(p.y));
    if (m_navigation)
        m_navigation->SetScrollPosition(p);
}

float PLXText::ClientHeightInPageUnits()
{
    IRKPaginatedText* engine = GetTextEngine();
    RKRect r = Rect();
    SubtractScrollbars(r);
    RKRect page{0, 0, 0, 0};
    if (engine)
        engine->GetFrameRect(&page);
    const RKRect& cur = Rect();
    const double ch = double(cur.bottom) - cur.top;
    const double k = ch != 0.0 ? (double(page.bottom) - page.top) / ch : 1.0;
    return float((double(r.bottom) - r.top) * k);
}

float PLXText::VisibleHeight()
{
    return ClientHeightInPageUnits() - 2.0f * float(m_inset.y);
}

void PLXText::UpdateScrollbar()
{
    IRKPaginatedText* engine = GetTextEngine();
    PLXScrollbar* bar = FindScrollbar(true);
    if (!GetView() || !bar || !engine)
        return;
    const double H = engine->GetTextHeight();
    const double v = VisibleHeight();
    const RKFloatPoint offset = engine->GetScrollPosition();
    SetScrollOffsets(int32_t(std::clamp(offset.x, -2e9f, 2e9f)), int32_t(std::clamp(offset.y, -2e9f, 2e9f)));
    // A text that fits shows the whole bar: its fractions are 0 and 1.
    const double range = H - v;
    const double position = range > 0.0 ? std::clamp(double(offset.y) / range, 0.0, 1.0) : 0.0;
    const double visible = H > 0.0 ? std::clamp(v / H, 0.0, 1.0) : 1.0;
    bar->SetPositionFraction(position, true);
    bar->SetVisibleFraction(visible, true);
}

void PLXText::ScrollBarAction(double fraction)
{
    IRKPaginatedText* engine = GetTextEngine();
    if (!engine)
        return;
    const double H = engine->GetTextHeight();
    const double f = PLXScrollbar::ClampFraction(fraction);
    const double y = std::max(0.0, (H - VisibleHeight()) * f);
    RKFloatPoint p = engine->GetScrollPosition();
    p.y = float(y);
    SetScrollPosition(p);
    OnDisplayChanged();
}

// ---- content

void PLXText::LoadContent()
{
    if (PLXTextProperties* p = GetTextProperties())
        p->content.Apply(*this, true);
}

RKString PLXText::NormalizeLineBreaks(const char* data, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if ((c == '\r' || c == '\n') && i + 1 < length && (data[i + 1] == '\r' || data[i + 1] == '\n') &&
            data[i + 1] != c) {
            out.push_back('\n');
            ++i;
        } else if (c == '\r') {
            out.push_back('\n');
        } else if (c != '\0') {
            out.push_back(c);
        }
    }
    return RKString(out.c_str());
}

void PLXText::LoadExternalText()
{
    PLXTextProperties* p = GetTextProperties();
    if (!p)
        return;
    RKString path;
    if (!p->externalText.ResolveName(path) || path.IsEmpty())
        return;
    RKSysFile file;
    if (!file.Create(path.GetText(), RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING))
        return;
    const int64_t size = file.GetSize();
    // A text of more than 64 MiB is not a text to show.
    if (size < 0 || size > (int64_t(64) << 20))
        return;
    std::string data(size_t(size), '\0');
    uint32_t got = 0;
    if (size > 0 && (!file.Read(data.data(), uint32_t(size), &got) || got != uint32_t(size)))
        return;
    if (p->externalText.GetType() == PLXResourceType(15)) {
        p->content.SetText(data.c_str());
        p->content.loaded = 0;
        p->content.Apply(*this, true);
        return;
    }
    const char* name = path.GetText();
    const size_t n = std::strlen(name);
    if (n >= 4 && strcasecmp(name + n - 4, ".doc") == 0)
        return;
    RKString text = NormalizeLineBreaks(data.data(), data.size());
    SelectAll();
    InsertText(text.GetText(), int32_t(std::strlen(text.GetText())));
    ClearSelection();
}

// ---- actions

int32_t PLXText::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action)
        return 0;
    if (ReceiveNarrationAction(action))
        return 1;
    const int32_t code = action->GetActionCode();
    const int32_t value = action->GetParameter();
    const bool mine = action->GetTarget() == GetObjectCode();
    if (code == 13 && mine && m_hasFocus) {
        MoveFocus(false);
        HideCaret();
    }
    // With links, the over cursor shows over a link; elsewhere the
    // object's own cursor rules hold.
    if (mine && code == 22 && HasLinks())
        if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action); input && HitTestPoint(input->GetPoint())) {
            IdList ids;
            if (LinkIdsAt(input->GetPoint(), ids))
                ShowOverCursor();
            else
                PLXActiveGraphicalObject::ReceiveAction(action, context);
            return 1;
        }
    if (mine && code >= 2 && code <= 8 && IsActive())
        if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action); input && HasLinks())
            RouteToLinks(input);
    if (mine) {
        const int32_t used = ReceiveInputAction(action);
        if (used >= 0)
            return used;
    }
    switch (code) {
    case 46:
    case 47:
        if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action))
            if (IsActive() && HitTestPoint(input->GetPoint()) && (IsInputField() || FindScrollbar(true))) {
                if (code == 46)
                    LineUp(3);
                else
                    LineDown(3);
                return 1;
            }
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    case 502:
    case 601:
        LineUp(value + 1);
        return 1;
    case 503:
    case 604:
        LineDown(value + 1);
        return 1;
    case 504:
    case 602:
        PageUp();
        return 1;
    case 505:
    case 605:
        PageDown();
        return 1;
    case 506:
    case 603:
        ParagraphUp();
        return 1;
    case 507:
    case 606:
        ParagraphDown();
        return 1;
    case 511:
        LineTo(0);
        return 1;
    case 512:
        LineTo(GetLineCount() - 1);
        return 1;
    case 513:
        LineTo(value);
        return 1;
    case 2502:
        if (auto* multi = dynamic_cast<PLXMultiObjectVariableAction*>(action)) {
            uint32_t colour = uint32_t(value);
            if (value == PLXMultiObjectVariableAction::kFromVariable) {
                // A string is a colour's name or digits; anything else its number.
                PLXScriptGlobalObject* scope = GetScriptScope();
                RKScriptValue held;
                const RKString name(multi->GetVariableName().GetText());
                if (!scope || !scope->HasVariable(name)) {
                    multi->Complete();
                    return 1;
                }
                scope->GetVariable(name, held);
                if (held.IsString()) {
                    RKString text;
                    held.ToString(text);
                    uint32_t parsed = 0;
                    if (!text.ParseColour(parsed)) {
                        multi->Complete();
                        return 1;
                    }
                    colour = parsed;
                } else {
                    colour = uint32_t(held.ToInteger());
                }
            }
            SetTextColour(colour);
            multi->Complete();
        }
        return 1;
    case PLXVariableChangedAction::kActionCode: {
        // Authored as a multi-object variable action naming the variable.
        const char* name = nullptr;
        auto* multi = dynamic_cast<PLXMultiObjectVariableAction*>(action);
        if (auto* changed = dynamic_cast<PLXVariableChangedAction*>(action))
            name = changed->GetVariableName().GetText();
        else if (multi)
            name = multi->GetVariableName().GetText();
        PLXTextProperties* p = GetTextProperties();
        if (name && p && IsInputField() && p->arrayIndex == -1 && std::strcmp(p->variableName.GetText(), name) == 0)
            LoadFromVariable();
        if (multi)
            multi->Complete();
        return 1;
    }
    case 607:
        if (auto* scroll = dynamic_cast<PLXScrollbarObjectAction*>(action))
            ScrollBarAction(scroll->GetPositionFraction());
        return 1;
    default:
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    }
}

// ---- justification names

void PLXText::JustificationName(int32_t value, RKString& out)
{
    static const char* const names[] = {"Left", "Right", "Centre", "Aspect", "Density", "Full"};
    out = "";
    if (value >= 0 && value <= 5)
        out = names[value];
}

int32_t PLXText::ParseJustification(const char* name)
{
    static const char* const names[] = {"right", "centre", "aspect", "density", "full"};
    if (name)
        for (int32_t i = 0; i < 5; ++i)
            if (strcasecmp(name, names[i]) == 0)
                return i + 1;
    return 0;
}

// ---- rich-text hooks

void PLXText::SetDefaultTabWidth(int32_t width)
{
    if (PLXTextProperties* p = GetTextProperties())
        p->defaultTabWidth = width;
    RKRichText::SetDefaultTabWidth(width);
}

void PLXText::OnDisplayChanged()
{
    if (m_navigation)
        m_navigation->Invalidate();
}

void PLXText::OnEditModeChanged()
{
    IRKPaginatedText* engine = GetTextEngine();
    if (GetEditMode() == kPassword) {
        SetMaskText(!IsAttachedToRunView());
    } else if (GetEditMode() == kMultiLine && engine) {
        const float width = float(Rect().right - Rect().left);
        if (width >= 0.0f)
            engine->SetWrapWidth(&width);
    }
}

int32_t PLXText::GetTextDrawingMode()
{
    PLXTextProperties* p = GetTextProperties();
    return p ? p->drawingMode : 0;
}

bool PLXText::GetExtraLayoutOption()
{
    PLXTextProperties* p = GetTextProperties();
    return p ? p->layoutOption2 != 0 : false;
}

void PLXText::OnContentChanged()
{
    // The effect movies hold the old letters: built again at their next use.
    m_showEffectMovie.stale = m_showEffectMovie.movie.Get() != nullptr;
    m_hideEffectMovie.stale = m_hideEffectMovie.movie.Get() != nullptr;
    ReleaseEffectMovies();
}

void PLXText::GetGraphicsSession(RKInterfacePtr<IRKUnknown>& out)
{
    out.Release();
    if (IPLXObjectGraphicsSession* session = PLXActiveGraphicalObject::GetGraphicsSession())
        out = RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(session));
}
