#include <cstring>

#include "platform/RKSysDCImpl.h"
#include "platform/RKSysScreenDC.h"

using namespace RKSysDCImpl;

// ---------------------------------------------------------------- blits

namespace RKSysDCImpl {

bool DcSameFormat(const RKSysBitmap* a, const RKSysBitmap* b)
{
    if (a->GetBitCount() != b->GetBitCount() || a->IsMonoDDB() != b->IsMonoDDB())
        return false;
    if (a->GetBitCount() > 8)
        return a->GetBitCount() == 24 || std::memcmp(a->GetMasks(), b->GetMasks(), 12) == 0;
    const auto& ta = a->GetColourTable();
    const auto& tb = b->GetColourTable();
    return ta.size() == tb.size() && std::memcmp(ta.data(), tb.data(), ta.size() * sizeof(RKSysRGBQuad)) == 0;
}

} // namespace RKSysDCImpl

// Destination (dx, dy, dw, dh) and source (sx, sy, sw, sh) in store pixels;
// negative extents mirror. Nearest sampling at pixel centres.
bool RKSysDC::BlitCore(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const RKSysBitmap* src, RKSysColorRef srcBk,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, bool srcMono)
{
    RKSysBitmap* dst = m_bitmap;
    if (!dst)
        return false;
    uint32_t index = (rop >> 16) & 0xFF;
    bool usesSource = DcRopUsesSource(index);
    if (!usesSource) {
        int64_t x1 = static_cast<int64_t>(dx) + dw, y1 = static_cast<int64_t>(dy) + dh;
        PatRect({std::min<int32_t>(dx, DcClamp32(x1)), std::min<int32_t>(dy, DcClamp32(y1)),
                 std::max<int32_t>(dx, DcClamp32(x1)), std::max<int32_t>(dy, DcClamp32(y1))},
                rop, m_state.brush);
        return true;
    }
    if (!src || dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return false;
    bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    if (dw < 0) { dx += dw; dw = -dw; }
    if (dh < 0) { dy += dh; dh = -dh; }
    // A negative source extent counts from its first pixel back: x, x - 1,
    // ... x + width + 1, the mirrored copy of a whole bitmap starting at
    // its last column or row.
    if (sw < 0) { sx += sw + 1; sw = -sw; }
    if (sh < 0) { sy += sh + 1; sh = -sh; }
    Paint pattern;
    bool usesPattern = DcRopUsesPattern(index);
    if (usesPattern && !MakeBrushPaint(&pattern, m_state.brush, true))
        usesPattern = false;
    uint32_t mask = DcValueMask(dst);
    bool oneToOne = dw == sw && dh == sh && !mirrorX && !mirrorY;
    bool same = DcSameFormat(src, dst);
    srcMono = srcMono || src->IsMonoDDB();

    // Source raw -> destination raw.
    std::vector<uint32_t> lut;
    int conv = 0; // 0 same, 1 table, 2 colour to mono, 3 by colour
    if (same) {
        conv = 0;
    } else if (src->GetBitCount() <= 8) {
        conv = 1;
        lut.resize(size_t{1} << src->GetBitCount());
        for (size_t i = 0; i < lut.size(); ++i) {
            if (srcMono && !dst->IsMonoDDB())
                lut[i] = ColourToRaw(i ? m_state.bkColour : m_state.textColour);
            else if (dst->IsMonoDDB())
                lut[i] = src->RawToColour(static_cast<uint32_t>(i)) == (srcBk & 0xFFFFFF) ? 1 : 0;
            else
                lut[i] = dst->ColourToRaw(src->RawToColour(static_cast<uint32_t>(i)));
        }
    } else {
        conv = dst->IsMonoDDB() ? 2 : 3;
    }
    uint32_t lastIn = 0, lastOut = 0;
    bool haveLast = false;
    auto convert = [&](uint32_t raw) -> uint32_t {
        switch (conv) {
        case 0: return raw;
        case 1: return raw < lut.size() ? lut[raw] : 0;
        case 2: return src->RawToColour(raw) == (srcBk & 0xFFFFFF) ? 1 : 0;
        default:
            if (!haveLast || raw != lastIn) {
                lastIn = raw;
                lastOut = dst->ColourToRaw(src->RawToColour(raw));
                haveLast = true;
            }
            return lastOut;
        }
    };

    // A blit within one bitmap reads a snapshot of the source.
    std::unique_ptr<RKSysBitmap> snapshotOwner;
    std::vector<uint8_t> snapshot;
    const uint8_t* snapBase = nullptr;
    size_t snapStride = 0;
    int32_t srcW = src->GetWidth(), srcH = src->GetHeight();
    int32_t sx0 = std::max(sx, 0), sy0 = std::max(sy, 0);
    int32_t sx1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(sx) + sw, srcW));
    int32_t sy1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(sy) + sh, srcH));
    if (sx0 >= sx1 || sy0 >= sy1)
        return true;
    if (src == dst) {
        int bpp = src->GetBitCount();
        snapStride = src->GetStride();
        snapshot.resize(snapStride * static_cast<size_t>(sy1 - sy0));
        for (int32_t y = sy0; y < sy1; ++y)
            std::memcpy(&snapshot[snapStride * static_cast<size_t>(y - sy0)], src->Row(y), snapStride);
        snapBase = snapshot.data();
        (void)bpp;
    }
    auto srcRow = [&](int32_t y) -> const uint8_t* {
        return snapBase ? snapBase + snapStride * static_cast<size_t>(y - sy0) : src->Row(y);
    };
    auto readRaw = [&](const uint8_t* row, int32_t x) { return RKSysBitmap::ReadRaw(row, x, src->GetBitCount()); };
    // 24-bit colour is blue, green, red: the same word as a blue-first pixel.
    const bool rgbTo32 = src->GetBitCount() == 24 && dst->IsBgrx() && !srcMono && !dst->IsMonoDDB();

    RKSysRect dstRect{dx, dy, DcClamp32(static_cast<int64_t>(dx) + dw), DcClamp32(static_cast<int64_t>(dy) + dh)};
    // The column map, -1 where the source has no pixel, over the part of
    // the destination that can be drawn (never wider than the bitmap).
    int32_t colFrom = std::max(dstRect.left, 0), colTo = std::min(dstRect.right, dst->GetWidth());
    if (colFrom >= colTo)
        return true;
    // Bands of one picture stretched row by row ask for the same columns
    // each time: the thread keeps the last map.
    struct ColumnMap {
        int64_t key[9] = {};
        std::vector<int32_t> map;
        // The map as runs of one source column (column, count), when it has
        // no gap: an enlarged row reads each source pixel once.
        std::vector<std::pair<int32_t, int32_t>> runs;
    };
    thread_local ColumnMap columns;
    const int64_t key[9] = {dx, dw, sx, sw, mirrorX, colFrom, colTo, sx0, sx1};
    if (columns.map.size() != static_cast<size_t>(colTo - colFrom) || !std::equal(key, key + 9, columns.key)) {
        std::copy(key, key + 9, columns.key);
        columns.map.resize(static_cast<size_t>(colTo - colFrom));
        // Column x takes source column ((2i + 1) sw) / (2 dw), i = x - dx,
        // stepped by its quotient and remainder rather than divided.
        const int64_t den = 2 * static_cast<int64_t>(dw), step = 2 * static_cast<int64_t>(sw);
        const int64_t first = (2 * (static_cast<int64_t>(colFrom) - dx) + 1) * sw;
        const int64_t stepQ = step / den, stepR = step % den;
        int64_t q = first / den, r = first % den;
        for (int32_t x = colFrom; x < colTo; ++x) {
            int64_t c = mirrorX ? sw - 1 - q : q;
            c += sx;
            columns.map[static_cast<size_t>(x - colFrom)] = (c < sx0 || c >= sx1) ? -1 : static_cast<int32_t>(c);
            q += stepQ;
            r += stepR;
            if (r >= den) {
                r -= den;
                ++q;
            }
        }
        columns.runs.clear();
        for (int32_t c : columns.map) {
            if (c < 0) {
                columns.runs.clear();
                break;
            }
            if (!columns.runs.empty() && columns.runs.back().first == c)
                ++columns.runs.back().second;
            else
                columns.runs.emplace_back(c, 1);
        }
        // Runs pay only when columns repeat.
        if (columns.runs.size() * 2 > columns.map.size())
            columns.runs.clear();
    }
    const std::vector<int32_t>& colMap = columns.map;
    auto col = [&](int32_t x) { return colMap[static_cast<size_t>(x - colFrom)]; };
    int bpp = dst->GetBitCount();
    for (const RKSysRect& c0 : ClipRects()) {
        RKSysRect c = DcIntersect(c0, dstRect);
        if (DcEmpty(c))
            continue;
        int64_t lastRy = -1;
        int32_t lastY = INT32_MIN, lastA = 0, lastE = 0;
        for (int32_t y = c.top; y < c.bottom; ++y) {
            int64_t ry = ((2 * (static_cast<int64_t>(y) - dy) + 1) * sh) / (2 * static_cast<int64_t>(dh));
            if (mirrorY)
                ry = sh - 1 - ry;
            ry += sy;
            if (ry < sy0 || ry >= sy1)
                continue;
            const uint8_t* srow = srcRow(static_cast<int32_t>(ry));
            int32_t a = c.left, e = c.right;
            // Trim the columns the source does not cover.
            while (a < e && col(a) < 0)
                ++a;
            while (e > a && col(e - 1) < 0)
                --e;
            if (a >= e)
                continue;
            Touched(a, y, e, y + 1);
            uint8_t* drow = dst->Row(y);
            if (index == 0xCC && conv == 0 && bpp >= 8) {
                if (oneToOne) {
                    size_t bytesPer = static_cast<size_t>(bpp / 8);
                    // Distinct bitmaps here (a blit within one reads a snapshot).
                    DcCopyRow(drow + bytesPer * a, srow + bytesPer * col(a), bytesPer * (e - a));
                    continue;
                }
                if (bpp == 32) {
                    auto* d32 = reinterpret_cast<uint32_t*>(drow);
                    // A row that repeats the previous source row copies the
                    // row just made.
                    if (ry == lastRy && y == lastY + 1 && a == lastA && e == lastE) {
                        DcCopyRow(drow + 4 * static_cast<size_t>(a), dst->Row(lastY) + 4 * static_cast<size_t>(a),
                                  4 * static_cast<size_t>(e - a));
                    } else {
                        // Packed bits after an odd-sized header need not be
                        // word-aligned: each pixel is loaded bytewise.
                        const int32_t* map = colMap.data() + (a - colFrom);
                        for (int32_t x = a; x < e; ++x)
                            std::memcpy(&d32[x], srow + 4 * static_cast<size_t>(*map++), 4);
                    }
                    lastRy = ry;
                    lastY = y;
                    lastA = a;
                    lastE = e;
                    continue;
                }
            }
            // Copies of pictures to a 32-bit blue-first surface (a table for
            // indexes, plain colour from 24 bits) go by rows: this is every
            // decoded picture's way to the screen. At their own size the
            // source columns run on without a gap.
            if (index == 0xCC && bpp == 32 && oneToOne &&
                ((conv == 3 && rgbTo32) || (conv == 1 && src->GetBitCount() == 8 && lut.size() == 256))) {
                uint32_t* d32 = reinterpret_cast<uint32_t*>(drow) + a;
                const int32_t n = e - a;
                if (conv == 3) {
                    RKSysExpandBgrRow(srow + 3 * static_cast<size_t>(col(a)), static_cast<size_t>(n), d32, mask);
                } else {
                    const uint8_t* q = srow + col(a);
                    const uint32_t* table = lut.data();
                    for (int32_t i = 0; i < n; ++i)
                        d32[i] = table[q[i]] & mask;
                }
                continue;
            }
            if (index == 0xCC && bpp == 32 && conv == 3 && rgbTo32) {
                // The row is made once in the thread's scratch row and
                // streamed to every destination row that repeats it: the
                // paper is written, never read back, so its lines are not
                // fetched first.
                thread_local std::vector<uint32_t> made;
                if (!(ry == lastRy && y == lastY + 1 && a == lastA && e == lastE)) {
                    // Room past the end: a run is written four pixels at once.
                    made.resize(static_cast<size_t>(e - a) + 4);
                    const int32_t* map = colMap.data() + (a - colFrom);
                    const int32_t lastColumn = srcW - 1;
                    const uint32_t keep = mask & 0xFFFFFFu;
                    uint32_t* out = made.data();
                    // Four bytes read at once, but never past the row's last pixel.
                    auto pixel = [&](int32_t sc) {
                        const uint8_t* p = srow + 3 * static_cast<size_t>(sc);
                        uint32_t raw;
                        if (sc < lastColumn)
                            std::memcpy(&raw, p, 4);
                        else
                            raw = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                        return raw & keep;
                    };
                    if (a == colFrom && e == colTo && !columns.runs.empty()) {
                        for (std::pair<int32_t, int32_t> run : columns.runs) {
                            // Copies: the rows written could otherwise be the run's own memory.
                            const int32_t count = run.second;
                            const uint32_t raw = pixel(run.first);
#if defined(__SSE2__)
                            // Enlargements make runs of a few pixels: one
                            // store covers them, the next run writes over the rest.
                            if (count <= 4) {
                                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi32(int32_t(raw)));
                                out += count;
                                continue;
                            }
#endif
                            for (int32_t k = 0; k < count; ++k)
                                *out++ = raw;
                        }
                    } else {
                        for (int32_t x = a; x < e; ++x)
                            *out++ = pixel(*map++);
                    }
                    lastRy = ry;
                    lastA = a;
                    lastE = e;
                }
                lastY = y;
                DcStreamRow(reinterpret_cast<uint32_t*>(drow) + a, made.data(), static_cast<size_t>(e - a));
                continue;
            }
            if (index == 0xCC && bpp == 32 && conv == 1) {
                auto* d32 = reinterpret_cast<uint32_t*>(drow);
                // A stretched row repeated copies the row just made.
                if (ry == lastRy && y == lastY + 1 && a == lastA && e == lastE) {
                    DcCopyRow(drow + 4 * static_cast<size_t>(a), dst->Row(lastY) + 4 * static_cast<size_t>(a),
                              4 * static_cast<size_t>(e - a));
                    lastY = y;
                    continue;
                }
                lastRy = ry;
                lastY = y;
                lastA = a;
                lastE = e;
                const int srcBits = src->GetBitCount();
                for (int32_t x = a; x < e; ++x) {
                    const int32_t sc = col(x);
                    if (sc < 0)
                        continue;
                    const uint8_t* p = srow + 3 * static_cast<size_t>(sc);
                    const uint32_t raw = srcBits == 24 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                         : srcBits == 8 ? srow[sc]
                                                        : readRaw(srow, sc);
                    d32[x] = (conv == 1 ? (raw < lut.size() ? lut[raw] : 0) : raw) & mask;
                }
                continue;
            }
            for (int32_t x = a; x < e; ++x) {
                int32_t sc = col(x);
                if (sc < 0)
                    continue;
                uint32_t s = convert(readRaw(srow, sc));
                if (index == 0xCC) {
                    dst->SetRaw(x, y, s & mask);
                    continue;
                }
                uint32_t p = 0;
                if (usesPattern)
                    pattern.At(x, y, &p);
                uint32_t d = dst->GetRaw(x, y);
                dst->SetRaw(x, y, DcRop3(index, p, s, d) & mask);
            }
        }
    }
    return true;
}

bool RKSysDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                     int32_t ySrc, uint32_t rop)
{
    ChangeScope scope(this);
    RKSysPoint d0, d1;
    BlitCorners(x, y, width, height, &d0, &d1);
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index))
        return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
    if (!source || !source->m_bitmap)
        return false;
    RKSysPoint s0 = source->ToDevice(xSrc, ySrc), s1 = source->ToDevice(xSrc + width, ySrc + height);
    return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, source->m_bitmap, source->ResolveColour(source->m_state.bkColour),
                    s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop, false);
}

bool RKSysDC::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                         int32_t ySrc, int32_t widthSrc, int32_t heightSrc, uint32_t rop)
{
    ChangeScope scope(this);
    RKSysPoint d0, d1;
    BlitCorners(x, y, width, height, &d0, &d1);
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index))
        return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
    if (!source || !source->m_bitmap)
        return false;
    RKSysPoint s0 = source->ToDevice(xSrc, ySrc), s1 = source->ToDevice(xSrc + widthSrc, ySrc + heightSrc);
    return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, source->m_bitmap, source->ResolveColour(source->m_state.bkColour),
                    s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop, false);
}

namespace RKSysDCImpl {

// A bitmap over DIB bits of `rows` rows in the header's format, the bits
// checked against what the caller says exists.
std::unique_ptr<RKSysBitmap> DcDibOver(const RKSysBitmapInfo* info, uint32_t usage, const void* bits, uint32_t rows,
                                     size_t bitsBytes, const RKSysPalette* palette, RKSysDibFormat* format)
{
    if (!bits || !RKSysBitmap::ParseBitmapInfo(info, usage, format) || rows == 0)
        return nullptr;
    if (rows > static_cast<uint32_t>(format->height))
        rows = static_cast<uint32_t>(format->height);
    uint64_t need = static_cast<uint64_t>(format->stride) * rows;
    if (need > bitsBytes)
        return nullptr;
    // A header of our own with the rows present and a resolved table.
    std::vector<uint8_t> header(40 + 12 + 256 * 4, 0);
    RKSysBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = format->width;
    h.biHeight = format->topDown ? -static_cast<int32_t>(rows) : static_cast<int32_t>(rows);
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(format->bitCount);
    bool fields = format->bitCount == 16 || format->bitCount == 32;
    h.biCompression = fields ? RKSYS_BI_BITFIELDS : RKSYS_BI_RGB;
    std::memcpy(header.data(), &h, 40);
    if (fields) {
        std::memcpy(header.data() + 40, format->masks, 12);
    } else if (format->bitCount <= 8) {
        std::vector<RKSysRGBQuad> table = format->colours;
        if (usage == RKSYS_DIB_PAL_COLORS) {
            table.clear();
            for (uint16_t i : format->paletteIndices) {
                RKSysColorRef c = palette ? palette->IndexToColour(i) : 0;
                table.push_back({RKSysGetB(c), RKSysGetG(c), RKSysGetR(c), 0});
            }
        }
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(table.size(), 256));
        reinterpret_cast<RKSysBitmapInfoHeader*>(header.data())->biClrUsed = n ? n : 0;
        if (n == 0) {
            table.assign(1, RKSysRGBQuad{0, 0, 0, 0});
            n = 1;
            reinterpret_cast<RKSysBitmapInfoHeader*>(header.data())->biClrUsed = 1;
        }
        std::memcpy(header.data() + 40, table.data(), n * 4);
    }
    return std::unique_ptr<RKSysBitmap>(RKSysBitmap::CreateOverPixels(
        reinterpret_cast<const RKSysBitmapInfo*>(header.data()), const_cast<void*>(bits)));
}

} // namespace RKSysDCImpl

int RKSysDC::SetDIBitsToDevice(int32_t x, int32_t y, uint32_t width, uint32_t height, int32_t xSrc, int32_t ySrc,
                               uint32_t startScan, uint32_t lines, const void* bits, const RKSysBitmapInfo* info,
                               uint32_t usage, size_t bitsBytes)
{
    RKSysDibFormat f;
    auto dib = DcDibOver(info, usage, bits, lines, bitsBytes, m_state.palette, &f);
    if (!dib || width > static_cast<uint32_t>(INT32_MAX) || height > static_cast<uint32_t>(INT32_MAX))
        return 0;
    ChangeScope scope(this);
    int32_t rows = dib->GetHeight();
    int64_t tempTop;
    if (f.topDown)
        tempTop = static_cast<int64_t>(ySrc) - startScan;
    else
        // Bottom-up: ySrc counts from the bottom row; the buffer's first
        // line is scan line startScan.
        tempTop = static_cast<int64_t>(rows) + startScan - ySrc - height;
    RKSysPoint d, d1;
    BlitCorners(x, y, DcClamp32(width), DcClamp32(height), &d, &d1);
    BlitCore(d.x, d.y, d1.x - d.x, static_cast<int32_t>(height), dib.get(), 0, xSrc,
             DcClamp32(tempTop), static_cast<int32_t>(width), static_cast<int32_t>(height), RKSYS_SRCCOPY, false);
    return rows;
}

int RKSysDC::StretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t xSrc, int32_t ySrc,
                           int32_t widthSrc, int32_t heightSrc, const void* bits, const RKSysBitmapInfo* info,
                           uint32_t usage, uint32_t rop, size_t bitsBytes)
{
    RKSysDibFormat f;
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index)) {
        ChangeScope scope(this);
        RKSysPoint d0, d1;
    BlitCorners(x, y, width, height, &d0, &d1);
        BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
        return std::abs(height);
    }
    if (!info)
        return 0;
    auto dib = DcDibOver(info, usage, bits, static_cast<uint32_t>(std::abs(static_cast<int64_t>(info->bmiHeader.biHeight)) & 0x7FFFFFFF),
                       bitsBytes, m_state.palette, &f);
    if (!dib)
        return 0;
    ChangeScope scope(this);
    int64_t top = ySrc;
    int64_t h = heightSrc;
    if (!f.topDown) {
        // Measured from the bottom row.
        top = static_cast<int64_t>(f.height) - ySrc - heightSrc;
    }
    RKSysPoint d0, d1;
    BlitCorners(x, y, width, height, &d0, &d1);
    int32_t sTop = DcClamp32(top), sH = DcClamp32(h);
    BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, dib.get(), 0, xSrc, sTop, widthSrc, sH, rop, false);
    return f.height;
}

bool RKSysDC::ScrollDC(int32_t dx, int32_t dy, const RKSysRect* scroll, const RKSysRect* clip, RKSysRegion* update,
                       RKSysRect* updateRect)
{
    if (!m_bitmap)
        return false;
    ChangeScope scope(this);
    RKSysRect all{-m_deviceOrigin.x, -m_deviceOrigin.y, m_bitmap->GetWidth() - m_deviceOrigin.x,
                  m_bitmap->GetHeight() - m_deviceOrigin.y};
    RKSysPoint lt = {all.left, all.top}, rb = {all.right, all.bottom};
    DPtoLP(&lt, 1);
    DPtoLP(&rb, 1);
    RKSysRect area = scroll ? *scroll : RKSysRect{lt.x, lt.y, rb.x, rb.y};
    if (clip)
        area = DcIntersect(area, *clip);
    RKSysRect devArea = ToDevice(area);
    RKSysPoint o = ToDevice(0, 0), m = ToDevice(dx, dy);
    int32_t ddx = m.x - o.x, ddy = m.y - o.y;
    // The destination is limited to the area: copy from area shifted back.
    RKSysRect moved{devArea.left + ddx, devArea.top + ddy, devArea.right + ddx, devArea.bottom + ddy};
    RKSysRect target = DcIntersect(moved, devArea);
    if (!DcEmpty(target))
        BlitCore(target.left, target.top, target.right - target.left, target.bottom - target.top, m_bitmap, 0,
                 target.left - ddx, target.top - ddy, target.right - target.left, target.bottom - target.top,
                 RKSYS_SRCCOPY, false);
    RKSysRegion uncovered(devArea);
    RKSysRegion covered(target);
    uncovered.Combine(uncovered, covered, RKSysRegion::RGN_DIFF);
    uncovered.Offset(-m_deviceOrigin.x, -m_deviceOrigin.y);
    if (update)
        update->CopyFrom(uncovered);
    if (updateRect) {
        RKSysRect box;
        uncovered.GetBox(&box);
        RKSysPoint p[2] = {{box.left, box.top}, {box.right, box.bottom}};
        DPtoLP(p, 2);
        *updateRect = uncovered.IsEmpty() ? RKSysRect{0, 0, 0, 0} : RKSysRect{p[0].x, p[0].y, p[1].x, p[1].y};
    }
    return true;
}
