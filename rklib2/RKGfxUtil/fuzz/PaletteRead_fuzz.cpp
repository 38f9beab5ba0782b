// Fuzz target: any bytes read as a palette file (RIFF or JASC-PAL text), and
// a valid palette's tables and ditherer used.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rklib2/RKGfxUtil/RKPalette.h"
#include "rklib2/RKGfxUtil/RKPaletteDitherer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/rk-palette-fuzz-" + std::to_string(getpid()) + ".PAL";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    RKPalette palette(path.c_str());
    if (palette.IsValid()) {
        if (palette.GetCount() < 0 || palette.GetCount() > 256)
            std::abort();
        const RKSysPaletteEntry* e = palette.GetPaletteEntries();
        if (palette.GetCount() > 0 && !e)
            std::abort();
        int32_t nearest = palette.FindNearest(0x808080);
        if (nearest >= palette.GetCount())
            std::abort();
        if (palette.GetCount() > 0) {
            palette.LookupIndex(0xFFFFFF);
            // Two pixels through the ditherer.
            uint8_t src[40 + 8] = {}, dst[40 + 1024 + 4] = {};
            auto* sh = reinterpret_cast<RKSysBitmapInfoHeader*>(src);
            sh->biSize = 40;
            sh->biWidth = 2;
            sh->biHeight = 1;
            sh->biPlanes = 1;
            sh->biBitCount = 24;
            auto* dh = reinterpret_cast<RKSysBitmapInfoHeader*>(dst);
            *dh = *sh;
            dh->biBitCount = 8;
            for (int i = 0; i < 6; ++i)
                src[40 + i] = static_cast<uint8_t>(size > size_t(i) ? data[i] : i * 40);
            palette.GetDitherer()->DitherToPalette(reinterpret_cast<RKSysBitmapInfo*>(src),
                                                   reinterpret_cast<RKSysBitmapInfo*>(dst));
        }
    }
    std::remove(path.c_str());
    return 0;
}
