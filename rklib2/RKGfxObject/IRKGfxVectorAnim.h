#pragma once
// The drawable that shows a vector-animation movie player's frames.
#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKVAMoviePlayer;
class RKGfxRegion;

inline constexpr RKGUID IID_IRKGfxVectorAnim = RKMakeGUID("{9A742C27-A6F8-4E81-BD9F-6003352D6CCC}");

class IRKGfxVectorAnim : public virtual IRKUnknown {
public:
    virtual void SetMovie(IRKVAMoviePlayer* player) = 0;
    // Parts of the picture changed, in movie coordinates.
    virtual void InvalidateRegion(const RKGfxRegion& region) = 0;
    virtual void SetContained(bool contained) = 0;

protected:
    ~IRKGfxVectorAnim() = default;
};
