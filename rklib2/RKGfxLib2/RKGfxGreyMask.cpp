#include "rklib2/RKGfxLib2/RKGfxGreyMask.h"

#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

using namespace RKGfxBlit;

template <int Depth>
inline void Widen(const uint8_t* s, uint32_t& r, uint32_t& g, uint32_t& b)
{
    uint32_t P = Load<Depth>(s);
    if constexpr (Depth == 15) {
        r = (P & 0x7C00) >> 7;
        g = (P & 0x03E0) >> 2;
        b = (P & 0x001F) << 3;
    } else if constexpr (Depth == 16) {
        r = (P >> 11) << 3;
        g = (P & 0x07E0) >> 3;
        b = (P & 0x001F) << 3;
    } else {
        b = s[0];
        g = s[1];
        r = s[2];
    }
}

template <int Depth, bool WithAlpha, bool Pairs>
void Grey(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    // A source of another depth or a destination that is no 8-bit plane is not converted.
    if (!p || !p->source || !p->destination || p->source->format.GetDepth() != Depth ||
        p->destination->format.bitsPerPixel != 8 ||
        (WithAlpha && (!p->sourceAlpha || p->sourceAlpha->format.bitsPerPixel != 8)))
        return;
    ForEachRow(p, [](const Row& row) {
        auto out = [&](int32_t i, uint32_t grey) {
            row.d[i] = uint8_t(WithAlpha ? (row.sa[i] * grey) >> 8 : grey);
        };
        int32_t i = 0;
        if constexpr (Pairs) {
            for (; row.n - i > 3; i += 2) {
                for (int32_t k = i; k < i + 2; ++k) {
                    uint32_t r, g, b;
                    Widen<Depth>(row.s + k * B, r, g, b);
                    out(k, ((r + g + b) * 85) >> 8);
                }
            }
        }
        for (; i < row.n; ++i) {
            uint32_t r, g, b;
            Widen<Depth>(row.s + i * B, r, g, b);
            out(i, (r + g + b) / 3);
        }
    });
}

} // namespace

void BlitGrey15(const RKGfxBlitParams* p) { Grey<15, false, false>(p); }
void BlitGrey16(const RKGfxBlitParams* p) { Grey<16, false, false>(p); }
void BlitGrey24(const RKGfxBlitParams* p) { Grey<24, false, false>(p); }
void BlitGrey32(const RKGfxBlitParams* p) { Grey<32, false, false>(p); }
void BlitGrey24Mmx(const RKGfxBlitParams* p) { Grey<24, false, true>(p); }
void BlitGrey32Mmx(const RKGfxBlitParams* p) { Grey<32, false, true>(p); }
void BlitGreyAlpha15(const RKGfxBlitParams* p) { Grey<15, true, false>(p); }
void BlitGreyAlpha16(const RKGfxBlitParams* p) { Grey<16, true, false>(p); }
void BlitGreyAlpha24(const RKGfxBlitParams* p) { Grey<24, true, false>(p); }
void BlitGreyAlpha32(const RKGfxBlitParams* p) { Grey<32, true, false>(p); }
void BlitGreyAlpha24Mmx(const RKGfxBlitParams* p) { Grey<24, true, true>(p); }
void BlitGreyAlpha32Mmx(const RKGfxBlitParams* p) { Grey<32, true, true>(p); }

const RKGfxBlitRoutine RKGfxGreyMaskTable::kRoutines[16] = {
    BlitGrey15,      BlitGrey16,      BlitGrey24,      BlitGrey32,
    BlitGrey15,      BlitGrey16,      BlitGrey24Mmx,   BlitGrey32Mmx,
    BlitGreyAlpha15, BlitGreyAlpha16, BlitGreyAlpha24, BlitGreyAlpha32,
    BlitGreyAlpha15, BlitGreyAlpha16, BlitGreyAlpha24Mmx, BlitGreyAlpha32Mmx,
};

RKGfxBlitRoutine RKGfxGreyMaskTable::Select(int32_t depth, bool sourceHasAlpha)
{
    return Select(depth, sourceHasAlpha, RKCpuGetFeatures());
}

RKGfxBlitRoutine RKGfxGreyMaskTable::Select(int32_t depth, bool sourceHasAlpha, uint32_t features)
{
    int32_t column = RKGfxBlitTable::Column(depth);
    if (column < 0)
        return nullptr;
    return kRoutines[(sourceHasAlpha ? 8 : 0) + ((features & RK_CPU_MMX) ? 4 : 0) + column];
}

RKGfxBlitRoutine RKGfxGreyMaskTable::SelectGreyMaskRoutine(int32_t sourceDepth, int32_t destinationDepth, int32_t,
                                                           int32_t)
{
    return sourceDepth == 32 && destinationDepth == 8 ? BlitGreyAlpha32 : nullptr;
}
