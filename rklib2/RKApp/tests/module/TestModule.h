#pragma once
// The interface and class of the test module library.
#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_ITestModuleObject = RKMakeGUID("{5E1F0C2A-7B3D-4E6F-9A8B-0C1D2E3F4A5B}");
inline constexpr RKGUID CLSID_TestModuleObject = RKMakeGUID("{5E1F0C2A-7B3D-4E6F-9A8B-0C1D2E3F4A5C}");

class ITestModuleObject : public virtual IRKUnknown {
public:
    // Who made the object: 1 for the module library, other values for
    // in-process modules of the tests.
    virtual int Origin() = 0;
};
