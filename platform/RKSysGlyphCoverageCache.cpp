#include "platform/RKSysGlyphCoverageCache.h"

#include <algorithm>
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

const RKSysGlyphCoverage* RKSysGlyphCoverageCache::Find(const RKSysGlyphCoverageKey& key)
{
    if (!m_enabled)
        return nullptr;
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return &it->second->second;
}

const RKSysGlyphCoverage* RKSysGlyphCoverageCache::Insert(const RKSysGlyphCoverageKey& key,
                                                          RKSysGlyphCoverage&& coverage)
{
    const size_t bytes = coverage.cover.size() + sizeof(Entry);
    if (!m_enabled || coverage.cover.size() > kMaxEntryBytes || bytes > m_budget)
        return nullptr;
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= it->second->second.cover.size() + sizeof(Entry);
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    while (!m_entries.empty() && m_bytes + bytes > m_budget) {
        Entry& last = m_entries.back();
        m_bytes -= last.second.cover.size() + sizeof(Entry);
        m_index.erase(last.first);
        m_entries.pop_back();
    }
    m_entries.emplace_front(key, std::move(coverage));
    m_index.emplace(key, m_entries.begin());
    m_bytes += bytes;
    return &m_entries.front().second;
}

void RKSysGlyphCoverageCache::Clear()
{
    m_index.clear();
    m_entries.clear();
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
    return FT_Outline_Render(static_cast<FT_Library>(library), &copy, &params) == 0;
}

void RKSysCompositeCoverage(const RKSysGlyphCoverage& coverage, const RKSysFontTarget& target, const uint8_t* gamma,
                            bool antialias, int32_t shiftX, int32_t shiftY, int32_t cx0, int32_t cy0, int32_t cx1,
                            int32_t cy1)
{
    const int32_t rows = std::abs(target.height);
    const int32_t x0 = std::max(coverage.left, cx0 - shiftX);
    const int32_t x1 = std::min(coverage.left + coverage.width, cx1 - shiftX);
    if (x0 >= x1)
        return;
    for (int32_t r = 0; r < coverage.height; ++r) {
        const int32_t y = coverage.bottom + r;
        const int32_t row = -(y + shiftY) - 1;
        if (row < cy0 || row >= cy1 || row < 0 || row >= rows)
            continue;
        const int32_t bufferRow = target.height < 0 ? row : rows - 1 - row;
        uint8_t* line = target.bits + ptrdiff_t(bufferRow) * target.pitch;
        const uint8_t* from = coverage.cover.data() + size_t(r) * size_t(coverage.width);
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t raw = from[x - coverage.left];
            if (raw == 0)
                continue;
            uint8_t c = gamma[raw];
            if (!antialias)
                c = c >= 128 ? 255 : 0;
            if (c == 0)
                continue;
            uint8_t* p = line + (x + shiftX);
            *p = target.flag ? std::min<uint8_t>(*p, static_cast<uint8_t>(255 - c)) : std::max(*p, c);
        }
    }
}
