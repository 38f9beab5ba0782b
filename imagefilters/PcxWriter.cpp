#include "imagefilters/PcxWriter.h"

#include <cstring>

#include "imagefilters/FilterBuffer.h"
#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"
#include "platform/RKSysFileInfo.h"

namespace PcxWriterLocal {

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

struct Output {
    RKSysHFILE file;
    uint8_t* buffer;
    uint16_t count;

    // Appends bytes, writing the buffer each time it fills.
    bool Put(const uint8_t* bytes, size_t length)
    {
        while (length) {
            size_t room = kPcxWriteBufferSize - count;
            size_t take = length < room ? length : room;
            std::memcpy(buffer + count, bytes, take);
            count = static_cast<uint16_t>(count + take);
            bytes += take;
            length -= take;
            if (count == kPcxWriteBufferSize && !Flush())
                return false;
        }
        return true;
    }
    bool Flush()
    {
        uint16_t asked = count;
        return PcxWriteBuffer(file, buffer, count) == asked;
    }
};

// Fills the plane lines of one bitmap row.
void BuildPlanes(const FilterDibView& view, const uint8_t* row, uint32_t bpl, uint8_t* lines)
{
    uint32_t width = view.Width();
    switch (view.Header().biBitCount) {
    case 24:
        for (uint32_t x = 0; x < width; ++x) {
            lines[x] = row[x * 3 + 2];
            lines[bpl + x] = row[x * 3 + 1];
            lines[2 * bpl + x] = row[x * 3];
        }
        break;
    case 4: {
        // Whole bytes of each plane, the padding pixels of the row's last
        // byte included.
        uint32_t bytes = (width + 7) / 8;
        for (uint32_t x = 0; x < bytes * 8; ++x) {
            uint32_t pixel = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
            uint8_t mask = static_cast<uint8_t>(0x80u >> (x % 8));
            for (uint32_t k = 0; k < 4; ++k)
                if (pixel & (1u << k))
                    lines[k * bpl + x / 8] |= mask;
        }
        break;
    }
    default: // 1 and 8 bits: the row's first bytes
        std::memcpy(lines, row, bpl);
        break;
    }
}

uint16_t Write(FilterParams* params, const FilterDibView& view, RKSysHFILE file)
{
    uint16_t bits = view.Header().biBitCount;
    uint32_t width = view.Width(), height = view.Height();
    uint32_t planes = bits == 4 ? 4 : bits == 24 ? 3 : 1;
    uint32_t bpl = bits == 24 ? width : bits == 8 ? width : (width + 7) / 8;
    bpl += bpl & 1;

    uint8_t header[128] = {};
    header[0] = 10;
    header[1] = static_cast<uint8_t>(params->pcxVersion);
    header[2] = 1;
    header[3] = static_cast<uint8_t>(bits == 1 || bits == 4 ? 1 : 8);
    Put16(header + 8, width - 1);
    Put16(header + 10, height - 1);
    Put16(header + 12, params->pcxResolution);
    Put16(header + 14, params->pcxResolution);
    if (bits == 1) {
        std::memset(header + 19, 255, 3);
    } else if (bits == 4 || bits == 8) {
        for (uint32_t i = 0; i < 16; ++i) {
            if (const RKSysRGBQuad* c = view.Colour(i)) {
                header[16 + i * 3] = c->rgbRed;
                header[17 + i * 3] = c->rgbGreen;
                header[18 + i * 3] = c->rgbBlue;
            }
        }
    }
    header[65] = static_cast<uint8_t>(planes);
    Put16(header + 66, bpl);
    Put16(header + 68, 1);
    if (RKSys_lwrite(file, header, 128) != 128)
        return kFilterWriteError;

    FilterBuffer buffer(kPcxWriteBufferSize);
    FilterBuffer lines(size_t(bpl) * planes);
    // Room for one plane line's code at its longest: two bytes per byte.
    FilterBuffer encoded(size_t(bpl) * 2);
    if (!buffer.Bytes() || !lines.Bytes() || !encoded.Bytes())
        return kFilterNoMemory;
    Output out{file, buffer.Bytes(), 0};
    for (uint32_t k = 0; k < height; ++k) {
        if (params->progressProc &&
            FilterReportProgress(params, static_cast<int32_t>(uint64_t(k + 1) * 100 / height)))
            return kFilterCancelled;
        uint32_t stored = view.BottomUp() ? height - 1 - k : k;
        std::memset(lines.Bytes(), 0, size_t(bpl) * planes);
        BuildPlanes(view, view.StoredRow(stored), bpl, lines.Bytes());
        for (uint32_t p = 0; p < planes; ++p) {
            size_t length = PcxEncodeLine(lines.Bytes() + size_t(p) * bpl, bpl, encoded.Bytes());
            if (!out.Put(encoded.Bytes(), length))
                return kFilterWriteError;
        }
    }
    if (out.count && !out.Flush())
        return kFilterWriteError;
    if (bits == 8) {
        uint8_t palette[769] = {12};
        for (uint32_t i = 0; i < 256; ++i) {
            // A table of fewer entries is padded with black.
            if (const RKSysRGBQuad* c = view.Colour(i)) {
                palette[1 + i * 3] = c->rgbRed;
                palette[2 + i * 3] = c->rgbGreen;
                palette[3 + i * 3] = c->rgbBlue;
            }
        }
        if (RKSys_lwrite(file, palette, sizeof palette) != sizeof palette)
            return kFilterWriteError;
    }
    return kFilterOk;
}

} // namespace PcxWriterLocal

using namespace PcxWriterLocal;

uint32_t PcxWriteBuffer(RKSysHFILE file, const uint8_t* buffer, uint16_t& count)
{
    uint32_t written = count ? RKSys_lwrite(file, buffer, count) : 0;
    count = 0;
    return written == static_cast<uint32_t>(RK_HFILE_ERROR) ? 0 : written;
}

size_t PcxEncodeLine(const uint8_t* line, size_t length, uint8_t* out)
{
    size_t n = 0;
    size_t i = 0;
    while (i < length) {
        uint8_t b = line[i];
        size_t run = 1;
        while (i + run < length && line[i + run] == b)
            ++run;
        i += run;
        while (run > 63) {
            out[n++] = 0xFF;
            out[n++] = b;
            run -= 63;
        }
        if (run == 1 && b < 0xC0) {
            out[n++] = b;
        } else if (run > 0) {
            out[n++] = static_cast<uint8_t>(0xC0 + run);
            out[n++] = b;
        }
    }
    return n;
}

uint16_t PcxWriteFile(FilterParams* params)
{
    if (!FilterCheckParams(params))
        return kFilterBadParams;
    FilterReportProgress(params, 0);
    if (!params->sourceImage)
        return kFilterBadParams;
    FilterDibView view;
    if (!view.Lock(params->sourceImage))
        return kFilterBadParams;
    uint16_t bits = view.Header().biBitCount;
    // Only these depths have a PCX layout here; others are refused before a
    // file is made.
    if (!view.Valid() || view.Header().biCompression != RKSYS_BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24) || view.Width() > 32767 || view.Height() > 32767)
        return kFilterBadParams;
    RKSysHFILE file = RKSys_lcreat(params->fileName, 0);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotCreate;
    uint16_t code = Write(params, view, file);
    view.Unlock();
    RKSys_lclose(file);
    if (code != kFilterOk) {
        RKSysDeleteFile(params->fileName);
        return code;
    }
    FilterReportProgress(params, 100);
    return kFilterOk;
}
