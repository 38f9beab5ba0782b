#pragma once
// The publication's own pictures for the shell's windows: internal
// resource `number` asked for as resource `type` through an image cache of
// the shell's own, shown by an image drawable. A picture that does not load
// is let go with its drawable.
#include "player/PLXShellPictures.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXImageManager;

class PLXShellImageSource : public PLXShellPictureSource {
public:
    PLXShellImageSource();
    ~PLXShellImageSource() override;

    bool Load(int32_t number, int32_t type, IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size,
              RKInterfacePtr<IRKGfxObject>& drawable, int32_t& width, int32_t& height) override;
    // Lets the cached pictures go (the publication closes).
    void Clear();

private:
    RKInterfacePtr<PLXImageManager> m_images;
};
