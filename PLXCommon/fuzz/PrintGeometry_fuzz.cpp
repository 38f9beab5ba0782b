// Fuzz target: printer action values (margins, resolutions, sizes, flags)
// through the printable area, the raster step and the placement, and a
// picture's place on the paper and its bands.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PLXCommon/Printing/PLXPrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    struct Input {
        float margins[4];
        int32_t dpiX, dpiY, horzRes, vertRes, setting, contentW, contentH, screenX, screenY;
        uint32_t flags;
    } in;
    if (size < sizeof in)
        return 0;
    std::memcpy(&in, data, sizeof in);
    const RKRect area = PLXPrinter::PrintableArea(in.dpiX, in.dpiY, in.horzRes, in.vertRes, in.margins);
    if (PLXPrinter::Step(in.setting, in.dpiY) < 1)
        std::abort();
    const RKRect placed = PLXPrinter::Place(in.flags, area, in.contentW, in.contentH, in.screenX, in.screenY,
                                            in.dpiX, in.dpiY);
    // Fitted content never leaves the area.
    if ((in.flags & PLXPrinter::kFit) && placed.Width() > 0 && area.Width() > 0 && area.Height() > 0 &&
        (placed.left < area.left || placed.right > area.right || placed.top < area.top || placed.bottom > area.bottom))
        std::abort();
    // The picture path: placed on the paper, bands in order inside the height.
    struct Bands {
        int32_t width, height, rows, bandHeight;
    } b{};
    if (size >= sizeof in + sizeof b) {
        std::memcpy(&b, data + sizeof in, sizeof b);
        const RKRect paper = PLXPrinter::BitmapPlace(b.width, b.height, in.screenX, in.screenY, in.dpiX, in.dpiY,
                                                     in.horzRes, in.vertRes);
        if (b.width > 0 && b.height > 0 && in.horzRes > 0 && in.vertRes > 0 &&
            (paper.left < 0 || paper.top < 0 || paper.right > in.horzRes || paper.bottom > in.vertRes))
            std::abort();
        if (b.rows > 0 && b.bandHeight >= 0) {
            int32_t previous = 0;
            const int32_t rows = b.rows > 4096 ? 4096 : b.rows;
            for (int32_t k = 0; k <= rows; ++k) {
                const int32_t edge = PLXPrinter::BandEdge(k, b.rows, b.bandHeight);
                if (edge < previous || edge > b.bandHeight)
                    std::abort();
                previous = edge;
            }
        }
    }
    return 0;
}
