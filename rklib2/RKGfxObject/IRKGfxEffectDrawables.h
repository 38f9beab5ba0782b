#pragma once
// The settings interfaces of the drawables that outline, mask, glow, blur,
// shadow and texture an object's area (the image drawable has its own header).
#include <cmath>
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxVectorImage.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

// Whole target pixels from a scaled length: nearest, NaN as 0, saturated.
inline int32_t RKRoundToPixels(float value)
{
    if (!(value == value))
        return 0;
    const float r = std::nearbyint(value);
    return r >= 2147483520.0f ? INT32_MAX : r <= -2147483648.0f ? INT32_MIN : int32_t(r);
}

class IRKGfxFill;
class IRKVideoStream;
class IRKGfxBitmapImage;

inline constexpr RKGUID IID_IRKGfxBorder = RKMakeGUID("{51188080-5EFE-4625-9497-E26D20E03E97}");
inline constexpr RKGUID IID_IRKGfxAlphaElement = RKMakeGUID("{A4C2D9E7-1B36-4F80-9D5A-6E2F7B0C8A35}");
inline constexpr RKGUID IID_IRKGfxFlare = RKMakeGUID("{6E65D802-E941-4AFC-BED4-4D13ED0B2C72}");
inline constexpr RKGUID IID_IRKGfxBlur = RKMakeGUID("{0C79E9E8-E88C-45E4-8CBB-C3C6E7CD2B41}");
inline constexpr RKGUID IID_IRKGfxShadow = RKMakeGUID("{16E215C0-A8B3-4D99-9EB3-84569BFA50D6}");
inline constexpr RKGUID IID_IRKGfxTexture = RKMakeGUID("{1D4F7C3A-6E58-4B92-A0D7-C5E3B8F1A246}");

class IRKGfxBorder : public virtual IRKUnknown {
public:
    // Style 0 none, 1 plain, 2 double, 3 neon, 4 ellipse, 5 mask, 6 pen,
    // 100 raised, 101 sunken; negative width and radius are relative to the
    // area; opacity 0-255 is kept for the bevels only; side mask: bit 0 left,
    // 1 top, 2 right, 3 bottom.
    virtual void SetBorder(const int32_t& style, int32_t rounded, const float& width, const float& radius,
                           uint32_t colour1, uint32_t colour2, int16_t opacity, bool noMask, int32_t sideMask) = 0;
    // The frame and outline of the mask style come from a vector image.
    virtual void SetVectorImage(IRKGfxVectorImage* image) = 0;
    // The outline is not a plain rectangle.
    virtual bool IsShaped() = 0;
    // The pen description of the pen style (null: none).
    virtual void SetPen(IRKVectorPenProperties* pen) = 0;
    // Lays the border out for the area and hands out its pieces and its
    // outline, valid until the border changes them.
    virtual void GetShape(std::vector<RKVectorImageElement>** elements, RKVectorImageElement** outline,
                          RKFloatRect area) = 0;

protected:
    ~IRKGfxBorder() = default;
};

class IRKGfxAlphaElement : public virtual IRKUnknown {
public:
    virtual void SetFill(IRKGfxFill* fill) = 0;
    // A video as the mask; playing: the view shows it running.
    virtual void SetVideoSource(IRKVideoStream* stream, uint8_t sourceFlag, bool playing) = 0;

protected:
    ~IRKGfxAlphaElement() = default;
};

// A glow around what is drawn: the target's alpha grown by a spread (x
// across with rounded ends of radius x, y down; 0 <= x <= y), softened by
// kernel 1-5 (0: hard), in one colour at an opacity 0-255, beneath the pixels.
class IRKGfxFlare : public virtual IRKUnknown {
public:
    virtual void SetSpread(const RKPoint& spread) = 0;
    virtual void SetOpacity(int32_t opacity) = 0;
    virtual void SetColour(uint32_t colour) = 0;
    virtual void SetSoftness(int32_t softness) = 0;

protected:
    ~IRKGfxFlare() = default;
};

// Frosted glass over what is already drawn: a box filter of the window
// sizes across and down (made odd: 2 * (size / 2) + 1), applied passes times.
class IRKGfxBlur : public virtual IRKUnknown {
public:
    virtual void SetHorizontalSize(int32_t size) = 0;
    virtual void SetVerticalSize(int32_t size) = 0;
    virtual void SetPasses(int32_t passes) = 0;

protected:
    ~IRKGfxBlur() = default;
};

// A drop shadow of the target's alpha plane: moved by an offset in target
// pixels, tinted with a colour (red in the low byte) at an opacity 0-255,
// softened by kernel 1-5 (0: hard).
class IRKGfxShadow : public virtual IRKUnknown {
public:
    virtual void SetOffset(const RKPoint& offset) = 0;
    virtual void SetOpacity(int32_t opacity) = 0;
    virtual void SetColour(uint32_t colour) = 0;
    virtual void SetSoftness(int32_t softness) = 0;

protected:
    ~IRKGfxShadow() = default;
};

class IRKGfxTexture : public virtual IRKUnknown {
public:
    // Negative: the texture's relief inverted.
    virtual void SetDepth(float depth) = 0;
    virtual void SetImage(IRKGfxBitmapImage* image, uint8_t pictureFlag) = 0;
    virtual void SetVideo(IRKVideoStream* stream, uint8_t pictureFlag, uint8_t videoFlag) = 0;

protected:
    ~IRKGfxTexture() = default;
};

