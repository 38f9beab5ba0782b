#pragma once
// The base of the image kinds the image cache creates. An image draws
// nothing itself: it is the data source of one drawable, which it creates
// and binds, and it loads its data when the drawable first needs it.
// Counted; the cache holds one reference per entry.
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class PLXGfxImage : public RKUnknown {
public:
    // Loads the data from the source, replacing what was held; whether it
    // is held now.
    virtual bool Load() = 0;
    // Makes the kind's drawable, bound to this image; null when none could
    // be made (or, for some kinds, when the data cannot be loaded).
    virtual void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) = 0;
    // Binds an existing drawable again, after Reload, so that it takes the
    // new data. Nothing for kinds whose drawable pulls through a source.
    virtual void AttachDrawable(IRKGfxImage* drawable) = 0;
    // The next use sees the source's current contents.
    virtual void Reload() = 0;

protected:
    ~PLXGfxImage() override = default;
};
