#pragma once
// A channel that holds the whole range to play in one buffer, filled once
// when it opens; it can take the decoded data of another channel of the
// same sound and range instead of decoding again.
#include <atomic>
#include <cstdint>
#include <memory>

#include "rklib2/RKSndLib2/RKDSBufferChannel.h"
#include "rklib2/RKSndLib2/RKSoundNotifier.h"
#include "rklib2/RKSndLib2/RKWaveConverter.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class RKApp;
class RKDirectSound;
class RKDirectSoundBuffer;
class RKWaveSource;

class RKDSWaveSourceChannel : public RKDSBufferChannel, private RKSoundNotifierClient {
public:
    RKDSWaveSourceChannel(RKDirectSound* device, RKWaveSource* source, int32_t fromMs, int32_t toMs);
    // Shares the data of other (and holds its source too).
    RKDSWaveSourceChannel(RKDirectSound* device, RKDSWaveSourceChannel* other, int32_t fromMs, int32_t toMs);
    ~RKDSWaveSourceChannel() override;

    bool Open() override;
    void Close() override;
    bool Play(int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right) override;
    void Stop() override;
    bool Resume() override;
    int32_t GetDuration() override;
    int32_t GetPosition() override;

    uint32_t GetOutputLength() const { return m_outputLength; }
    bool SharedData() const { return m_shared; }
    RKDirectSoundBuffer* GetBuffer() const { return m_buffer; }

private:
    bool FillFromSource();
    bool FillConverted(uint32_t srcStart, uint32_t srcEnd);
    // The buffer stopped (or some other buffer of the notifier did).
    void OnSoundNotice() override;

    RKDirectSound* m_device;
    RKWaveSource* m_source;
    RKDSWaveSourceChannel* m_other = nullptr;
    int32_t m_fromMs;
    int32_t m_toMs;
    RKWaveFormatCopy m_outputFormat;
    std::unique_ptr<RKWaveConverter> m_converter;
    uint32_t m_outputLength = 0;
    uint32_t m_sourceLength = 0;
    std::atomic<int32_t> m_repeat{0};
    std::atomic<bool> m_open{false};
    bool m_shared = false;
    std::shared_ptr<RKSoundNotifier> m_notifier;
    RKCriticalSection m_lock;
};
