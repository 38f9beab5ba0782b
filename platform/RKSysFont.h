#pragma once
// A font made from a LOGFONTA: the face fontconfig picks for the name,
// weight and slant (the layer's own configuration maps the common Windows
// faces onto metric-compatible ones), sized by GDI's height rules, with
// glyphs rendered by FreeType: one-bit unless the quality asks for
// antialiasing. Glyphs are cached per character.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

class RKSysFont : public RKSysGdiObject {
public:
    struct Glyph {
        int32_t left = 0;    // bitmap offset from the pen position
        int32_t top = 0;     // rows above the baseline of the first bitmap row
        int32_t width = 0;
        int32_t rows = 0;
        int32_t advance = 0; // whole pixels
        std::vector<uint8_t> coverage; // width * rows, 0..255 (0 or 255 when one-bit)
    };

    ~RKSysFont() override;
    static RKSysFont* CreateFontIndirect(const RKSysLogFontA& logFont);
    static RKSysFont* CreateFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                                 int32_t weight, uint32_t italic, uint32_t underline, uint32_t strikeOut,
                                 uint32_t charSet, uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                                 uint32_t pitchAndFamily, const char* face);
    static RKSysFont* MakeStock(int index);

    const RKSysLogFontA& GetLogFont() const { return m_logFont; }
    const RKSysTextMetricA& GetMetrics() const { return m_metrics; }
    // The glyph of a character of the ANSI code page.
    const Glyph& GetGlyph(uint8_t ansi) const;
    const Glyph& GetGlyphForCode(char32_t code) const;
    int32_t GetAdvance(uint8_t ansi) const { return GetGlyph(ansi).advance; }
    const std::string& GetFaceName() const { return m_faceName; } // the face used
    const std::string& GetFilePath() const { return m_path; }
    bool IsAntialiased() const { return m_antialiased; }
    bool IsValid() const { return m_face != nullptr; }
    float GetPixelSize() const { return m_pixelSize; }
    int32_t GetUnderlinePosition() const { return m_underlinePos; }  // rows below the baseline
    int32_t GetStrikeoutPosition() const { return m_strikeoutPos; }  // rows above the baseline
    int32_t GetLineThickness() const { return m_lineThickness; }

private:
    explicit RKSysFont(const RKSysLogFontA& logFont);
    bool Open();

    RKSysLogFontA m_logFont;
    RKSysTextMetricA m_metrics{};
    std::string m_faceName;
    std::string m_path;
    void* m_face = nullptr; // FT_Face
    bool m_antialiased = false;
    float m_pixelSize = 0;
    int32_t m_underlinePos = 1;
    int32_t m_strikeoutPos = 3;
    int32_t m_lineThickness = 1;
    bool m_synthBold = false;
    bool m_synthItalic = false;
    static constexpr size_t kMaxCacheBytes = size_t{32} << 20;
    mutable std::unordered_map<char32_t, Glyph> m_glyphs;
    mutable size_t m_cacheBytes = 0;
    mutable uint8_t m_ansiToCodeReady = 0;
    mutable char32_t m_ansiToCode[256] = {};
};
