#pragma once
// The device context's own helpers, shared by the files of its parts
// (RKSysDC.cpp: creation, objects, attributes, mapping; RKSysDCRegions.cpp:
// clipping; RKSysDCDraw.cpp: the raster core, lines, paths and shapes;
// RKSysDCBlit.cpp: blits; RKSysDCText.cpp: text; RKSysDCBlend.cpp: blends,
// gradients and angle arcs): raster operations,
// rectangles, the paint of a span, the change scope and the metafile records.
// Included by those files only.
#include "platform/RKSysDC.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaRecorder.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysScreenDC.h"

namespace RKSysDCImpl {

inline int32_t DcClamp32(int64_t v)
{
    if (v > INT32_MAX / 2)
        return INT32_MAX / 2;
    if (v < INT32_MIN / 2)
        return INT32_MIN / 2;
    return static_cast<int32_t>(v);
}

inline uint32_t DcRop2(int mode, uint32_t p, uint32_t d)
{
    switch (mode) {
    case RKSYS_R2_BLACK: return 0;
    case RKSYS_R2_NOTMERGEPEN: return ~(d | p);
    case RKSYS_R2_MASKNOTPEN: return d & ~p;
    case RKSYS_R2_NOTCOPYPEN: return ~p;
    case RKSYS_R2_MASKPENNOT: return p & ~d;
    case RKSYS_R2_NOT: return ~d;
    case RKSYS_R2_XORPEN: return d ^ p;
    case RKSYS_R2_NOTMASKPEN: return ~(d & p);
    case RKSYS_R2_MASKPEN: return d & p;
    case RKSYS_R2_NOTXORPEN: return ~(d ^ p);
    case RKSYS_R2_NOP: return d;
    case RKSYS_R2_MERGENOTPEN: return d | ~p;
    case RKSYS_R2_COPYPEN: return p;
    case RKSYS_R2_MERGEPENNOT: return p | ~d;
    case RKSYS_R2_MERGEPEN: return d | p;
    case RKSYS_R2_WHITE: return ~0u;
    default: return p;
    }
}

// The ROP3 index's truth table: bit (P << 2 | S << 1 | D) gives the result.
inline uint32_t DcRop3(uint32_t index, uint32_t p, uint32_t s, uint32_t d)
{
    switch (index) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x0F: return ~p;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    case 0x11: return ~(s | d);
    case 0x44: return s & ~d;
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0xFB: return p | ~s | d;
    case 0xB8: return (p & ~s) | (s & d);
    case 0xE2: return (d & ~s) | (p & s);
    default: break;
    }
    uint32_t r = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        if ((index >> k) & 1)
            r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r;
}

inline bool DcRopUsesSource(uint32_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
inline bool DcRopUsesPattern(uint32_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// Dash patterns of one-pixel pens: on/off run lengths.
inline std::span<const uint32_t> DcDashPattern(uint32_t style)
{
    static const uint32_t kDash[] = {18, 6};
    static const uint32_t kDot[] = {3, 3};
    static const uint32_t kDashDot[] = {9, 6, 3, 6};
    static const uint32_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case RKSYS_PS_DASH: return kDash;
    case RKSYS_PS_DOT: return kDot;
    case RKSYS_PS_DASHDOT: return kDashDot;
    case RKSYS_PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
    }
}

inline bool DcDashOn(uint32_t style, uint32_t counter, bool* known)
{
    auto pattern = DcDashPattern(style);
    *known = !pattern.empty();
    if (pattern.empty())
        return true;
    uint32_t total = 0;
    for (uint32_t v : pattern)
        total += v;
    uint32_t pos = counter % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return (i % 2) == 0;
        pos -= pattern[i];
    }
    return true;
}

inline RKSysRect DcIntersect(const RKSysRect& a, const RKSysRect& b)
{
    RKSysRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return {0, 0, 0, 0};
    return r;
}

inline bool DcEmpty(const RKSysRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Row copies between distinct bitmaps. String moves keep their speed when
// the two rows sit a multiple of 4 KB apart, as separately allocated
// bitmaps of a page-sized pitch do, where vector copies stall.
inline void DcCopyRow(uint8_t* d, const uint8_t* s, size_t n)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    size_t words = n / 8, rest = n % 8;
    asm volatile("rep movsq" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(rest) : : "memory");
#else
    std::memcpy(d, s, n);
#endif
}

// Writes a row that is not read again soon past the caches, then orders
// the writes before anything that follows.
inline void DcStreamRow(uint32_t* d, const uint32_t* s, size_t n)
{
#if defined(__SSE2__)
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i)
        d[i] = s[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    for (; i < n; ++i)
        d[i] = s[i];
    _mm_sfence();
#else
    std::memcpy(d, s, n * 4);
#endif
}

// Copies a point or size of the state out, where the caller asked for it.
template <class T>
bool ReadInto(const T& field, T* out)
{
    if (!out)
        return false;
    *out = field;
    return true;
}

// Sets a point of the state, handing the one before out where asked.
inline bool SwapPoint(RKSysPoint& field, int32_t x, int32_t y, RKSysPoint* previous)
{
    if (previous)
        *previous = field;
    field = {x, y};
    return true;
}

// Sets a window or viewport extent, which only the scaling map modes take;
// an extent with a zero side is refused.
inline bool SwapExtent(int mapMode, RKSysSize& field, int32_t x, int32_t y, RKSysSize* previous)
{
    if (previous)
        *previous = field;
    if (mapMode != RKSYS_MM_ANISOTROPIC && mapMode != RKSYS_MM_ISOTROPIC)
        return true;
    if (x == 0 || y == 0)
        return false;
    field = {x, y};
    return true;
}

// Sets a mode and answers the one before, or 0 (keeping the old one) when
// the new one is none the context knows.
inline int SwapMode(int& field, int mode, bool known)
{
    if (!known)
        return 0;
    std::swap(mode, field);
    return mode;
}

} // namespace RKSysDCImpl

// What a span is painted with: a colour, a hatch or an 8x8 pattern, under a
// ROP2 mode (shapes) or as ROP3 patterns (blits).
struct RKSysDC::Paint {
    enum Type { Solid, Hatch, Pattern };
    Type type = Solid;
    uint32_t raw = 0;
    uint32_t bgRaw = 0;
    bool bgTransparent = false;
    const RKSysBrush* brush = nullptr;
    // Written whole for a pattern brush and read only for one: not cleared,
    // since every shape call makes its pen and brush paints afresh.
    std::array<uint32_t, 64> pattern;
    int32_t orgX = 0, orgY = 0;
    int rop2 = RKSYS_R2_COPYPEN;
    uint32_t mask = ~0u;

    // The pattern value at (x, y), false where a transparent hatch leaves it.
    bool At(int32_t x, int32_t y, uint32_t* value) const
    {
        if (type == Solid) {
            *value = raw;
            return true;
        }
        int px = (x - orgX) & 7, py = (y - orgY) & 7;
        if (type == Pattern) {
            *value = pattern[py * 8 + px];
            return true;
        }
        if (brush->IsForeground(px, py)) {
            *value = raw;
            return true;
        }
        *value = bgRaw;
        return !bgTransparent;
    }
};

class RKSysDC::ChangeScope {
public:
    explicit ChangeScope(RKSysDC* dc) : m_dc(dc) { ++dc->m_changeDepth; }
    ~ChangeScope()
    {
        if (--m_dc->m_changeDepth == 0 && !RKSysDCImpl::DcEmpty(m_dc->m_dirty)) {
            RKSysRect r = m_dc->m_dirty;
            m_dc->m_dirty = {0, 0, 0, 0};
            if (m_dc->m_changed)
                m_dc->m_changed(r);
        }
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    RKSysDC* m_dc;
};

namespace RKSysDCImpl {

inline bool RecordPoints(RKSysMetaRecorder& recorder, uint16_t function, const RKSysPoint* points, int count)
{
    if (!points || count < 1 || count > 0x3FFF)
        return false;
    std::vector<uint16_t> params{uint16_t(count)};
    for (int i = 0; i < count; ++i) {
        params.push_back(uint16_t(points[i].x));
        params.push_back(uint16_t(points[i].y));
    }
    recorder.Record(function, params);
    return true;
}

inline bool RecordPolyPolygon(RKSysMetaRecorder& recorder, const RKSysPoint* points, const int* counts, int polygons)
{
    if (!points || !counts || polygons < 1 || polygons > 0x3FFF)
        return false;
    std::vector<uint16_t> params{uint16_t(polygons)};
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 1)
            return false;
        params.push_back(uint16_t(counts[i]));
        total += size_t(counts[i]);
    }
    if (total > 0x3FFF)
        return false;
    for (size_t i = 0; i < total; ++i) {
        params.push_back(uint16_t(points[i].x));
        params.push_back(uint16_t(points[i].y));
    }
    recorder.Record(0x0538, params);
    return true;
}

inline bool RecordText(RKSysMetaRecorder& recorder, int32_t x, int32_t y, const char* text, int count)
{
    if (count < 0 || count > 0x7FFF || (count > 0 && !text))
        return false;
    std::vector<uint16_t> params{uint16_t(count)};
    for (int i = 0; i < count; i += 2) {
        uint8_t lo = uint8_t(text[i]), hi = i + 1 < count ? uint8_t(text[i + 1]) : 0;
        params.push_back(uint16_t(lo | (hi << 8)));
    }
    params.push_back(uint16_t(y));
    params.push_back(uint16_t(x));
    recorder.Record(0x0521, params);
    return true;
}

} // namespace RKSysDCImpl

namespace RKSysDCImpl {

inline uint32_t DcValueMask(const RKSysBitmap* b)
{
    int bits = b->GetBitCount();
    if (bits < 16)
        return (1u << bits) - 1;
    if (bits == 24)
        return 0xFFFFFF;
    const uint32_t* m = b->GetMasks();
    return m[0] | m[1] | m[2];
}

} // namespace RKSysDCImpl
