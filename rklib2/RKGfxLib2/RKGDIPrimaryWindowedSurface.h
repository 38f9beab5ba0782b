#pragma once
// The window itself as the screen's primary surface in the device-context
// mode: no pixels of its own, drawing goes to the window's context.
#include "rklib2/RKGfxLib2/RKGfxSurface.h"

class RKGDIPrimaryWindowedSurface : public RKGfxSurface {
public:
    RKGDIPrimaryWindowedSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);
    ~RKGDIPrimaryWindowedSurface() override;

    void Create(const RKRect& rect) override;
    void Clone(RKInterfacePtr<IRKGfxSurface>& out) override { out.Release(); }
    void GetPixelFormat(RKGfxPixelFormat& format) override;
    RKGfxDC* GetDC(bool withAlpha) override;
    void ReleaseDC() override;
    RKGfxPixelBuffer* LockDib(const RKRect&, int32_t) override { return nullptr; }
    void UnlockDib() override {}
    void Close() override;
};
