// Fuzz target: the bytes after the first are a sound stored in a folder of
// the publication file, read through the pooled handle by the internal
// stream's reader and pulled block by block through the push source, with a
// seek the first byte chooses, as the media-graph channel would read them.
// Damaged sound gives less or nothing, never a block outside the ring.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXFuzzApp.h"
#include "platform/RKSysAudioStream.h"
#include "rklib2/RKSndLib2/RKDSWaveSource.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"

namespace {

class InternalPushFuzzSource : public RKDSWaveSource {
public:
    explicit InternalPushFuzzSource(RKSysMediaSource* reader) : m_reader(reader) {}
    RKWaveSource* Clone() override { return nullptr; }

protected:
    bool OpenStream(RKSysAudioStream& stream) override { return stream.OpenSource(m_reader); }

private:
    RKSysMediaSource* m_reader;
};

void InternalPushFuzzPull(RKSysMediaSource* reader, int32_t seekMs)
{
    auto* source = new InternalPushFuzzSource(reader);
    if (source->Open()) {
        const RKSysWaveFormatEx* f = source->GetFormat();
        if (!f || f->nBlockAlign == 0 || f->wBitsPerSample != 16)
            std::abort();
        uint32_t position = 0;
        // A bounded read: at most 40 blocks (2.5 MB of sound).
        for (int i = 0; i < 40; ++i) {
            const uint8_t* block = nullptr;
            uint32_t want = 70000;
            const int32_t id = source->GetData(position, block, want);
            if (id < 0)
                break;
            if (id >= RKDSWaveSource::kBlocks || want == 0 || want > RKDSWaveSource::kBlockSize || !block)
                std::abort();
            volatile uint8_t touch = block[want - 1];
            (void)touch;
            source->ReleaseData(id);
            position += want;
        }
        source->Seek(seekMs);
        const uint8_t* block = nullptr;
        uint32_t want = 1000;
        const int32_t id = source->GetData(source->GetTotalDecoded(), block, want);
        if (id >= 0)
            source->ReleaseData(id);
        source->Close();
    }
    source->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const std::string path = "/tmp/rk-pushsource-fuzz-" + std::to_string(getpid()) + ".plx";
    if (!PLXFuzzWriteResource(path, 7, data + 1, size - 1))
        return 0;
    PLXFuzzApp app;
    PLXResourceIdentifier pub;
    pub.SetFileName(path.c_str(), -1);
    PLXCompiledFilePool pool(pub, &app.files);
    app.pool = &pool;
    // The folder that holds the bytes, then one that is not there.
    for (uint32_t number : {7u, 8u}) {
        PLXCompiledFile* handle = pool.Open(0, true);
        if (!handle)
            break;
        {
            RKInternalStream stream(handle, number);
            RKMediaType type;
            type.majorType = RKMediaTypeStream;
            type.subtype = RKMediaSubtypeMPEG1Audio;
            int32_t result = 0;
            RKInternalReader reader(&stream, &type, &result);
            bool opened = result == 0;
            if (opened) {
                try {
                    stream.Open();
                } catch (...) {
                    opened = false;
                }
            }
            if (opened)
                InternalPushFuzzPull(&reader, int32_t(data[0]) * 40);
        }
        pool.Release(handle, 0);
        handle->Release();
    }
    app.pool = nullptr;
    return 0;
}
