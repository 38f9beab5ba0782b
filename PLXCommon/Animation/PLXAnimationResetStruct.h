#pragma once
// Eases chosen properties of the display transform back to the object's
// authored appearance: rotation, skews, scales and transparency to its
// appearance elements' values, the other angles and the offsets to 0.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"

class PLXAnimationResetStruct : public PLXAnimationBase {
public:
    // The property bits are animation kind bits.
    PLXAnimationResetStruct(PLXActiveGraphicalObject* owner, uint32_t bits, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationResetStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

    // One driven field: its display-data flag, the kind bit that drives
    // it, and its target and change.
    struct Field {
        uint32_t flag;
        uint32_t bit;
        double target;
        double change;
    };

private:
    void Turn();
    void Write(int64_t e);
    void Drop(uint32_t bit);

    Field m_fields[11];
    PLXDisplayData m_current;
};
