#include "imaging/RKPngWriter.h"

#include <locale.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysPath.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKPngWriterParts {

struct Job {
    const RKSysBitmapInfoHeader* header;
    const uint8_t* bits;
    uint64_t stride;
    uint32_t width;
    uint32_t height;
    bool alpha;
    char time[32];
    RKImageProgressProc progress;
};

// 1 written, 0 cancelled, -1 on a library error. Plain values only: libpng
// leaves by a long jump.
int WriteImage(png_structp png, png_infop info, FILE* file, const Job* job)
{
    if (setjmp(png_jmpbuf(png)))
        return -1;
    png_init_io(png, file);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH);
    png_set_compression_level(png, -1);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_compression_window_bits(png, 15);
    png_set_compression_method(png, 8);
    png_set_IHDR(png, info, job->width, job->height, 8, job->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text texts[2];
    std::memset(texts, 0, sizeof texts);
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Software");
    texts[0].text = const_cast<char*>("Brenvale PNG Library");
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Creation Time");
    texts[1].text = const_cast<char*>(job->time);
    png_set_text(png, info, texts, 2);
    png_set_pHYs(png, info, png_uint_32(job->header->biXPelsPerMeter), png_uint_32(job->header->biYPelsPerMeter),
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_flush(png, 25);
    const bool topDown = job->header->biHeight < 0;
    for (uint32_t j = 0; j < job->height; ++j) {
        const uint32_t row = topDown ? j : job->height - 1 - j;
        png_write_row(png, job->bits + row * job->stride);
        if (job->progress && job->progress(int32_t(uint64_t(j) * 100 / job->height)) == 0)
            return 0;
    }
    png_write_end(png, info);
    return 1;
}

} // namespace RKPngWriterParts

void RKPngWriter::FormatTime(int64_t seconds, char out[32])
{
    const time_t t = time_t(seconds);
    struct tm local;
    out[0] = 0;
    if (!localtime_r(&t, &local))
        return;
    // As the C library's asctime writes it, in the C locale whatever the user's.
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!c)
        return;
    if (strftime_l(out, 32, "%a %b %e %H:%M:%S %Y\n", &local, c) == 0)
        out[0] = 0;
    freelocale(c);
}

bool RKPngWriter::Write(const char* path, RKImageProgressProc progress)
{
    using namespace RKPngWriterParts;
    const RKSysBitmapInfo* h = header;
    const uint8_t* b = static_cast<const uint8_t*>(bits);
    RKPackedDIBLayout layout;
    if (!h && b) {
        h = reinterpret_cast<const RKSysBitmapInfo*>(b);
        if (!RKPackedDIB::ComputeLayout(&h->bmiHeader, &layout))
            return false;
        b += layout.headerSize;
    }
    if (!h || !b || !path)
        return false;
    const RKSysBitmapInfoHeader& ih = h->bmiHeader;
    // Rows of another depth are shorter than the rows the PNG is told of.
    if (ih.biBitCount != (alpha ? 32 : 24) || ih.biWidth <= 0 || ih.biHeight == 0 || ih.biHeight == INT32_MIN)
        return false;
    Job job{};
    job.header = &ih;
    job.bits = b;
    job.width = uint32_t(ih.biWidth);
    job.height = uint32_t(ih.biHeight < 0 ? -ih.biHeight : ih.biHeight);
    job.stride = RKPackedDIB::Stride(ih.biWidth, ih.biBitCount);
    job.alpha = alpha != 0;
    job.progress = progress;
    FormatTime(int64_t(std::time(nullptr)), job.time);

    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    FILE* file = std::fopen(native.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int result = -1;
    if (png && info)
        result = WriteImage(png, info, file, &job);
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    return result == 1;
}
