#pragma once
// A graphics-library image drawn under the full chain.
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVADrawObject.h"


class RKVAImageObject : public RKVADrawObject, public virtual IRKVAImageObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetImage(const RKInterfacePtr<IRKGfxImage>& image) override { m_image = image; }

    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    // The area is left as the caller gave it.
    void GetObjectRect(RKGfxObjectRect*) override {}

private:
    RKInterfacePtr<IRKGfxImage> m_image;
};

IRKUnknown* RKCreateVAImageObject(void* argument);
