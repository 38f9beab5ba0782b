#include "rklib2/RKGfxObject/RKGfxBlur.h"

#include <algorithm>
#include <optional>

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "rklib2/RKGfxObject/RKOwnedPixels.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

RKGfxBlur::RKGfxBlur()
{
    SetDepth(42);
}

bool RKGfxBlur::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxBlur))
        return Answer(static_cast<IRKGfxBlur*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxBlur::SetHorizontalSize(int32_t size)
{
    m_horizontalSize = std::clamp(size, 0, kMaxSize);
    if (GetHost())
        Invalidate();
}

void RKGfxBlur::SetVerticalSize(int32_t size)
{
    m_verticalSize = std::clamp(size, 0, kMaxSize);
    if (GetHost())
        Invalidate();
}

void RKGfxBlur::SetPasses(int32_t passes)
{
    m_passes = std::clamp(passes, 0, kMaxPasses);
    if (GetHost())
        Invalidate();
}

void RKGfxBlur::GetBounds(RKRect& out)
{
    RKGfxObject::GetBounds(out);
    out.Inflate(m_horizontalSize / 2 + 1, m_verticalSize / 2 + 1);
}

void RKGfxBlur::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.flags = 24;
    state.coverageKind = 1;
    state.unclipped = 1;
    state.hasMargins = true;
    state.marginLeft = state.marginRight = m_horizontalSize / 2 + 1;
    state.marginTop = state.marginBottom = m_verticalSize / 2 + 1;
}

void RKGfxBlur::Filter(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& rect, int32_t horizontal,
                       int32_t vertical, int32_t passes)
{
    using Owned = RKOwnedPixels;
    const RKGfxPixelFormat alpha8 = RKOwnedPixels::Alpha8();
    horizontal = std::clamp(horizontal, 0, kMaxSize);
    vertical = std::clamp(vertical, 0, kMaxSize);
    passes = std::clamp(passes, 0, kMaxPasses);
    if (!pixels || !pixels->bits || passes == 0 || (horizontal < 2 && vertical < 2))
        return;
    RKRect r = rect;
    if (!r.Intersect(pixels->rect) || (alpha && !r.Intersect(alpha->rect)))
        return;
    const int32_t depth = pixels->format.GetDepth();
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return;
    // Rounding to 16 bits happens once, at the end.
    const bool viaCopy = depth == 15 || (depth == 16 && passes > 1);
    RKGfxPixelBuffer* t = pixels;
    RKGfxPixelBuffer* ta = alpha;
    RKGfxPixelFormat f24;
    f24.SetDepth(24, false);
    Owned copy(viaCopy ? f24 : pixels->format, viaCopy ? r : RKRect(0, 0, 0, 0));
    Owned copyAlpha(alpha8, viaCopy && alpha ? r : RKRect(0, 0, 0, 0));
    if (viaCopy) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                copy.buffer.SetPixel(x, y, pixels->GetPixel(x, y));
        if (alpha)
            alpha->CopyRectTo(copyAlpha.buffer, r, r);
        t = &copy.buffer;
        ta = alpha ? &copyAlpha.buffer : nullptr;
    }
    const int32_t bits = t->BitsPerPixel();
    const RKBlurKernel rows = RKBlurKernelFor(bits, false), columns = RKBlurKernelFor(bits, true);
    const bool both = horizontal >= 2 && vertical >= 2;
    Owned w(t->format, r), wa(alpha8, r);
    Owned w2(t->format, both ? r : RKRect(0, 0, 0, 0)), w2a(alpha8, both ? r : RKRect(0, 0, 0, 0));
    for (int32_t p = 0; p < passes; ++p) {
        // The work copy holds the target's pixels and alpha over r.
        t->CopyRectTo(w.buffer, r, r);
        if (ta)
            ta->CopyRectTo(wa.buffer, r, r);
        else
            std::fill(wa.bytes.begin(), wa.bytes.end(), uint8_t(255));
        if (both) {
            RKBlurInStrips(&w.buffer, &wa.buffer, &w2.buffer, &w2a.buffer, r, horizontal, rows, false);
            RKBlurInStrips(&w2.buffer, &w2a.buffer, t, ta, r, vertical, columns, true);
        } else if (horizontal >= 2) {
            RKBlurInStrips(&w.buffer, &wa.buffer, t, ta, r, horizontal, rows, false);
        } else {
            RKBlurInStrips(&w.buffer, &wa.buffer, t, ta, r, vertical, columns, true);
        }
    }
    if (viaCopy) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                pixels->SetPixel(x, y, copy.buffer.GetPixel(x, y));
        if (alpha)
            copyAlpha.buffer.CopyRectTo(*alpha, r, r);
    }
}

void RKGfxBlur::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect, int32_t)
{
    if (!target || m_passes == 0 || (m_horizontalSize < 2 && m_verticalSize < 2))
        return;
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    RKRect box = area.GetOuterRect();
    if (!box.Intersect(rect))
        return;
    // The whole rectangle is filtered, not only the part over the area.
    RKRect r = rect;
    if (!r.Intersect(target->GetRect()))
        return;
    RKDibLockScope pixels(target, r, 0);
    if (!pixels.GetBuffer())
        return;
    std::optional<RKGfxSurfaceLock> alpha;
    if (target->HasAlphaPlane())
        alpha.emplace(target, r, 0, 0);
    Filter(pixels.GetBuffer(), alpha ? alpha->GetBits() : nullptr, r, m_horizontalSize, m_verticalSize, m_passes);
}

IRKUnknown* RKCreateGfxBlur(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxBlur);
}
