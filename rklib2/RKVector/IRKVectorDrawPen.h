#pragma once
// The pen of the vector drawer: turns a polygon's outline into a stroke
// polygon (many small closed contours, all the same way round, whose
// nonzero-winding union is the visible line).
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

inline constexpr RKGUID IID_IRKVectorDrawPen = RKMakeGUID("{BD917751-F6DD-4C52-A740-231FDB062DFD}");
inline constexpr RKGUID CLSID_RKVectorDrawPen = RKMakeGUID("{FA4938B7-4192-4CEB-B062-E2BE34B69584}");

class IRKVectorDrawPen : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKVectorPenProperties>& GetProperties() = 0;
    virtual void SetProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) = 0;
    // Appends the stroke contours of the input to the output.
    virtual void Stroke(IRKPolygon* output, IRKPolygon* input) = 0;
    // Multiplies the measure that decides how finely curves are flattened.
    virtual void SetScale(const float& scale) = 0;

protected:
    ~IRKVectorDrawPen() = default;
};
