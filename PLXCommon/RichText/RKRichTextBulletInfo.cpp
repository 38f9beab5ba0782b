#include "PLXCommon/RichText/RKRichTextBulletInfo.h"

bool RKRichText::BulletInfo::operator==(const BulletInfo& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == kNumbered && (m_numberFormat != other.m_numberFormat || !(m_textAfter == other.m_textAfter)))
        return false;
    if ((m_kind == kCharacter || m_kind == kNumbered) && (m_font.Get() != other.m_font.Get() || m_size != other.m_size))
        return false;
    return m_colour == other.m_colour && m_textPosition == other.m_textPosition && m_indent == other.m_indent &&
           m_text == other.m_text;
}

void RKRichText::BulletInfo::SetFontByName(const char* name)
{
    RKInterfacePtr<IRKTextFontFamilyMan> font = RKRichTextFonts::Find(name);
    if (font)
        m_font = font;
}
