#include "imagefilters/TgaWriter.h"

#include <cstring>

#include "imagefilters/FilterBuffer.h"
#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"
#include "platform/RKSysFileInfo.h"

namespace TgaWriterLocal {

struct Output {
    RKSysHFILE file;
    uint8_t* buffer;
    uint32_t count;
    bool failed;

    void Put(const uint8_t* bytes, uint32_t length)
    {
        while (length) {
            uint32_t room = kTgaWriteBufferSize - count;
            uint32_t take = length < room ? length : room;
            std::memcpy(buffer + count, bytes, take);
            count += take;
            bytes += take;
            length -= take;
            if (count == kTgaWriteBufferSize)
                Flush();
        }
    }
    void Put(uint8_t byte) { Put(&byte, 1); }
    void Flush()
    {
        uint32_t asked = count;
        if (TgaWriteBuffer(file, buffer, count) != asked)
            failed = true;
    }
};

// One pixel of the output depth from the bitmap's pixel.
uint32_t Pixel(const uint8_t* in, uint32_t depth, uint8_t* out)
{
    switch (depth) {
    case 8:
        out[0] = in[0];
        return 1;
    case 16: {
        uint32_t blue = in[0], green = in[1], red = in[2];
        out[0] = static_cast<uint8_t>(((green / 8) % 8) * 32 + blue / 8);
        out[1] = static_cast<uint8_t>(((red / 2) & 0x7C) + green / 64);
        return 2;
    }
    default:
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        return 3;
    }
}

void PutRow(Output& out, const uint8_t* row, uint32_t width, uint32_t inBytes, uint32_t depth, bool rle)
{
    uint8_t pixel[3];
    if (!rle) {
        for (uint32_t x = 0; x < width; ++x)
            out.Put(pixel, Pixel(row + size_t(x) * inBytes, depth, pixel));
        return;
    }
    // Runs compare the bitmap's own pixels, so 16-bit output runs follow the
    // 24-bit colours.
    uint32_t literalStart = 0, literalCount = 0;
    auto flushLiteral = [&] {
        if (!literalCount)
            return;
        out.Put(static_cast<uint8_t>(literalCount - 1));
        for (uint32_t i = 0; i < literalCount; ++i)
            out.Put(pixel, Pixel(row + size_t(literalStart + i) * inBytes, depth, pixel));
        literalCount = 0;
    };
    uint32_t x = 0;
    while (x < width) {
        const uint8_t* current = row + size_t(x) * inBytes;
        uint32_t run = 1;
        while (run < 127 && x + run < width && std::memcmp(current, current + size_t(run) * inBytes, inBytes) == 0)
            ++run;
        if (run >= 2) {
            flushLiteral();
            out.Put(static_cast<uint8_t>(0x80 + (run - 1)));
            out.Put(pixel, Pixel(current, depth, pixel));
            x += run;
            continue;
        }
        if (!literalCount)
            literalStart = x;
        if (++literalCount == 128)
            flushLiteral();
        ++x;
    }
    flushLiteral();
}

uint16_t Write(FilterParams* params, const FilterDibView& view, RKSysHFILE file, uint32_t depth, bool rle)
{
    FilterBuffer buffer(kTgaWriteBufferSize);
    if (!buffer.Bytes())
        return kFilterNoMemory;
    Output out{file, buffer.Bytes(), 0, false};
    uint32_t width = view.Width(), height = view.Height();
    uint8_t header[18] = {};
    bool mapped = depth == 8;
    header[1] = mapped ? 1 : 0;
    header[2] = static_cast<uint8_t>(mapped ? (rle ? 9 : 1) : (rle ? 10 : 2));
    if (mapped) {
        header[5] = 0; // 256 entries
        header[6] = 1;
        header[7] = 24;
    }
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(depth);
    out.Put(header, 18);
    if (mapped) {
        // The header announces 256 entries: a shorter table is padded with black.
        for (uint32_t i = 0; i < 256; ++i) {
            uint8_t entry[3] = {};
            if (const RKSysRGBQuad* c = view.Colour(i)) {
                entry[0] = c->rgbBlue;
                entry[1] = c->rgbGreen;
                entry[2] = c->rgbRed;
            }
            out.Put(entry, 3);
        }
    }
    uint32_t inBytes = view.Header().biBitCount / 8;
    for (uint32_t r = 0; r < height; ++r) {
        if (params->progressProc &&
            FilterReportProgress(params, static_cast<int32_t>(uint64_t(r + 1) * 100 / height)))
            return kFilterCancelled;
        uint32_t stored = view.BottomUp() ? r : height - 1 - r;
        PutRow(out, view.StoredRow(stored), width, inBytes, depth, rle);
        if (out.failed)
            return kFilterWriteError;
    }
    if (out.count)
        out.Flush();
    return out.failed ? kFilterWriteError : kFilterOk;
}

} // namespace TgaWriterLocal

using namespace TgaWriterLocal;

uint32_t TgaWriteBuffer(RKSysHFILE file, const uint8_t* buffer, uint32_t& count)
{
    uint32_t written = count ? RKSys_lwrite(file, buffer, count) : 0;
    count = 0;
    return written == static_cast<uint32_t>(RK_HFILE_ERROR) ? 0 : written;
}

uint16_t TgaWriteFile(FilterParams* params)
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
    uint32_t depth = params->tgaDepth;
    bool accepted = (bits == 8 && depth == 8) || (bits == 24 && (depth == 16 || depth == 24));
    if (!view.Valid() || view.Header().biCompression != RKSYS_BI_RGB || !accepted || view.Width() > 32767 ||
        view.Height() > 32767)
        return kFilterBadParams;
    RKSysHFILE file = RKSys_lcreat(params->fileName, 0);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotCreate;
    uint16_t code = Write(params, view, file, depth, params->tgaRunLength != 0);
    view.Unlock();
    RKSys_lclose(file);
    if (code != kFilterOk)
        RKSysDeleteFile(params->fileName);
    return code;
}
