#pragma once
// The vector tests' shapes: contours of points with their types, made into
// a polygon and read back from one.
#include <cstdint>
#include <vector>

#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace RKVectorTestShapes {

struct P {
    float x, y;
    uint8_t type;
};
using Shape = std::vector<std::vector<P>>;

inline RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    return p;
}

inline RKInterfacePtr<IRKPolygon> Make(const Shape& shape, bool editable = false)
{
    RKInterfacePtr<IRKPolygon> p = NewPolygon();
    for (const auto& c : shape) {
        float *x, *y;
        uint8_t* t;
        p->AddSizedContour(&x, &y, &t, int32_t(c.size()), true, editable);
        for (size_t i = 0; i < c.size(); ++i) {
            x[i] = c[i].x;
            y[i] = c[i].y;
            t[i] = c[i].type;
        }
    }
    return p;
}

inline Shape Read(IRKPolygon* polygon)
{
    Shape out;
    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> c;
        polygon->GetNext(c, &pos);
        float *x, *y;
        uint8_t* t;
        int32_t n = 0;
        c->GetArrays(&x, &y, &t, &n);
        out.emplace_back();
        for (int32_t i = 0; i < n; ++i)
            out.back().push_back({x[i], y[i], t[i]});
    }
    return out;
}

} // namespace RKVectorTestShapes
