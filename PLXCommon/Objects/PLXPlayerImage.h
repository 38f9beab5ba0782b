#pragma once
// The image the class registry creates.
#include "PLXCommon/Objects/PLXImage.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerImage : public PLXPlayerKind<PLXImage, PLXImage::PLXImageProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerImage(const PLXPlayerImage& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerImage(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerImage(PLXObjectCode::FromWords(word0, word1));
    }
};
