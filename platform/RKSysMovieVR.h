#pragma once
// The panorama side of the movie layer: a panorama runtime that finds the
// panorama track of a movie, binds an instance of it to the movie's
// controller, turns it (angles in the units asked for), switches and
// reports its hot spots, and calls the procedures its owner installs for
// its own calls and for the mouse passing over hot spots. The system's
// runtime reads QuickTime VR movies itself: their VR and panorama atoms,
// the tiles of their image and hot-spot tracks (decoded by the media
// layer) and the view warped from the cylinder. Another runtime may be put
// in its place.
#include <cstdint>
#include <string>
#include <vector>

class RKSysMovie;
class RKSysMovieController;
struct RKSysMovieEvent;

// An instance of the runtime, bound to one controller; opaque to owners.
using RKSysMovieVRInstance = void*;

// A runtime call as the intercept procedure sees it.
struct RKSysMovieVRCall {
    int32_t selector = 0;
    int32_t paramCount = 0;
    uint32_t parameter[6] = {0, 0, 0, 0, 0, 0};
};

class RKSysMovieVR {
public:
    // Intercepted runtime calls.
    enum Selector : int32_t {
        kSetPanAngle = 8192,
        kSetTiltAngle = 8193,
        kMouseDown = 8199,
        kMouseUp = 8201,
        kTriggerHotSpot = 8202,
        kGetHotSpotType = 8203,
    };
    // Mouse-over flags.
    static constexpr int32_t kMouseEnter = 0, kMouseWithin = 1, kMouseLeave = 2;
    // Angular units.
    static constexpr int32_t kDegrees = 0, kRadians = 1;
    // Hot-spot selections.
    static constexpr int32_t kHotSpotById = 0, kHotSpotsOfType = 1, kAllHotSpots = 2;
    // Viewing-limit kinds.
    static constexpr int16_t kPanLimits = 0, kTiltLimits = 1, kFieldOfViewLimits = 2;
    static constexpr int32_t kNoError = 0, kNotStarted = -2091, kBadInstance = -50, kNoLimits = -30550;

    using InterceptProc = void (*)(RKSysMovieVRInstance instance, RKSysMovieVRCall* call, intptr_t reference,
                                   bool* cancel);
    using MouseOverProc = int32_t (*)(RKSysMovieVRInstance instance, uint32_t hotSpot, int32_t flags,
                                      intptr_t reference);

    virtual ~RKSysMovieVR() = default;

    // The runtime in use: the system's unless another is installed (null
    // puts the system's back).
    static RKSysMovieVR& Current();
    static void Install(RKSysMovieVR* runtime);

    virtual int32_t Initialise() = 0;
    virtual void Terminate() = 0;
    // Whether the movie has a panorama track of that one-based index.
    virtual bool HasPanoramaTrack(RKSysMovie* movie, int32_t index) = 0;
    // The instance of the movie's panorama track bound to controller, or null.
    virtual RKSysMovieVRInstance GetInstance(RKSysMovie* movie, int32_t track, RKSysMovieController* controller) = 0;
    virtual int32_t SetAngularUnits(RKSysMovieVRInstance instance, int32_t units) = 0;
    virtual int32_t SetPanAngle(RKSysMovieVRInstance instance, float angle) = 0;
    virtual int32_t SetTiltAngle(RKSysMovieVRInstance instance, float angle) = 0;
    virtual int32_t SetFieldOfView(RKSysMovieVRInstance instance, float angle) = 0;
    virtual float GetPanAngle(RKSysMovieVRInstance instance) = 0;
    virtual float GetTiltAngle(RKSysMovieVRInstance instance) = 0;
    virtual float GetFieldOfView(RKSysMovieVRInstance instance) = 0;
    virtual int32_t Update(RKSysMovieVRInstance instance, int32_t imagingMode) = 0;
    // A null procedure removes the one installed for the selector.
    virtual int32_t InstallInterceptProc(RKSysMovieVRInstance instance, int32_t selector, InterceptProc proc,
                                         intptr_t reference, int32_t flags) = 0;
    virtual int32_t SetMouseOverHotSpotProc(RKSysMovieVRInstance instance, MouseOverProc proc, intptr_t reference,
                                            int32_t flags) = 0;
    virtual int32_t EnableHotSpot(RKSysMovieVRInstance instance, int32_t selection, uint32_t value, bool enable) = 0;
    virtual int32_t GetHotSpotType(RKSysMovieVRInstance instance, uint32_t hotSpot, uint32_t& type) = 0;
    // The count of the hot spots in view, their ids in ids.
    virtual int32_t GetVisibleHotSpots(RKSysMovieVRInstance instance, std::vector<uint32_t>& ids) = 0;
    virtual int32_t GetViewingLimits(RKSysMovieVRInstance instance, int16_t kind, float& minimum,
                                     float& maximum) = 0;
    virtual uint32_t GetCurrentNodeID(RKSysMovieVRInstance instance) = 0;
    // An event the instance's controller was offered; answers whether the
    // runtime took it.
    virtual bool HandleEvent(RKSysMovieVRInstance instance, const RKSysMovieEvent& event) = 0;
    // Why the movie holds no panorama track the runtime can show (empty
    // when it does, or when the runtime does not say).
    virtual std::string DescribeFailure(RKSysMovie*) { return std::string(); }
};
