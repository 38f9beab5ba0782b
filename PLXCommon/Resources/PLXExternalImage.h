#pragma once
// The image kind of bitmap files named by a resource identifier: the image
// loader decodes the file; the file's own transparent colour serves when
// the request names none, and an alpha channel is kept.
#include <cstdint>

#include "PLXCommon/Resources/PLXDIBImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

struct PLXImageKindArguments;
class RKDIBSurface;

class PLXExternalImage : public PLXDIBImage {
public:
    PLXExternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey, int32_t tolerance,
                     IRKGfxSession* session, const RKRect& sourceRect, int32_t displayMode);

    bool Load() override;
    virtual uint32_t GetTransparentKey() { return GetKey(); }

    // A DIB surface below 8 bits a pixel becomes an 8-bit one with the same
    // colours; others are answered as they are.
    static RKInterfacePtr<RKDIBSurface> WidenTo8Bits(RKInterfacePtr<RKDIBSurface> dib, bool keyed);

    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXExternalImage() override = default;

private:
    PLXResourceIdentifier m_identifier;
};
