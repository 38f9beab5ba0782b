// Rasterised glyph coverage kept for reuse: a glyph drawn again at the same
// sub-pixel phase under the same outline gives the same coverage, so the
// rasteriser runs once per (outline, phase, weight).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

struct RKSysGlyphCoverageKey {
    uint64_t shape = 0; // the outline's serial, never reused
    uint8_t phaseX = 0, phaseY = 0; // the origin's 1/64-pixel fractions
    int16_t weight = 0;
    bool operator==(const RKSysGlyphCoverageKey&) const = default;
};

// Raw rasteriser coverage (before gamma), in the shifted outline's raster
// coordinates: pixel (x, y) of the raster (y up, rows from bottom) is
// cover[(y - bottom) * width + (x - left)].
struct RKSysGlyphCoverage {
    int32_t left = 0, bottom = 0, width = 0, height = 0;
    std::vector<uint8_t> cover;
};

// A kept coverage's box and bytes, as the cache's table holds them.
struct RKSysGlyphCoverageView {
    int32_t left = 0, bottom = 0, width = 0, height = 0;
    const uint8_t* cover = nullptr;
};

class RKSysGlyphCoverageCache {
public:
    // Coverages larger than this are rendered each time instead of kept.
    static constexpr size_t kMaxEntryBytes = 256 * 256;
    static constexpr size_t kDefaultBudget = size_t(8) << 20;

    explicit RKSysGlyphCoverageCache(size_t budgetBytes = kDefaultBudget) : m_budget(budgetBytes) {}

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // Most recently used first; null when absent.
    const RKSysGlyphCoverage* Find(const RKSysGlyphCoverageKey& key);
    // As Find, answering from the table slot alone; false when absent.
    bool FindView(const RKSysGlyphCoverageKey& key, RKSysGlyphCoverageView* out);
    // Starts loading the table slot where a Find of the key begins, so that
    // a Find made after other work meets it in the cache.
    void Prefetch(const RKSysGlyphCoverageKey& key) const
    {
        if (m_count != 0)
            __builtin_prefetch(&m_slots[size_t(Hash(key)) & (m_slots.size() - 1)]);
    }
    // Keeps the coverage, dropping the least recently used ones beyond the
    // budget; null when it is too large to keep (or its box is beyond 16-bit
    // coordinates, which no rasterised glyph's is).
    const RKSysGlyphCoverage* Insert(const RKSysGlyphCoverageKey& key, RKSysGlyphCoverage&& coverage);
    void Clear();
    size_t GetBytes() const { return m_bytes; }
    size_t GetCount() const { return m_count; }

private:
    // A flat table probed in order from the key's hash, each slot with its
    // key and where its coverage lies and its bytes: a glyph drawn again
    // reads one slot and then its bytes. With the key and box in an entry of
    // their own, each glyph waited on three scattered loads, not two.
    struct Entry {
        RKSysGlyphCoverageKey key;
        RKSysGlyphCoverage coverage;
    };
    struct Slot {
        uint64_t shape = 0;
        uint8_t phaseX = 0, phaseY = 0;
        int16_t weight = 0;
        uint32_t entry = 0; // entry index + 1; 0: empty
        int16_t left = 0, bottom = 0;
        uint16_t width = 0, height = 0;
        const uint8_t* cover = nullptr;
        bool Holds(const RKSysGlyphCoverageKey& k) const
        {
            return shape == k.shape && phaseX == k.phaseX && phaseY == k.phaseY && weight == k.weight;
        }
        RKSysGlyphCoverageKey Key() const { return {shape, phaseX, phaseY, weight}; }
    };
    // Slots the size of half a cache line; entries moved as the list grows
    // keep their bytes where the slots point.
    static_assert(sizeof(Slot) == 32);
    static_assert(std::is_nothrow_move_constructible_v<Entry>);
    static uint64_t Hash(const RKSysGlyphCoverageKey& k);
    // The slot holding the key, or the empty slot ending its probe.
    size_t Probe(const RKSysGlyphCoverageKey& key, uint64_t hash) const;
    void Grow();
    void RemoveSlot(size_t slot);
    // Drops the least recently used entries until `room` more bytes fit
    // with an eighth of the budget to spare, so that drops come in batches.
    void MakeRoom(size_t room);

    std::vector<Slot> m_slots;      // a power of two, at most half full
    std::vector<Entry> m_entryList; // entries in no order; free ones listed in m_free
    std::vector<uint64_t> m_used;   // per entry, the use count when last found or kept; 0: free
    std::vector<uint32_t> m_free;
    size_t m_count = 0;
    uint64_t m_uses = 0;
    size_t m_budget;
    size_t m_bytes = 0;
    bool m_enabled = true;
};

struct FT_Outline_;
struct RKSysFontTarget;

// Rasterises the outline (already placed in raster coordinates) whole into
// out; false when it is empty or too large to keep.
bool RKSysRasteriseCoverage(void* library, const FT_Outline_& outline, RKSysGlyphCoverage* out);
// Writes the coverage into the target as the rasteriser's own spans would:
// raster pixel (x, y) lands at column x + shiftX and row -(y + shiftY) - 1,
// within the clip columns [cx0, cx1) and rows [cy0, cy1); a null gamma is
// a table that maps every value to itself.
void RKSysCompositeCoverage(const RKSysGlyphCoverageView& coverage, const RKSysFontTarget& target,
                            const uint8_t* gamma, bool antialias, int32_t shiftX, int32_t shiftY, int32_t cx0,
                            int32_t cy0, int32_t cx1, int32_t cy1);
inline void RKSysCompositeCoverage(const RKSysGlyphCoverage& coverage, const RKSysFontTarget& target,
                                   const uint8_t* gamma, bool antialias, int32_t shiftX, int32_t shiftY, int32_t cx0,
                                   int32_t cy0, int32_t cx1, int32_t cy1)
{
    RKSysCompositeCoverage(RKSysGlyphCoverageView{coverage.left, coverage.bottom, coverage.width, coverage.height,
                                                  coverage.cover.data()},
                           target, gamma, antialias, shiftX, shiftY, cx0, cy0, cx1, cy1);
}
