#pragma once
// The bump-map fill's own operations: its height map and strength.
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"

inline constexpr RKGUID IID_IRKGfxFillBumpMap = RKMakeGUID("{DEB167BD-704C-43A5-91CD-42FB721E7B0B}");
inline constexpr RKGUID IID_IRKGfxBrushBumpMap = RKMakeGUID("{E841B1AD-0EF0-44A7-864D-959BC4E0C303}");

class IRKGfxFillBumpMap : public virtual IRKUnknown {
public:
    // The 8-bit height map: 128 is neutral.
    virtual void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) = 0;
    virtual void SetStrength(const float& strength) = 0;

protected:
    ~IRKGfxFillBumpMap() = default;
};
