// Fuzz target: printer action values (margins, resolutions, sizes, flags)
// through the printable area, the raster step and the placement.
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
    return 0;
}
