#pragma once
// The record face of a vector file.
#include "rklib2/RKFile2/RKPolylineData.h"
#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKVectorFile = RKMakeGUID("{C242888B-A5A9-4D53-A95D-287844816450}");

class IRKVectorFile : public virtual IRKUnknown {
public:
    // Fills the header's numbers and flag from the loaded record (not the
    // texts) and answers 21, the header's stored size; 0 when no record is
    // loaded.
    virtual uint32_t GetHeader(RKPolylineHeader* header) = 0;

protected:
    ~IRKVectorFile() = default;
};
