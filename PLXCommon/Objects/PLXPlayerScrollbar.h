#pragma once
// The scroll bar the class registry creates.
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerScrollbar : public PLXPlayerKind<PLXScrollbar, PLXScrollbar::PLXScrollbarProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerScrollbar(const PLXPlayerScrollbar& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerScrollbar(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerScrollbar(PLXObjectCode::FromWords(word0, word1));
    }
};
