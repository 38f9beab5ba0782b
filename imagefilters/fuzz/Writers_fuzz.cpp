// Packed bitmaps of any content (their header against the block's real
// size) through the writers, and what they write back through the readers.
// The first byte picks the writer: bits 0-2 the format and depth, bit 4 run
// length (TGA) or baseline (JPEG), bits 5-7 the JPEG compression / 32.
#include "imagefilters/ImageFilters.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"

namespace {

// Rows of 8- and 24-bit bitmaps come back unchanged from PCX and TGA.
void CheckSameRows(RKSysHGLOBAL source, RKSysHGLOBAL back)
{
    auto* a = static_cast<const uint8_t*>(RKSysGlobalLock(source));
    auto* b = static_cast<const uint8_t*>(RKSysGlobalLock(back));
    RKSysBitmapInfoHeader ha, hb;
    std::memcpy(&ha, a, 40);
    std::memcpy(&hb, b, 40);
    if (hb.biWidth != ha.biWidth || hb.biHeight != (ha.biHeight < 0 ? -ha.biHeight : ha.biHeight) ||
        hb.biBitCount != ha.biBitCount)
        __builtin_trap();
    uint64_t colours = ha.biClrUsed ? ha.biClrUsed : (ha.biBitCount <= 8 ? 256u : 0u);
    size_t stride = ((size_t(ha.biWidth) * ha.biBitCount + 31) / 32) * 4;
    size_t height = static_cast<size_t>(hb.biHeight);
    const uint8_t* rowsA = a + ha.biSize + colours * 4;
    const uint8_t* rowsB = b + 40 + (hb.biBitCount == 8 ? 1024 : 0);
    for (size_t y = 0; y < height; ++y) {
        size_t storedA = ha.biHeight < 0 ? height - 1 - y : y;
        if (std::memcmp(rowsA + storedA * stride, rowsB + y * stride, size_t(ha.biWidth) * ha.biBitCount / 8) != 0)
            __builtin_trap();
    }
    RKSysGlobalUnlock(source);
    RKSysGlobalUnlock(back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string& folder = FilterFuzz::Folder();
    (void)folder;
    std::string out = FilterFuzz::PathOf("out.bin");
    uint8_t selector = data[0];
    RKSysHGLOBAL source = RKSysGlobalAlloc(RK_GHND, size - 1);
    if (!source)
        return 0;
    std::memcpy(RKSysGlobalLock(source), data + 1, size - 1);
    RKSysGlobalUnlock(source);
    size_t blocks = RKSysGlobalCount();
    RKSysHGLOBAL back = nullptr;
    uint16_t code;
    uint16_t readCode = kFilterOk;
    bool compareRows = false;
    RKSysBitmapInfoHeader header{};
    if (size - 1 >= 40)
        std::memcpy(&header, data + 1, 40);
    switch (selector & 7) {
    case 0: case 1: case 2: case 3:
        code = FilterExportPcx(nullptr, 0, out.c_str(), source, 5, 72);
        if (code == kFilterOk) {
            readCode = FilterImportPcx(nullptr, 0, out.c_str(), &back);
            compareRows = header.biBitCount == 8 || header.biBitCount == 24;
        }
        break;
    case 4: case 5: case 6: {
        uint8_t depth = (selector & 7) == 4 ? 8 : (selector & 7) == 5 ? 24 : 16;
        code = FilterExportTga(nullptr, 0, out.c_str(), source, depth, selector & 0x10);
        if (code == kFilterOk) {
            readCode = FilterImportTga(nullptr, 0, out.c_str(), &back, nullptr);
            int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
            if (header.biWidth < 2 || height < 2) {
                if (readCode != 317) // the reader's own lower bound
                    __builtin_trap();
                readCode = kFilterOk;
            } else {
                compareRows = depth != 16;
            }
        }
        break;
    }
    default:
        code = FilterExportJpeg(nullptr, 0, out.c_str(), source, selector & 0x10, (selector >> 5) * 32, 96);
        if (code == kFilterOk)
            readCode = FilterImportJpeg(nullptr, 0, out.c_str(), &back);
        break;
    }
    if (code == kFilterOk && readCode != kFilterOk)
        __builtin_trap(); // a written file must read back
    if (back) {
        FilterFuzz::CheckDib(back);
        if (compareRows)
            CheckSameRows(source, back);
        RKSysGlobalFree(back);
    }
    if (RKSysGlobalCount() != blocks)
        __builtin_trap();
    RKSysGlobalFree(source);
    std::remove(out.c_str());
    return 0;
}
