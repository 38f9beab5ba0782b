#pragma once
// The base of the image kinds the image cache creates: each makes the
// engine image that holds its decoded picture and loads its picture into
// it. Counted; the cache holds one reference per entry.
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKReferenceClass2.h"

class PLXGfxImage : public RKReferenceClass2 {
public:
    // Makes the kind's engine image; false when none could be made.
    virtual bool CreateGfxImage(RKInterfacePtr<IRKGfxImage>& out) = 0;
    virtual void LoadInto(IRKGfxImage* image) = 0;
    // Frees what the kind loaded, so the next load reads the resource again.
    virtual void DropData() = 0;

protected:
    ~PLXGfxImage() override = default;
};
