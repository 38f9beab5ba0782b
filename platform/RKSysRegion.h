#pragma once
// GDI-style region of the device-context layer: a set of pixels kept as
// y-x banded rectangles (rows of equal top and bottom, sorted by left, no two
// touching; bands sorted and coalesced), the form GetRegionData hands out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/RKSysRect.h"

// RGNDATAHEADER: 32 bytes, followed in memory by nCount RECTs.
struct RKSysRgnDataHeader {
    uint32_t dwSize;   // 32
    uint32_t iType;    // RDH_RECTANGLES
    uint32_t nCount;   // rectangles that follow
    uint32_t nRgnSize; // bytes of the rectangles
    RKSysRect rcBound;
};
static_assert(sizeof(RKSysRgnDataHeader) == 32, "RGNDATAHEADER is 32 bytes");

struct RKSysRgnData {
    RKSysRgnDataHeader rdh;
    char Buffer[1];
};

class RKSysRegion {
public:
    // Answers of the combining and querying operations (GDI's values).
    enum Complexity : int { ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
    // CombineRgn modes.
    enum Mode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
    static constexpr uint32_t RDH_RECTANGLES = 1;

    RKSysRegion() = default;
    // Corners are taken as given: left >= right or top >= bottom is empty
    // (the unset rectangle (0, 0, -1, -1) must not become one pixel).
    RKSysRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);
    explicit RKSysRegion(const RKSysRect& r);

    static std::unique_ptr<RKSysRegion> CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The union of any rectangles, in any order, overlapping or not.
    static std::unique_ptr<RKSysRegion> CreateFromRects(std::span<const RKSysRect> rects);
    // ExtCreateRegion: null when the data is malformed or shorter than it says.
    static std::unique_ptr<RKSysRegion> ExtCreateRegion(const void* data, size_t bytes);

    // CombineRgn: this = a (mode) b; either operand may be this region.
    // b is not read for RGN_COPY. Answers the complexity of the result.
    int Combine(const RKSysRegion& a, const RKSysRegion& b, int mode);
    int CopyFrom(const RKSysRegion& other);
    int SetRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetEmpty() { m_rects.clear(); }
    // OffsetRgn; edges saturate at the 32-bit limits.
    int Offset(int32_t dx, int32_t dy);

    // GetRgnBox: the bounds ((0, 0, 0, 0) when empty) and the complexity.
    int GetBox(RKSysRect* box) const;
    int GetComplexity() const;
    bool IsEmpty() const { return m_rects.empty(); }
    bool PtInRegion(int32_t x, int32_t y) const;
    // True when any pixel of the rectangle lies in the region.
    bool RectInRegion(const RKSysRect& r) const;
    bool Equal(const RKSysRegion& other) const { return m_rects == other.m_rects; }

    // GetRegionData: with a null buffer the bytes needed; with enough room
    // the header and rectangles are written and size is answered; 0 when the
    // buffer is too small.
    uint32_t GetRegionData(uint32_t size, RKSysRgnData* data) const;
    // The banded rectangles themselves.
    const std::vector<RKSysRect>& GetRects() const { return m_rects; }

private:
    std::vector<RKSysRect> m_rects;
};
