#pragma once
// The drawing object over the font and shape engine: opening and closing
// the engine, its output set-up and style records (IRKDraw), and the text
// side the font manager drives (IRKDrawText). Operations that need the
// engine answer -1 while it is not open, unless noted.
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
struct RKDrawEnginePaths {
    const char* paths[7];
};

class IRKDraw : public virtual IRKUnknown {
public:
    // 2 when already open (nothing changes), else 0.
    virtual int32_t Open(const int32_t* value, const RKDrawEnginePaths* paths) = 0;
    virtual int32_t OpenFromName(const char* name) = 0;
    // Releases the style manager, closes the engine and frees the outline buffers.
    virtual void Close() = 0;
    virtual int32_t SetOutputSize(const int16_t* a, const int16_t* b, const int16_t* c) = 0;
    virtual int32_t SetOutputValues(const int32_t* value, const int16_t* a, const int16_t* b, const int16_t* c,
                                    const int16_t* d) = 0;
    virtual int32_t SetOutputArea(const RKRect* area, const int16_t* a, const int16_t* b, const int16_t* c,
                                  const int16_t* d, const int16_t* e, const int16_t* f) = 0;
    // Needs no engine: complements every 32-bit word within the byte count.
    virtual int32_t InvertBuffer(void* buffer, const uint32_t* bytes) = 0;
    virtual int16_t AddStyleRecord(const int16_t* a, const int16_t* b, const int16_t* c, const uint8_t* d,
                                   const uint8_t* e, const uint8_t* f) = 0;
    virtual int32_t ApplyStyleRecord(const int16_t* record) = 0;
    virtual int32_t GetStyleRecord(const int16_t* record, int16_t* a, int16_t* b, int16_t* c, uint8_t* d, uint8_t* e,
                                   uint8_t* f) = 0;
    virtual int32_t ResetStyleRecords() = 0;
    // Makes the style manager with its default style (the object's start).
    virtual void CreateStyleManager() = 0;
    virtual IRKUnknown* GetStyleManager() = 0;

protected:
    ~IRKDraw() = default;
};

// Values the operations only forward to the engine travel by pointer as
// the engine takes them; their meaning is the engine's.
class IRKDrawText : public virtual IRKDraw {
public:
    virtual int32_t SetScaleFactor(const double* factor) = 0;
    virtual int32_t SetTypesetterValue(const double* value) = 0;
    virtual int32_t SetOutputMode(const int16_t* mode) = 0;
    virtual int32_t SetFraction(const float* fraction) = 0;
    virtual int32_t SetRotation(const int16_t* degrees, const int16_t* second) = 0;
    // Paths of 1 to 259 characters only; -1 otherwise.
    virtual int16_t AddFontFile(const int16_t* slot, const char* path, const int16_t* kind) = 0;
    virtual int16_t AddFontData(int32_t slot, const void* data, int32_t size, int16_t* out) = 0;
    virtual int16_t AddFontFromRecord(const int16_t* slot, const void* record) = 0;
    virtual int32_t GetFontData(const int16_t* font, void* out[9]) = 0;
    virtual int32_t LookupFontTable(const int16_t* a, const int16_t* b) = 0;
    // The name entry (platform 3, language 1033) as 256 UTF-16 units; 0 on success.
    virtual int32_t GetFontName(const int16_t* font, uint8_t output[512], int32_t nameId) = 0;
    virtual int32_t GetFontFileName(const char* path, uint8_t output[512], int32_t nameId) = 0;
    virtual int32_t GetFontMemoryName(const void* data, int32_t size, uint8_t output[512], int32_t nameId) = 0;
    virtual int32_t RemoveFontSlot(const int16_t* slot) = 0;
    virtual int32_t ResetFontSlots() = 0;
    virtual int16_t GetCurrentFont() = 0;
    virtual int32_t SetTypeTransform(const int32_t* value, const int16_t values[7]) = 0;
    virtual int32_t SetTypeRecord(const int16_t* a, const int16_t* b, const void* record, uint8_t flag) = 0;
    virtual int32_t SelectFont(const int16_t* font) = 0;
    virtual int32_t GetFontInfo(const int16_t* font, int16_t out[8]) = 0;
    virtual int32_t RemoveAllFonts() = 0;
    virtual int32_t RemoveFont(const int16_t* font) = 0;
    virtual int32_t OutputText(const int32_t* x, const int32_t* y, const void* const* layout, const char* text,
                               const int16_t* font) = 0;
    virtual int32_t OutputTextW(const int32_t* x, const int32_t* y, const void* const* layout, const char16_t* text,
                                const int16_t* font) = 0;
    virtual float OutputTextFloat(const float* x, const float* y, const void* const* layout, const char16_t* text,
                                  const int16_t* font) = 0;
    virtual int32_t SetFontPair(const float* a, const float* b, const int16_t* font) = 0;
    // The unset rectangle (0, 0, -1, -1) without an engine.
    virtual void GetFontRect(RKRect& out, const int32_t* a, const int32_t* b, const int16_t* font) = 0;
    virtual int32_t SetFontPairEx(const float* a, const float* b, const int16_t* font, uint8_t flag) = 0;
    // -2 without an engine.
    virtual int16_t QueryFontValue(int32_t a, int32_t b, void* out) = 0;
    // 0 without an engine.
    virtual int32_t GetTextExtentW(uint8_t flag, const void* layout, int16_t font, const char16_t* text,
                                   int32_t out[4]) = 0;
    virtual int32_t GetTextExtent(uint8_t flag, const void* layout, int16_t font, const char* text,
                                  int32_t out[4]) = 0;
    virtual int32_t GetGlyphOutline(int32_t glyph, IRKPolygon* polygon) = 0;
    virtual void SetOutputFlag(uint8_t flag) = 0;

protected:
    ~IRKDrawText() = default;
};
