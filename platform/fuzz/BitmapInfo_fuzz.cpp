// A packed DIB from outside: its header checked, then a DIB section made
// from it (small ones only: the size is the caller's to allow) and its bits
// drawn with both DIB transfers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKSysDibFormat f;
    if (!RKSysBitmap::ParseBitmapInfo(data, size, RKSYS_DIB_RGB_COLORS, &f))
        return 0;
    std::vector<uint8_t> aligned(data, data + size);
    const auto* info = reinterpret_cast<const RKSysBitmapInfo*>(aligned.data());
    const uint8_t* bits = aligned.data() + f.headerBytes;
    size_t bitsBytes = size - f.headerBytes;
    if (f.imageBytes <= (size_t{4} << 20)) {
        void* dibBits = nullptr;
        RKSysBitmap* dib = RKSysBitmap::CreateDIBSection(info, RKSYS_DIB_RGB_COLORS, &dibBits);
        if (dib) {
            RKSysDC* mem = RKSysDC::CreateCompatibleDC(nullptr);
            RKSysGdiObject* old = mem->SelectObject(dib);
            std::memcpy(dibBits, bits, std::min(bitsBytes, f.imageBytes));
            std::vector<uint32_t> px(32 * 32, 0);
            RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 32, 32, 128);
            dc->StretchBlt(0, 0, 32, 32, mem, 0, 0, f.width, f.height, RKSYS_SRCCOPY);
            mem->BitBlt(0, 0, 8, 8, dc, 0, 0, RKSYS_SRCINVERT);
            RKSysDC::DeleteDC(dc);
            mem->SelectObject(old);
            RKSysGdiObject::DeleteObject(dib);
            RKSysDC::DeleteDC(mem);
        }
    }
    std::vector<uint32_t> px(32 * 32, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 32, 32, 128);
    dc->SetDIBitsToDevice(0, 0, 32, 32, 1, 1, 0, static_cast<uint32_t>(f.height), bits, info, RKSYS_DIB_RGB_COLORS,
                          bitsBytes);
    dc->StretchDIBits(0, 0, 32, 32, 0, 0, f.width, f.height, bits, info, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY,
                      bitsBytes);
    dc->StretchDIBits(31, 0, -20, 32, 1, 2, -3, 4, bits, info, RKSYS_DIB_RGB_COLORS, 0x00E20746, bitsBytes);
    RKSysDC::DeleteDC(dc);
    return 0;
}
