#include "PLXCommon/Appearance/PLXShadowElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXShadowElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    kind = R::U8(file);
    colour = R::U32(file);
    distance = int16_t(R::U16(file));
    direction = R::U8(file);
    if (kind == kSoft) {
        transparency = int16_t(R::U16(file));
        softness = R::Or<int16_t>([&] { return int16_t(R::U16(file)); }, 50);
    }
}
