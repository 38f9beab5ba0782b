#pragma once
// A vector-animation movie as a layer of an object's look: the player's
// frame scaled to the width of the area, its origin on the area's centre;
// draws are handed to the player, its change reports become repaints.
#include "rklib2/RKGfxObject/IRKGfxVectorAnim.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

class RKGfxVectorAnim : public RKGfxObject, public virtual IRKGfxVectorAnim {
public:
    RKGfxVectorAnim() = default;
    ~RKGfxVectorAnim() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) override;
    void Close() override;

    void SetMovie(IRKUnknown* player) override;
    void InvalidateRegion(const RKGfxRegion& region) override;
    void SetContained(bool contained) override { m_contained = contained; }

    void GetBounds(RKRect& out) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    // Movie coordinates to the drawable's: false without a movie (or a
    // frame without width).
    bool FrameMapping(RKMatrix4x4& out);
    bool IsContained() const { return m_contained; }
    IRKGfxVectorAnimPlayer* GetPlayer() const { return m_movie.Get(); }

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;

private:
    void Register();

    RKInterfacePtr<IRKGfxVectorAnimPlayer> m_movie;
    bool m_contained = true;
};

IRKUnknown* RKCreateGfxVectorAnim(void* argument);
