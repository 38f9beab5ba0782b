#pragma once
// What a path animation needs of the path it follows: its length in page
// units, the point and direction at a distance along it, and its origin.
#include "rklib2/RKUtil2/RKPoint.h"

class IPLXAnimationPath {
public:
    virtual float GetLength() = 0;
    // The point at the distance from the path's start and the direction of
    // travel there (radians).
    virtual void PointAtDistance(float distance, RKFloatPoint& point, float& angle) = 0;
    virtual RKFloatPoint GetOrigin() = 0;

protected:
    ~IPLXAnimationPath() = default;
};
