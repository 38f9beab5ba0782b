#include "PLXCommon/Appearance/PLXFlareElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXFlareElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    colour = R::U32(file);
    size = int16_t(R::U16(file));
    transparency = int16_t(R::U16(file));
    softness = R::Or<int16_t>([&] { return int16_t(R::U16(file)); }, 50);
}
