#pragma once
// A movable, zero-filled global memory block held locked for the length of
// one call: the working buffers of the readers and writers.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"

class FilterBuffer {
public:
    explicit FilterBuffer(size_t size);
    ~FilterBuffer();
    FilterBuffer(const FilterBuffer&) = delete;
    FilterBuffer& operator=(const FilterBuffer&) = delete;

    // Null when the memory could not be had.
    uint8_t* Bytes() const { return m_bytes; }

private:
    RKSysHGLOBAL m_handle;
    uint8_t* m_bytes;
};
