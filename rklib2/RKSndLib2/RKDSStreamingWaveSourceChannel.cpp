#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"

#include <algorithm>

#include "platform/RKSysThread.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundThread.h"
#include "rklib2/RKSndLib2/RKSoundMath.h"
#include "rklib2/RKSndLib2/RKWavePlayRange.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKDSStreamingWaveSourceChannelImpl {

// A source that keeps answering "no data" is asked this often per fill.
constexpr int32_t kDataRetries = 16;
// How long a channel waits for its new thread to be ready (real time).
constexpr uint32_t kThreadStartPatience = 5000;

} // namespace RKDSStreamingWaveSourceChannelImpl

RKDSStreamingWaveSourceChannel::RKDSStreamingWaveSourceChannel(RKDirectSound* device, RKWaveSource* source,
                                                               int32_t fromMs, int32_t toMs)
    : m_device(device), m_source(source), m_fromMs(fromMs), m_toMs(toMs)
{
    if (m_device)
        m_device->AddRef();
    if (m_source)
        m_source->AddRef();
}

RKDSStreamingWaveSourceChannel::~RKDSStreamingWaveSourceChannel()
{
    if (m_open)
        Close();
    RKSoundEndThread(m_thread);
    if (m_source)
        m_source->Release();
    if (m_device)
        m_device->Release();
}

bool RKDSStreamingWaveSourceChannel::Open()
{
    using namespace RKDSStreamingWaveSourceChannelImpl;
    if (!m_device || !m_source || m_open)
        return false;
    if (!m_device->AcquireDevice())
        return false;
    if (!m_source->Open()) {
        m_device->ReleaseDevice();
        return false;
    }
    RKWavePlayRange range;
    if (!RKWavePrepareRange(m_source, m_fromMs, m_toMs, m_outputFormat, m_converter, range)) {
        m_source->Close();
        m_device->ReleaseDevice();
        return false;
    }
    m_sourceLength = range.sourceLength;
    m_outputLength = range.outputLength;
    m_sourceStart = range.sourceStart;
    m_sourceEnd = range.sourceEnd;
    m_outputStart = range.outputStart;
    m_outputEnd = range.outputEnd;
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    // An end before the start is no range at all, as the wave player says.
    if (m_outputEnd < m_outputStart || m_sourceEnd < m_sourceStart) {
        CloseResources(true);
        return false;
    }
    const uint32_t playLength = m_outputEnd - m_outputStart;
    const uint32_t quadBlock = 4u * out->nBlockAlign;
    const uint32_t fourSeconds = RKSoundMsToBytes(4000, out->nAvgBytesPerSec, 1, 0xFFFFFFFFu);
    uint64_t size = std::min(playLength, fourSeconds);
    size = (size + quadBlock - 1) / quadBlock * quadBlock;
    m_bufferSize = uint32_t(size);
    m_outputPosition = m_outputStart;
    m_sourcePosition = m_sourceStart;
    m_writeQuarter = m_playedQuarter = 0;
    m_quartersPlayed = 0;
    m_waitTime = RK_SYS_INFINITE;
    if (m_bufferSize)
        m_buffer = m_device->CreateBuffer(out, m_bufferSize);
    if (!m_buffer) {
        CloseResources(true);
        return false;
    }
    m_open = true;
    m_dataWritten = 0;
    uint32_t written = 0;
    for (uint32_t q = 0; q < 4; ++q)
        written += FillQuarter(q);
    // A range that gives nothing would open silent and never end: refuse it.
    if (written == 0) {
        if (m_converter)
            RKTRACE("RKDSStreamingWaveSourceChannel : nothing decoded from format tag 0x%04X\n",
                    unsigned(m_source->GetFormat()->wFormatTag));
        m_open = false;
        CloseResources(true);
        return false;
    }
    m_buffer->SetNotifications(5, &m_event);
    m_waitTime = std::max<uint32_t>(1, uint32_t(uint64_t(m_bufferSize) * 1000 / out->nAvgBytesPerSec / 4));
    RKSoundStartThread(m_thread, this, m_event, kThreadStartPatience, [this] { ThreadLoop(); });
    return true;
}

bool RKDSStreamingWaveSourceChannel::RangeUsedUp() const
{
    return m_sourcePosition >= m_sourceEnd && m_conversionRead >= m_conversionEnd && (!m_converter || m_drained);
}

uint32_t RKDSStreamingWaveSourceChannel::FillQuarter(uint32_t q)
{
    using namespace RKDSStreamingWaveSourceChannelImpl;
    RKCriticalSectionLock lock(m_lock);
    if (!m_buffer)
        return 0;
    const uint32_t quarter = m_bufferSize / 4;
    const uint32_t base = q * quarter;
    uint32_t written = 0;
    uint32_t data = 0;
    int32_t retries = 0;
    while (written < quarter && m_open) {
        if (RangeUsedUp()) {
            if (m_repeat == 0)
                break;
            if (m_repeat != -1)
                --m_repeat;
            m_outputPosition = m_outputStart;
            m_sourcePosition = m_sourceStart;
            // A range of nothing cannot repeat into something.
            if (m_sourceStart >= m_sourceEnd)
                break;
            // A drained converter has ended its stream: the repeat starts
            // a fresh one.
            if (m_converter && m_drained) {
                m_converter->Close();
                if (m_converter->Open() == 0)
                    break;
                m_drained = false;
            }
        }
        const uint32_t missing = quarter - written;
        if (!m_converter) {
            const uint8_t* block = nullptr;
            uint32_t size = std::min(missing, m_sourceEnd - m_sourcePosition);
            const int32_t id = m_source->GetData(m_sourcePosition, block, size);
            if (id < 0 || size == 0) {
                if (id >= 0)
                    m_source->ReleaseData(id);
                if (++retries >= kDataRetries)
                    m_sourcePosition = m_sourceEnd; // a source that gives nothing has ended
                continue;
            }
            retries = 0;
            size = std::min(size, missing);
            m_buffer->Write(base + written, block, size);
            written += size;
            data += size;
            m_sourcePosition += size;
            m_outputPosition += size;
            m_source->ReleaseData(id);
            continue;
        }
        if (m_conversionRead < m_conversionEnd) {
            const uint32_t n = std::min(missing, m_conversionEnd - m_conversionRead);
            m_buffer->Write(base + written, m_conversion.data() + m_conversionRead, n);
            m_conversionRead += n;
            written += n;
            data += n;
            m_outputPosition += n;
            continue;
        }
        if (m_sourcePosition >= m_sourceEnd) {
            // The range's blocks are all in: what the converter still holds
            // (a parsed frame, a resampler's tail) ends the sound.
            if (m_conversion.size() < 65536)
                m_conversion.resize(65536);
            uint32_t made = 0;
            m_converter->Convert(nullptr, 0, m_conversion.data(), uint32_t(m_conversion.size()), nullptr, &made, true);
            m_conversionRead = 0;
            m_conversionEnd = made;
            m_drained = made == 0;
            continue;
        }
        // Find a source block that converts to something: double until the
        // converter names a size.
        uint32_t want = missing;
        uint32_t sourceBytes = 0;
        for (int32_t i = 0; i < 24 && want && !(sourceBytes = m_converter->GetSourceSize(want)); ++i)
            want = want > 0x7FFFFFFFu ? 0 : want * 2;
        const uint32_t left = m_sourceEnd - m_sourcePosition;
        sourceBytes = std::min(sourceBytes, left);
        // Whole source blocks, one at least: the source cuts the last one
        // at the end of its data.
        const uint32_t sourceBlock = m_source->GetFormat()->nBlockAlign;
        if (sourceBytes && sourceBytes % sourceBlock)
            sourceBytes = uint32_t(std::min<uint64_t>((uint64_t(sourceBytes) / sourceBlock + 1) * sourceBlock,
                                                      0xFFFFFFFFu / sourceBlock * sourceBlock));
        const uint8_t* block = nullptr;
        uint32_t size = sourceBytes;
        const int32_t id = sourceBytes ? m_source->GetData(m_sourcePosition, block, size) : -1;
        if (id < 0 || size == 0) {
            if (id >= 0)
                m_source->ReleaseData(id);
            m_sourcePosition = m_sourceEnd;
            continue;
        }
        size = std::min(size, left);
        const uint32_t room = m_converter->GetOutputSize(size) + 65536;
        if (m_conversion.size() < room)
            m_conversion.resize(room);
        uint32_t made = 0;
        m_converter->Convert(block, size, m_conversion.data(), uint32_t(m_conversion.size()), nullptr, &made);
        m_conversionRead = 0;
        m_conversionEnd = made;
        m_sourcePosition += size;
        m_source->ReleaseData(id);
    }
    if (written < quarter && m_open)
        m_buffer->FillSilence(base + written, quarter - written);
    m_dataWritten += data;
    return data;
}

bool RKDSStreamingWaveSourceChannel::Play(int32_t repeat, int32_t, int32_t, int32_t left, int32_t right)
{
    if (!m_buffer)
        return false;
    m_buffer->Stop();
    {
        RKCriticalSectionLock lock(m_lock);
        m_repeat = repeat;
        const int64_t playLength = int64_t(m_outputEnd - m_outputStart);
        m_total = repeat == -1 ? -1 : (int64_t(std::max(repeat, 0)) + 1) * playLength;
        m_writeQuarter = m_playedQuarter = 0;
        m_quartersPlayed = 0;
        m_reached = 0;
    }
    if (RKSoundManager* manager = GetManager())
        manager->OnChannelStarted(this);
    SetVolume(left, right);
    m_buffer->Play(true);
    m_playing = true;
    return true;
}

void RKDSStreamingWaveSourceChannel::ReportFinished()
{
    if (RKSoundManager* manager = GetManager())
        manager->OnChannelFinished(this);
}

void RKDSStreamingWaveSourceChannel::Refill()
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_buffer || !m_open)
        return;
    const uint32_t quarter = m_bufferSize / 4;
    const int32_t cursor = m_buffer->GetPlayPosition();
    if (cursor < 0 || quarter == 0)
        return;
    const uint32_t n = std::min<uint32_t>(uint32_t(cursor) / quarter, 3);
    while (m_playing && m_open && m_writeQuarter != n) {
        FillQuarter(m_writeQuarter);
        m_writeQuarter = (m_writeQuarter + 1) % 4;
    }
    while (m_playedQuarter != n) {
        m_playedQuarter = (m_playedQuarter + 1) % 4;
        ++m_quartersPlayed;
    }
    RaiseReached(uint32_t(cursor));
}

void RKDSStreamingWaveSourceChannel::RaiseReached(uint32_t cursor)
{
    // The cursor raised by whole buffers to no less than before: the thread
    // sees it at least once a quarter, so no lap goes uncounted.
    uint64_t reached = cursor;
    while (reached < m_reached)
        reached += m_bufferSize;
    m_reached = reached;
}

void RKDSStreamingWaveSourceChannel::CheckEnd()
{
    bool finished = false;
    {
        RKCriticalSectionLock lock(m_lock);
        if (!m_playing || !m_buffer || !RangeUsedUp() || m_repeat != 0)
            return;
        const uint32_t quarter = m_bufferSize / 4;
        const int32_t cursor = m_buffer->GetPlayPosition();
        if (cursor < 0 || quarter == 0)
            return;
        const uint64_t played = uint64_t(uint32_t(cursor) % quarter) + uint64_t(quarter) * m_quartersPlayed;
        // A converted sound is as long as its decode, which its format's
        // byte rate only estimates: the bytes written say.
        const int64_t total = m_converter && m_total >= 0 ? int64_t(m_dataWritten) : m_total;
        if (total >= 0 && played < uint64_t(total)) {
            const uint64_t left = uint64_t(total) - played;
            const uint32_t rate = m_outputFormat.Get()->nAvgBytesPerSec;
            m_waitTime = std::max<uint32_t>(1, uint32_t(left * 1000 / rate / 4));
            return;
        }
        m_playing = false;
        m_buffer->Stop();
        m_waitTime = RK_SYS_INFINITE;
        finished = true;
    }
    if (finished)
        ReportFinished();
}

void RKDSStreamingWaveSourceChannel::ThreadLoop()
{
    while (m_open) {
        m_event.Wait(m_waitTime);
        if (!m_open)
            break;
        try {
            if (m_playing) {
                CheckEnd();
                // A finish report may have closed the channel.
                if (m_open && m_playing)
                    Refill();
                if (m_open)
                    CheckEnd();
            }
        } catch (...) {
            if (m_buffer)
                m_buffer->Stop();
            m_waitTime = RK_SYS_INFINITE;
            ReportFinished();
        }
    }
}

void RKDSStreamingWaveSourceChannel::Stop()
{
    if (m_buffer)
        m_buffer->Stop();
    if (m_playing.exchange(false))
        ReportFinished();
}

bool RKDSStreamingWaveSourceChannel::Resume()
{
    return ResumeBuffer(true);
}

int32_t RKDSStreamingWaveSourceChannel::GetDuration()
{
    if (m_repeat == -1)
        return -1;
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    if (!out)
        return 0;
    return RKSoundRepeatedMs(RKSoundBytesToMs(m_outputEnd - m_outputStart, out->nAvgBytesPerSec), m_repeat);
}

int32_t RKDSStreamingWaveSourceChannel::GetPosition()
{
    m_event.Set();
    RKCriticalSectionLock lock(m_lock);
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    if (!out)
        return 0;
    // The thread raises the position only at its wake-ups, a quarter of the
    // buffer (up to a second) apart: the cursor gives where the play is now.
    if (m_playing && m_buffer && m_bufferSize) {
        const int32_t cursor = m_buffer->GetPlayPosition();
        if (cursor >= 0)
            RaiseReached(uint32_t(cursor));
    }
    return RKSoundBytesToMs(m_reached, out->nAvgBytesPerSec);
}

void RKDSStreamingWaveSourceChannel::CloseResources(bool wasOpen)
{
    RKCriticalSectionLock lock(m_lock);
    if (m_buffer)
        m_buffer->Release();
    m_buffer = nullptr;
    if (m_source)
        m_source->Close();
    std::vector<uint8_t>().swap(m_conversion);
    m_conversionRead = m_conversionEnd = 0;
    m_drained = false;
    m_converter.reset();
    m_outputFormat.Clear();
    if (wasOpen && m_device)
        m_device->ReleaseDevice();
}

void RKDSStreamingWaveSourceChannel::Close()
{
    if (m_playing)
        Stop();
    const bool wasOpen = m_open.exchange(false);
    m_event.Set();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    if (wasOpen)
        CloseResources(true);
}
