#pragma once
// The font and shape engine under the drawing object, over FreeType: fonts
// from files or memory under 16-bit ids, their name entries and glyph
// records in font units, sets of type attributes (a font under a 2x2 matrix
// from font units to pixels, y down), text and glyph output as coverage into
// an 8-bit target, extents, glyph outlines, and an in-memory table of style
// records. One engine per drawing object; not shared between threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/RKSysGlyphCoverageCache.h"

// A glyph's record: advance and box in font units, y upwards.
struct RKSysFontGlyphRecord {
    int16_t advance = 0;
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
};

// A font's record of 16-bit values, read by selector (the index).
struct RKSysFontRecord {
    enum : int {
        kSpaceAdvance = 0, // advance of the space character (font units)
        kAscender = 1,
        kDescender = 2, // negative below the baseline
        kLineGap = 3,
        kUnitsPerEm = 4,
        kUnderlinePosition = 5,
        kUnderlineThickness = 6,
        kGlyphCount = 7, // saturated at 32767
        kCount = 8
    };
    int16_t values[kCount] = {};
};

// A font's entry as the engine reports it.
struct RKSysFontInfo {
    std::string nameText;                 // "full|family|style|0", ANSI code page
    const RKSysFontRecord* record = nullptr;
    uint16_t designValue = 0;             // the face's weight class (400 regular)
    uint16_t unitsPerEm = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0; // head box, font units
    int16_t format = 0;
};

// The transform of a set of type attributes: device = M * (X, -Y) for a
// point (X, Y) of the font in font units (y up), in pixels with y down.
struct RKSysFontMatrix {
    double m00 = 0, m01 = 0, m10 = 0, m11 = 0;
};

struct RKSysFontAttributes {
    int16_t font = -1;
    int16_t weight = 0;   // |weight| / 100 pixels of emboldening; 0 none
    int16_t divisor = -1; // values divided by -divisor give the matrix
    RKSysFontMatrix matrix;
};

// The 8-bit target of text and glyph output.
struct RKSysFontTarget {
    uint8_t* bits = nullptr; // first byte of the buffer's first row
    int32_t pitch = 0;       // bytes from one row to the next
    int32_t height = 0;      // negative: rows top down; positive: bottom up
    int16_t x = 0, y = 0, width = 0, height16 = 0; // the clip rectangle
    int16_t bitsPerPixel = 8;
    // 1: the buffer holds inverted coverage (255 empty, 0 full ink), combined
    // by the minimum; 0: plain coverage, combined by the maximum.
    int16_t flag = 1;
};

struct RKSysFontStyleRecord {
    int16_t kind = 0, value = 0, extra = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

// Shapes for the engine's shape output: count points of contours in the
// engine's outline point types (kMoveTo starts a contour, kLineTo a line to
// the point, kCubic the two controls and the end, kQuadratic the control
// and the end), in pixels, y down, about the origin they are drawn at.
struct RKSysFontShapeData {
    int32_t count = 0;
    const double* x = nullptr;
    const double* y = nullptr;
    const uint8_t* types = nullptr;
};

// A font to add, as one record.
struct RKSysFontSource {
    const char* path = nullptr; // a file, or
    const void* data = nullptr; // bytes in memory (copied)
    int32_t size = 0;
    int16_t option = 0;
};

class RKSysFontEngine {
public:
    // Engine point types in glyph outlines.
    enum : uint8_t { kMoveTo = 16, kLineTo = 20, kCubic = 24, kQuadratic = 25 };
    // Font formats: 3 TrueType outlines only, 1 any sfnt font (TrueType or
    // CFF), 4 any scalable face, 2 Type 1; 0 (".dtf") has no reader here.
    // The sign is how the caller asks and does not change the reading.
    enum : int16_t { kFormatDtf = 0, kFormatSfnt = 1, kFormatType1 = 2, kFormatTrueType = 3, kFormatAny = 4 };

    RKSysFontEngine();
    ~RKSysFontEngine();
    RKSysFontEngine(const RKSysFontEngine&) = delete;
    RKSysFontEngine& operator=(const RKSysFontEngine&) = delete;

    bool IsValid() const { return m_library != nullptr; }
    int32_t GetOpenValue() const { return m_openValue; }
    void SetOpenValue(int32_t value) { m_openValue = value; }

    // ---- output ----
    // Width, height and bits per pixel of the engine's output; accepted when
    // both sizes are positive and the depth is 1, 8 or 32.
    bool SetOutputSize(int16_t width, int16_t height, int16_t bitsPerPixel);
    void SetOutputValues(int32_t value, int16_t a, int16_t b, int16_t c, int16_t d);
    void GetOutputSize(int16_t out[3]) const;
    void GetOutputValues(int32_t* value, int16_t out[4]) const;
    void SetTarget(const RKSysFontTarget& target);
    const RKSysFontTarget& GetTarget() const { return m_target; }
    // 0 or 1 (a set flag makes OutputText snap glyphs to whole pixels).
    void SetOutputFlag(uint8_t flag) { m_outputFlag = flag; }
    // A mode byte; replacing a non-zero mode by another drops the glyph cache.
    void SetTextMode(uint8_t mode);
    uint8_t GetTextMode() const { return m_textMode; }

    // ---- style records ----
    int16_t AddStyleRecord(const RKSysFontStyleRecord& record);
    bool ApplyStyleRecord(int16_t number);
    bool GetStyleRecord(int16_t number, RKSysFontStyleRecord* out) const;
    bool DeleteStyleRecord(int16_t number);
    void ResetStyleRecords();
    int16_t GetAppliedStyleRecord() const { return m_appliedStyle; }
    // Puts back a record GetAppliedStyleRecord answered (-1: none applied).
    void RestoreAppliedStyleRecord(int16_t number)
    {
        if (number == -1 || ApplyStyleRecord(number) == false)
            m_appliedStyle = -1;
    }
    int32_t GetStyleRecordCount() const;

    // ---- typesetter ----
    // Multiplies every attributes matrix (1.0).
    void SetScaleFactor(double factor);
    // The gamma applied to coverage (1.0 linear); values outside 0.1..10 are clamped.
    void SetTypesetterValue(double value);
    // The share of the em above the baseline in extents of a font that
    // reports no ascender (0.8).
    void SetFraction(double fraction) { m_fraction = fraction; }
    // The baseline angle of OutputText: degrees plus tenths.
    void SetRotation(int16_t degrees, int16_t tenths);
    // 2: font files are read into memory when added; otherwise they are
    // read from the disk as needed.
    void SetFileAccessMode(int16_t mode) { m_fileAccessMode = mode; }
    double GetScaleFactor() const { return m_scaleFactor; }
    double GetTypesetterValue() const { return m_gamma; }
    double GetFraction() const { return m_fraction; }
    int16_t GetFileAccessMode() const { return m_fileAccessMode; }

    // ---- fonts ----
    // The new font's id, -1 when the file cannot be read as a font.
    int16_t AddFontFile(int16_t format, const char* path, int16_t option);
    // The bytes are copied, so *keep is cleared (when given).
    int16_t AddFontData(int16_t format, const void* data, size_t size, int16_t* keep);
    int16_t AddFontFromSource(int16_t format, const RKSysFontSource& source);
    bool GetFontInfo(int16_t font, RKSysFontInfo* out) const;
    // Selectors: -2 1 when the font is usable under the format it was added
    // with, else 0; 0 the glyph count; 1 units per em; 2 the first code-page
    // range word of the OS/2 table. -1 for an unknown font or selector.
    int32_t GetFontValue(int16_t font, int16_t selector) const;
    bool RemoveFont(int16_t font);
    void ClearFonts();
    int32_t GetFontCount() const;
    // Null when the font has no glyph for the character code (or no such font).
    const RKSysFontGlyphRecord* GetGlyph(int16_t font, uint32_t code);

    // Name entries of the TrueType name table (platform 3, language 1033,
    // the id), as UTF-16 units in the machine's order; false when absent.
    bool ReadFontName(int16_t font, int32_t nameId, std::u16string* out) const;
    bool ReadFileName(const char* path, int32_t nameId, std::u16string* out) const;
    bool ReadDataName(const void* data, size_t size, int32_t nameId, std::u16string* out) const;
    // The name text of a font file without adding it.
    bool ReadFileNameText(int16_t format, const char* path, std::string* out) const;
    // What ReadFileNameText (when text is not null: *textFound its answer)
    // and ReadFileName of each id (found[i], names[i]) answer, with the file
    // looked at once for them all.
    void ReadFileNames(int16_t format, const char* path, std::string* text, bool* textFound, const int32_t* nameIds,
                       size_t count, std::u16string* names, bool* found) const;

    // ---- type attributes ----
    // With share, an equal set answers its id. -1 for an unknown font or a
    // matrix that is not finite.
    int16_t RegisterAttributes(int16_t font, int16_t weight, const RKSysFontMatrix& matrix, bool share);
    bool SelectAttributes(int16_t id);
    int16_t GetCurrentAttributes() const { return m_currentAttributes; }
    bool ReadAttributes(int16_t id, RKSysFontAttributes* out) const;
    bool RemoveAttributes(int16_t id);
    void RemoveAllAttributes();
    // Spacing added to every advance of the set: per character and per
    // space, in pixels (or in font units with fontUnits).
    bool SetAttributeSpacing(int16_t id, float perCharacter, float perSpace, bool fontUnits);

    // ---- output of text and glyphs ----
    // Draws the text at the integer origin (baseline) under the attributes
    // (-1: the current set), extra font units added to every advance;
    // answers the advance in whole pixels, -1 without a usable set.
    int32_t DrawText(int32_t x, int32_t y, int32_t extra, std::u16string_view text, int16_t attributes);
    // The same at a fractional origin; answers the advance in pixels.
    float DrawTextFloat(float x, float y, std::u16string_view text, int16_t attributes, uint8_t quality);
    // Extent of the text from the origin: with flag 0 the cell (left 0, top
    // -ascent, right advance, bottom descent), with flag 1 the ink box; both
    // in whole pixels (floor and ceiling). Answers the advance, 0 without a
    // usable set.
    int32_t MeasureText(uint8_t flag, int32_t extra, std::u16string_view text, int16_t attributes, int32_t out[4]);
    // One glyph at a fractional origin into the target; quality 0 draws
    // without antialiasing. False when nothing could be drawn.
    bool DrawGlyph(float x, float y, uint32_t code, uint8_t quality);
    // Fills the shapes (nonzero winding) at the origin into the target,
    // antialiased unless quality is 0. False for data that is not a whole
    // outline (a first point that starts no contour, an unknown type, a
    // curve cut short, more than 32767 points) or values out of reach.
    bool DrawShapes(const RKSysFontShapeData& data, int32_t x, int32_t y, int32_t quality);
    // The font's box under the attributes at (x, y), in whole pixels.
    bool GetFontRect(int16_t attributes, int32_t x, int32_t y, int32_t out[4]);

    // The outline of the character's glyph under the current attributes, in
    // pixels, y down, relative to the box's top-left corner, which lies at
    // (box[0], -box[1]) from the origin (box[2], box[3] the box's size).
    // Answers the point count, -k when the buffers hold fewer than the k
    // points needed, 0 without a glyph or an outline.
    int32_t GetGlyphOutline(uint32_t code, int32_t capacity, double* x, double* y, uint8_t* types, int32_t box[4]);

    // Rasterised glyphs are kept and reused (on by default); off renders
    // every glyph from its outline.
    void SetCoverageCacheEnabled(bool enabled) { m_coverage.SetEnabled(enabled); }
    const RKSysGlyphCoverageCache& GetCoverageCache() const { return m_coverage; }

private:
    struct Font;
    struct AttributeSet;
    struct Shape;
    Font* FindFont(int16_t id) const;
    AttributeSet* FindSet(int16_t id);
    const AttributeSet* FindSet(int16_t id) const;
    int16_t InsertFont(std::unique_ptr<Font> font);
    std::unique_ptr<Font> OpenFace(int16_t format, const char* path, std::shared_ptr<std::vector<uint8_t>> bytes,
                                   int16_t option) const;
    // The outline as the font holds it; decompose also gives it as lines and
    // curves (x, y, types), which only outline questions need.
    bool LoadOutline(Font& font, uint32_t code, const AttributeSet& set, Shape* out, bool decompose = false);
    // The glyph's outline from the attribute set's cache (kept at rotation
    // 0), else loaded into fresh; null without one.
    const Shape* FindShape(Font& font, AttributeSet& set, uint32_t code, Shape* fresh);
    void RenderShape(const Shape& shape, double originX, double originY, bool antialias, int16_t weight);
    void PrefetchCoverage(const AttributeSet& set, uint32_t code, double originX, double originY) const;
    RKSysFontMatrix Effective(const AttributeSet& set) const;
    void Advance(const AttributeSet& set, uint32_t code, int32_t extra, double* dx, double* dy);

    // The face a name question last opened by path, kept for the next
    // question about the same unchanged file: registering a file asks four
    // in a row.
    struct NameFace;
    // Calls use(face) with the file's face (null when it does not open).
    template <class Use>
    bool WithNameFace(const char* path, Use use) const;

    void* m_library = nullptr; // FT_Library
    mutable std::mutex m_nameLock;
    mutable std::unique_ptr<NameFace> m_nameFace;
    int32_t m_openValue = 0;
    std::vector<std::unique_ptr<Font>> m_fonts; // index = id
    std::vector<std::unique_ptr<AttributeSet>> m_sets;
    int16_t m_currentAttributes = -1;
    std::vector<RKSysFontStyleRecord> m_styles;
    std::vector<uint8_t> m_styleUsed;
    int16_t m_appliedStyle = -1;
    RKSysFontTarget m_target;
    int16_t m_outputSize[3] = {0, 0, 8};
    int32_t m_outputValue = 0;
    int16_t m_outputValues[4] = {};
    uint8_t m_outputFlag = 0;
    uint8_t m_textMode = 0;
    double m_scaleFactor = 1.0;
    // GetGlyphOutline's points, kept so that each call reuses their room.
    std::unique_ptr<Shape> m_outlineShape;
    double m_gamma = 1.0;
    double m_fraction = 0.8;
    double m_rotation = 0.0; // degrees
    int16_t m_fileAccessMode = 0;
    uint8_t m_gammaTable[256] = {};
    bool m_gammaIdentity = false; // the table maps every value to itself
    // Null for a table that changes nothing, which kept coverage is drawn
    // with by whole blocks of pixels.
    const uint8_t* KeptCoverageGamma() const { return m_gammaIdentity ? nullptr : m_gammaTable; }
    RKSysGlyphCoverageCache m_coverage;
    uint64_t m_shapeSerial = 0; // the last serial given to a cached outline
};
