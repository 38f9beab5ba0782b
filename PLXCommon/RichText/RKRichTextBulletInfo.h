#pragma once
// How a paragraph's bullet looks: a character, a number with texts around
// it, or a picture. Paragraph styles refer to one; the document keeps the
// distinct ones.
#include <cstdint>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextFonts.h"
#include "rklib2/RKUtil2/RKString.h"

class RKRichText::BulletInfo {
public:
    enum Kind : int32_t { kCharacter = 0, kNumbered = 1, kPicture = 2 };

    bool operator==(const BulletInfo& other) const;
    bool operator!=(const BulletInfo& other) const { return !(*this == other); }

    // Nothing changes when the font manager has no such font.
    void SetFontByName(const char* name);
    void SetFont(IRKTextFontFamilyMan* font) { m_font = font; }
    IRKTextFontFamilyMan* GetFont() const { return m_font.Get(); }

    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetKind() const { return m_kind; }
    void SetColour(int32_t colour) { m_colour = colour; }
    int32_t GetColour() const { return m_colour; }
    void SetSize(int32_t size) { m_size = size; }
    int32_t GetSize() const { return m_size; }
    void SetTextPosition(int32_t position) { m_textPosition = position; }
    int32_t GetTextPosition() const { return m_textPosition; }
    void SetIndent(int32_t indent) { m_indent = indent; }
    int32_t GetIndent() const { return m_indent; }
    void SetNumberFormat(int32_t format) { m_numberFormat = format; }
    int32_t GetNumberFormat() const { return m_numberFormat; }
    void SetText(const char* text) { m_text = text; }
    const RKString& GetText() const { return m_text; }
    void SetTextAfter(const char* text) { m_textAfter = text; }
    const RKString& GetTextAfter() const { return m_textAfter; }

private:
    int32_t m_kind = kCharacter;
    int32_t m_colour = -1;        // -1: the paragraph's text colour
    RKInterfacePtr<IRKTextFontFamilyMan> m_font;
    int32_t m_size = -1;          // half points; below 1: the paragraph's size
    int32_t m_textPosition = 0;   // indent minus the distance to the text
    int32_t m_indent = 0;         // below 1: the default tab width
    int32_t m_numberFormat = 0;
    RKString m_text;              // character, text before the number, or picture name
    RKString m_textAfter;
};
