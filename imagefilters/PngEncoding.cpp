// The row-level half of a PNG encoder over the reader's decode record, the
// CRC of chunks, big-endian helpers, and the grey palette normaliser.
#include <cstring>

#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/PngReader.h"

namespace PngEncodingLocal {

// Byte i of the gathered row under filter type (0 to 4).
inline uint8_t Filtered(const uint8_t* x, const uint8_t* prior, uint32_t i, uint32_t bpp, uint8_t type)
{
    uint32_t a = i >= bpp ? x[i - bpp] : 0;
    uint32_t b = prior[i];
    uint32_t c = i >= bpp ? prior[i - bpp] : 0;
    switch (type) {
    case 1:
        return static_cast<uint8_t>(x[i] - a);
    case 2:
        return static_cast<uint8_t>(x[i] - b);
    case 3:
        return static_cast<uint8_t>(x[i] - ((a + b) >> 1));
    case 4:
        return static_cast<uint8_t>(x[i] - PngPaeth(a, b, c));
    default:
        return x[i];
    }
}

uint32_t Nibble(const uint8_t* row, uint32_t column)
{
    return (row[column / 2] >> (column & 1 ? 0 : 4)) & 15;
}

} // namespace PngEncodingLocal

using namespace PngEncodingLocal;

uint16_t PngBeginEncode(PngDecodeState& state, FilterParams* params, RKSysHGLOBAL bitmap, RKSysHGLOBAL alphaPlane,
                        uint8_t colourType, uint8_t bitDepth, uint8_t interlace)
{
    state = PngDecodeState{};
    state.params = params;
    state.transparentIndex = -1;
    bool typeOk = colourType == 0 || colourType == 2 || colourType == 3 || colourType == 4 || colourType == 6;
    bool depthOk = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    if (!typeOk || !depthOk || interlace > 1 || (colourType == 3 && bitDepth == 16) ||
        (colourType != 0 && colourType != 3 && bitDepth != 8))
        return kFilterBadParams;
    FilterDibView view;
    if (!view.Lock(bitmap) || !view.Valid() || !view.BottomUp() ||
        view.Header().biBitCount != PngBitmapBitCount(colourType, bitDepth))
        return kFilterBadParams;
    bool needsAlpha = colourType == 4 || colourType == 6;
    if (needsAlpha) {
        FilterDibView alpha;
        if (!alpha.Lock(alphaPlane) || !alpha.Valid() || !alpha.BottomUp() || alpha.Header().biBitCount != 8 ||
            alpha.Width() != view.Width() || alpha.Height() != view.Height())
            return kFilterBadParams;
    }
    state.width = view.Width();
    state.height = view.Height();
    state.bitDepth = bitDepth;
    state.colourType = colourType;
    state.interlace = interlace;
    PngSetGeometry(state);
    const size_t stride = view.Stride();
    view.Unlock();
    state.bitmap = bitmap;
    state.bitmapBase = static_cast<uint8_t*>(RKSysGlobalLock(bitmap));
    RKSysBitmapInfoHeader header;
    std::memcpy(&header, state.bitmapBase, sizeof header);
    uint32_t colours = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? 1u << header.biBitCount : 0;
    state.pixels = state.bitmapBase + header.biSize + 4 * size_t(colours);
    state.stride = static_cast<uint32_t>(stride);
    if (needsAlpha) {
        state.alphaPlane = alphaPlane;
        auto* base = static_cast<const uint8_t*>(RKSysGlobalLock(alphaPlane));
        RKSysBitmapInfoHeader alpha;
        std::memcpy(&alpha, base, sizeof alpha);
        uint32_t entries = alpha.biClrUsed ? alpha.biClrUsed : 256;
        state.alphaPixels = base + alpha.biSize + 4 * size_t(entries);
        state.alphaStride = (state.width + 3) & ~3u;
    }
    if (PngAllocBuffers(state) != kFilterOk) {
        PngEndEncode(state);
        return kFilterNoMemory;
    }
    return kFilterOk;
}

void PngEndEncode(PngDecodeState& state)
{
    PngFreeBuffers(state);
    if (state.bitmapBase)
        RKSysGlobalUnlock(state.bitmap);
    if (state.alphaPixels)
        RKSysGlobalUnlock(state.alphaPlane);
    state.bitmapBase = state.pixels = nullptr;
    state.alphaPixels = nullptr;
    state.filteredRow = nullptr;
}

bool PngNextRow(PngDecodeState& state)
{
    if (state.pass >= state.passes)
        return false;
    if (++state.row >= state.passRows[state.pass]) {
        state.row = 0;
        ++state.pass;
    }
    while (state.pass < state.passes && state.passRowBytes[state.pass] == 0)
        ++state.pass;
    return state.pass < state.passes;
}

uint16_t PngGatherRow(PngDecodeState& state, uint8_t filterType)
{
    FilterParams* params = state.params;
    const uint32_t p = state.pass;
    if (params && params->progressProc) {
        uint32_t rows = state.passRows[p] ? state.passRows[p] : 1;
        int32_t done =
            static_cast<int32_t>((uint32_t(state.row) * 100 / rows) / state.passes + (100 / state.passes) * p);
        if (FilterReportProgress(params, done))
            return kFilterCancelled;
    }
    const uint32_t imageRow = state.interlace ? kPngStartRow[p] + uint32_t(state.row) * kPngRowStep[p] : state.row;
    const uint32_t start = state.interlace ? kPngStartColumn[p] : 0;
    const uint32_t step = state.interlace ? kPngColumnStep[p] : 1;
    const uint8_t* src = state.pixels + size_t(state.height - 1 - imageRow) * state.stride;
    const uint8_t* alpha =
        state.alphaPixels ? state.alphaPixels + size_t(state.height - 1 - imageRow) * state.alphaStride : nullptr;
    uint8_t* out = state.currentRow;
    const uint32_t pixels = state.passPixels[p];
    const uint32_t depth = state.bitDepth;
    if (state.row == 0)
        std::memset(state.priorRow, 0, state.passRowBytes[p]);
    std::memset(out, 0, state.passRowBytes[p]);
    switch (state.colourType) {
    case 0:
    case 3:
        if (depth == 16) {
            // An 8-bit pixel v as the sample v x 257, whose high byte is v.
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                out[2 * i] = out[2 * i + 1] = src[c];
        } else if (depth == 2) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                out[i / 4] = static_cast<uint8_t>(out[i / 4] | ((Nibble(src, c) & 3) << (6 - 2 * (i % 4))));
        } else if (!state.interlace) {
            std::memcpy(out, src, state.passRowBytes[p]);
        } else if (depth == 1) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                if ((src[c / 8] >> (7 - c % 8)) & 1)
                    out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
        } else if (depth == 4) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                out[i / 2] = static_cast<uint8_t>(out[i / 2] | (Nibble(src, c) << (i % 2 ? 0 : 4)));
        } else {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                out[i] = src[c];
        }
        break;
    case 2:
        for (uint32_t i = 0, c = start; i < pixels; ++i, c += step) {
            out[3 * i] = src[3 * c + 2];
            out[3 * i + 1] = src[3 * c + 1];
            out[3 * i + 2] = src[3 * c];
        }
        break;
    case 4:
        for (uint32_t i = 0, c = start; i < pixels; ++i, c += step) {
            out[2 * i] = src[c];
            out[2 * i + 1] = alpha[c];
        }
        break;
    default:
        for (uint32_t i = 0, c = start; i < pixels; ++i, c += step) {
            out[4 * i] = src[3 * c + 2];
            out[4 * i + 1] = src[3 * c + 1];
            out[4 * i + 2] = src[3 * c];
            out[4 * i + 3] = alpha[c];
        }
        break;
    }
    uint8_t type = filterType <= 4 ? filterType : PngChooseFilter(state);
    state.filterType = type;
    PngFilterRow(state, type);
    return kFilterOk;
}

uint8_t PngChooseFilter(PngDecodeState& state)
{
    const uint32_t count = state.passRowBytes[state.pass];
    const uint32_t bpp = (state.bitsPerPixel + 7) / 8;
    const uint8_t* x = state.currentRow;
    const uint8_t* prior = state.priorRow;
    uint8_t best = 0;
    uint64_t bestSum = UINT64_MAX;
    for (uint8_t type = 0; type <= 4; ++type) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v = Filtered(x, prior, i, bpp, type);
            sum += v < 128 ? v : 256 - v;
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = type;
        }
    }
    return best;
}

uint16_t PngFilterRow(PngDecodeState& state, uint8_t filterType)
{
    if (filterType > 4)
        return kPngBadFilter;
    const uint32_t count = state.passRowBytes[state.pass];
    const uint32_t bpp = (state.bitsPerPixel + 7) / 8;
    const uint8_t* x = state.currentRow;
    uint8_t* out = state.rawRow;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = Filtered(x, state.priorRow, i, bpp, filterType);
    std::memcpy(state.priorRow, x, count);
    state.filteredRow = out;
    return kFilterOk;
}

void PngCrcInit(PngCrc& crc)
{
    crc.reg = 0xFFFFFFFFu;
}

void PngCrcMakeTable(PngCrc& crc, uint32_t* table)
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    crc.table = table;
}

uint32_t PngCrcUpdate(PngCrc& crc, const uint8_t* bytes, uint32_t count)
{
    uint32_t reg = crc.reg;
    for (uint32_t i = 0; i < count; ++i)
        reg = crc.table[(reg ^ bytes[i]) & 0xFF] ^ (reg >> 8);
    crc.reg = reg;
    return reg;
}

uint16_t PngGetUInt16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

void PngPutUInt32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

void PngPutUInt16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value);
}

int GreyPaletteToRamp(RKSysHGLOBAL bitmap)
{
    if (!bitmap)
        return 0;
    FilterDibView view;
    if (!view.Lock(bitmap) || !view.Valid())
        return 0;
    if (view.Header().biBitCount != 8)
        return 0; // 1, 4, 24 (and other) bit counts stay as they are
    view.Unlock();
    auto* base = static_cast<uint8_t*>(RKSysGlobalLock(bitmap));
    RKSysBitmapInfoHeader header;
    std::memcpy(&header, base, sizeof header);
    if (header.biClrUsed == 0) {
        header.biClrUsed = 256;
        std::memcpy(base, &header, sizeof header);
    }
    const uint32_t used = header.biClrUsed;
    if (used != 16 && used != 256) {
        RKSysGlobalUnlock(bitmap);
        return 0; // no table is rewritten, so nothing to remap by
    }
    uint8_t* table = base + header.biSize;
    for (uint32_t i = 0; i < used; ++i) {
        if (table[4 * i] != table[4 * i + 1] || table[4 * i] != table[4 * i + 2]) {
            RKSysGlobalUnlock(bitmap);
            return 0;
        }
    }
    if (used == 256) {
        uint8_t grey[256];
        for (uint32_t i = 0; i < 256; ++i) {
            grey[i] = table[4 * i];
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
            table[4 * i + 3] = 0;
        }
        const size_t stride = (size_t(header.biWidth) + 3) & ~size_t(3);
        const uint32_t rows = static_cast<uint32_t>(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
        uint8_t* pixels = table + 4 * 256;
        for (size_t i = 0, n = stride * rows; i < n; ++i)
            pixels[i] = grey[pixels[i]];
    }
    RKSysGlobalUnlock(bitmap);
    return 1;
}
