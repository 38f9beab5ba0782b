#include "PLXCommon/Resources/PLXImageSettings.h"

#include "PLXCommon/Files/PLXFieldReader.h"

void PLXImageSettings::ReadObject(RKFolderFile& file)
{
    using R = PLXFieldReader;
    int32_t r[4];
    for (int32_t& v : r)
        v = R::Or<int32_t>([&] { return R::I32(file); }, 0);
    sourceRect = RKRect(r[0], r[1], r[2], r[3]);
    placement = R::U8(file);
    transparencyMode = R::U8(file);
    if (transparencyMode == kColour)
        transparentColour = R::U32(file);
    else if (transparencyMode == kPaletteIndex)
        paletteIndex = R::U8(file);
    placementVariant = R::U8(file);
    if (file.GetVersion() >= 0x5000011)
        colourTolerance = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
}

uint32_t PLXImageSettings::GetTransparentKey() const
{
    if (transparencyMode == kColour)
        return transparentColour;
    if (transparencyMode == kPaletteIndex)
        return 0x01000000u | paletteIndex;
    return 0xFFFFFFFFu;
}
