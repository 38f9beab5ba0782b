#pragma once
// Whether a point lies inside a polygon: the crossings of the contours (curves
// flattened) with the point's row, counted left of the point.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKPolygonRenderHitTest : public RKUnknown, public virtual IRKPolygonRenderHitTest {
public:
    struct XEdge {
        float x;
        int32_t direction; // +1 downwards, -1 upwards
    };

    RKPolygonRenderHitTest();
    bool QueryInterface(RKREFIID iid, void** out) override;
    bool HitTest(RKInterfacePtr<IRKPolygon>* polygon, const RKFloatPoint* point, uint8_t winding,
                 uint8_t boundsOnly) override;

    const std::vector<XEdge>& GetCrossings() const { return m_crossings; }

private:
    void AddSegment(float x0, float y0, float x1, float y1, float py);
    void SortCrossings();

    std::vector<float> m_curveX;
    std::vector<float> m_curveY;
    std::vector<XEdge> m_crossings;
};

IRKUnknown* RKCreatePolygonRenderHitTest(void* argument);
