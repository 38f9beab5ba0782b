#include "rklib2/RKSndLib2/RKWavePlayer.h"

#include <algorithm>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundThread.h"
#include "rklib2/RKSndLib2/RKSoundMath.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKWavePlayerImpl {

// A source's buffer wishes are bounded: no more than this many.
constexpr int32_t kMaxBuffers = 64;

} // namespace RKWavePlayerImpl

RKWavePlayer::~RKWavePlayer()
{
    if (m_open)
        Close();
    RKSoundEndThread(m_thread);
    if (m_source)
        m_source->Release();
}

void RKWavePlayer::Report(int32_t detail)
{
    if (RKApp* app = RKApp::GetCurrent())
        app->ReportError(RK_ERROR_CATEGORY_WAVE_DEVICE, detail);
}

bool RKWavePlayer::Open(RKWaveSource* source, int32_t repeat, int32_t fromMs, int32_t toMs)
{
    using namespace RKWavePlayerImpl;
    if (m_open)
        Close();
    m_finished = false;
    if (!source || (toMs != -1 && fromMs >= toMs) || !source->Open())
        return false;
    const RKSysWaveFormatEx* format = source->GetFormat();
    if (!format || format->nBlockAlign == 0 || format->nAvgBytesPerSec == 0) {
        source->Close();
        return false;
    }
    uint32_t end = source->GetLength();
    const uint64_t fromBytes = (uint64_t(std::max(fromMs, 0)) * format->nAvgBytesPerSec + 500) / 1000;
    if (end < fromBytes) {
        source->Close();
        return false;
    }
    const uint32_t opened =
        RKSysWaveOutOpen(&m_device, RKSYS_WAVE_MAPPER, format, &m_event, uintptr_t(this), RKSYS_CALLBACK_EVENT);
    if (opened != RKSYS_MMSYSERR_NOERROR) {
        if (opened == RKSYS_WAVERR_BADFORMAT)
            RKTRACE("RKWavePlayer : the wave device plays no format tag 0x%04X (%u bits)\n",
                    unsigned(format->wFormatTag), unsigned(format->wBitsPerSample));
        m_device = nullptr;
        source->Close();
        return false;
    }
    source->AddRef();
    if (m_source)
        m_source->Release();
    m_source = source;
    m_open = true;
    m_startByte = RKSoundMsToBytes(fromMs, format->nAvgBytesPerSec, format->nBlockAlign, 0xFFFFFFFFu);
    m_currentByte = m_startByte;
    if (toMs != -1)
        end = std::min(end, RKSoundMsToBytes(toMs, format->nAvgBytesPerSec, format->nBlockAlign, 0xFFFFFFFFu));
    m_endByte = end;
    m_fillIndex = m_reclaimIndex = 0;
    m_repeat = repeat;
    m_restarts = 0;
    m_fromMs = fromMs;
    m_toMs = toMs;
    int32_t count = 0, size = 0;
    source->GetBufferInfo(count, size);
    count = std::clamp(count, 1, kMaxBuffers);
    m_bufferSize = std::max<uint32_t>(uint32_t(std::max(size, 0)) / format->nBlockAlign * format->nBlockAlign,
                                      format->nBlockAlign);
    m_headers.assign(size_t(count), RKSysWaveHdr{});
    m_ids.assign(size_t(count), -1);
    if (source->GetKind() == 1)
        source->Seek(fromMs);
    m_endThread = false;
    if (m_thread.joinable())
        m_thread.join();
    RKSoundStartThread(m_thread, this, m_event, 5000, [this] { ThreadLoop(); });
    return true;
}

void RKWavePlayer::ThreadLoop()
{
    try {
        {
            RKCriticalSectionLock lock(m_lock);
            for (RKSysWaveHdr& h : m_headers)
                h.dwFlags = RKSYS_WHDR_DONE;
            Fill();
        }
        while (!m_endThread) {
            m_event.Wait();
            if (m_endThread)
                break;
            if (m_open)
                Reclaim();
            if (m_playing)
                Fill();
            if (m_playing)
                CheckEnd();
        }
    } catch (...) {
    }
}

void RKWavePlayer::RestartRange()
{
    if (m_repeat != -1)
        --m_repeat;
    ++m_restarts;
    m_currentByte = m_startByte;
    if (m_source && m_source->GetKind() == 1)
        m_source->Seek(m_fromMs);
}

bool RKWavePlayer::FillOne(size_t i)
{
    if (m_currentByte >= m_endByte && m_repeat != 0 && m_startByte < m_endByte)
        RestartRange();
    const uint32_t left = m_endByte > m_currentByte ? m_endByte - m_currentByte : 0u;
    uint32_t n = std::min(m_bufferSize, left);
    if (n == 0)
        return false;
    // Whole blocks, one at least: the source cuts the last one at the end of
    // its data (a compressed format's last block is seldom whole).
    const RKSysWaveFormatEx* format = m_source->GetFormat();
    const uint32_t block = format && format->nBlockAlign ? format->nBlockAlign : 1;
    if (n % block)
        n = uint32_t(std::min<uint64_t>((uint64_t(n) / block + 1) * block, 0xFFFFFFFFu / block * block));
    const uint8_t* data = nullptr;
    const int32_t id = m_source->GetData(m_currentByte, data, n);
    n = std::min(n, left);
    m_ids[i] = id;
    if (data && id != -1 && n > 0) {
        RKSysWaveHdr& h = m_headers[i];
        h.lpData = data;
        h.dwBufferLength = n;
        // The range's last block: a converting device gives its tail too.
        h.dwFlags = m_currentByte + n >= m_endByte ? RKSYS_WHDR_ENDOFDATA : 0;
        if (RKSysWaveOutPrepareHeader(m_device, &h) != RKSYS_MMSYSERR_NOERROR)
            Report(2);
        m_currentByte += n;
        return true;
    }
    if (id != -1)
        m_source->ReleaseData(id);
    m_ids[i] = -1;
    if (m_source->IsEndOfData()) {
        m_endByte = m_currentByte;
        if (m_repeat != 0 && m_startByte < m_endByte)
            RestartRange();
    }
    return false;
}

void RKWavePlayer::Fill()
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_source || m_headers.empty())
        return;
    for (size_t k = 0; k < m_headers.size(); ++k) {
        RKSysWaveHdr& h = m_headers[m_fillIndex];
        if (h.dwBufferLength == 0) {
            if (!FillOne(m_fillIndex))
                break;
            if (m_playing && RKSysWaveOutWrite(m_device, &h) != RKSYS_MMSYSERR_NOERROR)
                Report(1);
        }
        m_fillIndex = (m_fillIndex + 1) % m_headers.size();
    }
}

void RKWavePlayer::TakeBack(size_t i)
{
    RKSysWaveHdr& h = m_headers[i];
    if (h.lpData) {
        if (RKSysWaveOutUnprepareHeader(m_device, &h) != RKSYS_MMSYSERR_NOERROR)
            Report(3);
        if (m_ids[i] != -1 && m_source)
            m_source->ReleaseData(m_ids[i]);
    }
    m_ids[i] = -1;
    h = RKSysWaveHdr{};
}

void RKWavePlayer::Reclaim()
{
    RKCriticalSectionLock lock(m_lock);
    for (size_t k = 0; k < m_headers.size(); ++k) {
        RKSysWaveHdr& h = m_headers[m_reclaimIndex];
        if (!(h.dwFlags & RKSYS_WHDR_DONE) || !h.lpData)
            break;
        TakeBack(m_reclaimIndex);
        m_reclaimIndex = (m_reclaimIndex + 1) % m_headers.size();
    }
}

void RKWavePlayer::CheckEnd()
{
    {
        RKCriticalSectionLock lock(m_lock);
        if (m_currentByte < m_endByte)
            return;
        for (const RKSysWaveHdr& h : m_headers)
            if (h.lpData)
                return;
    }
    Stop();
    m_finished = true;
}

int32_t RKWavePlayer::GetQueuedCount()
{
    RKCriticalSectionLock lock(m_lock);
    int32_t n = 0;
    for (const RKSysWaveHdr& h : m_headers)
        n += (h.dwFlags & RKSYS_WHDR_INQUEUE) ? 1 : 0;
    return n;
}

void RKWavePlayer::Play(int32_t repeat)
{
    // Told before the player's lock is taken: the manager holds its own
    // while it stops plays.
    if (RKSoundManager* manager = RKSoundManager::GetCurrent())
        manager->OnWavePlayerStarted();
    RKCriticalSectionLock lock(m_lock);
    // Passes the buffers filled before the play already began count.
    m_repeat = repeat == -1 ? -1 : std::max(repeat - m_restarts, 0);
    if (m_source && m_source->GetKind() == 1) {
        m_source->SetPushTarget(this);
        m_source->Start();
    }
    for (RKSysWaveHdr& h : m_headers)
        if (h.lpData && !(h.dwFlags & RKSYS_WHDR_INQUEUE))
            if (!m_device || RKSysWaveOutWrite(m_device, &h) != RKSYS_MMSYSERR_NOERROR)
                Report(1);
    m_playing = true;
}

void RKWavePlayer::Stop()
{
    // Once, whichever of the playback thread (at the end) and the caller
    // comes first; Close and GetPosition wait for a stop under way. The
    // manager is told after.
    {
        std::lock_guard<std::mutex> stopping(m_stopLock);
        if (!m_open || !m_playing.exchange(false))
            return;
        if (m_source && m_source->GetKind() == 1)
            m_source->Stop();
        RKSysWaveOutReset(m_device);
        {
            RKCriticalSectionLock lock(m_lock);
            for (size_t i = 0; i < m_headers.size(); ++i)
                TakeBack(i);
        }
        RKSysWaveOutClose(m_device);
        m_device = nullptr;
    }
    if (RKSoundManager* manager = RKSoundManager::GetCurrent())
        manager->OnWavePlayerFinished();
}

void RKWavePlayer::Close()
{
    Stop();
    {
        std::lock_guard<std::mutex> stopping(m_stopLock);
        RKCriticalSectionLock lock(m_lock);
        if (m_source) {
            for (size_t i = 0; i < m_headers.size(); ++i)
                TakeBack(i);
            m_source->Close();
            m_source->Release();
            m_source = nullptr;
        }
        if (m_device) {
            RKSysWaveOutReset(m_device);
            RKSysWaveOutClose(m_device);
            m_device = nullptr;
        }
    }
    if (m_thread.joinable()) {
        m_endThread = true;
        m_event.Set();
        if (m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }
    m_headers.clear();
    m_ids.clear();
    m_open = false;
}

int32_t RKWavePlayer::GetPosition()
{
    std::lock_guard<std::mutex> stopping(m_stopLock);
    if (!m_open || !m_playing || !m_device)
        return 0;
    RKSysMMTime time;
    time.wType = RKSYS_TIME_MS;
    if (RKSysWaveOutGetPosition(m_device, &time) != RKSYS_MMSYSERR_NOERROR)
        return 0;
    const RKSysWaveFormatEx* format = m_source ? m_source->GetFormat() : nullptr;
    switch (time.wType) {
    case RKSYS_TIME_MS: return int32_t(time.value);
    case RKSYS_TIME_SAMPLES: return format ? RKSoundBytesToMs(uint64_t(time.value) * format->nBlockAlign, format->nAvgBytesPerSec) : 0;
    case RKSYS_TIME_BYTES: return format ? RKSoundBytesToMs(time.value, format->nAvgBytesPerSec) : 0;
    default: return 0;
    }
}

int32_t RKWavePlayer::GetDuration()
{
    return m_source ? m_source->GetDuration() : 0;
}
