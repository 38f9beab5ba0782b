#pragma once
// One buffer of a MIDI stream: 12-byte stream events (delta ticks, stream id
// 0, event word) in a data area of fixed capacity, the tick of its first
// event and its over-span mark.
#include <cstdint>
#include <vector>

#include "platform/RKSysMidiStream.h"

constexpr uint32_t RK_MIDI_BUFFER_BYTES = 1024;

struct RKMidiStreamBuffer {
    RKSysMidiHdr header;
    uint32_t offset = 0;
    uint32_t capacity = RK_MIDI_BUFFER_BYTES;
    uint32_t used = 0;
    uint64_t firstTick = 0;
    bool overSpan = false;
    std::vector<uint8_t> memory;
};
