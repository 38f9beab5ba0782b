#pragma once
// Reads a PNG picture into a packed bitmap: palette and grey pictures as 8
// bits with their table (grey as a ramp), colour as 24-bit blue-first rows,
// pictures with alpha as 32 bits. A palette picture whose one translucent
// entry is fully transparent keeps 8 bits and names that entry instead.
#include <cstddef>
#include <cstdint>

#include "imaging/RKImageProgress.h"

class RKPackedDIB;

class RKPngReader {
public:
    RKPngReader();
    ~RKPngReader();
    RKPngReader(const RKPngReader&) = delete;
    RKPngReader& operator=(const RKPngReader&) = delete;

    bool Load(const char* path, RKImageProgressProc progress);
    // The same from a block of memory; nothing past size is read.
    bool LoadMemory(const uint8_t* data, size_t size, RKImageProgressProc progress);

    // The last bitmap read (kept on a cancelled read); the reader deletes it.
    RKPackedDIB* GetBitmap() const { return m_bitmap; }
    bool HasAlpha() const { return m_alpha != 0; }
    int32_t GetTransparentIndex() const { return m_transparentIndex; }

    // Where the bytes come from (the read callback's own).
    struct Source;

private:
    bool Read(Source& source, uint64_t inputSize, RKImageProgressProc progress);

    RKPackedDIB* m_bitmap = nullptr;
    uint8_t m_alpha = 0;
    int32_t m_transparentIndex = -1;
};
