#include "imaging/RKJpegWriter.h"

#include <cstring>
#include <string>

#include "imaging/RKJpegErrors.h"
#include "platform/RKSysPath.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKJpegWriterParts {

struct Job {
    const RKPackedDIB* bitmap;
    int32_t quality;
    bool progressive;
    int32_t density;
    FILE* file;
};

bool Compress(const Job* job)
{
    jpeg_compress_struct cinfo;
    RKJpegErrors errors;
    RKJpegInitErrors(&errors, false);
    cinfo.err = &errors.manager;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, job->file);
    cinfo.image_width = JDIMENSION(job->bitmap->GetWidth());
    cinfo.image_height = JDIMENSION(job->bitmap->GetHeight() < 0 ? -job->bitmap->GetHeight() : job->bitmap->GetHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR; // the bitmap's blue-first rows
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    if (job->density != -1) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(job->density & 0xFFFF);
        cinfo.Y_density = UINT16(job->density & 0xFFFF);
    }
    if (job->progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = job->bitmap->GetPixelPointer(0, int32_t(cinfo.next_scanline), nullptr);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace RKJpegWriterParts

bool RKJpegWriter::Write(const RKPackedDIB& bitmap, int32_t quality, const char* path)
{
    if (!bitmap.GetBitmapInfo() || !path)
        return false;
    const RKPackedDIB* source = &bitmap;
    RKPackedDIB copy;
    if (bitmap.GetBitCount() != 24 || bitmap.GetHeight() < 0) {
        const int32_t w = bitmap.GetWidth();
        const int32_t h = bitmap.GetHeight() < 0 ? -bitmap.GetHeight() : bitmap.GetHeight();
        if (!copy.Create(w, h, 24, nullptr))
            return false;
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* out = copy.GetPixelPointer(0, y, nullptr);
            if (bitmap.GetBitCount() == 24) {
                std::memcpy(out, bitmap.GetPixelPointer(0, y, nullptr), size_t(w) * 3);
                continue;
            }
            for (int32_t x = 0; x < w; ++x, out += 3) {
                const uint32_t c = bitmap.GetPixelColour(x, y);
                out[0] = uint8_t(c >> 16);
                out[1] = uint8_t(c >> 8);
                out[2] = uint8_t(c);
            }
        }
        source = &copy;
    }
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    FILE* file = std::fopen(native.c_str(), "wb");
    if (!file)
        return false;
    RKJpegWriterParts::Job job{source, quality, progressive != 0, density, file};
    const bool ok = RKJpegWriterParts::Compress(&job);
    std::fclose(file);
    return ok;
}
