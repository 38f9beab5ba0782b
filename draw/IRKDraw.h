#pragma once
// The drawing object over the font and shape engine: opening and closing
// the engine, its output set-up and style records (IRKDraw), shape output
// (IRKDrawShape) and the text side the font manager drives (IRKDrawText).
// Operations that need the engine answer -1 while it is not open, unless
// noted.
//
// The text engine knows the text slots by other names; each slot has one
// meaning that serves both, and the inline functions at the end of each
// interface give the text engine's names. In short: a "font" of the slots
// below is a set of type attributes (a font file under a transform), and a
// "font slot" is a font file or font data added to the engine.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKPolygon;

inline constexpr RKGUID CLSID_RKDraw = RKMakeGUID("{CA583AC1-03EB-46FF-9E95-241BD775A5EF}");
inline constexpr RKGUID IID_IRKDraw = RKMakeGUID("{BF753A46-2C61-4160-8C36-1D469D95E1E0}");
inline constexpr RKGUID IID_IRKDrawShape = RKMakeGUID("{08FBC2A1-9F97-496F-8C36-F8517A8F59F4}");
inline constexpr RKGUID IID_IRKDrawText = RKMakeGUID("{1C22E10A-C079-48F9-B411-4F0DE00A5064}");

// The seven paths the engine opens with: a folder for temporary files and
// six character-conversion tables. A null record means the engine's own.
// This engine needs none of them.
struct RKDrawEnginePaths {
    const char* paths[7];
};

// The buffer of the output area: row pitch in bytes, the height (negative
// for rows top down) and the address of the first row's first byte.
struct RKDrawBitmapDescriptor {
    int32_t pitch = 0;
    int32_t height = 0;
    uint8_t* bits = nullptr;
};

// A glyph's record: advance and box in font units, y upwards.
struct RKDrawGlyphRecord {
    int16_t advance;
    int16_t xMin, yMin, xMax, yMax;
};

// A font slot's record of 16-bit values by selector: 0 the space advance,
// 1 ascender, 2 descender, 3 line gap, 4 units per em, 5 underline position,
// 6 underline thickness, 7 glyph count (font units).
struct RKDrawFontRecord {
    int16_t values[8];
};

// The 2x2 matrix of a set of type attributes, from font units (y up) to
// output pixels (y down): x = m00 X - m01 Y, y = m10 X - m11 Y; that is, the
// matrix applies to (X, -Y).
struct RKDrawTypeMatrix {
    double m00, m01, m10, m11;
};

// A set of type attributes as read back: the stored values divided by
// -divisor are the matrix (the divisor is always negative here).
struct RKDrawTypeAttributes {
    int16_t font;   // the font slot
    int16_t weight; // |weight| / 100 pixels of emboldening, 0 none
    int16_t divisor;
    double values[4]; // m00, m11, m01, m10, each times -divisor
};

// A font to add from one record: a file path, or bytes in memory.
struct RKDrawFontSource {
    const char* path;
    const void* data;
    int32_t size;
    int16_t option;
};

class IRKDraw : public virtual IRKUnknown {
public:
    // 0: 2 when already open (nothing changes), else 0. The paths are not needed.
    virtual int32_t Open(const int32_t* value, const RKDrawEnginePaths* paths) = 0;
    // 1: as Open; the name is not needed.
    virtual int32_t OpenFromName(const char* name) = 0;
    // 2: releases the style manager, closes the engine, frees the outline
    // buffers and releases the module's shared drawing object.
    virtual void Close() = 0;
    // 3: width, height and bits per pixel (1, 8 or 32) of the output; 0 when
    // accepted, 1 when not.
    virtual int32_t SetOutputSize(const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel) = 0;
    // 4: stored for the engine's output; 0.
    virtual int32_t SetOutputValues(const int32_t* value, const int16_t* a, const int16_t* b, const int16_t* c,
                                    const int16_t* d) = 0;
    // 5: the target of glyph and text output (the text engine's
    // SetTargetBitmap): the buffer, the clip rectangle in it, bits per pixel
    // (8; other depths draw nothing) and a flag (1: the buffer holds inverted
    // coverage, 255 empty; 0: plain coverage). Then the style manager, when
    // held, selects its current style again; 0.
    virtual int32_t SetOutputArea(const RKDrawBitmapDescriptor* bitmap, const int16_t* x, const int16_t* y,
                                  const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel,
                                  const int16_t* flag) = 0;
    // 6: needs no engine: complements every 32-bit word within the byte
    // count; 1 for a null buffer.
    virtual int32_t InvertBuffer(void* buffer, const uint32_t* bytes) = 0;
    // 7: a style record (kind, value, extra, red, green, blue); its number.
    virtual int16_t AddStyleRecord(const int16_t* kind, const int16_t* value, const int16_t* extra,
                                   const uint8_t* red, const uint8_t* green, const uint8_t* blue) = 0;
    virtual int32_t ApplyStyleRecord(const int16_t* record) = 0; // 8
    // 9: 0, or 1 for a record number that holds nothing.
    virtual int32_t GetStyleRecord(const int16_t* record, int16_t* kind, int16_t* value, int16_t* extra,
                                   uint8_t* red, uint8_t* green, uint8_t* blue) = 0;
    virtual int32_t ResetStyleRecords() = 0; // 10
    // 11: makes the style manager with its default style.
    virtual void CreateStyleManager() = 0;
    // 12: the style manager with a reference added, null before 11.
    virtual IRKUnknown* GetStyleManager() = 0;

    // The text engine's name of slot 5.
    int32_t SetTargetBitmap(const RKDrawBitmapDescriptor* bitmap, const int16_t* x, const int16_t* y,
                            const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel,
                            const int16_t* flag)
    {
        return SetOutputArea(bitmap, x, y, width, height, bitsPerPixel, flag);
    }

protected:
    ~IRKDraw() = default;
};

class IRKDrawShape : public virtual IRKDraw {
public:
    // Draws the shapes data points at (an RKSysFontShapeData) at (x, y) into
    // the output, antialiased unless value is 0: with the flag as the output
    // stands, otherwise under the style record, the style in use before put
    // back afterwards. 0 (-1 without an engine).
    virtual int32_t DrawShapes(const int16_t* record, const void* data, const int32_t* x, const int32_t* y,
                               int32_t value, uint8_t flag) = 0;
    // 1: frees memory the engine handed out (the engine hands out none); 0,
    // or 1 for a null pointer.
    virtual int32_t FreeShapeData(void* data) = 0;

protected:
    ~IRKDrawShape() = default;
};

class IRKDrawText : public virtual IRKDraw {
public:
    // 0: a factor on every matrix (1.0). Text engine: SetTextFactor.
    virtual int32_t SetScaleFactor(const double* factor) = 0;
    // 1: the gamma of glyph coverage (1.0 linear).
    virtual int32_t SetTypesetterValue(const double* value) = 0;
    // 2: how font files are read: 2 whole into memory when added, otherwise
    // from the disk as needed. Text engine: SetFileAccessMode.
    virtual int32_t SetOutputMode(const int16_t* mode) = 0;
    // 3: the share of the em above the baseline in extents of fonts that
    // give no ascender.
    virtual int32_t SetFraction(const float* fraction) = 0;
    // 4: the baseline angle of text output: degrees plus tenths.
    virtual int32_t SetRotation(const int16_t* degrees, const int16_t* tenths) = 0;
    // 5: adds a font file (path of 1 to 259 characters) under a format: 3
    // TrueType outlines, 1 any TrueType or OpenType font, 4 any scalable
    // font, 2 Type 1 (".pfb"); 0 (".dtf") has no reader. The sign does not
    // matter. Answers the font slot, -1 on failure.
    virtual int16_t AddFontFile(const int16_t* format, const char* path, const int16_t* option) = 0;
    // 6: adds a font from bytes, which are copied (so *keep becomes 0).
    virtual int16_t AddFontData(int32_t format, const void* data, int32_t size, int16_t* keep) = 0;
    // 7: adds a font from a record (a path or bytes).
    virtual int16_t AddFontFromRecord(const int16_t* format, const RKDrawFontSource* source) = 0;
    // 8: the font slot's name text ("full|family|style|0", up to 511 bytes
    // and a NUL, ANSI), record (valid while the slot lives), design value
    // (weight class), units per em, head box and format. 0 on success, 1 for
    // an unknown slot. Outputs may be null. Text engine: GetFontInfo.
    virtual int32_t GetFontData(const int16_t* slot, char* nameText, const RKDrawFontRecord** record,
                                uint16_t* designValue, uint16_t* unitsPerEm, int16_t* xMin, int16_t* yMin,
                                int16_t* xMax, int16_t* yMax, int16_t* format) = 0;
    // 9: a value of a font slot by selector: -2 1 when the slot is usable
    // under the format it was added with, else 0; 0 the glyph count; 1 units
    // per em; 2 the OS/2 table's first code-page range word. -1 for an
    // unknown slot or selector. Text engine: GetFontValue.
    virtual int32_t LookupFontTable(const int16_t* slot, const int16_t* selector) = 0;
    // 10: without a path, the name entry (platform 3, language 1033, name id)
    // of a font slot, as GetFontFileName. With a path, *slot is a format and
    // the file's name text (as 8) is written without adding the file (the
    // text engine's ReadFontFileInfo). 0 on success, 1 otherwise.
    virtual int32_t GetFontName(const int16_t* slot, const char* path, uint8_t output[512], int32_t nameId) = 0;
    // 11, 12: the name entry as up to 255 UTF-16 units in the machine's
    // order and a NUL; 0 on success, 1 when absent. Text engine:
    // ReadFileName, ReadDataName.
    virtual int32_t GetFontFileName(const char* path, uint8_t output[512], int32_t nameId) = 0;
    virtual int32_t GetFontMemoryName(const void* data, int32_t size, uint8_t output[512], int32_t nameId) = 0;
    // 13: removes a font slot; 0. Text engine: RemoveFont.
    virtual int32_t RemoveFontSlot(const int16_t* slot) = 0;
    // 14: removes every font slot; 0. Text engine: ClearFonts.
    virtual int32_t ResetFontSlots() = 0;
    // 15: the current set of attributes, -1 when none. Text engine:
    // GetCurrentAttributes.
    virtual int16_t GetCurrentFont() = 0;
    // 16: registers a set of attributes from integers: values are the font
    // slot, the weight, m00, m01, m10, m11 and a divisor (the matrix is the
    // values divided by -divisor; the divisor must not be 0); a non-zero
    // value shares an equal set. Answers the set's id or -1.
    virtual int32_t SetTypeTransform(const int32_t* share, const int16_t values[7]) = 0;
    // 17: registers a set of attributes (font slot, weight, matrix); with
    // the flag an equal set answers its id. The id or -1. Text engine:
    // RegisterAttributes.
    virtual int32_t SetTypeRecord(const int16_t* slot, const int16_t* weight, const RKDrawTypeMatrix* matrix,
                                  uint8_t flag) = 0;
    // 18: makes a set current; 0. Text engine: SelectAttributes.
    virtual int32_t SelectFont(const int16_t* font) = 0;
    // 19: reads a set back; 0, or 1 for an unknown set. Text engine:
    // ReadAttributes.
    virtual int32_t GetFontInfo(const int16_t* font, RKDrawTypeAttributes* out) = 0;
    // 20: removes every set; the current one becomes -1.
    virtual int32_t RemoveAllFonts() = 0;
    // 21: removes a set; when current, the current one becomes -1. Text
    // engine: RemoveAttributes.
    virtual int32_t RemoveFont(const int16_t* font) = 0;
    // 22, 23: draws text at the origin (baseline) into the output area with
    // *extra font units added to every advance; a set other than -1 becomes
    // current first. Answers the advance in pixels, -1 without a usable set.
    // Text engine: DrawText, DrawTextW.
    virtual int32_t OutputText(const int32_t* x, const int32_t* y, const int32_t* extra, const char* text,
                               const int16_t* font) = 0;
    virtual int32_t OutputTextW(const int32_t* x, const int32_t* y, const int32_t* extra, const char16_t* text,
                                const int16_t* font) = 0;
    // 24: the same at a fractional origin, antialiased unless *quality is 0;
    // the advance in pixels. The text engine's DrawGlyph draws one character.
    virtual float OutputTextFloat(const float* x, const float* y, const uint8_t* quality, const char16_t* text,
                                  const int16_t* font) = 0;
    // 25, 27: spacing added to every character (a) and every space (b) of a
    // set, in pixels, or in font units with the flag.
    virtual int32_t SetFontPair(const float* a, const float* b, const int16_t* font) = 0;
    // 26: the set's font box placed at (x, y), in whole pixels.
    virtual void GetFontRect(RKRect& out, const int32_t* x, const int32_t* y, const int16_t* font) = 0;
    virtual int32_t SetFontPairEx(const float* a, const float* b, const int16_t* font, uint8_t flag) = 0;
    // 28: the glyph record of a character in a font slot: 0 with *out set
    // (valid while the slot lives), 1 with *out null when the slot has no
    // glyph for it, -1 for an unknown slot, -2 without an engine. Text
    // engine: GetGlyph.
    virtual int16_t QueryFontValue(int32_t slot, int32_t code, const RKDrawGlyphRecord** out) = 0;
    // 29, 30: the text's extent from the origin under a set (-1 current): the
    // flag's bit 0 clear gives the cell (0, -ascent, advance, descent), set
    // the ink box. Answers the advance in pixels (0 without an engine).
    // Text engine: MeasureTextW, MeasureText.
    virtual int32_t GetTextExtentW(uint8_t flag, const int32_t* extra, int16_t font, const char16_t* text,
                                   int32_t out[4]) = 0;
    virtual int32_t GetTextExtent(uint8_t flag, const int32_t* extra, int16_t font, const char* text,
                                  int32_t out[4]) = 0;
    // 31: the outline of a character's glyph under the current set, in
    // pixels from the origin, y down, all curves cubic. 0 with an outline,
    // 1 when there is none (the polygon is left as it was).
    virtual int32_t GetGlyphOutline(int32_t code, IRKPolygon* polygon) = 0;
    // 32: the text mode byte; replacing a non-zero mode by another drops the
    // engine's cached glyph outlines. Text engine: SetTextMode.
    virtual void SetOutputFlag(uint8_t flag) = 0;

    // ---- the text engine's names ----
    int32_t SetTextFactor(const double* factor) { return SetScaleFactor(factor); }
    int32_t SetFileAccessMode(const int16_t* mode) { return SetOutputMode(mode); }
    void SetTextMode(uint8_t mode) { SetOutputFlag(mode); }
    int32_t GetFontInfo(const int16_t* slot, char* nameText, const RKDrawFontRecord** record, uint16_t* designValue,
                        uint16_t* unitsPerEm, int16_t* xMin, int16_t* yMin, int16_t* xMax, int16_t* yMax)
    {
        return GetFontData(slot, nameText, record, designValue, unitsPerEm, xMin, yMin, xMax, yMax, nullptr);
    }
    int32_t GetFontValue(const int16_t* slot, const int16_t* selector) { return LookupFontTable(slot, selector); }
    int32_t ReadFontFileInfo(const int16_t* format, const char* path, uint8_t output[512])
    {
        return path ? GetFontName(format, path, output, 0) : 1;
    }
    int32_t ReadFileName(const char* path, uint8_t output[512], int32_t nameId)
    {
        return GetFontFileName(path, output, nameId);
    }
    int32_t ReadDataName(const void* data, int32_t size, uint8_t output[512], int32_t nameId)
    {
        return GetFontMemoryName(data, size, output, nameId);
    }
    int32_t ClearFonts() { return ResetFontSlots(); }
    int16_t RegisterAttributes(const int16_t* slot, const int16_t* weight, const RKDrawTypeMatrix* matrix,
                               uint8_t flag)
    {
        return static_cast<int16_t>(SetTypeRecord(slot, weight, matrix, flag));
    }
    int32_t SelectAttributes(const int16_t* id) { return SelectFont(id); }
    int16_t GetCurrentAttributes() { return GetCurrentFont(); }
    int32_t ReadAttributes(const int16_t* id, RKDrawTypeAttributes* out) { return GetFontInfo(id, out); }
    int32_t RemoveAttributes(const int16_t* id) { return RemoveFont(id); }
    int32_t DrawText(const int32_t* x, const int32_t* y, const int32_t* extra, const int16_t* attributes,
                     const char* text)
    {
        return OutputText(x, y, extra, text, attributes);
    }
    int32_t DrawTextW(const int32_t* x, const int32_t* y, const int32_t* extra, const int16_t* attributes,
                      const char16_t* text)
    {
        return OutputTextW(x, y, extra, text, attributes);
    }
    int32_t MeasureText(const int32_t* flag, const int32_t* extra, const int16_t* attributes, const char* text,
                        RKRect& out)
    {
        int32_t box[4] = {0, 0, -1, -1};
        const int32_t result = GetTextExtent(static_cast<uint8_t>(*flag), extra, *attributes, text, box);
        out = RKRect(box[0], box[1], box[2], box[3]);
        return result;
    }
    int32_t MeasureTextW(const int32_t* flag, const int32_t* extra, const int16_t* attributes, const char16_t* text,
                         RKRect& out)
    {
        int32_t box[4] = {0, 0, -1, -1};
        const int32_t result = GetTextExtentW(static_cast<uint8_t>(*flag), extra, *attributes, text, box);
        out = RKRect(box[0], box[1], box[2], box[3]);
        return result;
    }
    int16_t GetGlyph(int16_t slot, int16_t code, const RKDrawGlyphRecord** out)
    {
        return QueryFontValue(slot, static_cast<uint16_t>(code), out);
    }
    // 0 when drawn, -1 otherwise.
    int32_t DrawGlyph(const float* x, const float* y, char16_t code, uint8_t quality)
    {
        const char16_t text[2] = {code, 0};
        const int16_t current = -1;
        return OutputTextFloat(x, y, &quality, text, &current) < 0 ? -1 : 0;
    }

protected:
    ~IRKDrawText() = default;
};

// Not one of the numbered interfaces: what registering a font file reads of
// it, with the file looked at once.
inline constexpr RKGUID IID_IRKDrawFontFileNames = RKMakeGUID("{8BBB7968-7976-4022-AAC2-E9019A7182D2}");

class IRKDrawFontFileNames : public virtual IRKUnknown {
public:
    // *textResult and text as ReadFontFileInfo (GetFontName with the path)
    // answers; then results[i] and names[i] (count buffers of 512 bytes) as
    // ReadFileName (GetFontFileName) of nameIds[i] answers.
    virtual void ReadFontFileNames(const int16_t* format, const char* path, uint8_t text[512], int32_t* textResult,
                                   const int32_t* nameIds, int32_t count, uint8_t (*names)[512], int32_t* results) = 0;

protected:
    ~IRKDrawFontFileNames() = default;
};
