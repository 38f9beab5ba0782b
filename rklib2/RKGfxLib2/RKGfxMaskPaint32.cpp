#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"

#include <algorithm>

#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"

namespace RKGfxMaskPaint32Detail {

bool gEnabled = true;

} // namespace RKGfxMaskPaint32Detail

void RKGfxSetMaskPaint32(bool on)
{
    RKGfxMaskPaint32Detail::gEnabled = on;
}

bool RKGfxMaskPaint32Enabled()
{
    return RKGfxMaskPaint32Detail::gEnabled;
}

bool RKGfxPaintMask32(RKGfxPixelBuffer* dest, IRKAlphaSurface* mask, const RKPoint& offset, const RKGfxRegion& area,
                      uint32_t colour, bool invert)
{
    if (!dest || !mask)
        return false;
    RKRect rect = mask->GetRect();
    RKGfxSurfaceLock lock;
    lock.Lock(mask, rect, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return false;
    rect.Offset(offset.x, offset.y);
    const uint8_t flip = invert ? 255 : 0;
    for (const RKGfxRegionBand* band = area.GetFirstBand(); band; band = band->GetNext()) {
        const int32_t top = std::max(band->Top(), rect.top), bottom = std::min(band->Bottom(), rect.bottom);
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t i = 0; i < band->GetCount(); ++i) {
                const RKGfxRegionBand::Interval& v = band->GetInterval(i);
                const int32_t x0 = std::max(v.left, rect.left), x1 = std::min(v.right, rect.right);
                if (x1 > x0)
                    RKGfxCoverageRow32(dest->GetPixelAddress(x0, y),
                                       bits->GetPixelAddress(x0 - offset.x, y - offset.y), x1 - x0, colour, flip);
            }
        }
    }
    return true;
}
