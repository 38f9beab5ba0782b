#include "platform/RKSysMovieVR.h"

#include <atomic>

namespace RKSysMovieVRImpl {

// This system has no panorama runtime: it never starts and no movie holds
// a track it could show.
class NoRuntime final : public RKSysMovieVR {
public:
    int32_t Initialise() override { return kNotStarted; }
    void Terminate() override {}
    bool HasPanoramaTrack(RKSysMovie*, int32_t) override { return false; }
    RKSysMovieVRInstance GetInstance(RKSysMovie*, int32_t, RKSysMovieController*) override { return nullptr; }
    int32_t SetAngularUnits(RKSysMovieVRInstance, int32_t) override { return kBadInstance; }
    int32_t SetPanAngle(RKSysMovieVRInstance, float) override { return kBadInstance; }
    int32_t SetTiltAngle(RKSysMovieVRInstance, float) override { return kBadInstance; }
    int32_t SetFieldOfView(RKSysMovieVRInstance, float) override { return kBadInstance; }
    float GetPanAngle(RKSysMovieVRInstance) override { return 0; }
    float GetTiltAngle(RKSysMovieVRInstance) override { return 0; }
    float GetFieldOfView(RKSysMovieVRInstance) override { return 0; }
    int32_t Update(RKSysMovieVRInstance, int32_t) override { return kBadInstance; }
    int32_t InstallInterceptProc(RKSysMovieVRInstance, int32_t, InterceptProc, intptr_t, int32_t) override
    {
        return kBadInstance;
    }
    int32_t SetMouseOverHotSpotProc(RKSysMovieVRInstance, MouseOverProc, intptr_t, int32_t) override
    {
        return kBadInstance;
    }
    int32_t EnableHotSpot(RKSysMovieVRInstance, int32_t, uint32_t, bool) override { return kBadInstance; }
    int32_t GetHotSpotType(RKSysMovieVRInstance, uint32_t, uint32_t&) override { return kBadInstance; }
    int32_t GetVisibleHotSpots(RKSysMovieVRInstance, std::vector<uint32_t>& ids) override
    {
        ids.clear();
        return 0;
    }
    int32_t GetViewingLimits(RKSysMovieVRInstance, int16_t, float&, float&) override { return kBadInstance; }
    uint32_t GetCurrentNodeID(RKSysMovieVRInstance) override { return 0; }
    bool HandleEvent(RKSysMovieVRInstance, const RKSysMovieEvent&) override { return false; }
};

NoRuntime g_none;
std::atomic<RKSysMovieVR*> g_current{nullptr};

} // namespace RKSysMovieVRImpl

RKSysMovieVR& RKSysMovieVR::Current()
{
    RKSysMovieVR* r = RKSysMovieVRImpl::g_current.load();
    return r ? *r : RKSysMovieVRImpl::g_none;
}

void RKSysMovieVR::Install(RKSysMovieVR* runtime)
{
    RKSysMovieVRImpl::g_current.store(runtime);
}
