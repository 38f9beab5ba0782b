#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"

#include <array>
#include <utility>

#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"

namespace RKGradientSpansDetail {

constexpr int kDepths[4] = {15, 16, 24, 32};
constexpr int kPlaces = 2 * 9 * 2 * 5 * 4;

// Place I: ((translucent x 9 + shape) x 2 + alpha) x 20 + group x 4 + column.
template <int I>
constexpr RKGfxSpanRoutine At()
{
    constexpr int column = I % 4, group = (I / 4) % 5, alpha = (I / 20) % 2, shape = (I / 40) % 9, t = I / 360;
    constexpr int depth = kDepths[column];
    constexpr bool statics = t == 1 && shape >= 6 && (group == RK_GRADIENT_GROUP_STATICS || group == RK_GRADIENT_GROUP_STATICS2);
    if constexpr (group == RK_GRADIENT_GROUP_EMPTY)
        return &RKGradientSpanEmpty;
    else if constexpr (statics)
        return &RKGradientSpanWalk<shape, depth, alpha == 1, true, group == RK_GRADIENT_GROUP_STATICS ? 1 : 2>;
    else
        return &RKGradientSpanWalk<shape, depth, alpha == 1, t == 1, 0>;
}

template <size_t... I>
constexpr std::array<RKGfxSpanRoutine, sizeof...(I)> Places(std::index_sequence<I...>)
{
    return {At<int(I)>()...};
}

constexpr std::array<RKGfxSpanRoutine, kPlaces> kRoutines = Places(std::make_index_sequence<kPlaces>());

using BlockFn = RKGradientStaticBlock& (*)();

// Block I: ((shape - 6) x 2 + alpha) x 8 + (which - 1) x 4 + column.
template <int I>
constexpr BlockFn BlockAt()
{
    constexpr int column = I % 4, which = (I / 4) % 2 + 1, alpha = (I / 8) % 2, shape = I / 16 + 6;
    return &RKGradientStatics<shape, kDepths[column], alpha == 1, which>;
}

template <size_t... I>
constexpr std::array<BlockFn, sizeof...(I)> Blocks(std::index_sequence<I...>)
{
    return {BlockAt<int(I)>()...};
}

constexpr std::array<BlockFn, 48> kBlocks = Blocks(std::make_index_sequence<48>());

} // namespace RKGradientSpansDetail

RKGfxSpanRoutine RKGradientSpans::Routine(int translucent, int shape, int alpha, int group, int depth)
{
    using namespace RKGradientSpansDetail;
    const int column = RKGfxBlitTable::Column(depth);
    if (translucent < 0 || translucent > 1 || shape < 0 || shape > 8 || alpha < 0 || alpha > 1 || group < 0 ||
        group > 4 || column < 0)
        return nullptr;
    return kRoutines[size_t((((translucent * 9 + shape) * 2 + alpha) * 5 + group) * 4 + column)];
}

int RKGradientSpans::SlotIndex(int translucent, int shape, int alpha, int depth)
{
    return translucent * 72 + shape * 8 + alpha * 4 + RKGfxBlitTable::Column(depth);
}

const RKGradientStaticBlock* RKGradientSpans::StaticBlock(int shape, int alpha, int group, int depth)
{
    using namespace RKGradientSpansDetail;
    const int column = RKGfxBlitTable::Column(depth);
    if (shape < 6 || shape > 8 || alpha < 0 || alpha > 1 || column < 0 ||
        (group != RK_GRADIENT_GROUP_STATICS && group != RK_GRADIENT_GROUP_STATICS2))
        return nullptr;
    const int which = group == RK_GRADIENT_GROUP_STATICS ? 0 : 1;
    return &kBlocks[size_t(((shape - 6) * 2 + alpha) * 8 + which * 4 + column)]();
}

void RKGradientSpans::Register()
{
    for (int t = 0; t < 2; ++t)
        for (int shape = 0; shape < 9; ++shape)
            for (int alpha = 0; alpha < 2; ++alpha)
                for (int column = 0; column < 4; ++column)
                    RKGfxSpanSelectors::RegisterGradientRoutine(
                        t, shape, alpha, column,
                        Routine(t, shape, alpha, RK_GRADIENT_GROUP_LIVE, RKGradientSpansDetail::kDepths[column]));
}

int RKGradientSpans::OpaqueLinearBytes(RKGfxSpanRoutine routine, bool* alpha)
{
    using namespace RKGradientSpansDetail;
    for (int a = 0; a < 2; ++a)
        for (int column = 0; column < 4; ++column)
            if (routine && routine == Routine(0, 0, a, RK_GRADIENT_GROUP_LIVE, kDepths[column])) {
                *alpha = a != 0;
                const int depth = kDepths[column];
                return depth == 15 || depth == 16 ? 2 : depth == 24 ? 3 : 4;
            }
    return 0;
}
