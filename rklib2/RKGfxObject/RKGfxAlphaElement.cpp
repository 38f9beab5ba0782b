#include "rklib2/RKGfxObject/RKGfxAlphaElement.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace RKGfxAlphaElementLocal {

// Per-pixel values are 16.16 fixed point; the byte is V >> 16. Levels come
// from publications as any 32-bit value, so the sums are kept in 64 bits.
inline uint8_t Byte(int64_t v)
{
    return uint8_t(v >> 16);
}

void Linear(int64_t start, int64_t stepX, int64_t stepY, const RKRect& reference, const RKRect& area, uint8_t* topLeft,
            int32_t pitch)
{
    int64_t rowValue = start + stepY * (area.top - reference.top) + stepX * (area.left - reference.left);
    for (int32_t y = area.top; y < area.bottom; ++y, rowValue += stepY) {
        uint8_t* out = topLeft + ptrdiff_t(y - area.top) * pitch;
        int64_t v = rowValue;
        for (int32_t x = area.left; x < area.right; ++x, v += stepX)
            *out++ = Byte(v);
    }
}

} // namespace RKGfxAlphaElementLocal

using namespace RKGfxAlphaElementLocal;

RKGfxAlphaElement::RKGfxAlphaElement()
{
    SetDepth(60);
}

RKGfxAlphaElement::~RKGfxAlphaElement() = default;

bool RKGfxAlphaElement::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxAlphaElement))
        return Answer(static_cast<IRKGfxAlphaElement*>(this), out);
    return RKGfxGreyscaleTextureResource::QueryInterface(iid, out);
}

void RKGfxAlphaElement::UpdateDrawState(RKGfxDrawContextState& state)
{
    RKGfxGreyscaleTextureResource::UpdateDrawState(state);
    state.flags |= 8;
}

void RKGfxAlphaElement::SetFill(IRKGfxFill* fill)
{
    m_alphaFill = nullptr;
    if (fill)
        fill->QueryInterface(IID_IRKGfxFillAlphaEffect, m_alphaFill.GetVoidAddressOf());
    m_sourceKind = kGeneratedSource;
    m_prepared = false;
    if (GetHost())
        Invalidate();
}

void RKGfxAlphaElement::Generate(int32_t shape, int32_t start, int32_t end, const RKRect& reference,
                                 const RKRect& area, uint8_t* topLeft, int32_t pitch)
{
    const int32_t w = reference.Width(), h = reference.Height();
    if (area.IsEmpty() || w <= 0 || h <= 0 || !topLeft)
        return;
    const int64_t s = start, e = end, s16 = s * 65536, e16 = e * 65536;
    switch (shape) {
    case kVertical:
        Linear(s16, 0, (e - s) * 65536 / h, reference, area, topLeft, pitch);
        break;
    case kHorizontal:
        Linear(s16, (e - s) * 65536 / w, 0, reference, area, topLeft, pitch);
        break;
    case kDiagonalTopLeft:
        Linear(s16, (e - s) / 2 * 65536 / w, (e - s) / 2 * 65536 / h, reference, area, topLeft, pitch);
        break;
    case kDiagonalTopRight:
        Linear(e16 / 2 + s16 / 2, (s - e) * 32768 / w, (e - s) * 32768 / h, reference, area, topLeft, pitch);
        break;
    case kCornersToCentre: {
        const int32_t cx = (reference.left + reference.right) >> 1, cy = (reference.top + reference.bottom) >> 1;
        struct Quadrant {
            RKRect rect;
            int32_t shape, first, second;
        } quadrants[] = {
            {RKRect(reference.left, reference.top, cx, cy), kDiagonalTopLeft, start, end},
            {RKRect(cx, reference.top, reference.right, cy), kDiagonalTopRight, start, end},
            {RKRect(reference.left, cy, cx, reference.bottom), kDiagonalTopRight, end, start},
            {RKRect(cx, cy, reference.right, reference.bottom), kDiagonalTopLeft, end, start},
        };
        for (const Quadrant& q : quadrants) {
            RKRect part;
            if (!part.Intersect(q.rect, area) || part.IsEmpty())
                continue;
            uint8_t* at = topLeft + ptrdiff_t(part.top - area.top) * pitch + (part.left - area.left);
            Generate(q.shape, q.first, q.second, q.rect, part, at, pitch);
        }
        break;
    }
    case kRadial: {
        const int32_t cx = (reference.left + reference.right) >> 1, cy = (reference.top + reference.bottom) >> 1;
        const double rx = double(w) * double(w) / 4.0, ry = double(h) * double(h) / 4.0;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint8_t* out = topLeft + ptrdiff_t(y - area.top) * pitch;
            const double dy = double(y - cy) * double(y - cy) / ry;
            for (int32_t x = area.left; x < area.right; ++x) {
                const double d = double(x - cx) * double(x - cx) / rx + dy;
                const double v = std::trunc((1.0 - std::sqrt(d)) * double(e - s) + double(s));
                *out++ = uint8_t(std::clamp(v, 0.0, 255.0));
            }
        }
        break;
    }
    default:
        break;
    }
}

void RKGfxAlphaElement::GenerateGradient(const RKRect& rect)
{
    if (!m_textureSurface || !m_alphaFill)
        return;
    bool changed = false;
    m_textureSurface->SetRect(rect, &changed);
    RKDibLockScope lock(m_textureSurface.Get(), rect, 0);
    RKGfxPixelBuffer* b = lock.GetBuffer();
    if (!b || b->BitsPerPixel() != 8)
        return;
    int32_t start = 0, end = 0;
    m_alphaFill->GetParameterPair(start, end);
    Generate(m_alphaFill->GetParameter(), start, end, rect, rect, b->GetPixelAddress(rect.left, rect.top),
             b->GetPitch());
    m_prepared = true;
    m_lastBox = rect;
}

void RKGfxAlphaElement::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                    const RKGfxDrawRequest& request)
{
    const RKRect box = Box();
    if (box.IsEmpty())
        return;
    switch (m_sourceKind) {
    case kImageSource:
    case kVideoSource:
        UpdateTexture(target, RKGfxTransformChain(), box, 0);
        break;
    case kGeneratedSource:
        if (m_alphaFill) {
            const int32_t shape = m_alphaFill->GetParameter();
            if (shape != 0 && shape < 100)
                GenerateGradient(box);
        }
        break;
    default:
        break;
    }
    if (!m_alphaFill)
        return;
    m_alphaFill->SetTexture(m_textureSurface);
    RKInterfacePtr<IRKGfxFill> fill;
    m_alphaFill->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf());
    PaintBox(fill.Get(), target, chain, request, box);
}

IRKUnknown* RKCreateGfxAlphaElement(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxAlphaElement());
}
