#pragma once
// The library's device-context wrapper over a context and an optional mask
// context: see IRKGfxDC. It never owns the contexts themselves.
#include <initializer_list>
#include <memory>

#include "rklib2/RKGfxLib2/IRKGfxDC.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKSysBrush;
class RKSysGdiObject;
class RKSysMetaHandleTable;
class RKSysPen;
class RKSysRegion;

class RKGfxDC : public IRKGfxDC, public RKUnknown {
public:
    RKGfxDC(RKSysDC* dc, RKSysDC* maskDC);
    ~RKGfxDC() override;

    // A surface's lent context handed back once: the wrapper when that was
    // its last use (the slot then emptied), else null.
    static RKGfxDC* TakeLastUse(RKGfxDC*& dc, int32_t& uses)
    {
        if (!dc || uses <= 0 || --uses > 0)
            return nullptr;
        RKGfxDC* wrapper = dc;
        dc = nullptr;
        return wrapper;
    }

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKSysDC* GetHDC() override { return m_dc; }
    RKSysDC* GetMaskHDC() override { return m_maskDC; }
    void Attach(RKSysDC* dc, RKSysDC* maskDC) override;
    void SetOrigin(const RKPoint& origin) override { m_origin = origin; }
    void GetOrigin(RKPoint& origin) override { origin = m_origin; }
    int GetDeviceCaps(int index) override;
    void SetPenColour(RKSysColorRef colour) override;
    void SetPenRGB(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetPen(int32_t width, RKSysColorRef colour, uint32_t style) override;
    void SetBrushColour(RKSysColorRef colour) override;
    void SetBrushRGB(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetNullPen() override;
    void SetNullBrush() override;
    void SetBkColor(RKSysColorRef colour) override;
    void SetTextColor(RKSysColorRef colour) override;
    void SetMaskTextColor(RKSysColorRef colour) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void PolyBezierTo(RKPoint* points, int count) override;
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void SetPixel(const RKPoint& point, RKSysColorRef colour) override;
    RKSysColorRef GetPixel(const RKPoint& point, RKSysColorRef& colour) override;
    void Rectangle(const RKRect& rect) override;
    // Each rectangle as Rectangle draws it, in order, under one pen and brush.
    void Rectangles(const RKRect* rects, size_t count);
    // As Rectangles on the colour plane alone, for a caller that marks the
    // mask under all of them at once with FillMask.
    void ColourRectangles(const RKRect* rects, size_t count);
    // The mask's part of FillRect alone: opaque over rect.
    void FillMask(const RKRect& rect);
    void RoundRect(const RKRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
    void Ellipse(const RKRect& rect) override;
    void Polyline(RKPoint* points, int count) override;
    void PolyBezier(RKPoint* points, int count) override;
    void Arc(const RKRect& rect, const RKPoint& start, const RKPoint& end) override;
    void FloodFill(const RKPoint& point, RKSysColorRef colour) override;
    void Polygon(RKPoint* points, int count) override;
    void FillRect(const RKRect& rect, RKSysColorRef colour) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, RKSysColorRef colour) override;
    // As SetClipRect(rect), FillRect(rect, colour) and ClearClip(); without a
    // clip to meet and with logical units equal to device units, the fill alone.
    void FillRectClippedToIt(const RKRect& rect, RKSysColorRef colour);
    void SelectFont(RKSysFont* font) override;
    void CreateFont(const RKSysLogFontA& logFont) override;
    void ReleaseFont() override;
    void GetTextMetrics(RKSysTextMetricA& metrics) override;
    void SetBkMode(int mode) override;
    void DrawText(const char* text, const RKRect& rect, uint32_t format) override;
    void MeasureText(const char* text, RKRect& rect) override;
    void TextOut(int32_t x, int32_t y, const char* text, int length) override;
    void TextOutInverted(int32_t x, int32_t y, const char* text, int length, RKSysSize* size) override;
    void GetTextExtent(const char* text, int length, RKSysSize& size) override;
    void GetTextExtentEx(const char* text, int length, int32_t maxExtent, int32_t* fit, int32_t* extents,
                         RKSysSize& size) override;
    void SetTextJustification(int32_t extra, int32_t count) override;
    void GetClipBox(RKRect& rect) override;
    void SetClipRect(const RKRect& rect) override;
    void SetClipRegion(const RKGfxRegion& region) override;
    void ClearClip() override;
    void SelectPalette(RKSysPalette* palette) override;
    void CreatePalette(const RKSysLogPalette* palette) override;
    void SetPaletteEntries(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries) override;
    void GetPaletteEntries(uint32_t first, uint32_t count, RKSysPaletteEntry* entries) override;
    void RealizePalette() override;
    void UnrealizePalette() override;
    void AnimatePalette(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries) override;
    void ReleasePalette() override;
    void Blt(IRKGfxDC* destination, const RKRect& source, const RKRect& dest) override;
    void PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) override;
    void SetDIBitsToDevice(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info, const void* bits,
                           uint32_t colourUse) override;
    void StretchDIBits(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info, const void* bits,
                       uint32_t usage, uint32_t rop) override;
    void PlayEnhMetaFile(const RKSysEnhMetaFile* metafile, const RKRect* rect) override;
    void PlayMetaFile(const RKSysMetaFile* metafile, const RKRect* rect) override;
    void SetMetaFileKeyColour(RKSysColorRef colour) override;
    void ClearMetaFileKeyColour() override;
    void ClearMaskPixel(const RKPoint& point) override;
    void ClearMaskRect(const RKRect& rect) override;
    void SetMaskPixel(const RKPoint& point) override;
    void SetMaskRect(const RKRect& rect) override;
    void SetMaskPen(bool on, int32_t width, uint32_t style) override;
    void SetMaskBrush(bool on) override;
    void BltMask(IRKGfxDC* destination, const RKRect& source, const RKRect& dest, uint32_t rop) override;
    void ScrollDC(const RKRect& rect, const RKPoint& delta, RKRect* update) override;
    void SetROP2(int mode) override;
    void RestoreROP2() override;

    // Not in the interface.
    virtual void DrawRectangle(const RKRect& rect);
    // Replaces the mask context; a new one draws text in white.
    void SetMaskHDC(RKSysDC* maskDC);

    // The metafile record filter: plays the record, or a changed copy of it.
    bool FilterEnhRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size);
    bool FilterRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size);

private:
    // The step on the colour and the mask context, whichever there are.
    template <typename Step>
    void EachDC(Step step)
    {
        for (RKSysDC* dc : {m_dc, m_maskDC})
            if (dc)
                step(*dc);
    }
    RKRect Moved(const RKRect& r) const { return r - m_origin; }
    void DeletePens();
    void DeleteBrushes();
    void DeleteMaskPen();
    void DeleteMaskBrush();
    void ForgetAll();

    RKSysDC* m_dc = nullptr;
    RKSysDC* m_maskDC = nullptr;
    RKSysGdiObject* m_previousPen = nullptr;
    RKSysGdiObject* m_previousMaskPen = nullptr;
    RKSysGdiObject* m_previousBrush = nullptr;
    RKSysGdiObject* m_previousMaskBrush = nullptr;
    RKSysPalette* m_previousPalette = nullptr;
    int m_savedRop2 = -1;
    RKSysGdiObject* m_pen = nullptr;
    RKSysGdiObject* m_maskPen = nullptr;
    RKSysGdiObject* m_brush = nullptr;
    RKSysGdiObject* m_maskBrush = nullptr;
    RKSysRegion* m_clipRegion = nullptr;
    RKSysPalette* m_palette = nullptr;
    bool m_paletteOwned = false;
    RKSysFont* m_font = nullptr;
    bool m_fontOwned = false;
    RKPoint m_origin;
    bool m_metaFileKeyOn = false;
    RKSysColorRef m_metaFileKeyColour = 0;
    bool m_maskPass = false;
    RKSysColorRef m_textColour = 0;
    RKSysColorRef m_bkColour = 0xFFFFFF;
};
