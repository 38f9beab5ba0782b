#include "PLXCommon/Appearance/PLXModifyTextAppearanceElement.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXModifyTextAppearanceElement::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    OpenRecord(scope);
    textStyle.Read(file);
    file.ReadString(text);
}
