#pragma once
// The standard maker of the animations animation actions ask for: the
// action's kind and code choose the animation, the action's timing and
// completion callback go with it. One place per kind; the kinds without an
// animation here (path 23, perspective 37-39, bounce 44, turtle 48) make
// nothing and tell the waiter 2 (abandoned).
#include "PLXCommon/Objects/PLXAnimationFactory.h"

class PLXAnimationActionCreator {
public:
    static IPLXAnimation* Create(PLXActiveGraphicalObject* owner, PLXObjectAction* action, PLXObject* path);
};
