#include "PLXCommon/Appearance/PLXStretchAppearance.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXStretchAppearance::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    stretchX = int16_t(R::U16(file));
    stretchY = int16_t(R::U16(file));
}
