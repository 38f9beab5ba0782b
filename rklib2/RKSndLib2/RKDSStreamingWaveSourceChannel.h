#pragma once
// A channel that streams its source through a looping buffer of at most
// four seconds, in four quarters that the playback thread refills behind
// the play cursor. Compressed sources are converted to 16-bit PCM.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/RKSysEvent.h"
#include "rklib2/RKSndLib2/RKDSBufferChannel.h"
#include "rklib2/RKSndLib2/RKWaveConverter.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class RKApp;
class RKDirectSound;
class RKDirectSoundBuffer;
class RKWaveSource;

class RKDSStreamingWaveSourceChannel : public RKDSBufferChannel {
public:
    RKDSStreamingWaveSourceChannel(RKDirectSound* device, RKWaveSource* source, int32_t fromMs, int32_t toMs);
    ~RKDSStreamingWaveSourceChannel() override;

    bool Open() override;
    void Close() override;
    bool Play(int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right) override;
    void Stop() override;
    bool Resume() override;
    int32_t GetDuration() override;
    int32_t GetPosition() override;

    uint32_t GetBufferSize() const { return m_bufferSize; }
    uint32_t GetOutputStart() const { return m_outputStart; }
    uint32_t GetPlayLength() const { return m_outputEnd - m_outputStart; }
    bool HasConverter() const { return m_converter != nullptr; }

private:
    uint32_t FillQuarter(uint32_t quarter);
    bool RangeUsedUp() const;
    void Refill();
    void RaiseReached(uint32_t cursor);
    void CheckEnd();
    void ThreadLoop();
    void ReportFinished();
    void CloseResources(bool wasOpen);

    RKDirectSound* m_device;
    RKWaveSource* m_source;
    int32_t m_fromMs;
    int32_t m_toMs;
    RKWaveFormatCopy m_outputFormat;
    std::unique_ptr<RKWaveConverter> m_converter;
    std::vector<uint8_t> m_conversion;
    uint32_t m_conversionRead = 0;
    uint32_t m_conversionEnd = 0;
    // The converter has given its held tail after the range's last block.
    bool m_drained = false;
    // Sound bytes written into the buffer since the open, every repeat's.
    uint64_t m_dataWritten = 0;
    std::atomic<bool> m_open{false};
    uint32_t m_sourceLength = 0;
    uint32_t m_outputLength = 0;
    uint32_t m_outputStart = 0;
    uint32_t m_outputEnd = 0;
    uint32_t m_outputPosition = 0;
    uint32_t m_sourceStart = 0;
    uint32_t m_sourceEnd = 0;
    uint32_t m_sourcePosition = 0;
    uint32_t m_bufferSize = 0;
    uint32_t m_writeQuarter = 0;
    uint32_t m_playedQuarter = 0;
    uint64_t m_quartersPlayed = 0;
    int32_t m_repeat = 0;
    int64_t m_total = 0;
    std::atomic<uint32_t> m_waitTime{RK_SYS_INFINITE};
    RKSysEvent m_event{false};
    std::thread m_thread;
    std::atomic<uint64_t> m_reached{0};
    RKCriticalSection m_lock;
};
