#pragma once
// How an image is asked for: where it goes, its transparency and the
// option the bitmap kinds take.
#include <cstdint>

#include "PLXCommon/Resources/PLXImageSettings.h"
#include "rklib2/RKUtil2/RKRect.h"

struct PLXImageRequest {
    // The stored settings of a look or a page element, with the last word
    // stored after them.
    static PLXImageRequest FromSettings(const PLXImageSettings& settings, uint32_t lastWord)
    {
        PLXImageRequest r;
        r.targetRect = settings.sourceRect;
        r.reserved1 = settings.placement;
        r.transparencyMode = settings.transparencyMode;
        r.transparentIndex = settings.paletteIndex;
        r.transparentColour = settings.transparentColour;
        r.transparencyByte = settings.colourTolerance;
        r.reserved2 = settings.placementVariant;
        r.imageOption = lastWord;
        return r;
    }
    // The rectangle and every further field.
    bool operator==(const PLXImageRequest& o) const
    {
        return targetRect.left == o.targetRect.left && targetRect.top == o.targetRect.top &&
               targetRect.right == o.targetRect.right && targetRect.bottom == o.targetRect.bottom &&
               reserved1 == o.reserved1 && transparencyMode == o.transparencyMode &&
               transparentIndex == o.transparentIndex && transparentColour == o.transparentColour &&
               transparencyByte == o.transparencyByte && reserved2 == o.reserved2 && imageOption == o.imageOption;
    }
    bool operator!=(const PLXImageRequest& o) const { return !(*this == o); }

    enum : uint32_t { NoTransparency = 0, TransparentColour = 1, TransparentIndex = 2 };

    RKRect targetRect{0, 0, -1, -1};
    uint32_t reserved1 = 1; // the display mode
    uint32_t transparencyMode = NoTransparency;
    uint8_t transparentIndex = 0;
    uint32_t transparentColour = 0x00FF00FF;
    uint8_t transparencyByte = 0;
    uint8_t reserved2 = 1; // the fit flag: keep the proportions
    uint32_t imageOption = 0;
};
