#pragma once
// A media-graph channel over a sound stored in a folder of the publication
// file, read through the internal stream and reader. The channel owns the
// pooled handle it is given and gives it back to the pool when destroyed.
#include <memory>

#include "rklib2/RKSndLib2/RKDSWaveChannel.h"

class PLXCompiledFile;
class RKInternalReader;
class RKInternalStream;

class RKInternalFileDSWaveChannel : public RKDSWaveChannel {
public:
    // The handle came from the pool for the part (Acquire's reference).
    RKInternalFileDSWaveChannel(PLXCompiledFile* handle, int32_t resourceNumber, RKDirectSound* device,
                                int32_t part = 0);
    ~RKInternalFileDSWaveChannel() override;

    int32_t GetResourceNumber() const { return m_resourceNumber; }
    RKInternalReader* GetReader() const { return m_reader.get(); }

protected:
    bool Render() override;
    void ReleaseRendered() override;

private:
    PLXCompiledFile* m_handle;
    int32_t m_resourceNumber;
    int32_t m_part;
    std::unique_ptr<RKInternalStream> m_stream;
    std::unique_ptr<RKInternalReader> m_reader;
};
