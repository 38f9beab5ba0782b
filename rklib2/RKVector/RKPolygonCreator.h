#pragma once
// The standard shapes and border outlines.
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolygonCreator.h"

class RKPolygonCreator : public RKUnknown, public virtual IRKPolygonCreator {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void AddRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse) override;
    void AddRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const RKFloatPoint* radii,
                             bool reverse) override;
    void AddPartRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                 const RKFloatPoint* radii, int32_t sides) override;
    void AddEllipse(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse) override;
    void AddRegularPolygon(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t corners) override;
    void AddStar(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t points,
                 int32_t unused) override;
    void AddCurveShape(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t kind,
                       const float* parameter) override;
    void FillRoundedRectangle(RKInterfacePtr<IRKContour>& contour, const RKFloatRect* rect, const RKFloatPoint* radii,
                              bool setTypes) override;
    void AddRectangleFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width) override;
    void AddBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                        int32_t sides) override;
    void AddRoundedFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                         const RKFloatPoint* radii) override;
    void AddRoundedBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                               const RKFloatPoint* radii, int32_t sides) override;
    void AddEllipseFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width) override;
    void AddCornerBracket(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const int32_t* kind,
                          const float* width) override;

    // Limits on shapes built from counts that come from stored records.
    static constexpr int32_t kMaxCorners = 65535;
    static constexpr int32_t kMaxStarPoints = 32767;
    static constexpr int32_t kMaxSpiralTurnPoints = 10000;

private:
    void AddSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width, bool rounded,
                  const RKFloatPoint* radii, int32_t sides);
    void BorderSides(IRKPolygon* polygon, const RKFloatRect& rect, float width, const RKFloatPoint* radii,
                     int32_t sides);
};

IRKUnknown* RKCreatePolygonCreator(void* argument);
