#pragma once
// A snapshot of a run's style that measures and renders single glyphs (the
// animated letters draw each glyph on its own through it).
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKAlphaSurface;
class IRKTextFont;
class IRKTextItem2;
class RKMatrix4x4;

inline constexpr RKGUID IID_IRKTextStyle2 = RKMakeGUID("{4B0E2747-C111-4DAC-A268-CCB6DD97AD23}");
inline constexpr RKGUID IID_IRKTextStyle2Access = RKMakeGUID("{B22F6910-BA95-41F5-B490-9A359D3C6891}");

class IRKTextStyle2 : public virtual IRKUnknown {
public:
    // Takes the run's font, sizes, style flags, resolution, render quality
    // and transform; nothing from a run of another kind.
    virtual void CopyFrom(IRKTextItem2* item) = 0;
    // Fills the surface's rectangle with 255 and draws the glyph there under
    // the matrix, its box centre moved by c.
    virtual void RenderGlyph(RKInterfacePtr<IRKAlphaSurface> surface, const uint16_t* code, const RKMatrix4x4* matrix,
                             const RKFloatPoint* centre) = 0;
    // The box a rendered glyph can cover; unchanged without a glyph.
    virtual void GetGlyphBox(const uint16_t* code, RKFloatRect& out) = 0;

protected:
    ~IRKTextStyle2() = default;
};

class IRKTextStyle2Access : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKTextFont> GetFont() = 0;
    virtual void GetStyleFlags(uint8_t* bold, uint8_t* italic, uint8_t* outline, int16_t* baselineMode) = 0;
    virtual float GetSize() = 0;

protected:
    ~IRKTextStyle2Access() = default;
};
