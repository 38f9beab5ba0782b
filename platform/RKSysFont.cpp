#include "platform/RKSysFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysFontConfig.h"

namespace RKSysFontImpl {

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

} // namespace RKSysFontImpl

RKSysFont::RKSysFont(const RKSysLogFontA& logFont) : RKSysGdiObject(Kind::Font), m_logFont(logFont)
{
    m_logFont.lfFaceName[RKSYS_LF_FACESIZE - 1] = 0;
}

RKSysFont::~RKSysFont()
{
    if (m_face) {
        std::lock_guard<std::mutex> guard(RKSysFontConfig::Get().GetLock());
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
}

RKSysFont* RKSysFont::CreateFontIndirect(const RKSysLogFontA& logFont)
{
    auto* font = new RKSysFont(logFont);
    if (!font->Open()) {
        delete font;
        return nullptr;
    }
    return font;
}

RKSysFont* RKSysFont::CreateFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                                 int32_t weight, uint32_t italic, uint32_t underline, uint32_t strikeOut,
                                 uint32_t charSet, uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                                 uint32_t pitchAndFamily, const char* face)
{
    RKSysLogFontA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<uint8_t>(italic != 0);
    lf.lfUnderline = static_cast<uint8_t>(underline != 0);
    lf.lfStrikeOut = static_cast<uint8_t>(strikeOut != 0);
    lf.lfCharSet = static_cast<uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, RKSYS_LF_FACESIZE - 1);
    return CreateFontIndirect(lf);
}

RKSysFont* RKSysFont::MakeStock(int index)
{
    RKSysLogFontA lf{};
    switch (index) {
    case RKSYS_SYSTEM_FONT:
    case RKSYS_DEVICE_DEFAULT_FONT:
        lf.lfHeight = 16;
        lf.lfWeight = RKSYS_FW_BOLD;
        break;
    case RKSYS_DEFAULT_GUI_FONT:
    case RKSYS_ANSI_VAR_FONT:
        lf.lfHeight = -11;
        lf.lfWeight = RKSYS_FW_NORMAL;
        break;
    default: // the fixed fonts
        lf.lfHeight = index == RKSYS_ANSI_FIXED_FONT ? 12 : 16;
        lf.lfWeight = RKSYS_FW_NORMAL;
        lf.lfPitchAndFamily = RKSYS_FIXED_PITCH | RKSYS_FF_MODERN;
        break;
    }
    auto* font = new RKSysFont(lf);
    font->Open(); // a font without a face still answers metrics of zero
    font->MarkStock();
    return font;
}

bool RKSysFont::Open()
{
    using namespace RKSysFontImpl;
    RKSysFontConfig& config = RKSysFontConfig::Get();
    std::string family = RKSysAnsiToUtf8(m_logFont.lfFaceName);
    int weight = m_logFont.lfWeight == 0 ? RKSYS_FW_NORMAL : m_logFont.lfWeight;
    bool italic = m_logFont.lfItalic != 0;
    RKSysFontConfig::Match match;
    if (!config.Find(family, weight, italic, m_logFont.lfPitchAndFamily, &match))
        return false;
    std::lock_guard<std::mutex> guard(config.GetLock());
    auto* library = static_cast<FT_Library>(config.GetFreeType());
    if (!library)
        return false;
    FT_Face face = nullptr;
    FT_Error error = match.memory
                         ? FT_New_Memory_Face(library, match.memory->data(), static_cast<FT_Long>(match.memory->size()),
                                              match.index, &face)
                         : FT_New_Face(library, match.path.c_str(), match.index, &face);
    if (error || !face)
        return false;
    m_face = face;
    m_path = match.path;
    m_faceName = match.family;
    m_synthBold = weight >= 600 && !match.bold;
    m_synthItalic = italic && !match.italic;
    m_antialiased = m_logFont.lfQuality == RKSYS_ANTIALIASED_QUALITY || m_logFont.lfQuality == RKSYS_CLEARTYPE_QUALITY;

    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winAscent = face->ascender, winDescent = -face->descender;
    double avgWidth = 0, strike = 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
        avgWidth = os2->xAvgCharWidth;
        strike = os2->yStrikeoutPosition;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 0.8;
        winDescent = upem * 0.2;
    }
    int32_t height = m_logFont.lfHeight;
    double em;
    int32_t ascent, descent;
    if (height < 0) {
        em = -static_cast<double>(height);
        ascent = Round(winAscent * em / upem);
        descent = Round(winDescent * em / upem);
    } else {
        // A positive height is the cell: ascent plus descent.
        int32_t cell = height == 0 ? 16 : height;
        em = cell * upem / (winAscent + winDescent);
        ascent = Round(cell * winAscent / (winAscent + winDescent));
        descent = cell - ascent;
    }
    if (em > 2000)
        em = 2000;
    m_pixelSize = static_cast<float>(em);
    int32_t width = m_logFont.lfWidth;
    double emX = em;
    if (width > 0 && avgWidth > 0)
        emX = width * upem / avgWidth;
    if (emX > 2000)
        emX = 2000;
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)), static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    double scale = em / upem;

    RKSysTextMetricA& tm = m_metrics;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - Round(em));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0, Round(gap * scale));
    }
    tm.tmAveCharWidth = avgWidth > 0 ? Round(avgWidth * emX / upem) : Round(em / 2);
    tm.tmMaxCharWidth = Round((face->bbox.xMax - face->bbox.xMin) * emX / upem);
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = m_logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = m_logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = m_logFont.lfStrikeOut ? 1 : 0;
    bool fixed = FT_IS_FIXED_WIDTH(face);
    // TMPF_FIXED_PITCH set means variable pitch; vector and TrueType bits.
    tm.tmPitchAndFamily = static_cast<uint8_t>((fixed ? 0 : 1) | 2 | 4 | (m_logFont.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = m_logFont.lfCharSet;
    if (m_synthBold) {
        // Emboldened glyphs are one pixel wider.
        tm.tmAveCharWidth += 1;
        tm.tmMaxCharWidth += 1;
    }
    m_lineThickness = std::max(1, Round(face->underline_thickness * scale));
    m_underlinePos = std::max(1, Round(-face->underline_position * scale));
    m_strikeoutPos = strike > 0 ? Round(strike * scale) : Round(tm.tmAscent / 3.0);
    return true;
}

const RKSysFont::Glyph& RKSysFont::GetGlyph(uint8_t ansi) const
{
    if (!m_ansiToCodeReady) {
        for (int i = 0; i < 256; ++i) {
            char c = static_cast<char>(i);
            std::u16string u = RKSysAnsiToUtf16(std::string_view(&c, 1));
            m_ansiToCode[i] = u.empty() ? U'?' : static_cast<char32_t>(u[0]);
            // A symbol font's bytes are its private-area codes.
            if (m_logFont.lfCharSet == RKSYS_SYMBOL_CHARSET && i >= 0x20)
                m_ansiToCode[i] = static_cast<char32_t>(0xF000 + i);
        }
        m_ansiToCodeReady = 1;
    }
    return GetGlyphForCode(m_ansiToCode[ansi]);
}

const RKSysFont::Glyph& RKSysFont::GetGlyphForCode(char32_t code) const
{
    auto it = m_glyphs.find(code);
    if (it != m_glyphs.end())
        return it->second;
    Glyph g;
    auto* face = static_cast<FT_Face>(m_face);
    if (face) {
        std::lock_guard<std::mutex> guard(RKSysFontConfig::Get().GetLock());
        FT_UInt index = FT_Get_Char_Index(face, code);
        // Symbol codes fall back to the byte in faces that map only that.
        if (!index && code >= 0xF020 && code <= 0xF0FF)
            index = FT_Get_Char_Index(face, code - 0xF000);
        FT_Int32 flags = m_antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        if (FT_Load_Glyph(face, index, flags | FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (m_synthItalic) {
                    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
                    FT_Outline_Transform(&slot->outline, &shear);
                }
                if (m_synthBold)
                    FT_Outline_EmboldenXY(&slot->outline, 64, 0);
            }
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6) + (m_synthBold ? 1 : 0);
            if (FT_Render_Glyph(slot, m_antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int32_t>(bm.width);
                g.rows = static_cast<int32_t>(bm.rows);
                g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
                for (int32_t y = 0; y < g.rows; ++y) {
                    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                    for (int32_t x = 0; x < g.width; ++x) {
                        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                                                        : row[x];
                        g.coverage[static_cast<size_t>(y) * g.width + x] = v;
                    }
                }
            }
        }
    }
    // The cache stays bounded whatever text and sizes come along.
    m_cacheBytes += g.coverage.size() + sizeof(Glyph);
    if (m_cacheBytes > kMaxCacheBytes) {
        m_glyphs.clear();
        m_cacheBytes = g.coverage.size() + sizeof(Glyph);
    }
    return m_glyphs.emplace(code, std::move(g)).first->second;
}
