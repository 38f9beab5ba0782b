#include "rklib2/RKGfxUtil/RKPackedDIB.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "rklib2/RKGfxUtil/RKPalette.h"

namespace RKPackedDIBDetail {

uint8_t* NewBlock(size_t bytes)
{
    return new uint8_t[bytes > 0 ? bytes : 1];
}

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Write16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// 5-5-5 pixels: red in bits 10-14, blue in bits 0-4, as the pixels are read.
uint32_t Pack555(uint32_t colour)
{
    return ((colour & 0xF8) << 7) | (((colour >> 8) & 0xF8) << 2) | (((colour >> 16) & 0xF8) >> 3);
}

} // namespace RKPackedDIBDetail


RKPackedDIB::~RKPackedDIB()
{
    Release();
}

void RKPackedDIB::Release()
{
    if (m_ownsHeader) {
        if (!m_packed)
            delete[] m_bits;
        delete[] reinterpret_cast<uint8_t*>(m_header);
    }
    m_header = nullptr;
    m_bits = nullptr;
    m_bitsSize = 0;
    m_stride = 0;
    m_ownsHeader = false;
    m_packed = false;
    m_layout = RKPackedDIBLayout();
}

uint64_t RKPackedDIB::Stride(int32_t width, int32_t bitCount)
{
    uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
    uint64_t bytes = bits / 8;
    if (bitCount < 8 && (static_cast<uint64_t>(width) % (8 / bitCount)) != 0)
        bytes += 1;
    return (bytes + 3) & ~uint64_t{3};
}

bool RKPackedDIB::ComputeLayout(const RKSysBitmapInfoHeader* h, RKPackedDIBLayout* layout)
{
    if (!h || h->biSize != 40)
        return false;
    int32_t bpp = h->biBitCount;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (h->biCompression != RKSYS_BI_RGB && !(h->biCompression == RKSYS_BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return false;
    if (h->biWidth <= 0 || h->biWidth > kMaxSide || h->biHeight == 0 || h->biHeight < -kMaxSide ||
        h->biHeight > kMaxSide)
        return false;
    uint32_t maximum = bpp <= 8 ? (1u << bpp) : 256u;
    if (h->biClrUsed > maximum)
        return false;
    RKPackedDIBLayout l;
    l.width = h->biWidth;
    l.height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    l.bitCount = bpp;
    l.bottomUp = h->biHeight > 0;
    l.colourCount = h->biClrUsed ? h->biClrUsed : (bpp <= 8 ? (1u << bpp) : 0);
    l.headerSize = (l.colourCount != 0 || h->biCompression != RKSYS_BI_BITFIELDS) ? 40 + 4 * l.colourCount : 52;
    uint64_t stride = Stride(l.width, bpp);
    uint64_t bits = stride * static_cast<uint64_t>(l.height);
    if (bits > kMaxBitsSize)
        return false;
    l.stride = static_cast<uint32_t>(stride);
    l.bitsSize = static_cast<uint32_t>(bits);
    if (layout)
        *layout = l;
    return true;
}

bool RKPackedDIB::Adopt(RKSysBitmapInfo* header, uint8_t* bits, bool owns, bool packed)
{
    m_header = header;
    m_bits = bits;
    m_ownsHeader = owns;
    m_packed = packed;
    m_stride = m_layout.stride;
    m_bitsSize = m_layout.bitsSize;
    return true;
}

bool RKPackedDIB::Attach(const RKSysBitmapInfo* header, void* bits)
{
    Release();
    RKPackedDIBLayout l;
    if (!header || !bits || !ComputeLayout(&header->bmiHeader, &l))
        return false;
    m_layout = l;
    return Adopt(const_cast<RKSysBitmapInfo*>(header), static_cast<uint8_t*>(bits), false, false);
}

bool RKPackedDIB::AttachPacked(const void* block, size_t available)
{
    Release();
    RKPackedDIBLayout l;
    if (!block || available < 40 || !ComputeLayout(static_cast<const RKSysBitmapInfoHeader*>(block), &l) ||
        available < static_cast<uint64_t>(l.headerSize) + l.bitsSize)
        return false;
    m_layout = l;
    auto* p = static_cast<uint8_t*>(const_cast<void*>(block));
    return Adopt(reinterpret_cast<RKSysBitmapInfo*>(p), p + l.headerSize, false, true);
}

bool RKPackedDIB::AttachPackedOwned(void* block, size_t available)
{
    if (!AttachPacked(block, available))
        return false;
    m_ownsHeader = true;
    return true;
}

bool RKPackedDIB::CopyPacked(const void* block, size_t available)
{
    Release();
    RKPackedDIBLayout l;
    if (!block || available < 40 || !ComputeLayout(static_cast<const RKSysBitmapInfoHeader*>(block), &l) ||
        available < static_cast<uint64_t>(l.headerSize) + l.bitsSize)
        return false;
    size_t total = static_cast<size_t>(l.headerSize) + l.bitsSize;
    uint8_t* copy = RKPackedDIBDetail::NewBlock(total);
    std::memcpy(copy, block, total);
    m_layout = l;
    return Adopt(reinterpret_cast<RKSysBitmapInfo*>(copy), copy + l.headerSize, true, true);
}

bool RKPackedDIB::Copy(const RKSysBitmapInfo* header, const void* bits)
{
    Release();
    RKPackedDIBLayout l;
    if (!header || !bits || !ComputeLayout(&header->bmiHeader, &l))
        return false;
    std::unique_ptr<uint8_t[]> h(RKPackedDIBDetail::NewBlock(l.headerSize));
    std::memcpy(h.get(), header, l.headerSize);
    uint8_t* b = RKPackedDIBDetail::NewBlock(l.bitsSize);
    std::memcpy(b, bits, l.bitsSize);
    m_layout = l;
    return Adopt(reinterpret_cast<RKSysBitmapInfo*>(h.release()), b, true, false);
}

bool RKPackedDIB::CreateLike(const void* block, size_t available)
{
    Release();
    RKPackedDIBLayout l;
    if (!block || available < 40 || !ComputeLayout(static_cast<const RKSysBitmapInfoHeader*>(block), &l) ||
        available < l.headerSize)
        return false;
    size_t total = static_cast<size_t>(l.headerSize) + l.bitsSize;
    uint8_t* copy = RKPackedDIBDetail::NewBlock(total);
    std::memset(copy, 0, total);
    std::memcpy(copy, block, l.headerSize);
    m_layout = l;
    return Adopt(reinterpret_cast<RKSysBitmapInfo*>(copy), copy + l.headerSize, true, true);
}

bool RKPackedDIB::Create(int32_t width, int32_t height, int32_t bitCount, RKPalette* palette)
{
    Release();
    uint32_t colours = bitCount <= 8 && bitCount > 0 ? (1u << bitCount) : 0;
    size_t size = 40 + 4 * static_cast<size_t>(colours);
    std::vector<uint8_t> block(size, 0);
    RKSysBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bitCount);
    if (!ComputeLayout(&h, nullptr))
        return false;
    std::memcpy(block.data(), &h, 40);
    auto* table = reinterpret_cast<RKSysRGBQuad*>(block.data() + 40);
    if (bitCount == 8) {
        RKPalette fallback;
        if (!palette || !palette->IsValid()) {
            fallback.SetDefault256();
            palette = &fallback;
        }
        int32_t n = std::min(256, palette->GetCount());
        const RKSysRGBQuad* c = palette->GetColourTable();
        for (int32_t i = 0; i < n; ++i)
            table[i] = {c[i].rgbBlue, c[i].rgbGreen, c[i].rgbRed, 0};
    } else if (bitCount == 1) {
        table[1] = {255, 255, 255, 0};
    }
    return CreateLike(block.data(), block.size());
}

int32_t RKPackedDIB::Row(int32_t y) const
{
    return m_layout.bottomUp ? m_layout.height - 1 - y : y;
}

const RKSysRGBQuad* RKPackedDIB::ColourTable() const
{
    return reinterpret_cast<const RKSysRGBQuad*>(reinterpret_cast<const uint8_t*>(m_header) + 40);
}

uint8_t* RKPackedDIB::GetPixelPointer(int32_t x, int32_t y, int32_t* position) const
{
    if (!m_header || x < 0 || x >= m_layout.width || y < 0 || y >= m_layout.height)
        return nullptr;
    int32_t bpp = m_layout.bitCount;
    if (position)
        *position = bpp == 1 ? 7 - (x % 8) : bpp == 2 ? 3 - (x % 4) : bpp == 4 ? 1 - (x % 2) : 0;
    return m_bits + static_cast<size_t>(Row(y)) * m_stride + static_cast<size_t>(x) * bpp / 8;
}

uint32_t RKPackedDIB::GetPixelColour(int32_t x, int32_t y) const
{
    int32_t position = 0;
    const uint8_t* p = GetPixelPointer(x, y, &position);
    if (!p)
        return 0xFFFFFFFFu;
    int32_t bpp = m_layout.bitCount;
    uint32_t index;
    switch (bpp) {
    case 1:
    case 2:
    case 4:
        index = (*p >> (position * bpp)) & ((1u << bpp) - 1);
        break;
    case 8:
        index = *p;
        break;
    case 16: {
        uint32_t v = RKPackedDIBDetail::Read16(p);
        return ((v >> 7) & 0xF8) | (((v >> 2) & 0xF8) << 8) | (((v << 3) & 0xF8) << 16);
    }
    case 24:
    case 32:
        return p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    default:
        return 0xFFFFFFFFu;
    }
    if (index >= m_layout.colourCount)
        return 0xFFFFFFFFu;
    const RKSysRGBQuad& q = ColourTable()[index];
    return q.rgbRed | (uint32_t(q.rgbGreen) << 8) | (uint32_t(q.rgbBlue) << 16);
}

void RKPackedDIB::MakeBottomUp()
{
    if (!m_header || m_header->bmiHeader.biHeight > 0)
        return;
    m_header->bmiHeader.biHeight = -m_header->bmiHeader.biHeight;
    m_layout.bottomUp = true;
    std::vector<uint8_t> temp(m_stride);
    for (int32_t i = 0; i < m_layout.height / 2; ++i) {
        uint8_t* a = m_bits + static_cast<size_t>(i) * m_stride;
        uint8_t* b = m_bits + static_cast<size_t>(m_layout.height - 1 - i) * m_stride;
        std::memcpy(temp.data(), a, m_stride);
        std::memcpy(a, b, m_stride);
        std::memcpy(b, temp.data(), m_stride);
    }
}

bool RKPackedDIB::CopyBitsFrom(const RKPackedDIB& other)
{
    if (!m_header || !other.m_header || other.m_bitsSize != m_bitsSize || other.m_stride != m_stride)
        return false;
    std::memmove(m_bits, other.m_bits, m_bitsSize);
    return true;
}

RKSysHGLOBAL RKPackedDIB::CreateGlobalCopy(uint32_t flags) const
{
    if (!m_header)
        return nullptr;
    size_t headerSize = m_layout.headerSize;
    RKSysHGLOBAL block = RKSysGlobalAlloc(flags, headerSize + m_bitsSize);
    if (!block)
        return nullptr;
    auto* p = static_cast<uint8_t*>(RKSysGlobalLock(block));
    if (!p) {
        RKSysGlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, m_header, headerSize);
    if (m_layout.bottomUp) {
        std::memcpy(p + headerSize, m_bits, m_bitsSize);
    } else {
        int32_t positive = m_layout.height;
        std::memcpy(p + 8, &positive, 4); // biHeight
        for (int32_t i = 0; i < m_layout.height; ++i)
            std::memcpy(p + headerSize + static_cast<size_t>(i) * m_stride,
                        m_bits + static_cast<size_t>(m_layout.height - 1 - i) * m_stride, m_stride);
    }
    RKSysGlobalUnlock(block);
    return block;
}

void RKPackedDIB::FillWhereMask(const RKPackedDIB& mask, uint32_t key, uint32_t value)
{
    if (!m_header || !mask.m_header || mask.m_layout.bitCount != 1 || mask.m_layout.width != m_layout.width ||
        mask.m_layout.height != m_layout.height)
        return;
    int32_t bpp = m_layout.bitCount;
    if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24)
        return;
    uint32_t k = key & 0xFF;
    for (int32_t y = 0; y < m_layout.height; ++y) {
        uint8_t* row = GetPixelPointer(0, y, nullptr);
        const uint8_t* maskRow = mask.GetPixelPointer(0, y, nullptr);
        for (int32_t x = 0; x < m_layout.width; ++x) {
            uint32_t bit = (maskRow[x / 8] >> (7 - (x % 8))) & 1;
            if (bit != k)
                continue;
            switch (bpp) {
            case 4: {
                uint8_t& b = row[x / 2];
                b = (x % 2 == 0) ? uint8_t((b & 0x0F) | ((value & 0xF) << 4)) : uint8_t((b & 0xF0) | (value & 0xF));
                break;
            }
            case 8:
                row[x] = static_cast<uint8_t>(value);
                break;
            case 16:
                RKPackedDIBDetail::Write16(row + 2 * x, RKPackedDIBDetail::Pack555(value));
                break;
            case 24:
                row[3 * x] = static_cast<uint8_t>(value >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(value);
                break;
            }
        }
    }
}

void RKPackedDIB::ReplaceColour(uint32_t oldColour, uint32_t newColour)
{
    if (!m_header)
        return;
    int32_t bpp = m_layout.bitCount;
    if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24)
        return;
    uint32_t oldPixel = RKPackedDIBDetail::Pack555(oldColour), newPixel = RKPackedDIBDetail::Pack555(newColour);
    for (int32_t y = 0; y < m_layout.height; ++y) {
        uint8_t* row = GetPixelPointer(0, y, nullptr);
        switch (bpp) {
        case 4:
            for (int32_t i = 0; i < (m_layout.width + 1) / 2; ++i) {
                uint8_t& b = row[i];
                if ((b >> 4) == (oldColour & 0xFF))
                    b = static_cast<uint8_t>((b & 0x0F) | ((newColour & 0xF) << 4));
                if ((b & 0x0F) == (oldColour & 0xFF))
                    b = static_cast<uint8_t>((b & 0xF0) | (newColour & 0xF));
            }
            break;
        case 8:
            for (int32_t x = 0; x < m_layout.width; ++x)
                if (row[x] == (oldColour & 0xFF))
                    row[x] = static_cast<uint8_t>(newColour);
            break;
        case 16:
            for (int32_t x = 0; x < m_layout.width; ++x)
                if ((RKPackedDIBDetail::Read16(row + 2 * x) & 0x7FFF) == oldPixel)
                    RKPackedDIBDetail::Write16(row + 2 * x, newPixel);
            break;
        case 24:
            for (int32_t x = 0; x < m_layout.width; ++x) {
                uint8_t* p = row + 3 * x;
                if (p[0] == uint8_t(oldColour >> 16) && p[1] == uint8_t(oldColour >> 8) && p[2] == uint8_t(oldColour)) {
                    p[0] = uint8_t(newColour >> 16);
                    p[1] = uint8_t(newColour >> 8);
                    p[2] = uint8_t(newColour);
                }
            }
            break;
        }
    }
}

uint32_t RKPackedDIB::ReplaceNearColours(uint32_t colour, int32_t tolerance)
{
    if (!m_header)
        return 0xFFFFFFFFu;
    int32_t bpp = m_layout.bitCount;
    const RKSysRGBQuad* table = ColourTable();
    if (!(colour & 0x01000000u) && (bpp == 1 || bpp == 4 || bpp == 8)) {
        RKPalette palette(table, static_cast<int32_t>(m_layout.colourCount));
        int32_t nearest = palette.FindNearest(colour);
        colour = 0x01000000u + static_cast<uint32_t>(nearest < 0 ? 0 : nearest);
    }
    int32_t red, green, blue;
    uint32_t result = 0xFFFFFFFFu;
    if (colour & 0x01000000u) {
        uint32_t index = colour & 0xFF;
        if (index >= m_layout.colourCount)
            return 0xFFFFFFFFu;
        red = table[index].rgbRed;
        green = table[index].rgbGreen;
        blue = table[index].rgbBlue;
        result = uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
    } else {
        red = colour & 0xFF;
        green = (colour >> 8) & 0xFF;
        blue = (colour >> 16) & 0xFF;
    }
    int32_t t = tolerance;
    auto within = [t](int32_t value, int32_t key) {
        return value >= std::max(key - t, 0) && value <= std::min(key + t, 255);
    };
    auto entryWithin = [&](uint32_t index) {
        if (index >= m_layout.colourCount)
            return false;
        const RKSysRGBQuad& q = table[index];
        return within(q.rgbBlue, blue) && within(q.rgbGreen, green) && within(q.rgbRed, red);
    };
    uint32_t keyPixel = RKPackedDIBDetail::Pack555(uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16));
    for (int32_t y = 0; y < m_layout.height; ++y) {
        uint8_t* row = GetPixelPointer(0, y, nullptr);
        switch (bpp) {
        case 32:
        case 24: {
            int32_t step = bpp / 8;
            for (int32_t x = 0; x < m_layout.width; ++x) {
                uint8_t* p = row + step * x;
                if (within(p[0], blue) && within(p[1], green) && within(p[2], red)) {
                    p[0] = uint8_t(blue);
                    p[1] = uint8_t(green);
                    p[2] = uint8_t(red);
                }
            }
            break;
        }
        case 16:
            for (int32_t x = 0; x < m_layout.width; ++x) {
                uint32_t v = RKPackedDIBDetail::Read16(row + 2 * x);
                if (within(int32_t((v & 0x1F) << 3), blue) && within(int32_t((v & 0x3E0) >> 2), green) &&
                    within(int32_t((v & 0x7C00) >> 7), red))
                    RKPackedDIBDetail::Write16(row + 2 * x, keyPixel);
            }
            break;
        case 8:
            for (int32_t x = 0; x < m_layout.width; ++x)
                if (entryWithin(row[x]))
                    row[x] = static_cast<uint8_t>(colour);
            break;
        case 4:
            for (int32_t i = 0; i < (m_layout.width + 1) / 2; ++i) {
                uint8_t& b = row[i];
                if (entryWithin(b >> 4))
                    b = static_cast<uint8_t>((b & 0x0F) | ((colour & 0xF) << 4));
                if (entryWithin(b & 0x0F))
                    b = static_cast<uint8_t>((b & 0xF0) | (colour & 0xF));
            }
            break;
        }
    }
    return result;
}

void RKPackedDIB::InvertIndices()
{
    if (!m_header || m_layout.bitCount != 8)
        return;
    for (int32_t y = 0; y < m_layout.height; ++y) {
        uint8_t* row = GetPixelPointer(0, y, nullptr);
        for (int32_t x = 0; x < m_layout.width; ++x)
            row[x] = static_cast<uint8_t>(255 - row[x]);
    }
}
