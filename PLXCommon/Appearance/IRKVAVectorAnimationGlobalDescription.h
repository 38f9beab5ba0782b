#pragma once
// A vector animation's numbered level descriptions.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"

class IRKVAVectorAnimationDescription;

inline constexpr RKGUID IID_IRKVAVectorAnimationGlobalDescription =
    RKMakeGUID("{AE28EF54-0763-41C3-B84C-FDDC91D487C8}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationGlobalDescription =
    RKMakeGUID("{2043AF71-D6CA-4E63-90FD-75D991A40113}");

class IRKVAVectorAnimationGlobalDescription : public virtual IRKUnknown {
public:
    virtual void SetName(const RKString& name) = 0;
    virtual void SetDescription(IRKVAVectorAnimationDescription* description, int32_t index) = 0;
    virtual void SetGlobalFlag(uint8_t flag) = 0;
    // The level description of the index, or empty.
    virtual void GetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>& out, int32_t index) = 0;
    virtual uint8_t GetGlobalFlag() = 0;

protected:
    ~IRKVAVectorAnimationGlobalDescription() = default;
};
