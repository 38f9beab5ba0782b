#include "imagefilters/PngReader.h"

#include <cstring>

#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"

namespace PngReaderLocal {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

enum ChunkState : uint8_t { kNoHeader, kAfterHeader, kAfterPalette, kAfterTransparency, kAfterData };

bool ReadExactly(RKSysHFILE file, uint8_t* buffer, uint32_t count)
{
    return RKSys_lread(file, buffer, count) == count;
}

// Reads and drops count bytes in pieces of at most 1,024.
bool SkipBytes(RKSysHFILE file, uint32_t count)
{
    uint8_t piece[1024];
    while (count) {
        uint32_t take = count < sizeof piece ? count : uint32_t(sizeof piece);
        if (!ReadExactly(file, piece, take))
            return false;
        count -= take;
    }
    return true;
}

void SetNibble(uint8_t* row, uint32_t column, uint32_t value)
{
    uint8_t& byte = row[column / 2];
    if (column & 1)
        byte = static_cast<uint8_t>((byte & 0xF0) | value);
    else
        byte = static_cast<uint8_t>((byte & 0x0F) | (value << 4));
}

} // namespace PngReaderLocal

using namespace PngReaderLocal;

const uint8_t kPngStartColumn[7] = {0, 4, 0, 2, 0, 1, 0};
const uint8_t kPngColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
const uint8_t kPngStartRow[7] = {0, 0, 4, 0, 2, 0, 1};
const uint8_t kPngRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

uint32_t PngPaeth(uint32_t a, uint32_t b, uint32_t c)
{
    int32_t p = int32_t(a) + int32_t(b) - int32_t(c);
    int32_t pa = p > int32_t(a) ? p - int32_t(a) : int32_t(a) - p;
    int32_t pb = p > int32_t(b) ? p - int32_t(b) : int32_t(b) - p;
    int32_t pc = p > int32_t(c) ? p - int32_t(c) : int32_t(c) - p;
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

uint32_t PngGetUInt32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

uint16_t PngBitmapBitCount(uint8_t colourType, uint8_t bitDepth)
{
    switch (colourType) {
    case 0:
    case 3:
        return bitDepth == 1 ? 1 : bitDepth <= 4 ? 4 : 8;
    case 4:
        return 8;
    default:
        return 24;
    }
}

void PngSetGeometry(PngDecodeState& state)
{
    static const uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    state.bitsPerPixel = uint32_t(state.bitDepth) * kSamples[state.colourType <= 6 ? state.colourType : 0];
    state.rowBytes = static_cast<uint32_t>((uint64_t(state.width) * state.bitsPerPixel + 7) / 8);
    state.bitCount = PngBitmapBitCount(state.colourType, state.bitDepth);
    if (state.interlace) {
        state.passes = 7;
        for (uint32_t p = 0; p < 7; ++p) {
            uint32_t pixels = (kPngColumnStep[p] + state.width - kPngStartColumn[p] - 1) / kPngColumnStep[p];
            uint32_t rows = (kPngRowStep[p] + state.height - kPngStartRow[p] - 1) / kPngRowStep[p];
            if (pixels == 0 || rows == 0)
                pixels = rows = 0; // the pass lies outside the image
            state.passPixels[p] = pixels;
            state.passRows[p] = rows;
            state.passRowBytes[p] = static_cast<uint32_t>((uint64_t(pixels) * state.bitsPerPixel + 7) / 8);
        }
    } else {
        state.passes = 1;
        state.passPixels[0] = state.width;
        state.passRows[0] = state.height;
        state.passRowBytes[0] = state.rowBytes;
    }
    state.pass = 0;
    state.row = 0;
    state.gathered = 0;
    state.expectFilter = true;
}

uint16_t PngAllocBuffers(PngDecodeState& state)
{
    const size_t rowSize = size_t(state.rowBytes) + kPngRowMargin + 1;
    const size_t sizes[5] = {kPngPieceSize, kPngPieceSize, rowSize, rowSize, rowSize};
    uint8_t* bytes[5] = {};
    for (int i = 0; i < 5; ++i) {
        state.bufferHandles[i] = RKSysGlobalAlloc(RK_GHND, sizes[i]);
        if (state.bufferHandles[i])
            bytes[i] = static_cast<uint8_t*>(RKSysGlobalLock(state.bufferHandles[i]));
        if (!bytes[i])
            return kFilterNoMemory;
    }
    state.input = bytes[0];
    state.output = bytes[1];
    state.rawRow = bytes[2] + kPngRowMargin;
    state.currentRow = bytes[3] + kPngRowMargin;
    state.priorRow = bytes[4] + kPngRowMargin;
    return kFilterOk;
}

void PngFreeBuffers(PngDecodeState& state)
{
    for (auto& handle : state.bufferHandles) {
        if (handle) {
            RKSysGlobalUnlock(handle);
            RKSysGlobalFree(handle);
        }
        handle = nullptr;
    }
    state.input = state.output = state.rawRow = state.currentRow = state.priorRow = nullptr;
}

void PngFreeDecode(PngDecodeState& state, bool failed, InflateStream* stream)
{
    if (stream)
        InflateEnd(stream);
    PngFreeBuffers(state);
    if (state.bitmap) {
        RKSysGlobalUnlock(state.bitmap);
        if (failed) {
            RKSysGlobalFree(state.bitmap);
            state.bitmap = nullptr;
        }
    }
    state.bitmapBase = state.pixels = nullptr;
}

uint16_t PngReadHeader(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream)
{
    if (length != 13)
        return kPngBadHeader;
    uint8_t data[13];
    if (!ReadExactly(file, data, 13))
        return kFilterReadError;
    uint32_t width = PngGetUInt32(data), height = PngGetUInt32(data + 4);
    uint8_t depth = data[8], type = data[9], compression = data[10], filter = data[11], interlace = data[12];
    bool depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    bool typeOk = type == 0 || type == 2 || type == 3 || type == 4 || type == 6;
    if (width == 0 || height == 0 || width > 32768 || height > 32768 || !depthOk || !typeOk ||
        (type == 3 && depth == 16) || ((type == 2 || type == 4 || type == 6) && depth < 8) || interlace > 1 ||
        compression != 0 || filter != 0)
        return kPngBadFile;
    state.width = width;
    state.height = height;
    state.bitDepth = depth;
    state.colourType = type;
    state.interlace = interlace;
    state.transparentIndex = -1;
    PngSetGeometry(state);

    uint32_t colours = state.bitCount == 24 ? 0 : 1u << state.bitCount;
    FilterDibLayout layout;
    if (!FilterPlanDib(width, height, state.bitCount, colours, layout))
        return kFilterNoMemory;
    state.bitmap = FilterAllocDib(layout, colours, &state.bitmapBase);
    if (!state.bitmap)
        return kFilterNoMemory;
    state.pixels = state.bitmapBase + layout.bitsOffset;
    state.stride = static_cast<uint32_t>(layout.stride);
    if (type == 0 || type == 4) {
        uint32_t entries = depth == 1 ? 2 : depth == 2 ? 4 : depth == 4 ? 16 : 256;
        uint32_t step = depth == 1 ? 255 : depth == 2 ? 85 : depth == 4 ? 17 : 1;
        uint8_t* table = state.bitmapBase + 40;
        for (uint32_t k = 0; k < entries; ++k) {
            uint8_t grey = static_cast<uint8_t>(k * step);
            table[4 * k] = table[4 * k + 1] = table[4 * k + 2] = grey;
        }
        state.paletteCount = static_cast<uint16_t>(entries);
    }
    if (PngAllocBuffers(state) != kFilterOk || InflateStart(stream) != 0)
        return kFilterNoMemory;
    stream->nextIn = state.input;
    stream->availIn = 0;
    stream->nextOut = state.output;
    stream->availOut = kPngPieceSize;
    return kFilterOk;
}

uint16_t PngReadPalette(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* /*stream*/)
{
    if (length % 3 != 0 || length > 768)
        return kPngBadPalette;
    uint8_t data[768];
    if (!ReadExactly(file, data, length))
        return kFilterReadError;
    // A suggested palette of a true-colour image has no table to go to; a
    // longer one than the table keeps what fits.
    if (state.bitCount == 24)
        return kFilterOk;
    uint32_t entries = length / 3;
    uint32_t fits = entries < (1u << state.bitCount) ? entries : (1u << state.bitCount);
    uint8_t* table = state.bitmapBase + 40;
    for (uint32_t i = 0; i < fits; ++i) {
        table[4 * i] = data[3 * i + 2];
        table[4 * i + 1] = data[3 * i + 1];
        table[4 * i + 2] = data[3 * i];
        table[4 * i + 3] = 0;
    }
    state.paletteCount = static_cast<uint16_t>(entries);
    return kFilterOk;
}

uint16_t PngReadTransparency(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* /*stream*/)
{
    // The most a palette can use is kept; the rest is read and dropped.
    uint8_t data[256];
    uint32_t kept = length < sizeof data ? length : uint32_t(sizeof data);
    if (!ReadExactly(file, data, kept) || !SkipBytes(file, length - kept))
        return kFilterReadError;
    switch (state.colourType) {
    case 3:
        if (length > state.paletteCount)
            return kPngBadPalette;
        for (uint32_t i = 0; i < kept; ++i) {
            if (data[i] == 0) {
                state.transparentIndex = static_cast<int16_t>(i);
                break;
            }
        }
        return kFilterOk;
    case 4:
    case 6:
        return kPngBadFile;
    default:
        return kFilterOk;
    }
}

uint16_t PngReadImageData(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream)
{
    uint32_t read = 0;
    while (read < length || stream->availIn) {
        if (stream->availIn == 0) {
            uint32_t want = length - read < kPngPieceSize ? length - read : kPngPieceSize;
            if (RKSys_hread(file, state.input, static_cast<int32_t>(want)) != static_cast<int32_t>(want))
                return kFilterReadError;
            read += want;
            stream->nextIn = state.input;
            stream->availIn = static_cast<uint16_t>(want);
        }
        int result = InflateData(stream);
        // A chunk that ends inside the check value still carries every row
        // the run decoded before it: they are placed, then the data ends.
        if (result == kInflateNeedByte) {
            uint16_t code = PngTakeRows(state, stream);
            return code != kFilterOk ? code : uint16_t(kFilterReadError);
        }
        if (result != kInflateProgress && result != kInflateStreamEnd)
            return kFilterReadError;
        uint16_t code = PngTakeRows(state, stream);
        if (code != kFilterOk)
            return code;
        stream->nextOut = state.output;
        stream->availOut = kPngPieceSize;
    }
    return kFilterOk;
}

uint16_t PngTakeRows(PngDecodeState& state, InflateStream* stream)
{
    const uint8_t* bytes = state.output;
    uint32_t left = kPngPieceSize - stream->availOut;
    while (left || (state.pass < state.passes && state.expectFilter && state.passRowBytes[state.pass] == 0)) {
        if (state.pass >= state.passes)
            return kFilterOk; // the image is complete; the rest is ignored
        if (state.expectFilter) {
            if (state.passRowBytes[state.pass] == 0) {
                ++state.pass;
                continue;
            }
            state.filterType = *bytes++;
            --left;
            state.gathered = 0;
            state.expectFilter = false;
            continue;
        }
        uint32_t want = state.passRowBytes[state.pass] - state.gathered;
        uint32_t take = want < left ? want : left;
        std::memcpy(state.rawRow + state.gathered, bytes, take);
        bytes += take;
        left -= take;
        state.gathered += take;
        if (state.gathered < state.passRowBytes[state.pass])
            continue;
        uint16_t code = PngPlaceRow(state);
        if (code != kFilterOk)
            return code;
        ++state.row;
        state.expectFilter = true;
        if (state.row >= state.passRows[state.pass]) {
            state.row = 0;
            ++state.pass;
        }
    }
    return kFilterOk;
}

uint16_t PngUnfilterRow(PngDecodeState& state)
{
    const uint32_t count = state.passRowBytes[state.pass];
    const uint32_t bpp = (state.bitsPerPixel + 7) / 8;
    const uint8_t* raw = state.rawRow;
    uint8_t* out = state.currentRow;
    // On the first row of a pass the prior row counts as zero.
    if (state.row == 0)
        std::memset(state.priorRow, 0, count);
    const uint8_t* prior = state.priorRow;
    switch (state.filterType) {
    case 0:
        std::memcpy(out, raw, count);
        break;
    case 1:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(raw[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
    case 2:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(raw[i] + prior[i]);
        break;
    case 3:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t a = i >= bpp ? out[i - bpp] : 0;
            out[i] = static_cast<uint8_t>(raw[i] + ((a + prior[i]) >> 1));
        }
        break;
    case 4:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t a = i >= bpp ? out[i - bpp] : 0;
            uint32_t c = i >= bpp ? prior[i - bpp] : 0;
            out[i] = static_cast<uint8_t>(raw[i] + PngPaeth(a, prior[i], c));
        }
        break;
    default:
        return kPngBadFilter;
    }
    std::memcpy(state.priorRow, out, count);
    return kFilterOk;
}

uint16_t PngPlaceRow(PngDecodeState& state)
{
    FilterParams* params = state.params;
    if (params && params->progressProc) {
        uint32_t rows = state.passRows[state.pass] ? state.passRows[state.pass] : 1;
        int32_t done = static_cast<int32_t>((uint32_t(state.row) * 100 / rows) / state.passes +
                                            (100 / state.passes) * state.pass);
        if (FilterReportProgress(params, done))
            return kFilterCancelled;
    }
    uint16_t code = PngUnfilterRow(state);
    if (code != kFilterOk)
        return code;
    const uint32_t p = state.pass;
    const uint32_t imageRow = state.interlace ? kPngStartRow[p] + uint32_t(state.row) * kPngRowStep[p] : state.row;
    const uint32_t start = state.interlace ? kPngStartColumn[p] : 0;
    const uint32_t step = state.interlace ? kPngColumnStep[p] : 1;
    uint8_t* dst = state.pixels + size_t(state.height - 1 - imageRow) * state.stride;
    const uint8_t* r = state.currentRow;
    const uint32_t pixels = state.passPixels[p];
    const uint32_t depth = state.bitDepth;
    switch (state.colourType) {
    case 0:
    case 3:
        if (depth == 16) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                dst[c] = r[2 * i];
        } else if (depth == 2) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                SetNibble(dst, c, (r[i / 4] >> (6 - 2 * (i % 4))) & 3);
        } else if (!state.interlace) {
            std::memcpy(dst, r, state.passRowBytes[p]);
        } else if (depth == 1) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step) {
                uint32_t bit = (r[i / 8] >> (7 - i % 8)) & 1;
                uint8_t mask = static_cast<uint8_t>(0x80 >> (c % 8));
                dst[c / 8] = static_cast<uint8_t>(bit ? dst[c / 8] | mask : dst[c / 8] & ~mask);
            }
        } else if (depth == 4) {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                SetNibble(dst, c, (r[i / 2] >> (i % 2 ? 0 : 4)) & 15);
        } else {
            for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
                dst[c] = r[i];
        }
        break;
    case 4: {
        const uint32_t size = depth == 16 ? 4 : 2;
        for (uint32_t i = 0, c = start; i < pixels; ++i, c += step)
            dst[c] = r[size * i];
        break;
    }
    default: { // 2 and 6: blue, green, red; the alpha sample dropped
        const uint32_t samples = state.colourType == 6 ? 4 : 3;
        const uint32_t width = depth == 16 ? 2 : 1;
        const uint32_t size = samples * width;
        for (uint32_t i = 0, c = start; i < pixels; ++i, c += step) {
            const uint8_t* in = r + size * i;
            uint8_t* to = dst + 3 * c;
            to[0] = in[2 * width];
            to[1] = in[width];
            to[2] = in[0];
        }
        break;
    }
    }
    return kFilterOk;
}

uint16_t PngReadChunks(RKSysHFILE file, PngDecodeState& state)
{
    RKSysHGLOBAL streamHandle = RKSysGlobalAlloc(RK_GHND, sizeof(InflateStream));
    auto* stream = streamHandle ? static_cast<InflateStream*>(RKSysGlobalLock(streamHandle)) : nullptr;
    if (!stream) {
        if (streamHandle)
            RKSysGlobalFree(streamHandle);
        return kFilterNoMemory;
    }
    uint8_t chunkState = kNoHeader;
    uint16_t code = kFilterOk;
    for (;;) {
        uint8_t head[8];
        if (!ReadExactly(file, head, 8)) {
            code = chunkState == kAfterData ? uint16_t(kFilterOk) : uint16_t(kFilterReadError);
            break;
        }
        uint32_t length = PngGetUInt32(head);
        const uint8_t* type = head + 4;
        bool handled = true;
        bool ended = false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            code = chunkState == kNoHeader ? PngReadHeader(file, state, length, stream) : uint16_t(kPngOutOfOrder);
            chunkState = kAfterHeader;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            code = chunkState == kAfterHeader ? PngReadPalette(file, state, length, stream) : uint16_t(kPngOutOfOrder);
            chunkState = kAfterPalette;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            code = chunkState == kAfterHeader || chunkState == kAfterPalette
                       ? PngReadTransparency(file, state, length, stream)
                       : uint16_t(kPngOutOfOrder);
            chunkState = kAfterTransparency;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (chunkState == kNoHeader) {
                code = kPngNoHeader;
            } else {
                chunkState = kAfterData;
                code = PngReadImageData(file, state, length, stream);
                if (code == kFilterReadError) {
                    // Cut or refused image data: the rows placed so far stay.
                    code = kFilterOk;
                    ended = true;
                }
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            code = chunkState == kNoHeader ? uint16_t(kPngNoHeader) : uint16_t(kFilterOk);
            ended = true;
        } else {
            handled = false;
            if (!SkipBytes(file, length))
                code = kFilterReadError;
        }
        (void)handled;
        if (code != kFilterOk || ended)
            break;
        uint8_t crc[4];
        if (!ReadExactly(file, crc, 4)) {
            code = chunkState == kAfterData ? uint16_t(kFilterOk) : uint16_t(kFilterReadError);
            break;
        }
    }
    PngFreeDecode(state, code != kFilterOk, stream);
    RKSysGlobalUnlock(streamHandle);
    RKSysGlobalFree(streamHandle);
    return code;
}

uint16_t PngReadFile(FilterParams* params)
{
    uint16_t code = FilterBeginRead(params);
    if (code != kFilterOk)
        return code;
    params->transparentIndex = -1;
    RKSysHFILE file = RKSys_lopen(params->fileName, RK_OF_READ);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotOpen;
    uint8_t signature[8];
    if (!ReadExactly(file, signature, 8)) {
        RKSys_lclose(file);
        return kFilterReadError;
    }
    if (std::memcmp(signature, kSignature, 8) != 0) {
        RKSys_lclose(file);
        return kPngBadFile;
    }
    PngDecodeState state{};
    state.params = params;
    state.transparentIndex = -1;
    code = PngReadChunks(file, state);
    RKSys_lclose(file);
    if (code != kFilterOk)
        return code;
    params->transparentIndex = state.transparentIndex;
    code = FilterStoreResult(params, state.bitmap);
    if (code != kFilterOk) {
        RKSysGlobalFree(state.bitmap);
        return code;
    }
    return kFilterOk;
}
