#include "rklib2/RKGfxUtil/RKGfxRegionBand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rklib2/RKUtil2/RKMiniHeapManager.h"

namespace {

// The band heap: the process's small-block heap for blocks the size of a
// band, 100 per chunk, obtained on first use. It is kept for the life of the
// process (the manager never goes either), so bands of static regions may be
// freed during exit.
RKMiniHeap* BandHeap()
{
    static RKMiniHeap* heap = RKMiniHeapManager::ObtainHeap(sizeof(RKGfxRegionBand), 100);
    return heap;
}

// Each thread keeps the bands it freed last for its next ones: region work
// frees and takes bands by the hundred, and the heap's lock around each one
// cost more than most of the band operations. Blocks are linked through their
// first word; what a thread still holds when it ends goes back to the heap.
struct BandCache {
    static constexpr int32_t kMaxBlocks = 1024;
    void* head = nullptr;
    int32_t count = 0;
    ~BandCache();
};

// Set once the thread's cache has gone (bands of static regions are freed
// after it, during exit); trivially destructible, so readable until then.
thread_local bool t_bandCacheGone = false;
thread_local BandCache t_bandCache;

BandCache::~BandCache()
{
    t_bandCacheGone = true;
    while (head) {
        void* block = head;
        head = *static_cast<void**>(block);
        BandHeap()->Free(block);
    }
    count = 0;
}

int32_t Clamp(int32_t v)
{
    return std::clamp(v, RKGfxRegionBand::kMin, RKGfxRegionBand::kMax);
}

} // namespace

void* RKGfxRegionBand::operator new(size_t size)
{
    if (size != sizeof(RKGfxRegionBand))
        return ::operator new(size);
    if (!t_bandCacheGone) {
        BandCache& cache = t_bandCache;
        if (void* block = cache.head) {
            cache.head = *static_cast<void**>(block);
            --cache.count;
            return block;
        }
    }
    return BandHeap()->Allocate(size);
}

void RKGfxRegionBand::operator delete(void* block)
{
    if (!block)
        return;
    if (!t_bandCacheGone) {
        BandCache& cache = t_bandCache;
        if (cache.count < BandCache::kMaxBlocks) {
            *static_cast<void**>(block) = cache.head;
            cache.head = block;
            ++cache.count;
            return;
        }
    }
    BandHeap()->Free(block);
}

RKGfxRegionBand::RKGfxRegionBand(int32_t top, int32_t bottom) : m_top(top), m_bottom(bottom), m_intervals(m_inline) {}

RKGfxRegionBand::RKGfxRegionBand(const RKGfxRegionBand& other)
    : m_top(other.m_top), m_bottom(other.m_bottom), m_intervals(m_inline)
{
    CopyIntervals(other);
}

RKGfxRegionBand& RKGfxRegionBand::operator=(const RKGfxRegionBand& other)
{
    if (this == &other)
        return *this;
    m_top = other.m_top;
    m_bottom = other.m_bottom;
    ReleaseArray();
    CopyIntervals(other);
    return *this;
}

RKGfxRegionBand::~RKGfxRegionBand()
{
    ReleaseArray();
}

void RKGfxRegionBand::ReleaseArray()
{
    if (m_heap)
        delete[] m_intervals;
    m_intervals = m_inline;
    m_capacity = kInline;
    m_heap = false;
    m_count = 0;
}

void RKGfxRegionBand::CopyIntervals(const RKGfxRegionBand& other)
{
    if (other.m_count >= kInline) {
        m_capacity = other.m_count + 10;
        m_intervals = new Interval[m_capacity];
        m_heap = true;
    }
    m_count = other.m_count;
    std::copy(other.m_intervals, other.m_intervals + other.m_count, m_intervals);
}

void RKGfxRegionBand::Grow()
{
    int32_t capacity = m_capacity + 10;
    auto* grown = new Interval[capacity];
    std::copy(m_intervals, m_intervals + m_count, grown);
    if (m_heap)
        delete[] m_intervals;
    m_intervals = grown;
    m_capacity = capacity;
    m_heap = true;
}

void RKGfxRegionBand::InsertAt(int32_t index, int32_t left, int32_t right)
{
    if (index < m_count ? m_count + 1 >= m_capacity : index >= m_capacity)
        Grow();
    std::memmove(m_intervals + index + 1, m_intervals + index, sizeof(Interval) * (m_count - index));
    m_intervals[index] = {left, right};
    ++m_count;
}

void RKGfxRegionBand::RemoveAt(int32_t index)
{
    std::memmove(m_intervals + index, m_intervals + index + 1, sizeof(Interval) * (m_count - index - 1));
    --m_count;
}

void RKGfxRegionBand::AddInterval(int32_t x0, int32_t x1)
{
    if (x0 >= x1)
        return;
    if (m_count == 0) {
        m_intervals[0] = {x0, x1};
        m_count = 1;
        return;
    }
    int32_t i = 0;
    while (i < m_count && m_intervals[i].right < x0)
        ++i;
    int32_t k = i;
    while (k < m_count && m_intervals[k].left <= x1)
        ++k;
    if (k == i) {
        InsertAt(i, x0, x1);
    } else {
        m_intervals[i].left = std::min(m_intervals[i].left, x0);
        m_intervals[i].right = std::max(x1, m_intervals[k - 1].right);
        if (k - 1 > i) {
            std::memmove(m_intervals + i + 1, m_intervals + k, sizeof(Interval) * (m_count - k));
            m_count -= k - 1 - i;
        }
    }
    // Tidy: no empty intervals, no touching neighbours.
    int32_t out = 0;
    for (int32_t j = 0; j < m_count; ++j) {
        Interval v = m_intervals[j];
        if (v.left >= v.right)
            continue;
        if (out > 0 && m_intervals[out - 1].right == v.left)
            m_intervals[out - 1].right = v.right;
        else
            m_intervals[out++] = v;
    }
    m_count = out;
}

void RKGfxRegionBand::SubtractInterval(int32_t x0, int32_t x1, bool* empty)
{
    if (empty)
        *empty = m_count == 0;
    if (x0 >= x1)
        return;
    for (int32_t i = 0; i < m_count; ++i) {
        Interval& v = m_intervals[i];
        if (v.right < x0)
            continue;
        if (v.left > x1)
            break;
        if (x0 < v.left && v.right < x1) {
            RemoveAt(i);
            --i;
        } else if (x0 <= v.left) {
            v.left = x1;
        } else {
            int32_t r = v.right;
            v.right = x0;
            if (r > x1) {
                InsertAt(i + 1, x1, r);
                ++i;
            }
        }
    }
    int32_t out = 0;
    for (int32_t j = 0; j < m_count; ++j) {
        Interval v{Clamp(m_intervals[j].left), Clamp(m_intervals[j].right)};
        if (v.left < v.right)
            m_intervals[out++] = v;
    }
    m_count = out;
    if (empty)
        *empty = m_count == 0;
}

void RKGfxRegionBand::IntersectInterval(int32_t x0, int32_t x1, bool* empty)
{
    if (x0 < x1) {
        SubtractInterval(kMin, x0, nullptr);
        SubtractInterval(x1, kMax, nullptr);
    } else {
        m_count = 0;
    }
    if (empty)
        *empty = m_count == 0;
}

bool RKGfxRegionBand::IntersectBand(const RKGfxRegionBand& other)
{
    int32_t i = 0, j = 0;
    while (i < m_count) {
        if (j >= other.m_count || other.m_intervals[j].left >= m_intervals[i].right) {
            RemoveAt(i);
            continue;
        }
        const Interval b = other.m_intervals[j];
        if (m_intervals[i].left >= b.right) {
            ++j;
            continue;
        }
        if (b.right < m_intervals[i].right) {
            int32_t r = m_intervals[i].right;
            m_intervals[i].right = b.right;
            InsertAt(i + 1, b.right, r);
        }
        if (m_intervals[i].left < b.left)
            m_intervals[i].left = b.left;
        if (m_intervals[i].right == b.right)
            ++j;
        ++i;
    }
    return m_count > 0;
}

void RKGfxRegionBand::Invert()
{
    int32_t capacity = m_capacity + 1;
    auto* inv = new Interval[capacity];
    int32_t n = 0;
    int32_t x = kMin;
    for (int32_t i = 0; i < m_count; ++i) {
        if (x < m_intervals[i].left)
            inv[n++] = {x, m_intervals[i].left};
        x = m_intervals[i].right;
    }
    if (x < kMax)
        inv[n++] = {x, kMax};
    if (m_heap)
        delete[] m_intervals;
    m_intervals = inv;
    m_capacity = capacity;
    m_heap = true;
    m_count = n;
}

void RKGfxRegionBand::SetFull()
{
    if (m_capacity == 0)
        Grow();
    m_intervals[0] = {kMin, kMax};
    m_count = 1;
}

bool RKGfxRegionBand::SameIntervals(const RKGfxRegionBand& other) const
{
    if (m_count != other.m_count)
        return false;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_intervals[i].left != other.m_intervals[i].left || m_intervals[i].right != other.m_intervals[i].right)
            return false;
    return true;
}

void RKGfxRegionBand::RemoveSmallIntervals(int64_t threshold)
{
    int64_t height = int64_t(m_bottom) - m_top;
    for (int32_t i = m_count - 1; i >= 0; --i)
        if (height * (int64_t(m_intervals[i].right) - m_intervals[i].left) <= threshold)
            RemoveAt(i);
}

void RKGfxRegionBand::OffsetIntervals(int32_t dx)
{
    for (int32_t i = 0; i < m_count; ++i) {
        m_intervals[i].left += dx;
        m_intervals[i].right += dx;
    }
}
