#include "rklib2/RKSndLib2/RKDSBufferChannel.h"

#include <algorithm>

#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"

bool RKDSBufferChannel::Pause()
{
    if (m_buffer)
        m_buffer->Stop();
    return m_playing.exchange(false);
}

bool RKDSBufferChannel::ResumeBuffer(bool looping)
{
    if (m_playing || !m_buffer)
        return false;
    m_buffer->Resume(looping);
    m_playing = true;
    return true;
}

void RKDSBufferChannel::SetVolume(int32_t left, int32_t right)
{
    m_left = std::clamp(left, 0, 100);
    m_right = std::clamp(right, 0, 100);
    if (m_buffer)
        m_buffer->SetVolume(left, right);
}

void RKDSBufferChannel::GetVolume(int32_t& left, int32_t& right)
{
    left = m_left;
    right = m_right;
}
