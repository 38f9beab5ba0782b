#pragma once
// Transforms of test objects and the GEOS shapes of their transformed
// corners, shared by the collision tests and the collision benchmark.
#include <geos_c.h>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDisplayData.h"

inline void PLXTestTransform(PLXActiveGraphicalObject* o, float angle, float sx, float sy, int32_t skewX,
                             int32_t skewY, float x, float y)
{
    PLXDisplayData d;
    d.SetAngle(angle);
    d.SetScaleX(sx);
    d.SetScaleY(sy);
    d.SetSkewX(skewX);
    d.SetSkewY(skewY);
    d.SetX(x);
    d.SetY(y);
    o->SetDisplayData(d);
}

// The quadrilateral of an object's transformed corner points.
inline GEOSGeometry* PLXTestQuad(GEOSContextHandle_t h, PLXActiveGraphicalObject* o)
{
    const RKRect& r = o->Rect();
    RKPoint c[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
    for (int32_t i = 0; i < 5; ++i) {
        RKPoint p = c[i % 4];
        o->LocalToPagePoint(p, true, false);
        GEOSCoordSeq_setXY_r(h, seq, i, double(p.x), double(p.y));
    }
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}
