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
#include "rklib2/RKSndLib2/fuzz/RKPushSourceFuzzPull.h"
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
            if (opened) {
                auto* source = new InternalPushFuzzSource(&reader);
                RKPushSourceFuzzPull(source, int32_t(data[0]) * 40);
                source->Release();
            }
        }
        pool.Release(handle, 0);
        handle->Release();
    }
    app.pool = nullptr;
    return 0;
}
