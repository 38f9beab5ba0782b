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
class IRKGfxImage;
class IRKVideoStream;

inline constexpr RKGUID IID_IRKGfxBorder = RKMakeGUID("{51188080-5EFE-4625-9497-E26D20E03E97}");
inline constexpr RKGUID IID_IRKGfxAlphaElement = RKMakeGUID("{808EE821-3356-4365-B539-7227319E498B}");
inline constexpr RKGUID IID_IRKGfxGreyscaleTextureResource = RKMakeGUID("{C69A8DD9-74EB-4D48-A0B1-07F75288E02F}");
inline constexpr RKGUID IID_IRKGfxFlare = RKMakeGUID("{6E65D802-E941-4AFC-BED4-4D13ED0B2C72}");
inline constexpr RKGUID IID_IRKGfxBlur = RKMakeGUID("{0C79E9E8-E88C-45E4-8CBB-C3C6E7CD2B41}");
inline constexpr RKGUID IID_IRKGfxShadow = RKMakeGUID("{16E215C0-A8B3-4D99-9EB3-84569BFA50D6}");
inline constexpr RKGUID IID_IRKGfxTexture = RKMakeGUID("{6E6A93DF-A591-4DA9-9D16-BBE2AC73060F}");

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

// Where the grey picture of a mask or a relief comes from: an image or a
// video, tiled from the top-left or stretched to the area; a video plays and
// refreshes on each tick when play is set, else shows its current frame.
class IRKGfxGreyscaleTextureResource : public virtual IRKUnknown {
public:
    virtual void SetImageSource(IRKGfxImage* image, bool tile) = 0;
    virtual void SetVideoSource(IRKVideoStream* stream, bool tile, bool play) = 0;

protected:
    ~IRKGfxGreyscaleTextureResource() = default;
};

// An 8-bit mask over the object's area through an alpha-effect fill: the
// fill's own gradient shape and levels, or an image or video set through
// IRKGfxGreyscaleTextureResource afterwards.
class IRKGfxAlphaElement : public virtual IRKUnknown {
public:
    virtual void SetFill(IRKGfxFill* fill) = 0;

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

// A relief: the grey picture (IRKGfxGreyscaleTextureResource) as a height
// map embossed into the object's area by a strength; negative inverts it.
class IRKGfxTexture : public virtual IRKUnknown {
public:
    virtual void SetStrength(const float& strength) = 0;

protected:
    ~IRKGfxTexture() = default;
};

