#pragma once
// The slideshow the class registry creates (1/8).
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXSlideshow.h"

class PLXPlayerSlideshow : public PLXPlayerKind<PLXSlideshow, PLXSlideshow::PLXSlideshowProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerSlideshow(const PLXPlayerSlideshow& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerSlideshow(*this); }
    PLXSlideshowProperties* GetSlideshowProperties() override { return GetKindProperties(); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerSlideshow(PLXObjectCode::FromWords(word0, word1));
    }
};
