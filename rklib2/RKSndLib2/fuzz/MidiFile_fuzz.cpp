// Fuzz target: any bytes as a Standard MIDI File: loaded, timed, sought to
// a point the data gives, and read into stream buffers to the end. Every
// buffer stays inside its memory and holds whole 12-byte events, and the
// fill ends.
#include <cstdint>
#include <cstdlib>

#include "rklib2/RKSndLib2/RKMidiFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    RKMidiFileReader reader;
    if (!reader.Load(data, uint32_t(size)))
        return 0;
    reader.ComputeLength();
    const uint32_t from = size > 20 ? uint32_t(data[size - 1]) * 40 : 0;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        reader.Seek(pass == 0 ? 0 : from);
        if (pass == 1)
            reader.SetEnd(from + 2000);
        RKMidiStreamBuffer b;
        b.memory.assign(RK_MIDI_BUFFER_BYTES, 0);
        b.header.lpData = b.memory.data();
        b.header.dwBufferLength = RK_MIDI_BUFFER_BYTES;
        // Each buffer takes at least one event or ends the fill: bounded by
        // the events in the file.
        for (size_t fills = 0;; ++fills) {
            const int32_t r = reader.FillBuffer(fills == 0, b);
            if (b.used > b.memory.size() || b.used % 12 != 0)
                std::abort();
            if (r != 0 || (b.used == 0 && fills > 0))
                break;
            if (fills > size + 8)
                std::abort();
        }
    }
    return 0;
}
