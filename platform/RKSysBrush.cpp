#include "platform/RKSysBrush.h"

#include "platform/RKSysBitmap.h"

#include <cstring>
#include <vector>

RKSysBrush* RKSysBrush::CreateSolidBrush(RKSysColorRef colour)
{
    return new RKSysBrush(RKSYS_BS_SOLID, colour, 0);
}

RKSysBrush* RKSysBrush::CreateHatchBrush(uint32_t hatch, RKSysColorRef colour)
{
    if (hatch > RKSYS_HS_DIAGCROSS)
        return nullptr;
    return new RKSysBrush(RKSYS_BS_HATCHED, colour, hatch);
}

RKSysBrush* RKSysBrush::CreateBrushIndirect(const RKSysLogBrush& brush)
{
    switch (brush.lbStyle) {
    case RKSYS_BS_SOLID: return CreateSolidBrush(brush.lbColor);
    case RKSYS_BS_NULL: return new RKSysBrush(RKSYS_BS_NULL, 0, 0);
    case RKSYS_BS_HATCHED: return CreateHatchBrush(brush.lbHatch, brush.lbColor);
    default: return nullptr;
    }
}

RKSysBrush* RKSysBrush::CreatePatternBrush(const RKSysBitmap* bitmap)
{
    if (!bitmap || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1)
        return nullptr;
    auto* brush = new RKSysBrush(RKSYS_BS_PATTERN, 0, 0);
    brush->m_monoPattern = bitmap->IsMonoDDB();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int bx = x % bitmap->GetWidth(), by = y % bitmap->GetHeight();
            uint32_t raw = bitmap->GetRaw(bx, by);
            brush->m_monoBits[y * 8 + x] = raw ? 0 : 1; // bit 0 draws in the text colour
            brush->m_pattern[y * 8 + x] = bitmap->RawToColour(raw);
        }
    }
    return brush;
}

RKSysBrush* RKSysBrush::CreateDIBPatternBrushPt(const void* packed, size_t bytes, uint32_t usage, bool monoColours)
{
    RKSysDibFormat f;
    if (!packed || !RKSysBitmap::ParseBitmapInfo(packed, bytes, usage, &f) || f.headerBytes > bytes ||
        f.imageBytes > bytes - f.headerBytes)
        return nullptr;
    // An aligned copy of the header for the section.
    std::vector<uint8_t> info(static_cast<const uint8_t*>(packed), static_cast<const uint8_t*>(packed) + f.headerBytes);
    info.resize(f.headerBytes + 4, 0);
    void* bits = nullptr;
    RKSysBitmap* bitmap =
        RKSysBitmap::CreateDIBSection(reinterpret_cast<const RKSysBitmapInfo*>(info.data()), usage, &bits);
    if (!bitmap || !bits) {
        RKSysGdiObject::DeleteObject(bitmap);
        return nullptr;
    }
    std::memcpy(bits, static_cast<const uint8_t*>(packed) + f.headerBytes, f.imageBytes);
    RKSysBrush* brush = CreatePatternBrush(bitmap);
    RKSysGdiObject::DeleteObject(bitmap);
    if (brush && monoColours && f.bitCount == 1)
        brush->m_monoPattern = true;
    return brush;
}

RKSysBrush* RKSysBrush::MakeStock(uint32_t style, RKSysColorRef colour)
{
    auto* brush = new RKSysBrush(style, colour, 0);
    brush->MarkStock();
    return brush;
}

bool RKSysBrush::IsForeground(int x, int y) const
{
    x &= 7;
    y &= 7;
    if (m_style == RKSYS_BS_PATTERN)
        return m_monoBits[y * 8 + x] != 0;
    switch (m_hatch) {
    case RKSYS_HS_HORIZONTAL: return y == 4;
    case RKSYS_HS_VERTICAL: return x == 4;
    case RKSYS_HS_FDIAGONAL: return x == y;
    case RKSYS_HS_BDIAGONAL: return x + y == 7;
    case RKSYS_HS_CROSS: return x == 4 || y == 4;
    case RKSYS_HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}
