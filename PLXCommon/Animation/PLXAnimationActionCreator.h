#pragma once
// The standard maker of the animations animation actions ask for: the
// action's kind and code choose the animation, the action's timing and
// completion callback go with it. One place per kind; an action whose code
// its kind does not know, or a path action without its path, makes
// nothing and tells the waiter 2 (abandoned).
#include "PLXCommon/Objects/PLXAnimationFactory.h"

class PLXAnimationActionCreator {
public:
    static IPLXAnimation* Create(PLXActiveGraphicalObject* owner, PLXObjectAction* action, PLXObject* path);
};
