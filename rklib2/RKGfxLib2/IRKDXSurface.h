#pragma once
// The display-device side of a surface: its device surface and clipper,
// loss, memory placement, source colour key and device colour fills.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxRegion;
class RKSysDDSurface;
class RKSysDDClipper;
struct RKSysDDPixelFormat;

inline constexpr RKGUID IID_IRKDXSurface = RKMakeGUID("{C8B4571B-0AB8-4095-BA7F-BFCF9BD9B4BF}");

class IRKDXSurface : public virtual IRKUnknown {
public:
    // The device surface (no reference added); a lock of the pixels ends first.
    virtual RKSysDDSurface* GetDirectDrawSurface() = 0;
    virtual RKSysDDClipper* GetClipper() = 0;
    // Throws RKDXSurfaceLostException when the device memory was lost.
    virtual void CheckLost() = 0;
    // In owner coordinates.
    virtual void SetClipRect(const RKRect& rect) = 0;
    virtual void GetClipRect(RKRect& rect) = 0;
    // 0 system memory, 1 video memory, anything else: the device chooses.
    virtual void SetMemoryPlacement(int32_t placement) = 0;
    virtual bool IsInVideoMemory() = 0;
    // The colour (red in the low byte, -1 none) comes back as the surface holds it.
    virtual void SetColorKey(int32_t& colour) = 0;
    virtual bool HasColorKey() = 0;
    virtual int32_t GetColorKey() = 0;
    virtual void CreateWithPixelFormat(const RKRect& rect, const RKSysDDPixelFormat& format) = 0;
    virtual int32_t GetDirectDrawPixelFormat(RKSysDDPixelFormat& format) = 0;
    virtual void ColorFillRegion(const RKGfxRegion& region, uint32_t colour) = 0;
    virtual void ColorFillRect(const RKRect& rect, uint32_t colour) = 0;

protected:
    ~IRKDXSurface() = default;
};
