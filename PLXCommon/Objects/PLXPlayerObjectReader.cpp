#include "PLXCommon/Objects/PLXPlayerObjectReader.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"

void PLXPlayerObjectReader::Read(PLXRecursiveObjectContainer& object, RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(object.GetObjectCode(), 8, false, true, true);
    object.GetPropertySets().Read(file);
    object.ReadName(file);
    object.ReadChildren(file);
}
