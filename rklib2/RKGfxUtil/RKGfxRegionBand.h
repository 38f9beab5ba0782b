#pragma once
// One horizontal band of a region: scan lines [top, bottom) and a sorted list
// of half-open x-intervals that every line of the band covers. Ten intervals
// live inline; more move to a heap array that grows by ten. Bands come from a
// small-block heap of their own, through a cache of freed bands per thread.
#include <cstddef>
#include <cstdint>

class RKGfxRegionBand {
public:
    struct Interval {
        int32_t left;
        int32_t right;
    };

    // The extent every coordinate is kept within.
    static constexpr int32_t kMin = -0x3FFFFFFF;
    static constexpr int32_t kMax = 0x3FFFFFFF;
    static constexpr int32_t kInline = 10;

    RKGfxRegionBand(int32_t top, int32_t bottom);
    RKGfxRegionBand(const RKGfxRegionBand& other);
    // Takes top, bottom and intervals; the next link stays.
    RKGfxRegionBand& operator=(const RKGfxRegionBand& other);
    ~RKGfxRegionBand();

    static void* operator new(size_t size);
    static void operator delete(void* block);

    void AddInterval(int32_t x0, int32_t x1);
    void SubtractInterval(int32_t x0, int32_t x1, bool* empty);
    void IntersectInterval(int32_t x0, int32_t x1, bool* empty);
    // Keeps what lies inside the other's intervals; true when anything is left.
    bool IntersectBand(const RKGfxRegionBand& other);
    // The complement within the extent (intervals of zero width are dropped).
    void Invert();
    void SetFull();
    void Clear() { m_count = 0; }
    bool SameIntervals(const RKGfxRegionBand& other) const;
    // Drops the intervals whose area (band height x width) is not above the threshold.
    void RemoveSmallIntervals(int64_t threshold);

    int32_t Top() const { return m_top; }
    int32_t Bottom() const { return m_bottom; }
    void SetTop(int32_t top) { m_top = top; }
    void SetBottom(int32_t bottom) { m_bottom = bottom; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool OnHeap() const { return m_heap; }
    const Interval& GetInterval(int32_t i) const { return m_intervals[i]; }
    Interval& GetInterval(int32_t i) { return m_intervals[i]; }
    RKGfxRegionBand* GetNext() const { return m_next; }
    void SetNext(RKGfxRegionBand* next) { m_next = next; }

    // Moves every interval by dx (kept within the 32-bit range).
    void OffsetIntervals(int32_t dx);

private:
    void Grow();
    void InsertAt(int32_t index, int32_t left, int32_t right);
    void RemoveAt(int32_t index);
    void CopyIntervals(const RKGfxRegionBand& other);
    void ReleaseArray();

    int32_t m_top;
    int32_t m_bottom;
    Interval* m_intervals;
    int32_t m_count = 0;
    int32_t m_capacity = kInline;
    bool m_heap = false;
    Interval m_inline[kInline];
    RKGfxRegionBand* m_next = nullptr;
};
