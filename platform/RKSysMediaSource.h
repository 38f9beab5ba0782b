#pragma once
// Bytes of a media file that does not lie on the disk, as the media layer
// reads them: at any offset, from any of its threads.
#include <cstdint>

class RKSysMediaSource {
public:
    virtual ~RKSysMediaSource() = default;
    // Up to count bytes at offset; the count read (0 at the end), -1 on failure.
    virtual int32_t ReadAt(int64_t offset, void* buffer, int32_t count) = 0;
    virtual int64_t GetSize() = 0;
    // The container to try before probing by content (FFmpeg's name), or null.
    virtual const char* GetFormatHint() = 0;
};
