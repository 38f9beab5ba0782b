#include "PLXCommon/Appearance/PLXBlurElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXBlurElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    horizontal = R::I32(file);
    vertical = R::I32(file);
    passes = R::I32(file);
}
