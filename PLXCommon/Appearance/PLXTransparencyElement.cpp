#include "PLXCommon/Appearance/PLXTransparencyElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXTransparencyElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    if (file.GetVersion() < kLevelVersion) {
        // Older records: a presence byte; only 1 is followed by the level.
        if (R::U8(file) != 1)
            return;
    }
    level = R::Or<int32_t>([&] { return R::I32(file); }, 128);
}
