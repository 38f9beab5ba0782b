#include "platform/RKSysAudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysSoundProbe.h"
#include "platform/RKSysThread.h"

namespace RKSysAudioMixerImpl {

std::atomic<RKSysAudioBackend> g_backend{RKSysAudioBackend::Automatic};
std::atomic<uint64_t> g_frame{0};
std::atomic<bool> g_exiting{false};
thread_local bool t_rendering = false;
std::string g_capturePath;

// A capture longer than this keeps its first part only.
constexpr size_t kMaxCaptureFrames = size_t(RKSysAudioMixer::kRate) * 60 * 30;
// How long the render waits for a consumer that does not come back.
constexpr auto kConsumerPatience = std::chrono::seconds(2);

struct Line {
    uint32_t type;
    std::atomic<uint32_t> left{65535};
    std::atomic<uint32_t> right{65535};
};
Line g_lines[3] = {{0x1008}, {0x1004}, {0x1005}};

Line* FindLine(uint32_t type)
{
    for (Line& line : g_lines)
        if (line.type == type)
            return &line;
    return nullptr;
}

void OnClockMoved(uint64_t now)
{
    RKSysAudioMixer::Get().RenderTo(now);
}

void Callback(void* context, Uint8* stream, int length)
{
    static_cast<RKSysAudioMixer*>(context)->Render(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
}

void WriteAtExit()
{
    g_exiting.store(true);
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.RenderTo(RKSysGetTickCount64());
    if (!mixer.WriteCapture(g_capturePath))
        std::fprintf(stderr, "RK_AUDIO: cannot write %s\n", g_capturePath.c_str());
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace RKSysAudioMixerImpl

RKSysAudioMixer& RKSysAudioMixer::Get()
{
    // Never destroyed: sources and the exit-time capture outlive statics.
    static RKSysAudioMixer* mixer = new RKSysAudioMixer;
    return *mixer;
}

void RKSysAudioMixer::Configure(RKSysAudioBackend backend)
{
    RKSysAudioMixerImpl::g_backend.store(backend);
}

bool RKSysAudioMixer::Start()
{
    using namespace RKSysAudioMixerImpl;
    uint32_t opened = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_tried)
            return m_started;
        m_tried = true;
        RKSysAudioBackend backend = g_backend.load();
        if (backend == RKSysAudioBackend::Automatic)
            backend = RKSysGetDisplayBackend().IsHeadless() ? RKSysAudioBackend::Headless : RKSysAudioBackend::SDL;
        if (backend == RKSysAudioBackend::None)
            return false;
        if (backend != RKSysAudioBackend::SDL)
            return StartHeadless();
        if (!(m_started = StartSDL())) {
            std::fprintf(stderr, "%s: no sound output: the mix runs silent\n", program_invocation_short_name);
            return false;
        }
        opened = m_device;
    }
    // The device's thread takes this lock inside SDL's own device lock, so
    // the device starts playing outside it: the two locks are never taken
    // the other way round.
    SDL_PauseAudioDevice(opened, 0);
    return true;
}

bool RKSysAudioMixer::StartHeadless()
{
    using namespace RKSysAudioMixerImpl;
    m_headless = true;
    m_started = true;
    g_frame.store(RKSysGetTickCount64() * kRate / 1000);
    if (RKSysIsVirtualClock()) {
        RKSysSetVirtualClockListener(OnClockMoved);
    } else {
        // On the real clock a headless mixer keeps up by itself.
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                RenderTo(RKSysGetTickCount64());
            }
        }).detach();
    }
    return true;
}

bool RKSysAudioMixer::StartSDL()
{
    RKSysQuietAudioLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = int(kRate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = RKSysAudioMixerImpl::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void RKSysAudioMixer::AddSource(RKSysAudioMixerSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void RKSysAudioMixer::RemoveSource(RKSysAudioMixerSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void RKSysAudioMixer::AddFired(RKSysEvent* event)
{
    std::lock_guard<std::mutex> lock(m_firedLock);
    for (const Fired& f : m_fired)
        if (f.event == event)
            return;
    m_fired.push_back({event, event->GetWaitCount()});
}

void RKSysAudioMixer::Signal(RKSysEvent* event)
{
    if (!event)
        return;
    // Only an event some thread waits on has a consumer to wait for (it may
    // be busy with the last one); one that nobody ever waited on is a stop
    // nobody listens to.
    const bool consumed = event->HasBeenWaitedOn();
    if (consumed && m_headless && RKSysAudioMixerImpl::t_rendering)
        AddFired(event);
    event->Set();
}

void RKSysAudioMixer::UseEvent(RKSysEvent* event)
{
    std::lock_guard<std::mutex> lock(m_firedLock);
    for (auto& [e, uses] : m_eventUses)
        if (e == event) {
            ++uses;
            return;
        }
    m_eventUses.push_back({event, 1});
}

void RKSysAudioMixer::StopUsingEvent(RKSysEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(m_firedLock);
        for (auto it = m_eventUses.begin(); it != m_eventUses.end(); ++it)
            if (it->first == event) {
                if (--it->second > 0)
                    return;
                break;
            }
    }
    ForgetEvent(event);
}

void RKSysAudioMixer::ForgetEvent(RKSysEvent* event)
{
    std::lock_guard<std::mutex> lock(m_firedLock);
    m_eventUses.erase(std::remove_if(m_eventUses.begin(), m_eventUses.end(),
                                     [&](const std::pair<RKSysEvent*, uint32_t>& u) { return u.first == event; }),
                      m_eventUses.end());
    m_fired.erase(std::remove_if(m_fired.begin(), m_fired.end(), [&](const Fired& f) { return f.event == event; }),
                  m_fired.end());
}

void RKSysAudioMixer::CatchUp()
{
    // Sound threads never render: the render may be waiting for them.
    if (m_headless && !RKSysAudioMixerImpl::t_rendering && !RKSysHasPassiveVirtualWaits())
        RenderTo(RKSysGetTickCount64());
}

uint64_t RKSysAudioMixer::GetFrame() const
{
    return RKSysAudioMixerImpl::g_frame.load();
}

void RKSysAudioMixer::Render(int16_t* out, uint32_t frames)
{
    using namespace RKSysAudioMixerImpl;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_accumulator.assign(size_t(frames) * 2, 0);
    t_rendering = true;
    // A copy with each source's line: a source may leave the mixer (and a
    // beep delete itself) while it mixes, so each is looked for again in
    // the mixer's own list before it is touched.
    std::vector<std::pair<RKSysAudioMixerSource*, uint32_t>> sources;
    sources.reserve(m_sources.size());
    for (RKSysAudioMixerSource* source : m_sources)
        sources.push_back({source, source->GetLine()});
    for (const Line& line : g_lines) {
        const uint32_t left = line.left, right = line.right;
        const bool full = left == 65535 && right == 65535;
        if (!full)
            m_lineAccumulator.assign(size_t(frames) * 2, 0);
        int32_t* into = full ? m_accumulator.data() : m_lineAccumulator.data();
        bool any = false;
        for (const auto& [source, type] : sources) {
            if (type != line.type || std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
                continue;
            source->MixInto(into, frames);
            any = true;
        }
        if (!full && any) {
            for (size_t i = 0; i < size_t(frames); ++i) {
                m_accumulator[2 * i] += int32_t(int64_t(m_lineAccumulator[2 * i]) * left / 65535);
                m_accumulator[2 * i + 1] += int32_t(int64_t(m_lineAccumulator[2 * i + 1]) * right / 65535);
            }
        }
    }
    t_rendering = false;
    for (size_t i = 0; i < size_t(frames) * 2; ++i)
        out[i] = int16_t(std::clamp(m_accumulator[i], -32768, 32767));
    const uint64_t first = g_frame.fetch_add(frames);
    if (m_capture && first < kMaxCaptureFrames) {
        const size_t at = size_t(first) * 2;
        const size_t n = size_t(std::min<uint64_t>(frames, kMaxCaptureFrames - first)) * 2;
        if (m_captured.size() < at + n)
            m_captured.resize(at + n, 0);
        std::copy(out, out + n, m_captured.begin() + ptrdiff_t(at));
    }
}

void RKSysAudioMixer::WaitForConsumers(bool& stop)
{
    using namespace RKSysAudioMixerImpl;
    const uint32_t self = RKSysGetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + kConsumerPatience;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_firedLock);
            for (auto it = m_fired.begin(); it != m_fired.end();) {
                RKSysEvent* e = it->event;
                if (e->IsWaitedOnBy(self)) {
                    // The rendering thread consumes this one itself: go no
                    // further until it has.
                    stop = true;
                    it = m_fired.erase(it);
                } else if (e->GetWaitCount() > it->waits && !e->IsSet() && e->HasWaiterOtherThan(self)) {
                    // Woken, done, and waiting again.
                    it = m_fired.erase(it);
                } else {
                    ++it;
                }
            }
            if (m_fired.empty() || g_exiting.load() || std::chrono::steady_clock::now() > deadline) {
                m_fired.clear();
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void RKSysAudioMixer::RenderTo(uint64_t milliseconds)
{
    if (!m_headless)
        return;
    std::unique_lock<std::mutex> render(m_renderLock, std::try_to_lock);
    if (!render.owns_lock())
        return;
    const uint64_t target = milliseconds * kRate / 1000;
    int16_t block[kBlockFrames * 2];
    while (GetFrame() < target) {
        // A sound thread's timed wait due before the target ends first, at
        // its frame, and the render waits for that thread as for an event.
        const uint64_t due = RKSysNextVirtualWaitDeadline();
        const uint64_t dueFrame = due == UINT64_MAX ? UINT64_MAX : due * kRate / 1000;
        if (dueFrame <= GetFrame()) {
            std::vector<std::pair<RKSysEvent*, uint64_t>> expired;
            RKSysExpireVirtualWaits(due, expired);
            {
                std::lock_guard<std::mutex> lock(m_firedLock);
                for (const auto& [e, waits] : expired)
                    m_fired.push_back({e, waits});
            }
            bool stop = false;
            WaitForConsumers(stop);
            if (stop)
                break;
            continue;
        }
        const uint32_t n = uint32_t(std::min<uint64_t>({kBlockFrames, target - GetFrame(), dueFrame - GetFrame()}));
        Render(block, n);
        bool any;
        {
            std::lock_guard<std::mutex> lock(m_firedLock);
            any = !m_fired.empty();
        }
        if (any) {
            bool stop = false;
            WaitForConsumers(stop);
            if (stop)
                break;
        }
    }
}

void RKSysAudioMixer::SetCapture(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_capture = on;
}

std::vector<int16_t> RKSysAudioMixer::GetCapture()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int16_t> copy = m_captured;
    // Silence up to the present frame.
    const size_t frames = size_t(std::min<uint64_t>(GetFrame(), RKSysAudioMixerImpl::kMaxCaptureFrames));
    if (m_capture && copy.size() < frames * 2)
        copy.resize(frames * 2, 0);
    return copy;
}

void RKSysAudioMixer::ClearCapture()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_captured.clear();
}

bool RKSysAudioMixer::WriteCapture(const std::string& path)
{
    return RKSysWriteWaveFile(path, GetCapture());
}

bool RKSysWriteWaveFile(const std::string& path, const std::vector<int16_t>& frames)
{
    using namespace RKSysAudioMixerImpl;
    const uint32_t dataBytes = uint32_t(frames.size() * 2);
    std::vector<uint8_t> head;
    head.reserve(44);
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            head.push_back(uint8_t(four[i]));
    };
    text("RIFF");
    Put32(head, 36 + dataBytes);
    text("WAVE");
    text("fmt ");
    Put32(head, 16);
    Put32(head, 1u | (2u << 16));
    Put32(head, RKSysAudioMixer::kRate);
    Put32(head, RKSysAudioMixer::kRate * 4);
    Put32(head, 4u | (16u << 16));
    text("data");
    Put32(head, dataBytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> bytes(dataBytes);
    for (size_t i = 0; i < frames.size(); ++i) {
        bytes[2 * i] = uint8_t(uint16_t(frames[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(frames[i]) >> 8);
    }
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void RKSysStartAudioCapture()
{
    using namespace RKSysAudioMixerImpl;
    std::string path;
    if (!RKSysGetEnvironmentVariable("RK_AUDIO", path) || path.empty())
        return;
    RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (!mixer.Start())
        return;
    mixer.SetCapture(true);
    g_capturePath = path;
    std::atexit(WriteAtExit);
}

bool RKSysSetMixerLineVolume(uint32_t componentType, uint32_t left, uint32_t right)
{
    RKSysAudioMixerImpl::Line* line = RKSysAudioMixerImpl::FindLine(componentType);
    if (!line)
        return false;
    // The change lands at the present frame of a headless mix.
    RKSysAudioMixer::Get().CatchUp();
    line->left = std::min<uint32_t>(left, 65535);
    line->right = std::min<uint32_t>(right, 65535);
    return true;
}

bool RKSysGetMixerLineVolume(uint32_t componentType, uint32_t& left, uint32_t& right)
{
    RKSysAudioMixerImpl::Line* line = RKSysAudioMixerImpl::FindLine(componentType);
    if (!line)
        return false;
    left = line->left;
    right = line->right;
    return true;
}
