#include "PLXCommon/Appearance/PLXRotateAppearance.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXRotateAppearance::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    if (file.GetVersion() >= kRadiansVersion) {
        const uint32_t bits = R::U32(file);
        std::memcpy(&angle, &bits, 4);
        return;
    }
    // Older records store whole degrees.
    const int16_t degrees = R::Or<int16_t>([&] { return int16_t(R::U16(file)); }, 0);
    angle = float(degrees) * 2.0f * 3.14159265f / 360.0f;
}
