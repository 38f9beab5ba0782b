#include <algorithm>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"

namespace RKGfxBlit {
namespace {

struct Span {
    uintptr_t lo = 0, hi = 0;
};

Span RowsSpan(const RKGfxPixelBuffer* b, int32_t x, int32_t y, int32_t rows, int32_t n)
{
    Span s;
    if (!b || !b->bits || rows <= 0 || n <= 0)
        return s;
    size_t rowBytes = size_t((int64_t(n) * b->format.bitsPerPixel + 7) / 8);
    uintptr_t first = reinterpret_cast<uintptr_t>(b->GetPixelAddress(x, y));
    uintptr_t last = reinterpret_cast<uintptr_t>(b->GetPixelAddress(x, y + rows - 1));
    s.lo = std::min(first, last);
    s.hi = std::max(first, last) + rowBytes;
    return s;
}

bool Overlap(const Span& a, const Span& b)
{
    return a.lo < a.hi && b.lo < b.hi && a.lo < b.hi && b.lo < a.hi;
}

} // namespace

bool SharesRows(const RKGfxPixelBuffer* a, int32_t ax, int32_t ay, const RKGfxPixelBuffer* b, int32_t bx, int32_t by,
                int32_t rows, int32_t n)
{
    return Overlap(RowsSpan(a, ax, ay, rows, n), RowsSpan(b, bx, by, rows, n));
}

RKGfxPixelBuffer CopyRowsAside(const RKGfxPixelBuffer* b, int32_t x, int32_t y, int32_t rows, int32_t n,
                               std::vector<uint8_t>& store)
{
    size_t rowBytes = size_t((int64_t(n) * b->format.bitsPerPixel + 7) / 8);
    store.resize(rowBytes * size_t(rows));
    for (int32_t i = 0; i < rows; ++i)
        std::memcpy(store.data() + rowBytes * size_t(i), b->GetPixelAddress(x, y + i), rowBytes);
    return RKGfxPixelBuffer(b->format, RKRect(x, y, x + n, y + rows), int32_t(rowBytes), store.data(), true);
}

bool Fits(const RKGfxBlitParams* p, const Needs& needs)
{
    auto plane = [](const RKGfxPixelBuffer* b) { return b && b->bits && b->format.bitsPerPixel == 8; };
    if (!p || !p->source || !p->destination || !p->source->bits || !p->destination->bits)
        return false;
    if (p->source->format.GetDepth() != needs.depth || p->destination->format.GetDepth() != needs.depth)
        return false;
    if (needs.sourceAlpha && !plane(p->sourceAlpha))
        return false;
    if (needs.destinationAlpha && !plane(p->destinationAlpha))
        return false;
    return true;
}

void RunGuarded(RKGfxBlitRoutine kernel, const RKGfxBlitParams* p, const Needs& needs)
{
    if (!Fits(p, needs))
        return;
    const RKRect& c = p->clipRect;
    int32_t n = c.right - c.left, rows = c.bottom - c.top;
    if (n <= 0 || rows <= 0)
        return;
    int32_t sx = c.left + p->sourceRect.left - p->placeRect.left;
    int32_t sy = c.top + p->sourceRect.top - p->placeRect.top;
    auto clash = [&](const RKGfxPixelBuffer* from) {
        return SharesRows(from, sx, sy, p->destination, c.left, c.top, rows, n) ||
               SharesRows(from, sx, sy, p->destinationAlpha, c.left, c.top, rows, n);
    };
    bool srcClash = clash(p->source);
    bool alphaClash = clash(p->sourceAlpha);
    if (!srcClash && !alphaClash) {
        kernel(p);
        return;
    }
    std::vector<uint8_t> colourStore, alphaStore;
    RKGfxPixelBuffer colourCopy, alphaCopy;
    RKGfxBlitParams q = *p;
    if (srcClash) {
        colourCopy = CopyRowsAside(p->source, sx, sy, rows, n, colourStore);
        q.source = &colourCopy;
    }
    if (alphaClash) {
        alphaCopy = CopyRowsAside(p->sourceAlpha, sx, sy, rows, n, alphaStore);
        q.sourceAlpha = &alphaCopy;
    }
    kernel(&q);
}

} // namespace RKGfxBlit
