#pragma once
// A read position over a media source, with FFmpeg's read and seek
// callbacks for an AVIOContext over it: each reader keeps its own.
#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include "platform/RKSysMediaSource.h"

struct RKSysMediaSourceIO {
    RKSysMediaSource* source = nullptr;
    int64_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<RKSysMediaSourceIO*>(opaque);
        const int32_t n = self->source->ReadAt(self->position, buffer, size);
        if (n < 0)
            return AVERROR(EIO);
        if (n == 0)
            return AVERROR_EOF;
        self->position += n;
        return n;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<RKSysMediaSourceIO*>(opaque);
        const int64_t size = self->source->GetSize();
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->position;
            break;
        case SEEK_END:
            if (size < 0)
                return -1;
            offset += size;
            break;
        default:
            return -1;
        }
        if (offset < 0 || (size >= 0 && offset > size))
            return -1;
        self->position = offset;
        return offset;
    }
};
