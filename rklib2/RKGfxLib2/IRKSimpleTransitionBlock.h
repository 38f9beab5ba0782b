#pragma once
// A block that moves a picture from a start rectangle to an end rectangle
// with ramps of opacity, blur and mix.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKSimpleTransitionBlock = RKMakeGUID("{69EFA335-9740-467B-A26E-6E5FCF6895B1}");
inline constexpr RKGUID CLSID_RKRevealTransitionBlock = RKMakeGUID("{8CD0A94B-0CF0-4BA1-AA0F-F268AD9F04AE}");
inline constexpr RKGUID CLSID_RKScrollTransitionBlock = RKMakeGUID("{E1D785F8-1A74-404E-ADCC-6311F6470FF0}");
inline constexpr RKGUID CLSID_RKZoomTransitionBlock = RKMakeGUID("{A2910C30-6533-4322-9C47-EF132FCD987D}");

class IRKSimpleTransitionBlock : public virtual IRKUnknown {
public:
    // Rectangles in thousandths of the block's area.
    virtual void SetStartRect(const RKRect& rect) = 0;
    virtual void SetEndRect(const RKRect& rect) = 0;
    // Each ramp: from, to, curve (-1 square root, 1 square, else linear).
    virtual void SetOpacity(int32_t from, int32_t to, int32_t curve) = 0;
    virtual void SetOption(bool option) = 0;
    // Arranges the rectangles for the kind.
    virtual void Prepare() = 0;
    virtual void SetBlurX(int32_t from, int32_t to, int32_t curve) = 0;
    virtual void SetBlurY(int32_t from, int32_t to, int32_t curve) = 0;
    virtual void SetBlurPasses(int32_t from, int32_t to, int32_t curve) = 0;
    virtual void SetMix(int32_t from, int32_t to, int32_t curve) = 0;

protected:
    ~IRKSimpleTransitionBlock() = default;
};
