#pragma once
// The drawable that shows an image in its area: at the top-left corner,
// centred, stretched, fitted with its proportions kept, or tiled. It also
// listens to its image (repaints when the image changes or shows a frame).
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKGfxImageObjectOwner;

inline constexpr RKGUID IID_IRKGfxImageObject = RKMakeGUID("{A50B83F4-628B-480E-B1BE-16F28CEDF218}");

class IRKGfxImageObject : public virtual IRKUnknown {
public:
    enum Placement : int32_t { kTopLeft = 0, kCentred = 1, kStretched = 2, kFitted = 3, kTiled = 4 };

    // Null lets the image go.
    virtual void SetImage(IRKGfxImage* image) = 0;
    virtual void SetOwner(IRKGfxImageObjectOwner* owner) = 0;
    // Width and height of the image (loaded on demand); false without one.
    virtual bool GetImageSize(RKPoint& out) = 0;
    virtual int32_t GetPlacement() = 0;
    virtual void SetPlacement(int32_t placement) = 0;
    virtual void OnImageChanged() = 0;
    virtual void OnImageFrame(int32_t value) = 0;
    // A copy floating on the session's screen that follows this drawable.
    virtual void Clone(RKInterfacePtr<IRKGfxImageObject>& out) = 0;
    virtual RKInterfacePtr<IRKGfxImage>& GetImage() = 0;
    // Scroll position of the image at the top-left placement.
    virtual void SetOffset(const RKFloatPoint& offset) = 0;
    // Draw upright into the bounding rectangle of the transformed area.
    virtual void SetAxisAligned(bool axisAligned) = 0;

protected:
    ~IRKGfxImageObject() = default;
};
