// Pictures beside their libraries, at 128², about 405² and 1280² pixels
// (1, 10 and 100 times the pixels; the time should grow linearly):
//  - the PNG reader from memory against libpng's own row loop with the same
//    transforms, and against stb_image, on RGB, RGBA, palette and
//    interlaced pictures (goal 1.0 each);
//  - a picture file to a 32-bit screen surface through the outside-file
//    image kind (file decoder, bitmap, session surface) against libpng's
//    simplified API and TurboJPEG decoding to BGRA (goal 1.3: one copy on
//    top of the decode);
//  - frame 0 of an internal picture of raw rows against memcpy of its
//    pixels (goal 1.2).
// Each case prints "ratio" (ours / theirs in the same run) and its goal.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stb/stb_image.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchReadFile.h"
#include "bench/RKBenchSession.h"
#include "PLXCommon/fuzz/PLXFuzzApp.h"
#include "imaging/RKPngReader.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/RKInternalImageReader.h"

namespace {

enum Kind { kRgb, kRgba, kPalette, kInterlaced };

int32_t Side(int64_t times)
{
    return times == 1 ? 128 : times == 10 ? 405 : 1280;
}

// Smooth gradients with some noise, as photographs and drawings compress.
uint8_t Value(int32_t x, int32_t y, int32_t c)
{
    const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28;
    return uint8_t((x * (c + 1) + y * (3 - c)) / 4 + noise);
}

std::vector<uint8_t> WritePng(Kind kind, int32_t side)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    const int type = kind == kRgba ? PNG_COLOR_TYPE_RGB_ALPHA : kind == kPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, uint32_t(side), uint32_t(side), 8, type,
                 kind == kInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    if (kind == kPalette)
        png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const int channels = kind == kRgba ? 4 : kind == kPalette ? 1 : 3;
    std::vector<uint8_t> rows(size_t(side) * side * channels);
    std::vector<png_bytep> pointers;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x)
            for (int c = 0; c < channels; ++c)
                rows[(size_t(y) * side + x) * channels + c] = Value(x, y, c);
        pointers.push_back(rows.data() + size_t(y) * side * channels);
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's own loop with the reader's transforms: packed colour blue
// first, palettes as 8-bit indexes, rows from the top, every pass, into a
// new buffer (as the reader makes a new bitmap).
bool LibpngRows(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> pixels;
    struct Memory {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } memory{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &memory, [](png_structp p, png_bytep data, png_size_t n) {
        auto* m = static_cast<Memory*>(png_get_io_ptr(p));
        if (n > m->bytes->size() - m->at)
            png_error(p, "short");
        std::memcpy(data, m->bytes->data() + m->at, n);
        m->at += n;
    });
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
        png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const size_t stride = (png_get_rowbytes(png, info) + 3) & ~size_t(3);
    pixels.resize(stride * h);
    for (uint32_t y = 0; y < h; ++y)
        rows.push_back(pixels.data() + stride * y);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y)
            png_read_row(png, rows[y], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return w > 0;
}

void PngArgs(benchmark::internal::Benchmark* b)
{
    for (int kind : {kRgb, kRgba, kPalette, kInterlaced})
        for (int times : {1, 10, 100})
            b->Args({kind, times});
}

void BM_PngReaderVsLibpng(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = WritePng(Kind(state.range(0)), Side(state.range(1)));
    RKPngReader reader;
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(reader.LoadMemory(bytes.data(), bytes.size(), nullptr)); },
        [&] { benchmark::DoNotOptimize(LibpngRows(bytes)); }, 1.0);
}

void BM_PngReaderVsStb(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = WritePng(Kind(state.range(0)), Side(state.range(1)));
    RKPngReader reader;
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(reader.LoadMemory(bytes.data(), bytes.size(), nullptr)); },
        [&] {
            int w = 0, h = 0, n = 0;
            stbi_uc* p = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 0);
            benchmark::DoNotOptimize(p);
            stbi_image_free(p);
        },
        1.0);
}

BENCHMARK(BM_PngReaderVsLibpng)->Apply(PngArgs)->UseManualTime();
BENCHMARK(BM_PngReaderVsStb)->Apply(PngArgs)->UseManualTime();

std::vector<uint8_t> WriteJpeg(int32_t side)
{
    std::vector<uint8_t> rgb(size_t(side) * side * 3);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * side + x) * 3 + c] = Value(x, y, c);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (tjCompress2(handle, rgb.data(), side, 0, side, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::string WriteFile(const std::vector<uint8_t>& bytes, const char* extension)
{
    char name[] = "/tmp/rk-images-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    close(fd);
    std::string path = std::string(name) + extension;
    std::rename(name, path.c_str());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// One load of the file into a new image, its surface asked for by the screen.
bool External(const std::string& path, BenchSession* session)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    PLXImageKey key;
    key.identifier = id;
    key.transparentColour = 0xFFFFFFFFu;
    PLXImageKindArguments arguments{};
    arguments.key = &key;
    arguments.session = session;
    RKInterfacePtr<PLXGfxImage> image;
    image.Attach(PLXExternalImage::Create(arguments));
    auto* dib = dynamic_cast<PLXDIBImage*>(image.Get());
    if (!dib)
        return false;
    RKInterfacePtr<IRKGfxSurface> surface;
    dib->CreateSurface(surface, session);
    return bool(surface);
}

void BM_FileToScreen(benchmark::State& state)
{
    const bool jpeg = state.range(0) == 1;
    const int32_t side = Side(state.range(1));
    PLXFuzzApp app; // the image kind asks it for the file manager
    RKInterfacePtr<BenchSession> session;
    session.Attach(new BenchSession);
    const std::vector<uint8_t> bytes = jpeg ? WriteJpeg(side) : WritePng(kRgb, side);
    const std::string path = WriteFile(bytes, jpeg ? ".jpg" : ".png");
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    bool ok = true;
    tjhandle handle = tjInitDecompress();
    RKBench::Compare(
        state, [&] { ok = External(path, session.Get()) && ok; },
        [&] {
            // The peers read the file too.
            const std::vector<uint8_t> file = RKBench::ReadWholeFile(path);
            if (jpeg) {
                tjDecompress2(handle, file.data(), file.size(), pixels.data(), side, 0, side, TJPF_BGRA, 0);
            } else {
                png_image image{};
                image.version = PNG_IMAGE_VERSION;
                if (png_image_begin_read_from_memory(&image, file.data(), file.size())) {
                    image.format = PNG_FORMAT_BGRA;
                    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
                }
            }
            benchmark::DoNotOptimize(pixels.data());
        },
        1.3);
    tjDestroy(handle);
    std::remove(path.c_str());
    if (!ok)
        state.SkipWithError("the image kind made no surface");
}

BENCHMARK(BM_FileToScreen)
    ->ArgsProduct({{0, 1}, {1, 10, 100}})
    ->ArgNames({"jpeg", "times"})
    ->UseManualTime();

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> b(tag, tag + 4);
    Put32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// An internal picture of one key frame: 32-bit raw rows over the whole
// picture, whose pixels come back in rows.
std::vector<uint8_t> InternalRaw(int32_t side, std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> header;
    Put32(header, 1);
    Put32(header, 0);
    Put32(header, 0xFFFFFFFFu);
    header.insert(header.end(), 4, 0);
    Put32(header, 40);
    Put32(header, uint32_t(side));
    Put32(header, uint32_t(side));
    Put16(header, 1);
    Put16(header, 32);
    for (int i = 0; i < 6; ++i)
        Put32(header, 0);
    rows.assign(size_t(side) * side * 4, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = Value(int32_t(i % 997), int32_t(i / 4096), int32_t(i & 3));
    std::vector<uint8_t> sub;
    for (int16_t v : {int16_t(0), int16_t(0), int16_t(side), int16_t(side)})
        Put16(sub, uint16_t(v));
    sub.insert(sub.end(), rows.begin(), rows.end());
    std::vector<uint8_t> body = {'F', 'H', 'D', 'R'};
    Put32(body, 8);
    Put32(body, 1);
    Put32(body, 1000);
    const std::vector<uint8_t> raw = Chunk("BMP ", sub);
    body.insert(body.end(), raw.begin(), raw.end());
    const std::vector<uint8_t> frame = Chunk("FRAM", body);
    std::vector<uint8_t> index;
    Put32(index, 0x80000000u);
    std::vector<uint8_t> rest = Chunk("HDR ", header);
    const std::vector<uint8_t> indexChunk = Chunk("INDX", index);
    rest.insert(rest.end(), indexChunk.begin(), indexChunk.end());
    rest.insert(rest.end(), frame.begin(), frame.end());
    std::vector<uint8_t> out = {'P', 'L', 'X', 'I'};
    Put32(out, uint32_t(rest.size()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void BM_InternalRawFrame(benchmark::State& state)
{
    const int32_t side = Side(state.range(0));
    std::vector<uint8_t> rows;
    const std::vector<uint8_t> image = InternalRaw(side, rows);
    std::vector<uint8_t> copy(rows.size());
    RKInternalImageReader reader;
    if (!reader.OpenMemory(image.data(), image.size(), false) || !reader.GoToFrame(0)) {
        state.SkipWithError("the internal picture did not open");
        return;
    }
    RKBench::Compare(
        state,
        [&] {
            reader.OpenMemory(image.data(), image.size(), false);
            benchmark::DoNotOptimize(reader.GoToFrame(0));
        },
        [&] {
            std::memcpy(copy.data(), rows.data(), rows.size());
            benchmark::DoNotOptimize(copy.data());
        },
        1.2);
}

BENCHMARK(BM_InternalRawFrame)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();

} // namespace
