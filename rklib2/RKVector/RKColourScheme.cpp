#include "rklib2/RKVector/RKColourScheme.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

// Slightly below 1/255 and 1/60: the results depend on these exact values.
const double kK = static_cast<double>(std::bit_cast<float>(0x3B80807Fu));
const double kJ = static_cast<double>(std::bit_cast<float>(0x3C888723u));

int32_t Channel(int32_t m1, int32_t m2, int16_t h)
{
    int32_t a = h;
    if (a > 360)
        a -= 360;
    else if (a < 0)
        a += 360;
    int64_t v;
    if (a < 60)
        v = m1 + static_cast<int64_t>(std::trunc(static_cast<double>(m2 - m1) * a * kJ));
    else if (a < 180)
        v = m2;
    else if (a < 240)
        v = m1 + static_cast<int64_t>(std::trunc(static_cast<double>(m2 - m1) * (240 - a) * kJ));
    else
        v = m1;
    return static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFF);
}

} // namespace

uint32_t RKRgbToHsl(uint32_t c)
{
    const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const uint32_t l = static_cast<uint32_t>((mx + mn) >> 1);
    if (mx == mn)
        return 0xFFFFu | l << 16;
    const double diff = mx - mn, sum = mx + mn;
    double s;
    if (l < 128)
        s = std::trunc(diff / sum * 255.0);
    else
        s = std::trunc(diff * kK / (2.0 - sum * kK) * 255.0);
    const double d = static_cast<float>(mx - mn);
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h *= 60.0;
    while (h < 0.0)
        h += 360.0;
    const auto hue = static_cast<uint32_t>(std::trunc(h)) & 0xFFFF;
    const auto sat = static_cast<uint32_t>(std::clamp(s, 0.0, 255.0));
    return hue | l << 16 | sat << 24;
}

uint32_t RKHslToRgb(uint32_t hsl)
{
    const int32_t hue = static_cast<int32_t>(hsl & 0xFFFF);
    const int32_t l = static_cast<int32_t>((hsl >> 16) & 0xFF);
    const int32_t s = static_cast<int32_t>(hsl >> 24);
    if (s == 0)
        return static_cast<uint32_t>(l | l << 8 | l << 16);
    int32_t m2;
    if (l < 128)
        m2 = static_cast<int32_t>(std::trunc(l * (s * kK + 1.0)));
    else
        m2 = static_cast<int32_t>(std::trunc(l * (1.0 - s * kK) + 0.5 + s));
    const int32_t m1 = 2 * l - m2;
    const int32_t r = Channel(m1, m2, static_cast<int16_t>(hue + 120));
    const int32_t g = Channel(m1, m2, static_cast<int16_t>(hue));
    const int32_t b = Channel(m1, m2, static_cast<int16_t>(hue - 120));
    return static_cast<uint32_t>(r + g * 256 + b * 65536);
}

uint32_t RKRecolour(uint32_t colour, uint32_t paletteColour, uint32_t tag)
{
    uint32_t a = RKRgbToHsl(colour);
    const uint32_t b = RKRgbToHsl(paletteColour);
    if (tag & 1)
        a = (a & ~0xFFFFu) | (b & 0xFFFFu);
    if (tag & 2)
        a = (a & 0x00FFFFFFu) | (b & 0xFF000000u);
    if (tag & 4) {
        const int32_t l = std::clamp(static_cast<int32_t>((a >> 16) & 0xFF) + static_cast<int32_t>((b >> 16) & 0xFF) - 128,
                                     0, 255);
        a = (a & 0xFF00FFFFu) | static_cast<uint32_t>(l) << 16;
    }
    return RKHslToRgb(a);
}

void RKRecolourFill(IRKGfxFill* fill, const uint32_t* palette, int32_t count)
{
    if (!fill || !palette || count <= 0)
        return;
    auto slotOf = [count](uint32_t tag) -> int64_t {
        const int64_t slot = tag >> 4;
        return slot < count ? slot : -1;
    };
    RKInterfacePtr<IRKGfxFillColour> colour;
    if (fill->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf())) {
        const auto tag = static_cast<uint32_t>(colour->GetSchemeRef());
        if (tag != 0) {
            const int64_t slot = slotOf(tag);
            if (slot >= 0)
                colour->SetColour(RKRecolour(colour->GetColour(), palette[slot], tag));
            colour->SetSchemeRef(0);
        }
    }
    RKInterfacePtr<IRKGfxFillGraduated> graduated;
    if (fill->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) && graduated->HasSchemeRefs()) {
        const int32_t* tags = graduated->GetSchemeRefs();
        const uint32_t* colours = nullptr;
        int32_t n = 0;
        graduated->GetColours(&colours, &n);
        if (tags && colours && n > 0) {
            std::vector<uint32_t> changed(colours, colours + n);
            for (int32_t i = 0; i < n; ++i) {
                const auto tag = static_cast<uint32_t>(tags[i]);
                const int64_t slot = tag ? slotOf(tag) : -1;
                if (slot >= 0)
                    changed[static_cast<size_t>(i)] = RKRecolour(changed[static_cast<size_t>(i)], palette[slot], tag);
            }
            graduated->SetUseSchemeRefs(0);
            graduated->SetColours(changed.data(), n);
        } else {
            graduated->SetUseSchemeRefs(0);
        }
        graduated->BuildRamp();
    }
}
