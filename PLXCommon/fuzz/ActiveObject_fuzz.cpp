// Fuzz target: folder 0 of the bytes holds object records keyed by their
// codes; each registered one is created, read through the player classes'
// shared reader (active object properties with every level, looks,
// transitions, preloads; or a chapter), checked, cloned and copied.
#include <memory>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzObjects.h"

namespace ActiveObjectFuzz {
using Kind = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        PLXAppearanceClasses::Register();
        PLXClassRegistry::Register(nullptr, 1, 99, &ActiveObjectFuzz::Kind::Create);
        PLXClassRegistry::Register(nullptr, 0, 2, &PLXPlayerChapter::Create);
        return true;
    }();
    (void)registered;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXFuzzEachObject<PLXRecursiveObjectContainer>(
        box, [](std::unique_ptr<PLXCodedObject>&, PLXRecursiveObjectContainer* object) {
            if (auto* active = dynamic_cast<ActiveObjectFuzz::Kind*>(object)) {
                std::unique_ptr<PLXObject> clone(active->Clone());
                if (auto* p = active->GetKindProperties()) {
                    ActiveObjectFuzz::Kind::KindProperties copy;
                    copy.CopyFrom(*p);
                    copy.FindAppearance(1);
                    copy.Accepts(PLXObjectCode(1, 2, 3));
                }
            }
        });
    return 0;
}
