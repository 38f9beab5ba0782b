// The text object's script face: scrolling, narration, selection, character
// and paragraph styles as plain script objects, measurement, searching,
// links, colour, list selection and the input focus. Each method converts its
// arguments, never rejects them, and hands back new plain objects.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXScriptAction.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextFonts.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXTextScriptCalls {

using T = PLXText;
using Style = RKRichText::TextStyle;
using Bullet = RKRichText::BulletInfo;
using Link = PLXText::PLXHypertextLink;

T* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<T*>(thisValue.GetObjectChecked());
}

RKScriptStatus& Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptValue Null()
{
    return RKScriptValue(RKScriptKindNull);
}

std::string Text(const RKScriptValue& v)
{
    RKString s;
    v.ToString(s);
    return std::string(s.GetText(), size_t(s.GetLength()));
}

RKScriptValue String(const std::string& s)
{
    return RKScriptValue(s.c_str(), int32_t(s.size()));
}

int32_t Saturate(double v)
{
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(v, -2147483647.0, 2147483647.0));
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "%02X%02X%02X" of red, green and blue; colours are 0x00BBGGRR.
std::string HexColour(uint32_t c)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02X%02X%02X", unsigned(c & 0xFF), unsigned(c >> 8 & 0xFF), unsigned(c >> 16 & 0xFF));
    return b;
}

// "%2x%2x%2x" as red, green, blue; pairs that are missing read 0.
uint32_t ParseHexColour(const std::string& s)
{
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(s.c_str(), "%2x%2x%2x", &r, &g, &b);
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

// Fixed-point text that never takes a locale's decimal comma.
std::string Fixed(double v, int decimals)
{
    char b[400];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
    return std::string(b, r.ptr);
}

std::string LineSpacingText(int32_t s, bool multiple)
{
    if (multiple) {
        if (s % 240 == 0)
            return "x" + std::to_string(s / 240);
        return "x" + Fixed(s / 240.0, s % 24 == 0 ? 6 : 2);
    }
    const int64_t e = std::llabs(int64_t(s));
    const std::string points = e % 20 == 0 ? std::to_string(e / 20) : Fixed(double(e) / 20.0, 6);
    return (s < 0 ? "=" : "") + points + "pt";
}

void ApplyLineSpacingText(const std::string& t, Style& style)
{
    if (!t.empty() && t[0] == 'x') {
        const float f = float(RKScriptValue(t.c_str() + 1).ToNumber());
        style.SetLineSpacing(Saturate(double(f * 240.0f)), true);
        return;
    }
    if (t.size() < 2 || t.compare(t.size() - 2, 2, "pt") != 0)
        return;
    std::string number = t.substr(0, t.size() - 2);
    const bool exact = !number.empty() && number[0] == '=';
    if (exact)
        number.erase(0, 1);
    const int32_t spacing = Saturate(RKScriptValue(number.c_str()).ToNumber() * 20.0);
    style.SetLineSpacing(exact ? -spacing : spacing, false);
}

// ---- plain objects

RKScriptStandardObjectInstance* NewObject(RKScriptValue& holder)
{
    auto* o = new RKScriptStandardObjectInstance;
    holder = RKScriptValue(static_cast<RKScriptObject*>(o));
    return o;
}

void PutNumber(RKScriptObject* o, const char* name, double v)
{
    o->Put(RKString(name), RKScriptValue(v));
}

void PutString(RKScriptObject* o, const char* name, const std::string& v)
{
    o->Put(RKString(name), String(v));
}

const RKScriptValue* Property(RKScriptObject* o, const char* name)
{
    const RKString key(name);
    return o && o->HasProperty(key) ? o->Get(key) : nullptr;
}

std::string FontName(IRKTextFontFamilyMan* font)
{
    const char* name = font ? RKRichTextFonts::NameOf(font) : nullptr;
    return name ? name : "";
}

void PutCharacterStyle(RKScriptObject* o, const Style& s)
{
    bool on = false;
    int32_t v = 0, transparency = 0;
    uint32_t c = 0;
    RKPoint offset;
    if (s.GetBold(on))
        PutNumber(o, "bold", on ? 1 : 0);
    if (s.GetItalic(on))
        PutNumber(o, "italic", on ? 1 : 0);
    if (s.GetUnderline(v))
        PutNumber(o, "underline", v);
    if (s.GetSubscript(on))
        PutNumber(o, "subscript", on ? 1 : 0);
    if (s.GetSuperscript(on))
        PutNumber(o, "superscript", on ? 1 : 0);
    IRKTextFontFamilyMan* font = nullptr;
    if (s.GetFont(font)) {
        std::string name = FontName(font);
        if (name.empty()) {
            RKString stored;
            s.GetFontName(stored);
            name = stored.GetText();
        }
        PutString(o, "fontname", name);
    }
    if (s.GetHalfPoints(v))
        PutNumber(o, "fontsize", v / 2);
    if (s.GetScale(v))
        PutNumber(o, "fontaspect", v);
    if (s.GetColour(c))
        PutString(o, "colour", HexColour(c));
    if (s.GetBackground(c, transparency))
        PutString(o, "backgroundcolour", transparency == 255 ? "transparent" : HexColour(c));
    if (s.GetShadow(c, transparency, offset))
        PutString(o, "shadowcolour", transparency == 255 ? "none" : HexColour(c));
}

void ReadCharacterStyle(RKScriptObject* o, Style& s)
{
    if (const RKScriptValue* v = Property(o, "bold"))
        s.SetBold(v->ToBoolean());
    if (const RKScriptValue* v = Property(o, "italic"))
        s.SetItalic(v->ToBoolean());
    if (const RKScriptValue* v = Property(o, "underline"))
        s.SetUnderline(v->ToBoolean() ? 1 : 0);
    if (const RKScriptValue* v = Property(o, "subscript"))
        s.SetSubscript(v->ToBoolean());
    if (const RKScriptValue* v = Property(o, "superscript"))
        s.SetSuperscript(v->ToBoolean());
    if (const RKScriptValue* v = Property(o, "fontname"))
        s.SetFontByName(Text(*v).c_str());
    if (const RKScriptValue* v = Property(o, "fontsize"))
        s.SetSize(v->ToInteger());
    if (const RKScriptValue* v = Property(o, "fontaspect"))
        s.SetScale(v->ToInteger());
    if (const RKScriptValue* v = Property(o, "colour"))
        s.SetColour(ParseHexColour(Text(*v)));
    if (const RKScriptValue* v = Property(o, "backgroundcolour")) {
        const std::string t = Text(*v);
        if (t == "transparent")
            s.SetBackground(0, 255);
        else
            s.SetBackground(ParseHexColour(t), 0);
    }
    if (const RKScriptValue* v = Property(o, "shadowcolour")) {
        const std::string t = Text(*v);
        if (t == "none")
            s.SetShadowColour(0, 255);
        else
            s.SetShadowColour(ParseHexColour(t), 0);
    }
}

void PutBullet(RKScriptObject* o, const Style& s)
{
    RKScriptValue holder;
    RKScriptObject* b = NewObject(holder);
    bool on = false;
    const Bullet* info = nullptr;
    s.GetBullet(on);
    s.GetBulletInfo(info);
    const int32_t kind = on && info ? info->GetKind() : -1;
    if (kind == Bullet::kCharacter) {
        PutString(b, "type", "Character");
        PutNumber(b, "character", int8_t(info->GetText().GetText()[0]));
        PutString(b, "font", FontName(info->GetFont()));
    } else if (kind == Bullet::kPicture) {
        PutString(b, "type", "Graphical");
        PutString(b, "filename", info->GetText().GetText());
    } else
        PutString(b, "type", "NoBullet");
    if ((kind == Bullet::kCharacter || kind == Bullet::kPicture) && info->GetColour() != -1)
        PutString(b, "colour", HexColour(uint32_t(info->GetColour())));
    o->Put(RKString("bullet"), holder);
}

void ReadBullet(T* text, RKScriptObject* b, Style& s)
{
    const RKScriptValue* type = Property(b, "type");
    if (!type)
        return;
    const std::string kind = Text(*type);
    if (kind == "NoBullet") {
        s.SetBullet(false, nullptr);
        return;
    }
    if (kind != "Character" && kind != "Graphical")
        return;
    Bullet info;
    if (kind == "Character") {
        info.SetKind(Bullet::kCharacter);
        if (const RKScriptValue* v = Property(b, "character")) {
            const char c[2] = {char(v->ToInteger() & 0xFF), 0};
            info.SetText(c);
        }
        if (const RKScriptValue* v = Property(b, "font"))
            info.SetFontByName(Text(*v).c_str());
    } else {
        info.SetKind(Bullet::kPicture);
        if (const RKScriptValue* v = Property(b, "filename"))
            info.SetText(Text(*v).c_str());
    }
    if (const RKScriptValue* v = Property(b, "colour"))
        info.SetColour(int32_t(ParseHexColour(Text(*v))));
    const Bullet* kept = text->FindBullet(info);
    if (!kept)
        kept = text->AddBullet(info);
    s.SetBullet(true, kept);
}

void PutParagraphStyle(RKScriptObject* o, const Style& s)
{
    int32_t v = 0;
    bool multiple = false;
    if (s.GetAlignment(v)) {
        RKString name;
        PLXText::JustificationName(v, name);
        PutString(o, "justification", name.GetText());
    }
    if (s.GetLineSpacing(v, multiple))
        PutString(o, "linespacing", LineSpacingText(v, multiple));
    if (s.GetSpaceBefore(v))
        PutNumber(o, "spacingbefore", v / 20);
    if (s.GetSpaceAfter(v))
        PutNumber(o, "spacingafter", v / 20);
    if (s.GetLeftIndent(v))
        PutNumber(o, "leftindent", v);
    if (s.GetRightIndent(v))
        PutNumber(o, "rightindent", v);
    if (s.GetFirstIndent(v)) {
        if (v >= 0)
            PutNumber(o, "firstlineindent", v);
        else
            PutNumber(o, "hangingindent", -double(v));
    }
    PutBullet(o, s);
}

void ReadParagraphStyle(T* text, RKScriptObject* o, Style& s)
{
    if (const RKScriptValue* v = Property(o, "justification"))
        s.SetAlignment(PLXText::ParseJustification(Text(*v).c_str()));
    if (const RKScriptValue* v = Property(o, "linespacing"))
        ApplyLineSpacingText(Text(*v), s);
    if (const RKScriptValue* v = Property(o, "spacingbefore"))
        s.SetSpaceBefore(Saturate(v->ToNumber() * 20.0));
    if (const RKScriptValue* v = Property(o, "spacingafter"))
        s.SetSpaceAfter(Saturate(v->ToNumber() * 20.0));
    if (const RKScriptValue* v = Property(o, "leftindent"))
        s.SetLeftIndent(v->ToInteger());
    if (const RKScriptValue* v = Property(o, "rightindent"))
        s.SetRightIndent(v->ToInteger());
    if (const RKScriptValue* v = Property(o, "firstlineindent"))
        s.SetFirstIndent(v->ToInteger());
    else if (const RKScriptValue* h = Property(o, "hangingindent"))
        s.SetFirstIndent(Clamp32(-int64_t(h->ToInteger())));
    if (const RKScriptValue* v = Property(o, "bullet"); v && v->IsObject())
        ReadBullet(text, v->GetObjectChecked(), s);
}

// ---- the methods

using Method = RKScriptStatus& (*)(RKScriptStatus&, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                   const RKScriptValue&);

// The frame of most methods: the receiver cast, the argument count checked.
template <int Needs, class Body>
RKScriptStatus& Run(RKScriptStatus& status, RKScriptValue* args, int32_t count, const RKScriptValue& thisValue,
                    Body&& body)
{
    status.Set(RKScriptStatusNormal);
    T* t = This(thisValue);
    if (!t || count < Needs || (Needs > 0 && !args))
        return status;
    return body(t);
}

RKScriptStatus& Scroll(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        const std::string kind = Text(args[0]);
        const bool counted = count >= 2;
        const int32_t n = counted ? args[1].ToInteger() : 1;
        const int32_t m = counted ? n : 0;
        if (kind == "LineUp")
            t->LineUp(n);
        else if (kind == "LineDown")
            t->LineDown(n);
        else if (kind == "LineTo")
            t->LineTo(m);
        else if (kind == "ParagraphUp")
            t->ParagraphUp();
        else if (kind == "ParagraphDown")
            t->ParagraphDown();
        else if (kind == "PageUp")
            t->PageUp();
        else if (kind == "PageDown")
            t->PageDown();
        else if (kind == "Start")
            t->LineTo(0);
        else if (kind == "End")
            t->LineTo(t->GetLineCount() - 1);
        else if (kind == "ToShowCharacter")
            t->ScrollToShowCharacter(Clamp32(2 * int64_t(m)));
        else if (kind == "ToShowLine")
            t->ScrollToShowLine(m);
        return status;
    });
}

RKScriptStatus& PlayAutonarrate(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        t->PlayNarration();
        return status;
    });
}

RKScriptStatus& StopAutonarrate(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        t->StopNarration();
        return status;
    });
}

RKScriptStatus& IsAutonarratePlaying(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        return Return(status, context, RKScriptValue::MakeBoolean(t->IsNarrating()));
    });
}

// A script value as an edge position: -1 the end, bit 30 the start, else
// twice the index in 32 bits; never beyond the end.
int32_t SelectionPosition(int32_t v, int32_t end)
{
    int32_t p = 0;
    if (v == -1)
        p = end;
    else if (uint32_t(v) & 0x40000000u)
        p = 0;
    else
        p = int32_t(uint32_t(v) << 1);
    return std::min(p, end);
}

RKScriptStatus& SetSelection(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                             const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        const int32_t d = Clamp32(2 * int64_t(t->GetTextLength()));
        const int32_t first = args[0].ToInteger();
        const int32_t start = SelectionPosition(first, d);
        const int32_t end = SelectionPosition(count >= 2 ? args[1].ToInteger() : first, d);
        const bool input = t->IsInputField();
        if (!input)
            t->LockDisplayUpdates();
        t->SetAnchor(start);
        t->ExtendSelection(end);
        if (t->HasFocus())
            t->UpdateCaret(true);
        t->UpdateScrollbar();
        if (!input)
            t->UnlockDisplayUpdates();
        return status;
    });
}

RKScriptStatus& GetSelection(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                             int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        int32_t s = 0, e = 0, c = 0;
        int64_t start = 0, end = 0;
        if (t->HasSelection() && t->GetSelection(&s, &e)) {
            start = (int64_t(s) + 1) / 2;
            end = (int64_t(e) + 1) / 2;
        } else if (t->GetCaret(&c))
            start = end = (int64_t(c) + 1) / 2;
        RKScriptValue holder;
        RKScriptObject* o = NewObject(holder);
        PutNumber(o, "start", double(start));
        PutNumber(o, "end", double(end));
        return Return(status, context, holder);
    });
}

RKScriptStatus& GetSelectionText(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        RKString text;
        if (t->HasSelection())
            t->GetSelectedPlainText(text);
        return Return(status, context, RKScriptValue(text.GetText(), text.GetLength()));
    });
}

RKScriptStatus& ReplaceSelection(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                 int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (!t->HasSelection() && !t->HasCaret())
            t->SetCaret(0);
        const std::string text = Text(args[0]);
        t->InsertText(text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX)));
        t->UpdateScrollbar();
        return status;
    });
}

RKScriptStatus& GetSelectionStyle(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                  int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        RKScriptValue holder;
        RKScriptObject* o = NewObject(holder);
        if (t->HasSelection() || t->HasCaret()) {
            Style s;
            t->GetSelectionStyle(s);
            PutCharacterStyle(o, s);
        }
        return Return(status, context, holder);
    });
}

RKScriptStatus& SetSelectionStyle(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                  int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (!args[0].IsObject())
            return status;
        Style s;
        ReadCharacterStyle(args[0].GetObjectChecked(), s);
        t->ApplyCharacterStyle(s, false);
        t->UpdateScrollbar();
        return status;
    });
}

RKScriptStatus& GetSelectionParagraphStyle(RKScriptStatus& status, RKScriptExecutionContext* context,
                                           RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        Style s;
        t->GetParagraphStyle(s, true);
        RKScriptValue holder;
        PutParagraphStyle(NewObject(holder), s);
        return Return(status, context, holder);
    });
}

RKScriptStatus& SetSelectionParagraphStyle(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                           int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (!args[0].IsObject())
            return status;
        Style s;
        ReadParagraphStyle(t, args[0].GetObjectChecked(), s);
        t->ApplyParagraphStyle(s, true);
        return status;
    });
}

RKScriptStatus& SelectParagraph(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        t->SelectParagraph(args[0].ToInteger());
        return status;
    });
}

RKScriptStatus& GetParagraphPosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        RKFloatRect r;
        t->GetParagraphRect(args[0].ToInteger(), &r);
        const RKRect& design = t->DesignRect();
        const auto whole = [](double v, int32_t origin) { return double(Clamp32(std::lround(std::clamp(v, -4e9, 4e9)) + int64_t(origin))); };
        RKScriptValue holder;
        RKScriptObject* o = NewObject(holder);
        PutNumber(o, "left", whole(double(r.left) - 0.499, design.left));
        PutNumber(o, "top", whole(double(r.top) - 0.499, design.top));
        PutNumber(o, "right", whole(double(r.right) + 0.499, design.left));
        PutNumber(o, "bottom", whole(double(r.bottom) + 0.499, design.top));
        return Return(status, context, holder);
    });
}

RKScriptStatus& PointFromChar(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                              int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        RKFloatRect r;
        t->GetCharacterRect(&r, Clamp32(2 * int64_t(args[0].ToInteger())), false, true);
        RKScriptValue holder;
        RKScriptObject* o = NewObject(holder);
        PutNumber(o, "x", r.left);
        PutNumber(o, "y", r.top);
        PutNumber(o, "width", double(r.right) - r.left);
        PutNumber(o, "height", double(r.bottom) - r.top);
        return Return(status, context, holder);
    });
}

RKScriptStatus& CharFromPoint(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                              int32_t count, const RKScriptValue& thisValue)
{
    return Run<2>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        const int32_t p = t->PositionFromCoordinates(float(args[0].ToInteger()), float(args[1].ToInteger()));
        return Return(status, context, RKScriptValue(p / 2));
    });
}

RKScriptStatus& LineFromChar(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                             int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        return Return(status, context,
                      RKScriptValue(t->LineFromPosition(Clamp32(2 * int64_t(args[0].ToInteger())))));
    });
}

template <bool Length>
RKScriptStatus& LineMeasure(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (!Length && !t->IsLayoutValid())
            t->RebuildLayout();
        int32_t first = -1, length = -1;
        if (!t->GetTextEngine() || !t->GetLineRange(args[0].ToInteger(), &first, &length))
            first = length = -1;
        return Return(status, context, RKScriptValue(Length ? length : first));
    });
}

template <int Which>
RKScriptStatus& Count(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                      const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (Which == 0)
            return Return(status, context, RKScriptValue(t->GetLineCount()));
        if (Which == 1)
            return Return(status, context, RKScriptValue(t->GetTextLength()));
        if (Which == 2)
            return Return(status, context, RKScriptValue(t->GetWordCount()));
        IRKPaginatedText* engine = t->GetTextEngine();
        if (!engine)
            return status;
        return Return(status, context, RKScriptValue(engine->GetParagraphCount(false)));
    });
}

// Paragraph p's first character index and character count (its newline
// included) from the engine; false when there is no paragraph p.
bool EngineParagraph(T* t, int32_t p, int64_t& first, int32_t& length)
{
    first = 0;
    int32_t i = 0;
    for (IRKTextParagraphItem* para = t->GetTextEngine()->GetFirstParagraph(); para; para = para->GetNext(), ++i) {
        const int32_t n = para->GetCharacterCount();
        if (i == p) {
            length = n;
            return true;
        }
        first += n;
    }
    return false;
}

template <bool Length>
RKScriptStatus& ParagraphMeasure(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    T* t = This(thisValue);
    if (!t || !t->GetTextEngine())
        return status;
    const int32_t p = count >= 1 && args ? args[0].ToInteger() : RKScriptValue().ToInteger();
    if (!t->IsLayoutValid())
        t->RebuildLayout();
    int64_t first = 0;
    int32_t length = 0;
    if (!EngineParagraph(t, p, first, length))
        return Return(status, context, RKScriptValue(-1));
    return Return(status, context, RKScriptValue(Length ? double(length) : double(first)));
}

// The plain text of characters [from, n) in narrow characters.
std::string PlainFrom(T* t, int64_t from, int64_t to)
{
    std::u16string all;
    t->GetPlainText(all);
    const int64_t n = t->GetTextLength();
    from = std::clamp<int64_t>(from, 0, std::min<int64_t>(n, int64_t(all.size())));
    to = std::clamp<int64_t>(to, from, std::min<int64_t>(n, int64_t(all.size())));
    return RKSysUtf16ToAnsi(std::u16string_view(all).substr(size_t(from), size_t(to - from)));
}

struct FindArguments {
    std::string text;
    int32_t start = 0;
    bool caseSensitive = true;
};

FindArguments ReadFind(RKScriptValue* args, int32_t count)
{
    FindArguments f;
    f.text = count >= 1 && args ? Text(args[0]) : Text(RKScriptValue());
    // A start before the text searches from its beginning.
    f.start = std::max(count >= 2 ? args[1].ToInteger() : 0, 0);
    f.caseSensitive = count >= 3 ? args[2].ToBoolean() : true;
    return f;
}

int32_t FindIn(const std::string& haystack, const FindArguments& f)
{
    return RKString(haystack.c_str(), int32_t(haystack.size())).Find(f.text.c_str(), 0, !f.caseSensitive);
}

RKScriptStatus& FindText(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue& thisValue)
{
    T* t = This(thisValue);
    int64_t result = -1;
    if (t) {
        const FindArguments f = ReadFind(args, count);
        const int64_t n = t->GetTextLength();
        if (f.start < n) {
            const int32_t k = FindIn(PlainFrom(t, f.start, n), f);
            if (k >= 0)
                result = f.start + int64_t(k);
        }
    }
    return Return(status, context, RKScriptValue(double(result)));
}

RKScriptStatus& FindTextInSelection(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                    int32_t count, const RKScriptValue& thisValue)
{
    T* t = This(thisValue);
    int64_t result = -1;
    IRKPaginatedText* engine = t ? t->GetTextEngine() : nullptr;
    if (engine) {
        const FindArguments f = ReadFind(args, count);
        int32_t s = 0, e = 0;
        engine->GetSelection(&s, &e);
        const int64_t c = int64_t(s) + 2 * int64_t(f.start);
        if (c < e) {
            // Positions c to e: the characters from c / 2 up to the one whose trailing edge is e.
            const int32_t k = FindIn(PlainFrom(t, c / 2, (int64_t(e) + 1) / 2), f);
            if (k >= 0)
                result = (c + 1) / 2 + k;
        }
    }
    return Return(status, context, RKScriptValue(double(result)));
}

RKScriptValue LinkValue(Link* link)
{
    return link ? RKScriptValue(static_cast<RKScriptObject*>(link)) : Null();
}

RKScriptStatus& CreateHypertext(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        Link* link = t->CreateHypertextLink();
        if (!link)
            return status;
        if (count >= 1 && args[0].IsObject()) {
            // Only a function handles the click: another object (the text or
            // the link itself) held by the link would outlive its owner.
            RKScriptObject* handler = args[0].GetObjectChecked();
            if (RKScriptObjectIsFunction(handler))
                link->RegisterHandler(5, handler);
        } else if (count >= 1 && args[0].IsString()) {
            auto* event = new PLXEvent;
            PLXTriggerList* triggers = event->CreateTriggerList();
            PLXActionList* actions = event->CreateActionList();
            auto* trigger = new PLXMouseTrigger(uint16_t(2));
            triggers->AddTrigger(trigger);
            trigger->Release();
            auto* script = new PLXScriptAction;
            script->SetScriptText(Text(args[0]).c_str());
            actions->AddEntry(script);
            script->Release();
            link->events.AddEvent(event);
            if (t->GetView())
                event->Attach(t);
        }
        return Return(status, context, LinkValue(link));
    });
}

RKScriptStatus& GetFirstHypertext(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                  int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        PLXText::PLXTextProperties* p = t->GetTextProperties();
        Link* link = p && !p->links.empty() ? p->links.front().get() : nullptr;
        if (link)
            link->text = t;
        return Return(status, context, LinkValue(link));
    });
}

RKScriptStatus& GetNextHypertext(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        PLXText::PLXTextProperties* p = t->GetTextProperties();
        Link* given = args[0].IsObject() ? dynamic_cast<Link*>(args[0].GetObjectChecked()) : nullptr;
        Link* next = nullptr;
        if (p && given)
            for (size_t i = 0; i + 1 < p->links.size(); ++i)
                if (p->links[i].get() == given) {
                    next = p->links[i + 1].get();
                    next->text = t;
                    break;
                }
        return Return(status, context, LinkValue(next));
    });
}

RKScriptStatus& GetNumberHypertext(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                   int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        PLXText::PLXTextProperties* p = t->GetTextProperties();
        return Return(status, context, RKScriptValue(double(p ? p->links.size() : 0)));
    });
}

RKScriptStatus& RemoveAllHypertext(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                   int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        t->RemoveAllHypertextLinks();
        return status;
    });
}

RKScriptStatus& SetColour(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        uint32_t colour = 0;
        if (count == 1) {
            if (args[0].IsString()) {
                RKString text;
                args[0].ToString(text);
                // Neither "#rrggbb" nor a colour name: nothing changes.
                if (!text.ParseColour(colour))
                    return status;
            } else
                colour = uint32_t(args[0].ToInteger());
        } else {
            const auto part = [&](int32_t i) { return uint32_t(i < count ? args[i].ToInteger() : 0) & 0xFF; };
            colour = part(0) | part(1) << 8 | part(2) << 16;
        }
        t->SelectAll();
        Style s;
        s.SetColour(colour);
        t->ApplyCharacterStyle(s, false);
        return status;
    });
}

RKScriptStatus& SetListBoxSelection(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                    int32_t count, const RKScriptValue& thisValue)
{
    return Run<1>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (t->IsListBox())
            t->SelectListLine(std::max(args[0].ToInteger(), -1), true, false);
        return status;
    });
}

RKScriptStatus& RestoreOriginalText(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                    int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        // The stored text again, even where the first load marked it loaded.
        if (PLXText::PLXTextProperties* p = t->GetTextProperties())
            p->content.Reload(*t);
        t->UpdateScrollbar();
        return status;
    });
}

RKScriptStatus& GetTextBlock(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                             int32_t count, const RKScriptValue& thisValue)
{
    T* t = This(thisValue);
    RKScriptValue result = Null();
    if (t) {
        const int32_t index = count >= 1 && args ? std::max(args[0].ToInteger(), 0) : 0;
        const RKRichText::Run* run = t->FindRun(Clamp32(2 * int64_t(index)), nullptr);
        while (run && run->length == 0)
            run = run->next;
        if (run) {
            RKScriptObject* o = NewObject(result);
            PutString(o, "text", RKSysUtf16ToAnsi(std::u16string_view(run->text, size_t(run->length))));
            RKScriptValue style, paragraph;
            PutCharacterStyle(NewObject(style), *run->style);
            PutParagraphStyle(NewObject(paragraph), *run->style);
            o->Put(RKString("style"), style);
            o->Put(RKString("paragraphstyle"), paragraph);
        }
    }
    return Return(status, context, result);
}

RKScriptStatus& ClearInputFocus(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    return Run<0>(status, args, count, thisValue, [&](T* t) -> RKScriptStatus& {
        if (t->IsInputField())
            t->MoveFocus(count >= 1 && args[0].ToBoolean());
        return status;
    });
}

// ---- the link's methods

RKScriptStatus& LinkGetText(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* link = dynamic_cast<Link*>(thisValue.GetObjectChecked());
    if (!link)
        return status;
    const RKString text = link->GetLinkText();
    return Return(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& LinkToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue&)
{
    return Return(status, context, RKScriptValue("[Object Hypertext]"));
}

} // namespace PLXTextScriptCalls

const PLXScriptMethodEntry PLXText::MethodTable[] = {
    {"Scroll", PLXTextScriptCalls::Scroll, 0, 344},
    {"PlayAutonarrate", PLXTextScriptCalls::PlayAutonarrate, 0, 345},
    {"StopAutonarrate", PLXTextScriptCalls::StopAutonarrate, 0, 347},
    {"IsAutonarratePlaying", PLXTextScriptCalls::IsAutonarratePlaying, 1, 346},
    {"SetSelection", PLXTextScriptCalls::SetSelection, 0, 348},
    {"GetSelection", PLXTextScriptCalls::GetSelection, 1, 349},
    {"GetSelectionText", PLXTextScriptCalls::GetSelectionText, 0, 350},
    {"ReplaceSelection", PLXTextScriptCalls::ReplaceSelection, 0, 351},
    {"GetSelectionStyle", PLXTextScriptCalls::GetSelectionStyle, 0, 352},
    {"SetSelectionStyle", PLXTextScriptCalls::SetSelectionStyle, 0, 353},
    {"GetSelectionParagraphStyle", PLXTextScriptCalls::GetSelectionParagraphStyle, 0, 1184},
    {"SetSelectionParagraphStyle", PLXTextScriptCalls::SetSelectionParagraphStyle, 0, 1187},
    {"SelectParagraph", PLXTextScriptCalls::SelectParagraph, 0, 1299},
    {"GetParagraphPosition", PLXTextScriptCalls::GetParagraphPosition, 0, 1301},
    {"PointFromChar", PLXTextScriptCalls::PointFromChar, 0, 355},
    {"CharFromPoint", PLXTextScriptCalls::CharFromPoint, 0, 356},
    {"LineFromChar", PLXTextScriptCalls::LineFromChar, 0, 357},
    {"LineIndex", PLXTextScriptCalls::LineMeasure<false>, 0, 358},
    {"LineLength", PLXTextScriptCalls::LineMeasure<true>, 0, 359},
    {"GetLineCount", PLXTextScriptCalls::Count<0>, 1, 360},
    {"GetTextLength", PLXTextScriptCalls::Count<1>, 1, 417},
    {"GetWordCount", PLXTextScriptCalls::Count<2>, 0, 416},
    {"GetParagraphCount", PLXTextScriptCalls::Count<3>, 1, 1183},
    {"ParagraphIndex", PLXTextScriptCalls::ParagraphMeasure<false>, 0, 1185},
    {"ParagraphLength", PLXTextScriptCalls::ParagraphMeasure<true>, 0, 1186},
    {"FindText", PLXTextScriptCalls::FindText, 0, 1181},
    {"FindTextInSelection", PLXTextScriptCalls::FindTextInSelection, 0, 1182},
    {"CreateHypertext", PLXTextScriptCalls::CreateHypertext, 0, 354},
    {"GetFirstHypertext", PLXTextScriptCalls::GetFirstHypertext, 0, 570},
    {"GetNextHypertext", PLXTextScriptCalls::GetNextHypertext, 0, 571},
    {"GetNumberHypertext", PLXTextScriptCalls::GetNumberHypertext, 1, 572},
    {"RemoveAllHypertext", PLXTextScriptCalls::RemoveAllHypertext, 0, 361},
    {"SetColour", PLXTextScriptCalls::SetColour, 0, 1193},
    {"SetListBoxSelection", PLXTextScriptCalls::SetListBoxSelection, 0, 1240},
    {"RestoreOriginalText", PLXTextScriptCalls::RestoreOriginalText, 0, 0},
    {"GetTextBlock", PLXTextScriptCalls::GetTextBlock, 0, 0},
    {"ClearInputFocus", PLXTextScriptCalls::ClearInputFocus, 0, 0},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXText::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}

const PLXScriptMethodEntry PLXText::PLXHypertextLink::MethodTable[] = {
    {"GetText", PLXTextScriptCalls::LinkGetText, 0, 1234},
    {"toString", PLXTextScriptCalls::LinkToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXText::PLXHypertextLink::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

// ---- measurement through the engine

bool PLXText::GetLineRange(int32_t line, int32_t* first, int32_t* count)
{
    IRKPaginatedText* engine = GetTextEngine();
    if (!engine || line < 0)
        return false;
    int64_t chars = 0;
    int32_t index = 0;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext()) {
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine(), ++index) {
            const int32_t n = l->GetCharacterCount();
            if (index == line) {
                if (first)
                    *first = PLXTextScriptCalls::Clamp32(chars);
                if (count)
                    *count = n + (l->GetNextLine() ? 0 : 1);
                return true;
            }
            chars += n;
        }
        ++chars;
    }
    return false;
}

void PLXText::ScrollToShowLine(int32_t line)
{
    IRKPaginatedText* engine = GetTextEngine();
    if (!engine)
        return;
    if (!IsLayoutValid())
        RebuildLayout();
    int64_t chars = 0;
    int32_t index = 0;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext()) {
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine(), ++index) {
            if (index == line)
                return ScrollToShowCharacter(PLXTextScriptCalls::Clamp32(2 * chars));
            chars += l->GetCharacterCount();
        }
        ++chars;
    }
    // The count takes in the final paragraph mark: its leading edge is the text's end.
    ScrollToShowCharacter(PLXTextScriptCalls::Clamp32(2 * std::min<int64_t>(chars, GetTextLength())));
}

void PLXText::RemoveAllHypertextLinks()
{
    PLXTextProperties* p = GetTextProperties();
    if (!p)
        return;
    const bool had = !p->links.empty();
    for (auto& link : p->links) {
        if (GetView())
            link->events.Detach(this);
        // A link whose handler runs now goes when the handling ends.
        if (m_linkDispatch > 0)
            m_removedLinks.push_back(std::move(link));
    }
    p->links.clear();
    if (had)
        InvalidateLayout();
    RemoveAllLinkStyles();
    RebuildLayout();
}
