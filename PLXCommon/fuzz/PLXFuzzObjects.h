#pragma once
// The objects of a fuzz container, one after another: each made by the
// class registry from its code, read, and handed on when it is of the kind
// asked and valid. A damaged container ends the walk.
#include <cstdint>
#include <memory>

#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/fuzz/PLXFuzzContainer.h"
#include "rklib2/RKFile2/RKFileException.h"

// each(made, object): made owns the object until the callee takes it.
template <class Object, class Each>
void PLXFuzzEachObject(PLXFuzzContainer& box, Each each)
{
    PLXObjectCode code;
    try {
        for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(box.File(), code); more;
             more = PLXObjectCodeWalk::FindNextObjectCode(box.File(), code)) {
            std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(code));
            auto* object = dynamic_cast<Object*>(made.get());
            if (!object)
                continue;
            try {
                object->Read(box.File());
            } catch (const RKFileNonFatalException&) {
                continue;
            }
            if (!object->IsValid())
                continue;
            each(made, object);
        }
    } catch (const RKFileException&) {
    }
}
