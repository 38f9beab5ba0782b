#include "imagefilters/PcxReader.h"

#include <cstring>

#include "imagefilters/FilterBuffer.h"
#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterReadStream.h"
#include "imagefilters/FilterResults.h"

namespace PcxReaderLocal {

constexpr uint8_t kBuiltInTable[16][3] = {
    {0, 0, 0},     {191, 0, 0},   {0, 191, 0},   {191, 191, 0},   {0, 0, 191},   {191, 0, 191},
    {0, 191, 191}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

int32_t Signed16(const uint8_t* bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// The run-length byte stream over the aligned read buffer. Past the file's
// last byte only zeros come, which decode to zero rows.
using Stream = FilterReadStream;

void DecodeRow(Stream& stream, uint8_t* row, uint32_t total)
{
    uint32_t produced = 0;
    while (produced < total) {
        uint8_t b = stream.Next();
        uint32_t count = 1;
        uint8_t data = b;
        if (b >= 192) {
            count = b - 192u;
            data = stream.Next();
        }
        // The rest of a run that passes the row's end is dropped.
        uint32_t fits = total - produced;
        if (count > fits)
            count = fits;
        std::memset(row + produced, data, count);
        produced += count;
    }
}

void ConvertRow(const PcxPage& page, uint16_t bitCount, const uint8_t* line, uint8_t* out, size_t stride)
{
    uint32_t width = static_cast<uint32_t>(page.width);
    uint32_t bpl = static_cast<uint32_t>(page.bytesPerLine);
    if (bitCount == 24) {
        const uint8_t* red = line;
        const uint8_t* green = line + bpl;
        const uint8_t* blue = line + 2 * bpl;
        for (uint32_t x = 0; x < width; ++x) {
            out[x * 3] = blue[x];
            out[x * 3 + 1] = green[x];
            out[x * 3 + 2] = red[x];
        }
        return;
    }
    if (page.planes == 1 && page.bitsPerPlane == bitCount) {
        std::memcpy(out, line, stride);
        return;
    }
    if (page.bitsPerPlane == 2 || (page.bitsPerPlane == 4 && page.planes > 1)) {
        // Packed pixels narrower than the bitmap's (2 bits in a 4-bit
        // bitmap), one plane or several: each pixel's bits of plane p, from
        // the byte's top, become bits p x depth and up of its value.
        const uint32_t depth = page.bitsPerPlane;
        const uint32_t mask = (1u << depth) - 1;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t value = 0;
            for (uint32_t p = 0; p < page.planes; ++p) {
                const uint32_t bit = x * depth;
                const uint8_t byte = line[p * bpl + bit / 8];
                value |= ((byte >> (8 - depth - bit % 8)) & mask) << (p * depth);
            }
            if (bitCount == 4)
                out[x / 2] = static_cast<uint8_t>(out[x / 2] | ((x & 1) ? value : value << 4));
            else
                out[x] = static_cast<uint8_t>(value);
        }
        return;
    }
    uint32_t bytes = (width + 7) / 8;
    for (uint32_t p = 0; p < page.planes; ++p) {
        const uint8_t* plane = line + p * bpl;
        uint8_t value = static_cast<uint8_t>(1u << p);
        for (uint32_t k = 0; k < bytes; ++k) {
            uint8_t bits = plane[k];
            if (!bits)
                continue;
            for (uint32_t i = 0; i < 8; ++i) {
                uint32_t x = k * 8 + i;
                if (x >= width)
                    break;
                if (!(bits & (0x80u >> i)))
                    continue;
                if (bitCount == 4)
                    out[x / 2] = static_cast<uint8_t>(out[x / 2] + ((x & 1) ? value : value << 4));
                else
                    out[x] = static_cast<uint8_t>(out[x] + value);
            }
        }
    }
}

uint16_t BitCountOf(uint32_t total)
{
    switch (total) {
    case 1: case 4: case 8: case 24: return static_cast<uint16_t>(total);
    case 2: case 3: return 4;
    case 5: case 6: case 7: return 8;
    default: return 0;
    }
}

uint16_t ReadPalette(RKSysHFILE file, uint8_t* table)
{
    int32_t back = RKSys_llseek(file, 0, 1);
    uint8_t triples[768];
    if (back < 0 || RKSys_llseek(file, -768, 2) < 0 || RKSys_lread(file, triples, 768) != 768)
        return kFilterReadError;
    for (int i = 0; i < 256; ++i) {
        table[i * 4] = triples[i * 3 + 2];
        table[i * 4 + 1] = triples[i * 3 + 1];
        table[i * 4 + 2] = triples[i * 3];
    }
    if (RKSys_llseek(file, back, 0) != back)
        return kFilterReadError;
    return kFilterOk;
}

uint16_t Decode(PcxReadContext& context, PcxPage& page, const uint8_t* header, uint16_t bitCount, uint8_t* base,
                const FilterDibLayout& layout)
{
    uint8_t* table = base + 40;
    if (bitCount == 1) {
        table[4] = table[5] = table[6] = 255;
    } else if (bitCount == 4) {
        for (int i = 0; i < 16; ++i) {
            const uint8_t* rgb = page.version == 3 ? kBuiltInTable[i] : header + 16 + i * 3;
            table[i * 4] = rgb[2];
            table[i * 4 + 1] = rgb[1];
            table[i * 4 + 2] = rgb[0];
        }
    } else if (bitCount == 8) {
        uint16_t code = ReadPalette(context.file, table);
        if (code != kFilterOk)
            return code;
    }

    FilterBuffer read(kPcxReadBufferSize);
    if (!read.Bytes())
        return kFilterNoMemory;
    // Prime the buffer so that its index is the file offset modulo its size.
    Stream stream;
    if (!stream.Start(context.file, read.Bytes(), kPcxReadBufferSize))
        return kFilterReadError;

    uint32_t total = static_cast<uint32_t>(page.bytesPerLine) * page.planes;
    size_t rowSize = total > layout.stride ? total : layout.stride;
    FilterBuffer row(rowSize);
    if (!row.Bytes())
        return kFilterNoMemory;
    uint32_t height = static_cast<uint32_t>(page.height);
    uint8_t* bits = base + layout.bitsOffset;
    for (uint32_t k = 1; k <= height; ++k) {
        if (context.params->progressProc &&
            FilterReportProgress(context.params,
                                 context.progressStart + static_cast<int32_t>(int64_t(k) * context.progressSpan / height)))
            return kFilterCancelled;
        // The bitmap starts zeroed: rows past the file's end are already what
        // decoding zeros would make.
        if (stream.Exhausted())
            continue;
        DecodeRow(stream, row.Bytes(), total);
        ConvertRow(page, bitCount, row.Bytes(), bits + layout.stride * (height - k), layout.stride);
    }
    return kFilterOk;
}

} // namespace PcxReaderLocal

using namespace PcxReaderLocal;

uint32_t PcxFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t& position)
{
    return FilterFillBuffer(file, buffer, kPcxReadBufferSize, position);
}

uint16_t PcxDecodePage(PcxReadContext& context, PcxPage& page)
{
    page.bitmap = nullptr;
    uint8_t header[128];
    if (RKSys_lread(context.file, header, 128) != 128)
        return kFilterReadError;
    if (header[0] != 10)
        return kPcxBadHeader;
    page.version = header[1];
    page.encoding = header[2];
    page.bitsPerPlane = header[3];
    page.planes = header[65];
    page.width = Signed16(header + 8) - Signed16(header + 4) + 1;
    page.height = Signed16(header + 10) - Signed16(header + 6) + 1;
    page.bytesPerLine = Signed16(header + 66);
    if (page.encoding != 1)
        return kPcxBadHeader;
    uint32_t totalBits = uint32_t(page.bitsPerPlane) * page.planes;
    uint16_t bitCount = BitCountOf(totalBits);
    if (page.width < 1 || page.height < 1)
        return kPcxBadHeader;
    if (page.width > kPcxMaxSide || page.height > kPcxMaxSide)
        return kPcxTooLarge;
    // Layouts whose rows the conversion would read past: 24 bits other than
    // three planes of 8, and plane lines shorter than the pixels they carry.
    if (bitCount == 0 || (bitCount == 24 && (page.bitsPerPlane != 8 || page.planes != 3)) ||
        int64_t(page.bytesPerLine) * 8 < int64_t(page.width) * page.bitsPerPlane)
        return kPcxBadHeader;

    uint32_t colours = bitCount == 24 ? 0 : (1u << bitCount);
    FilterDibLayout layout;
    if (!FilterPlanDib(static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height), bitCount, colours, layout))
        return kFilterNoMemory;
    uint8_t* base = nullptr;
    RKSysHGLOBAL dib = FilterAllocDib(layout, colours, &base);
    if (!dib)
        return kFilterNoMemory;
    uint16_t code = Decode(context, page, header, bitCount, base, layout);
    RKSysGlobalUnlock(dib);
    if (code != kFilterOk) {
        RKSysGlobalFree(dib);
        return code;
    }
    page.bitmap = dib;
    return kFilterOk;
}

uint16_t PcxStorePages(FilterParams* params, PcxPage* pages, uint16_t count)
{
    uint16_t code = FilterAllocResults(params, count);
    for (uint16_t i = 0; code == kFilterOk && i < count; ++i)
        code = FilterSetResult(params, i, pages[i].bitmap);
    if (code != kFilterOk)
        FilterFreeResults(params);
    return code;
}

void PcxFreePages(PcxPage* pages, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        if (pages[i].bitmap)
            RKSysGlobalFree(pages[i].bitmap);
        pages[i].bitmap = nullptr;
    }
}

uint16_t PcxReadFile(FilterParams* params)
{
    uint16_t code = FilterBeginRead(params);
    if (code != kFilterOk)
        return code;
    RKSysHFILE file = RKSys_lopen(params->fileName, RK_OF_READ);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotOpen;
    PcxPage page{};
    PcxReadContext context{file, params, 0, 100};
    code = PcxDecodePage(context, page);
    RKSys_lclose(file);
    if (code != kFilterOk)
        return code;
    code = PcxStorePages(params, &page, 1);
    if (code != kFilterOk) {
        PcxFreePages(&page, 1);
        return code;
    }
    FilterReportProgress(params, 100);
    return kFilterOk;
}
