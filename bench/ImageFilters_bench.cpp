// The image filters beside their peers, at 1x, 10x and 100x pixels (160 x 120
// to 1600 x 1200): the JPEG reader and export filter beside the JPEG library's
// own decompress and compress loops on the same file and rows (goal 1.05: the
// filters add one row copy), and the PCX and TGA readers and writers beside
// ImageMagick's MagickCore on the same files, from and to memory (goal 1.0).
// Counter "ratio" is filter / peer over the run.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <magick/MagickCore.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "imagefilters/ImageFilters.h"

namespace {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> dibBlock; // packed 24-bit bitmap
    RKSysHGLOBAL dib = nullptr;
    std::vector<uint8_t> rgbRows; // top-first RGB, as the peers take them
    std::string jpeg, pcx, tga;   // files written by the filters
};

std::string Folder()
{
    static std::string folder = [] {
        std::string pattern = "/tmp/rkfilterbench.XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A photo-like picture: gradients, noise and flat panels.
const Picture& PictureOf(int scale)
{
    static std::vector<Picture*> pictures(101, nullptr);
    if (pictures[scale])
        return *pictures[scale];
    auto* p = new Picture;
    double side = std::sqrt(double(scale));
    p->width = uint32_t(160 * side + 0.5);
    p->height = uint32_t(120 * side + 0.5);
    size_t stride = ((size_t(p->width) * 24 + 31) / 32) * 4;
    p->dib = RKSysGlobalAlloc(RK_GHND, 40 + stride * p->height);
    auto* base = static_cast<uint8_t*>(RKSysGlobalLock(p->dib));
    RKSysBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = int32_t(p->width);
    h.biHeight = int32_t(p->height);
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(base, &h, 40);
    p->rgbRows.resize(size_t(p->width) * 3 * p->height);
    uint32_t state = 99;
    for (uint32_t y = 0; y < p->height; ++y)
        for (uint32_t x = 0; x < p->width; ++x) {
            state = state * 214013 + 2531011;
            uint8_t noise = uint8_t((state >> 16) & 7);
            bool flat = (x / 64 + y / 48) % 3 == 0;
            uint8_t r = flat ? 200 : uint8_t(x * 255 / p->width + noise);
            uint8_t g = flat ? 120 : uint8_t(y * 255 / p->height + noise);
            uint8_t b = flat ? 40 : uint8_t((x + y) & 0xFF);
            uint8_t* out = base + 40 + (p->height - 1 - y) * stride + x * 3;
            out[0] = b;
            out[1] = g;
            out[2] = r;
            uint8_t* rgb = p->rgbRows.data() + (size_t(y) * p->width + x) * 3;
            rgb[0] = r;
            rgb[1] = g;
            rgb[2] = b;
        }
    RKSysGlobalUnlock(p->dib);
    std::string prefix = Folder() + "/s" + std::to_string(scale);
    p->jpeg = prefix + ".jpg";
    p->pcx = prefix + ".pcx";
    p->tga = prefix + ".tga";
    if (FilterExportJpeg(nullptr, 0, p->jpeg.c_str(), p->dib, 1, 25, 72) != 0 ||
        FilterExportPcx(nullptr, 0, p->pcx.c_str(), p->dib, 5, 72) != 0 ||
        FilterExportTga(nullptr, 0, p->tga.c_str(), p->dib, 24, 1) != 0)
        std::abort();
    pictures[scale] = p;
    return *p;
}

void Import(uint16_t code, RKSysHGLOBAL dib)
{
    if (code != 0)
        std::abort();
    RKSysGlobalFree(dib);
}

// The library's own decompress loop with the same defaults, into one buffer.
void LibraryDecompress(const std::string& path, std::vector<uint8_t>& rows)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    rows.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
}

void LibraryCompress(const Picture& p, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = p.width;
    cinfo.image_height = p.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(p.rgbRows.data()) + size_t(p.width) * 3 * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

struct Magick {
    Magick()
    {
        MagickCoreGenesis(nullptr, MagickFalse);
        SetMagickResourceLimit(ThreadResource, 1); // the filters run on one thread
        exception = AcquireExceptionInfo();
    }
    ExceptionInfo* exception;
};
Magick& TheMagick()
{
    static Magick* magick = new Magick;
    return *magick;
}

void MagickRead(const std::string& bytes, const char* format)
{
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->magick, format, MaxTextExtent);
    Image* image = BlobToImage(info, bytes.data(), bytes.size(), TheMagick().exception);
    if (!image)
        std::abort();
    DestroyImage(image);
    DestroyImageInfo(info);
}

void MagickWrite(const Picture& p, const char* format, bool rle)
{
    Image* image = ConstituteImage(p.width, p.height, "RGB", CharPixel, p.rgbRows.data(), TheMagick().exception);
    if (!image)
        std::abort();
    CopyMagickString(image->magick, format, MaxTextExtent);
    if (rle)
        image->compression = RLECompression;
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->magick, format, MaxTextExtent);
    size_t length = 0;
    void* blob = ImageToBlob(info, image, &length, TheMagick().exception);
    if (!blob || length == 0)
        std::abort();
    RelinquishMagickMemory(blob);
    DestroyImageInfo(info);
    DestroyImage(image);
}

void BM_JpegImport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::vector<uint8_t> rows;
    RKBench::Compare(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr;
            Import(FilterImportJpeg(nullptr, 0, p.jpeg.c_str(), &dib), dib);
        },
        [&] { LibraryDecompress(p.jpeg, rows); }, 1.05);
}

void BM_JpegExport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string ours = Folder() + "/ours.jpg", theirs = Folder() + "/theirs.jpg";
    RKBench::Compare(
        state,
        [&] {
            if (FilterExportJpeg(nullptr, 0, ours.c_str(), p.dib, 1, 25, 0) != 0)
                std::abort();
        },
        [&] { LibraryCompress(p, theirs); }, 1.05);
}

void BM_PcxImport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string bytes = ReadAll(p.pcx);
    RKBench::Compare(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr;
            Import(FilterImportPcx(nullptr, 0, p.pcx.c_str(), &dib), dib);
        },
        [&] { MagickRead(bytes, "PCX"); }, 1.0);
}

void BM_PcxExport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string ours = Folder() + "/ours.pcx";
    RKBench::Compare(
        state,
        [&] {
            if (FilterExportPcx(nullptr, 0, ours.c_str(), p.dib, 5, 72) != 0)
                std::abort();
        },
        [&] { MagickWrite(p, "PCX", false); }, 1.0);
}

void BM_TgaImport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string bytes = ReadAll(p.tga);
    RKBench::Compare(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr;
            Import(FilterImportTga(nullptr, 0, p.tga.c_str(), &dib, nullptr), dib);
        },
        [&] { MagickRead(bytes, "TGA"); }, 1.0);
}

void BM_TgaExport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string ours = Folder() + "/ours.tga";
    RKBench::Compare(
        state,
        [&] {
            if (FilterExportTga(nullptr, 0, ours.c_str(), p.dib, 24, 1) != 0)
                std::abort();
        },
        [&] { MagickWrite(p, "TGA", true); }, 1.0);
}

} // namespace

BENCHMARK(BM_JpegImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
