#include "imaging/RKPngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysPath.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"

// libpng reports errors by a long jump to the set-up point. The functions
// that set one up hold plain values only, and the read callback holds
// nothing, so no destructor is ever skipped.
struct RKPngReader::Source {
    FILE* file = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

namespace RKPngReaderParts {

// What the header and the transforms make of the picture.
struct Plan {
    uint32_t width;
    uint32_t height;
    int32_t bitCount;
    int32_t passes;
    int32_t transparentIndex;
    int32_t colourType; // after the transforms
    bool grey;
    int32_t tableCount;
    RKSysRGBQuad table[256];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<RKPngReader::Source*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void ReadFromFile(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<RKPngReader::Source*>(png_get_io_ptr(png));
    if (std::fread(out, 1, count, source->file) != count)
        png_error(png, "read past the end of the file");
}

// Reads the header and asks for the transforms; false on a libpng error or
// a palette picture without its palette.
bool Prepare(png_structp png, png_infop info, Plan* plan)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);

    int32_t index = -1;
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns && colourType == PNG_COLOR_TYPE_PALETTE) {
        png_bytep alphas = nullptr;
        int count = 0;
        png_get_tRNS(png, info, &alphas, &count, nullptr);
        for (int i = 0; alphas && i < count; ++i) {
            if (index != -1) {
                index = -1;
                break;
            }
            if (alphas[i] < 255)
                index = i;
        }
    }
    bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    bool alphaOut = colourType == PNG_COLOR_TYPE_RGB_ALPHA || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (hasTrns && index == -1) {
        png_set_expand(png);
        alphaOut = true;
    }
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Grey with alpha becomes colour with alpha: a bitmap has no grey-alpha form.
    if (grey && alphaOut) {
        png_set_gray_to_rgb(png);
        grey = false;
    }
    // Every colour result in blue-first order, expanded palettes included.
    if (!grey)
        png_set_bgr(png);
    if (bitDepth == 16)
        png_set_swap(png);
    plan->passes = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);

    plan->width = png_get_image_width(png, info);
    plan->height = png_get_image_height(png, info);
    plan->colourType = png_get_color_type(png, info);
    plan->transparentIndex = index;
    plan->grey = plan->colourType == PNG_COLOR_TYPE_GRAY;
    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    plan->bitCount = channels * depth;
    std::memset(plan->table, 0, sizeof plan->table);
    plan->tableCount = 256;
    if (plan->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &palette, &count) || !palette)
            return false;
        for (int i = 0; i < count && i < 256; ++i)
            plan->table[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    }
    return true;
}

// One row pointer per picture row, from the top.
struct Rows {
    uint8_t** rows;
    uint32_t height;
    int32_t passes;
    RKImageProgressProc progress;
};

// 1 when read, 0 when cancelled, -1 on a libpng error.
int ReadRows(png_structp png, const Rows* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return -1;
    int32_t last = -1;
    for (int32_t pass = 0; pass < rows->passes; ++pass)
        for (uint32_t y = 0; y < rows->height; ++y) {
            png_read_row(png, rows->rows[y], nullptr);
            if (rows->progress) {
                const int32_t percent =
                    int32_t((int64_t(pass) * 100 + int64_t(y) * 100 / rows->height) / rows->passes);
                if (percent != last) {
                    last = percent;
                    if (rows->progress(percent) == 0)
                        return 0;
                }
            }
        }
    png_read_end(png, nullptr);
    return 1;
}

} // namespace RKPngReaderParts

RKPngReader::RKPngReader() = default;

RKPngReader::~RKPngReader()
{
    delete m_bitmap;
}

bool RKPngReader::Load(const char* path, RKImageProgressProc progress)
{
    if (!path)
        return false;
    // Windows-style paths as publications give them, found ignoring case.
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    Source source;
    source.file = std::fopen(native.c_str(), "rb");
    if (!source.file)
        return false;
    uint64_t size = 0;
    if (std::fseek(source.file, 0, SEEK_END) == 0) {
        long end = std::ftell(source.file);
        size = end > 0 ? uint64_t(end) : 0;
        std::fseek(source.file, 0, SEEK_SET);
    }
    const bool ok = Read(source, size, progress);
    std::fclose(source.file);
    return ok;
}

bool RKPngReader::LoadMemory(const uint8_t* data, size_t size, RKImageProgressProc progress)
{
    if (!data)
        return false;
    Source source;
    source.data = data;
    source.size = size;
    return Read(source, size, progress);
}

bool RKPngReader::Read(Source& source, uint64_t inputSize, RKImageProgressProc progress)
{
    using namespace RKPngReaderParts;
    m_alpha = 0;
    m_transparentIndex = -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, source.file ? ReadFromFile : ReadFromMemory);
    auto plan = std::make_unique<Plan>();
    bool ok = Prepare(png, info, plan.get());
    m_transparentIndex = plan->transparentIndex;
    // Deflate packs at most about 1,032 to 1: a picture far larger than its
    // data could hold is damaged, and is not allocated.
    if (ok && plan->bitCount != 8 && plan->bitCount != 24 && plan->bitCount != 32)
        ok = false;
    const uint64_t bits = ok ? RKPackedDIB::Stride(int32_t(plan->width), plan->bitCount) * plan->height : 0;
    if (ok && (plan->width == 0 || plan->height == 0 || plan->width > uint32_t(RKPackedDIB::kMaxSide) ||
               plan->height > uint32_t(RKPackedDIB::kMaxSide) || bits > inputSize * 8256 + 65536))
        ok = false;
    if (ok) {
        RKPalette palette(plan->table, plan->tableCount);
        if (plan->grey)
            palette.SetGreyscale();
        delete m_bitmap;
        m_bitmap = new RKPackedDIB;
        // Top-down rows are the most common case for a viewer; the DIB is
        // bottom-up as a BMP is, and rows are placed by their y.
        ok = m_bitmap->Create(int32_t(plan->width), int32_t(plan->height), plan->bitCount,
                              plan->bitCount == 8 ? &palette : nullptr);
    }
    if (ok) {
        std::vector<uint8_t*> pointers(plan->height);
        for (uint32_t y = 0; y < plan->height; ++y)
            pointers[y] = m_bitmap->GetPixelPointer(0, int32_t(y), nullptr);
        Rows rows{pointers.data(), plan->height, plan->passes, progress};
        const int read = ReadRows(png, &rows);
        ok = read == 1;
        if (ok)
            m_alpha = plan->colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 1 : 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}
