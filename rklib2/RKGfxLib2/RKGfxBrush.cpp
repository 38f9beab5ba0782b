#include "rklib2/RKGfxLib2/RKGfxBrush.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"

RKGfxBrush::RKGfxBrush()
{
    // The drawing module sits above this library: the renderer is found by
    // class id at run time, one per thread.
    if (RKApp* app = RKApp::GetCurrent()) {
        void* out = nullptr;
        if (app->GetSingleton(CLSID_RKPolygonRenderer, IID_IRKPolygonRenderer, &out, nullptr, true))
            m_renderer = static_cast<IRKPolygonRenderer*>(out);
    }
}

RKGfxBrush::~RKGfxBrush()
{
    m_fill.Release();
    if (m_renderer)
        static_cast<IRKReferenceClass2*>(m_renderer)->Release();
}

bool RKGfxBrush::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrush)
        return Answer(static_cast<IRKGfxBrush*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}
