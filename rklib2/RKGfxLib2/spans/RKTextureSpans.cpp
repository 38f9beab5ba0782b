#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"

#include <initializer_list>

#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"

namespace RKTextureSpansDetail {

template <bool Copy, bool Translucent, int Kind, int Depth>
RKGfxSpanRoutine ByPath(int path)
{
    if constexpr (Copy) {
        switch (path) {
        case RK_SPAN_PATH_PLAIN:
            return &RKSpanCopyWalk<Depth, Kind, Translucent, RK_SPAN_PATH_PLAIN>;
        case RK_SPAN_PATH_MMX:
            return &RKSpanCopyWalk<Depth, Kind, Translucent, RK_SPAN_PATH_MMX>;
        case RK_SPAN_PATH_3DNOW:
            return &RKSpanCopyWalk<Depth, Kind, Translucent, RK_SPAN_PATH_3DNOW>;
        case RK_SPAN_PATH_SSE:
            return &RKSpanCopyWalk<Depth, Kind, Translucent, RK_SPAN_PATH_SSE>;
        default:
            return nullptr;
        }
    } else {
        switch (path) {
        case RK_SPAN_PATH_PLAIN:
            return &RKSpanNearestWalk<Depth, Kind, Translucent, RK_SPAN_PATH_PLAIN>;
        case RK_SPAN_PATH_MMX:
            return &RKSpanNearestWalk<Depth, Kind, Translucent, RK_SPAN_PATH_MMX>;
        case RK_SPAN_PATH_3DNOW:
            return &RKSpanNearestWalk<Depth, Kind, Translucent, RK_SPAN_PATH_3DNOW>;
        case RK_SPAN_PATH_SSE:
            return &RKSpanNearestWalk<Depth, Kind, Translucent, RK_SPAN_PATH_SSE>;
        default:
            return nullptr;
        }
    }
}

template <bool Copy, bool Translucent, int Kind>
RKGfxSpanRoutine ByDepth(int path, int depth)
{
    switch (depth) {
    case 15:
        return ByPath<Copy, Translucent, Kind, 15>(path);
    case 16:
        return ByPath<Copy, Translucent, Kind, 16>(path);
    case 24:
        return ByPath<Copy, Translucent, Kind, 24>(path);
    case 32:
        return ByPath<Copy, Translucent, Kind, 32>(path);
    default:
        return nullptr;
    }
}

// [translucent][alpha kind][depth column][variant]
#define RK_MEMBERS(P, K, D)                                                                                          \
    {P##_A##K##_##D, P##_A##K##_##D##_MMX, P##_A##K##_##D##_3DNow, P##_A##K##_##D##_SSE, nullptr}
#define RK_MEMBERS_E(P, K, D)                                                                                        \
    {P##_A##K##_##D, P##_A##K##_##D##_MMX, P##_A##K##_##D##_3DNow, P##_A##K##_##D##_SSE, P##_A##K##_##D##_Empty}
#define RK_KIND(M, P, K) {M(P, K, 15), M(P, K, 16), M(P, K, 24), M(P, K, 32)}
const RKGfxSpanRoutine kBilinear[2][4][4][5] = {
    {RK_KIND(RK_MEMBERS_E, RKSpanBilinear, 0), RK_KIND(RK_MEMBERS_E, RKSpanBilinear, 1),
     RK_KIND(RK_MEMBERS_E, RKSpanBilinear, 2), RK_KIND(RK_MEMBERS_E, RKSpanBilinear, 3)},
    {RK_KIND(RK_MEMBERS, RKSpanBilinearTranslucent, 0), RK_KIND(RK_MEMBERS_E, RKSpanBilinearTranslucent, 1),
     RK_KIND(RK_MEMBERS, RKSpanBilinearTranslucent, 2), RK_KIND(RK_MEMBERS_E, RKSpanBilinearTranslucent, 3)},
};
#undef RK_KIND
#undef RK_MEMBERS_E
#undef RK_MEMBERS

} // namespace RKTextureSpansDetail

RKGfxSpanRoutine RKTextureSpans::BilinearMember(int variant, bool translucent, int alphaKind, int depth)
{
    using namespace RKTextureSpansDetail;
    if (alphaKind == 4)
        alphaKind = 3;
    const int column = RKGfxBlitTable::Column(depth);
    if (variant < 0 || variant > 4 || alphaKind < 0 || alphaKind > 3 || column < 0)
        return nullptr;
    return kBilinear[translucent ? 1 : 0][alphaKind][column][variant];
}

RKGfxSpanRoutine RKTextureSpans::Routine(int path, int family, int alphaKind, int depth)
{
    using namespace RKTextureSpansDetail;
    if (alphaKind == 4)
        alphaKind = 3; // the second form holds the same routines
    if (family == RK_TEXTURE_NEAREST) {
        switch (alphaKind) {
        case 0:
            return ByDepth<false, false, 0>(path, depth);
        case 1:
            return ByDepth<false, false, 1>(path, depth);
        case 2:
            return ByDepth<false, false, 2>(path, depth);
        case 3:
            return ByDepth<false, false, 3>(path, depth);
        default:
            return nullptr;
        }
    }
    if (family == RK_TEXTURE_NEAREST_TRANSLUCENT) {
        switch (alphaKind) {
        case 0:
            return ByDepth<false, true, 0>(path, depth);
        case 1:
            return ByDepth<false, true, 1>(path, depth);
        case 2:
            return ByDepth<false, true, 2>(path, depth);
        case 3:
            return ByDepth<false, true, 3>(path, depth);
        default:
            return nullptr;
        }
    }
    if (family == RK_TEXTURE_COPY) {
        switch (alphaKind) {
        case 0:
            return ByDepth<true, false, 0>(path, depth);
        case 1:
            return ByDepth<true, false, 1>(path, depth);
        case 2:
            return ByDepth<true, false, 2>(path, depth);
        case 3:
            return ByDepth<true, false, 3>(path, depth);
        default:
            return nullptr;
        }
    }
    if (family == RK_TEXTURE_COPY_TRANSLUCENT) {
        switch (alphaKind) {
        case 0:
            return ByDepth<true, true, 0>(path, depth);
        case 1:
            return ByDepth<true, true, 1>(path, depth);
        case 2:
            return ByDepth<true, true, 2>(path, depth);
        case 3:
            return ByDepth<true, true, 3>(path, depth);
        default:
            return nullptr;
        }
    }
    if (family == RK_TEXTURE_BILINEAR)
        return path >= 0 && path <= 3 ? BilinearMember(0, false, alphaKind, depth) : nullptr;
    return nullptr;
}

void RKTextureSpans::Register()
{
    static const int depths[4] = {15, 16, 24, 32};
    for (int path = 0; path < 4; ++path)
        for (int family = RK_TEXTURE_NEAREST; family <= RK_TEXTURE_COPY_TRANSLUCENT; ++family)
            for (int kind = 0; kind < 4; ++kind)
                for (int column = 0; column < 4; ++column)
                    if (RKGfxSpanRoutine r = Routine(path, family, kind, depths[column]))
                        RKGfxSpanSelectors::RegisterTextureRoutine(path, family, kind, column, r);
    // One bilinear sub-table serves every processor row.
    for (int kind = 0; kind < 4; ++kind)
        for (int column = 0; column < 4; ++column)
            RKGfxSpanSelectors::RegisterTextureRoutine(0, RK_TEXTURE_BILINEAR, kind, column,
                                                       BilinearMember(0, false, kind, depths[column]));
    const RKGfxSpanRoutine effects[4] = {RKSpanAlphaEffect, RKSpanAlphaEffect_MMX, RKSpanAlphaEffect_3DNow,
                                         RKSpanAlphaEffect_SSE};
    const RKGfxSpanRoutine bumps[4] = {RKSpanBumpMap_15, RKSpanBumpMap_16, RKSpanBumpMap_24, RKSpanBumpMap_32};
    for (int i = 0; i < 4; ++i) {
        RKGfxSpanSelectors::RegisterAlphaEffectRoutine(i, effects[i]);
        RKGfxSpanSelectors::RegisterBumpRoutine(i, bumps[i]);
    }
}
