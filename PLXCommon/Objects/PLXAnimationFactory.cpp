#include "PLXCommon/Objects/PLXAnimationFactory.h"

#include <utility>

#include "PLXCommon/Animation/PLXAnimationActionCreator.h"
#include "PLXCommon/Animation/PLXAnimationStandardCreators.h"

namespace PLXAnimationFactoryDetail {
PLXAnimationFactory::AnimationCreator& Animations()
{
    static PLXAnimationFactory::AnimationCreator creator;
    return creator;
}
PLXAnimationFactory::ControllerCreator& Controllers()
{
    static PLXAnimationFactory::ControllerCreator creator;
    return creator;
}
PLXAnimationFactory::ActionAnimationCreator& ActionAnimations()
{
    static PLXAnimationFactory::ActionAnimationCreator creator;
    return creator;
}
} // namespace PLXAnimationFactoryDetail

IPLXAnimation* PLXAnimationFactory::CreateAnimation(PLXActiveGraphicalObject* owner, const PLXAnimationRequest& request)
{
    auto& creator = PLXAnimationFactoryDetail::Animations();
    return creator ? creator(owner, request) : PLXAnimationStandardCreators::CreateAnimation(owner, request);
}

IPLXAnimationController* PLXAnimationFactory::CreateController(PLXActiveGraphicalObject* owner)
{
    auto& creator = PLXAnimationFactoryDetail::Controllers();
    return creator ? creator(owner) : PLXAnimationStandardCreators::CreateController(owner);
}

PLXAnimationFactory::AnimationCreator PLXAnimationFactory::SetAnimationCreator(AnimationCreator creator)
{
    return std::exchange(PLXAnimationFactoryDetail::Animations(), std::move(creator));
}

PLXAnimationFactory::ControllerCreator PLXAnimationFactory::SetControllerCreator(ControllerCreator creator)
{
    return std::exchange(PLXAnimationFactoryDetail::Controllers(), std::move(creator));
}

IPLXAnimation* PLXAnimationFactory::CreateAnimation(PLXActiveGraphicalObject* owner, PLXObjectAction* action,
                                                    PLXObject* path)
{
    auto& creator = PLXAnimationFactoryDetail::ActionAnimations();
    return creator ? creator(owner, action, path) : PLXAnimationActionCreator::Create(owner, action, path);
}

PLXAnimationFactory::ActionAnimationCreator PLXAnimationFactory::SetActionAnimationCreator(ActionAnimationCreator creator)
{
    return std::exchange(PLXAnimationFactoryDetail::ActionAnimations(), std::move(creator));
}
