#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"

#include <algorithm>
#include <vector>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundMath.h"
#include "rklib2/RKSndLib2/RKWavePlayRange.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKDSWaveSourceChannelImpl {

// A decoded sound beyond this (about an hour and a half of 44.1 kHz
// stereo) is cut: a small file that claims to decode without end must not
// take all memory.
constexpr uint64_t kMaxDecodedBytes = 1ull << 30;

} // namespace RKDSWaveSourceChannelImpl

RKDSWaveSourceChannel::RKDSWaveSourceChannel(RKDirectSound* device, RKWaveSource* source, int32_t fromMs,
                                             int32_t toMs)
    : m_device(device), m_source(source), m_fromMs(fromMs), m_toMs(toMs)
{
    if (m_device)
        m_device->AddRef();
    if (m_source)
        m_source->AddRef();
}

RKDSWaveSourceChannel::RKDSWaveSourceChannel(RKDirectSound* device, RKDSWaveSourceChannel* other, int32_t fromMs,
                                             int32_t toMs)
    : RKDSWaveSourceChannel(device, other ? other->m_source : nullptr, fromMs, toMs)
{
    m_other = other;
    if (m_other)
        m_other->AddRef();
}

RKDSWaveSourceChannel::~RKDSWaveSourceChannel()
{
    if (m_open)
        Close();
    if (m_other)
        m_other->Release();
    if (m_source)
        m_source->Release();
    if (m_device)
        m_device->Release();
}

bool RKDSWaveSourceChannel::FillFromSource()
{
    if (!m_source || !m_source->Open())
        return false;
    m_source->Start();
    RKWavePlayRange range;
    if (!RKWavePrepareRange(m_source, m_fromMs, m_toMs, m_outputFormat, m_converter, range)) {
        m_source->Close();
        return false;
    }
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    const uint32_t outStart = range.outputStart, outEnd = range.outputEnd;
    const uint32_t srcStart = range.sourceStart, srcEnd = range.sourceEnd;
    if (outEnd <= outStart || srcEnd <= srcStart) {
        m_source->Close();
        return false;
    }
    m_sourceLength = srcEnd - srcStart;
    if (m_converter)
        return FillConverted(srcStart, srcEnd);
    m_outputLength = outEnd - outStart;
    if (m_outputLength == 0 || !(m_buffer = m_device->CreateBuffer(out, m_outputLength))) {
        m_source->Close();
        return false;
    }
    uint32_t written = 0;
    uint32_t position = srcStart;
    while (written < m_outputLength && position < srcEnd) {
        const uint8_t* data = nullptr;
        uint32_t size = std::min(srcEnd - position, m_outputLength - written);
        const int32_t id = m_source->GetData(position, data, size);
        if (id < 0)
            break;
        if (size == 0) {
            m_source->ReleaseData(id);
            break;
        }
        size = std::min(size, m_outputLength - written);
        m_buffer->Write(written, data, size);
        written += size;
        position += size;
        m_source->ReleaseData(id);
    }
    if (written < m_outputLength)
        m_buffer->FillSilence(written, m_outputLength - written);
    return true;
}

bool RKDSWaveSourceChannel::FillConverted(uint32_t srcStart, uint32_t srcEnd)
{
    using namespace RKDSWaveSourceChannelImpl;
    // The whole range is decoded first: a compressed format's length is
    // only known once its data has been read, and the buffer holds it all.
    const uint32_t block = m_source->GetFormat()->nBlockAlign;
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> scratch;
    uint32_t position = srcStart;
    // Converts one block (none at the end) into decoded: false when the
    // converter fails, and made tells what it gave.
    auto convert = [&](const uint8_t* data, uint32_t size, bool last, uint32_t& made) {
        const uint32_t room = (size ? m_converter->GetOutputSize(size) : 0) + 65536;
        if (scratch.size() < room)
            scratch.resize(room);
        made = 0;
        if (!m_converter->Convert(data, size, scratch.data(), uint32_t(scratch.size()), nullptr, &made, last))
            return false;
        made = uint32_t(std::min<uint64_t>(made, kMaxDecodedBytes - decoded.size()));
        decoded.insert(decoded.end(), scratch.begin(), scratch.begin() + made);
        return true;
    };
    bool ok = true;
    uint32_t made = 0;
    while (ok && position < srcEnd && decoded.size() < kMaxDecodedBytes) {
        const uint8_t* data = nullptr;
        // Whole blocks: the source cuts the last one at the end of its data.
        uint32_t size = srcEnd - position;
        if (size % block)
            size = uint32_t(std::min<uint64_t>((uint64_t(size) / block + 1) * block, 0xFFFFFFFFu / block * block));
        const int32_t id = m_source->GetData(position, data, size);
        if (id < 0)
            break;
        size = std::min(size, srcEnd - position);
        if (size == 0) {
            m_source->ReleaseData(id);
            break;
        }
        ok = convert(data, size, false, made);
        position += size;
        m_source->ReleaseData(id);
    }
    // What the converter still holds comes out at the end.
    while (ok && decoded.size() < kMaxDecodedBytes && convert(nullptr, 0, true, made) && made) {
    }
    // Data that decodes to nothing at all is no sound to play.
    if (decoded.empty()) {
        RKTRACE("RKDSWaveSourceChannel : nothing decoded from format tag 0x%04X\n",
                unsigned(m_source->GetFormat()->wFormatTag));
        m_source->Close();
        return false;
    }
    m_outputLength = uint32_t(decoded.size());
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    const uint32_t frame = out->nBlockAlign;
    m_outputLength -= m_outputLength % frame;
    if (m_outputLength == 0 || !(m_buffer = m_device->CreateBuffer(out, m_outputLength))) {
        m_source->Close();
        return false;
    }
    const uint32_t written = uint32_t(std::min<size_t>(decoded.size(), m_outputLength));
    if (written)
        m_buffer->Write(0, decoded.data(), written);
    if (written < m_outputLength)
        m_buffer->FillSilence(written, m_outputLength - written);
    return true;
}

bool RKDSWaveSourceChannel::Open()
{
    if (!m_device || m_open || !m_device->AcquireDevice())
        return false;
    if (m_other && m_other->m_buffer && m_other->m_fromMs == m_fromMs && m_other->m_toMs == m_toMs) {
        m_outputFormat = m_other->m_outputFormat;
        m_outputLength = m_other->m_outputLength;
        // Nothing writes a filled buffer again: the samples are shared.
        m_buffer = m_device->DuplicateBuffer(m_other->m_buffer);
        m_shared = m_buffer != nullptr;
    }
    if (!m_buffer && !FillFromSource()) {
        m_converter.reset();
        m_device->ReleaseDevice();
        return false;
    }
    m_open = true;
    m_notifier = m_device->GetNotifier();
    m_notifier->Add(this);
    m_buffer->SetNotifications(1, &m_notifier->GetEvent());
    // Its data now lives in the buffer.
    if (m_source && !m_shared)
        m_source->Close();
    return true;
}

void RKDSWaveSourceChannel::OnSoundNotice()
{
    if (!m_open)
        return;
    bool finished = false;
    {
        RKCriticalSectionLock lock(m_lock);
        if (!m_buffer || m_buffer->IsPlaying() || !m_playing)
            return;
        const int32_t repeat = m_repeat;
        if (repeat > 0) {
            m_repeat = repeat - 1;
            m_buffer->Play(false);
        } else if (repeat == 0) {
            m_playing = false;
            finished = true;
        }
    }
    // Told outside the channel's lock: the manager holds its own while it
    // closes channels, and it may release this one.
    if (finished)
        if (RKSoundManager* manager = GetManager())
            manager->OnChannelFinished(this);
}

bool RKDSWaveSourceChannel::Play(int32_t repeat, int32_t, int32_t, int32_t left, int32_t right)
{
    if (!m_buffer)
        return false;
    m_buffer->Stop();
    m_repeat = repeat;
    if (RKSoundManager* manager = GetManager())
        manager->OnChannelStarted(this);
    SetVolume(left, right);
    m_buffer->Play(repeat == -1);
    m_playing = true;
    return true;
}

void RKDSWaveSourceChannel::Stop()
{
    if (m_buffer)
        m_buffer->Stop();
    if (m_playing.exchange(false))
        if (RKSoundManager* manager = GetManager())
            manager->OnChannelFinished(this);
}

bool RKDSWaveSourceChannel::Resume()
{
    return ResumeBuffer(m_repeat == -1);
}

int32_t RKDSWaveSourceChannel::GetDuration()
{
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    if (m_repeat == -1)
        return -1;
    return out ? RKSoundRepeatedMs(RKSoundBytesToMs(m_outputLength, out->nAvgBytesPerSec), m_repeat) : 0;
}

int32_t RKDSWaveSourceChannel::GetPosition()
{
    const RKSysWaveFormatEx* out = m_outputFormat.Get();
    const int32_t cursor = m_buffer ? m_buffer->GetPlayPosition() : -1;
    return out && cursor >= 0 ? RKSoundBytesToMs(uint32_t(cursor), out->nAvgBytesPerSec) : 0;
}

void RKDSWaveSourceChannel::Close()
{
    if (m_playing)
        Stop();
    const bool wasOpen = m_open.exchange(false);
    if (m_notifier) {
        m_notifier->Remove(this);
        m_notifier.reset();
    }
    RKCriticalSectionLock lock(m_lock);
    if (m_buffer)
        m_buffer->Release();
    m_buffer = nullptr;
    m_converter.reset();
    m_outputFormat.Clear();
    if (wasOpen && m_device)
        m_device->ReleaseDevice();
}
