// The image filters beside their peers, at 1x, 10x and 100x pixels (160 x 120
// to 1600 x 1200): the JPEG reader and export filter beside the JPEG library's
// own decompress and compress loops on the same file and rows (goal 1.05: the
// filters add one row copy), and the PCX and TGA readers and writers beside
// ImageMagick's MagickCore on the same files, from and to memory (goal 1.0).
// The library's own inflater beside zlib's inflate on PNG image data and on
// text, both in pieces of at most 32,767 bytes in and out (goal 1.3), and its
// own PNG reader beside libpng reading the same file into rows (goal 1.5).
// The metafile rasteriser on metafiles of 100, 1,000 and 10,000 line and
// polygon records beside cairo drawing the same primitives without
// antialiasing into a picture of the same size (goal 1.5).
// The JPEG sides swap their order every iteration, since the side that runs
// second pays for the first one's freed pages.
// Counter "ratio" is filter / peer over the run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <jpeglib.h>
#include <magick/MagickCore.h>
#include <malloc.h>
#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/Inflater.h"
#include "imagefilters/MetafileRaster.h"
#include "platform/RKSysBitmapInfo.h"

namespace {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> dibBlock; // packed 24-bit bitmap
    RKSysHGLOBAL dib = nullptr;
    std::vector<uint8_t> rgbRows; // top-first RGB, as the peers take them
    std::string jpeg, pcx, tga;   // files written by the filters
};

// Kept past the static destructors: the exit handler reads it.
const std::string& Folder()
{
    static const std::string* folder = [] {
        // In memory where the system has it: the peers work from memory.
        std::string pattern =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/rkfilterbench.XXXXXX" : "/tmp/rkfilterbench.XXXXXX";
        auto* path = new std::string(mkdtemp(pattern.data()));
        std::atexit([] {
            for (const char* name : {"ours.jpg", "theirs.jpg", "ours.pcx", "ours.tga", "s1.png", "s10.png", "s100.png"})
                std::remove((Folder() + "/" + name).c_str());
            for (int scale : {1, 10, 100})
                for (const char* ext : {".jpg", ".pcx", ".tga"})
                    std::remove((Folder() + "/s" + std::to_string(scale) + ext).c_str());
            rmdir(Folder().c_str());
        });
        return path;
    }();
    return *folder;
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

// The block by reference: a copy taken as an argument may be read before
// the filter call beside it has stored the result, and would leak it.
void Import(uint16_t code, const RKSysHGLOBAL& dib)
{
    if (code != 0)
        std::abort();
    RKSysGlobalFree(dib);
}

// The library's own decompress loop with the same defaults, scanlines
// straight into a new zero-filled block of global memory laid out as a
// packed bitmap (after a 40-byte header, rows padded to 4 bytes): a decoder
// hands back a new picture each time, as the filter does.
void LibraryDecompress(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR; // the bitmap's order, as the filter asks
    jpeg_calc_output_dimensions(&cinfo);
    size_t stride = (size_t(cinfo.output_width) * cinfo.output_components + 3) & ~size_t(3);
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GHND, 40 + stride * cinfo.output_height);
    uint8_t* rows = static_cast<uint8_t*>(RKSysGlobalLock(block)) + 40;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    RKSysGlobalUnlock(block);
    RKSysGlobalFree(block);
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
    RKBench::CompareAlternating(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr;
            Import(FilterImportJpeg(nullptr, 0, p.jpeg.c_str(), &dib), dib);
        },
        [&] { LibraryDecompress(p.jpeg); }, 1.05);
}

void BM_JpegExport(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string ours = Folder() + "/ours.jpg", theirs = Folder() + "/theirs.jpg";
    RKBench::CompareAlternating(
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

// The picture's rows as PNG image data: a filter byte (Sub, as encoders
// choose for photographs) before each row of RGB samples.
std::string PngRows(const Picture& p)
{
    std::string raw;
    size_t row = size_t(p.width) * 3;
    for (uint32_t y = 0; y < p.height; ++y) {
        raw += char(1);
        const uint8_t* in = p.rgbRows.data() + row * y;
        for (size_t i = 0; i < row; ++i)
            raw += char(in[i] - (i >= 3 ? in[i - 3] : 0));
    }
    return raw;
}

std::string TextOf(size_t bytes)
{
    static const char* words[] = {"chapter", "page", "object", "action", "script", "the", "a", "reader",
                                  "publication", "of", "and", "player", "image", "sound", "window"};
    std::string text;
    uint32_t state = 5;
    while (text.size() < bytes) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % 15];
        text += (state >> 8) % 9 == 0 ? ".\n" : " ";
    }
    return text;
}

std::string Compress(const std::string& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              6);
    out.resize(size);
    return out;
}

size_t OurInflate(const std::string& data, std::vector<uint8_t>& out)
{
    InflateStream stream{};
    InflateStart(&stream);
    size_t at = 0, made = 0;
    int result = 0;
    static const uint8_t none = 0;
    stream.nextIn = &none;
    do {
        if (stream.availIn == 0) {
            size_t take = std::min<size_t>(32767, data.size() - at);
            stream.nextIn = reinterpret_cast<const uint8_t*>(data.data()) + at;
            stream.availIn = uint16_t(take);
            at += take;
        }
        stream.nextOut = out.data();
        stream.availOut = 32767;
        result = InflateData(&stream);
        made += 32767 - stream.availOut;
    } while (result == kInflateProgress || (result == kInflateNeedByte && at < data.size()));
    InflateEnd(&stream);
    if (result != kInflateStreamEnd)
        std::abort();
    return made;
}

size_t ZlibInflate(const std::string& data, std::vector<uint8_t>& out)
{
    z_stream z{};
    inflateInit(&z);
    size_t at = 0, made = 0;
    int result = Z_OK;
    do {
        if (z.avail_in == 0) {
            size_t take = std::min<size_t>(32767, data.size() - at);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data())) + at;
            z.avail_in = uInt(take);
            at += take;
        }
        z.next_out = out.data();
        z.avail_out = 32767;
        result = inflate(&z, Z_NO_FLUSH);
        made += 32767 - z.avail_out;
    } while (result == Z_OK || result == Z_BUF_ERROR);
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        std::abort();
    return made;
}

void BM_InflateImageData(benchmark::State& state)
{
    const Picture& p = PictureOf(int(state.range(0)));
    std::string raw = PngRows(p);
    std::string data = Compress(raw);
    std::vector<uint8_t> out(32767);
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(OurInflate(data, out)); },
        [&] { benchmark::DoNotOptimize(ZlibInflate(data, out)); }, 1.3);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}

void BM_InflateText(benchmark::State& state)
{
    std::string raw = TextOf(size_t(57600) * size_t(state.range(0)));
    std::string data = Compress(raw);
    std::vector<uint8_t> out(32767);
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(OurInflate(data, out)); },
        [&] { benchmark::DoNotOptimize(ZlibInflate(data, out)); }, 1.3);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}

// A PNG of the picture written by libpng at its defaults.
const std::string& PngOf(int scale)
{
    static std::vector<std::string*> files(101, nullptr);
    if (files[scale])
        return *files[scale];
    const Picture& p = PictureOf(scale);
    auto* path = new std::string(Folder() + "/s" + std::to_string(scale) + ".png");
    FILE* file = std::fopen(path->c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < p.height; ++y)
        png_write_row(png, p.rgbRows.data() + size_t(p.width) * 3 * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    files[scale] = path;
    return *path;
}

// libpng reading the file into a packed-bitmap layout, blue first, bottom-up.
void LibpngRead(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GHND, 40 + stride * height);
    uint8_t* rows = static_cast<uint8_t*>(RKSysGlobalLock(block)) + 40;
    for (uint32_t y = 0; y < height; ++y)
        png_read_row(png, rows + stride * (height - 1 - y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    RKSysGlobalUnlock(block);
    RKSysGlobalFree(block);
}

void BM_PngImport(benchmark::State& state)
{
    const std::string& path = PngOf(int(state.range(0)));
    RKBench::Compare(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr, second = nullptr;
            int16_t transparent = 0;
            Import(FilterImportPng(nullptr, 0, path.c_str(), &dib, &second, &transparent), dib);
        },
        [&] { LibpngRead(path); }, 1.5);
}

// Line and polygon primitives in a 1000 x 750 frame drawn at 600 x 450.
struct Primitive {
    bool polygon;
    int16_t xy[6];
    uint32_t colour; // 0x00BBGGRR
};

std::vector<Primitive> PrimitivesOf(int count)
{
    std::vector<Primitive> out;
    uint32_t state = 17;
    auto next = [&](int range) {
        state = state * 1103515245u + 12345u;
        return int16_t((state >> 8) % uint32_t(range));
    };
    for (int i = 0; i < count; ++i) {
        Primitive p{};
        p.polygon = i % 2 == 1;
        int16_t x = next(900), y = next(650);
        for (int k = 0; k < 3; ++k) {
            p.xy[2 * k] = int16_t(x + next(100));
            p.xy[2 * k + 1] = int16_t(y + next(100));
        }
        p.colour = uint32_t(next(256)) | uint32_t(next(256)) << 8 | uint32_t(next(256)) << 16;
        out.push_back(p);
    }
    return out;
}

// The primitives as metafile records: a pen and a brush per primitive,
// selected, drawn and deleted.
RKSysHMETAFILE MetafileOf(const std::vector<Primitive>& primitives)
{
    std::vector<uint16_t> words{1, 9, 0x300, 0, 0, 2, 16, 0, 0};
    auto record = [&](uint16_t function, std::initializer_list<uint16_t> params) {
        uint32_t size = uint32_t(3 + params.size());
        words.push_back(uint16_t(size));
        words.push_back(uint16_t(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params);
    };
    for (const Primitive& p : primitives) {
        uint16_t lo = uint16_t(p.colour), hi = uint16_t(p.colour >> 16);
        if (p.polygon) {
            record(0x02FA, {5, 0, 0, 0, 0});
            record(0x012D, {0});
            record(0x02FC, {0, lo, hi, 0});
            record(0x012D, {1});
            record(0x0324, {3, uint16_t(p.xy[0]), uint16_t(p.xy[1]), uint16_t(p.xy[2]), uint16_t(p.xy[3]),
                            uint16_t(p.xy[4]), uint16_t(p.xy[5])});
        } else {
            record(0x02FA, {0, 1, 0, lo, hi});
            record(0x012D, {0});
            record(0x0325, {2, uint16_t(p.xy[0]), uint16_t(p.xy[1]), uint16_t(p.xy[2]), uint16_t(p.xy[3])});
        }
        record(0x01F0, {0});
        if (p.polygon)
            record(0x01F0, {1});
    }
    record(0x0000, {});
    words[3] = uint16_t(words.size());
    words[4] = uint16_t(words.size() >> 16);
    return RKSysSetMetaFileBitsEx(uint32_t(words.size() * 2), reinterpret_cast<const uint8_t*>(words.data()));
}

void CairoDraw(const std::vector<Primitive>& primitives)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 450);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, 0.6, 0.6);
    cairo_set_line_width(cr, 1 / 0.6);
    for (const Primitive& p : primitives) {
        cairo_set_source_rgb(cr, (p.colour & 0xFF) / 255.0, ((p.colour >> 8) & 0xFF) / 255.0,
                             ((p.colour >> 16) & 0xFF) / 255.0);
        cairo_move_to(cr, p.xy[0], p.xy[1]);
        cairo_line_to(cr, p.xy[2], p.xy[3]);
        if (p.polygon) {
            cairo_line_to(cr, p.xy[4], p.xy[5]);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else {
            cairo_stroke(cr);
        }
    }
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_MetafileToBitmap(benchmark::State& state)
{
    std::vector<Primitive> primitives = PrimitivesOf(int(state.range(0)));
    RKSysHMETAFILE metafile = MetafileOf(primitives);
    if (!metafile)
        std::abort();
    RKBench::Compare(
        state,
        [&] {
            RKSysHGLOBAL dib = nullptr;
            Import(MetafileToBitmap(metafile, RKSysRect{0, 0, 1000, 750}, 600, 450, &dib), dib);
        },
        [&] { CairoDraw(primitives); }, 1.5);
    RKSysDeleteMetaFile(metafile);
}

} // namespace

BENCHMARK(BM_JpegImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaExport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateImageData)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateText)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetafileToBitmap)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngImport)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// Freed pictures stay in the heap from the start, for both sides: the runs
// then time the codecs, not the first touch of pages handed back to the
// system and mapped again, which is slow and uneven on virtual machines.
int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
