#pragma once
// The renderers of the drawing module besides the scan-line one: region
// strips wholly inside a polygon, the unfinished crossover renderer, GDI
// paths and hit tests.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/IRKPolygon.h"

class RKGfxRegion;
class RKGfxTransformChain;
class RKSysDC;

inline constexpr RKGUID CLSID_RKPolygonRenderStrips = RKMakeGUID("{5691E5B2-A6FA-4BE6-B1A9-A76DF4EC3B50}");
inline constexpr RKGUID IID_IRKPolygonRenderStrips = RKMakeGUID("{990E40F4-1528-4DE4-955E-426B6A02379B}");
inline constexpr RKGUID CLSID_RKPolygonRenderIntersect = RKMakeGUID("{F368117C-EEB1-4B78-8483-29C3C40A7E3F}");
inline constexpr RKGUID IID_IRKPolygonRenderIntersect = RKMakeGUID("{D0E49CB5-496E-40E7-B940-83BA6F2F1977}");
inline constexpr RKGUID CLSID_RKPolygonRenderGDI = RKMakeGUID("{230BB8D0-9C8E-4323-A095-48B875E6B146}");
inline constexpr RKGUID IID_IRKPolygonRenderGDI = RKMakeGUID("{108C1A31-4A1C-4993-BEE5-9F80EAC6FB03}");
inline constexpr RKGUID CLSID_RKPolygonRenderHitTest = RKMakeGUID("{7A9B5B10-CBC1-427E-96E6-D6F2A36C7EF0}");
inline constexpr RKGUID IID_IRKPolygonRenderHitTest = RKMakeGUID("{81372417-8FC0-4E99-9174-90381AC712C5}");

class IRKPolygonRenderStrips : public virtual IRKUnknown {
public:
    // Adds to the region the strips of the given height, on a fixed grid,
    // that lie wholly inside the polygon and are at least the minimum width
    // wide. True when the region is not empty afterwards.
    virtual bool Render(IRKPolygon* polygon, const RKGfxTransformChain* transform, RKGfxRegion* region,
                        int32_t minimumWidth, int32_t stripHeight, uint8_t winding) = 0;

protected:
    ~IRKPolygonRenderStrips() = default;
};

class IRKPolygonRenderIntersect : public virtual IRKUnknown {
public:
    // The arguments are not used.
    virtual void Reserve(int32_t a, int32_t b, int32_t c, int32_t d) = 0;

protected:
    ~IRKPolygonRenderIntersect() = default;
};

class IRKPolygonRenderGDI : public virtual IRKUnknown {
public:
    // The polygon's contours as one path of the device context, then
    // StrokeAndFillPath; its answer. A null transform is the identity.
    virtual bool FillPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon, const RKGfxTransformChain* transform,
                          const RKGfxDrawRequest* state) = 0;
    // The figures into the context's open path, untransformed.
    virtual void AddPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon) = 0;

protected:
    ~IRKPolygonRenderGDI() = default;
};

class IRKPolygonRenderHitTest : public virtual IRKUnknown {
public:
    // Whether the point lies inside the polygon: nonzero rule with winding,
    // even-odd without; with boundsOnly, whether it lies inside its bounds.
    virtual bool HitTest(RKInterfacePtr<IRKPolygon>* polygon, const RKFloatPoint* point, uint8_t winding,
                         uint8_t boundsOnly) = 0;

protected:
    ~IRKPolygonRenderHitTest() = default;
};
