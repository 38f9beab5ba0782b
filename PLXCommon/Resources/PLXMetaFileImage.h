#pragma once
// The image kind of Windows metafiles (with or without a placeable header)
// and enhanced metafiles, read through the resource manager; the size comes
// from the placeable header or the enhanced header's bounds (320 x 240
// otherwise).
#include <cstdint>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKGfxObject/IRKGfxMetaFileImage.h"

struct PLXImageKindArguments;

class PLXMetaFileImage : public PLXGfxImage, public virtual IRKGfxMetaFileImageSrc {
public:
    PLXMetaFileImage(const PLXResourceIdentifier& identifier, bool enhanced);

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Load() override;
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override;
    void AttachDrawable(IRKGfxImage*) override {}
    void Reload() override { Load(); }
    virtual bool IsLoaded() { return m_metaFile != nullptr; }

    void* GetMetaFile(uint8_t* enhanced) override;
    void GetBounds(RKRect& out) override { out = RKRect(0, 0, m_width, m_height); }

    // The same steps over bytes in hand (the load's own).
    bool LoadFrom(const uint8_t* data, size_t size);

    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXMetaFileImage() override;

private:
    void Free();

    PLXResourceIdentifier m_identifier;
    void* m_metaFile = nullptr;
    uint8_t m_enhanced;
    int32_t m_width = 320;
    int32_t m_height = 240;
};
