#pragma once
// A device context as the graphics library hands it out: an origin that is
// subtracted from every caller coordinate, an optional second (mask)
// context drawn in white, and ownership of the drawing objects it makes.
#include <cstdint>

#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxRegion;
class RKSysDC;
class RKSysEnhMetaFile;
class RKSysFont;
class RKSysMetaFile;
class RKSysPalette;

inline constexpr RKGUID IID_IRKGfxDC = RKMakeGUID("{2A5455BF-3C20-4196-A9FD-2FB6D12987A0}");

class IRKGfxDC : public virtual IRKUnknown {
public:
    virtual RKSysDC* GetHDC() = 0;
    virtual RKSysDC* GetMaskHDC() = 0;
    virtual void Attach(RKSysDC* dc, RKSysDC* maskDC) = 0;
    virtual void SetOrigin(const RKPoint& origin) = 0;
    virtual void GetOrigin(RKPoint& origin) = 0;
    virtual int GetDeviceCaps(int index) = 0;
    virtual void SetPenColour(RKSysColorRef colour) = 0;
    virtual void SetPenRGB(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetPen(int32_t width, RKSysColorRef colour, uint32_t style) = 0;
    virtual void SetBrushColour(RKSysColorRef colour) = 0;
    virtual void SetBrushRGB(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetNullPen() = 0;
    virtual void SetNullBrush() = 0;
    virtual void SetBkColor(RKSysColorRef colour) = 0;
    virtual void SetTextColor(RKSysColorRef colour) = 0;
    virtual void SetMaskTextColor(RKSysColorRef colour) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void PolyBezierTo(RKPoint* points, int count) = 0;
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void SetPixel(const RKPoint& point, RKSysColorRef colour) = 0;
    virtual RKSysColorRef GetPixel(const RKPoint& point, RKSysColorRef& colour) = 0;
    virtual void Rectangle(const RKRect& rect) = 0;
    virtual void RoundRect(const RKRect& rect, int32_t cornerWidth, int32_t cornerHeight) = 0;
    virtual void Ellipse(const RKRect& rect) = 0;
    virtual void Polyline(RKPoint* points, int count) = 0;
    virtual void PolyBezier(RKPoint* points, int count) = 0;
    virtual void Arc(const RKRect& rect, const RKPoint& start, const RKPoint& end) = 0;
    virtual void FloodFill(const RKPoint& point, RKSysColorRef colour) = 0;
    virtual void Polygon(RKPoint* points, int count) = 0;
    virtual void FillRect(const RKRect& rect, RKSysColorRef colour) = 0;
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, RKSysColorRef colour) = 0;
    virtual void SelectFont(RKSysFont* font) = 0;
    virtual void CreateFont(const RKSysLogFontA& logFont) = 0;
    virtual void ReleaseFont() = 0;
    virtual void GetTextMetrics(RKSysTextMetricA& metrics) = 0;
    virtual void SetBkMode(int mode) = 0;
    virtual void DrawText(const char* text, const RKRect& rect, uint32_t format) = 0;
    virtual void MeasureText(const char* text, RKRect& rect) = 0;
    virtual void TextOut(int32_t x, int32_t y, const char* text, int length) = 0;
    virtual void TextOutInverted(int32_t x, int32_t y, const char* text, int length, RKSysSize* size) = 0;
    virtual void GetTextExtent(const char* text, int length, RKSysSize& size) = 0;
    virtual void GetTextExtentEx(const char* text, int length, int32_t maxExtent, int32_t* fit, int32_t* extents,
                                 RKSysSize& size) = 0;
    virtual void SetTextJustification(int32_t extra, int32_t count) = 0;
    virtual void GetClipBox(RKRect& rect) = 0;
    virtual void SetClipRect(const RKRect& rect) = 0;
    virtual void SetClipRegion(const RKGfxRegion& region) = 0;
    virtual void ClearClip() = 0;
    virtual void SelectPalette(RKSysPalette* palette) = 0;
    virtual void CreatePalette(const RKSysLogPalette* palette) = 0;
    virtual void SetPaletteEntries(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries) = 0;
    virtual void GetPaletteEntries(uint32_t first, uint32_t count, RKSysPaletteEntry* entries) = 0;
    virtual void RealizePalette() = 0;
    virtual void UnrealizePalette() = 0;
    virtual void AnimatePalette(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries) = 0;
    virtual void ReleasePalette() = 0;
    virtual void Blt(IRKGfxDC* destination, const RKRect& source, const RKRect& dest) = 0;
    virtual void PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) = 0;
    virtual void SetDIBitsToDevice(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info,
                                   const void* bits, uint32_t colourUse) = 0;
    virtual void StretchDIBits(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info, const void* bits,
                               uint32_t usage, uint32_t rop) = 0;
    virtual void PlayEnhMetaFile(const RKSysEnhMetaFile* metafile, const RKRect* rect) = 0;
    virtual void PlayMetaFile(const RKSysMetaFile* metafile, const RKRect* rect) = 0;
    virtual void SetMetaFileKeyColour(RKSysColorRef colour) = 0;
    virtual void ClearMetaFileKeyColour() = 0;
    virtual void ClearMaskPixel(const RKPoint& point) = 0;
    virtual void ClearMaskRect(const RKRect& rect) = 0;
    virtual void SetMaskPixel(const RKPoint& point) = 0;
    virtual void SetMaskRect(const RKRect& rect) = 0;
    virtual void SetMaskPen(bool on, int32_t width, uint32_t style) = 0;
    virtual void SetMaskBrush(bool on) = 0;
    virtual void BltMask(IRKGfxDC* destination, const RKRect& source, const RKRect& dest, uint32_t rop) = 0;
    virtual void ScrollDC(const RKRect& rect, const RKPoint& delta, RKRect* update) = 0;
    virtual void SetROP2(int mode) = 0;
    virtual void RestoreROP2() = 0;

protected:
    ~IRKGfxDC() = default;
};
