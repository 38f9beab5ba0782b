#include "platform/RKSysAudioStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/RKSysAudioDecoder.h"

RKSysAudioStream::RKSysAudioStream() = default;

RKSysAudioStream::~RKSysAudioStream()
{
    Close();
}

bool RKSysAudioStream::OpenFile(const char* path)
{
    Close();
    auto decoder = std::make_unique<RKSysAudioDecoder>();
    if (!decoder->OpenFile(path, 0, 0))
        return false;
    m_decoder = std::move(decoder);
    m_quit = false;
    m_worker = std::thread([this] { WorkerMain(); });
    return true;
}

bool RKSysAudioStream::OpenSource(RKSysMediaSource* source)
{
    Close();
    auto decoder = std::make_unique<RKSysAudioDecoder>();
    if (!decoder->OpenSource(source, 0, 0))
        return false;
    m_decoder = std::move(decoder);
    m_quit = false;
    m_worker = std::thread([this] { WorkerMain(); });
    return true;
}

void RKSysAudioStream::Close()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
    m_decoder.reset();
    m_pending.clear();
    m_pendingAt = 0;
    m_running = false;
    m_requested = m_finished = false;
}

bool RKSysAudioStream::GetFormat(RKSysWaveFormatEx& format) const
{
    if (!m_decoder)
        return false;
    format = RKSysWaveFormatEx{};
    format.wFormatTag = 1;
    format.nChannels = uint16_t(m_decoder->GetChannels());
    format.nSamplesPerSec = m_decoder->GetRate();
    format.wBitsPerSample = 16;
    format.nBlockAlign = uint16_t(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    return true;
}

int64_t RKSysAudioStream::GetDuration() const
{
    return m_decoder ? m_decoder->GetDuration() : 0;
}

void RKSysAudioStream::SetRunning(bool run)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = run && m_decoder;
}

bool RKSysAudioStream::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

bool RKSysAudioStream::Seek(int64_t time)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_decoder)
        return false;
    // An update under way finishes first: it decodes from the old place.
    m_done.wait(guard, [this] { return !m_requested || m_finished; });
    m_pending.clear();
    m_pendingAt = 0;
    return m_decoder->Seek(time);
}

int32_t RKSysAudioStream::BeginUpdate(uint8_t* buffer, uint32_t capacity)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_decoder)
        return kFail;
    if (!m_running)
        return kNotRunning;
    if (m_requested && !m_finished)
        return kBusy;
    m_buffer = buffer;
    m_capacity = capacity;
    m_produced = 0;
    m_result = kOk;
    m_requested = true;
    m_finished = false;
    m_wake.notify_all();
    return kOk;
}

int32_t RKSysAudioStream::CompletionStatus(uint32_t timeoutMs, uint32_t* produced)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_requested)
        return m_running ? kFail : kNotRunning;
    if (!m_done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; }))
        return kPending;
    m_requested = m_finished = false;
    if (produced)
        *produced = m_produced;
    return m_result;
}

int32_t RKSysAudioStream::Fill(uint8_t* buffer, uint32_t capacity, uint32_t& produced)
{
    produced = 0;
    const uint32_t frameBytes = m_decoder->GetChannels() * 2;
    capacity -= capacity % frameBytes;
    while (produced < capacity) {
        if (m_pendingAt >= m_pending.size()) {
            m_pending.clear();
            m_pendingAt = 0;
            if (!m_decoder->Decode(m_pending))
                break;
            continue;
        }
        const size_t samples = std::min<size_t>(m_pending.size() - m_pendingAt, (capacity - produced) / 2);
        std::memcpy(buffer + produced, m_pending.data() + m_pendingAt, samples * 2);
        m_pendingAt += samples;
        produced += uint32_t(samples * 2);
    }
    return produced == 0 ? kEndOfStream : kOk;
}

void RKSysAudioStream::WorkerMain()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_quit || (m_requested && !m_finished); });
        if (m_quit)
            return;
        uint8_t* buffer = m_buffer;
        const uint32_t capacity = m_capacity;
        // The decoder is the worker's alone while the update runs: Seek and
        // Close wait for the update's end.
        guard.unlock();
        uint32_t produced = 0;
        const int32_t result = Fill(buffer, capacity, produced);
        guard.lock();
        m_produced = produced;
        m_result = result;
        m_finished = true;
        m_done.notify_all();
    }
}
