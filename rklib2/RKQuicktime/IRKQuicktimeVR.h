#pragma once
// The panorama player: a QuickTime VR scene shown in a window, turned,
// tilted and zoomed (angles in radians), with hot spots that report their
// triggering and the mouse passing over them. The movie layer of this
// system has no panorama runtime, so nothing opens unless one is put in
// its place.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID CLSID_RKQuicktimeVR = RKMakeGUID("{9B8977A0-E892-46A5-B685-67D561FB2F64}");
inline constexpr RKGUID IID_IRKQuicktimeVR = RKMakeGUID("{77AFEB85-6E4B-4463-9C43-3BE1BD1E5B5C}");

class IRKQuicktimeVR : public virtual IRKUnknown {
public:
    // Hot-spot kinds.
    static constexpr uint32_t kLink = 0x6C696E6B;      // 'link'
    static constexpr uint32_t kUrl = 0x75726C20;       // 'url '
    static constexpr uint32_t kUndefined = 0x756E6466; // 'undf'
    // Selection bits of EnableHotSpot: 1 the hot spot with the id, 2 those
    // of the kind code, both all of them.
    static constexpr int32_t kById = 1, kByType = 2, kAll = 3;

    // The parameter block's first word is the hot spot's id, size its bytes;
    // set cancel to stop the runtime's own reaction.
    using HotSpotTriggerCallback = void (*)(intptr_t userData, const uint32_t* parameters, uint32_t size,
                                            uint8_t* cancel);
    using MouseOverCallback = void (*)(intptr_t userData, uint32_t hotSpot, bool entering);

    // Starts the movie layer when needed, then the panorama runtime.
    virtual bool Initialize() = 0;
    virtual bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) = 0;
    virtual void SetWindow(RKSysHWND window) = 0;
    virtual void SetRect(const RKRect& rect) = 0;
    // The movie's own box.
    virtual void GetRect(RKRect& rect) = 0;
    virtual bool Open(const char* file) = 0;
    virtual void Close() = 0;
    virtual void SetPanAngle(float radians) = 0;
    virtual void SetTiltAngle(float radians) = 0;
    virtual void SetFieldOfView(float value) = 0;
    virtual float GetPanAngle() = 0;
    virtual float GetTiltAngle() = 0;
    virtual float GetFieldOfView() = 0;
    virtual void Update() = 0;
    virtual void SetCursorEnabled(bool enabled) = 0;
    // The first non-zero user data stays for both callbacks.
    virtual void SetHotSpotTriggerCallback(intptr_t userData, HotSpotTriggerCallback callback) = 0;
    virtual void ReservedSetterA(int32_t value) = 0;
    virtual void ReservedSetterB(int32_t value) = 0;
    virtual void SetMouseOverCallback(intptr_t userData, MouseOverCallback callback) = 0;
    virtual void SetPanAllowed(bool allowed) = 0;
    virtual void SetTiltAllowed(bool allowed) = 0;
    virtual bool EnableHotSpot(int32_t selection, uint32_t value, bool enable) = 0;
    // The kind code, or -1.
    virtual int32_t GetHotSpotType(uint32_t hotSpot) = 0;
    // The count of hot spots in view; ids, when given, points at their ids
    // (valid until the next call).
    virtual int32_t GetVisibleHotSpotCount(const uint32_t** ids = nullptr) = 0;
    virtual bool ReservedQuery(int32_t a, int32_t b, int32_t c) = 0;
    // Kind 0 pan, 1 tilt, 2 field of view; false when there are none.
    virtual bool GetViewingLimits(int32_t kind, float& minimum, float& maximum) = 0;
    // -1 without a node.
    virtual int32_t GetCurrentNodeID() = 0;
    virtual bool IsPanorama() = 0;

protected:
    ~IRKQuicktimeVR() = default;
};
