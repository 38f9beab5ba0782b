// Rasterised glyph coverage kept for reuse: a glyph drawn again at the same
// sub-pixel phase under the same outline gives the same coverage, so the
// rasteriser runs once per (outline, phase, weight).
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Starts loading the table slot where a Find of the key begins, so that
    // a Find made after other work meets it in the cache.
    void Prefetch(const RKSysGlyphCoverageKey& key) const
    {
        if (m_count != 0)
            __builtin_prefetch(&m_slots[size_t(Hash(key)) & (m_slots.size() - 1)]);
    }
    // Keeps the coverage, dropping the least recently used ones beyond the
    // budget; null when it is too large to keep.
    const RKSysGlyphCoverage* Insert(const RKSysGlyphCoverageKey& key, RKSysGlyphCoverage&& coverage);
    void Clear();
    size_t GetBytes() const { return m_bytes; }
    size_t GetCount() const { return m_count; }

private:
    // A flat table of entry numbers probed in order from the key's hash
    // (each slot with some of the hash's bits, so that most probes that miss
    // read no entry), the entries side by side: a glyph drawn looks at one
    // slot and its entry, where a node-based map and a linked recency list
    // touched four or five places scattered over memory.
    struct Entry {
        RKSysGlyphCoverageKey key;
        RKSysGlyphCoverage coverage;
        uint64_t used = 0; // the use count when last found or kept; 0: free
    };
    struct Slot {
        uint32_t entry = 0; // entry index + 1; 0: empty
        uint32_t tag = 0;
    };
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
// within the clip columns [cx0, cx1) and rows [cy0, cy1).
void RKSysCompositeCoverage(const RKSysGlyphCoverage& coverage, const RKSysFontTarget& target, const uint8_t* gamma,
                            bool antialias, int32_t shiftX, int32_t shiftY, int32_t cx0, int32_t cy0, int32_t cx1,
                            int32_t cy1);
