#pragma once
// A block that turns the picture over like a page; it answers the simple
// and the base block interfaces too.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"

inline constexpr RKGUID IID_IRKPageCurlTransitionBlock = RKMakeGUID("{CCE193E4-2EE1-4987-8F07-51E5C0FA486F}");
inline constexpr RKGUID CLSID_RKPageCurlTransitionBlock = RKMakeGUID("{A2A43FA2-7922-4D8A-A8F3-823C31F00735}");

class IRKPageCurlTransitionBlock : public virtual IRKSimpleTransitionBlock, public virtual IRKTransitionBlock {
public:
    // A relative and an absolute radius are kept apart.
    virtual void SetRadius(const float& radius, bool relative) = 0;
    // Radians.
    virtual void SetAngle(const float& angle) = 0;
    virtual void SetShading(bool shading) = 0;

protected:
    ~IRKPageCurlTransitionBlock() = default;
};
