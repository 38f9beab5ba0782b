#pragma once
// The colour morph: a letter's fill recoloured from the colour it had when
// the morph was attached and the morph ratio of each draw.
#include <cstdint>

#include "vanim/IRKVAObject.h"

inline constexpr RKGUID IID_IRKVAMorphColour = RKMakeGUID("{B5D418B7-361A-4EE2-AD7A-FF8600FEDB22}");

// The one mode that changes the colour: the lightness, offset from `from`
// at ratio 0 to `to` at ratio 1.
inline constexpr int32_t kRKVAMorphLightness = 4;

class IRKVAMorphColour : public virtual IRKVAMorphBase {
public:
    virtual void SetMorph(int32_t mode, const float& from, const float& to) = 0;

protected:
    ~IRKVAMorphColour() = default;
};
