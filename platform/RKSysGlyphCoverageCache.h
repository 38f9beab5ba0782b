// Rasterised glyph coverage kept for reuse: a glyph drawn again at the same
// sub-pixel phase under the same outline gives the same coverage, so the
// rasteriser runs once per (outline, phase, weight).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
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
    // Keeps the coverage, dropping the least recently used ones beyond the
    // budget; null when it is too large to keep.
    const RKSysGlyphCoverage* Insert(const RKSysGlyphCoverageKey& key, RKSysGlyphCoverage&& coverage);
    void Clear();
    size_t GetBytes() const { return m_bytes; }
    size_t GetCount() const { return m_entries.size(); }

private:
    struct KeyHash {
        size_t operator()(const RKSysGlyphCoverageKey& k) const
        {
            uint64_t h = k.shape * 0x9E3779B97F4A7C15ull;
            h ^= (uint64_t(k.phaseX) << 24) ^ (uint64_t(k.phaseY) << 16) ^ uint16_t(k.weight);
            return size_t(h ^ (h >> 29));
        }
    };
    using Entry = std::pair<RKSysGlyphCoverageKey, RKSysGlyphCoverage>;
    std::list<Entry> m_entries;
    std::unordered_map<RKSysGlyphCoverageKey, std::list<Entry>::iterator, KeyHash> m_index;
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
