#pragma once
// One level of a vector-animation description: its steps between two sets
// of display properties, the order it animates its objects in.
#include <cstdint>

#include "PLXCommon/Appearance/IRKVATimeMovie.h"
#include "rklib2/RKGfxUtil/IRKGfxDisplayData.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"

inline constexpr RKGUID IID_IRKVAVectorAnimationDescription = RKMakeGUID("{8DFEFAEC-19E3-46BA-89FC-320E314DE6D8}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationDescription = RKMakeGUID("{D0EE3657-FC30-41D2-BF47-4F629B551D5A}");

// One animation step as the text animation records give it.
struct PLXTextAnimationStep {
    uint32_t stepFlags = 512;
    RKInterfacePtr<IRKUnknown> reserved;
    uint32_t stepValue = 0;
    RKInterfacePtr<IRKGfxDisplayData> firstDisplay;
    RKInterfacePtr<IRKGfxDisplayData> secondDisplay;
};

class IRKVAVectorAnimationDescription : public virtual IRKUnknown {
public:
    virtual void SetName(const RKString& name) = 0;
    // Copies the step.
    virtual void AddStep(const PLXTextAnimationStep& step) = 0;
    // 0 in their order, 1 reversed, 2 random.
    virtual void SetOrder(int32_t order) = 0;
    virtual void SetDescriptionFlag(uint8_t flag) = 0;
    // Objects added from now on go into this movie.
    virtual void BeginGroup(IRKVATimeMovie* movie) = 0;
    virtual void AddObject(IRKVAObject* object) = 0;
    // Gives the objects added their steps.
    virtual void Apply(RKVAApplyContext& context) = 0;

protected:
    ~IRKVAVectorAnimationDescription() = default;
};
