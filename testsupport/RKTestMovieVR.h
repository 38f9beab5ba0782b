#pragma once
// A small panorama runtime for tests, put in place of the movie layer's
// own: every movie holds a panorama track unless told not to;
// an instance has its angles, a current node, hot spots with kinds, target
// nodes and an enabled and visible state, and viewing limits. Its own calls
// run through the procedures installed for them, as the real runtime's do:
// setting an angle (cancelled: not set), the mouse button, triggering a hot
// spot (cancelled: no jump) and asking a hot spot's kind. A button held
// down on the controller drags by a fixed step per null event; a click on
// the pointed hot spot triggers it; pointing at another hot spot reports
// leaving and entering.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/RKSysMovieVR.h"
#include "platform/RKSysMovies.h"

class RKTestMovieVR : public RKSysMovieVR {
public:
    struct HotSpot {
        uint32_t id = 0;
        uint32_t type = 0;
        uint32_t targetNode = 0;
        bool enabled = true;
        bool visible = true;
    };
    struct Instance {
        RKSysMovie* movie = nullptr;
        RKSysMovieController* controller = nullptr;
        int32_t units = kDegrees;
        float pan = 0, tilt = 0, fov = 1;
        uint32_t node = 1;
        std::vector<HotSpot> hotSpots;
        std::map<int16_t, std::pair<float, float>> limits;
        std::map<int32_t, std::pair<InterceptProc, intptr_t>> intercepts;
        MouseOverProc mouseOver = nullptr;
        intptr_t mouseOverReference = 0;
        bool buttonDown = false;
        uint32_t pointed = 0;  // the hot spot under the mouse, 0 none
        uint32_t entered = 0;  // the one last reported entered
        std::vector<int32_t> updates; // imaging modes
    };

    RKTestMovieVR() { RKSysMovieVR::Install(this); }
    ~RKTestMovieVR() override { RKSysMovieVR::Install(nullptr); }
    RKTestMovieVR(const RKTestMovieVR&) = delete;
    RKTestMovieVR& operator=(const RKTestMovieVR&) = delete;

    // What a new instance starts with.
    std::vector<HotSpot> hotSpots = {{3, 0x6C696E6B, 2}, {7, 0x75726C20, 0}, {8, 0x6C696E6B, 3}, {9, 0x756E6466, 0}};
    std::map<int16_t, std::pair<float, float>> limits = {{kPanLimits, {-3.14159f, 3.14159f}},
                                                         {kTiltLimits, {-0.5f, 0.5f}}};
    bool moviesArePanoramas = true;
    bool initialiseFails = false;
    float dragStep = 0.1f;

    int32_t initialised = 0, terminated = 0;
    // Installs and removals, as "selector:installed" texts in call order.
    std::vector<std::string> installs;
    // Every runtime call the owner's procedures were asked about: selector
    // and whether it was cancelled.
    std::vector<std::pair<int32_t, bool>> intercepted;
    // The last EnableHotSpot's selection and value.
    int32_t lastSelection = -99;
    uint32_t lastValue = 0;
    std::vector<std::unique_ptr<Instance>> instances;

    Instance* Last() { return instances.empty() ? nullptr : instances.back().get(); }
    static Instance* Of(RKSysMovieVRInstance instance) { return static_cast<Instance*>(instance); }
    HotSpot* Find(Instance* in, uint32_t id)
    {
        for (HotSpot& h : in->hotSpots)
            if (h.id == id)
                return &h;
        return nullptr;
    }

    // Runs one runtime call through its procedure; answers whether it goes on.
    bool Call(Instance* in, int32_t selector, std::vector<uint32_t> parameters)
    {
        auto it = in->intercepts.find(selector);
        bool cancel = false;
        if (it != in->intercepts.end() && it->second.first) {
            RKSysMovieVRCall call;
            call.selector = selector;
            call.paramCount = int32_t(std::min<size_t>(parameters.size(), 6));
            for (int32_t i = 0; i < call.paramCount; ++i)
                call.parameter[i] = parameters[size_t(i)];
            it->second.first(in, &call, it->second.second, &cancel);
        }
        intercepted.emplace_back(selector, cancel);
        return !cancel;
    }

    // Points the mouse at a hot spot (0 none): leaving and entering reported.
    void Point(Instance* in, uint32_t id)
    {
        in->pointed = id;
        if (in->entered == id)
            return;
        if (in->entered && in->mouseOver)
            in->mouseOver(in, in->entered, kMouseLeave, in->mouseOverReference);
        in->entered = id;
        if (id && in->mouseOver)
            in->mouseOver(in, id, kMouseEnter, in->mouseOverReference);
    }

    int32_t Initialise() override
    {
        if (initialiseFails)
            return kNotStarted;
        ++initialised;
        return kNoError;
    }
    void Terminate() override { ++terminated; }
    bool HasPanoramaTrack(RKSysMovie* movie, int32_t index) override
    {
        return movie && moviesArePanoramas && index == 1;
    }
    RKSysMovieVRInstance GetInstance(RKSysMovie* movie, int32_t track, RKSysMovieController* controller) override
    {
        if (!HasPanoramaTrack(movie, track) || !controller)
            return nullptr;
        auto in = std::make_unique<Instance>();
        in->movie = movie;
        in->controller = controller;
        in->hotSpots = hotSpots;
        in->limits = limits;
        instances.push_back(std::move(in));
        return instances.back().get();
    }
    int32_t SetAngularUnits(RKSysMovieVRInstance instance, int32_t units) override
    {
        Of(instance)->units = units;
        return kNoError;
    }
    int32_t SetPanAngle(RKSysMovieVRInstance instance, float angle) override
    {
        if (Call(Of(instance), kSetPanAngle, {}))
            Of(instance)->pan = angle;
        return kNoError;
    }
    int32_t SetTiltAngle(RKSysMovieVRInstance instance, float angle) override
    {
        if (Call(Of(instance), kSetTiltAngle, {}))
            Of(instance)->tilt = angle;
        return kNoError;
    }
    int32_t SetFieldOfView(RKSysMovieVRInstance instance, float angle) override
    {
        Of(instance)->fov = angle;
        return kNoError;
    }
    float GetPanAngle(RKSysMovieVRInstance instance) override { return Of(instance)->pan; }
    float GetTiltAngle(RKSysMovieVRInstance instance) override { return Of(instance)->tilt; }
    float GetFieldOfView(RKSysMovieVRInstance instance) override { return Of(instance)->fov; }
    int32_t Update(RKSysMovieVRInstance instance, int32_t imagingMode) override
    {
        Of(instance)->updates.push_back(imagingMode);
        return kNoError;
    }
    int32_t InstallInterceptProc(RKSysMovieVRInstance instance, int32_t selector, InterceptProc proc,
                                 intptr_t reference, int32_t flags) override
    {
        installs.push_back(std::to_string(selector) + (proc ? ":on" : ":off") + (flags ? "!" : ""));
        Of(instance)->intercepts[selector] = {proc, reference};
        return kNoError;
    }
    int32_t SetMouseOverHotSpotProc(RKSysMovieVRInstance instance, MouseOverProc proc, intptr_t reference,
                                    int32_t flags) override
    {
        installs.push_back(std::string("over") + (proc ? ":on" : ":off") + (flags ? "!" : ""));
        Of(instance)->mouseOver = proc;
        Of(instance)->mouseOverReference = reference;
        return kNoError;
    }
    int32_t EnableHotSpot(RKSysMovieVRInstance instance, int32_t selection, uint32_t value, bool enable) override
    {
        lastSelection = selection;
        lastValue = value;
        Instance* in = Of(instance);
        bool any = false;
        for (HotSpot& h : in->hotSpots) {
            const bool chosen = selection == kAllHotSpots || (selection == kHotSpotsOfType && h.type == value) ||
                                (selection == kHotSpotById && h.id == value);
            if (chosen) {
                h.enabled = enable;
                any = true;
            }
        }
        if (selection < kHotSpotById || selection > kAllHotSpots)
            return kBadInstance;
        return any || selection != kHotSpotById ? kNoError : kBadInstance;
    }
    int32_t GetHotSpotType(RKSysMovieVRInstance instance, uint32_t hotSpot, uint32_t& type) override
    {
        Instance* in = Of(instance);
        Call(in, kGetHotSpotType, {hotSpot});
        HotSpot* h = Find(in, hotSpot);
        if (!h)
            return kBadInstance;
        type = h->type;
        return kNoError;
    }
    int32_t GetVisibleHotSpots(RKSysMovieVRInstance instance, std::vector<uint32_t>& ids) override
    {
        ids.clear();
        for (const HotSpot& h : Of(instance)->hotSpots)
            if (h.visible && h.enabled)
                ids.push_back(h.id);
        return int32_t(ids.size());
    }
    int32_t GetViewingLimits(RKSysMovieVRInstance instance, int16_t kind, float& minimum, float& maximum) override
    {
        auto it = Of(instance)->limits.find(kind);
        if (it == Of(instance)->limits.end())
            return kNoLimits;
        minimum = it->second.first;
        maximum = it->second.second;
        return kNoError;
    }
    uint32_t GetCurrentNodeID(RKSysMovieVRInstance instance) override { return Of(instance)->node; }
    bool HandleEvent(RKSysMovieVRInstance instance, const RKSysMovieEvent& event) override
    {
        Instance* in = Of(instance);
        switch (event.what) {
        case RKSysMovieEvent::kMouseDown:
            in->buttonDown = Call(in, kMouseDown, {});
            return true;
        case RKSysMovieEvent::kMouseUp: {
            if (!in->buttonDown)
                return false;
            in->buttonDown = false;
            Call(in, kMouseUp, {});
            HotSpot* h = in->pointed ? Find(in, in->pointed) : nullptr;
            if (h && h->enabled && Call(in, kTriggerHotSpot, {h->id, h->type, 0}) && h->targetNode)
                in->node = h->targetNode;
            return true;
        }
        case RKSysMovieEvent::kNull:
            if (in->buttonDown) {
                if (Call(in, kSetPanAngle, {}))
                    in->pan += dragStep;
                if (Call(in, kSetTiltAngle, {}))
                    in->tilt += dragStep;
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};
