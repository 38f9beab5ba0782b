#include "PLXCommon/Appearance/PLXAlphaElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXAlphaElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    kind = R::U8(file);
    if (kind == kFromResource) {
        source.Read(file);
    } else if (kind != 0) {
        startLevel = R::I32(file);
        endLevel = R::I32(file);
    }
    sourceFlag = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
}
