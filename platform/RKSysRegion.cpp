#include "platform/RKSysRegion.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

struct Band {
    int32_t top;
    int32_t bottom;
    size_t first;
    size_t count;
};

void SplitBands(const std::vector<RKSysRect>& rects, std::vector<Band>& bands)
{
    bands.clear();
    for (size_t i = 0; i < rects.size();) {
        size_t j = i + 1;
        while (j < rects.size() && rects[j].top == rects[i].top)
            ++j;
        bands.push_back({rects[i].top, rects[i].bottom, i, j - i});
        i = j;
    }
}

// Scratch kept per thread: an update combines a handful of small regions,
// and fresh vectors for each combination cost more than the combining.
struct CombineScratch {
    std::vector<Band> ba, bb;
    std::vector<RKSysRect> out;
    std::vector<int32_t> edges;
};

CombineScratch& Scratch()
{
    thread_local CombineScratch scratch;
    return scratch;
}

bool Inside(bool a, bool b, int mode)
{
    switch (mode) {
    case RKSysRegion::RGN_AND: return a && b;
    case RKSysRegion::RGN_OR: return a || b;
    case RKSysRegion::RGN_XOR: return a != b;
    case RKSysRegion::RGN_DIFF: return a && !b;
    default: return a;
    }
}

// Combines the x-intervals of two bands (sorted, disjoint, not touching) by
// walking their edges in order; the edges where the answer changes are the
// result's edges.
void CombineIntervals(const RKSysRect* a, size_t na, const RKSysRect* b, size_t nb, int mode,
                      std::vector<int32_t>& edges)
{
    edges.clear();
    size_t i = 0, j = 0; // edge indices: 2k is a left edge, 2k + 1 a right edge
    bool inA = false, inB = false, in = false;
    auto edgeA = [&](size_t k) { return (k & 1) ? a[k >> 1].right : a[k >> 1].left; };
    auto edgeB = [&](size_t k) { return (k & 1) ? b[k >> 1].right : b[k >> 1].left; };
    while (i < 2 * na || j < 2 * nb) {
        int32_t x;
        if (i < 2 * na && (j >= 2 * nb || edgeA(i) <= edgeB(j)))
            x = edgeA(i);
        else
            x = edgeB(j);
        if (i < 2 * na && edgeA(i) == x) {
            inA = !inA;
            ++i;
        }
        if (j < 2 * nb && edgeB(j) == x) {
            inB = !inB;
            ++j;
        }
        bool now = Inside(inA, inB, mode);
        if (now != in) {
            edges.push_back(x);
            in = now;
        }
    }
}

int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

RKSysRegion::RKSysRegion(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    SetRectRgn(left, top, right, bottom);
}

RKSysRegion::RKSysRegion(const RKSysRect& r) : RKSysRegion(r.left, r.top, r.right, r.bottom) {}

std::unique_ptr<RKSysRegion> RKSysRegion::CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return std::make_unique<RKSysRegion>(left, top, right, bottom);
}

std::unique_ptr<RKSysRegion> RKSysRegion::CreateFromRects(std::span<const RKSysRect> rects)
{
    // Pairwise unions keep the work near n log n for long lists.
    std::vector<RKSysRegion> parts;
    parts.reserve(rects.size());
    for (const RKSysRect& r : rects)
        if (r.left < r.right && r.top < r.bottom)
            parts.emplace_back(r);
    while (parts.size() > 1) {
        std::vector<RKSysRegion> next;
        next.reserve((parts.size() + 1) / 2);
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            next.emplace_back();
            next.back().Combine(parts[i], parts[i + 1], RGN_OR);
        }
        if (parts.size() & 1)
            next.push_back(std::move(parts.back()));
        parts.swap(next);
    }
    auto result = std::make_unique<RKSysRegion>();
    if (!parts.empty())
        *result = std::move(parts.front());
    return result;
}

std::unique_ptr<RKSysRegion> RKSysRegion::ExtCreateRegion(const void* data, size_t bytes)
{
    if (!data || bytes < sizeof(RKSysRgnDataHeader))
        return nullptr;
    RKSysRgnDataHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.dwSize < sizeof(RKSysRgnDataHeader) || h.iType != RDH_RECTANGLES || h.dwSize > bytes)
        return nullptr;
    if (static_cast<uint64_t>(h.nCount) * sizeof(RKSysRect) > bytes - h.dwSize)
        return nullptr;
    std::vector<RKSysRect> rects(h.nCount);
    if (h.nCount)
        std::memcpy(rects.data(), static_cast<const char*>(data) + h.dwSize, h.nCount * sizeof(RKSysRect));
    return CreateFromRects(rects);
}

int RKSysRegion::Combine(const RKSysRegion& a, const RKSysRegion& b, int mode)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return ERROR_REGION;
    if (mode == RGN_COPY) {
        if (&a != this)
            m_rects = a.m_rects;
        return GetComplexity();
    }
    // Answers that need no band walk: an empty side, or two rectangles
    // meeting (the common clip of a dirty rectangle by another).
    const bool aEmpty = a.m_rects.empty(), bEmpty = b.m_rects.empty();
    if (aEmpty || bEmpty) {
        if (mode == RGN_AND || (aEmpty && mode == RGN_DIFF) || (aEmpty && bEmpty)) {
            m_rects.clear();
        } else if (bEmpty) {
            if (&a != this)
                m_rects = a.m_rects;
        } else if (&b != this) {
            m_rects = b.m_rects;
        }
        return GetComplexity();
    }
    if (mode == RGN_AND && a.m_rects.size() == 1 && b.m_rects.size() == 1) {
        const RKSysRect& p = a.m_rects.front();
        const RKSysRect& q = b.m_rects.front();
        const RKSysRect r{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                          std::min(p.bottom, q.bottom)};
        m_rects.clear();
        if (r.left < r.right && r.top < r.bottom)
            m_rects.push_back(r);
        return GetComplexity();
    }
    CombineScratch& scratch = Scratch();
    std::vector<Band>& ba = scratch.ba;
    std::vector<Band>& bb = scratch.bb;
    SplitBands(a.m_rects, ba);
    SplitBands(b.m_rects, bb);
    std::vector<RKSysRect>& out = scratch.out;
    out.clear();
    std::vector<int32_t>& edges = scratch.edges;
    size_t prevFirst = 0, prevCount = 0; // the last band written
    bool havePrev = false;
    size_t ia = 0, ib = 0;
    int32_t y = 0;
    if (!ba.empty() && !bb.empty())
        y = std::min(ba[0].top, bb[0].top);
    else if (!ba.empty())
        y = ba[0].top;
    else if (!bb.empty())
        y = bb[0].top;
    while (ia < ba.size() || ib < bb.size()) {
        const Band* ca = (ia < ba.size() && ba[ia].top <= y) ? &ba[ia] : nullptr;
        const Band* cb = (ib < bb.size() && bb[ib].top <= y) ? &bb[ib] : nullptr;
        int32_t next = std::numeric_limits<int32_t>::max();
        if (ia < ba.size())
            next = std::min(next, ca ? ba[ia].bottom : ba[ia].top);
        if (ib < bb.size())
            next = std::min(next, cb ? bb[ib].bottom : bb[ib].top);
        if (ca || cb) {
            CombineIntervals(ca ? &a.m_rects[ca->first] : nullptr, ca ? ca->count : 0,
                             cb ? &b.m_rects[cb->first] : nullptr, cb ? cb->count : 0, mode, edges);
            if (!edges.empty()) {
                size_t n = edges.size() / 2;
                bool same = havePrev && out[prevFirst].bottom == y && prevCount == n;
                for (size_t k = 0; same && k < n; ++k)
                    same = out[prevFirst + k].left == edges[2 * k] && out[prevFirst + k].right == edges[2 * k + 1];
                if (same) {
                    for (size_t k = 0; k < n; ++k)
                        out[prevFirst + k].bottom = next;
                } else {
                    prevFirst = out.size();
                    prevCount = n;
                    havePrev = true;
                    for (size_t k = 0; k < n; ++k)
                        out.push_back({edges[2 * k], y, edges[2 * k + 1], next});
                }
            }
        }
        y = next;
        if (ia < ba.size() && ba[ia].bottom <= y)
            ++ia;
        if (ib < bb.size() && bb[ib].bottom <= y)
            ++ib;
    }
    m_rects.assign(out.begin(), out.end());
    return GetComplexity();
}

int RKSysRegion::CopyFrom(const RKSysRegion& other)
{
    return Combine(other, other, RGN_COPY);
}

int RKSysRegion::SetRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_rects.clear();
    if (left < right && top < bottom)
        m_rects.push_back({left, top, right, bottom});
    return GetComplexity();
}

int RKSysRegion::Offset(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return GetComplexity();
    std::vector<RKSysRect> moved;
    moved.reserve(m_rects.size());
    for (const RKSysRect& r : m_rects) {
        RKSysRect m{Saturate(int64_t(r.left) + dx), Saturate(int64_t(r.top) + dy), Saturate(int64_t(r.right) + dx),
                    Saturate(int64_t(r.bottom) + dy)};
        if (m.left < m.right && m.top < m.bottom)
            moved.push_back(m);
    }
    if (moved.size() == m_rects.size()) {
        m_rects.swap(moved);
    } else {
        // Saturation collapsed some rectangles: rebuild the banded form.
        m_rects = std::move(CreateFromRects(moved)->m_rects);
    }
    return GetComplexity();
}

int RKSysRegion::GetBox(RKSysRect* box) const
{
    RKSysRect b{0, 0, 0, 0};
    if (!m_rects.empty()) {
        b = m_rects.front();
        for (const RKSysRect& r : m_rects) {
            b.left = std::min(b.left, r.left);
            b.right = std::max(b.right, r.right);
        }
        b.bottom = m_rects.back().bottom;
    }
    if (box)
        *box = b;
    return GetComplexity();
}

int RKSysRegion::GetComplexity() const
{
    if (m_rects.empty())
        return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RKSysRegion::PtInRegion(int32_t x, int32_t y) const
{
    for (const RKSysRect& r : m_rects) {
        if (r.top > y)
            break;
        if (y < r.bottom && r.left <= x && x < r.right)
            return true;
    }
    return false;
}

bool RKSysRegion::RectInRegion(const RKSysRect& q) const
{
    if (q.left >= q.right || q.top >= q.bottom)
        return false;
    for (const RKSysRect& r : m_rects) {
        if (r.top >= q.bottom)
            break;
        if (r.bottom > q.top && r.left < q.right && q.left < r.right)
            return true;
    }
    return false;
}

uint32_t RKSysRegion::GetRegionData(uint32_t size, RKSysRgnData* data) const
{
    uint64_t needed = sizeof(RKSysRgnDataHeader) + uint64_t(m_rects.size()) * sizeof(RKSysRect);
    if (needed > std::numeric_limits<uint32_t>::max())
        return 0;
    if (!data)
        return static_cast<uint32_t>(needed);
    if (size < needed)
        return 0;
    RKSysRgnDataHeader h;
    h.dwSize = sizeof(RKSysRgnDataHeader);
    h.iType = RDH_RECTANGLES;
    h.nCount = static_cast<uint32_t>(m_rects.size());
    h.nRgnSize = static_cast<uint32_t>(m_rects.size() * sizeof(RKSysRect));
    GetBox(&h.rcBound);
    auto* bytes = reinterpret_cast<char*>(data);
    std::memcpy(bytes, &h, sizeof h);
    if (!m_rects.empty())
        std::memcpy(bytes + sizeof h, m_rects.data(), m_rects.size() * sizeof(RKSysRect));
    return size;
}
