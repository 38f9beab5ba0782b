#include "transitions/RKShapeTransitionBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKGfxLib2/IRKGfxDCOwner.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKText/RKDrawSessionScope.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

namespace {

constexpr float kShapePi = 3.1415927f;
constexpr float kShapeDegree = 0.017453292f;
constexpr float kShapeThousandth = 0.001f;
// Coordinates are kept where the rasteriser and the rectangles stay exact;
// figures beyond it lie far outside any area.
constexpr double kShapeCoordLimit = double(1 << 24);

int32_t ShapeCoord(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(v, -kShapeCoordLimit, kShapeCoordLimit));
}

} // namespace

IRKUnknown* RKCreateShapeTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKShapeTransitionBlock);
}

RKShapeTransitionBlock::RKShapeTransitionBlock()
{
    m_shapeBounds.SetInvalid();
    m_lastDirty.SetInvalid();
    m_cover.SetInvalid();
}

bool RKShapeTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKShapeTransitionBlock))
        return Answer(static_cast<IRKShapeTransitionBlock*>(this), out);
    return RKMaskedRevealTransitionBlock::QueryInterface(iid, out);
}

void RKShapeTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    if (m_vertices < 0 || m_vertices > 50)
        m_vertices = 3;
    m_points.assign(size_t(2 * m_vertices), RKPoint(0, 0));
    m_corners = 0;
    m_maskRect = newRect;
    m_reachedEnd = false;
    // The unclipped figure grows to cover the whole transition rectangle.
    m_cover = newRect;
    m_lastDirty.SetInvalid();
    m_shapeBounds.SetInvalid();
    RKMaskedRevealTransitionBlock::Begin(oldRect, newRect, kind);
}

int32_t RKShapeTransitionBlock::PenWidth() const
{
    const double w = std::trunc(float(m_oldArea.Width()) * float(m_borderWidth) * kShapeThousandth);
    return std::max(2, ShapeCoord(w));
}

bool RKShapeTransitionBlock::Update(uint32_t time)
{
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    if (uint32_t(m_currentTime) > end) {
        InvalidateThroughSession(m_clipToArea ? m_newArea : m_cover);
        RKInterfacePtr<IRKAlphaSurface> alpha;
        if (m_session && m_session->GetAlphaSurface(alpha))
            alpha->FillRect(m_newArea, 255);
        m_finished = true;
        return false;
    }
    m_currentTime = int32_t(time);
    uint32_t t = time;
    if (t >= end) {
        m_reachedEnd = true;
        t = end;
    }
    if (t < start)
        return true;
    if (t == 0)
        InvalidateThroughSession(m_newArea);
    if (m_inverse)
        t = end + start - t;
    const RKRect d = Paint(t);
    InvalidateThroughSession(d);
    const RKPoint corner = m_oldArea.TopLeft();
    InvalidateThroughSession(m_lastDirty + corner);
    m_lastDirty = d - corner;
    return true;
}

RKRect RKShapeTransitionBlock::Paint(uint32_t t)
{
    RKRect none;
    none.SetInvalid();
    const uint32_t start = uint32_t(m_startTime), span = uint32_t(m_endTime) - start;
    if (span == 0)
        return none;
    const bool own = m_borderWidth != 0 || m_inverse;
    RKInterfacePtr<IRKAlphaSurface> plane;
    if (own)
        plane = m_mask;
    else if (m_session)
        m_session->GetAlphaSurface(plane);
    RKSurfaceDCScope scope(plane.Get(), 0);
    RKGfxDC* dc = scope.Get();

    RKRect box = m_oldArea;
    if (dc && own) {
        dc->SetBrushColour(0);
        dc->Rectangle(box);
    }
    if (dc)
        dc->SetBrushColour(0xffffff);
    int32_t e = 0;
    if (m_borderWidth != 0) {
        e = PenWidth();
        if (dc)
            dc->SetPen(e, 0, RKSYS_PS_SOLID);
        if (!m_clipToArea && m_cover.Width() > 0 && m_cover.Height() > 0) {
            const int64_t ccx = (int64_t(m_cover.left) + m_cover.right) / 2,
                          ccy = (int64_t(m_cover.top) + m_cover.bottom) / 2;
            const int64_t bcx = (int64_t(box.left) + box.right) / 2, bcy = (int64_t(box.top) + box.bottom) / 2;
            const int64_t dx = (int64_t(m_cover.Width()) >> 1) - (int64_t(box.Width()) >> 1) + 2 * std::llabs(ccx - bcx);
            const int64_t dy =
                (int64_t(m_cover.Height()) >> 1) - (int64_t(box.Height()) >> 1) + 2 * std::llabs(ccy - bcy);
            // Box stays a valid rectangle: it only grows.
            box.Inflate(int32_t(std::clamp<int64_t>(dx, 0, 1 << 24)), int32_t(std::clamp<int64_t>(dy, 0, 1 << 24)));
        }
    } else if (dc) {
        dc->SetPen(1, 0xffffff, RKSYS_PS_SOLID);
    }

    const float w = float(box.Width()) + float(e), h = float(box.Height()) + float(e);
    const float u = float(t - start) / float(span);
    const float fw = w * u, fh = h * u;
    const float cx = float(box.left) + w / 2.0f, cy = float(box.top) + h / 2.0f;
    const float g = float(std::sqrt(double(fw) * fw + double(fh) * fh) / 2.0);
    const float turn = u * float(m_rotation);
    RKFloatRect f(cx - fw / 2.0f, cy - fh / 2.0f, cx + fw / 2.0f, cy + fh / 2.0f);
    m_corners = 0;
    if (m_shape == 0) {
        f.Set(cx - g, cy - g, cx + g, cy + g);
        f.GetRect(m_shapeBounds);
        if (dc)
            dc->Ellipse(m_shapeBounds);
    } else if (m_shape == 1 || m_shape == 2) {
        const int32_t n = m_vertices;
        if (n >= 1) {
            const bool star = m_shape == 2;
            const float r = star ? (float(std::abs(int32_t(m_sharpness))) / 256.0f + 1.0f) * g
                                 : float(double(g) / std::cos(double(kShapePi / float(n))));
            float a = (turn - 90.0f) * kShapeDegree;
            if (m_sharpness < 0)
                a += kShapePi / float(n);
            const float step = star ? kShapePi / float(n) : 2.0f * kShapePi / float(n);
            int32_t k = 0;
            for (int32_t j = 0; j < n; ++j) {
                m_points[size_t(k++)] = RKPoint(ShapeCoord(cx + std::cos(double(a)) * r),
                                                ShapeCoord(cy + std::sin(double(a)) * r));
                a += step;
                if (star) {
                    m_points[size_t(k++)] = RKPoint(ShapeCoord(cx + std::cos(double(a)) * g),
                                                    ShapeCoord(cy + std::sin(double(a)) * g));
                    a += step;
                }
            }
            m_corners = k;
            if (dc)
                dc->Polygon(m_points.data(), k);
            const double ri = std::trunc(double(ShapeCoord(r)));
            m_shapeBounds = RKRect(ShapeCoord(cx - ri - 1), ShapeCoord(cy - ri - 1), ShapeCoord(cx + ri + 1),
                                   ShapeCoord(cy + ri + 1));
            f.Set(float(m_shapeBounds.left), float(m_shapeBounds.top), float(m_shapeBounds.right),
                  float(m_shapeBounds.bottom));
        } else {
            // No corners: nothing to draw, nothing to outline.
            m_shapeBounds.SetInvalid();
        }
    }
    RKRect d;
    f.GetRect(d);
    const int32_t grow = std::max(e, 3);
    d.Inflate(grow, grow);
    return d;
}

void RKShapeTransitionBlock::Outline(RKGfxDC* dc, const RKRect& clip, uint32_t colour)
{
    dc->SetClipRect(clip);
    dc->SetPen(PenWidth(), colour, RKSYS_PS_SOLID);
    dc->SetNullBrush();
    const bool sized = m_shapeBounds.Width() > 1 && m_shapeBounds.Height() > 1;
    if (m_shape == 0 && sized)
        dc->Ellipse(m_shapeBounds);
    else if ((m_shape == 1 || m_shape == 2) && sized && m_corners > 0)
        dc->Polygon(m_points.data(), m_corners);
    dc->ClearClip();
}

void RKShapeTransitionBlock::OutlineIntoMask(uint32_t colour)
{
    if (!m_mask)
        return;
    RKSurfaceDCScope scope(m_mask.Get(), 0);
    if (scope.Get())
        Outline(scope.Get(), m_maskRect, colour);
}

void RKShapeTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                  const RKGfxRegion& region, bool behind)
{
    RKGfxRegion r1(region);
    r1.ClipToRect(m_newArea);
    RKGfxRegion r2(region);
    if (m_clipToArea)
        r2.ClipToRect(m_newArea);
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    const int32_t opacity = SessionOpacity();
    bool v = m_reversed && m_kind != 8;
    if (m_inverse)
        v = !v;
    const bool invert = behind ? !v : v;
    const bool border = m_borderWidth != 0;
    if (border && invert)
        OutlineIntoMask(0xffffff);
    if ((border || m_inverse) && !r1.IsEmpty() && picture && target && m_mask)
        picture->PaintShape(target, m_oldArea, &offset, r1, m_mask.Get(), invert ? 1 : 0, uint8_t(opacity));
    if (!behind && border && !m_reachedEnd && target) {
        RKInterfacePtr<IRKGfxDCOwner> owner;
        if (target->QueryInterface(IID_IRKGfxDCOwner, owner.GetVoidAddressOf()) && owner) {
            RKDrawSessionScope pass(owner.Get(), 1);
            if (RKGfxDC* dc = pass.Get()) {
                int32_t count = 0;
                const RKRect* rects = r2.GetRects(&count);
                for (int32_t i = 0; rects && i < count; ++i)
                    Outline(dc, rects[i], m_borderColour);
            }
        }
    }
    if (border && invert)
        OutlineIntoMask(0);
}
