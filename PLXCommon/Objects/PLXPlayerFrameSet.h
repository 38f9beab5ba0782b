#pragma once
// The frame set the class registry creates (1/18 and 1/30).
#include "PLXCommon/Objects/PLXFrameSet.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerFrameSet : public PLXPlayerKind<PLXFrameSet, PLXFrameSet::PLXFrameSetProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerFrameSet(const PLXPlayerFrameSet& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerFrameSet(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerFrameSet(PLXObjectCode::FromWords(word0, word1));
    }
};
