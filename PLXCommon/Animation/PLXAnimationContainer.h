#pragma once
// The area an object moves in when an animation keeps it inside its
// container: the parent object's rectangle, or the page's size when the
// parent is a page instance; an empty rectangle without either.
#include "rklib2/RKUtil2/RKRect.h"

class PLXActiveGraphicalObject;

class PLXAnimationContainer {
public:
    // The parent's authored rectangle (designRect) or its current one.
    static RKRect Of(PLXActiveGraphicalObject* object, bool designRect);
};
