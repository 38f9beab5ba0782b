#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXButtonAppearanceElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    // Every field is optional; the first missing one ends the record.
    try {
        edgeFlag = R::U8(file);
        faceColour = R::U32(file);
        secondColour = R::U32(file);
        edgeColour = R::U32(file);
        borderWidth = int16_t(R::U16(file));
        edgeAlpha = int16_t(R::U16(file));
        kind = R::U8(file);
    } catch (const RKFileNonFatalException&) {
    }
}
