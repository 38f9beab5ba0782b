#include "transitions/RKTransitionBlock.h"

#include <algorithm>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace RKTransitionBlockLocal {

RKInterfacePtr<IRKGfxSurface> MakeSurface(const RKRect& rect, const RKGfxPixelFormat& format)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, surface) || !surface)
        return {};
    surface->SetAlphaMode(1);
    RKInterfacePtr<IRKDIBSurface> dib;
    if (!surface->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) ||
        !dib->CreateWithPixelFormat(rect, format))
        return {};
    return surface;
}

// The pixels and the alpha plane of a surface, locked over a rectangle.
class Locked {
public:
    Locked(IRKGfxSurface* surface, const RKRect& rect, bool readOnly) : m_surface(surface)
    {
        if (!surface)
            return;
        m_pixels = surface->LockDib(rect, readOnly ? 1 : 0);
        surface->GetAlphaPlane(m_plane);
        if (m_plane)
            m_alpha = m_plane->LockBits(rect, readOnly ? 1 : 0, 0);
    }
    ~Locked()
    {
        if (m_alpha)
            m_plane->UnlockBits();
        if (m_pixels)
            m_surface->UnlockDib();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    RKGfxPixelBuffer* Pixels() const { return m_pixels; }
    RKGfxPixelBuffer* Alpha() const { return m_alpha; }

private:
    IRKGfxSurface* m_surface;
    RKInterfacePtr<IRKAlphaSurface> m_plane;
    RKGfxPixelBuffer* m_pixels = nullptr;
    RKGfxPixelBuffer* m_alpha = nullptr;
};

} // namespace RKTransitionBlockLocal

using namespace RKTransitionBlockLocal;

RKTransitionBlock::RKTransitionBlock()
{
    m_area.SetInvalid();
    m_oldArea.SetInvalid();
    m_newArea.SetInvalid();
}

RKTransitionBlock::~RKTransitionBlock()
{
    if (m_workSurface) {
        RKInterfacePtr<IRKGfxSurface> work = std::move(m_workSurface);
        work->Close();
    }
}

bool RKTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKTransitionBlock))
        return Answer(static_cast<IRKTransitionBlock*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKRect RKTransitionBlock::PlacePerMille(const RKRect& p, const RKRect& r)
{
    const int64_t w = r.Width(), h = r.Height();
    return RKRect(int32_t(r.left + w * p.left / 1000), int32_t(r.top + h * p.top / 1000),
                  int32_t(r.left + w * p.right / 1000), int32_t(r.top + h * p.bottom / 1000));
}

void RKTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    m_kind = kind;
    m_finished = false;
    m_reversed = kind == 2 || kind == 16 || kind == 8;
    static_cast<IRKTransitionBlock*>(this)->SetRects(oldRect, newRect);
    const uint32_t d = m_session ? m_session->GetDuration() : 0;
    // Unsigned and truncating, as stored start and end are compared.
    m_startTime = int32_t(uint32_t(d * uint32_t(m_start)) / 1000u);
    m_endTime = int32_t(uint32_t(d * uint32_t(m_end)) / 1000u);
    m_currentTime = m_startTime;
    static_cast<IRKTransitionBlock*>(this)->Update(uint32_t(m_startTime));
}

void RKTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    m_newArea = PlacePerMille(m_area, newRect);
    m_oldArea = PlacePerMille(m_area, oldRect);
}

void RKTransitionBlock::DrawFinal(IRKGfxSurface* picture, IRKGfxDrawTarget* target, const RKGfxRegion& region,
                                  int32_t)
{
    if (!picture || !target)
        return;
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    picture->DrawAt(target, m_oldArea, offset, region, SessionOpacity(), 0);
}

void RKTransitionBlock::InvalidateThroughSession(const RKRect& rect)
{
    if (m_session)
        m_session->InvalidateRect(rect);
}

int32_t RKTransitionBlock::SessionOpacity()
{
    return m_session ? m_session->GetOpacity() : 255;
}

int32_t RKTransitionBlock::SessionKind()
{
    return m_session ? m_session->GetKind() : m_kind;
}

namespace RKTransitionBlockLocal {
// More passes than this look no different, and each costs a whole area.
constexpr int32_t kMaxBlurPasses = 16;
} // namespace RKTransitionBlockLocal

void RKTransitionBlock::Blur(IRKGfxSurface* source, int32_t radiusX, int32_t radiusY, int32_t passes)
{
    if (!source || m_oldArea.IsEmpty())
        return;
    // Publications choose the values: a negative radius blurs nothing, and
    // the passes are bounded so that a frame always ends.
    radiusX = std::max(radiusX, 0);
    radiusY = std::max(radiusY, 0);
    passes = std::min(passes, RKTransitionBlockLocal::kMaxBlurPasses);
    RKGfxPixelFormat format;
    source->GetPixelFormat(format);
    const int32_t depth = format.bitsPerPixel;
    if (depth != 16 && depth != 24 && depth != 32)
        return;
    if (!m_workSurface) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSurface> work;
        if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, work) || !work)
            return;
        m_workSurface = work;
    }
    m_workSurface->SetTextureMode(1);
    m_workSurface->SetAlphaMode(1);
    RKInterfacePtr<IRKDIBSurface> dib;
    if (!m_workSurface->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) ||
        !dib->CreateWithPixelFormat(m_oldArea, format))
        return;
    // Only what the picture holds is read; the rest of the area stays clear.
    RKRect r = m_oldArea;
    if (!r.Intersect(source->GetRect()))
        return;
    if (radiusX >= 1 && radiusY >= 1) {
        RKInterfacePtr<IRKGfxSurface> second = MakeSurface(r, format);
        if (!second)
            return;
        for (int32_t p = 0; p < passes; ++p) {
            IRKGfxSurface* input = p == 0 ? source : m_workSurface.Get();
            {
                Locked in(input, r, true);
                Locked out(second.Get(), r, false);
                if (in.Pixels() && out.Pixels())
                    RKBlurInStrips(in.Pixels(), in.Alpha(), out.Pixels(), out.Alpha(), r, radiusX,
                                   RKBlurKernelFor(depth, false), false);
            }
            {
                Locked in(second.Get(), r, true);
                Locked out(m_workSurface.Get(), r, false);
                if (in.Pixels() && out.Pixels())
                    RKBlurInStrips(in.Pixels(), in.Alpha(), out.Pixels(), out.Alpha(), r, radiusY,
                                   RKBlurKernelFor(depth, true), true);
            }
        }
        second->Close();
        return;
    }
    // One direction: each pass reads the previous pass's result through the
    // second surface.
    RKInterfacePtr<IRKGfxSurface> second;
    if (passes > 1)
        second = MakeSurface(r, format);
    const bool columns = radiusX == 0;
    const int32_t size = columns ? radiusY : radiusX;
    for (int32_t p = 0; p < passes; ++p) {
        IRKGfxSurface* input = source;
        if (p > 0) {
            if (!second)
                break;
            // An exact copy, alpha included: the pass reads what the last one wrote.
            Locked from(m_workSurface.Get(), r, true);
            Locked to(second.Get(), r, false);
            if (from.Pixels() && to.Pixels())
                from.Pixels()->CopyRectTo(*to.Pixels(), r, r);
            if (from.Alpha() && to.Alpha())
                from.Alpha()->CopyRectTo(*to.Alpha(), r, r);
            input = second.Get();
        }
        Locked in(input, r, true);
        Locked out(m_workSurface.Get(), r, false);
        if (in.Pixels() && out.Pixels()) {
            if (RKBlurKernel k = RKBlurKernelFor(depth, columns))
                k(in.Pixels(), in.Alpha(), out.Pixels(), out.Alpha(), &r, size);
        }
    }
    if (second)
        second->Close();
}

RKTransitionBlock::StepOpening RKTransitionBlock::OpenStep(uint32_t time, uint32_t& shown,
                                                           bool redrawReversedBeforeStart)
{
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    if (time < start) {
        if (m_reversed && redrawReversedBeforeStart)
            InvalidateThroughSession(m_newArea);
        return kBeforeStart;
    }
    if (uint32_t(m_currentTime) > end) {
        InvalidateThroughSession(m_newArea);
        m_finished = true;
        return kPastEnd;
    }
    m_currentTime = int32_t(time);
    shown = std::min(time, end);
    return kStep;
}
