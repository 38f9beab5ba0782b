#pragma once
// The vector-image drawable's filling interface: room for the elements,
// the elements one by one (a polygon with its pen, brush and placement),
// and the picture's size.
#include <cstdint>
#include <memory>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

inline constexpr RKGUID IID_IRKGfxVectorImage = RKMakeGUID("{A867325B-FA9D-4ABF-BB10-D63930AC104D}");

// One element handed to the drawable, which keeps its own references.
struct RKVectorImageElement {
    RKInterfacePtr<IRKPolygon> polygon;
    RKInterfacePtr<IRKVectorPenProperties> pen;
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    std::unique_ptr<RKMatrix4x4> matrix;
};

class IRKGfxVectorImage : public virtual IRKUnknown {
public:
    // Room for n elements; the elements held are dropped.
    virtual void Reserve(int32_t count) = 0;
    // Ignored once the room is used up.
    virtual void AddElement(const RKVectorImageElement& element) = 0;
    virtual void Reset() = 0;
    virtual void SetSize(const RKPoint& size) = 0;
    virtual void SetFlag(int32_t flag) = 0;

protected:
    ~IRKGfxVectorImage() = default;
};
