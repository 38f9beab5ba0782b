#pragma once
// What active objects ask of the animation subsystem: an animation for a
// request and an animation controller for an object, by default the
// standard animations and controller. Animations for animation actions
// come from the standard action creator (PLXAnimationActionCreator) unless
// another is installed. A test program may
// install recording creators (or ones that make nothing) and put the
// earlier ones back after.
#include <cstdint>
#include <functional>

#include "rklib2/RKUtil2/RKPoint.h"

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXActionNotifyCallback;
class PLXActiveGraphicalObject;
class PLXObject;
class PLXObjectAction;

// One animation of an object.
class IPLXAnimation {
public:
    virtual ~IPLXAnimation() = default;
    // The animation kind bits it drives (1 move x, 2 move y, 4 rotate x,
    // 8 rotate y, 16 rotate z, 32 scale x, 64 scale y, 128 shear x,
    // 256 shear y, 2048 transparency, ...).
    virtual uint32_t GetKindBits() const = 0;
    // Told when the animation completes (the old one released, the new one referenced).
    virtual void SetNotifyCallback(PLXActionNotifyCallback* callback) = 0;
    // Rotations: the target angle is the magnitude of the degrees, turning
    // the reverse way when direction is false.
    virtual void SetTarget(float degrees, bool direction)
    {
        (void)degrees;
        (void)direction;
    }
};

// The running animations of one object.
class IPLXAnimationController {
public:
    virtual ~IPLXAnimationController() = default;
    // Takes ownership; ends the running animations of the same kind.
    virtual void AddAnimation(IPLXAnimation* animation) = 0;
    virtual void StartAnimations(uint32_t mask) = 0;
    // Mode 1 also cancels the repeats of the stopped animations.
    virtual void StopAnimations(uint32_t mask, int32_t mode) = 0;
    virtual void EndAnimations(uint32_t mask) = 0;
    virtual void Pause(uint32_t mask) = 0;
    virtual void Resume(uint32_t mask) = 0;
};

// The animation to make: the structure's kind and its construction values.
struct PLXAnimationRequest {
    enum Kind : int32_t {
        kMotion,        // point, kinds 3
        kMotionX,       // value, kind 1
        kMotionY,       // value, kind 2
        kTransparency,  // value (16-bit), kind 2048
        kRotationX,     // angle, kind 4
        kRotationY,     // angle, kind 8
        kRotationZ,     // angle, kind 16
        kShear,         // point, kinds 384
        kShearX,        // value, kind 128
        kShearY,        // value, kind 256
        kScale,         // point (factors times 10000), kinds 96
        kScaleX,        // value, kind 32
        kScaleY,        // value, kind 64
        kReset,         // mask: the kinds brought back to the authored state
        kPath,          // path start and end (thousandths of a percent), orient; kinds 3 or 19
    };
    Kind kind = kMotion;
    RKPoint point;
    int32_t value = 0;
    float angle = 0.0f;
    int32_t durationMs = 0;
    bool absolute = false;
    uint32_t mask = 0;
    int32_t pathStart = 0;
    int32_t pathEnd = 100000;
    bool orient = false;
    // The path object a path animation follows (not owned), or null.
    PLXObject* path = nullptr;
};

// The path action names the path object its animation follows.
class IPLXAnimationPathAction {
public:
    virtual PLXObjectCode GetPathCode() const = 0;

protected:
    ~IPLXAnimationPathAction() = default;
};

class PLXAnimationFactory {
public:
    using AnimationCreator = std::function<IPLXAnimation*(PLXActiveGraphicalObject* owner, const PLXAnimationRequest&)>;
    using ControllerCreator = std::function<IPLXAnimationController*(PLXActiveGraphicalObject* owner)>;
    // The animation an animation action asks for, made from its parameters;
    // the path is the path object a path action follows (null otherwise).
    using ActionAnimationCreator =
        std::function<IPLXAnimation*(PLXActiveGraphicalObject* owner, PLXObjectAction* action, PLXObject* path)>;

    // The installed creator's, else the standard one's; null when nothing is made.
    static IPLXAnimation* CreateAnimation(PLXActiveGraphicalObject* owner, const PLXAnimationRequest& request);
    static IPLXAnimationController* CreateController(PLXActiveGraphicalObject* owner);
    static IPLXAnimation* CreateAnimation(PLXActiveGraphicalObject* owner, PLXObjectAction* action, PLXObject* path);
    // Install (an empty one restores the standard) and answer the one replaced.
    static AnimationCreator SetAnimationCreator(AnimationCreator creator);
    static ControllerCreator SetControllerCreator(ControllerCreator creator);
    static ActionAnimationCreator SetActionAnimationCreator(ActionAnimationCreator creator);
};
