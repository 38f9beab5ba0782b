#pragma once
// A software device context: drawing state (pen, brush, font, palette,
// colours, modes, mapping, clip) over a bitmap store, with GDI's operations
// and pixel rules. Kinds:
//  - memory contexts (CreateCompatibleDC), drawing into the selected bitmap;
//  - store contexts (CreateOverStore), drawing into a caller-owned 32-bit
//    top-down BGRX pixel store, reporting every changed area to a hook; a
//    window's paint context is one of these, with a device origin (the
//    child window's place in its top-level window) and a visible region.
// Coordinates are logical; the mapping (MM_TEXT by default) takes them to
// device pixels. Right and bottom edges are exclusive.
// The operations stand in files by concern: RKSysDC.cpp (creation, objects,
// attributes, mapping), RKSysDCRegions.cpp, RKSysDCDraw.cpp, RKSysDCBlit.cpp,
// RKSysDCText.cpp and RKSysDCBlend.cpp (blends, masked and parallelogram
// blits, gradients, angle arcs), over the shared helpers of RKSysDCImpl.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysRegion.h"

class RKSysGdiObject;
class RKSysBitmap;
class RKSysBrush;
class RKSysFont;
class RKSysMetaRecorder;
class RKSysPalette;
class RKSysPen;

class RKSysDC {
public:
    using ChangedHook = std::function<void(const RKSysRect&)>;

    // A memory context compatible with dc (null: the 32-bit screen), holding
    // the stock 1x1 monochrome bitmap until another is selected.
    static RKSysDC* CreateCompatibleDC(const RKSysDC* dc);
    // A context over width x height BGRX pixels at pitch bytes a row (top row
    // first); the hook (may be empty) hears every changed area in store pixels.
    static RKSysDC* CreateOverStore(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                    ChangedHook changed = {});
    static bool DeleteDC(RKSysDC* dc);
    ~RKSysDC();
    RKSysDC(const RKSysDC&) = delete;
    RKSysDC& operator=(const RKSysDC&) = delete;

    // Window contexts: where (0, 0) of the context lies in the store, and the
    // part of the store it may touch (store pixels; null: all of it).
    void SetDeviceOrigin(int32_t x, int32_t y);
    RKSysPoint GetDeviceOrigin() const { return m_deviceOrigin; }
    void SetVisibleRegion(const RKSysRegion* region);
    void SetChangedHook(ChangedHook changed) { m_changed = std::move(changed); }
    bool IsStoreDC() const { return m_storeDC; }
    // Makes this the screen's context (RKSysGetScreenDC): the device
    // capabilities are the screen's, a palette device's at 8 bits.
    void MarkScreen(int32_t width, int32_t height, int bitsPerPixel);
    bool IsScreen() const { return m_screen; }
    // A recording context's records (RKSysCreateMetaFile); null otherwise.
    RKSysMetaRecorder* GetRecorder() const { return m_recorder.get(); }
    void SetRecorder(std::unique_ptr<RKSysMetaRecorder> recorder);
    RKSysBitmap* GetBitmap() const { return m_bitmap; }

    // Objects. SelectObject answers the previous object of that kind (null
    // on failure); a bitmap cannot be selected into a store context.
    RKSysGdiObject* SelectObject(RKSysGdiObject* object);
    RKSysGdiObject* GetCurrentObject(int kind) const;
    RKSysPen* GetPen() const { return m_state.pen; }
    RKSysBrush* GetBrush() const { return m_state.brush; }
    RKSysFont* GetFont() const { return m_state.font; }
    RKSysPalette* GetPalette() const { return m_state.palette; }
    RKSysPalette* SelectPalette(RKSysPalette* palette, bool forceBackground);
    int RealizePalette();
    int GetDeviceCaps(int index) const;
    // Dots per inch the context answers (96 unless a printer set its own).
    void SetResolution(int dpiX, int dpiY)
    {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }
    int SaveDC();
    bool RestoreDC(int level);
    static bool GdiFlush() { return true; }

    // Attributes (each answers the previous value).
    RKSysColorRef SetTextColor(RKSysColorRef colour);
    RKSysColorRef GetTextColor() const { return m_state.textColour; }
    RKSysColorRef SetBkColor(RKSysColorRef colour);
    RKSysColorRef GetBkColor() const { return m_state.bkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.polyFillMode; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return m_state.textAlign; }
    bool SetBrushOrgEx(int32_t x, int32_t y, RKSysPoint* previous);
    bool GetBrushOrgEx(RKSysPoint* point) const;
    bool SetTextJustification(int32_t extra, int32_t count);
    int SetTextCharacterExtra(int extra);

    // Mapping.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    bool SetWindowOrgEx(int32_t x, int32_t y, RKSysPoint* previous);
    bool SetViewportOrgEx(int32_t x, int32_t y, RKSysPoint* previous);
    bool SetWindowExtEx(int32_t x, int32_t y, RKSysSize* previous);
    bool SetViewportExtEx(int32_t x, int32_t y, RKSysSize* previous);
    bool GetWindowOrgEx(RKSysPoint* p) const;
    bool GetViewportOrgEx(RKSysPoint* p) const;
    bool GetWindowExtEx(RKSysSize* s) const;
    bool GetViewportExtEx(RKSysSize* s) const;
    bool OffsetViewportOrgEx(int32_t dx, int32_t dy, RKSysPoint* previous);
    bool OffsetWindowOrgEx(int32_t dx, int32_t dy, RKSysPoint* previous);
    bool LPtoDP(RKSysPoint* points, int count) const;
    bool DPtoLP(RKSysPoint* points, int count) const;

    // Clipping (regions in device units of this context).
    int SelectClipRgn(const RKSysRegion* region);
    int ExtSelectClipRgn(const RKSysRegion* region, int mode);
    int IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    int ExcludeClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    int OffsetClipRgn(int32_t dx, int32_t dy);
    // The logical bounds of what may be drawn; the complexity of the clip.
    int GetClipBox(RKSysRect* box) const;
    // 1 with a copy of the clip region, 0 when there is none, -1 on error.
    int GetClipRgn(RKSysRegion* region) const;
    bool PtVisible(int32_t x, int32_t y) const;

    // Lines and shapes.
    bool MoveToEx(int32_t x, int32_t y, RKSysPoint* previous);
    bool GetCurrentPositionEx(RKSysPoint* point) const;
    bool LineTo(int32_t x, int32_t y);
    bool Polyline(const RKSysPoint* points, int count);
    bool PolylineTo(const RKSysPoint* points, int count);
    bool Polygon(const RKSysPoint* points, int count);
    bool PolyPolygon(const RKSysPoint* points, const int* counts, int polygons);
    bool PolyPolyline(const RKSysPoint* points, const uint32_t* counts, int lines);
    bool PolyBezier(const RKSysPoint* points, int count);
    bool PolyBezierTo(const RKSysPoint* points, int count);
    // Paths: between BeginPath and EndPath, MoveToEx, LineTo, PolylineTo,
    // PolyBezierTo, Polyline, PolyBezier, Polygon, PolyPolygon, Rectangle,
    // Ellipse, Arc, ArcTo, AngleArc, Chord and Pie add figures to the path
    // instead of drawing; the path is then filled under the fill mode,
    // stroked with the pen, or both, or made the clip, and discarded. Each of those answers false without a closed path.
    bool BeginPath();
    bool EndPath();
    bool AbortPath();
    bool CloseFigure();
    bool StrokeAndFillPath();
    bool FillPath();
    bool StrokePath();
    // Curves are flattened as they are added: the closed path stays as it is.
    bool FlattenPath();
    // The closed path becomes the outline of what the pen would paint along
    // it (round joins and ends), filled by the nonzero rule.
    bool WidenPath();
    // The closed path's inside (under the fill mode) combined with the clip.
    bool SelectClipPath(int mode);
    // The figures of the closed path in device units (curves flattened).
    struct PathFigure {
        std::vector<std::pair<double, double>> points;
        bool closed = false;
    };
    const std::vector<PathFigure>* GetPath() const { return m_pathState == PathState::Closed ? &m_path : nullptr; }
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Each rectangle as Rectangle draws it, in order.
    bool Rectangles(const RKSysRect* rects, size_t count);
    bool RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height);
    bool Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
             int32_t xEnd, int32_t yEnd);
    bool ArcTo(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
               int32_t xEnd, int32_t yEnd);
    bool Chord(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
               int32_t xEnd, int32_t yEnd);
    bool Pie(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
             int32_t xEnd, int32_t yEnd);
    // 1 counterclockwise (the default), 2 clockwise: the way Arc, ArcTo,
    // Chord and Pie run from the start radial to the end radial.
    int SetArcDirection(int direction);
    int GetArcDirection() const { return m_state.arcDirection; }
    // How long a mitered join may grow, as a multiple of the pen's width
    // (the length from the inner to the outer corner): past it the join is
    // bevelled. At least 1; 10 by default.
    bool SetMiterLimit(float limit, float* previous);
    float GetMiterLimit() const { return m_state.miterLimit; }
    // Layout: RKSYS_LAYOUT_RTL mirrors the context's x axis about its width
    // W (a point x lands at W - 1 - x, a rectangle [l, r) at [W - r, W - l));
    // blits are flipped too unless RKSYS_LAYOUT_BITMAPORIENTATIONPRESERVED is
    // also set. Answers the previous layout.
    uint32_t SetLayout(uint32_t layout);
    uint32_t GetLayout() const { return m_state.layout; }
    // A line from the current position to the start of the arc of the circle
    // of the radius about (x, y), from the start angle through the sweep
    // (degrees, counterclockwise when positive, whatever the arc direction);
    // the current position ends at the arc's end.
    bool AngleArc(int32_t x, int32_t y, uint32_t radius, float startAngle, float sweepAngle);
    bool FloodFill(int32_t x, int32_t y, RKSysColorRef colour);
    bool ExtFloodFill(int32_t x, int32_t y, RKSysColorRef colour, uint32_t type);
    RKSysColorRef SetPixel(int32_t x, int32_t y, RKSysColorRef colour);
    bool SetPixelV(int32_t x, int32_t y, RKSysColorRef colour) { return SetPixel(x, y, colour) != RKSYS_CLR_INVALID; }
    RKSysColorRef GetPixel(int32_t x, int32_t y) const;
    RKSysColorRef GetNearestColor(RKSysColorRef colour) const;
    bool FillRect(const RKSysRect& rect, RKSysBrush* brush);
    bool FrameRect(const RKSysRect& rect, RKSysBrush* brush);
    bool InvertRect(const RKSysRect& rect);
    bool FillRgn(const RKSysRegion* region, RKSysBrush* brush);
    bool PaintRgn(const RKSysRegion* region);
    bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);

    // Blits.
    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                int32_t ySrc, uint32_t rop);
    bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                    int32_t ySrc, int32_t widthSrc, int32_t heightSrc, uint32_t rop);
    // The source rectangle stretched over the destination and blended into
    // it: with a constant alpha a, d = (s a + d (255 - a)) / 255; with the
    // source's own (premultiplied) alpha as well, s and its alpha are first
    // scaled by a, then d = s + d (255 - alpha) / 255. The source rectangle
    // must lie inside the source's bitmap.
    bool AlphaBlend(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                    int32_t ySrc, int32_t widthSrc, int32_t heightSrc, const RKSysBlendFunction& blend);
    // A stretched copy that leaves the destination where the source pixel
    // has the transparent colour.
    bool TransparentBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                        int32_t ySrc, int32_t widthSrc, int32_t heightSrc, RKSysColorRef transparent);
    // A blit under two raster operations: the foreground one (rop's low
    // three bytes) where the monochrome mask's pixel is 1, the background
    // one (its high byte) where it is 0. Without a mask, BitBlt.
    bool MaskBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                 int32_t ySrc, const RKSysBitmap* mask, int32_t xMask, int32_t yMask, uint32_t rop);
    // The source rectangle copied onto the parallelogram whose upper-left,
    // upper-right and lower-left corners are the three points; where a
    // monochrome mask (aligned with the source) is 0 the destination stays.
    bool PlgBlt(const RKSysPoint* points, const RKSysDC* source, int32_t xSrc, int32_t ySrc, int32_t width,
                int32_t height, const RKSysBitmap* mask, int32_t xMask, int32_t yMask);
    // Rectangles shaded from left to right (mode 0) or top to bottom (1)
    // between their two vertices' colours, or triangles (2) shaded between
    // their three; the mesh holds pairs or triples of vertex indexes.
    bool GradientFill(const RKSysTriVertex* vertices, uint32_t vertexCount, const uint32_t* mesh, uint32_t meshCount,
                      uint32_t mode);
    // Scan lines startScan .. startScan + lines of the DIB are in bits; bits
    // must hold at least bitsBytes bytes (SIZE_MAX: as the header implies).
    // Answers the lines drawn.
    int SetDIBitsToDevice(int32_t x, int32_t y, uint32_t width, uint32_t height, int32_t xSrc, int32_t ySrc,
                          uint32_t startScan, uint32_t lines, const void* bits, const RKSysBitmapInfo* info,
                          uint32_t usage, size_t bitsBytes = SIZE_MAX);
    int StretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t xSrc, int32_t ySrc,
                      int32_t widthSrc, int32_t heightSrc, const void* bits, const RKSysBitmapInfo* info,
                      uint32_t usage, uint32_t rop, size_t bitsBytes = SIZE_MAX);
    // ScrollDC: the pixels of the rectangle (within clip) move by (dx, dy);
    // the uncovered part is answered as an update region/rectangle.
    bool ScrollDC(int32_t dx, int32_t dy, const RKSysRect* scroll, const RKSysRect* clip, RKSysRegion* update,
                  RKSysRect* updateRect);

    // Text (ANSI text in the code page of the layer).
    bool TextOut(int32_t x, int32_t y, const char* text, int count);
    // 16-bit text: through the code page of the selected font's character
    // set (the symbol page for SYMBOL_CHARSET, else the ANSI page).
    bool TextOutW(int32_t x, int32_t y, const char16_t* text, int count);
    bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const RKSysRect* rect, const char* text, uint32_t count,
                    const int32_t* dx);
    int DrawText(const char* text, int count, RKSysRect* rect, uint32_t format);
    bool GetTextExtentPoint32(const char* text, int count, RKSysSize* size) const;
    bool GetTextExtentExPoint(const char* text, int count, int32_t maxExtent, int32_t* fit, int32_t* dx,
                              RKSysSize* size) const;
    bool GetTextMetrics(RKSysTextMetricA* metrics) const;
    int GetTextFace(int count, char* face) const;
    bool GetCharWidth32(uint32_t first, uint32_t last, int32_t* widths) const;

private:
    struct State {
        RKSysPen* pen = nullptr;
        RKSysBrush* brush = nullptr;
        RKSysFont* font = nullptr;
        RKSysPalette* palette = nullptr;
        RKSysBitmap* bitmap = nullptr;
        RKSysColorRef textColour = 0;
        RKSysColorRef bkColour = 0xFFFFFF;
        int bkMode = RKSYS_OPAQUE;
        int rop2 = RKSYS_R2_COPYPEN;
        int polyFillMode = RKSYS_ALTERNATE;
        int stretchMode = RKSYS_BLACKONWHITE;
        int arcDirection = 1;
        float miterLimit = 10.0f;
        uint32_t layout = 0;
        uint32_t textAlign = 0;
        int mapMode = RKSYS_MM_TEXT;
        RKSysPoint windowOrg{0, 0}, viewportOrg{0, 0};
        RKSysSize windowExt{1, 1}, viewportExt{1, 1};
        RKSysPoint brushOrg{0, 0};
        RKSysPoint position{0, 0};
        int32_t justifyExtra = 0, justifyCount = 0, charExtra = 0;
        std::optional<RKSysRegion> clip;
    };
    struct Paint; // what a span is painted with
    class ChangeScope;

    RKSysDC();
    void Hold(const State& s);
    void Drop(const State& s);
    void SetObject(RKSysGdiObject*& slot, RKSysGdiObject* object);

    // Mapping helpers.
    RKSysPoint ToDevice(int32_t x, int32_t y) const;
    RKSysPoint ToDevice(RKSysPoint p) const { return ToDevice(p.x, p.y); }
    RKSysRect ToDevice(const RKSysRect& r) const;
    // A rectangle's edge (exclusive right) rather than a pixel: under a
    // mirrored layout edge e lands at W - e, a pixel at W - 1 - x.
    RKSysPoint EdgeToDevice(int32_t x, int32_t y) const;
    bool Mirrored() const { return (m_state.layout & RKSYS_LAYOUT_RTL) != 0; }
    // A blit's destination corners: under a mirrored layout the first lies
    // right of the second (a flipped copy) unless orientation is preserved.
    void BlitCorners(int32_t x, int32_t y, int32_t width, int32_t height, RKSysPoint* d0, RKSysPoint* d1) const;
    int32_t ScaleX(int32_t w) const;
    int32_t PenWidth() const;
    bool Scales() const;

    // A stretched copy from SOURCE: each destination pixel inside the clip
    // with the raw source pixel nearest it (false when either side is empty
    // or the source rectangle leaves its bitmap).
    template <typename PerPixel>
    bool EachStretchedPixel(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                            int32_t ySrc, int32_t widthSrc, int32_t heightSrc, PerPixel&& perPixel);

    // Clip: the store-pixel rectangles drawing may touch.
    const std::vector<RKSysRect>& ClipRects() const;
    void InvalidateClip() { m_clipValid = false; }
    void Touched(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // Raster core (store pixels).
    uint32_t ColourToRaw(RKSysColorRef colour) const;
    RKSysColorRef RawToColour(uint32_t raw) const;
    RKSysColorRef ResolveColour(RKSysColorRef colour) const;
    void PaintSpan(int32_t y, int32_t x0, int32_t x1, const Paint& paint);
    bool PaintSolidBlock(int32_t top, int32_t bottom, int32_t a, int32_t e, const Paint& paint);
    // Rows y0..y1 of the columns x0..x1, clipped as PaintSpan clips.
    void PaintBlock(int32_t y0, int32_t y1, int32_t x0, int32_t x1, const Paint& paint);
    // One row's run already inside the clip.
    void PaintRun(int32_t y, int32_t a, int32_t e, const Paint& paint);
    void SquareBox(const RKSysRect& box, bool hasPen, const Paint& pen, bool hasBrush, const Paint& brush);
    // Rectangle: rows that are all alike, painted as blocks.
    void RectangleByBlocks(const RKSysRect& outer, bool hasPen, bool wide, const RKSysRect& inner, const Paint& pen,
                           bool hasBrush, const Paint& brush, int32_t y0, int32_t y1);
    void PaintPixel(int32_t x, int32_t y, const Paint& paint);
    bool MakePenPaint(Paint* paint) const;
    bool MakeBrushPaint(Paint* paint, const RKSysBrush* brush, bool rop3Pattern) const;
    void FillSpans(const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>& spans, const Paint& paint);
    void FillPolygonDevice(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                           const Paint& paint);
    // The spans [a, b) of rows rowFrom..rowTo-1 inside the contours.
    static void PolygonSpans(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                             int32_t rowFrom, int32_t rowTo, const std::function<void(int32_t, int32_t, int32_t)>& span);
    void StrokeDevicePolyline(std::span<const RKSysPoint> points, bool closed, bool skipLast);
    void DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Paint& paint, bool last,
                      uint32_t* styleCounter);
    void DrawWideLine(RKSysPoint a, RKSysPoint b, int32_t width, const Paint& paint, bool roundEnds = true);
    // The outer wedge of the join at p of segments coming in along (ux, uy)
    // and going out along (vx, vy) (unit vectors): bevelled, or mitered
    // while the miter stays within the limit.
    void DrawJoin(RKSysPoint p, double ux, double uy, double vx, double vy, int32_t width, bool miter,
                  const Paint& paint);
    void FillRound(double cx, double cy, double r, const Paint& paint);
    void ShapeByRows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW, int32_t cornerH);
    bool ArcShape(int kind, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xs, int32_t ys,
                  int32_t xe, int32_t ye);
    void BezierPoints(const RKSysPoint& p0, const RKSysPoint& p1, const RKSysPoint& p2, const RKSysPoint& p3,
                      std::vector<RKSysPoint>* out) const;
    bool BlitCore(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const RKSysBitmap* src, RKSysColorRef srcBk,
                  int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, bool srcIsMonoDDBLike);
    void PatRect(const RKSysRect& deviceRect, uint32_t rop, const RKSysBrush* brush);
    void PatRectWith(const RKSysRect& r, uint32_t rop, const Paint& pattern);
    // PATCOPY of one colour, as a solid brush of it would paint.
    void SolidRect(const RKSysRect& r, RKSysColorRef colour);
    void DrawTextLine(int32_t x, int32_t y, const char* text, uint32_t count, const int32_t* dx,
                      const RKSysRect* clip);

    enum class PathState { None, Open, Closed };
    void PathPoint(RKSysPoint device, bool startFigure);
    // A figure of its own, in device units.
    void AddPathFigure(const std::vector<RKSysPoint>& device, bool closed);
    bool PaintPath(bool fill, bool stroke);

    State m_state;
    std::vector<State> m_saved;
    PathState m_pathState = PathState::None;
    std::vector<PathFigure> m_path;
    bool m_pathWidened = false; // filled by the nonzero rule
    RKSysBitmap* m_bitmap = nullptr;      // what is drawn into
    RKSysBitmap* m_storeBitmap = nullptr; // owned store of a store context
    bool m_storeDC = false;
    int m_dpiX = 96, m_dpiY = 96;
    bool m_screen = false;
    std::unique_ptr<RKSysMetaRecorder> m_recorder;
    int32_t m_screenWidth = 0, m_screenHeight = 0;
    int m_screenBits = 32;
    RKSysPoint m_deviceOrigin{0, 0};
    std::optional<RKSysRegion> m_visible;
    ChangedHook m_changed;
    mutable std::vector<RKSysRect> m_clipRects;
    mutable bool m_clipValid = false;
    RKSysRect m_dirty{0, 0, 0, 0};
    int m_changeDepth = 0;
};
