#include "imaging/RKJpegMemoryReader.h"

#include "imaging/RKJpegErrors.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKJpegMemoryReaderParts {

struct Source {
    jpeg_source_mgr manager;
    const uint8_t* data;
    size_t length;
    bool ended;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr cinfo)
{
    auto* s = reinterpret_cast<Source*>(cinfo->src);
    s->manager.next_input_byte = s->data;
    s->manager.bytes_in_buffer = s->length;
    s->ended = false;
}

// The data is used up: end the stream as the library's own sources do.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* s = reinterpret_cast<Source*>(cinfo->src);
    s->manager.next_input_byte = kEndOfImage;
    s->manager.bytes_in_buffer = 2;
    s->ended = true;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* s = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > s->manager.bytes_in_buffer) {
        count -= long(s->manager.bytes_in_buffer);
        FillInputBuffer(cinfo);
        if (s->ended) {
            // Never past the end: the marker stays to be read.
            return;
        }
    }
    s->manager.next_input_byte += count;
    s->manager.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// What the header said, for the caller to check the target against.
struct Header {
    uint32_t width;
    uint32_t height;
};

// 1 decoded, 0 refused (mismatch), -1 on a library error.
int Decode(const uint8_t* data, size_t length, RKPackedDIB* target, bool create)
{
    jpeg_decompress_struct cinfo;
    RKJpegErrors errors;
    Source source;
    RKJpegInitErrors(&errors, false);
    cinfo.err = &errors.manager;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInputBuffer;
    source.manager.skip_input_data = SkipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    source.data = data;
    source.length = length;
    source.ended = false;
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    if (create) {
        if (cinfo.image_width > uint32_t(RKPackedDIB::kMaxSide) || cinfo.image_height > uint32_t(RKPackedDIB::kMaxSide) ||
            !target->Create(int32_t(cinfo.image_width), int32_t(cinfo.image_height), 24, nullptr)) {
            jpeg_destroy_decompress(&cinfo);
            return 0;
        }
    }
    const int32_t w = target->GetWidth();
    const int32_t h = target->GetHeight() < 0 ? -target->GetHeight() : target->GetHeight();
    const int32_t bits = target->GetBitCount();
    if (uint32_t(w) != cinfo.image_width || uint32_t(h) != cinfo.image_height ||
        (bits != 8 && bits != 24 && bits != 32)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Lines come out in the target's own pixel size.
    cinfo.out_color_space = bits == 8 ? JCS_GRAYSCALE : bits == 24 ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = target->GetPixelPointer(0, int32_t(cinfo.output_scanline), nullptr);
        if (!row)
            break;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

} // namespace RKJpegMemoryReaderParts

bool RKJpegMemoryReader::Read(const uint8_t* data, size_t length, RKPackedDIB& target)
{
    if (!data || length == 0)
        return false;
    return RKJpegMemoryReaderParts::Decode(data, length, &target, target.GetBitmapInfo() == nullptr) == 1;
}
