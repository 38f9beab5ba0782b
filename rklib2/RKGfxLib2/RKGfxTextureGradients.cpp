#include "rklib2/RKGfxLib2/RKGfxTextureGradients.h"

#include <cmath>
#include <initializer_list>

RKGfxTextureGradients::RKGfxTextureGradients(const RKFloatPoint uv[3], const RKFloatPoint3 v[3])
{
    const float x0 = v[0].x, y0 = v[0].y, x1 = v[1].x, y1 = v[1].y, x2 = v[2].x, y2 = v[2].y;
    // Each product is a float before the subtraction.
    float p = (x1 - x2) * (y0 - y2);
    float q = (x0 - x2) * (y1 - y2);
    float det = p - q;
    if (det == 0.0f || v[0].z == 0.0f || v[1].z == 0.0f || v[2].z == 0.0f || !std::isfinite(det))
        return;
    float a = 1.0f / det, b = -a;
    for (int i = 0; i < 3; ++i) {
        oneOverZ[i] = 1.0f / v[i].z;
        uOverZ[i] = uv[i].x * oneOverZ[i];
        vOverZ[i] = uv[i].y * oneOverZ[i];
    }
    auto rates = [&](const float* c, float& dx, float& dy) {
        dx = ((c[1] - c[2]) * (y0 - y2) - (c[0] - c[2]) * (y1 - y2)) * a;
        dy = ((c[1] - c[2]) * (x0 - x2) - (c[0] - c[2]) * (x1 - x2)) * b;
    };
    rates(oneOverZ, dOneOverZdX, dOneOverZdY);
    rates(uOverZ, dUOverZdX, dUOverZdY);
    rates(vOverZ, dVOverZdX, dVOverZdY);
    const float all[] = {dOneOverZdX, dOneOverZdY, dUOverZdX, dUOverZdY, dVOverZdX, dVOverZdY,
                         oneOverZ[0], oneOverZ[1], oneOverZ[2], uOverZ[0],  uOverZ[1],  uOverZ[2],
                         vOverZ[0],   vOverZ[1],   vOverZ[2]};
    for (float f : all) {
        if (!std::isfinite(f)) {
            for (float* field : {&dOneOverZdX, &dOneOverZdY, &dUOverZdX, &dUOverZdY, &dVOverZdX, &dVOverZdY})
                *field = 0.0f;
            for (int i = 0; i < 3; ++i)
                oneOverZ[i] = uOverZ[i] = vOverZ[i] = 0.0f;
            return;
        }
    }
    m_drawable = true;
}
