#pragma once
// The MIDI object the class registry creates.
#include "PLXCommon/Objects/PLXMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerMidiObject : public PLXPlayerKind<PLXMidiObject, PLXMidiObject::PLXMidiProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerMidiObject(const PLXPlayerMidiObject& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerMidiObject(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerMidiObject(PLXObjectCode::FromWords(word0, word1));
    }
};
