#include "PLXCommon/Publication/PLXRootPublication.h"

#include <cstdint>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXFileObject.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"

std::unique_ptr<PLXPublication> PLXReadRootPublication(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    uint8_t key[4] = {0, 0, 0, 0};
    scope.Open(key, 4);
    PLXObjectCode code;
    if (!PLXObjectCodeWalk::FindFirstObjectCode(file, code) || code.IsNull())
        return nullptr;
    std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(code));
    auto* fileObject = dynamic_cast<PLXFileObject*>(object.get());
    if (!fileObject)
        return nullptr;
    fileObject->Read(file);
    auto* publication = dynamic_cast<PLXPublication*>(object.get());
    if (!publication || !fileObject->IsValid())
        return nullptr;
    object.release();
    return std::unique_ptr<PLXPublication>(publication);
}
