#pragma once
// The button the class registry creates.
#include "PLXCommon/Objects/PLXButton.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerButton : public PLXPlayerKind<PLXButton, PLXButton::PLXButtonProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerButton(const PLXPlayerButton& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerButton(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerButton(PLXObjectCode::FromWords(word0, word1));
    }
};
