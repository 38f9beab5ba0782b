#pragma once
// The object list the class registry creates.
#include "PLXCommon/Objects/PLXObjectListObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerObjectListObject
    : public PLXPlayerKind<PLXObjectListObject, PLXObjectListObject::PLXObjectListObjectProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerObjectListObject(const PLXPlayerObjectListObject& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerObjectListObject(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerObjectListObject(PLXObjectCode::FromWords(word0, word1));
    }
};
