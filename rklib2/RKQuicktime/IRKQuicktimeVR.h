#pragma once
// The panorama player: a QuickTime VR scene shown in a window, turned,
// tilted and zoomed (angles in radians), with hot spots that report their
// triggering and the mouse passing over them. No module of this program
// registers its class: without a panorama runtime nothing opens.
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

    // The parameter block's first word is the hot spot's id; set cancel to
    // stop the player's own reaction.
    using HotspotTriggerCallback = void (*)(void* owner, const uint32_t* block, uint32_t size, uint8_t* cancel);
    using MouseOverCallback = void (*)(void* owner, uint32_t id, bool entering);

    // Whether the runtime is ready.
    virtual bool Initialise() = 0;
    virtual bool HandleWindowMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) = 0;
    virtual void SetWindow(RKSysHWND window) = 0;
    virtual void SetRect(const RKRect& rect) = 0;
    virtual void GetRect(RKRect& rect) = 0;
    virtual bool Open(const char* file) = 0;
    virtual void Close() = 0;
    virtual void SetPanAngle(float radians) = 0;
    virtual void SetTiltAngle(float radians) = 0;
    virtual void SetFieldOfView(float value) = 0;
    virtual float GetPanAngle() = 0;
    virtual float GetTiltAngle() = 0;
    virtual float GetFieldOfView() = 0;
    // Movie-controller action 57.
    virtual void SetControllerOption(bool flag) = 0;
    virtual void SetHotspotTriggerCallback(void* owner, HotspotTriggerCallback callback) = 0;
    virtual void SetMouseOverCallback(void* owner, MouseOverCallback callback) = 0;
    virtual void SetAllowPan(bool allow) = 0;
    virtual void SetAllowTilt(bool allow) = 0;
    // Selector 3 all hot spots, 2 those of the kind code, 1 the one with the id.
    virtual bool EnableHotspot(int32_t selector, uint32_t idOrKind, bool enable) = 0;
    virtual uint32_t GetHotspotType(uint32_t id) = 0;
    // The count; ids points at the player's array of their ids.
    virtual int32_t GetVisibleHotspots(const uint32_t*& ids) = 0;
    // Kind 0 pan, 1 tilt, 2 field of view; false when there are none.
    virtual bool GetViewingLimits(int32_t kind, float& minimum, float& maximum) = 0;
    // -1 without a node.
    virtual int32_t GetCurrentNode() = 0;

protected:
    ~IRKQuicktimeVR() = default;
};
