#pragma once
// The texture fill's own operation, and the texture brush's.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"

inline constexpr RKGUID IID_IRKGfxFillTexture = RKMakeGUID("{683386D0-F6A5-4FD4-92D1-44448645572C}");
inline constexpr RKGUID IID_IRKGfxBrushTexture = RKMakeGUID("{501B0D24-F419-4B2D-A2AA-A734613475C8}");

// Mapping modes of the texture brush.
enum : int32_t {
    RK_TEXTURE_MAP_NEAREST = 0,
    RK_TEXTURE_MAP_BILINEAR = 1,
};

class IRKGfxFillTexture : public virtual IRKUnknown {
public:
    // Takes the new texture (possibly none), then lets the old one go.
    virtual void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) = 0;

protected:
    ~IRKGfxFillTexture() = default;
};

class IRKGfxBrushTexture : public virtual IRKGfxBrush {
public:
    virtual void SetMappingMode(int32_t mode) = 0;

protected:
    ~IRKGfxBrushTexture() = default;
};
