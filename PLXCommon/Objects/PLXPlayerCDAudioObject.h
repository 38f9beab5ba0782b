#pragma once
// The CD-audio object the class registry creates.
#include "PLXCommon/Objects/PLXCDAudioObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerCDAudioObject : public PLXPlayerKind<PLXCDAudioObject, PLXCDAudioObject::PLXCDAudioProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerCDAudioObject(const PLXPlayerCDAudioObject& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerCDAudioObject(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerCDAudioObject(PLXObjectCode::FromWords(word0, word1));
    }
};
