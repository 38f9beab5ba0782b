#pragma once
// A file read through a fixed buffer whose index is the file offset modulo
// the buffer's size, as the PCX and TGA readers read theirs. Past the file's
// end only zeros come.
#include <cstdint>

#include "platform/RKSysHFile.h"

// Reads the next whole block of size bytes into the buffer and sets the
// position to 0; a failed or short read counts as the bytes it got and the
// rest reads as 0. Answers the bytes read.
uint32_t FilterFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t size, uint32_t& position);

struct FilterReadStream {
    RKSysHFILE file = RK_HFILE_ERROR;
    uint8_t* buffer = nullptr; // size bytes, zero-filled when given
    uint32_t size = 0;
    uint32_t position = 0;
    uint32_t valid = 0;  // bytes of the buffer read from the file
    bool ended = false;  // a read came back short: the file ends at valid

    // Fills the buffer from the file's current offset up to the next
    // multiple of its size; false when the file cannot be read.
    bool Start(RKSysHFILE from, uint8_t* zeroed, uint32_t bytes);
    void Fill()
    {
        valid = FilterFillBuffer(file, buffer, size, position);
        ended = valid < size;
    }
    uint8_t Next()
    {
        if (position >= size)
            Fill();
        return buffer[position++];
    }
    bool Exhausted() const { return ended && position >= valid; }
    void Read(uint8_t* out, uint32_t count);
};
