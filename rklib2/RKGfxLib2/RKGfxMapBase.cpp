#include "rklib2/RKGfxLib2/RKGfxMapBase.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKGfxMapWalk.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

RKGfxMapBase::RKGfxMapBase()
{
    if (RKApp* app = RKApp::GetCurrent()) {
        void* out = nullptr;
        if (app->GetSingleton(CLSID_RKPolygonRenderer, IID_IRKPolygonRenderer, &out, nullptr, true))
            m_renderer = static_cast<IRKPolygonRenderer*>(out);
    }
}

RKGfxMapBase::~RKGfxMapBase()
{
    if (m_renderer)
        static_cast<IRKReferenceClass2*>(m_renderer)->Release();
}

bool RKGfxMapBase::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxMapBase)
        return Answer(static_cast<IRKGfxMapBase*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxMapBase::Run(RKGfxSpanContext* context, RKGfxSpanRoutine routine, bool)
{
    m_lastCalls = 0;
    if (!context || !context->points)
        return;
    context->mappingClass = context->points->GetMappingClass();
    if (context->sourceBits) {
        context->sourceOrigin = context->sourceBits->GetPixelAddress(0, 0);
        context->sourcePitch = context->sourceBits->GetPitch();
    }
    if (context->sourceAlphaBits) {
        context->sourceAlphaOrigin = context->sourceAlphaBits->GetPixelAddress(0, 0);
        context->sourceAlphaPitch = context->sourceAlphaBits->GetPitch();
    }
    RKGfxMapWalk walk(context, routine);
    context->clamp.right -= 1;
    context->clamp.bottom -= 1;
    if (!m_renderer)
        return;
    try {
        if (context->areaKind == 1 && context->polygon) {
            context->points->SortByY();
            m_renderer->RenderPolygon(RKGfxMapWalk::LineStep, &walk, context->polygon, nullptr, context->request,
                                      context->option, context->invert, 0, nullptr, nullptr);
        } else if (context->areaKind == 2 && context->mask) {
            context->points->SortByY();
            static const RKPoint kOrigin;
            m_renderer->RenderMask(RKGfxMapWalk::LineStep, &walk, context->mask, &kOrigin, context->request,
                                   context->invert);
        }
    } catch (...) {
        // A failing render ends the walk quietly.
    }
    m_lastCalls = walk.GetRoutineCalls();
}
