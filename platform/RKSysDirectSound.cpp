#include "platform/RKSysDirectSound.h"

#include <algorithm>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/RKSysEvent.h"
#include "platform/RKSysLibrary.h"

namespace RKSysDirectSoundImpl {

bool ValidFormat(const RKSysWaveFormatEx& f)
{
    return f.wFormatTag == RKSYS_WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nChannels >= 1 && f.nChannels <= 2 && f.nSamplesPerSec >= 100 && f.nSamplesPerSec <= 200000 &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Rounds to nearest, ties to even, as lrint does in the default mode.
inline int32_t Round(float value)
{
#if defined(__SSE__)
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    return int32_t(std::lrint(value));
#endif
}

int32_t Scale(int32_t sample, float gain)
{
    return gain == 1.0f ? sample : Round(float(sample) * gain);
}

// 16-bit frames into the accumulator, the gain taken out of the loop.
void Mix16(const uint8_t* p, uint32_t channels, int32_t* acc, uint32_t frames, float gain)
{
    auto at = [p](uint32_t k) { return int32_t(int16_t(uint16_t(p[2 * k] | (p[2 * k + 1] << 8)))); };
    if (channels == 2) {
        if (gain == 1.0f) {
            for (uint32_t i = 0; i < 2 * frames; ++i)
                acc[i] += at(i);
        } else {
            for (uint32_t i = 0; i < 2 * frames; ++i)
                acc[i] += Round(float(at(i)) * gain);
        }
    } else {
        for (uint32_t i = 0; i < frames; ++i) {
            const int32_t v = gain == 1.0f ? at(i) : Round(float(at(i)) * gain);
            acc[2 * i] += v;
            acc[2 * i + 1] += v;
        }
    }
}

} // namespace RKSysDirectSoundImpl

// ---------------------------------------------------------------------------
// Device

RKSysHRESULT RKSysDirectSoundCreate(const void*, RKSysDirectSound** out, void* outer)
{
    if (!out)
        return RKSYS_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return RKSYS_DSERR_INVALIDPARAM;
    if (!RKSysAudioMixer::Get().Start())
        return RKSYS_DSERR_NODRIVER;
    *out = new (std::nothrow) RKSysDirectSound;
    return *out ? RKSYS_DS_OK : RKSYS_DSERR_OUTOFMEMORY;
}

void RKSysRegisterDirectSound()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterBuiltinLibrary("DSOUND", "DirectSoundCreate",
                                    reinterpret_cast<void*>(static_cast<RKSysDirectSoundCreateProc>(RKSysDirectSoundCreate)));
    });
}

RKSysHRESULT RKSysDirectSound::SetCooperativeLevel(RKSysHWND window, uint32_t level)
{
    if (!window || level < RKSYS_DSSCL_NORMAL || level > RKSYS_DSSCL_WRITEPRIMARY)
        return RKSYS_DSERR_INVALIDPARAM;
    m_level = level;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSound::NewBuffer(RKSysDirectSoundBuffer** out, bool argumentsValid,
                                         RKSysDirectSoundBuffer*& buffer) const
{
    if (!out)
        return RKSYS_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!argumentsValid)
        return RKSYS_DSERR_INVALIDPARAM;
    if (m_level == 0)
        return RKSYS_DSERR_INVALIDCALL;
    buffer = new (std::nothrow) RKSysDirectSoundBuffer;
    return buffer ? RKSYS_DS_OK : RKSYS_DSERR_OUTOFMEMORY;
}

RKSysHRESULT RKSysDirectSound::CreateSoundBuffer(const RKSysDSBufferDesc* desc, RKSysDirectSoundBuffer** out, void* outer)
{
    RKSysDirectSoundBuffer* buffer = nullptr;
    if (RKSysHRESULT r = NewBuffer(out, desc && !outer && desc->dwSize == 20, buffer); r != RKSYS_DS_OK)
        return r;
    if (!buffer->Init(*desc)) {
        const bool formatFault = !(desc->dwFlags & RKSYS_DSBCAPS_PRIMARYBUFFER) && desc->lpwfxFormat &&
                                 !RKSysDirectSoundImpl::ValidFormat(*desc->lpwfxFormat);
        buffer->Release();
        return formatFault ? RKSYS_DSERR_BADFORMAT : RKSYS_DSERR_INVALIDPARAM;
    }
    *out = buffer;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSound::DuplicateSoundBuffer(RKSysDirectSoundBuffer* original, RKSysDirectSoundBuffer** out)
{
    RKSysDirectSoundBuffer* buffer = nullptr;
    if (RKSysHRESULT r = NewBuffer(out, original && !original->m_primary, buffer); r != RKSYS_DS_OK)
        return r;
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    buffer->m_flags = original->m_flags;
    buffer->m_format = original->m_format;
    buffer->m_store = original->m_store;
    buffer->m_data = original->m_data;
    buffer->m_size = original->m_size;
    buffer->m_volume = original->m_volume;
    buffer->m_gain = original->m_gain;
    RKSysAudioMixer::Get().AddSource(buffer);
    *out = buffer;
    return RKSYS_DS_OK;
}

// ---------------------------------------------------------------------------
// Buffers

bool RKSysDirectSoundBuffer::Init(const RKSysDSBufferDesc& desc)
{
    using namespace RKSysDirectSoundImpl;
    m_flags = desc.dwFlags;
    if (desc.dwFlags & RKSYS_DSBCAPS_PRIMARYBUFFER) {
        // The primary buffer is the mixer's own output.
        if (desc.dwBufferBytes != 0 || desc.lpwfxFormat)
            return false;
        m_primary = true;
        m_format = {RKSYS_WAVE_FORMAT_PCM, 2, RKSysAudioMixer::kRate, RKSysAudioMixer::kRate * 4, 4, 16, 0};
        return true;
    }
    if (!desc.lpwfxFormat || !ValidFormat(*desc.lpwfxFormat) || desc.dwBufferBytes < RKSYS_DSBSIZE_MIN ||
        desc.dwBufferBytes > RKSYS_DSBSIZE_MAX)
        return false;
    m_format = *desc.lpwfxFormat;
    m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
    m_format.cbSize = 0;
    // Whole frames only: the cursor moves by frames.
    const uint32_t size = desc.dwBufferBytes / m_format.nBlockAlign * m_format.nBlockAlign;
    if (size == 0)
        return false;
    try {
        m_store = std::make_shared<std::vector<uint8_t>>(size, m_format.wBitsPerSample == 8 ? 128 : 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_data = m_store->data();
    m_size = size;
    RKSysAudioMixer::Get().AddSource(this);
    return true;
}

RKSysDirectSoundBuffer::~RKSysDirectSoundBuffer()
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (!m_primary)
        mixer.RemoveSource(this);
    for (const auto& n : m_notify)
        mixer.StopUsingEvent(n.hEventNotify);
    swr_free(&m_swr);
}

RKSysHRESULT RKSysDirectSoundBuffer::QueryNotify(RKSysDirectSoundNotify** out)
{
    if (!out)
        return RKSYS_DSERR_INVALIDPARAM;
    *out = nullptr;
    if (m_primary || !(m_flags & RKSYS_DSBCAPS_CTRLPOSITIONNOTIFY))
        return RKSYS_DSERR_CONTROLUNAVAIL;
    *out = new RKSysDirectSoundNotify(this);
    return RKSYS_DS_OK;
}

RKSysDirectSoundNotify::RKSysDirectSoundNotify(RKSysDirectSoundBuffer* buffer) : m_buffer(buffer)
{
    m_buffer->AddRef();
}

RKSysDirectSoundNotify::~RKSysDirectSoundNotify()
{
    m_buffer->Release();
}

RKSysHRESULT RKSysDirectSoundNotify::SetNotificationPositions(uint32_t count, const RKSysDSBPositionNotify* positions)
{
    if (count && !positions)
        return RKSYS_DSERR_INVALIDPARAM;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    // Only while stopped, as the device requires.
    if (m_buffer->m_playing)
        return RKSYS_DSERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = positions[i].dwOffset;
        if (!positions[i].hEventNotify || (at != RKSYS_DSBPN_OFFSETSTOP && at >= m_buffer->GetSize()))
            return RKSYS_DSERR_INVALIDPARAM;
    }
    for (const auto& n : m_buffer->m_notify)
        mixer.StopUsingEvent(n.hEventNotify);
    m_buffer->m_notify.assign(positions, positions + count);
    for (const auto& n : m_buffer->m_notify)
        mixer.UseEvent(n.hEventNotify);
    return RKSYS_DS_OK;
}

std::vector<uint32_t> RKSysDirectSoundBuffer::GetNotificationOffsets() const
{
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    std::vector<uint32_t> offsets;
    for (const auto& n : m_notify)
        offsets.push_back(n.dwOffset);
    return offsets;
}

RKSysHRESULT RKSysDirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    if (play)
        *play = m_cursor;
    if (write) {
        // The device reads a little ahead of what is heard: 10 ms.
        const uint32_t ahead = m_format.nAvgBytesPerSec / 100 / m_format.nBlockAlign * m_format.nBlockAlign;
        *write = m_size == 0 ? 0 : uint32_t((uint64_t(m_cursor) + (m_playing ? ahead : 0)) % m_size);
    }
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::SetCurrentPosition(uint32_t position)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    if (m_primary)
        return RKSYS_DSERR_INVALIDCALL;
    if (position >= m_size)
        return RKSYS_DSERR_INVALIDPARAM;
    m_cursor = position / m_format.nBlockAlign * m_format.nBlockAlign;
    ResetResampler();
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::GetStatus(uint32_t* status)
{
    if (!status)
        return RKSYS_DSERR_INVALIDPARAM;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    *status = (m_playing ? RKSYS_DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? RKSYS_DSBSTATUS_LOOPING : 0);
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::GetFormat(RKSysWaveFormatEx* format)
{
    if (!format)
        return RKSYS_DSERR_INVALIDPARAM;
    *format = m_format;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::SetFormat(const RKSysWaveFormatEx* format)
{
    if (!m_primary)
        return RKSYS_DSERR_INVALIDCALL;
    if (!format || !RKSysDirectSoundImpl::ValidFormat(*format))
        return RKSYS_DSERR_BADFORMAT;
    // The mixer keeps its own rate; the primary format is what is reported.
    m_format = *format;
    m_format.cbSize = 0;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                                          void** second, uint32_t* secondBytes, uint32_t flags)
{
    if (!first || !firstBytes || m_primary)
        return RKSYS_DSERR_INVALIDPARAM;
    const uint32_t size = GetSize();
    if (flags & RKSYS_DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return RKSYS_DSERR_INVALIDPARAM;
    RKSysAudioMixer::Get().GetLock().lock();
    m_locked = true;
    const uint32_t head = std::min(bytes, size - offset);
    *first = m_data + offset;
    *firstBytes = head;
    if (second)
        *second = bytes > head ? m_data : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t)
{
    if (!m_locked)
        return RKSYS_DSERR_INVALIDCALL;
    m_locked = false;
    RKSysAudioMixer::Get().GetLock().unlock();
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::Play(uint32_t, uint32_t, uint32_t flags)
{
    if (m_primary)
        return RKSYS_DS_OK;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    if (!m_playing)
        ResetResampler();
    m_playing = true;
    m_looping = (flags & RKSYS_DSBPLAY_LOOPING) != 0;
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::Stop()
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    if (m_playing) {
        m_playing = false;
        for (const auto& n : m_notify)
            if (n.dwOffset == RKSYS_DSBPN_OFFSETSTOP)
                mixer.Signal(n.hEventNotify);
    }
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::SetVolume(int32_t hundredthsOfDb)
{
    if (!(m_flags & RKSYS_DSBCAPS_CTRLVOLUME) && !m_primary)
        return RKSYS_DSERR_CONTROLUNAVAIL;
    if (hundredthsOfDb < RKSYS_DSBVOLUME_MIN || hundredthsOfDb > RKSYS_DSBVOLUME_MAX)
        return RKSYS_DSERR_INVALIDPARAM;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    m_volume = hundredthsOfDb;
    m_gain = hundredthsOfDb <= RKSYS_DSBVOLUME_MIN ? 0.0f
             : hundredthsOfDb == 0                 ? 1.0f
                                                   : float(std::pow(10.0, double(hundredthsOfDb) / 2000.0));
    return RKSYS_DS_OK;
}

RKSysHRESULT RKSysDirectSoundBuffer::GetVolume(int32_t* hundredthsOfDb)
{
    if (!hundredthsOfDb)
        return RKSYS_DSERR_INVALIDPARAM;
    *hundredthsOfDb = m_volume;
    return RKSYS_DS_OK;
}

void RKSysDirectSoundBuffer::ReadFrame(uint32_t at, int32_t& left, int32_t& right) const
{
    const uint8_t* p = m_data + at;
    if (m_format.wBitsPerSample == 8) {
        left = (int32_t(p[0]) - 128) << 8;
        right = m_format.nChannels == 2 ? (int32_t(p[1]) - 128) << 8 : left;
    } else {
        left = int16_t(p[0] | (p[1] << 8));
        right = m_format.nChannels == 2 ? int16_t(p[2] | (p[3] << 8)) : left;
    }
}

// The cursor moved from from to to (to may equal the size at the end):
// signals the positions passed, position 0 counting as the end.
void RKSysDirectSoundBuffer::Advance(uint32_t from, uint32_t to)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    for (const auto& n : m_notify) {
        if (n.dwOffset == RKSYS_DSBPN_OFFSETSTOP)
            continue;
        const uint32_t at = n.dwOffset == 0 ? GetSize() : n.dwOffset;
        if (at > from && at <= to)
            mixer.Signal(n.hEventNotify);
    }
}

void RKSysDirectSoundBuffer::EndOfBuffer()
{
    m_cursor = 0;
    if (m_looping)
        return;
    m_playing = false;
    for (const auto& n : m_notify)
        if (n.dwOffset == RKSYS_DSBPN_OFFSETSTOP)
            RKSysAudioMixer::Get().Signal(n.hEventNotify);
}

void RKSysDirectSoundBuffer::MixDirect(int32_t* acc, uint32_t frames)
{
    using namespace RKSysDirectSoundImpl;
    const uint32_t block = m_format.nBlockAlign;
    const uint32_t size = GetSize();
    uint32_t done = 0;
    while (done < frames && m_playing) {
        const uint32_t run = std::min(frames - done, (size - m_cursor) / block);
        const uint32_t start = m_cursor;
        if (m_format.wBitsPerSample == 16) {
            Mix16(m_data + m_cursor, m_format.nChannels, acc + 2 * done, run, m_gain);
        } else {
            for (uint32_t i = 0; i < run; ++i) {
                int32_t l, r;
                ReadFrame(m_cursor + i * block, l, r);
                acc[2 * (done + i)] += Scale(l, m_gain);
                acc[2 * (done + i) + 1] += Scale(r, m_gain);
            }
        }
        m_cursor += run * block;
        done += run;
        Advance(start, m_cursor);
        if (m_cursor >= size)
            EndOfBuffer();
    }
}

void RKSysDirectSoundBuffer::ResetResampler()
{
    swr_free(&m_swr);
    m_fifo.clear();
    m_fifoRead = 0;
}

void RKSysDirectSoundBuffer::MixResampled(int32_t* acc, uint32_t frames)
{
    using namespace RKSysDirectSoundImpl;
    if (!m_swr) {
        AVChannelLayout in{}, out{};
        av_channel_layout_default(&in, m_format.nChannels);
        av_channel_layout_default(&out, 2);
        const AVSampleFormat inFormat = m_format.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, int(RKSysAudioMixer::kRate), &in, inFormat,
                                int(m_format.nSamplesPerSec), 0, nullptr) < 0 ||
            swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            m_playing = false;
            return;
        }
    }
    const uint32_t block = m_format.nBlockAlign;
    const uint32_t size = GetSize();
    while ((m_fifo.size() - m_fifoRead) / 2 < frames && m_playing) {
        const uint64_t missing = frames - (m_fifo.size() - m_fifoRead) / 2;
        uint32_t want = uint32_t(std::max<uint64_t>(1, (missing * m_format.nSamplesPerSec + RKSysAudioMixer::kRate - 1) /
                                                           RKSysAudioMixer::kRate));
        want = std::min(want, (size - m_cursor) / block);
        const int room = swr_get_out_samples(m_swr, int(want));
        const size_t at = m_fifo.size();
        m_fifo.resize(at + size_t(std::max(room, 0)) * 2);
        uint8_t* outPlane = reinterpret_cast<uint8_t*>(m_fifo.data() + at);
        const uint8_t* inPlane = m_data + m_cursor;
        const int got = swr_convert(m_swr, &outPlane, room, &inPlane, int(want));
        m_fifo.resize(at + size_t(std::max(got, 0)) * 2);
        const uint32_t start = m_cursor;
        m_cursor += want * block;
        Advance(start, m_cursor);
        if (m_cursor >= size) {
            if (!m_looping) {
                // The resampler's last samples belong to this play.
                const int tail = swr_get_out_samples(m_swr, 0);
                if (tail > 0) {
                    const size_t end = m_fifo.size();
                    m_fifo.resize(end + size_t(tail) * 2);
                    uint8_t* p = reinterpret_cast<uint8_t*>(m_fifo.data() + end);
                    const int flushed = swr_convert(m_swr, &p, tail, nullptr, 0);
                    m_fifo.resize(end + size_t(std::max(flushed, 0)) * 2);
                }
            }
            EndOfBuffer();
        }
    }
    const size_t available = std::min<size_t>((m_fifo.size() - m_fifoRead) / 2, frames);
    for (size_t i = 0; i < available; ++i) {
        acc[2 * i] += Scale(m_fifo[m_fifoRead + 2 * i], m_gain);
        acc[2 * i + 1] += Scale(m_fifo[m_fifoRead + 2 * i + 1], m_gain);
    }
    m_fifoRead += available * 2;
    if (m_fifoRead == m_fifo.size()) {
        m_fifo.clear();
        m_fifoRead = 0;
    }
    if (!m_playing && m_fifo.empty())
        swr_free(&m_swr);
}

void RKSysDirectSoundBuffer::MixInto(int32_t* accumulator, uint32_t frames)
{
    if (m_primary)
        return;
    if (!m_playing && m_fifo.size() == m_fifoRead)
        return;
    if (m_format.nSamplesPerSec == RKSysAudioMixer::kRate)
        MixDirect(accumulator, frames);
    else
        MixResampled(accumulator, frames);
}
