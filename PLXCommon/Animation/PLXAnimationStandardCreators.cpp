#include "PLXCommon/Animation/PLXAnimationStandardCreators.h"

#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Animation/PLXAnimationController.h"
#include "PLXCommon/Animation/PLXAnimationMotionStructX.h"
#include "PLXCommon/Animation/PLXAnimationMotionStructY.h"
#include "PLXCommon/Animation/PLXAnimationPathStruct.h"
#include "PLXCommon/Animation/PLXAnimationResetStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationXStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationYStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationZStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleXStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleYStruct.h"
#include "PLXCommon/Animation/PLXAnimationShearXStruct.h"
#include "PLXCommon/Animation/PLXAnimationShearYStruct.h"
#include "PLXCommon/Animation/PLXAnimationTransparencyStruct.h"
#include "PLXCommon/Objects/PLXObject.h"

IPLXAnimation* PLXAnimationStandardCreators::CreateAnimation(PLXActiveGraphicalObject* owner,
                                                              const PLXAnimationRequest& r)
{
    using R = PLXAnimationRequest;
    if (!owner)
        return nullptr;
    const PLXAnimationTiming t = PLXAnimationTiming::Scripted(r.durationMs, r.absolute);
    switch (r.kind) {
    case R::kMotion: return new PLXAnimationMotionStruct(owner, r.point, t);
    case R::kMotionX: return new PLXAnimationMotionStructX(owner, r.value, t);
    case R::kMotionY: return new PLXAnimationMotionStructY(owner, r.value, t);
    case R::kTransparency: return new PLXAnimationTransparencyStruct(owner, int16_t(r.value), t);
    case R::kRotationX: return new PLXAnimationRotationXStruct(owner, r.angle, t);
    case R::kRotationY: return new PLXAnimationRotationYStruct(owner, r.angle, t);
    case R::kRotationZ: return new PLXAnimationRotationZStruct(owner, r.angle, t);
    case R::kShear: return new PLXAnimationShearStruct(owner, r.point, t);
    case R::kShearX: return new PLXAnimationShearXStruct(owner, r.value, t);
    case R::kShearY: return new PLXAnimationShearYStruct(owner, r.value, t);
    case R::kScale: return new PLXAnimationScaleStruct(owner, r.point, t);
    case R::kScaleX: return new PLXAnimationScaleXStruct(owner, r.value, t);
    case R::kScaleY: return new PLXAnimationScaleYStruct(owner, r.value, t);
    case R::kReset: return r.mask ? new PLXAnimationResetStruct(owner, r.mask, t) : nullptr;
    case R::kPath: {
        // Any path object that answers what a path animation asks of it.
        auto* path = dynamic_cast<IPLXAnimationPath*>(r.path);
        return path ? new PLXAnimationPathStruct(owner, path, r.pathStart, r.pathEnd, r.orient, t) : nullptr;
    }
    }
    return nullptr;
}

IPLXAnimationController* PLXAnimationStandardCreators::CreateController(PLXActiveGraphicalObject* owner)
{
    return owner ? new PLXAnimationController(owner) : nullptr;
}
