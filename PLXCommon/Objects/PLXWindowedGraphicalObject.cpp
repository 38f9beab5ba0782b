#include "PLXCommon/Objects/PLXWindowedGraphicalObject.h"

void PLXWindowedGraphicalObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    SetDisplayState(IsVisibleWithParents() ? kShown : kHidden);
    PLXGraphicalObject::Attach(pageInstance, flag);
}

void PLXWindowedGraphicalObject::Show(int32_t depth)
{
    PLXGraphicalObject::Show(depth);
    if (depth != 0)
        return;
    PLXGraphicalObjectProperties* p = GetGraphicalProperties();
    if (p && p->hideDelay != -1) {
        SetHideTime(Now() + uint32_t(p->hideDelay));
        SetUpdating(true, 0, 0);
    }
}
