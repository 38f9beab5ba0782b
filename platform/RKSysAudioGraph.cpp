#include "platform/RKSysAudioGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/RKSysAudioDecoder.h"

namespace {
constexpr int64_t kGraphUnits = 10000000;
}

RKSysAudioGraph::RKSysAudioGraph() = default;

RKSysAudioGraph::~RKSysAudioGraph()
{
    if (m_registered) {
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
        mixer.RemoveSource(this);
        mixer.ForgetEvent(&m_eventHandle);
    }
}

bool RKSysAudioGraph::AddRenderer()
{
    if (!m_renderer)
        m_renderer = RKSysAudioMixer::Get().Start();
    return m_renderer;
}

int32_t RKSysAudioGraph::RenderFile(const char* path)
{
    if (m_decoder)
        return kFail;
    auto decoder = std::make_unique<RKSysAudioDecoder>();
    if (!decoder->OpenFile(path, RKSysAudioMixer::kRate, 2))
        return kCannotRender;
    return Attach(std::move(decoder));
}

int32_t RKSysAudioGraph::Attach(std::unique_ptr<RKSysAudioDecoder> decoder)
{
    if (!AddRenderer())
        return kNoRenderer;
    m_decoder = std::move(decoder);
    m_duration = m_decoder->GetDuration();
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    mixer.AddSource(this);
    m_registered = true;
    return kOk;
}

int32_t RKSysAudioGraph::RenderSource(RKSysMediaSource* source)
{
    if (m_decoder)
        return kFail;
    auto decoder = std::make_unique<RKSysAudioDecoder>();
    if (!decoder->OpenSource(source, RKSysAudioMixer::kRate, 2))
        return kCannotRender;
    return Attach(std::move(decoder));
}

int32_t RKSysAudioGraph::Run()
{
    if (!m_decoder)
        return kNotReady;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    m_state = kRunning;
    return kOk;
}

int32_t RKSysAudioGraph::Pause()
{
    if (!m_decoder)
        return kNotReady;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    m_state = kPaused;
    return kOk;
}

int32_t RKSysAudioGraph::Stop()
{
    if (!m_decoder)
        return kOk;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    m_state = kStopped;
    return kOk;
}

int32_t RKSysAudioGraph::GetState(uint32_t timeoutMs, int32_t* state) const
{
    (void)timeoutMs; // every transition is complete when its call returns
    if (!state)
        return kFail;
    *state = m_state;
    return kOk;
}

void RKSysAudioGraph::SeekLocked(int64_t time)
{
    time = std::max<int64_t>(0, time);
    m_decoder->Seek(time);
    m_pending.clear();
    m_pendingAt = 0;
    m_frame = uint64_t(time / kGraphUnits) * RKSysAudioMixer::kRate +
              uint64_t(time % kGraphUnits) * RKSysAudioMixer::kRate / kGraphUnits;
    m_completed = false;
}

int32_t RKSysAudioGraph::SetPositions(const int64_t* current, uint32_t currentFlags, const int64_t* stop,
                                      uint32_t stopFlags)
{
    if (!m_decoder)
        return kNotReady;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    if (stop && (stopFlags & kAbsolute))
        m_stop = *stop < 0 ? -1 : *stop;
    if (current && (currentFlags & kAbsolute))
        SeekLocked(*current);
    else
        m_completed = false;
    return kOk;
}

int32_t RKSysAudioGraph::GetPositions(int64_t* current, int64_t* stop) const
{
    if (!m_decoder)
        return kNotReady;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    if (current)
        *current = int64_t(m_frame / RKSysAudioMixer::kRate) * kGraphUnits +
                   int64_t(m_frame % RKSysAudioMixer::kRate) * kGraphUnits / RKSysAudioMixer::kRate;
    if (stop)
        *stop = m_stop < 0 || (m_duration > 0 && m_stop > m_duration) ? m_duration : m_stop;
    return kOk;
}

int32_t RKSysAudioGraph::GetDuration(int64_t* duration) const
{
    if (!m_decoder || !duration)
        return kNotReady;
    *duration = m_duration;
    return kOk;
}

int32_t RKSysAudioGraph::SetVolume(int32_t volume)
{
    if (volume < -10000 || volume > 0)
        return static_cast<int32_t>(0x80070057u); // out of range
    std::lock_guard<std::recursive_mutex> guard(RKSysAudioMixer::Get().GetLock());
    m_volume = volume;
    m_gain = volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0);
    return kOk;
}

int32_t RKSysAudioGraph::GetVolume(int32_t* volume) const
{
    if (!volume)
        return kFail;
    *volume = m_volume;
    return kOk;
}

void RKSysAudioGraph::SetSinkEvent(RKSysEvent* sink)
{
    std::lock_guard<std::recursive_mutex> guard(RKSysAudioMixer::Get().GetLock());
    m_sink = sink;
}

bool RKSysAudioGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2)
{
    std::lock_guard<std::recursive_mutex> guard(RKSysAudioMixer::Get().GetLock());
    if (m_events.empty()) {
        m_eventHandle.Reset();
        return false;
    }
    const Event e = m_events.front();
    m_events.pop_front();
    if (m_events.empty())
        m_eventHandle.Reset();
    if (code)
        *code = e.code;
    if (param1)
        *param1 = e.param1;
    if (param2)
        *param2 = e.param2;
    return true;
}

void RKSysAudioGraph::QueueEventLocked(int32_t code)
{
    m_events.push_back(Event{code, 0, 0});
    m_eventHandle.Set();
    if (m_sink)
        RKSysAudioMixer::Get().Signal(m_sink);
}

int64_t RKSysAudioGraph::StopFrameLocked() const
{
    if (m_stop < 0)
        return INT64_MAX;
    return (m_stop / kGraphUnits) * RKSysAudioMixer::kRate +
           (m_stop % kGraphUnits) * RKSysAudioMixer::kRate / kGraphUnits;
}

void RKSysAudioGraph::MixInto(int32_t* accumulator, uint32_t frames)
{
    if (m_state != kRunning || m_completed || !m_decoder)
        return;
    const int64_t stopFrame = StopFrameLocked();
    for (uint32_t i = 0; i < frames;) {
        if (int64_t(m_frame) >= stopFrame) {
            m_completed = true;
            QueueEventLocked(kComplete);
            return;
        }
        if (m_pendingAt >= m_pending.size()) {
            m_pending.clear();
            m_pendingAt = 0;
            if (!m_decoder->Decode(m_pending)) {
                m_completed = true;
                QueueEventLocked(kComplete);
                return;
            }
            continue;
        }
        const int16_t l = m_pending[m_pendingAt], r = m_pending[m_pendingAt + 1];
        m_pendingAt += 2;
        accumulator[2 * i] += int32_t(std::lround(l * m_gain));
        accumulator[2 * i + 1] += int32_t(std::lround(r * m_gain));
        ++m_frame;
        ++i;
    }
}
