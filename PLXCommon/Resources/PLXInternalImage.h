#pragma once
// The image kind of pictures stored in the publication in the internal
// image format: the resource is read through the resource manager, frame 0
// decoded, and the picture handed to a bitmap image as a 32-bit surface of
// the session that asks, with its alpha plane, or with the request's
// colour keyed to transparent.
#include <cstdint>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKRect.h"

struct PLXImageKindArguments;
class PLXInternalImageSource;

class PLXInternalImage : public PLXGfxImage {
public:
    // transparentKey: -1 none, a COLORREF, or 0x01000000 plus a palette
    // index; the rectangle (unset: all of it) is the part handed out.
    PLXInternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey, int32_t tolerance,
                     const RKRect& sourceRect);

    bool CreateGfxImage(RKInterfacePtr<IRKGfxImage>& out) override;
    void LoadInto(IRKGfxImage*) override {}
    void DropData() override {}

    // The image cache's constructor of this kind.
    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXInternalImage() override;

private:
    PLXInternalImageSource* m_source;
};
