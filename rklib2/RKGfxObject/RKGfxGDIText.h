#pragma once
// One line of plain text written with the target's device context: once at
// the area's top-left corner, or tiled over the area as a staggered pattern
// (a copy centred in every cell and one on every cell corner).
#include <cstdint>
#include <string>

#include "rklib2/RKGfxObject/IRKGfxGDIText.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxGDIText : public RKGfxObject, public virtual IRKGfxGDIText {
public:
    RKGfxGDIText() = default;
    ~RKGfxGDIText() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetText(const char* text) override;
    void SetColour(int32_t colour) override;
    void SetCell(const RKRect& cell) override;
    void SetOffset(const RKPoint& offset, bool repaint) override;

    bool IsTiled() const { return m_tiled; }
    // The offset reduced to one cell (keeping its sign); none without a
    // usable cell.
    RKPoint ReducedOffset() const;

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    std::string m_text;
    int32_t m_colour = 0;
    bool m_tiled = false;
    RKRect m_cell{0, 0, -1, -1};
    RKPoint m_offset{0, 0};
};

IRKUnknown* RKCreateGfxGDIText(void* argument);
