#include "imagefilters/TgaReader.h"

#include <cstring>

#include "imagefilters/FilterBuffer.h"
#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterReadStream.h"
#include "imagefilters/FilterResults.h"

namespace TgaReaderLocal {

// Past the file's last byte only zeros come: zero pixels, and packets of
// one zero pixel.
using Stream = FilterReadStream;

// A stored pixel of depth / 8 bytes as the bitmap's pixel (1 or 3 bytes).
void ConvertPixel(const uint8_t* in, uint32_t depth, uint8_t* out)
{
    switch (depth) {
    case 8:
        out[0] = in[0];
        break;
    case 16: {
        uint32_t lo = in[0], hi = in[1];
        uint32_t g = ((lo / 4) & 0x38) | ((hi & 3) * 64);
        out[0] = static_cast<uint8_t>(((lo * 8) % 256) | (lo / 32));
        out[1] = static_cast<uint8_t>(g | (g / 32));
        out[2] = static_cast<uint8_t>(((hi & 0x7C) * 2) | (hi / 32));
        break;
    }
    default: // 24 and 32: blue, green, red; a fourth byte is dropped
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        break;
    }
}

bool Skip(RKSysHFILE file, int64_t count)
{
    int32_t at = RKSys_llseek(file, 0, 1);
    int32_t end = RKSys_llseek(file, 0, 2);
    if (at < 0 || end < 0 || end - int64_t(at) < count)
        return false;
    return RKSys_llseek(file, at + static_cast<int32_t>(count), 0) >= 0;
}

uint16_t ReadColourMap(RKSysHFILE file, const uint8_t* header, uint8_t* table)
{
    uint32_t first = header[3] | (header[4] << 8);
    uint32_t length = header[5] | (header[6] << 8);
    uint32_t entryBytes = (header[7] + 7u) / 8;
    if (length == 0 || length > 256)
        return kTgaBadHeader;
    uint8_t entries[256 * 32];
    uint32_t size = length * entryBytes;
    if (RKSys_lread(file, entries, size) != size)
        return kFilterReadError;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t index = first + i;
        if (index > 255)
            break; // read and dropped
        const uint8_t* e = entries + i * entryBytes;
        uint8_t* out = table + index * 4;
        if (entryBytes >= 3) {
            out[0] = e[0];
            out[1] = e[1];
            out[2] = e[2];
        } else if (entryBytes == 2) {
            uint32_t lo = e[0], hi = e[1];
            out[0] = static_cast<uint8_t>((lo * 8) % 256);
            out[1] = static_cast<uint8_t>(((lo / 4) & 0x38) | ((hi & 3) * 64));
            out[2] = static_cast<uint8_t>((hi & 0x7C) * 2);
        } else if (entryBytes == 1) {
            out[0] = out[1] = out[2] = e[0];
        }
    }
    return kFilterOk;
}

// Run-length packets carried across rows: the rest of a split packet goes on
// at the start of the next row.
struct Packets {
    uint32_t left = 0;
    bool run = false;
    uint8_t pixel[4] = {};
};

uint16_t Decode(FilterParams* params, RKSysHFILE file, const uint8_t* header, uint8_t* base,
                const FilterDibLayout& layout)
{
    uint32_t type = header[2];
    uint32_t depth = header[16] == 15 ? 16 : header[16];
    uint32_t width = layout.width, height = layout.height;
    bool topFirst = (header[17] & 0x20) != 0;
    uint32_t pixelBytes = depth / 8;
    uint32_t outBytes = layout.bitCount / 8;

    FilterBuffer read(kTgaReadBufferSize);
    if (!read.Bytes())
        return kFilterNoMemory;
    Stream stream;
    if (!stream.Start(file, read.Bytes(), kTgaReadBufferSize))
        return kFilterReadError;

    bool compressed = type != 1 && type != 2 && type != 3;
    Packets packets;
    uint8_t* bits = base + layout.bitsOffset;
    uint8_t pixel[4];
    for (uint32_t r = 0; r < height; ++r) {
        if (params->progressProc &&
            FilterReportProgress(params, static_cast<int32_t>(uint64_t(r + 1) * 100 / height)))
            return kFilterCancelled;
        uint8_t* out = bits + layout.stride * (topFirst ? height - 1 - r : r);
        // The bitmap starts zeroed: once the file is used up (and no run
        // packet goes on), the rows are already what decoding would make.
        if (stream.Exhausted() && (packets.left == 0 || !packets.run))
            continue;
        if (!compressed) {
            if (depth == 8 || depth == 24) {
                stream.Read(out, width * pixelBytes);
            } else {
                for (uint32_t x = 0; x < width; ++x) {
                    stream.Read(pixel, pixelBytes);
                    ConvertPixel(pixel, depth, out + x * outBytes);
                }
            }
            continue;
        }
        uint32_t x = 0;
        while (x < width) {
            if (packets.left == 0) {
                uint8_t h = stream.Next();
                packets.left = (h & 0x7Fu) + 1;
                packets.run = (h & 0x80) != 0;
                if (packets.run)
                    stream.Read(packets.pixel, pixelBytes);
            }
            uint32_t take = width - x < packets.left ? width - x : packets.left;
            for (uint32_t i = 0; i < take; ++i, ++x) {
                if (packets.run) {
                    ConvertPixel(packets.pixel, depth, out + x * outBytes);
                } else {
                    stream.Read(pixel, pixelBytes);
                    ConvertPixel(pixel, depth, out + x * outBytes);
                }
            }
            packets.left -= take;
        }
    }
    return kFilterOk;
}

} // namespace TgaReaderLocal

using namespace TgaReaderLocal;

uint32_t TgaFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t& position)
{
    return FilterFillBuffer(file, buffer, kTgaReadBufferSize, position);
}

uint16_t TgaReadFile(FilterParams* params)
{
    uint16_t code = FilterBeginRead(params);
    if (code != kFilterOk)
        return code;
    RKSysHFILE file = RKSys_lopen(params->fileName, RK_OF_READ);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotOpen;
    uint8_t header[18];
    RKSysHGLOBAL dib = nullptr;
    code = [&]() -> uint16_t {
        if (RKSys_lread(file, header, 18) != 18)
            return kFilterReadError;
        uint32_t type = header[2];
        uint32_t width = header[12] | (header[13] << 8);
        uint32_t height = header[14] | (header[15] << 8);
        uint32_t depth = header[16] == 15 ? 16 : header[16];
        if (width < 2 || height < 2)
            return kTgaBadHeader;
        if (width > 32767 || height > 32767)
            return kTgaTooLarge;
        bool trueColour = type == 2 || type == 10;
        // The bitmap's format follows the type: its depth must fit it.
        if (trueColour ? (depth != 16 && depth != 24 && depth != 32) : depth != 8)
            return kTgaBadHeader;
        uint16_t bitCount = trueColour ? 24 : 8;
        uint32_t colours = trueColour ? 0 : 256;
        FilterDibLayout layout;
        if (!FilterPlanDib(width, height, bitCount, colours, layout))
            return kFilterNoMemory;
        uint8_t* base = nullptr;
        dib = FilterAllocDib(layout, colours, &base);
        if (!dib)
            return kFilterNoMemory;
        uint8_t* table = base + 40;
        uint32_t mapLength = header[5] | (header[6] << 8);
        int64_t mapBytes = int64_t(mapLength) * ((header[7] + 7) / 8);
        if (header[0] && !Skip(file, header[0]))
            return kFilterReadError;
        if (type == 1 || type == 9) {
            uint16_t mapCode = ReadColourMap(file, header, table);
            if (mapCode != kFilterOk)
                return mapCode;
        } else if (trueColour || type == 3 || type == 11) {
            if (!trueColour) {
                for (int i = 0; i < 256; ++i)
                    table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = static_cast<uint8_t>(i);
            }
            if (header[1] == 1 && mapLength > 0 && !Skip(file, mapBytes))
                return kFilterReadError;
        }
        return Decode(params, file, header, base, layout);
    }();
    RKSys_lclose(file);
    if (dib)
        RKSysGlobalUnlock(dib);
    if (code == kFilterOk)
        code = FilterStoreResult(params, dib);
    if (code != kFilterOk && dib)
        RKSysGlobalFree(dib);
    return code;
}
