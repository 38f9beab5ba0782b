#pragma once
// The image kind for Windows and enhanced metafiles: the source keeps the
// metafile; the whole picture is played into the transformed source
// rectangle, rounded inwards.
#include "rklib2/RKGfxObject/IRKGfxMetaFileImage.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKGfxMetaFileImage : public RKGfxImageBase, public virtual IRKGfxMetaFileImage {
public:
    RKGfxMetaFileImage() = default;
    ~RKGfxMetaFileImage() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetSource(IRKGfxMetaFileImageSrc* source) override { m_metaFileSource = source; }

    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override;
    void GetRect(RKRect& out) override;
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion& region) override;
    bool Load() override { return AddLoad(); }
    void Unload() override { RemoveLoad(); }
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    // A translation or a scale alone; anything more goes through a cache.
    bool CanDrawWith(const RKGfxTransformChain& chain) override;
    bool IsPixelImage() override { return false; }

    // The transformed source rectangle rounded inwards: where the picture goes.
    static RKRect Destination(const RKRect& source, const RKGfxTransformChain& chain);

private:
    RKInterfacePtr<IRKGfxMetaFileImageSrc> m_metaFileSource;
};

IRKUnknown* RKCreateGfxMetaFileImage(void* argument);
