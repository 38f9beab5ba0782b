#include "rklib2/RKGfxLib2/RKGfxYUV.h"

#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

using namespace RKGfxBlit;

struct RGB {
    int32_t r, g, b;
};

template <int Depth>
inline RGB Widen(const uint8_t* s)
{
    uint32_t P = Load<Depth>(s);
    if constexpr (Depth == 15)
        return {int32_t((P & 0x7C00) >> 7), int32_t((P & 0x03E0) >> 2), int32_t((P & 0x001F) << 3)};
    else if constexpr (Depth == 16)
        return {int32_t((P >> 11) << 3), int32_t((P & 0x07E0) >> 3), int32_t((P & 0x001F) << 3)};
    else
        return {s[2], s[1], s[0]};
}

// Arithmetic shifts floor toward minus infinity.
inline int32_t Y(const RGB& c) { return ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16; }
inline int32_t U(const RGB& c) { return ((112 * c.b - 38 * c.r - 74 * c.g + 128) >> 8) + 128; }
inline int32_t V(const RGB& c) { return ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128; }

inline int32_t YTerms(const RGB& c) { return 16 + ((25 * c.b) >> 8) + ((129 * c.g) >> 8) + ((66 * c.r) >> 8); }
inline int32_t UTerms(const RGB& c) { return 128 + ((112 * c.b) >> 8) + ((-74 * c.g) >> 8) + ((-38 * c.r) >> 8); }
inline int32_t VTerms(const RGB& c) { return 128 + ((-18 * c.b) >> 8) + ((-94 * c.g) >> 8) + ((112 * c.r) >> 8); }

// Byte positions of Y0, U, Y1, V in the word (Y0 and U in the first pixel's
// half for YUY2, U and Y0 for UYVY; V always in the second half).
inline void Layout(uint32_t fourCC, int& y0, int& u, int& y1, int& v)
{
    if (fourCC == RK_FOURCC_YUY2) {
        y0 = 0, u = 1, y1 = 2, v = 3;
    } else {
        u = 0, y0 = 1, v = 2, y1 = 3;
    }
}

template <int Depth, bool Terms>
void Convert(const RKGfxBlitParams* p, uint32_t fourCC)
{
    if (fourCC != RK_FOURCC_YUY2 && fourCC != RK_FOURCC_UYVY)
        return;
    if (!p || !p->source || !p->destination || p->source->format.GetDepth() != Depth ||
        p->destination->format.bitsPerPixel != 16)
        return;
    constexpr int B = Px<Depth>::bytes;
    int y0, u, y1, v;
    Layout(fourCC, y0, u, y1, v);
    const RKRect& c = p->clipRect;
    int32_t start = c.left;
    if ((c.left - p->source->rect.left) & 1)
        ++start;
    if (start >= c.right)
        return;
    int32_t dx = p->sourceRect.left - p->placeRect.left, dy = p->sourceRect.top - p->placeRect.top;
    for (int32_t yy = c.top; yy < c.bottom; ++yy) {
        const uint8_t* s = p->source->GetPixelAddress(start + dx, yy + dy);
        uint8_t* d = p->destination->GetPixelAddress(start, yy);
        for (int32_t x = start; x < c.right; x += 2, s += 2 * B, d += 4) {
            RGB a = Widen<Depth>(s);
            bool pair = x + 1 < c.right;
            // A lone last pixel stands in for its partner; the partner's half
            // of the word (its luma, and V) lies outside the clip, and V is
            // written only where that half lies inside the locked buffer.
            bool writeV = pair || x + 1 < p->destination->rect.right;
            RGB b = pair ? Widen<Depth>(s + B) : a;
            if constexpr (Terms) {
                d[y0] = uint8_t(YTerms(a));
                d[u] = uint8_t(UTerms(a));
                if (writeV)
                    d[v] = uint8_t(VTerms(a));
                if (pair)
                    d[y1] = uint8_t(YTerms(b));
            } else {
                d[y0] = uint8_t(Y(a));
                d[u] = uint8_t((U(a) + U(b)) >> 1);
                if (writeV)
                    d[v] = uint8_t((V(a) + V(b)) >> 1);
                if (pair)
                    d[y1] = uint8_t(Y(b));
            }
        }
    }
}

} // namespace

void ConvertToYUV15(const RKGfxBlitParams* p, uint32_t f) { Convert<15, false>(p, f); }
void ConvertToYUV16(const RKGfxBlitParams* p, uint32_t f) { Convert<16, false>(p, f); }
void ConvertToYUV24(const RKGfxBlitParams* p, uint32_t f) { Convert<24, false>(p, f); }
void ConvertToYUV32(const RKGfxBlitParams* p, uint32_t f) { Convert<32, false>(p, f); }
void ConvertToYUV24Mmx(const RKGfxBlitParams* p, uint32_t f) { Convert<24, true>(p, f); }
void ConvertToYUV32Mmx(const RKGfxBlitParams* p, uint32_t f) { Convert<32, true>(p, f); }

RKGfxYUVRoutine RKGfxSelectYUVRoutine(int32_t depth)
{
    return RKGfxSelectYUVRoutine(depth, RKCpuGetFeatures());
}

RKGfxYUVRoutine RKGfxSelectYUVRoutine(int32_t depth, uint32_t features)
{
    bool mmx = (features & RK_CPU_MMX) != 0;
    switch (depth) {
    case 15: return ConvertToYUV15;
    case 16: return ConvertToYUV16;
    case 24: return mmx ? ConvertToYUV24Mmx : ConvertToYUV24;
    case 32: return mmx ? ConvertToYUV32Mmx : ConvertToYUV32;
    default: return nullptr;
    }
}
