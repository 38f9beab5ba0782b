#pragma once
// The wave object the class registry creates.
#include "PLXCommon/Objects/PLXWaveObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerWaveObject : public PLXPlayerKind<PLXWaveObject, PLXWaveObject::PLXWaveProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerWaveObject(const PLXPlayerWaveObject& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerWaveObject(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerWaveObject(PLXObjectCode::FromWords(word0, word1));
    }
};
