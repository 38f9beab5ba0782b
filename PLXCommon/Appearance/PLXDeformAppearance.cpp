#include "PLXCommon/Appearance/PLXDeformAppearance.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXDeformAppearance::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    deformX = int16_t(R::U16(file));
    deformY = int16_t(R::U16(file));
}
