#pragma once
// The image kind of pictures stored in the publication in the internal
// image format: the resource is read through the resource manager and its
// frame 0 decoded into the reader's surface, which becomes the picture.
#include <cstdint>
#include <memory>

#include "PLXCommon/Resources/PLXDIBImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

struct PLXImageKindArguments;
class RKInternalImageReader;

class PLXInternalImage : public PLXDIBImage {
public:
    PLXInternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey, int32_t tolerance,
                     IRKGfxSession* session, const RKRect& sourceRect, int32_t displayMode);

    bool Load() override;

    // The image cache's constructor of this kind.
    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXInternalImage() override;

private:
    std::unique_ptr<RKInternalImageReader> m_reader;
    PLXResourceIdentifier m_identifier;
};
