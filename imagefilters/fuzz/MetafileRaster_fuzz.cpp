// Windows metafile bytes through the layer's metafile handle into the
// rasteriser, on a true-colour and on a palette screen.
#include <cstdlib>

#include "imagefilters/MetafileRaster.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"
#include "platform/RKSysMonitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first byte picks the screen and the picture's size.
    static int screenBits = 0;
    const int bits = (data[0] & 1) ? 8 : 32;
    if (bits != screenBits) {
        setenv("RK_SCREEN", bits == 8 ? "640x480x8" : "640x480x32", 1);
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
        screenBits = bits;
    }
    const int32_t width = 1 + (data[1] % 96), height = 1 + (data[2] % 96);
    const RKSysRect frame{0, 0, (data[0] & 2) ? 0 : 1000, (data[0] & 2) ? 0 : 700};
    size_t blocks = RKSysGlobalCount();
    size_t handles = RKSysGetMetaFileHandleCount();
    RKSysHMETAFILE metafile = RKSysSetMetaFileBitsEx(static_cast<uint32_t>(size - 3), data + 3);
    RKSysHGLOBAL dib = nullptr;
    uint16_t code = MetafileToBitmap(metafile, frame, width, height, &dib);
    if (code == 0) {
        FilterFuzz::CheckDib(dib);
        RKSysGlobalFree(dib);
    } else if (dib) {
        __builtin_trap();
    }
    if (metafile)
        RKSysDeleteMetaFile(metafile);
    if (RKSysGlobalCount() != blocks || RKSysGetMetaFileHandleCount() != handles)
        __builtin_trap(); // something stayed allocated
    return 0;
}
