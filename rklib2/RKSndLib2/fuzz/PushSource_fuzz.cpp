// Fuzz target: any bytes as a sound file, pulled block by block through the
// push source (with a seek the first bytes choose) and decoded whole at the
// mixer's rate as the media-graph channel decodes it. Damaged sound gives
// less or nothing, never a block outside the ring or a length past the data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/RKSysAudioDecoder.h"
#include "platform/RKSysMediaSource.h"
#include "rklib2/RKSndLib2/RKDSWaveSource.h"
#include "rklib2/RKSndLib2/fuzz/RKPushSourceFuzzPull.h"

namespace {

class PushFuzzBytes : public RKSysMediaSource {
public:
    PushFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override
    {
        if (offset < 0 || count < 0)
            return -1;
        if (uint64_t(offset) >= m_size)
            return 0;
        const size_t n = std::min<size_t>(size_t(count), m_size - size_t(offset));
        std::memcpy(buffer, m_data + offset, n);
        return int32_t(n);
    }
    int64_t GetSize() override { return int64_t(m_size); }
    const char* GetFormatHint() override { return nullptr; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class PushFuzzSource : public RKDSWaveSource {
public:
    explicit PushFuzzSource(PushFuzzBytes* bytes) : m_bytes(bytes) {}
    RKWaveSource* Clone() override { return nullptr; }

protected:
    bool OpenStream(RKSysAudioStream& stream) override { return stream.OpenSource(m_bytes); }

private:
    PushFuzzBytes* m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t seekMs = int32_t(data[0]) * 40;
    PushFuzzBytes bytes(data + 1, size - 1);
    auto* source = new PushFuzzSource(&bytes);
    RKPushSourceFuzzPull(source, seekMs);
    source->Release();

    RKSysAudioDecoder decoder;
    if (decoder.OpenSource(&bytes, 44100, 2)) {
        std::vector<int16_t> out;
        while (out.size() < 44100 * 2 * 30 && decoder.Decode(out)) {
        }
        if (out.size() % 2)
            std::abort();
    }
    return 0;
}
