#include "platform/RKSysScreenDC.h"

#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysPalette.h"

namespace RKSysScreenDCImpl {

std::mutex g_systemPaletteLock;
std::array<RKSysPaletteEntry, 256> g_systemPalette{};
bool g_systemPaletteMade = false;

// The twenty static colours as the stock default palette holds them.
std::vector<RKSysPaletteEntry> StaticColours()
{
    auto* stock = static_cast<const RKSysPalette*>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
    std::vector<RKSysPaletteEntry> entries(20);
    stock->GetEntries(0, 20, entries.data());
    return entries;
}

void MakeLocked()
{
    if (g_systemPaletteMade)
        return;
    g_systemPalette.fill(RKSysPaletteEntry{0, 0, 0, 0});
    std::vector<RKSysPaletteEntry> statics = StaticColours();
    for (int i = 0; i < 10; ++i) {
        g_systemPalette[i] = statics[i];
        g_systemPalette[246 + i] = statics[10 + i];
    }
    g_systemPaletteMade = true;
}

bool Same(const RKSysPaletteEntry& a, const RKSysPaletteEntry& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

RKSysRGBQuad Quad(const RKSysPaletteEntry& e)
{
    return RKSysRGBQuad{e.peBlue, e.peGreen, e.peRed, 0};
}

// The colour table GetDIBits hands out at a bit count of 8 or below.
std::vector<RKSysRGBQuad> TableFor(const RKSysDC* dc, int bitCount)
{
    std::vector<RKSysRGBQuad> table(size_t(1) << bitCount, RKSysRGBQuad{0, 0, 0, 0});
    if (bitCount == 1) {
        table[1] = RKSysRGBQuad{255, 255, 255, 0};
    } else if (bitCount == 4) {
        static const uint8_t kVga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                            {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                            {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (int i = 0; i < 16; ++i)
            table[size_t(i)] = RKSysRGBQuad{kVga[i][2], kVga[i][1], kVga[i][0], 0};
    } else {
        const RKSysPalette* palette = dc ? dc->GetPalette() : nullptr;
        if (!palette)
            palette = static_cast<const RKSysPalette*>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
        std::vector<RKSysPaletteEntry> entries(palette->GetCount());
        palette->GetEntries(0, static_cast<uint32_t>(entries.size()), entries.data());
        if (palette->IsStock()) {
            for (size_t i = 0; i < 10 && i < entries.size(); ++i)
                table[i] = Quad(entries[i]);
            for (size_t i = 10; i < 20 && i < entries.size(); ++i)
                table[236 + i] = Quad(entries[i]);
        } else {
            for (size_t i = 0; i < entries.size() && i < 256; ++i)
                table[i] = Quad(entries[i]);
        }
    }
    return table;
}

uint32_t Nearest(const std::vector<RKSysRGBQuad>& table, RKSysColorRef colour)
{
    return RKSysPalette::NearestIndex(
        table, colour, [](const RKSysRGBQuad& q) { return RKSysRGB(q.rgbRed, q.rgbGreen, q.rgbBlue); });
}

} // namespace RKSysScreenDCImpl

using namespace RKSysScreenDCImpl;

RKSysDC* RKSysGetScreenDC()
{
    const int bits = RKSysGetScreenBitsPerPixel();
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    RKSysBitmap* like = nullptr;
    if (bits == 8) {
        std::vector<uint8_t> info(40 + 256 * 4, 0);
        RKSysBitmapInfoHeader h{};
        h.biSize = 40;
        h.biWidth = 1;
        h.biHeight = -1;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biClrUsed = 256;
        std::memcpy(info.data(), &h, 40);
        RKSysGetSystemPaletteTable(reinterpret_cast<RKSysRGBQuad*>(info.data() + 40));
        like = RKSysBitmap::CreateDIBSection(reinterpret_cast<const RKSysBitmapInfo*>(info.data()),
                                             RKSYS_DIB_RGB_COLORS, nullptr);
        if (like)
            like->SetFollowsSystemPalette(true);
    } else {
        like = RKSysBitmap::CreateDeviceBitmap(1, 1, 32);
    }
    if (!like || !dc->SelectObject(like)) {
        RKSysGdiObject::DeleteObject(like);
        RKSysDC::DeleteDC(dc);
        return nullptr;
    }
    RKSysGdiObject::DeleteObject(like); // lives while the context holds it
    dc->MarkScreen(RKSysGetScreenWidth(), RKSysGetScreenHeight(), bits);
    return dc;
}

bool RKSysReleaseScreenDC(RKSysDC* dc)
{
    if (!dc || !dc->IsScreen())
        return false;
    return RKSysDC::DeleteDC(dc);
}

uint32_t RKSysGetSystemPaletteEntries(const RKSysDC* dc, uint32_t first, uint32_t count, RKSysPaletteEntry* entries)
{
    if (!dc || !(dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_PALETTE) || first >= 256)
        return 0;
    std::lock_guard<std::mutex> guard(g_systemPaletteLock);
    MakeLocked();
    if (!entries)
        return 256;
    uint32_t n = 0;
    for (; n < count && first + n < 256; ++n)
        entries[n] = g_systemPalette[first + n];
    return n;
}

int RKSysRealizeSystemPalette(const RKSysPalette* palette)
{
    if (!palette)
        return 0;
    std::vector<RKSysPaletteEntry> entries(palette->GetCount());
    palette->GetEntries(0, static_cast<uint32_t>(entries.size()), entries.data());
    std::lock_guard<std::mutex> guard(g_systemPaletteLock);
    MakeLocked();
    for (size_t i = 10; i < 246; ++i)
        g_systemPalette[i] = RKSysPaletteEntry{0, 0, 0, 0};
    size_t next = 10;
    int placed = 0;
    for (const RKSysPaletteEntry& e : entries) {
        bool present = false;
        for (size_t i = 0; i < 256 && !present; ++i)
            present = (i < 10 || i >= 246 || i < next) && Same(g_systemPalette[i], e);
        if (present)
            continue;
        if (next >= 246)
            break;
        g_systemPalette[next++] = RKSysPaletteEntry{e.peRed, e.peGreen, e.peBlue, 0};
        ++placed;
    }
    return placed;
}

void RKSysGetSystemPaletteTable(RKSysRGBQuad* table)
{
    std::lock_guard<std::mutex> guard(g_systemPaletteLock);
    MakeLocked();
    for (size_t i = 0; i < 256; ++i)
        table[i] = Quad(g_systemPalette[i]);
}

void RKSysResetSystemPalette()
{
    std::lock_guard<std::mutex> guard(g_systemPaletteLock);
    g_systemPaletteMade = false;
    MakeLocked();
}

void RKSysPackBgrxRowPlain(const uint32_t* in, size_t count, uint8_t* out)
{
    for (size_t x = 0; x < count; ++x) {
        uint32_t v = in[x];
        out[3 * x] = uint8_t(v);
        out[3 * x + 1] = uint8_t(v >> 8);
        out[3 * x + 2] = uint8_t(v >> 16);
    }
}

namespace {

#if defined(__x86_64__)
// Sixteen pixels at a time: four 16-byte loads, three shuffled stores.
__attribute__((target("ssse3"))) size_t PackBgrxSsse3(const uint32_t* in, size_t count, uint8_t* out)
{
    const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    size_t x = 0;
    for (; x + 16 <= count; x += 16, out += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), pick);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4)), pick);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 8)), pick);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 12)), pick);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Four pixels make three whole words; the rest go byte by byte.
void PackBgrxRow(const uint32_t* in, size_t count, uint8_t* out)
{
    size_t x = 0;
#if defined(__x86_64__)
    if (HasSsse3()) {
        x = PackBgrxSsse3(in, count, out);
        out += 3 * x;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= count; x += 4, out += 12) {
            const uint32_t a = in[x], b = in[x + 1], c = in[x + 2], d = in[x + 3];
            const uint32_t w0 = (a & 0xFFFFFF) | (b << 24), w1 = ((b >> 8) & 0xFFFF) | (c << 16),
                           w2 = ((c >> 16) & 0xFF) | (d << 8);
            // One store each: a 12-byte copy from the stack stalls on forwarding.
            std::memcpy(out, &w0, 4);
            std::memcpy(out + 4, &w1, 4);
            std::memcpy(out + 8, &w2, 4);
        }
    }
    RKSysPackBgrxRowPlain(in + x, count - x, out);
}

#if defined(__x86_64__)
// Sixteen pixels at a time: three 16-byte loads, four shuffled stores.
__attribute__((target("ssse3"))) size_t ExpandBgrSsse3(const uint8_t* in, size_t count, uint32_t* out, uint32_t mask)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i keep = _mm_set1_epi32(int32_t(mask));
    size_t x = 0;
    for (; x + 16 <= count; x += 16, in += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i twelve[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8), _mm_srli_si128(c, 4)};
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k),
                             _mm_and_si128(_mm_shuffle_epi8(twelve[k], spread), keep));
    }
    return x;
}
#endif

void ClearXRow(const uint32_t* in, size_t count, uint8_t* out)
{
    for (size_t x = 0; x < count; ++x) {
        uint32_t v = in[x];
        out[4 * x] = uint8_t(v);
        out[4 * x + 1] = uint8_t(v >> 8);
        out[4 * x + 2] = uint8_t(v >> 16);
        out[4 * x + 3] = 0;
    }
}

} // namespace

void RKSysPackBgrxRow(const uint32_t* in, size_t count, uint8_t* out)
{
    PackBgrxRow(in, count, out);
}

void RKSysExpandBgrRowPlain(const uint8_t* in, size_t count, uint32_t* out, uint32_t mask)
{
    for (size_t x = 0; x < count; ++x, in += 3)
        out[x] = (uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16) & mask;
}

void RKSysExpandBgrRow(const uint8_t* in, size_t count, uint32_t* out, uint32_t mask)
{
    size_t x = 0;
#if defined(__x86_64__)
    if (HasSsse3())
        x = ExpandBgrSsse3(in, count, out, mask);
#endif
    RKSysExpandBgrRowPlain(in + 3 * x, count - x, out + x, mask);
}

int RKSysGetDIBits(const RKSysDC* dc, const RKSysBitmap* bitmap, uint32_t start, uint32_t lines, void* bits,
                   RKSysBitmapInfo* info, uint32_t usage)
{
    if (!bitmap || !info)
        return 0;
    RKSysBitmapInfoHeader& h = info->bmiHeader;
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    const int bitCount = h.biBitCount;
    if (h.biSize < 40 || h.biWidth != width || (h.biHeight != height && h.biHeight != -height) ||
        h.biCompression != RKSYS_BI_RGB ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32))
        return 0;
    const size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
    h.biPlanes = 1;
    h.biSizeImage = static_cast<uint32_t>(stride * size_t(height));
    std::vector<RKSysRGBQuad> table;
    if (bitCount <= 8) {
        table = TableFor(dc, bitCount);
        auto* colours = reinterpret_cast<uint8_t*>(info) + h.biSize;
        if (usage == RKSYS_DIB_PAL_COLORS) {
            for (size_t i = 0; i < table.size(); ++i) {
                uint16_t index = static_cast<uint16_t>(i);
                std::memcpy(colours + 2 * i, &index, 2);
            }
        } else {
            std::memcpy(colours, table.data(), table.size() * 4);
        }
    }
    if (start >= uint32_t(height))
        return 0;
    if (lines > uint32_t(height) - start)
        lines = uint32_t(height) - start;
    if (!bits)
        return static_cast<int>(lines);
    const bool topDown = h.biHeight < 0;
    auto* out = static_cast<uint8_t*>(bits);
    // Source pixels of 8 bits or less map through their index.
    std::vector<int32_t> byIndex(bitmap->GetBitCount() <= 8 ? 256 : 0, -1);
    RKSysColorRef lastColour = 0xFFFFFFFF;
    uint32_t lastIndex = 0;
    for (uint32_t r = start; r < start + lines; ++r) {
        const int32_t y = height - 1 - int32_t(r); // r counts from the bottom
        uint8_t* row = out + stride * (topDown ? (start + lines - 1 - r) : (r - start));
        // Packed pixels are or-ed in; whole bytes leave only the padding.
        const size_t written = bitCount >= 8 ? size_t(width) * size_t(bitCount / 8) : 0;
        std::memset(row + written, 0, stride - written);
        // The common cases a row at a time: true colour to 24 or 32 bits, and
        // 8-bit pixels through their index map.
        if (bitCount > 8 && bitmap->IsBgrx()) {
            const auto* in = reinterpret_cast<const uint32_t*>(bitmap->Row(y));
            if (bitCount == 24)
                PackBgrxRow(in, size_t(width), row);
            else
                ClearXRow(in, size_t(width), row);
            continue;
        }
        if (bitCount == 8 && bitmap->GetBitCount() == 8) {
            for (uint32_t i = 0; i < 256; ++i)
                if (byIndex[i] < 0)
                    byIndex[i] = int32_t(Nearest(table, bitmap->RawToColour(i)));
            const uint8_t* in = bitmap->Row(y);
            for (int32_t x = 0; x < width; ++x)
                row[x] = static_cast<uint8_t>(byIndex[in[x]]);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            uint32_t raw = bitmap->GetRaw(x, y);
            if (bitCount > 8) {
                RKSysColorRef c = bitmap->RawToColour(raw);
                uint8_t* p = row + size_t(x) * (bitCount / 8);
                p[0] = RKSysGetB(c);
                p[1] = RKSysGetG(c);
                p[2] = RKSysGetR(c);
                if (bitCount == 32)
                    p[3] = 0;
                continue;
            }
            uint32_t index;
            if (!byIndex.empty() && raw < 256 && byIndex[raw] >= 0) {
                index = uint32_t(byIndex[raw]);
            } else {
                RKSysColorRef c = bitmap->RawToColour(raw);
                if (c == lastColour) {
                    index = lastIndex;
                } else {
                    index = Nearest(table, c);
                    lastColour = c;
                    lastIndex = index;
                }
                if (!byIndex.empty() && raw < 256)
                    byIndex[raw] = int32_t(index);
            }
            if (bitCount == 8)
                row[x] = static_cast<uint8_t>(index);
            else if (bitCount == 4)
                row[x / 2] = static_cast<uint8_t>(row[x / 2] | (index << (x % 2 ? 0 : 4)));
            else if (index)
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return static_cast<int>(lines);
}
