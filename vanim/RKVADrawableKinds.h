#pragma once
// Shared by the drawable kinds: the full chain of a draw (the parent chain,
// then the local one) and the draw state of its data.
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "vanim/RKGfxPolygonDrawData.h"

inline RKGfxTransformChain RKVAFullChain(const RKGfxTransformChain* local, const RKGfxTransformChain* parent)
{
    RKGfxTransformChain chain = parent ? *parent : (local ? *local : RKGfxTransformChain());
    if (parent && local)
        chain.Append(*local);
    return chain;
}

inline const RKGfxDrawRequest* RKVADrawState(const RKGfxPolygonDrawData* data)
{
    return data ? &data->drawState : nullptr;
}
