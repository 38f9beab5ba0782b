#include "rklib2/RKSndLib2/RKDSWaveChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundThread.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

// The 64-bit product of the unsigned value: -1 lies beyond any end.
int64_t DSChannelUnits(int32_t ms)
{
    return int64_t(uint64_t(uint32_t(ms)) * 10000u);
}

bool DSChannelRunOk(int32_t result)
{
    return result == RKSysAudioGraph::kOk || result == RKSysAudioGraph::kFalse;
}

} // namespace

int32_t RKDSWaveChannelAttenuation(int32_t volume)
{
    if (volume <= 0)
        return -10000;
    const double v = std::min(volume, 100);
    const int32_t db = int32_t(std::trunc((2.7 - std::exp(v / 100.0)) * -5000.0 / 2.7));
    return std::min(db, 0);
}

RKDSWaveChannel::RKDSWaveChannel(RKDirectSound* device) : m_device(device)
{
    if (m_device)
        m_device->AddRef();
}

RKDSWaveChannel::~RKDSWaveChannel()
{
    if (m_open)
        Close();
    RKSoundEndThread(m_thread);
    ReleaseGraph();
    if (m_device)
        m_device->Release();
}

void RKDSWaveChannel::ReleaseGraph()
{
    if (m_graph)
        m_graph->SetSinkEvent(nullptr);
    m_graph.reset();
    ReleaseRendered();
    // The mixer may still wait for this event's thread: it is going.
    RKSysAudioMixer::Get().ForgetEvent(&m_wake);
}

bool RKDSWaveChannel::Open()
{
    if (m_open)
        return true;
    m_graph = std::make_unique<RKSysAudioGraph>();
    // The renderer goes in before anything is rendered; without one the
    // render makes its own attempt.
    m_graph->AddRenderer();
    bool rendered = false;
    try {
        rendered = Render();
    } catch (...) {
        rendered = false;
    }
    if (!rendered) {
        ReleaseGraph();
        return false;
    }
    m_graph->SetSinkEvent(&m_wake);
    m_open = true;
    RKSoundStartThread(m_thread, this, m_wake, 5000, [this] { ThreadLoop(); });
    return true;
}

void RKDSWaveChannel::SetPositionsFrom(int32_t fromMs)
{
    int64_t current = DSChannelUnits(fromMs);
    int64_t stop = DSChannelUnits(m_toMs);
    m_graph->SetPositions(&current, RKSysAudioGraph::kAbsolute, &stop, RKSysAudioGraph::kAbsolute);
}

bool RKDSWaveChannel::Play(int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right)
{
    if (!m_graph || !m_graph->IsRendered())
        return false;
    if (RKSoundManager* manager = GetManager())
        manager->OnChannelStarted(this);
    {
        RKCriticalSectionLock lock(m_lock);
        m_fromMs = fromMs;
        m_toMs = toMs;
        m_repeat = repeat;
        SetPositionsFrom(fromMs);
    }
    SetVolume(left, right);
    const int32_t result = m_graph->Run();
    RKDebugPrint("m_pMediaControl->Run returned %x\n", uint32_t(result));
    if (!DSChannelRunOk(result))
        return false;
    m_playing = true;
    m_wake.Set();
    return true;
}

void RKDSWaveChannel::HandleComplete()
{
    bool finished = false;
    {
        RKCriticalSectionLock lock(m_lock);
        if (!m_open)
            return;
        if (m_repeat == -1 || m_repeat >= 1) {
            SetPositionsFrom(m_fromMs);
            m_graph->Run();
            if (m_repeat != -1)
                --m_repeat;
        } else {
            m_playing = false;
            finished = true;
        }
    }
    // Told outside the channel's lock: the manager takes its own and may close the channel.
    if (finished)
        if (RKSoundManager* manager = GetManager())
            manager->OnChannelFinished(this);
}

void RKDSWaveChannel::ThreadLoop()
{
    while (m_open) {
        if (!m_playing) {
            m_wake.Wait();
            if (!m_open)
                break;
            if (!m_playing)
                continue;
        }
        // The graph's events also signal the wake-up event: one wait covers both.
        m_wake.Wait();
        if (!m_open)
            break;
        int32_t code = 0;
        intptr_t p1 = 0, p2 = 0;
        while (m_graph && m_graph->GetEvent(&code, &p1, &p2)) {
            RKDebugPrint("GetEvent() event = %x\n", uint32_t(code));
            if (code == RKSysAudioGraph::kComplete)
                HandleComplete();
        }
    }
}

void RKDSWaveChannel::Stop()
{
    if (!m_graph)
        return;
    RKDebugPrint("RKDSWaveChannel::Stop()\n");
    m_playing = false;
    m_graph->Stop();
    m_wake.Set();
    if (RKSoundManager* manager = GetManager())
        manager->OnChannelFinished(this);
}

void RKDSWaveChannel::WaitWhileIntermediate()
{
    int32_t state = 0;
    for (int32_t i = 0; i < kMaxStatePolls; ++i)
        if (m_graph->GetState(10, &state) != RKSysAudioGraph::kIntermediate)
            break;
}

bool RKDSWaveChannel::Pause()
{
    RKDebugPrint("RKDSWaveChannel::Pause()\n");
    m_playing = false;
    if (m_graph && m_graph->Pause() != 0)
        WaitWhileIntermediate();
    m_wake.Set();
    return true;
}

bool RKDSWaveChannel::Resume()
{
    RKDebugPrint("RKDSWaveChannel::Resume()\n");
    return Run();
}

bool RKDSWaveChannel::Run()
{
    if (!m_graph || !DSChannelRunOk(m_graph->Run()))
        return false;
    m_playing = true;
    m_wake.Set();
    return true;
}

bool RKDSWaveChannel::Seek(int32_t milliseconds)
{
    if (!m_graph)
        return false;
    int64_t current = DSChannelUnits(milliseconds);
    int64_t stop = DSChannelUnits(m_toMs);
    if (m_graph->SetPositions(&current, RKSysAudioGraph::kAbsolute, &stop, RKSysAudioGraph::kAbsolute) != 0)
        WaitWhileIntermediate();
    return true;
}

void RKDSWaveChannel::SetVolume(int32_t left, int32_t right)
{
    RKTRACE("RKDSWaveChannel: SetVolume %d, %d\n", left, right);
    const int32_t l = RKClampPercent(left), r = RKClampPercent(right);
    const int32_t v = (l + r) / 2;
    if (m_graph)
        m_graph->SetVolume(RKDSWaveChannelAttenuation(v));
    m_left = l;
    m_right = r;
}

void RKDSWaveChannel::GetVolume(int32_t& left, int32_t& right)
{
    left = m_left;
    right = m_right;
}

int32_t RKDSWaveChannel::GetDuration()
{
    if (m_repeat == -1)
        return -1;
    int64_t current = 0, stop = 0;
    if (!m_graph || m_graph->GetPositions(&current, &stop) != 0)
        return -1;
    const int64_t length = (stop / 10000 - m_fromMs) * (int64_t(m_repeat) + 1);
    return int32_t(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX));
}

int32_t RKDSWaveChannel::GetPosition()
{
    int64_t current = 0, stop = 0;
    if (!m_graph || m_graph->GetPositions(&current, &stop) != 0)
        return -1;
    return int32_t(std::min<int64_t>(current / 10000, INT32_MAX));
}

void RKDSWaveChannel::Close()
{
    if (m_playing)
        Stop();
    m_open = false;
    m_wake.Set();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    ReleaseGraph();
}
