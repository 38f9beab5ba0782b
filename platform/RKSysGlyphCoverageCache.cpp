#include "platform/RKSysGlyphCoverageCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/RKSysFontEngine.h"

void RKSysGlyphCoverageCache::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        Clear();
}

uint64_t RKSysGlyphCoverageCache::Hash(const RKSysGlyphCoverageKey& k)
{
    uint64_t h = k.shape * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(k.phaseX) << 24) ^ (uint64_t(k.phaseY) << 16) ^ uint16_t(k.weight);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

size_t RKSysGlyphCoverageCache::Probe(const RKSysGlyphCoverageKey& key, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry == 0 || slot.Holds(key))
            return i;
    }
}

void RKSysGlyphCoverageCache::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
        if (slot.entry != 0) {
            const RKSysGlyphCoverageKey key = slot.Key();
            m_slots[Probe(key, Hash(key))] = slot;
        }
}

void RKSysGlyphCoverageCache::RemoveSlot(size_t slot)
{
    // Linear probing without tombstones: the slots after the removed one
    // move back while their probe passes over the hole.
    const size_t mask = m_slots.size() - 1;
    const uint32_t index = m_slots[slot].entry - 1;
    Entry& e = m_entryList[index];
    m_bytes -= e.coverage.cover.size() + sizeof(Entry);
    e = Entry{};
    m_used[index] = 0;
    m_free.push_back(index);
    --m_count;
    size_t hole = slot;
    for (size_t i = (slot + 1) & mask; m_slots[i].entry != 0; i = (i + 1) & mask) {
        const size_t home = size_t(Hash(m_slots[i].Key())) & mask;
        // The slot may fill the hole when its home is not between the hole
        // and itself (cyclically).
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
}

void RKSysGlyphCoverageCache::MakeRoom(size_t room)
{
    if (m_bytes + room <= m_budget)
        return;
    const size_t target = m_budget - std::min(m_budget - room, m_budget / 8);
    std::vector<std::pair<uint64_t, uint32_t>> byUse;
    byUse.reserve(m_count);
    for (uint32_t i = 0; i < m_used.size(); ++i)
        if (m_used[i] != 0)
            byUse.emplace_back(m_used[i], i);
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [used, index] : byUse) {
        if (m_bytes + room <= target)
            break;
        RemoveSlot(Probe(m_entryList[index].key, Hash(m_entryList[index].key)));
    }
}

const RKSysGlyphCoverage* RKSysGlyphCoverageCache::Find(const RKSysGlyphCoverageKey& key)
{
    if (!m_enabled || m_count == 0)
        return nullptr;
    const Slot& slot = m_slots[Probe(key, Hash(key))];
    if (slot.entry == 0)
        return nullptr;
    m_used[slot.entry - 1] = ++m_uses;
    return &m_entryList[slot.entry - 1].coverage;
}

bool RKSysGlyphCoverageCache::FindView(const RKSysGlyphCoverageKey& key, RKSysGlyphCoverageView* out)
{
    if (!m_enabled || m_count == 0)
        return false;
    const Slot& slot = m_slots[Probe(key, Hash(key))];
    if (slot.entry == 0)
        return false;
    m_used[slot.entry - 1] = ++m_uses;
    *out = RKSysGlyphCoverageView{slot.left, slot.bottom, slot.width, slot.height, slot.cover};
    return true;
}

const RKSysGlyphCoverage* RKSysGlyphCoverageCache::Insert(const RKSysGlyphCoverageKey& key,
                                                          RKSysGlyphCoverage&& coverage)
{
    const size_t bytes = coverage.cover.size() + sizeof(Entry);
    const auto fits = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    if (!m_enabled || coverage.cover.size() > kMaxEntryBytes || bytes > m_budget ||
        !fits(coverage.left, INT16_MIN, INT16_MAX) || !fits(coverage.bottom, INT16_MIN, INT16_MAX) ||
        !fits(coverage.width, 0, UINT16_MAX) || !fits(coverage.height, 0, UINT16_MAX))
        return nullptr;
    if (m_count != 0) {
        const size_t at = Probe(key, Hash(key));
        if (m_slots[at].entry != 0)
            RemoveSlot(at);
    }
    MakeRoom(bytes);
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = uint32_t(m_entryList.size());
        m_entryList.emplace_back();
        m_used.push_back(0);
    }
    Entry& e = m_entryList[index];
    e.key = key;
    e.coverage = std::move(coverage);
    m_used[index] = ++m_uses;
    // The bytes stay where they are as the entry list grows: moving a
    // vector keeps its block.
    const RKSysGlyphCoverage& c = e.coverage;
    m_slots[Probe(key, Hash(key))] = Slot{key.shape,          key.phaseX,          key.phaseY,
                                          key.weight,         index + 1,           int16_t(c.left),
                                          int16_t(c.bottom),  uint16_t(c.width),   uint16_t(c.height),
                                          c.cover.data()};
    ++m_count;
    m_bytes += bytes;
    return &e.coverage;
}

void RKSysGlyphCoverageCache::Clear()
{
    m_slots.clear();
    m_entryList.clear();
    m_used.clear();
    m_free.clear();
    m_count = 0;
    m_bytes = 0;
}

namespace {

struct RKSysCoverageSink {
    RKSysGlyphCoverage* out;
};

void RKSysCoverageSpans(int y, int count, const FT_Span* spans, void* user)
{
    RKSysGlyphCoverage& c = *static_cast<RKSysCoverageSink*>(user)->out;
    const int32_t row = y - c.bottom;
    if (row < 0 || row >= c.height)
        return;
    uint8_t* line = c.cover.data() + size_t(row) * size_t(c.width);
    for (int i = 0; i < count; ++i) {
        const int32_t x0 = std::max<int32_t>(spans[i].x - c.left, 0);
        const int32_t x1 = std::min<int32_t>(spans[i].x + spans[i].len - c.left, c.width);
        for (int32_t x = x0; x < x1; ++x)
            line[x] = spans[i].coverage;
    }
}

// Keeps only the rows and columns holding some coverage: a kept glyph is
// smaller, so more of them stay in the caches, and drawing one reads fewer
// bytes. Pixels without coverage are never written, so nothing drawn changes.
void TrimToInk(RKSysGlyphCoverage& c)
{
    const size_t w = size_t(c.width);
    int32_t x0 = c.width, x1 = 0, y0 = c.height, y1 = 0;
    for (int32_t r = 0; r < c.height; ++r) {
        const uint8_t* line = c.cover.data() + size_t(r) * w;
        int32_t first = 0;
        while (first < c.width && line[first] == 0)
            ++first;
        if (first == c.width)
            continue;
        int32_t last = c.width;
        while (line[last - 1] == 0)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, r);
        y1 = r + 1;
    }
    if (y0 >= y1) {
        c.width = c.height = 0;
        c.cover.clear();
        c.cover.shrink_to_fit();
        return;
    }
    if (x0 == 0 && x1 == c.width && y0 == 0 && y1 == c.height)
        return;
    const int32_t width = x1 - x0, height = y1 - y0;
    std::vector<uint8_t> ink(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        std::copy_n(c.cover.data() + size_t(r + y0) * w + size_t(x0), size_t(width),
                    ink.data() + size_t(r) * size_t(width));
    c.left += x0;
    c.bottom += y0;
    c.width = width;
    c.height = height;
    c.cover = std::move(ink);
}

} // namespace

bool RKSysRasteriseCoverage(void* library, const FT_Outline_& outline, RKSysGlyphCoverage* out)
{
    FT_Outline copy = outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&copy, &box);
    // One pixel of room on every side: the cells the rasteriser touches.
    const int64_t left = (box.xMin >> 6) - 1, bottom = (box.yMin >> 6) - 1;
    const int64_t right = ((box.xMax + 63) >> 6) + 1, top = ((box.yMax + 63) >> 6) + 1;
    if (right - left <= 0 || top - bottom <= 0 ||
        (right - left) * (top - bottom) > int64_t(RKSysGlyphCoverageCache::kMaxEntryBytes) || left < -32768 ||
        right > 32767 || bottom < -32768 || top > 32767)
        return false;
    out->left = int32_t(left);
    out->bottom = int32_t(bottom);
    out->width = int32_t(right - left);
    out->height = int32_t(top - bottom);
    out->cover.assign(size_t(out->width) * size_t(out->height), 0);
    RKSysCoverageSink sink{out};
    FT_Raster_Params params{};
    params.source = &copy;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &RKSysCoverageSpans;
    params.user = &sink;
    params.clip_box.xMin = FT_Pos(left);
    params.clip_box.xMax = FT_Pos(right);
    params.clip_box.yMin = FT_Pos(bottom);
    params.clip_box.yMax = FT_Pos(top);
    if (FT_Outline_Render(static_cast<FT_Library>(library), &copy, &params) != 0)
        return false;
    TrimToInk(*out);
    return true;
}

namespace {

// One row of coverage into one row of the target. Without a branch on each
// pixel's coverage: a pixel without coverage is written with the value it
// already has (the lighter of it and 0, or the darker of it and 255), where
// a test of every byte mispredicted on the ragged edges of glyphs.
template <bool kAntialias, bool kDarken, bool kGamma>
void CompositeRow(const uint8_t* from, uint8_t* to, int32_t count, const uint8_t* gamma)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t raw = from[x];
        uint8_t c = raw;
        if (kGamma)
            c = raw == 0 ? uint8_t(0) : gamma[raw];
        if (!kAntialias)
            c = c >= 128 ? 255 : 0;
        to[x] = kDarken ? std::min<uint8_t>(to[x], static_cast<uint8_t>(255 - c)) : std::max(to[x], c);
    }
}

using CompositeRowFn = void (*)(const uint8_t*, uint8_t*, int32_t, const uint8_t*);

} // namespace

void RKSysCompositeCoverage(const RKSysGlyphCoverageView& coverage, const RKSysFontTarget& target,
                            const uint8_t* gamma, bool antialias, int32_t shiftX, int32_t shiftY, int32_t cx0,
                            int32_t cy0, int32_t cx1, int32_t cy1)
{
    const int32_t rows = std::abs(target.height);
    const int32_t x0 = std::max(coverage.left, cx0 - shiftX);
    const int32_t x1 = std::min(coverage.left + coverage.width, cx1 - shiftX);
    if (x0 >= x1)
        return;
    // Without a gamma table (one that changes nothing) a row is whole
    // blocks of byte-wise minimums or maximums.
    static constexpr CompositeRowFn kRows[2][2][2] = {
        {{CompositeRow<false, false, false>, CompositeRow<false, true, false>},
         {CompositeRow<true, false, false>, CompositeRow<true, true, false>}},
        {{CompositeRow<false, false, true>, CompositeRow<false, true, true>},
         {CompositeRow<true, false, true>, CompositeRow<true, true, true>}}};
    const CompositeRowFn row = kRows[gamma != nullptr][antialias][target.flag != 0];
    for (int32_t r = 0; r < coverage.height; ++r) {
        const int32_t y = coverage.bottom + r;
        const int32_t at = -(y + shiftY) - 1;
        if (at < cy0 || at >= cy1 || at < 0 || at >= rows)
            continue;
        const int32_t bufferRow = target.height < 0 ? at : rows - 1 - at;
        uint8_t* line = target.bits + ptrdiff_t(bufferRow) * target.pitch;
        const uint8_t* from = coverage.cover + size_t(r) * size_t(coverage.width);
        row(from + (x0 - coverage.left), line + (x0 + shiftX), x1 - x0, gamma);
    }
}
