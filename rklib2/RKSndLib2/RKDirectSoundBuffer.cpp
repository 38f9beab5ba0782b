#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKUtil2/RKTrace.h"

RKDirectSoundBuffer::RKDirectSoundBuffer(RKDirectSound* device) : m_device(device)
{
    if (m_device)
        m_device->AddRef();
}

RKDirectSoundBuffer::~RKDirectSoundBuffer()
{
    if (m_buffer) {
        m_buffer->Stop();
        m_buffer->Release();
    }
    if (m_device)
        m_device->Release();
}

bool RKDirectSoundBuffer::Create(const RKSysWaveFormatEx* format, uint32_t bytes)
{
    RKSysDirectSound* ds = m_device ? m_device->GetDirectSound() : nullptr;
    if (!ds || !format || m_buffer)
        return false;
    RKSysDSBufferDesc desc;
    desc.dwFlags = RKSYS_DSBCAPS_GETCURRENTPOSITION2 | RKSYS_DSBCAPS_GLOBALFOCUS | RKSYS_DSBCAPS_CTRLPOSITIONNOTIFY |
                   RKSYS_DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    if (ds->CreateSoundBuffer(&desc, &m_buffer, nullptr) != RKSYS_DS_OK) {
        desc.dwFlags &= ~RKSYS_DSBCAPS_CTRLPOSITIONNOTIFY;
        if (ds->CreateSoundBuffer(&desc, &m_buffer, nullptr) != RKSYS_DS_OK) {
            m_buffer = nullptr;
            return false;
        }
    }
    m_size = bytes;
    m_eightBit = format->wBitsPerSample == 8;
    return true;
}

bool RKDirectSoundBuffer::Duplicate(RKDirectSoundBuffer* other)
{
    RKSysDirectSound* ds = m_device ? m_device->GetDirectSound() : nullptr;
    if (!ds || !other || !other->m_buffer || m_buffer)
        return false;
    if (ds->DuplicateSoundBuffer(other->m_buffer, &m_buffer) != RKSYS_DS_OK) {
        m_buffer = nullptr;
        return false;
    }
    m_size = other->m_size;
    m_eightBit = other->m_eightBit;
    return true;
}

bool RKDirectSoundBuffer::SetNotifications(int32_t count, RKSysEvent* event)
{
    if (!m_buffer || count < 1 || !event)
        return false;
    RKSysDirectSoundNotify* notify = nullptr;
    if (m_buffer->QueryNotify(&notify) != RKSYS_DS_OK)
        return false;
    std::vector<RKSysDSBPositionNotify> positions(static_cast<size_t>(count));
    // A single notification is the stop alone: no division by n − 1 = 0.
    for (int32_t i = 0; i + 1 < count; ++i)
        positions[size_t(i)] = {m_size / uint32_t(count - 1) * uint32_t(i), event};
    positions.back() = {RKSYS_DSBPN_OFFSETSTOP, event};
    const bool ok = notify->SetNotificationPositions(uint32_t(count), positions.data()) == RKSYS_DS_OK;
    notify->Release();
    return ok;
}

bool RKDirectSoundBuffer::Write(uint32_t offset, const void* data, uint32_t length)
{
    if (!m_buffer || offset >= m_size)
        return false;
    length = std::min(length, m_size - offset);
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (length == 0 || m_buffer->Lock(offset, length, &region, &regionBytes, nullptr, nullptr, 0) != RKSYS_DS_OK)
        return false;
    std::memcpy(region, data, regionBytes);
    m_buffer->Unlock(region, regionBytes, nullptr, 0);
    return true;
}

bool RKDirectSoundBuffer::FillSilence(uint32_t offset, uint32_t length)
{
    if (!m_buffer || offset >= m_size)
        return false;
    length = std::min(length, m_size - offset);
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (length == 0 || m_buffer->Lock(offset, length, &region, &regionBytes, nullptr, nullptr, 0) != RKSYS_DS_OK)
        return false;
    std::memset(region, m_eightBit ? 128 : 0, regionBytes);
    m_buffer->Unlock(region, regionBytes, nullptr, 0);
    return true;
}

bool RKDirectSoundBuffer::Play(bool looping)
{
    if (!m_buffer)
        return false;
    m_buffer->SetCurrentPosition(0);
    return m_buffer->Play(0, 0, looping ? RKSYS_DSBPLAY_LOOPING : 0) == RKSYS_DS_OK;
}

bool RKDirectSoundBuffer::Resume(bool looping)
{
    return m_buffer && m_buffer->Play(0, 0, looping ? RKSYS_DSBPLAY_LOOPING : 0) == RKSYS_DS_OK;
}

bool RKDirectSoundBuffer::Stop()
{
    return m_buffer && m_buffer->Stop() == RKSYS_DS_OK;
}

int32_t RKDirectSoundBuffer::AttenuationOf(int32_t left, int32_t right)
{
    // Out-of-range volumes would reach the logarithm as 0 or less.
    left = std::clamp(left, 0, 100);
    right = std::clamp(right, 0, 100);
    const int32_t v = (left + right) / 2;
    if (v == 0)
        return RKSYS_DSBVOLUME_MIN;
    const int32_t attenuation = int32_t(1000.0 * std::log(double(v) / 100.0));
    return std::min(attenuation, 0);
}

bool RKDirectSoundBuffer::SetVolume(int32_t left, int32_t right)
{
    RKTRACE("RKDirectSoundBuffer::SetVolume %d,%d\n", left, right);
    return m_buffer && m_buffer->SetVolume(AttenuationOf(left, right)) == RKSYS_DS_OK;
}

int32_t RKDirectSoundBuffer::GetPlayPosition()
{
    uint32_t play = 0;
    if (!m_buffer || m_buffer->GetCurrentPosition(&play, nullptr) != RKSYS_DS_OK)
        return -1;
    return int32_t(play);
}

bool RKDirectSoundBuffer::IsPlaying()
{
    uint32_t status = 0;
    return m_buffer && m_buffer->GetStatus(&status) == RKSYS_DS_OK && (status & RKSYS_DSBSTATUS_PLAYING);
}
