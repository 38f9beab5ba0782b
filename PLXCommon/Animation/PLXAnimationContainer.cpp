#include "PLXCommon/Animation/PLXAnimationContainer.h"

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/PLXPageInstance.h"

RKRect PLXAnimationContainer::Of(PLXActiveGraphicalObject* object, bool designRect)
{
    RKRect r(0, 0, 0, 0);
    if (!object)
        return r;
    if (PLXActiveGraphicalObject* parent = object->GetActiveParent()) {
        if (designRect)
            parent->GetDesignRect(r);
        else
            parent->GetRect(r);
    } else if (auto* page = dynamic_cast<PLXPageInstance*>(object->GetParent())) {
        page->GetPageSize(r);
    }
    return r;
}
