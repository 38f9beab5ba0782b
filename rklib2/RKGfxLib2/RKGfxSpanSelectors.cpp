#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"

#include <atomic>

#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKGfxSpanSelectorsDetail {

// Routines are registered at start-up and read while drawing on any thread.
using Slot = std::atomic<RKGfxSpanRoutine>;
Slot g_texture[4][4][4][4];    // row, family p0-p3, alpha kind 0-3, column
Slot g_bilinear[4][4];         // alpha kind 0-3, column
Slot g_gradient[2][9][2][4];   // translucent, shape, writes alpha, column
Slot g_alphaEffect[4];         // row
Slot g_bump[4];                // format

} // namespace RKGfxSpanSelectorsDetail

using namespace RKGfxSpanSelectorsDetail;

bool RKGfxSpanSelectors::RegisterTextureRoutine(int32_t row, int32_t family, int32_t alphaKind, int32_t column,
                                                RKGfxSpanRoutine routine)
{
    if (row < 0 || row > 3 || family < 0 || family > 4 || alphaKind < 0 || alphaKind > 3 || column < 0 ||
        column > 3)
        return false;
    if (family == RK_TEXTURE_BILINEAR)
        g_bilinear[alphaKind][column] = routine;
    else
        g_texture[row][family][alphaKind][column] = routine;
    return true;
}

bool RKGfxSpanSelectors::RegisterGradientRoutine(int32_t translucent, int32_t shape, int32_t writesAlpha,
                                                 int32_t column, RKGfxSpanRoutine routine)
{
    if (translucent < 0 || translucent > 1 || shape < 0 || shape > 8 || writesAlpha < 0 || writesAlpha > 1 ||
        column < 0 || column > 3)
        return false;
    g_gradient[translucent][shape][writesAlpha][column] = routine;
    return true;
}

bool RKGfxSpanSelectors::RegisterAlphaEffectRoutine(int32_t row, RKGfxSpanRoutine routine)
{
    if (row < 0 || row > 3)
        return false;
    g_alphaEffect[row] = routine;
    return true;
}

bool RKGfxSpanSelectors::RegisterBumpRoutine(int32_t format, RKGfxSpanRoutine routine)
{
    if (format < 0 || format > 3)
        return false;
    g_bump[format] = routine;
    return true;
}

int32_t RKGfxSpanSelectors::TextureRow(bool largeSource)
{
    if (RKCpuHasSSE() && !largeSource)
        return RK_SPAN_ROW_SSE;
    if (RKCpuHas3DNowExt() && RKCpuHasFXSR() && !largeSource)
        return RK_SPAN_ROW_3DNOW;
    if (RKCpuHasMMX())
        return RK_SPAN_ROW_MMX;
    return RK_SPAN_ROW_PLAIN;
}

int32_t RKGfxSpanSelectors::EffectRow()
{
    return TextureRow(false);
}

RKGfxSpanRoutine RKGfxSpanSelectors::SelectTexture(int32_t depth, int32_t sourceHasAlpha, int32_t destHasAlpha,
                                                   uint8_t alternative, uint8_t translucent, uint8_t oneToOne,
                                                   int32_t filter, uint8_t largeSource)
{
    int32_t row = TextureRow(largeSource != 0);
    int32_t family;
    if (oneToOne && translucent)
        family = RK_TEXTURE_COPY_TRANSLUCENT;
    else if (oneToOne)
        family = RK_TEXTURE_COPY;
    else if (translucent)
        family = RK_TEXTURE_NEAREST_TRANSLUCENT;
    else if (filter == 0)
        family = RK_TEXTURE_NEAREST;
    else if (filter == 1)
        family = RK_TEXTURE_BILINEAR;
    else
        return nullptr;
    int32_t kind;
    if (destHasAlpha)
        kind = sourceHasAlpha ? (alternative ? 4 : 3) : 2;
    else
        kind = sourceHasAlpha ? 1 : 0;
    if (kind == 4)
        kind = 3; // the alternative row holds the same routines
    int32_t column = RKGfxBlitTable::Column(depth);
    if (column < 0)
        return nullptr;
    if (family == RK_TEXTURE_BILINEAR)
        return g_bilinear[kind][column];
    return g_texture[row][family][kind][column];
}

RKGfxSpanRoutine RKGfxSpanSelectors::SelectEffect(const RKGfxSpanContext* context, const int32_t* kind)
{
    if (!kind)
        return nullptr;
    if (*kind == 1)
        return g_alphaEffect[EffectRow()];
    if (*kind != 2 || !context || !context->destBits)
        return nullptr;
    switch (context->destBits->BitsPerPixel()) {
    case 16:
        return g_bump[context->destBits->format.greenMask == 0x7E0 ? 1 : 0];
    case 24:
        return g_bump[2];
    case 32:
        return g_bump[3];
    default:
        return nullptr;
    }
}

RKGfxSpanRoutine RKGfxSpanSelectors::SelectGradient(int32_t depth, int32_t shape, uint8_t writesAlpha,
                                                    uint8_t translucent)
{
    // No gradient routine writes 8-bit or other layouts.
    int32_t column = RKGfxBlitTable::Column(depth);
    if (column < 0 || shape < 0 || shape > 8)
        return nullptr;
    return g_gradient[translucent ? 1 : 0][shape][writesAlpha ? 1 : 0][column];
}
