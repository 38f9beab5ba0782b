#include "PLXCommon/Animation/PLXAnimationActionCreator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXAnimationBounceAction.h"
#include "PLXCommon/Actions/PLXAnimationPathAction.h"
#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Animation/PLXAnimationPathStruct.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Actions/PLXAnimationFadeAction.h"
#include "PLXCommon/Actions/PLXAnimationMoveAction.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXAnimationResetAction.h"
#include "PLXCommon/Actions/PLXAnimationRotateAction.h"
#include "PLXCommon/Actions/PLXAnimationScaleAction.h"
#include "PLXCommon/Actions/PLXAnimationShearAction.h"
#include "PLXCommon/Actions/PLXAnimationTurtleAction.h"
#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"
#include "PLXCommon/Animation/PLXAnimationMotionStructX.h"
#include "PLXCommon/Animation/PLXAnimationMotionStructY.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveHStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveVStruct.h"
#include "PLXCommon/Animation/PLXAnimationResetStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationAllStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationXStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationYStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationZStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleXStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleYStruct.h"
#include "PLXCommon/Animation/PLXAnimationShearXStruct.h"
#include "PLXCommon/Animation/PLXAnimationShearYStruct.h"
#include "PLXCommon/Animation/PLXAnimationTransparencyStruct.h"
#include "PLXCommon/Animation/PLXAnimationTurtleStruct.h"

namespace PLXAnimationActionCreatorDetail {

IPLXAnimation* Move(PLXActiveGraphicalObject* o, PLXAnimationMoveAction& a, const PLXAnimationTiming& t)
{
    switch (a.GetActionCode()) {
    case 31: return new PLXAnimationMotionStruct(o, RKPoint(a.GetDistanceX(), a.GetDistanceY()), t);
    case 32: return new PLXAnimationMotionStructX(o, a.GetDistanceX(), t);
    case 33: return new PLXAnimationMotionStructY(o, a.GetDistanceY(), t);
    default: return nullptr;
    }
}

IPLXAnimation* Rotate(PLXActiveGraphicalObject* o, PLXAnimationRotateAction& a, const PLXAnimationTiming& t)
{
    const float degrees = float(a.GetAngle());
    switch (a.GetActionCode()) {
    case 24: return new PLXAnimationRotationAllStruct(o, degrees, t);
    case 25: return new PLXAnimationRotationXStruct(o, degrees, t);
    case 26: return new PLXAnimationRotationYStruct(o, degrees, t);
    case 27: return new PLXAnimationRotationZStruct(o, degrees, t);
    default: return nullptr;
    }
}

IPLXAnimation* Shear(PLXActiveGraphicalObject* o, PLXAnimationShearAction& a, const PLXAnimationTiming& t)
{
    switch (a.GetActionCode()) {
    case 34: return new PLXAnimationShearStruct(o, RKPoint(a.GetShearX(), a.GetShearY()), t);
    case 35: return new PLXAnimationShearXStruct(o, a.GetShearX(), t);
    case 36: return new PLXAnimationShearYStruct(o, a.GetShearY(), t);
    default: return nullptr;
    }
}

IPLXAnimation* Scale(PLXActiveGraphicalObject* o, PLXAnimationScaleAction& a, const PLXAnimationTiming& t)
{
    switch (a.GetActionCode()) {
    case 40: return new PLXAnimationScaleStruct(o, RKPoint(a.GetScaleX(), a.GetScaleY()), t);
    case 41: return new PLXAnimationScaleXStruct(o, a.GetScaleX(), t);
    case 42: return new PLXAnimationScaleYStruct(o, a.GetScaleY(), t);
    default: return nullptr;
    }
}

IPLXAnimation* Perspective(PLXActiveGraphicalObject* o, PLXAnimationPerspectiveAction& a,
                           const PLXAnimationTiming& t)
{
    switch (a.GetActionCode()) {
    case 37: return new PLXAnimationPerspectiveStruct(o, RKPoint(a.GetHorizontal(), a.GetVertical()), t);
    case 38: return new PLXAnimationPerspectiveHStruct(o, a.GetHorizontal(), t);
    case 39: return new PLXAnimationPerspectiveVStruct(o, a.GetVertical(), t);
    default: return nullptr;
    }
}

IPLXAnimation* Fade(PLXActiveGraphicalObject* o, PLXAnimationFadeAction& a, const PLXAnimationTiming& t)
{
    // The action keeps its level in thousandths of a transparency level; its
    // direction byte runs the fade up when set. Passed apart, a level of 0
    // keeps its direction.
    const int64_t level = std::min<int64_t>(std::abs(int64_t(a.GetValue())) / 1000, 0x7FFF);
    return new PLXAnimationTransparencyStruct(o, int32_t(level), a.GetDirection() ? 1 : -1, t);
}

IPLXAnimation* Turtle(PLXActiveGraphicalObject* o, PLXAnimationTurtleAction& a, PLXActionNotifyCallback* notify)
{
    // The turtle keeps its own clock: only the callback goes with it.
    std::vector<PLXAnimationTurtleStruct::Command> program;
    program.reserve(a.GetCommands().size());
    for (const PLXAnimationTurtleAction::Command& c : a.GetCommands()) {
        int32_t values[7];
        for (size_t i = 0; i < 7; ++i)
            values[i] = c.values[i];
        program.push_back(PLXAnimationTurtleStruct::Command::FromStored(c.code, values));
    }
    return new PLXAnimationTurtleStruct(o, std::move(program), notify);
}

} // namespace PLXAnimationActionCreatorDetail

IPLXAnimation* PLXAnimationActionCreator::Create(PLXActiveGraphicalObject* owner, PLXObjectAction* action,
                                                 PLXObject* path)
{
    auto* animated = dynamic_cast<PLXAnimationAction*>(action);
    if (!owner || !animated)
        return nullptr;
    const PLXAnimationTiming t = animated->GetTiming(animated->GetCallback());
    namespace D = PLXAnimationActionCreatorDetail;
    IPLXAnimation* made = nullptr;
    // One place per kind.
    if (auto* rotate = dynamic_cast<PLXAnimationRotateAction*>(animated))
        made = D::Rotate(owner, *rotate, t);
    else if (auto* move = dynamic_cast<PLXAnimationMoveAction*>(animated))
        made = D::Move(owner, *move, t);
    else if (auto* shear = dynamic_cast<PLXAnimationShearAction*>(animated))
        made = D::Shear(owner, *shear, t);
    else if (auto* scale = dynamic_cast<PLXAnimationScaleAction*>(animated))
        made = D::Scale(owner, *scale, t);
    else if (auto* perspective = dynamic_cast<PLXAnimationPerspectiveAction*>(animated))
        made = D::Perspective(owner, *perspective, t);
    else if (auto* bounce = dynamic_cast<PLXAnimationBounceAction*>(animated))
        // The repeat count is the number of wall hits; the angle is from straight up.
        made = bounce->GetActionCode() == 44 ? new PLXAnimationBounceStruct(owner, bounce->GetDistance(),
                                                                            bounce->GetAngle(), t)
                                             : nullptr;
    else if (auto* fade = dynamic_cast<PLXAnimationFadeAction*>(animated))
        made = D::Fade(owner, *fade, t);
    else if (auto* follow = dynamic_cast<PLXAnimationPathAction*>(animated)) {
        // The path the object action found on the page, when it can be followed.
        auto* along = dynamic_cast<IPLXAnimationPath*>(path);
        made = along ? new PLXAnimationPathStruct(owner, along, follow->GetStart(), follow->GetEnd(), follow->GetTurn(), t)
                     : nullptr;
    } else if (auto* turtle = dynamic_cast<PLXAnimationTurtleAction*>(animated))
        made = turtle->GetActionCode() == 48 ? D::Turtle(owner, *turtle, animated->GetCallback()) : nullptr;
    else if (auto* reset = dynamic_cast<PLXAnimationResetAction*>(animated))
        made = reset->GetMask() ? new PLXAnimationResetStruct(owner, uint32_t(reset->GetMask()), t) : nullptr;
    // Nothing made: the waiter hears it was abandoned.
    if (!made)
        animated->Abort();
    return made;
}
