#include "PLXCommon/Appearance/PLXAppearanceElement.h"

#include "PLXCommon/Files/PLXFolderScope.h"

void PLXAppearanceElement::OpenRecord(PLXFolderScope& scope) const
{
    scope.OpenObjectChunk(GetObjectCode());
}
