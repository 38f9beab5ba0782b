#pragma once
// The drawable that shows a vector-animation movie player's frames, and
// what it needs of the player: the player's drawing side, which the player
// answers beside its own interface.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class RKGfxDrawRequest;
class RKGfxRegion;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKGfxVectorAnim = RKMakeGUID("{9A742C27-A6F8-4E81-BD9F-6003352D6CCC}");
inline constexpr RKGUID IID_IRKGfxVectorAnimPlayer = RKMakeGUID("{7C3E9B14-2F6A-4D58-B0E1-94A7C2D6F385}");

class IRKGfxVectorAnim : public virtual IRKUnknown {
public:
    // The movie player (an IRKVAMoviePlayer); null for none.
    virtual void SetMovie(IRKUnknown* player) = 0;
    // Parts of the picture changed, in movie coordinates.
    virtual void InvalidateRegion(const RKGfxRegion& region) = 0;
    virtual void SetContained(bool contained) = 0;

protected:
    ~IRKGfxVectorAnim() = default;
};

// The movie player as the drawable uses it.
class IRKGfxVectorAnimPlayer : public virtual IRKUnknown {
public:
    // The drawable the player reports its changes to (null: none).
    virtual void SetView(IRKGfxVectorAnim* view) = 0;
    // Stops and drops what the player holds, its view included.
    virtual void Close() = 0;
    // The current movie's frame rectangle; false without a movie.
    virtual bool GetFrameRect(RKRect& out) = 0;
    // The extent of what the player draws, in movie coordinates.
    virtual void GetBounds(RKFloatRect& out) = 0;
    // The current frame through the chain (movie to target coordinates).
    virtual void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request) = 0;

protected:
    ~IRKGfxVectorAnimPlayer() = default;
};
