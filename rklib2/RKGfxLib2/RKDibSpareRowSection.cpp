#include "rklib2/RKGfxLib2/RKDibSpareRowSection.h"

#include "platform/RKSysBitmap.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

RKSysBitmap* RKCreateSpareRowSection(RKSysBitmapInfo* header, uint8_t*& bits)
{
    bits = nullptr;
    int32_t& height = header->bmiHeader.biHeight;
    const int32_t rows = height;
    height = rows - 1; // top-down: one row more
    void* made = nullptr;
    RKSysBitmap* bitmap = RKSysBitmap::CreateDIBSection(header, RKSYS_DIB_RGB_COLORS, &made);
    height = rows;
    if (bitmap && made) {
        bits = static_cast<uint8_t*>(made);
        return bitmap;
    }
    if (bitmap)
        RKSysGdiObject::DeleteObject(bitmap);
    return nullptr;
}
