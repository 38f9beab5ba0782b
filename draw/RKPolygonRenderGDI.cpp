#include "draw/RKPolygonRenderGDI.h"

#include "platform/RKSysDC.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKSaturate.h"

bool RKPolygonRenderGDI::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonRenderGDI))
        return Answer(static_cast<IRKPolygonRenderGDI*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonRenderGDI::Figures(RKSysDC* dc, IRKPolygon* polygon, const RKGfxTransformChain* transform,
                                 bool closeOnFirst)
{
    auto point = [transform](const float* x, const float* y, int32_t i) {
        float px = x[i], py = y[i];
        if (transform)
            transform->TransformPointArrays(&px, &py, 1);
        return RKSysPoint{RKSaturate(px), RKSaturate(py)};
    };
    RKPolygonPosition position = polygon->GetHeadPosition();
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &position);
        if (!contour)
            continue;
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* types = nullptr;
        int32_t n = 0;
        contour->GetArrays(&x, &y, &types, &n);
        if (!x || !y || !types || n <= 0)
            continue;
        int32_t first = 0;
        for (int32_t i = 0; i < n;) {
            const uint8_t type = types[i];
            if (type == 16 || type == 17) {
                if (type == 16)
                    first = i;
                RKSysPoint p = point(x, y, (closeOnFirst && i == n - 1) ? first : i);
                dc->MoveToEx(p.x, p.y, nullptr);
                ++i;
            } else if (type == 24) {
                // This point, the next and the end; with only two points
                // left the curve ends at the contour's first point.
                RKSysPoint curve[3];
                curve[0] = point(x, y, i);
                curve[1] = point(x, y, i + 1 < n ? i + 1 : first);
                curve[2] = point(x, y, i + 2 < n ? i + 2 : first);
                dc->PolyBezierTo(curve, 3);
                i += 3;
            } else {
                // 20, and any other type a damaged contour holds, is a line.
                RKSysPoint p = point(x, y, i);
                dc->LineTo(p.x, p.y);
                ++i;
            }
        }
    }
}

bool RKPolygonRenderGDI::FillPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon,
                                  const RKGfxTransformChain* transform, const RKGfxDrawRequest*)
{
    if (!dc)
        return false;
    dc->BeginPath();
    if (polygon && *polygon)
        Figures(dc, polygon->Get(), transform, false);
    dc->EndPath();
    return dc->StrokeAndFillPath();
}

void RKPolygonRenderGDI::AddPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon)
{
    if (!dc || !polygon || !*polygon)
        return;
    Figures(dc, polygon->Get(), nullptr, true);
}

IRKUnknown* RKCreatePolygonRenderGDI(void*)
{
    return static_cast<IRKPolygonRenderGDI*>(new RKPolygonRenderGDI());
}
