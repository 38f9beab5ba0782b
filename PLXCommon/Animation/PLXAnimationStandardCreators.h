#pragma once
// The animations and controllers the animation factory makes when no other
// creator is installed: the kinds scripts ask for, and the object's
// controller. A path animation is made for a path object that answers the
// path interface.
#include "PLXCommon/Objects/PLXAnimationFactory.h"

class PLXAnimationStandardCreators {
public:
    static IPLXAnimation* CreateAnimation(PLXActiveGraphicalObject* owner, const PLXAnimationRequest& request);
    static IPLXAnimationController* CreateController(PLXActiveGraphicalObject* owner);
};
