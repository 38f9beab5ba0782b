// Fuzz target: the shadow, glow, blur and grey-mask pixel work with settings
// out of range (offsets, spreads, sizes, opacities, softness, mask shapes and
// levels, stretch and tile sizes) over planes of 8 to
// 32 bits, each allocated to exactly its rectangle (pitches past 32 KB too),
// on both routine forms; rectangles may lie partly or wholly outside them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/RKGfxAlphaElement.h"
#include "rklib2/RKGfxObject/RKGfxBlur.h"
#include "rklib2/RKGfxObject/RKGfxGreyscaleTexture.h"
#include "rklib2/RKGfxObject/RKGfxFlare.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace EffectKernelsFuzz {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t Byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    int32_t Signed16() { return int16_t(Byte() | Byte() << 8); }
    int32_t Int32()
    {
        uint32_t v = Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24;
        return int32_t(v);
    }
};

struct Buffer {
    Buffer(int32_t bits, const RKRect& r, bool rgb565, Reader& in)
    {
        RKGfxPixelFormat f;
        f.SetDepth(bits, rgb565);
        const int32_t pitch = r.Width() * (bits / 8);
        bytes.resize(size_t(pitch) * size_t(r.Height()));
        for (size_t i = 0; i < bytes.size() && i < 64; ++i)
            bytes[i] = uint8_t(in.Byte());
        for (size_t i = 64; i < bytes.size(); ++i)
            bytes[i] = bytes[i % 64];
        buffer = RKGfxPixelBuffer(f, r, pitch, bytes.empty() ? nullptr : bytes.data());
    }
    std::vector<uint8_t> bytes;
    RKGfxPixelBuffer buffer;
};

RKRect Rect(Reader& in)
{
    const int32_t l = in.Signed16() % 64, t = in.Signed16() % 64;
    return RKRect(l, t, l + int32_t(in.Byte() % 80), t + int32_t(in.Byte() % 40));
}

void Run(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint32_t saved = RKCpuGetFeatures();
    if (in.Byte() & 1)
        RKCpuSetFeatures(RK_CPU_MMX);
    else
        RKCpuClearFeatures(RK_CPU_MMX);
    static const int32_t kDepths[] = {8, 15, 16, 24, 32};
    const int32_t depth = kDepths[in.Byte() % 5];
    const int32_t bits = depth == 15 ? 16 : depth;
    // A wide plane: one row past 32 KB.
    RKRect area(0, 0, 1 + int32_t(in.Byte() % 72), 1 + int32_t(in.Byte() % 36));
    if (in.Byte() == 0xFF)
        area = RKRect(0, 0, 8300, 2);
    Buffer pixels(bits, area, depth == 16, in);
    RKRect alphaArea = area;
    if (in.Byte() & 1)
        alphaArea.Inflate(-int32_t(in.Byte() % 4), -int32_t(in.Byte() % 4));
    Buffer alpha(8, alphaArea.IsEmpty() ? area : alphaArea, false, in);
    Buffer mask(8, Rect(in), false, in);
    const RKPoint offset(in.Int32() % 40000, in.Int32() % 40000);
    const uint32_t colour = uint32_t(in.Int32());
    const int32_t opacity = in.Int32() % 400;
    for (int round = 0; round < 4; ++round) {
        const RKRect r = Rect(in);
        switch (in.Byte() % 10) {
        case 0: RKShadowComposite::HardOpaque(&pixels.buffer, &alpha.buffer, r, offset, colour, Rect(in)); break;
        case 1:
            RKShadowComposite::HardTranslucent(&pixels.buffer, &alpha.buffer, r, offset, colour, Rect(in), opacity);
            break;
        case 2: RKShadowComposite::SoftOpaque(&mask.buffer, &pixels.buffer, &alpha.buffer, r, colour, offset); break;
        case 3:
            RKShadowComposite::SoftTranslucent(&mask.buffer, &pixels.buffer, &alpha.buffer, r, colour, offset,
                                               opacity);
            break;
        case 4:
            RKShadowBlur(&alpha.buffer, &alpha.buffer, &mask.buffer, r, Rect(in), RKShadowKernelFor(in.Int32()),
                         offset);
            break;
        case 5: {
            RKRect grown = r;
            grown.Inflate(int32_t(in.Byte() % 8), int32_t(in.Byte() % 8));
            RKGfxFlare::Dilate(&alpha.buffer, &mask.buffer, r, grown, in.Int32() % 300, in.Int32() % 300,
                               in.Int32() % 300);
            break;
        }
        case 7: RKGfxGreyscaleTextureResource::Stretch(alpha.buffer, mask.buffer); break;
        case 8: RKGfxGreyscaleTextureResource::Tile(mask.buffer, alpha.buffer); break;
        case 9:
            if (!mask.bytes.empty())
                RKGfxAlphaElement::Generate(int32_t(in.Byte() % 9) - 1, in.Int32(), in.Int32(), r, mask.buffer.rect,
                                            mask.bytes.data(), mask.buffer.GetPitch());
            break;
        default:
            RKGfxBlur::Filter(&pixels.buffer, (in.Byte() & 1) ? &alpha.buffer : nullptr, r, in.Int32() % 600,
                              in.Int32() % 600, in.Int32() % 5);
            break;
        }
    }
    RKCpuClearFeatures(RK_CPU_ALL_FEATURES);
    RKCpuSetFeatures(saved);
}

} // namespace EffectKernelsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EffectKernelsFuzz::Run(data, size);
    return 0;
}
