#pragma once
// The image kind whose picture is a pixel surface: made by its source when
// first loaded, dropped when the last load ends, drawn through the
// surface's own drawing.
#include <cstdint>

#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class RKGfxDrawRequest;
class RKGfxRegion;
class RKGfxTransformChain;

class RKGfxBitmapImage : public RKGfxImageBase, public virtual IRKGfxBitmapImage {
public:
    RKGfxBitmapImage() = default;
    ~RKGfxBitmapImage() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxBitmapImage
    void SetSurface(RKInterfacePtr<IRKGfxSurface> surface, bool owns) override;
    void SetSource(IRKGfxBitmapImageSrc* source) override;
    void GetSurface(RKInterfacePtr<IRKGfxSurface>& out) override;

    // IRKGfxImage, the kind's part.
    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override;
    void GetRect(RKRect& out) override;
    void Close() override;
    void GetOpaqueRegion(RKGfxRegion& region) override;
    // The first listener names the session a source makes its surface for
    // (through its drawable's draw context).
    bool Load() override;
    void Unload() override;
    // Bit 2: the display changed; a loaded image makes its surface anew.
    void ReleaseSurfaces(int32_t flags, IRKGfxImageObject* caller) override;
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }

private:
    void DropSurface();

    RKInterfacePtr<IRKGfxBitmapImageSrc> m_source;
    RKInterfacePtr<IRKGfxSurface> m_surface;
    bool m_ownsSurface = false;
};

IRKUnknown* RKCreateGfxBitmapImage(void* argument);
