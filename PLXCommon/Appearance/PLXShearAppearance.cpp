#include "PLXCommon/Appearance/PLXShearAppearance.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXShearAppearance::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    shearX = int16_t(R::U16(file));
    shearY = int16_t(R::U16(file));
}
