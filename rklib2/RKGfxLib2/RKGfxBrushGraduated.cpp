#include "rklib2/RKGfxLib2/RKGfxBrushGraduated.h"

#include <algorithm>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxGraduatedFill.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"

RKGfxBrushGraduated::RKGfxBrushGraduated()
{
    if (RKApp* app = RKApp::GetCurrent()) {
        void* out = nullptr;
        if (app->GetSingleton(CLSID_RKGfxGraduatedFill, IID_IRKGfxGraduatedFill, &out, nullptr, true))
            m_mapper = static_cast<IRKGfxGraduatedFill*>(out);
    }
}

RKGfxBrushGraduated::~RKGfxBrushGraduated()
{
    if (m_mapper)
        static_cast<IRKReferenceClass2*>(m_mapper)->Release();
}

bool RKGfxBrushGraduated::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushGraduated)
        return Answer(static_cast<IRKGfxBrushGraduated*>(this), out);
    return RKGfxBrushMapBase::QueryInterface(iid, out);
}

void RKGfxBrushGraduated::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_graduated = dynamic_cast<RKGfxFillGraduated*>(fill.Get());
    if (fill)
        SetPolygonPreTransformed(fill->GetPolygonPreTransformed());
    if (m_graduated) {
        // A stored rectangle can hold any values: the walk gets one whose
        // sizes and edges fit its integer and float arithmetic.
        constexpr int32_t kLimit = 1 << 24;
        RKRect r = m_graduated->GetRect();
        for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom})
            *v = std::clamp(*v, -kLimit, kLimit);
        SetSourceRect(r);
    }
}

bool RKGfxBrushGraduated::Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option)
{
    m_lastRoutine = nullptr;
    RKGfxFillGraduated* fill = m_graduated;
    // Without stops there is no ramp and nothing to paint.
    if (!target || !fill || !fill->GetGradientParams().ramp || !m_mapper)
        return false;
    const RKRect area = request ? request->updateRegion.GetBounds() : m_destRect;
    RKDibLockScope destLock(target, area, 0);
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    RKGfxSurfaceLock alphaLock;
    if (plane)
        alphaLock.Lock(plane.Get(), area, 0, 0);
    if (!destLock.GetBuffer())
        return false;

    // The spans stay inside the locked pixels (and plane): the renderer
    // clips to the request's region, made here when there is none.
    RKGfxDrawRequest clipped = request ? *request : RKGfxDrawRequest(RKGfxRegion(area), 255);
    clipped.updateRegion.Intersect(RKGfxRegion(destLock.GetBuffer()->rect));
    if (alphaLock.GetBits())
        clipped.updateRegion.Intersect(RKGfxRegion(alphaLock.GetBits()->rect));

    m_params = fill->GetGradientParams();
    m_context.sourceBits = nullptr;
    m_context.sourceAlphaBits = nullptr;
    m_context.destBits = destLock.GetBuffer();
    m_context.destAlphaBits = alphaLock.GetBits();
    m_context.request = &clipped;
    m_context.transparency = uint8_t(255 - fill->GetOpacity());
    m_context.option = option;
    m_context.params = &m_params;
    // Shape 9 is drawn as 0, and so is any number no routine draws.
    int32_t shape = fill->GetShape();
    if (shape < 0 || shape > RK_GRADIENT_QUADRATIC_RING)
        shape = RK_GRADIENT_LINEAR;
    const int32_t depth = m_context.destBits->format.GetDepth();
    const bool supported = depth == 15 || depth == 16 || depth == 24 || depth == 32;
    RKGfxSpanRoutine routine =
        supported ? m_mapper->SelectGradientRoutine(depth, shape, m_context.destAlphaBits ? 1 : 0,
                                                    m_context.transparency != 0 ? 1 : 0)
                  : nullptr;
    if (routine)
        m_mapper->Run(&m_context, routine, false);
    m_lastRoutine = routine;
    m_context.destBits = nullptr;
    m_context.destAlphaBits = nullptr;
    m_context.request = nullptr;
    m_context.params = nullptr;
    return supported;
}

IRKUnknown* RKCreateGfxBrushGraduated(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushGraduated());
}
