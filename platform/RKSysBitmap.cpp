#include "platform/RKSysBitmap.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/RKSysDC.h"
#include "platform/RKSysPageBlocks.h"
#include "platform/RKSysPalette.h"

namespace {

uint32_t RKSysBitmapRead32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t RKSysBitmapRead16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int MaskShift(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }
int MaskBits(uint32_t mask) { return mask ? std::popcount(mask) : 0; }

// Scales a channel of `bits` bits to 8 bits by bit replication.
uint8_t Expand(uint32_t value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return static_cast<uint8_t>(value >> (bits - 8));
    uint32_t v = value << (8 - bits);
    for (int have = bits; have < 8; have += bits)
        v |= v >> bits;
    return static_cast<uint8_t>(v);
}

} // namespace

RKSysBitmap::~RKSysBitmap()
{
    RKSysGiveBytes(m_owned, m_ownedBytes);
}

bool RKSysBitmap::ParseBitmapInfo(const void* info, size_t bytes, uint32_t usage, RKSysDibFormat* format)
{
    if (!info || !format || bytes < 40)
        return false;
    const auto* p = static_cast<const uint8_t*>(info);
    uint32_t size = RKSysBitmapRead32(p);
    if (size < 40 || size > 124 || size > bytes)
        return false;
    int32_t width = static_cast<int32_t>(RKSysBitmapRead32(p + 4));
    int32_t height = static_cast<int32_t>(RKSysBitmapRead32(p + 8));
    uint16_t planes = RKSysBitmapRead16(p + 12);
    uint16_t bitCount = RKSysBitmapRead16(p + 14);
    uint32_t compression = RKSysBitmapRead32(p + 16);
    uint32_t clrUsed = RKSysBitmapRead32(p + 32);
    if (planes != 1 || width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if (usage != RKSYS_DIB_RGB_COLORS && usage != RKSYS_DIB_PAL_COLORS)
        return false;
    RKSysDibFormat f;
    f.width = width;
    f.height = height < 0 ? -height : height;
    f.topDown = height < 0;
    f.bitCount = bitCount;
    size_t offset = size;
    if (compression == RKSYS_BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return false;
        const uint8_t* m = p + 40;
        if (size < 52) {
            if (bytes < offset + 12)
                return false;
            offset += 12;
        }
        for (int i = 0; i < 3; ++i)
            f.masks[i] = RKSysBitmapRead32(m + 4 * i);
        if (!f.masks[0] || !f.masks[1] || !f.masks[2])
            return false;
        if (bitCount == 16 && ((f.masks[0] | f.masks[1] | f.masks[2]) >> 16))
            return false;
    } else if (compression == RKSYS_BI_RGB) {
        if (bitCount == 16) {
            f.masks[0] = 0x7C00; f.masks[1] = 0x03E0; f.masks[2] = 0x001F;
        } else if (bitCount == 32 || bitCount == 24) {
            f.masks[0] = 0xFF0000; f.masks[1] = 0xFF00; f.masks[2] = 0xFF;
        }
    } else {
        return false;
    }
    size_t entrySize = usage == RKSYS_DIB_PAL_COLORS ? 2 : 4;
    if (bitCount <= 8) {
        uint32_t maxEntries = 1u << bitCount;
        uint32_t count = clrUsed == 0 ? maxEntries : clrUsed;
        if (count > maxEntries)
            count = maxEntries;
        if (offset + count * entrySize > bytes)
            return false;
        const uint8_t* t = p + offset;
        for (uint32_t i = 0; i < count; ++i) {
            if (usage == RKSYS_DIB_PAL_COLORS)
                f.paletteIndices.push_back(RKSysBitmapRead16(t + 2 * i));
            else
                f.colours.push_back({t[4 * i], t[4 * i + 1], t[4 * i + 2], 0});
        }
        offset += count * entrySize;
    } else if (clrUsed != 0) {
        // An optional table the bits follow; skipped, but it must be there.
        if (clrUsed > 256 || offset + static_cast<size_t>(clrUsed) * entrySize > bytes)
            return false;
        offset += static_cast<size_t>(clrUsed) * entrySize;
    }
    f.headerBytes = offset;
    uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    uint64_t image = stride * static_cast<uint64_t>(f.height);
    if (image > kMaxBytes)
        return false;
    f.stride = static_cast<size_t>(stride);
    f.imageBytes = static_cast<size_t>(image);
    *format = std::move(f);
    return true;
}

bool RKSysBitmap::ParseBitmapInfo(const RKSysBitmapInfo* info, uint32_t usage, RKSysDibFormat* format)
{
    if (!info)
        return false;
    // The table extent follows from the header itself; ParseBitmapInfo caps
    // the entries it reads at 2^bits.
    const auto& h = info->bmiHeader;
    if (h.biSize < 40 || h.biSize > 124)
        return false;
    size_t bytes = h.biSize + 12 + 256 * 4;
    if (h.biBitCount <= 8) {
        uint32_t max = 1u << (h.biBitCount > 8 ? 8 : h.biBitCount);
        uint32_t count = (h.biClrUsed == 0 || h.biClrUsed > max) ? max : h.biClrUsed;
        bytes = h.biSize + count * (usage == RKSYS_DIB_PAL_COLORS ? 2 : 4);
    } else {
        bytes = h.biSize + (h.biCompression == RKSYS_BI_BITFIELDS && h.biSize < 52 ? 12 : 0);
        // The optional table is counted, never read.
        if (h.biClrUsed <= 256)
            bytes += h.biClrUsed * (usage == RKSYS_DIB_PAL_COLORS ? 2 : 4);
    }
    if (!ParseBitmapInfo(static_cast<const void*>(info), bytes, usage, format)) {
        // Optional tables beyond true-colour headers are not present in memory.
        return false;
    }
    return true;
}

bool RKSysBitmap::Allocate(int32_t width, int32_t height, int bitCount, bool topDown, uint8_t* external, size_t stride)
{
    m_width = width;
    m_height = height;
    m_bitCount = bitCount;
    m_topDown = topDown;
    if (stride == 0)
        stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    m_stride = stride;
    uint8_t* base = external;
    if (!base) {
        size_t total = stride * static_cast<size_t>(height);
        // Pictures made again and again (each slide, each load) take pages
        // already in place.
        m_owned = RKSysTakeBytes(total, true);
        m_ownedBytes = total;
        if (!m_owned)
            return false;
        base = m_owned;
    }
    if (topDown) {
        m_scan0 = base;
        m_rowStep = static_cast<ptrdiff_t>(stride);
    } else {
        m_scan0 = base + stride * static_cast<size_t>(height - 1);
        m_rowStep = -static_cast<ptrdiff_t>(stride);
    }
    return true;
}

void RKSysBitmap::SetShifts()
{
    for (int i = 0; i < 3; ++i) {
        m_shift[i] = MaskShift(m_masks[i]);
        m_bits[i] = MaskBits(m_masks[i]);
    }
}

RKSysBitmap* RKSysBitmap::CreateDIBSection(const RKSysBitmapInfo* info, uint32_t usage, void** bits,
                                           const RKSysPalette* palette)
{
    if (bits)
        *bits = nullptr;
    RKSysDibFormat f;
    if (!ParseBitmapInfo(info, usage, &f))
        return nullptr;
    auto* b = new RKSysBitmap();
    if (!b->Allocate(f.width, f.height, f.bitCount, f.topDown, nullptr, f.stride)) {
        delete b;
        return nullptr;
    }
    b->m_dib = true;
    std::memcpy(b->m_masks, f.masks, sizeof f.masks);
    b->SetShifts();
    if (f.bitCount <= 8) {
        if (usage == RKSYS_DIB_PAL_COLORS) {
            RKSysPalette* def = palette ? nullptr : RKSysPalette::MakeStockDefault();
            const RKSysPalette* pal = palette ? palette : def;
            for (uint16_t i : f.paletteIndices) {
                RKSysColorRef c = pal->IndexToColour(i);
                b->m_colours.push_back({RKSysGetB(c), RKSysGetG(c), RKSysGetR(c), 0});
            }
            delete def;
        } else {
            b->m_colours = f.colours;
        }
        b->m_colours.resize(size_t{1} << f.bitCount, RKSysRGBQuad{0, 0, 0, 0});
    }
    if (bits)
        *bits = b->GetBits();
    return b;
}

RKSysBitmap* RKSysBitmap::CreateOverPixels(const RKSysBitmapInfo* info, void* pixels)
{
    RKSysDibFormat f;
    if (!pixels || !ParseBitmapInfo(info, RKSYS_DIB_RGB_COLORS, &f))
        return nullptr;
    auto* b = new RKSysBitmap();
    b->Allocate(f.width, f.height, f.bitCount, f.topDown, static_cast<uint8_t*>(pixels), f.stride);
    b->m_dib = true;
    std::memcpy(b->m_masks, f.masks, sizeof f.masks);
    b->SetShifts();
    if (f.bitCount <= 8) {
        b->m_colours = f.colours;
        b->m_colours.resize(size_t{1} << f.bitCount, RKSysRGBQuad{0, 0, 0, 0});
    }
    return b;
}

RKSysBitmap* RKSysBitmap::CreateOverStore(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || pitch < width * 4)
        return nullptr;
    auto* b = new RKSysBitmap();
    b->Allocate(width, height, 32, true, pixels, static_cast<size_t>(pitch));
    b->m_dib = true;
    b->m_masks[0] = 0xFF0000; b->m_masks[1] = 0xFF00; b->m_masks[2] = 0xFF;
    b->SetShifts();
    return b;
}

RKSysBitmap* RKSysBitmap::CreateDeviceBitmap(int32_t width, int32_t height, int bitCount)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    if (width == 0 || height == 0) {
        width = 1;
        height = 1;
        bitCount = 1;
    }
    auto* b = new RKSysBitmap();
    if (!b->Allocate(width, height, bitCount, true, nullptr, 0)) {
        delete b;
        return nullptr;
    }
    if (bitCount == 1) {
        b->m_monoDDB = true;
        b->m_colours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else {
        b->m_bitCount = 32;
        b->m_masks[0] = 0xFF0000; b->m_masks[1] = 0xFF00; b->m_masks[2] = 0xFF;
    }
    b->SetShifts();
    return b;
}

RKSysBitmap* RKSysBitmap::CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitCount,
                                       const void* bits)
{
    if (planes != 1 || (bitCount != 1 && bitCount != 32))
        return nullptr;
    RKSysBitmap* b = CreateDeviceBitmap(width, height, static_cast<int>(bitCount));
    if (!b || !bits)
        return b;
    size_t srcStride = (static_cast<size_t>(b->m_width) * b->m_bitCount + 15) / 16 * 2;
    size_t rowBytes = (static_cast<size_t>(b->m_width) * b->m_bitCount + 7) / 8;
    for (int32_t y = 0; y < b->m_height; ++y)
        std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + srcStride * y, rowBytes);
    return b;
}

RKSysBitmap* RKSysBitmap::CreateCompatibleBitmap(const RKSysDC* dc, int32_t width, int32_t height)
{
    const RKSysBitmap* like = dc ? dc->GetBitmap() : nullptr;
    if (!like || width <= 0 || height <= 0)
        return CreateDeviceBitmap(width, height, 32);
    if (like->IsMonoDDB())
        return CreateDeviceBitmap(width, height, 1);
    if (!like->IsDIBSection() || like->IsBgrx())
        return CreateDeviceBitmap(width, height, 32);
    std::vector<uint8_t> info(40 + 12 + 256 * 4, 0);
    RKSysBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(like->m_bitCount);
    bool fields = like->m_bitCount == 16 || like->m_bitCount == 32;
    h.biCompression = fields ? RKSYS_BI_BITFIELDS : RKSYS_BI_RGB;
    h.biClrUsed = static_cast<uint32_t>(like->m_colours.size());
    std::memcpy(info.data(), &h, 40);
    if (fields)
        std::memcpy(info.data() + 40, like->m_masks, 12);
    else if (!like->m_colours.empty())
        std::memcpy(info.data() + 40, like->m_colours.data(), like->m_colours.size() * 4);
    RKSysBitmap* made = CreateDIBSection(reinterpret_cast<const RKSysBitmapInfo*>(info.data()), RKSYS_DIB_RGB_COLORS, nullptr);
    if (made && like->m_followsSystemPalette)
        made->m_followsSystemPalette = true;
    return made;
}

RKSysBitmap* RKSysBitmap::MakeStockMono()
{
    RKSysBitmap* b = CreateDeviceBitmap(1, 1, 1);
    b->MarkStock();
    return b;
}

uint32_t RKSysBitmap::SetColourTable(uint32_t first, uint32_t count, const RKSysRGBQuad* colours)
{
    if (!colours || first >= m_colours.size() || m_monoDDB)
        return 0;
    uint32_t n = 0;
    for (; n < count && first + n < m_colours.size(); ++n)
        m_colours[first + n] = colours[n];
    m_lastColour = 0xFFFFFFFF;
    return n;
}

uint32_t RKSysBitmap::GetColourTableEntries(uint32_t first, uint32_t count, RKSysRGBQuad* colours) const
{
    if (!colours || first >= m_colours.size())
        return 0;
    uint32_t n = 0;
    for (; n < count && first + n < m_colours.size(); ++n)
        colours[n] = m_colours[first + n];
    return n;
}

uint32_t RKSysBitmap::GetRaw(int32_t x, int32_t y) const
{
    return ReadRaw(Row(y), x, m_bitCount);
}

uint32_t RKSysBitmap::ReadRaw(const uint8_t* row, int32_t x, int bitCount)
{
    switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: return static_cast<uint32_t>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

void RKSysBitmap::SetRaw(int32_t x, int32_t y, uint32_t raw)
{
    uint8_t* row = Row(y);
    switch (m_bitCount) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((raw & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (raw & 0xF)) : static_cast<uint8_t>((b & 0x0F) | ((raw & 0xF) << 4));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(raw); break;
    case 16: row[2 * x] = static_cast<uint8_t>(raw); row[2 * x + 1] = static_cast<uint8_t>(raw >> 8); break;
    case 24:
        row[3 * x] = static_cast<uint8_t>(raw);
        row[3 * x + 1] = static_cast<uint8_t>(raw >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(raw >> 16);
        break;
    default: std::memcpy(row + 4 * x, &raw, 4); break;
    }
}

uint32_t RKSysBitmap::ColourToRaw(RKSysColorRef colour) const
{
    colour &= 0xFFFFFF;
    if (m_bitCount <= 8) {
        if (colour == m_lastColour)
            return m_lastRaw;
        if (m_monoDDB) {
            // Monochrome: white only for white; other colours by brightness.
            uint32_t lum = RKSysGetR(colour) * 30u + RKSysGetG(colour) * 59u + RKSysGetB(colour) * 11u;
            return lum >= 12750 ? 1 : 0;
        }
        uint32_t best = RKSysPalette::NearestIndex(
            m_colours, colour, [](const RKSysRGBQuad& q) { return RKSysRGB(q.rgbRed, q.rgbGreen, q.rgbBlue); });
        m_lastColour = colour;
        m_lastRaw = best;
        return best;
    }
    uint32_t c[3] = {RKSysGetR(colour), RKSysGetG(colour), RKSysGetB(colour)};
    if (m_bitCount == 24)
        return (c[0] << 16) | (c[1] << 8) | c[2];
    uint32_t raw = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t v = m_bits[i] >= 8 ? (c[i] << (m_bits[i] - 8)) : (c[i] >> (8 - m_bits[i]));
        raw |= (v << m_shift[i]) & m_masks[i];
    }
    return raw;
}

RKSysColorRef RKSysBitmap::RawToColour(uint32_t raw) const
{
    if (m_bitCount <= 8) {
        if (raw >= m_colours.size())
            return 0;
        const auto& q = m_colours[raw];
        return RKSysRGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (m_bitCount == 24)
        return RKSysRGB(static_cast<uint8_t>(raw >> 16), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw));
    uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = Expand((raw & m_masks[i]) >> m_shift[i], m_bits[i]);
    return RKSysRGB(c[0], c[1], c[2]);
}

bool RKSysBitmap::GetObject(RKSysBitmapDesc* desc) const
{
    if (!desc)
        return false;
    desc->bmType = 0;
    desc->bmWidth = m_width;
    desc->bmHeight = m_height;
    desc->bmWidthBytes = m_dib ? static_cast<int32_t>(m_stride)
                               : static_cast<int32_t>((static_cast<size_t>(m_width) * m_bitCount + 15) / 16 * 2);
    desc->bmPlanes = 1;
    desc->bmBitsPixel = static_cast<uint16_t>(m_bitCount);
    desc->bmBits = m_dib ? GetBits() : nullptr;
    return true;
}

bool RKSysBitmap::GetObject(RKSysDibSection* desc) const
{
    if (!desc || !m_dib)
        return false;
    GetObject(&desc->dsBm);
    RKSysBitmapInfoHeader& h = desc->dsBmih;
    std::memset(&h, 0, sizeof h);
    h.biSize = 40;
    h.biWidth = m_width;
    h.biHeight = m_topDown ? -m_height : m_height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(m_bitCount);
    bool fields = (m_bitCount == 16 && m_masks[0] != 0x7C00) || (m_bitCount == 32 && !IsBgrx());
    h.biCompression = fields ? RKSYS_BI_BITFIELDS : RKSYS_BI_RGB;
    h.biSizeImage = static_cast<uint32_t>(m_stride * static_cast<size_t>(m_height));
    h.biClrUsed = static_cast<uint32_t>(m_colours.size());
    std::memcpy(desc->dsBitfields, m_masks, sizeof m_masks);
    return true;
}
