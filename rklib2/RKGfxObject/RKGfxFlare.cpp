#include "rklib2/RKGfxObject/RKGfxFlare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKOwnedPixels.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace RKGfxFlareLocal {

struct StampCache {
    std::mutex lock;
    std::vector<std::unique_ptr<uint8_t[]>> stamps;
};

StampCache& Cache()
{
    static StampCache cache;
    return cache;
}

} // namespace RKGfxFlareLocal

RKGfxFlare::RKGfxFlare()
{
    SetDepth(45);
}

bool RKGfxFlare::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxFlare))
        return Answer(static_cast<IRKGfxFlare*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxFlare::SetSpread(const RKPoint& spread)
{
    // The dilation needs 0 <= x <= y.
    const int32_t x = std::clamp(spread.x, 0, kMaxSpread);
    m_spread = RKPoint(x, std::clamp(spread.y, x, kMaxSpread));
    if (GetHost())
        Invalidate();
}

void RKGfxFlare::SetOpacity(int32_t opacity)
{
    m_opacity = std::clamp(opacity, 0, 255);
    if (GetHost())
        Invalidate();
}

void RKGfxFlare::SetColour(uint32_t colour)
{
    m_colour = colour;
    if (GetHost())
        Invalidate();
}

void RKGfxFlare::SetSoftness(int32_t softness)
{
    m_softness = std::clamp(softness, 0, 5);
    if (GetHost())
        Invalidate();
}

void RKGfxFlare::GetBounds(RKRect& out)
{
    RKGfxObject::GetBounds(out);
    out.Inflate(m_spread.x + 7, m_spread.y + 7);
}

void RKGfxFlare::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.unclipped = 1;
    state.hasMargins = true;
    state.marginLeft = state.marginRight = m_spread.x + 7;
    state.marginTop = state.marginBottom = m_spread.y + 7;
    state.flags = 0x18;
}

const uint8_t* RKGfxFlare::Stamp(int32_t radius)
{
    if (radius <= 0 || radius > kMaxSpread)
        return nullptr;
    auto& cache = RKGfxFlareLocal::Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    if (size_t(radius) >= cache.stamps.size())
        cache.stamps.resize(size_t(radius) + 1);
    auto& slot = cache.stamps[size_t(radius)];
    if (!slot) {
        slot = std::make_unique<uint8_t[]>(size_t(radius) * size_t(radius));
        const float x = float(radius);
        for (int32_t i = 0; i < radius; ++i)
            for (int32_t j = 0; j < radius; ++j) {
                const float dx = x - float(j), dy = x - float(i);
                const float e = std::sqrt(dx * dx + dy * dy) - x;
                uint8_t v = 0;
                if (e < 0)
                    v = 255;
                else if (e < 1)
                    v = uint8_t(std::min(255, int32_t((1.0f - e) * 255.0f)));
                slot[size_t(i) * size_t(radius) + size_t(j)] = v;
            }
    }
    return slot.get();
}

void RKGfxFlare::Dilate(const RKGfxPixelBuffer* source, RKGfxPixelBuffer* destination, const RKRect& cIn,
                        const RKRect& aIn, int32_t x, int32_t y, int32_t opacity)
{
    if (!source || !destination || source->BitsPerPixel() != 8 || destination->BitsPerPixel() != 8)
        return;
    x = std::clamp(x, 0, kMaxSpread);
    y = std::clamp(y, x, kMaxSpread);
    opacity = std::clamp(opacity, 0, 256);
    if (opacity == 256)
        opacity = 255;
    RKRect c = cIn, a = aIn;
    if (!c.Intersect(source->rect) || !a.Intersect(destination->rect))
        return;
    const uint8_t* stamp = x > 0 ? Stamp(x) : nullptr;
    if (x > 0 && !stamp)
        return;
    auto raise = [&](int32_t row, int32_t from, int32_t count, auto valueAt) {
        if (row < a.top || row >= a.bottom)
            return;
        const int32_t lo = std::max(from, a.left), hi = std::min(from + count, a.right);
        if (lo >= hi)
            return;
        uint8_t* d = destination->GetPixelAddress(lo, row);
        for (int32_t u = lo; u < hi; ++u, ++d) {
            const uint8_t v = valueAt(u - from);
            if (v > *d)
                *d = v;
        }
    };
    auto capsule = [&](int32_t p, int32_t len, int32_t k, uint32_t v) {
        if (opacity != 255)
            v = (v * uint32_t(opacity)) >> 8;
        if (v == 0)
            return;
        const int32_t top = k - y;
        auto band = [&](int32_t row, const uint8_t* stampRow) {
            raise(row, p - x, x, [&](int32_t j) { return uint8_t((v * stampRow[j]) >> 8); });
            raise(row, p, len, [&](int32_t) { return uint8_t(v); });
            raise(row, p + len, x, [&](int32_t j) { return uint8_t((v * stampRow[x - 1 - j]) >> 8); });
        };
        for (int32_t m = 0; m < x; ++m)
            band(top + m, stamp + size_t(m) * size_t(x));
        for (int32_t m = 0; m < 2 * y + 1 - 2 * x; ++m)
            raise(top + x + m, p - x, len + 2 * x, [&](int32_t) { return uint8_t(v); });
        for (int32_t m = 0; m < x; ++m)
            band(k + y - x + 1 + m, stamp + size_t(x - 1 - m) * size_t(x));
    };
    for (int32_t k = c.top; k < c.bottom; ++k) {
        const uint8_t* row = source->GetPixelAddress(c.left, k);
        int32_t i = 0;
        const int32_t w = c.Width();
        while (i < w) {
            if (w - i >= 4) {
                uint32_t word;
                std::memcpy(&word, row + i, 4);
                if (word == 0) {
                    i += 4;
                    continue;
                }
                if (word == 0xFFFFFFFFu) {
                    const int32_t start = i;
                    while (w - i >= 4) {
                        std::memcpy(&word, row + i, 4);
                        if (word != 0xFFFFFFFFu)
                            break;
                        i += 4;
                    }
                    capsule(c.left + start, i - start, k, 255);
                    continue;
                }
            }
            if (row[i] != 0)
                capsule(c.left + i, 1, k, row[i]);
            ++i;
        }
    }
}

void RKGfxFlare::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect, int32_t)
{
    if (!target || !target->HasAlphaPlane())
        return;
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    RKRect box = area.GetOuterRect();
    if (!box.Intersect(rect))
        return;
    // The whole update rectangle glows, not only the part over the area.
    RKRect c = rect;
    if (!c.Intersect(target->GetRect()))
        return;
    RKRect a = c;
    a.Inflate(m_spread.x, m_spread.y);
    if (m_softness != 0)
        a.Inflate(4, 4);
    RKOwnedPixels grown(RKOwnedPixels::Alpha8(), a);
    RKGfxSurfaceLock alpha(target, c, 0, 0);
    if (!alpha.GetBits())
        return;
    Dilate(alpha.GetBits(), &grown.buffer, c, a, m_spread.x, m_spread.y, m_opacity);
    const RKGfxPixelBuffer* mask = &grown.buffer;
    std::optional<RKOwnedPixels> blurred;
    if (m_softness != 0) {
        blurred.emplace(RKOwnedPixels::Alpha8(), c);
        RKShadowBlur(&grown.buffer, alpha.GetBits(), &blurred->buffer, c, c, RKShadowKernelFor(m_softness),
                     RKPoint(0, 0));
        mask = &blurred->buffer;
    }
    RKDibLockScope pixels(target, c, 0);
    if (pixels.GetBuffer())
        RKShadowComposite::SoftOpaque(mask, pixels.GetBuffer(), alpha.GetBits(), c, m_colour, RKPoint(0, 0));
}

IRKUnknown* RKCreateGfxFlare(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxFlare);
}
