#pragma once
// A surface over one display-device surface: off-screen in system or video
// memory, with a clipper, a source colour key, device colour fills, YUV
// fills and the report of lost memory. The base of the primary, off-screen,
// flip and overlay surfaces.
#include <cstdint>

#include "platform/RKSysDirectDraw.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/RKGfxSurface.h"


class RKDXSurface : public RKGfxSurface, public virtual IRKDXSurface {
public:
    RKDXSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);
    ~RKDXSurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Makes the device surface from a filled-in description; throws
    // RKGfxSurfaceInitFailedException when the device refuses it.
    virtual void CreateFromDescription(RKSysDDSurfaceDesc& desc);

    // IRKDXSurface
    RKSysDDSurface* GetDirectDrawSurface() override;
    RKSysDDClipper* GetClipper() override { return m_clipper.Get(); }
    void CheckLost() override;
    void SetClipRect(const RKRect& rect) override;
    void GetClipRect(RKRect& rect) override;
    void SetMemoryPlacement(int32_t placement) override { m_placement = placement; }
    bool IsInVideoMemory() override;
    void SetColorKey(int32_t& colour) override;
    bool HasColorKey() override { return m_colorKey != -1; }
    int32_t GetColorKey() override { return m_colorKey; }
    void CreateWithPixelFormat(const RKRect& rect, const RKSysDDPixelFormat& format) override;
    int32_t GetDirectDrawPixelFormat(RKSysDDPixelFormat& format) override;
    void ColorFillRegion(const RKGfxRegion& region, uint32_t colour) override;
    void ColorFillRect(const RKRect& rect, uint32_t colour) override;

    // IRKGfxSurface and the draw target
    void Create(const RKRect& rect) override;
    void Close() override;
    void Clone(RKInterfacePtr<IRKGfxSurface>& out) override;
    void GetPixelFormat(RKGfxPixelFormat& format) override;
    RKGfxDC* GetDC(bool withAlpha) override;
    void ReleaseDC() override;
    RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t readOnly) override;
    void UnlockDib() override;

    int32_t GetMemoryPlacement() const { return m_placement; }
    bool IsLocked() const { return m_lockedBits != nullptr; }

protected:
    // Unlocks the device surface and frees the pixel buffer (the use count stays).
    void EndBitsLock();
    // The wrapper over the device surface's context, the origin given.
    RKGfxDC* LendDC(bool withAlpha, const RKPoint& origin);
    // Throws the loss carrying this surface.
    [[noreturn]] void ThrowLost();
    [[noreturn]] void ThrowInitFailed();
    void ReleaseDeviceObjects();

    RKSysDDRef<RKSysDDSurface> m_surface;
    RKSysDDRef<RKSysDDClipper> m_clipper;
    void* m_lockedBits = nullptr;
    bool m_dcTakesAlpha = false;
    int32_t m_colorKey = -1;
    int32_t m_placement = 0;
};

// The module's creator: the argument is the session.
IRKUnknown* RKCreateDXSurface(void* session);
