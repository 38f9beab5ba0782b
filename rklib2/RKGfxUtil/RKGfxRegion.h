#pragma once
// The area type of the graphics library: a set of pixels kept as horizontal
// bands of x-intervals, with shortcuts for nothing and one rectangle and a
// symbolic value for everything. Coordinates lie within the extent
// -0x3fffffff .. 0x3fffffff. One rectangle is held in the region itself and
// takes bands only while an operation needs them: most regions of a page are
// one rectangle, and each band is a block of its own.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "rklib2/RKGfxUtil/RKGfxRegionBand.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKSysRegion;
class RKGfxTransformChain;

class RKGfxRegion {
public:
    enum Kind : int32_t { kEmpty = 0, kRect = 1, kComplex = 2, kInfinite = 3 };

    RKGfxRegion() = default;
    RKGfxRegion(const RKGfxRegion& other) { *this = other; }
    explicit RKGfxRegion(const RKRect& rect);
    ~RKGfxRegion()
    {
        DeleteBands();
        std::free(m_rects);
    }
    RKGfxRegion& operator=(const RKGfxRegion& other)
    {
        // The common cases without a call: a rectangle or nothing copied.
        if (other.m_inline && !m_bands && RectanglesInline()) {
            SetInline(other.m_bounds);
            return *this;
        }
        if (other.m_kind == kEmpty) {
            SetEmpty();
            return *this;
        }
        return Assign(other);
    }

    // The extent rectangle (-0x3fffffff, -0x3fffffff, 0x3fffffff, 0x3fffffff).
    static const RKRect& Extent();
    // Width times height without overflow (the extent's area does not fit 32 bits).
    static int64_t Area(const RKRect& r) { return (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top); }

    void SetToRect(const RKRect& rect);
    void SetEmpty()
    {
        DeleteBands();
        m_inline = false;
        m_kind = kEmpty;
        m_bounds.SetInvalid();
        m_boundsStale = false;
        m_rectsStale = true;
    }
    void SetInfinite();

    bool IsEmpty() const { return m_kind == kEmpty; }
    bool IsInfinite() const { return m_kind == kInfinite; }
    int32_t GetKind() const { return m_kind; }
    const RKRect& GetBounds() const { return (!m_boundsStale || m_inline) ? m_bounds : ComputeBounds(); }
    // The rectangles band by band, interval by interval; owned by the region
    // and valid until its next change.
    const RKRect* GetRects(int32_t* count) const;
    bool operator==(const RKGfxRegion& other) const;
    bool operator!=(const RKGfxRegion& other) const { return !(*this == other); }

    void UnionRect(const RKRect& rect);
    void Union(const RKGfxRegion& other)
    {
        if (other.m_kind == kEmpty && m_kind != kEmpty && !m_bands)
            return;
        if (m_kind == kEmpty && other.m_inline && RectanglesInline()) {
            SetInline(other.m_bounds);
            return;
        }
        UnionBanded(other);
    }
    void SubtractRect(const RKRect& rect);
    void Subtract(const RKGfxRegion& other);
    void ClipToRect(const RKRect& rect)
    {
        if (m_inline && rect.left < rect.right && rect.top < rect.bottom) {
            ClipInline(rect);
            return;
        }
        ClipToRectBanded(rect);
    }
    // Becomes other clipped to the rectangle (as a copy and ClipToRect),
    // copying only the bands the rectangle reaches and reusing this
    // region's bands.
    void SetToClipped(const RKGfxRegion& other, const RKRect& rect)
    {
        if (other.m_inline && this != &other && !m_bands && RectanglesInline()) {
            SetInline(other.m_bounds);
            ClipToRect(rect);
            return;
        }
        SetToClippedBanded(other, rect);
    }
    bool IntersectRectNotEmpty(const RKRect& rect);
    // Whether every pixel of the rectangle lies in the region.
    bool CoversRect(const RKRect& rect) const;
    void Intersect(const RKGfxRegion& other)
    {
        if (m_kind == kEmpty || this == &other)
            return;
        if (other.m_inline && m_kind != kInfinite) {
            const RKRect r = other.m_bounds;
            ClipToRect(r);
            return;
        }
        IntersectBanded(other);
    }
    bool IntersectNotEmpty(const RKGfxRegion& other);
    void Invert();

    void Offset(const RKPoint& point);
    void Inflate(int32_t dl, int32_t dt, int32_t dr, int32_t db);
    // Each rectangle through the chain, then its outer (or inner) rectangle.
    void Transform(const RKGfxTransformChain& chain, bool outer);

    void PurgeExpand(int32_t maxRects, int32_t percent);
    void Purge(int32_t maxRects, int32_t percent);
    bool CheckRegion();

    // A new device-context region with the same pixels (the caller owns it).
    std::unique_ptr<RKSysRegion> CreateGDIRegion() const;
    void SetFromGDIRegion(const RKSysRegion* region);

    // The first band (for tests and the few walkers that need the bands); a
    // rectangle held inline takes its band here.
    const RKGfxRegionBand* GetFirstBand() const
    {
        if (m_inline)
            Materialise();
        return m_bands;
    }

    // Whether a region of one rectangle is held without bands (the default).
    // Off, every rectangle keeps its band as complex regions do: the
    // comparison tests run each operation both ways.
    static void SetRectanglesInline(bool inlineRects) { s_inlineRects.store(inlineRects, std::memory_order_relaxed); }
    static bool RectanglesInline() { return s_inlineRects.load(std::memory_order_relaxed); }

private:
    using Band = RKGfxRegionBand;

    static inline std::atomic<bool> s_inlineRects{true};

    RKGfxRegion& Assign(const RKGfxRegion& other);
    void UnionBanded(const RKGfxRegion& other);
    void IntersectBanded(const RKGfxRegion& other);
    const RKRect& ComputeBounds() const;
    void ClipToRectBanded(const RKRect& rect);
    void SetToClippedBanded(const RKGfxRegion& other, const RKRect& rect);
    // An inline rectangle cut to a rectangle with area.
    void ClipInline(const RKRect& rc)
    {
        RKRect& a = m_bounds;
        if (a.left < rc.right && rc.left < a.right && a.top < rc.bottom && rc.top < a.bottom) {
            if (a.left < rc.left)
                a.left = rc.left;
            if (a.top < rc.top)
                a.top = rc.top;
            if (a.right > rc.right)
                a.right = rc.right;
            if (a.bottom > rc.bottom)
                a.bottom = rc.bottom;
            m_rectsStale = true;
        } else {
            SetEmpty();
        }
    }
    void DeleteBands()
    {
        if (m_bands)
            FreeBands();
    }
    void FreeBands();
    // Gives an inline rectangle its band (the region's pixels stay).
    void Materialise() const;
    // Becomes the rectangle held inline.
    void SetInline(const RKRect& rect)
    {
        DeleteBands();
        m_inline = true;
        m_kind = kRect;
        m_bounds = rect;
        m_boundsStale = false;
        m_rectsStale = true;
    }
    // An operation on an inline rectangle whose result is at most one
    // rectangle, done without bands; false where the bands are needed.
    bool CombineInline(const RKRect& rect, bool unionMode);
    void RecomputeKind();
    void MarkChanged()
    {
        m_boundsStale = true;
        m_rectsStale = true;
    }
    void LinkAfter(Band* pred, Band* band);
    void DeleteAfter(Band* pred, Band* band);
    // Unlinks and frees the bands without intervals.
    void DropEmptyBands();
    Band* SplitBand(Band* band, int32_t y);
    void CombineRect(const RKRect& rect, bool unionMode);
    void IntersectBands(const RKGfxRegion& other);
    void CopyBandsFrom(const RKGfxRegion& other);

    mutable Band* m_bands = nullptr;
    int32_t m_kind = kEmpty;
    mutable RKRect* m_rects = nullptr;
    mutable int32_t m_rectCount = 0;
    mutable int32_t m_rectCapacity = 0;
    mutable RKRect m_bounds{0, 0, -1, -1};
    mutable bool m_boundsStale = false;
    mutable bool m_rectsStale = true;
    // The region is the one rectangle m_bounds, without bands (m_kind kRect).
    mutable bool m_inline = false;
};
