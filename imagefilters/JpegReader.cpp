#include "imagefilters/JpegReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/JpegErrorManager.h"
#include "platform/RKSysHFile.h"

namespace JpegReaderLocal {

constexpr size_t kPictHeaderSize = 701;
constexpr char kPictCompressor[] = "Photo - JPEG";

// Everything one read holds. Trivially destructible: a library error jumps
// over the frames that use it.
struct ReadState {
    FilterParams* params;
    FILE* file;
    JpegErrorManager error;
    jpeg_decompress_struct cinfo;
    bool decompressorLive;
    bool picture;
    int32_t pictureHeight;
    int64_t bandOffsets[kJpegMaxStreams - 1]; // the streams after the first
    int bandCount;
    int nextBand;
    uint8_t* row;
    size_t rowCapacity;
    RKSysHGLOBAL dib;
    uint8_t* bits;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
    size_t stride;
    uint32_t rowsWritten;
    uint8_t* wholeFile; // a small file's bytes, read once
    bool rowsUnset;     // the bitmap's rows were not zeroed when it was made
};

bool gZeroRowsFirst = false;

void DestroyDecompressor(ReadState& s)
{
    if (s.decompressorLive)
        jpeg_destroy_decompress(&s.cinfo);
    s.decompressorLive = false;
}

// Picks the output colour space of a stream so that its pixels fit the
// bitmap: the first stream decides the bitmap's depth, later bands follow it.
bool ChooseOutput(ReadState& s, bool first)
{
    J_COLOR_SPACE space = s.cinfo.jpeg_color_space;
    bool fourComponent = space == JCS_CMYK || space == JCS_YCCK;
    bool convertible = space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
    uint32_t pixel = first ? (space == JCS_GRAYSCALE ? 1 : 3) : s.bytesPerPixel;
    if (pixel == 1) {
        if (!convertible)
            return false;
        s.cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (fourComponent) {
        s.cinfo.out_color_space = JCS_CMYK; // converted below by the additive rule
    } else if (convertible) {
        s.cinfo.out_color_space = JCS_EXT_BGR; // the bitmap's blue-first order
    } else {
        return false; // a component count this reader has no layout for
    }
    if (first)
        s.bytesPerPixel = pixel;
    return true;
}

// Sets up a decompressor on the stream at the file position and starts it.
// Library errors leave through the error exit.
uint16_t StartStream(ReadState& s, bool first)
{
    s.cinfo.err = JpegInitErrorManager(s.error);
    jpeg_create_decompress(&s.cinfo);
    s.decompressorLive = true;
    // Progressive pictures are held whole by the library: past the limit it
    // reports an error instead of taking the memory.
    s.cinfo.mem->max_memory_to_use = static_cast<long>(FilterMaxImageBytes());
    jpeg_stdio_src(&s.cinfo, s.file);
    jpeg_read_header(&s.cinfo, TRUE);
    if (!ChooseOutput(s, first))
        return kJpegBadData;
    // The bitmap is planned before the library reads the scans.
    jpeg_calc_output_dimensions(&s.cinfo);
    FilterDibLayout layout;
    if (first) {
        s.width = s.cinfo.output_width;
        s.height = s.picture ? static_cast<uint32_t>(s.pictureHeight) : s.cinfo.output_height;
        if (s.height == 0)
            return kJpegBadData; // a picture header of no rows: no bitmap to make
        if (!FilterPlanDib(s.width, s.height, static_cast<uint16_t>(s.bytesPerPixel * 8),
                           s.bytesPerPixel == 1 ? 256 : 0, layout))
            return kFilterNoMemory;
    } else if (s.cinfo.output_width > s.width) {
        return kJpegBadData; // a band wider than the first would overrun its rows
    }
    jpeg_start_decompress(&s.cinfo);
    uint32_t components = static_cast<uint32_t>(s.cinfo.output_components);
    if (first) {
        uint32_t colours = s.bytesPerPixel == 1 ? 256 : 0;
        s.rowCapacity = size_t(s.width) * 4;
        s.row = static_cast<uint8_t*>(std::malloc(s.rowCapacity));
        if (!s.row)
            return kFilterNoMemory;
        uint8_t* base = nullptr;
        s.rowsUnset = !gZeroRowsFirst;
        s.dib = s.rowsUnset ? FilterAllocDibRowsUnset(layout, colours, &base) : FilterAllocDib(layout, colours, &base);
        if (!s.dib)
            return kFilterNoMemory;
        auto* header = reinterpret_cast<RKSysBitmapInfoHeader*>(base);
        int32_t xPerMetre = 0, yPerMetre = 0;
        if (s.cinfo.density_unit == 1) {
            xPerMetre = 39 * s.cinfo.X_density;
            yPerMetre = 39 * s.cinfo.Y_density;
        } else if (s.cinfo.density_unit == 2) {
            xPerMetre = 100 * s.cinfo.X_density;
            yPerMetre = 100 * s.cinfo.Y_density;
        }
        std::memcpy(&header->biXPelsPerMeter, &xPerMetre, 4);
        std::memcpy(&header->biYPelsPerMeter, &yPerMetre, 4);
        if (colours && s.cinfo.jpeg_color_space == JCS_GRAYSCALE) {
            uint8_t* table = base + 40;
            for (int i = 0; i < 256; ++i) {
                table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = static_cast<uint8_t>(i);
                table[i * 4 + 3] = 0;
            }
        }
        s.bits = base + layout.bitsOffset;
        s.stride = layout.stride;
    }
    if (size_t(s.cinfo.output_width) * components > s.rowCapacity)
        return kJpegBadData;
    return kFilterOk;
}

// Four components (c0, c1, c2, c3): red = c0 + c3 - 255, green = c1 + c3 -
// 255, blue = c2 + c3 - 255, each at least 0.
void ConvertRow(const ReadState& s, uint8_t* out)
{
    uint32_t width = s.cinfo.output_width;
    const uint8_t* in = s.row;
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
        int k = in[3] - 255;
        int red = in[0] + k, green = in[1] + k, blue = in[2] + k;
        out[0] = static_cast<uint8_t>(blue < 0 ? 0 : blue);
        out[1] = static_cast<uint8_t>(green < 0 ? 0 : green);
        out[2] = static_cast<uint8_t>(red < 0 ? 0 : red);
    }
}

// Reads the started stream's rows into the bitmap; 0 when the stream or the
// bitmap is done, 100 when the callback asks to stop. Grey and colour rows
// come from the library straight into the bitmap's row; four components go
// through the row buffer to be converted.
uint16_t ReadRows(ReadState& s)
{
    uint32_t step = s.height / 50 > 1 ? s.height / 50 : 1;
    bool direct = s.cinfo.out_color_space != JCS_CMYK;
    while (s.cinfo.output_scanline < s.cinfo.output_height && s.rowsWritten < s.height) {
        uint8_t* out = s.bits + s.stride * (s.height - 1 - s.rowsWritten);
        JSAMPROW rows[1] = {direct ? out : s.row};
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1)
            return kJpegBadData; // a suspending source never happens with a file
        if (!direct)
            ConvertRow(s, out);
        // A narrower band leaves the row's end, and every row its padding.
        if (s.rowsUnset) {
            const size_t written = size_t(s.cinfo.output_width) * s.bytesPerPixel;
            if (written < s.stride)
                std::memset(out + written, 0, s.stride - written);
        }
        ++s.rowsWritten;
        if (s.params->progressProc && s.rowsWritten % step == 0 &&
            FilterReportProgress(s.params, static_cast<int32_t>(uint64_t(s.rowsWritten) * 100 / s.height)))
            return kFilterCancelled;
    }
    return kFilterOk;
}

// Drives the library over every stream. The only routine that sets the jump.
uint16_t Decode(ReadState& s)
{
    if (setjmp(s.error.jump)) {
        s.decompressorLive = false; // the error exit destroyed it
        return kJpegBadData;
    }
    uint16_t code = StartStream(s, true);
    while (code == kFilterOk) {
        code = ReadRows(s);
        if (code != kFilterOk)
            break;
        if (s.cinfo.output_scanline >= s.cinfo.output_height)
            jpeg_finish_decompress(&s.cinfo);
        DestroyDecompressor(s);
        if (!s.picture || s.rowsWritten >= s.height || s.nextBand >= s.bandCount)
            break;
        if (std::fseek(s.file, static_cast<long>(s.bandOffsets[s.nextBand++]), SEEK_SET) != 0)
            return kJpegBadData;
        code = StartStream(s, false);
    }
    return code;
}

// Records the offsets of the streams after the first one; 512 past the limit.
uint16_t FindBands(ReadState& s, int64_t first)
{
    int64_t from = first;
    for (;;) {
        if (std::fseek(s.file, static_cast<long>(from + 3), SEEK_SET) != 0)
            break;
        int64_t next = JpegFindNextSoi(s.file);
        if (next < 0)
            break;
        if (s.bandCount == kJpegMaxStreams - 1)
            return kJpegTooManyBands;
        s.bandOffsets[s.bandCount++] = next;
        from = next;
    }
    if (std::fseek(s.file, static_cast<long>(first), SEEK_SET) != 0)
        return kJpegBadData;
    return kFilterOk;
}

} // namespace JpegReaderLocal

using namespace JpegReaderLocal;

namespace {
bool gReadWhole = true;
}

void JpegSetReadWhole(bool on)
{
    gReadWhole = on;
}

void JpegSetZeroRowsFirst(bool on)
{
    gZeroRowsFirst = on;
}

bool JpegProbePictBands(FILE* file, int32_t* width, int32_t* height)
{
    long start = std::ftell(file);
    unsigned char header[kPictHeaderSize];
    size_t got = std::fread(header, 1, sizeof header, file);
    if (got == sizeof header && std::memcmp(header + 689, kPictCompressor, 12) == 0) {
        *width = (header[546] << 8) | header[547];
        *height = (header[544] << 8) | header[545];
        return true;
    }
    std::clearerr(file);
    std::fseek(file, start < 0 ? 0 : start, SEEK_SET);
    return false;
}

int64_t JpegFindNextSoi(FILE* file)
{
    long position = std::ftell(file);
    if (position < 0)
        return -1;
    int matched = 0; // bytes of FF D8 FF seen in a row
    for (;;) {
        int c = std::getc(file);
        if (c == EOF)
            return -1;
        ++position;
        if (matched == 2 && c == 0xFF) {
            int64_t soi = position - 3;
            if (std::fseek(file, static_cast<long>(soi), SEEK_SET) != 0)
                return -1;
            return soi;
        }
        if (matched == 1 && c == 0xD8)
            matched = 2;
        else
            matched = c == 0xFF ? 1 : 0;
    }
}

// A small file is read whole at once and read from memory: the probes, the
// marker search and the library then seek and read there, where on the
// descriptor each seek back is another call into the system. The same
// bytes either way; any other file stays as it is.
FILE* JpegReadWhole(FILE* file, uint8_t** bytes)
{
    constexpr off_t kWholeFileLimit = off_t(1) << 20;
    const int fd = fileno(file);
    struct stat st;
    // (A file just opened to read stands at its start.)
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kWholeFileLimit)
        return file;
    const size_t size = size_t(st.st_size);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer)
        return file;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    FILE* memory = got == size ? fmemopen(buffer, size, "rb") : nullptr;
    if (!memory) {
        std::free(buffer);
        if (lseek(fd, 0, SEEK_SET) != 0) {
            std::fclose(file);
            return nullptr;
        }
        return file;
    }
    std::fclose(file);
    *bytes = buffer;
    return memory;
}

uint16_t JpegReadFile(FilterParams* params)
{
    if (!FilterCheckParams(params) || params->fileName[0] == '\0')
        return kFilterBadParams;
    params->resultCount = 0;
    params->resultTable = nullptr;
    FilterReportProgress(params, 0);

    ReadState* state = static_cast<ReadState*>(std::calloc(1, sizeof(ReadState)));
    if (!state)
        return kFilterNoMemory;
    ReadState& s = *state;
    s.params = params;
    s.file = RKSysFopen(params->fileName, "rb");
    if (s.file && gReadWhole)
        s.file = JpegReadWhole(s.file, &s.wholeFile);
    if (!s.file) {
        std::free(state);
        return kFilterCannotOpen;
    }
    int32_t pictureWidth = 0;
    s.picture = JpegProbePictBands(s.file, &pictureWidth, &s.pictureHeight);
    int64_t first = JpegFindNextSoi(s.file);
    uint16_t code = first < 0 ? uint16_t(kJpegBadData) : uint16_t(kFilterOk);
    if (code == kFilterOk && s.picture)
        code = FindBands(s, first);
    if (code == kFilterOk)
        code = Decode(s);
    DestroyDecompressor(s);
    if (code == kFilterOk)
        FilterReportProgress(params, 100);
    std::free(s.row);
    std::fclose(s.file);
    std::free(s.wholeFile);
    // Rows no stream reached (they are the first in memory: the bitmap is
    // bottom-up).
    if (s.dib && s.rowsUnset && s.rowsWritten < s.height)
        std::memset(s.bits, 0, s.stride * (s.height - s.rowsWritten));
    RKSysHGLOBAL dib = s.dib;
    std::free(state);
    if (dib) {
        RKSysGlobalUnlock(dib);
        if (code == kFilterOk)
            code = FilterStoreResult(params, dib);
        if (code != kFilterOk)
            RKSysGlobalFree(dib);
    } else if (code == kFilterOk) {
        code = kJpegBadData;
    }
    return code;
}
