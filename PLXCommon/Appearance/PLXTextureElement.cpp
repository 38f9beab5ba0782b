#include "PLXCommon/Appearance/PLXTextureElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXTextureElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    image.Read(file);
    imageFlag = R::Or<uint8_t>([&] { return R::U8(file); }, 1);
    depth = R::Or<uint8_t>([&] { return R::U8(file); }, 10);
    invert = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
}
