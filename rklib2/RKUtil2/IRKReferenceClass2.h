#pragma once
// The root of every interface: the one reference count of an object, which
// every interface reaches through this virtual base.
#include <cstdint>

#include "rklib2/RKUtil2/RKGUID.h"

inline constexpr RKGUID IID_IRKReferenceClass2 = RKMakeGUID("{4D06052D-6A16-4E93-97FA-E8CA72BE1080}");

class IRKReferenceClass2 {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetReferenceTag() = 0;
    virtual void SetReferenceTag(int32_t tag) = 0;

protected:
    // Objects are destroyed by their last Release, never through an interface.
    ~IRKReferenceClass2() = default;
};
