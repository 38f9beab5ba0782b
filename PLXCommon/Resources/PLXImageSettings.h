#pragma once
// How an image is fetched and shown: source rectangle, placement and
// transparency. Embedded in the records of image appearances, slideshows
// and the publication's properties.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKFolderFile;

class PLXImageSettings {
public:
    enum TransparencyMode : uint32_t { kNone = 0, kColour = 1, kPaletteIndex = 2 };

    // Reads the stored form; a missing rectangle value reads as 0 and a
    // missing tolerance as 0, any other missing byte passes the stream's
    // exception on.
    void ReadObject(RKFolderFile& file);

    // The transparent key and tolerance the image kinds take: the colour in
    // mode 1, 0x01000000 plus the index in mode 2, -1 (none) otherwise.
    uint32_t GetTransparentKey() const;
    uint32_t GetTolerance() const { return transparencyMode == kColour ? colourTolerance : 0; }

    bool operator==(const PLXImageSettings& o) const
    {
        return sourceRect.left == o.sourceRect.left && sourceRect.top == o.sourceRect.top &&
               sourceRect.right == o.sourceRect.right && sourceRect.bottom == o.sourceRect.bottom &&
               placement == o.placement && transparencyMode == o.transparencyMode && paletteIndex == o.paletteIndex &&
               transparentColour == o.transparentColour && colourTolerance == o.colourTolerance &&
               placementVariant == o.placementVariant && displayMode == o.displayMode;
    }
    bool operator!=(const PLXImageSettings& o) const { return !(*this == o); }

    RKRect sourceRect = RKRect(0, 0, -1, -1);
    uint32_t placement = 1;
    uint32_t transparencyMode = kNone;
    uint8_t paletteIndex = 0;
    uint32_t transparentColour = 0x00FF00FF;
    uint8_t colourTolerance = 0;
    uint8_t placementVariant = 1;
    uint32_t displayMode = 0; // set by callers, never stored
};
