#include "rklib2/RKGfxObject/RKGfxChequeredBackground.h"

#include <algorithm>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

void RKGfxChequeredBackground::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                        const RKRect& rect, int32_t)
{
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    const RKRect r = area.GetOuterRect();
    RKRect s;
    if (!target || !s.Intersect(rect, r) || s.IsEmpty())
        return;
    // The context paints the alpha plane too: the squares are opaque.
    RKGfxDC* dc = target->GetDC(true);
    if (!dc)
        return;
    dc->SetClipRect(s);
    // Only the squares that meet the clip are painted: the board of a huge
    // area is never walked whole, and the pixels are the same.
    const int64_t rows = r.Height() / kSquare + 1, columns = r.Width() / kSquare + 1;
    const int64_t firstRow = (int64_t(s.top) - r.top) / kSquare, firstColumn = (int64_t(s.left) - r.left) / kSquare;
    const int64_t lastRow = std::min(rows, (int64_t(s.bottom) - r.top + kSquare - 1) / kSquare);
    const int64_t lastColumn = std::min(columns, (int64_t(s.right) - r.left + kSquare - 1) / kSquare);
    // Together the squares cover all of the clip, each opaque: the mask is
    // marked once over it rather than square by square.
    dc->FillMask(s);
    // The squares never overlap: all of one colour are painted under one
    // brush and pen, then all of the other.
    std::vector<RKRect> squares;
    for (const int64_t parity : {0, 1}) {
        const uint32_t colour = parity ? kGrey : kWhite;
        dc->SetBrushColour(colour);
        dc->SetPenColour(colour);
        squares.clear();
        for (int64_t i = firstRow; i < lastRow; ++i) {
            const int32_t y = int32_t(r.top + kSquare * i);
            for (int64_t j = firstColumn + ((firstColumn + i + parity) & 1); j < lastColumn; j += 2) {
                const int32_t x = int32_t(r.left + kSquare * j);
                squares.emplace_back(x, y, x + kSquare, y + kSquare);
            }
        }
        dc->ColourRectangles(squares.data(), squares.size());
    }
    dc->ClearClip();
    target->ReleaseDC();
}

void RKGfxChequeredBackground::UpdateDrawState(RKGfxDrawContextState& state)
{
    RKGfxObjectRect area = GetArea();
    if (IRKGfxDrawContextHost* host = GetHost())
        if (RKGfxTransformChain* chain = host->GetTransformChain())
            area.Transform(*chain);
    const RKRect inner = area.GetInnerRect();
    if (!inner.IsEmpty())
        state.coverage.UnionRect(inner);
}

IRKUnknown* RKCreateGfxChequeredBackground(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxChequeredBackground);
}
