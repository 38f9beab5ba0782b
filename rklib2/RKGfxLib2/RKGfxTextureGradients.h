#pragma once
// Per-triangle rates of 1/z, u/z and v/z across the screen, for texture
// coordinates that follow perspective: these change linearly in x and y
// while u and v do not.
#include "rklib2/RKGfxUtil/RKFloatPoint3.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTextureGradients {
public:
    // uv: texture coordinates of the three vertices; vertices: device x, y and
    // depth z (1 / the perspective factor).
    RKGfxTextureGradients(const RKFloatPoint uv[3], const RKFloatPoint3 vertices[3]);

    // False for a triangle whose vertices lie on one line or with a depth of
    // 0: its rates would not be finite, so they are all 0 and the triangle
    // is to be left out.
    bool IsDrawable() const { return m_drawable; }

    float oneOverZ[3] = {0, 0, 0};
    float uOverZ[3] = {0, 0, 0};
    float vOverZ[3] = {0, 0, 0};
    float dOneOverZdX = 0, dOneOverZdY = 0;
    float dUOverZdX = 0, dUOverZdY = 0;
    float dVOverZdX = 0, dVOverZdY = 0;

private:
    bool m_drawable = false;
};
