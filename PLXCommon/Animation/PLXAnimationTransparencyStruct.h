#pragma once
// Fades an object: its transparency moves to a level or by an amount.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"

class PLXAnimationTransparencyStruct : public PLXAnimationBase {
public:
    // The magnitude of value is the level, its sign bit turns the
    // direction down. Absolute: the transparency goes to 255 - level;
    // relative: it changes by 255 - level.
    PLXAnimationTransparencyStruct(PLXActiveGraphicalObject* owner, int16_t value, const PLXAnimationTiming& timing);
    // A fade action's level and direction (+1 or -1) as they stand.
    PLXAnimationTransparencyStruct(PLXActiveGraphicalObject* owner, int32_t level, int32_t direction,
                                   const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationTransparencyStruct(*this); }
    uint32_t GetKindBits() const override { return 0x800; }
    void Start() override;
    bool Step(uint32_t now) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

private:
    void Turn();
    void Write(int64_t value);

    PLXDisplayData m_own;
    int32_t m_current = 0;
    int32_t m_change = 0;
    int32_t m_level = 0;
    int32_t m_direction = 1;
    int32_t m_goal = 0;
};
