#include "PLXCommon/Appearance/PLXImageAppearance.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXImageAppearance::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    image.Read(file);
    if (image.IsEmpty())
        return;
    request.ReadObject(file);
    const int32_t last = R::Or<int32_t>([&] { return R::I32(file); }, 0);
    requestLastWord = last < 0 ? 0 : last;
}
