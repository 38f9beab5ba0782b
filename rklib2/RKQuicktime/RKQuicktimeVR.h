#pragma once
// The panorama player over the movie layer's panorama runtime: the movie
// drawn into a window's port through a hidden controller that the runtime's
// instance is bound to; the runtime's own calls are intercepted for the
// pan and tilt locks, the mouse button and the hot-spot callbacks.
#include <memory>
#include <vector>

#include "platform/RKSysMovieVR.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKQuicktime/IRKQuicktimeVR.h"
#include "rklib2/RKQuicktime/RKQuicktimePlayer.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKQuicktimeVR : public RKUnknown, public virtual IRKQuicktimeVR, public RKQuicktimePlayer {
public:
    // The intercepted runtime calls, in the order they are installed.
    static constexpr int32_t kIntercepted[6] = {RKSysMovieVR::kSetPanAngle,  RKSysMovieVR::kSetTiltAngle,
                                                RKSysMovieVR::kMouseUp,      RKSysMovieVR::kMouseDown,
                                                RKSysMovieVR::kGetHotSpotType, RKSysMovieVR::kTriggerHotSpot};
    static constexpr uint32_t kControllerFlags = 3;
    static constexpr int32_t kImagingMode = 1;

    RKQuicktimeVR() = default;
    ~RKQuicktimeVR() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKQuicktimeVR
    bool Initialize() override;
    bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    void SetWindow(RKSysHWND window) override;
    void SetRect(const RKRect& rect) override;
    void GetRect(RKRect& rect) override { rect = m_naturalBox; }
    bool Open(const char* file) override;
    void Close() override;
    void SetPanAngle(float radians) override;
    void SetTiltAngle(float radians) override;
    void SetFieldOfView(float value) override;
    float GetPanAngle() override;
    float GetTiltAngle() override;
    float GetFieldOfView() override;
    void Update() override;
    void SetCursorEnabled(bool enabled) override;
    void SetHotSpotTriggerCallback(intptr_t userData, HotSpotTriggerCallback callback) override;
    void ReservedSetterA(int32_t) override {}
    void ReservedSetterB(int32_t) override {}
    void SetMouseOverCallback(intptr_t userData, MouseOverCallback callback) override;
    void SetPanAllowed(bool allowed) override { m_panAllowed = allowed; }
    void SetTiltAllowed(bool allowed) override { m_tiltAllowed = allowed; }
    bool EnableHotSpot(int32_t selection, uint32_t value, bool enable) override;
    int32_t GetHotSpotType(uint32_t hotSpot) override;
    int32_t GetVisibleHotSpotCount(const uint32_t** ids = nullptr) override;
    bool ReservedQuery(int32_t, int32_t, int32_t) override { return false; }
    bool GetViewingLimits(int32_t kind, float& minimum, float& maximum) override;
    int32_t GetCurrentNodeID() override;
    bool IsPanorama() override;

    // The runtime's selection and value for EnableHotSpot's selection bits.
    static void MapHotSpotSelection(int32_t selection, uint32_t value, int32_t& runtimeSelection,
                                    uint32_t& runtimeValue);

    bool IsOpen() const { return m_open; }
    bool IsMouseDown() const { return m_mouseDown; }
    RKSysMovie* GetMovie() const { return m_movie.get(); }
    RKSysMovieController* GetController() const { return m_controller.get(); }
    RKSysMovieVRInstance GetInstance() const { return m_instance; }
    RKSysHWND GetWindow() const { return m_window; }
    const RKRect& GetMovieRect() const { return m_movieRect; }
    intptr_t GetUserData() const { return m_userData; }

private:
    void RecreateController();
    void DisposeController();
    void InstallCallbacks(bool install);
    static void Intercept(RKSysMovieVRInstance instance, RKSysMovieVRCall* call, intptr_t reference, bool* cancel);
    static int32_t MouseOver(RKSysMovieVRInstance instance, uint32_t hotSpot, int32_t flags, intptr_t reference);

    HotSpotTriggerCallback m_trigger = nullptr;
    MouseOverCallback m_mouseOver = nullptr;
    intptr_t m_userData = 0;
    bool m_open = false;
    std::unique_ptr<RKSysMovie> m_movie;
    std::unique_ptr<RKSysMovieController> m_controller;
    RKSysMovieVRInstance m_instance = nullptr;
    RKSysHWND m_window = 0;
    RKRect m_movieRect{0, 0, -1, -1};
    RKRect m_naturalBox{0, 0, -1, -1};
    bool m_vrStarted = false;
    bool m_mouseDown = false;
    bool m_tiltAllowed = true;
    bool m_panAllowed = true;
    std::vector<uint32_t> m_visible;
};

IRKUnknown* RKCreateQuicktimeVR(void*);
