// Fuzz target: any bytes as an Ogg Vorbis file held in memory, read through
// the source's file callbacks: opened, read from the start in the blocks
// the player asks for, and at a few places the data names. Every block lies
// inside the length and is given back; the reading ends.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKSndLib2/RKOggVorbisSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto* file = new TestMemoryFile(std::vector<uint8_t>(data, data + size));
    auto* source = new RKOggVorbisSource(file);
    file->Release();
    if (source->Open()) {
        const uint32_t length = source->GetLength();
        const RKSysWaveFormatEx* f = source->GetFormat();
        if (!f || f->nBlockAlign == 0)
            std::abort();
        uint32_t at = 0;
        // Decoded audio grows at most a few hundred times the packed bytes:
        // the loop is bounded by the blocks of that.
        for (int32_t blocks = 0; at < length && blocks < 4096; ++blocks) {
            const uint8_t* bytes = nullptr;
            uint32_t want = 32768;
            const int32_t id = source->GetData(at, bytes, want);
            if (id == -1 || want == 0)
                break;
            if (!bytes || uint64_t(at) + want > length)
                std::abort();
            at += want;
            source->ReleaseData(id);
        }
        for (size_t k = 0; k < 3 && k * 4 + 4 <= size; ++k) {
            const uint32_t position = uint32_t(data[k * 4] | (data[k * 4 + 1] << 8) | (data[k * 4 + 2] << 16)) % (length + 1);
            const uint8_t* bytes = nullptr;
            uint32_t want = 4096;
            const int32_t id = source->GetData(position, bytes, want);
            if (id != -1)
                source->ReleaseData(id);
        }
        if (source->GetLentBlockCount() != 0)
            std::abort();
        source->Close();
    }
    source->Release();
    return 0;
}
