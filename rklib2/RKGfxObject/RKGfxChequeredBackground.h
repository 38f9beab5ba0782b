#pragma once
// An opaque board of 16-pixel white and light-grey squares over the area,
// anchored at the area's top-left corner and always upright.
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxChequeredBackground : public RKGfxObject {
public:
    static constexpr int32_t kSquare = 16;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kGrey = 0xC0C0C0;

    RKGfxChequeredBackground() = default;
    ~RKGfxChequeredBackground() override = default;

    void UpdateDrawState(RKGfxDrawContextState& state) override;

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;
};

IRKUnknown* RKCreateGfxChequeredBackground(void* argument);
