#pragma once
// Builds the standard shapes, frames and border pieces as contours appended
// to a polygon. Stateless.
#include <cstdint>

#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"

inline constexpr RKGUID IID_IRKPolygonCreator = RKMakeGUID("{2B03081E-BED8-4728-ADA6-20139452EACE}");
inline constexpr RKGUID CLSID_RKPolygonCreator = RKMakeGUID("{5790C2EF-FD14-48F1-BF60-0FFBEF29ADBB}");

// Side masks of the border operations.
enum : int32_t {
    kRKSideLeft = 1,
    kRKSideTop = 2,
    kRKSideRight = 4,
    kRKSideBottom = 8,
    kRKSideAll = 15,
};

class IRKPolygonCreator : public virtual IRKUnknown {
public:
    virtual void AddRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse) = 0;
    virtual void AddRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                     const RKFloatPoint* radii, bool reverse) = 0;
    virtual void AddPartRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                         const RKFloatPoint* radii, int32_t sides) = 0;
    virtual void AddEllipse(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse) = 0;
    // Centred on the origin on a circle of radius 50; the rectangle is not used.
    virtual void AddRegularPolygon(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t corners) = 0;
    virtual void AddStar(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t points,
                         int32_t unused) = 0;
    // Kinds: 0 ellipse, 1 arch up, 2 arch to the right, 3 wave, 4 spiral.
    virtual void AddCurveShape(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t kind,
                               const float* parameter) = 0;
    virtual void FillRoundedRectangle(RKInterfacePtr<IRKContour>& contour, const RKFloatRect* rect,
                                      const RKFloatPoint* radii, bool setTypes) = 0;
    virtual void AddRectangleFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                   const float* width) = 0;
    virtual void AddBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                                int32_t sides) = 0;
    virtual void AddRoundedFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                                 const RKFloatPoint* radii) = 0;
    virtual void AddRoundedBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                       const float* width, const RKFloatPoint* radii, int32_t sides) = 0;
    virtual void AddEllipseFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                 const float* width) = 0;
    // Kinds 0-3 square-ended, 4-7 mitred: left+top, top+right, left+bottom, right+bottom.
    virtual void AddCornerBracket(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const int32_t* kind,
                                  const float* width) = 0;

protected:
    ~IRKPolygonCreator() = default;
};
