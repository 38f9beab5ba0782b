#pragma once
// Uncovers the incoming picture one jigsaw piece at a time: the area is cut
// into a grid whose inner edges carry random rounded tabs, and the pieces
// are revealed into the mask in one of eleven orders.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"
#include "transitions/RKTransitionGridWalk.h"

class RKJigsawTransitionBlock : public virtual RKMaskedRevealTransitionBlock,
                                public virtual IRKJigsawTransitionBlock {
public:
    // Grids of more pieces than this reveal nothing.
    static constexpr int64_t kMaxPieces = int64_t(1) << 20;
    // Areas wider or taller than this reveal nothing.
    static constexpr int64_t kMaxSide = int64_t(1) << 24;
    // Pieces of more pixels than this are revealed without tabs: their
    // stencils are a piece in size and the scratch four pieces.
    static constexpr int64_t kMaxTabbedPiece = int64_t(1) << 22;

    ~RKJigsawTransitionBlock() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;

    void SetGrid(int32_t columns, int32_t rows) override
    {
        m_columns = columns;
        m_rows = rows;
    }
    void SetOrder(const int32_t* order) override
    {
        if (order)
            m_order = *order;
    }

    // For tests: the pieces in the order they were revealed, the sizes, and
    // one piece ORed into a plane over the area.
    const std::vector<int32_t>& GetRevealOrder() const { return m_revealOrder; }
    int32_t GetPieceCount() const { return m_pieceCount; }
    int32_t GetPieceWidth() const { return m_pieceWidth; }
    int32_t GetPieceHeight() const { return m_pieceHeight; }
    RKRect GetPieceRect(int32_t column, int32_t row) const;
    void DrawPiece(int32_t column, int32_t row, IRKAlphaSurface* plane);

protected:
    RKRect MaskPlaneRect(const RKRect& oldRect, const RKRect& newRect) const override
    {
        return ShownPart(oldRect, newRect);
    }

private:
    void PlaceCursor();
    void Advance();
    void DrawStencils();
    void DrawPlainPiece(int32_t column, int32_t row, IRKAlphaSurface* plane);
    bool RightHasTab(int32_t column, int32_t row) const;
    bool BottomHasTab(int32_t column, int32_t row) const;
    void ReleaseSurfaces();

    int32_t m_columns = 0, m_rows = 0;
    int32_t m_order = 0;
    int32_t m_piecesRevealed = 0;
    int32_t m_pieceCount = 0;
    RKTransitionGridWalk m_walk;
    std::vector<int32_t> m_taken;
    // Untaken pieces counted in a binary indexed tree, so that the random
    // order finds its b-th untaken piece without walking every flag.
    std::vector<int32_t> m_untaken;
    int32_t m_pieceWidth = 0, m_pieceHeight = 0;
    int32_t m_halfWidth = 0, m_halfHeight = 0;
    bool m_plain = false;
    std::vector<uint32_t> m_tabWords;
    RKInterfacePtr<IRKAlphaSurface> m_horizontalStencil;
    RKInterfacePtr<IRKAlphaSurface> m_verticalStencil;
    RKInterfacePtr<IRKAlphaSurface> m_scratch;
    std::vector<int32_t> m_revealOrder;
};

IRKUnknown* RKCreateJigsawTransitionBlock(void*);
