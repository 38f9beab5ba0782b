#pragma once
// The system's drawing object over the font and shape engine: opens the
// engine, keeps its style records through a style manager, forwards text
// output, extents and font handling to it, and turns glyph outlines into
// polygons. The module shares one instance (see RKCreateDraw).
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/IRKDraw.h"
#include "draw/IRKDrawStyleMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKSysFontEngine;

class RKDraw : public RKUnknown,
               public virtual IRKDrawShape,
               public virtual IRKDrawText,
               public virtual IRKDrawFontFileNames {
public:
    RKDraw();
    ~RKDraw() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Marks an engine style record free.
    virtual void DeleteStyleRecord(const int16_t* record);

    // IRKDraw
    int32_t Open(const int32_t* value, const RKDrawEnginePaths* paths) override;
    int32_t OpenFromName(const char* name) override;
    void Close() override;
    int32_t SetOutputSize(const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel) override;
    int32_t SetOutputValues(const int32_t* value, const int16_t* a, const int16_t* b, const int16_t* c,
                            const int16_t* d) override;
    int32_t SetOutputArea(const RKDrawBitmapDescriptor* bitmap, const int16_t* x, const int16_t* y,
                          const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel,
                          const int16_t* flag) override;
    int32_t InvertBuffer(void* buffer, const uint32_t* bytes) override;
    int16_t AddStyleRecord(const int16_t* kind, const int16_t* value, const int16_t* extra, const uint8_t* red,
                           const uint8_t* green, const uint8_t* blue) override;
    int32_t ApplyStyleRecord(const int16_t* record) override;
    int32_t GetStyleRecord(const int16_t* record, int16_t* kind, int16_t* value, int16_t* extra, uint8_t* red,
                           uint8_t* green, uint8_t* blue) override;
    int32_t ResetStyleRecords() override;
    void CreateStyleManager() override;
    IRKUnknown* GetStyleManager() override;

    // IRKDrawShape
    int32_t DrawShapes(const int16_t* record, const void* data, const int32_t* x, const int32_t* y, int32_t value,
                       uint8_t flag) override;
    int32_t FreeShapeData(void* data) override;

    // IRKDrawText
    int32_t SetScaleFactor(const double* factor) override;
    int32_t SetTypesetterValue(const double* value) override;
    int32_t SetOutputMode(const int16_t* mode) override;
    int32_t SetFraction(const float* fraction) override;
    int32_t SetRotation(const int16_t* degrees, const int16_t* tenths) override;
    int16_t AddFontFile(const int16_t* format, const char* path, const int16_t* option) override;
    int16_t AddFontData(int32_t format, const void* data, int32_t size, int16_t* keep) override;
    int16_t AddFontFromRecord(const int16_t* format, const RKDrawFontSource* source) override;
    int32_t GetFontData(const int16_t* slot, char* nameText, const RKDrawFontRecord** record, uint16_t* designValue,
                        uint16_t* unitsPerEm, int16_t* xMin, int16_t* yMin, int16_t* xMax, int16_t* yMax,
                        int16_t* format) override;
    int32_t LookupFontTable(const int16_t* slot, const int16_t* selector) override;
    int32_t GetFontName(const int16_t* slot, const char* path, uint8_t output[512], int32_t nameId) override;
    int32_t GetFontFileName(const char* path, uint8_t output[512], int32_t nameId) override;
    // IRKDrawFontFileNames
    void ReadFontFileNames(const int16_t* format, const char* path, uint8_t text[512], int32_t* textResult,
                           const int32_t* nameIds, int32_t count, uint8_t (*names)[512], int32_t* results) override;
    int32_t GetFontMemoryName(const void* data, int32_t size, uint8_t output[512], int32_t nameId) override;
    int32_t RemoveFontSlot(const int16_t* slot) override;
    int32_t ResetFontSlots() override;
    int16_t GetCurrentFont() override { return m_currentFont; }
    int32_t SetTypeTransform(const int32_t* share, const int16_t values[7]) override;
    int32_t SetTypeRecord(const int16_t* slot, const int16_t* weight, const RKDrawTypeMatrix* matrix,
                          uint8_t flag) override;
    int32_t SelectFont(const int16_t* font) override;
    int32_t GetFontInfo(const int16_t* font, RKDrawTypeAttributes* out) override;
    int32_t RemoveAllFonts() override;
    int32_t RemoveFont(const int16_t* font) override;
    int32_t OutputText(const int32_t* x, const int32_t* y, const int32_t* extra, const char* text,
                       const int16_t* font) override;
    int32_t OutputTextW(const int32_t* x, const int32_t* y, const int32_t* extra, const char16_t* text,
                        const int16_t* font) override;
    float OutputTextFloat(const float* x, const float* y, const uint8_t* quality, const char16_t* text,
                          const int16_t* font) override;
    int32_t SetFontPair(const float* a, const float* b, const int16_t* font) override;
    void GetFontRect(RKRect& out, const int32_t* x, const int32_t* y, const int16_t* font) override;
    int32_t SetFontPairEx(const float* a, const float* b, const int16_t* font, uint8_t flag) override;
    int16_t QueryFontValue(int32_t slot, int32_t code, const RKDrawGlyphRecord** out) override;
    int32_t GetTextExtentW(uint8_t flag, const int32_t* extra, int16_t font, const char16_t* text,
                           int32_t out[4]) override;
    int32_t GetTextExtent(uint8_t flag, const int32_t* extra, int16_t font, const char* text,
                          int32_t out[4]) override;
    int32_t GetGlyphOutline(int32_t code, IRKPolygon* polygon) override;
    void SetOutputFlag(uint8_t flag) override;

    // For the styles and the manager: a link that is cleared when this
    // object goes, so that nothing reaches a destroyed owner.
    const std::shared_ptr<RKDraw*>& GetOwnerLink() const { return m_self; }
    bool IsOpen() const { return m_engine != nullptr; }
    RKSysFontEngine* GetEngine() const { return m_engine.get(); }
    int32_t GetOutlineCapacity() const { return m_outlineCapacity; }

private:
    // Makes a set current in the engine and here; false when the engine refuses it.
    bool MakeCurrent(int16_t font);
    void CloseEngine();

    std::unique_ptr<RKSysFontEngine> m_engine;
    RKInterfacePtr<IRKDrawStyleMan> m_styleManager;
    int16_t m_currentFont = -1;
    std::vector<double> m_outlineX;
    std::vector<double> m_outlineY;
    std::vector<uint8_t> m_outlineTypes;
    int32_t m_outlineCapacity = 500;
    std::vector<int32_t> m_outlineStarts; // GetGlyphOutline's contour starts, room kept
    std::shared_ptr<RKDraw*> m_self;
};

// The class table's creator: with a shared object and a zero first byte of
// the argument (or no argument) the shared object; otherwise a new one,
// which becomes the shared one when there is none.
IRKUnknown* RKCreateDraw(void* argument);
// Drops the module's shared object (Close does so).
void RKReleaseSharedDraw();
