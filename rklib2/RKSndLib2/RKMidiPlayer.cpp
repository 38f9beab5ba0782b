#include "rklib2/RKSndLib2/RKMidiPlayer.h"

#include <atomic>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKMidiSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundThread.h"

RKMidiPlayer::~RKMidiPlayer()
{
    if (m_loaded)
        Stop();
    RKSoundEndThread(m_thread);
}

bool RKMidiPlayer::Open(RKMidiSource* source)
{
    if (m_loaded)
        Stop();
    if (!source || RKSysMidiOutGetNumDevs() == 0 || !source->Open())
        return false;
    int32_t size = 0;
    const uint8_t* data = source->GetData(&size);
    auto reader = std::make_unique<RKMidiFileReader>();
    if (!data || size <= 0 || !reader->Load(data, uint32_t(size))) {
        source->Close();
        return false;
    }
    m_reader = std::move(reader);
    m_loaded = true;
    m_source = source;
    const uint32_t length = m_reader->ComputeLength();
    m_length = length > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(length);
    m_endThread = false;
    if (m_thread.joinable())
        m_thread.join();
    RKSoundStartThread(m_thread, this, m_event, 5000, [this] { ThreadLoop(); });
    return true;
}

bool RKMidiPlayer::Play(int32_t repeat, int32_t fromMs, int32_t toMs)
{
    StopStream();
    RKCriticalSectionLock lock(m_lock);
    if (RKSoundManager* manager = RKSoundManager::GetCurrent())
        manager->OnMidiStarted();
    if (!m_reader)
        return false;
    m_reader->Seek(uint32_t(std::max(fromMs, 0)));
    m_reader->SetEnd(toMs == -1 ? 0xFFFFFFFFu : uint32_t(std::max(toMs, 0)));
    m_fromMs = fromMs;
    m_toMs = toMs;
    m_repeat = repeat;
    uint32_t device = 0xFFFFFFFFu;
    if (RKSysMidiStreamOpen(&m_stream, &device, 1, &m_event, uintptr_t(this), RKSYS_CALLBACK_EVENT) !=
        RKSYS_MMSYSERR_NOERROR) {
        m_stream = nullptr;
        return false;
    }
    for (RKMidiStreamBuffer& b : m_buffers) {
        b = RKMidiStreamBuffer{};
        b.memory.assign(RK_MIDI_BUFFER_BYTES, 0);
        b.header.lpData = b.memory.data();
        b.header.dwBufferLength = RK_MIDI_BUFFER_BYTES;
        b.capacity = RK_MIDI_BUFFER_BYTES;
        b.header.dwFlags = RKSYS_MHDR_DONE;
    }
    uint32_t property[2] = {8, m_reader->GetDivision()};
    if (RKSysMidiStreamProperty(m_stream, property, RKSYS_MIDIPROP_SET | RKSYS_MIDIPROP_TIMEDIV) !=
        RKSYS_MMSYSERR_NOERROR)
        return false;
    m_playing = true;
    RKSysMidiStreamRestart(m_stream);
    if (!FillBuffers(true))
        OnEndOfData();
    return true;
}

bool RKMidiPlayer::FillBuffers(bool first)
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_stream || !m_reader)
        return false;
    bool any = false;
    bool firstFill = first;
    bool ended = false;
    for (RKMidiStreamBuffer& b : m_buffers) {
        // The device sets the done bit on its own thread (a release).
        if (!(std::atomic_ref<uint32_t>(b.header.dwFlags).load(std::memory_order_acquire) & RKSYS_MHDR_DONE)) {
            any = true; // still playing
            continue;
        }
        // Past the end of the data the other buffers are still looked at:
        // one still playing keeps the play going.
        if (ended)
            continue;
        if ((b.header.dwFlags & RKSYS_MHDR_PREPARED) &&
            RKSysMidiOutUnprepareHeader(m_stream, &b.header) != RKSYS_MMSYSERR_NOERROR)
            return false;
        const int32_t result = m_reader->FillBuffer(firstFill, b);
        firstFill = false;
        // The end time ends the fill with the music before it in the
        // buffer: it is sent all the same (read literally it was not, and
        // an end inside the first buffer played nothing).
        const bool endWithMusic = result == RK_MIDI_END && b.used > 0;
        if (result != 0) {
            ended = true;
            if (!endWithMusic)
                continue;
        }
        b.header.dwFlags = 0;
        b.header.dwBytesRecorded = b.used;
        if (RKSysMidiOutPrepareHeader(m_stream, &b.header) != RKSYS_MMSYSERR_NOERROR ||
            RKSysMidiStreamOut(m_stream, &b.header) != RKSYS_MMSYSERR_NOERROR)
            return false;
        any = true;
    }
    return any;
}

void RKMidiPlayer::OnEndOfData()
{
    RKCriticalSectionLock lock(m_lock);
    if (m_repeat != 0 && m_reader) {
        if (m_repeat != -1)
            --m_repeat;
        m_reader->Seek(uint32_t(std::max(m_fromMs, 0)));
        if (FillBuffers(true))
            return;
        // A range with nothing in it cannot repeat into something.
        m_repeat = 0;
    }
    StopStream();
}

void RKMidiPlayer::ThreadLoop()
{
    while (!m_endThread) {
        m_event.Wait();
        if (m_endThread)
            break;
        try {
            if (m_playing && !FillBuffers(false))
                OnEndOfData();
        } catch (...) {
        }
    }
}

void RKMidiPlayer::StopStream()
{
    bool stopped = false;
    {
        RKCriticalSectionLock lock(m_lock);
        m_playing = false;
        if (m_stream) {
            RKSysMidiStreamStop(m_stream);
            for (RKMidiStreamBuffer& b : m_buffers) {
                if (b.header.dwFlags & RKSYS_MHDR_PREPARED)
                    RKSysMidiOutUnprepareHeader(m_stream, &b.header);
                b.memory.clear();
                b.header.lpData = nullptr;
            }
            RKSysMidiStreamClose(m_stream);
            m_stream = nullptr;
            stopped = true;
        }
    }
    if (stopped)
        if (RKSoundManager* manager = RKSoundManager::GetCurrent())
            manager->OnMidiFinished();
}

void RKMidiPlayer::Stop()
{
    if (!m_loaded)
        return;
    {
        RKCriticalSectionLock lock(m_lock);
        StopStream();
        m_loaded = false;
        m_endThread = true;
        m_event.Set();
        m_reader.reset();
        if (m_source)
            m_source->Close();
        m_source = nullptr;
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int32_t RKMidiPlayer::GetPosition()
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_stream)
        return 0;
    RKSysMMTime time;
    time.wType = RKSYS_TIME_MS;
    if (RKSysMidiStreamPosition(m_stream, &time) != RKSYS_MMSYSERR_NOERROR)
        return 0;
    return int32_t(time.value) + m_fromMs;
}
