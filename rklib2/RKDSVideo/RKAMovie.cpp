#include "rklib2/RKDSVideo/RKAMovie.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKAMovieLocal {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr uint32_t kStartChanged = 1, kStopChanged = 0x10;
constexpr uint32_t kCaps = RKSysMediaGraph::kCanSeekAbsolute | RKSysMediaGraph::kCanSeekForwards |
                           RKSysMediaGraph::kCanSeekBackwards | RKSysMediaGraph::kCanGetStopPos;

// The subtypes an internal movie is tried as after AVI, in order.
const RKGUID* const kMovieRetrySubtypes[] = {&RKMediaSubtypeMPEG1System, &RKMediaSubtypeMPEG1Audio,
                                        &RKMediaSubtypeMPEG1Video, &RKMediaSubtypeMPEG1VideoCD,
                                        &RKMediaSubtypeWave};

int32_t Truncate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace RKAMovieLocal

using namespace RKAMovieLocal;

RKAMovie::RKAMovie() : m_graph(std::make_unique<RKSysMediaGraph>()) {}

RKAMovie::~RKAMovie()
{
    if (m_graph && m_graph->GetVideoWindow()) {
        const RKRect none(0, 0, 0, 0);
        SetWindowRect(&none);
        m_graph->SetVisible(false);
        m_graph->SetOwner(0);
    }
    Close();
    m_graph.reset();
}

bool RKAMovie::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKWndVideoPlayer)
        return Answer(static_cast<IRKWndVideoPlayer*>(this), out);
    if (iid == IID_IRKAMovie)
        return Answer(static_cast<IRKAMovie*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKAMovie::StopAndWait()
{
    if (!m_graph)
        return;
    if (m_graph->Stop() == RKSysMediaGraph::kOk)
        return;
    // Bounded: a graph that never settles must not hold the player thread.
    int32_t state = 0;
    for (int32_t i = 0; i < kStatePolls && m_graph->GetState(10, &state) == RKSysMediaGraph::kIntermediate; ++i) {
    }
}

void RKAMovie::ResetGraph()
{
    StopAndWait();
    if (m_graph)
        m_graph->Reset();
}

void RKAMovie::AfterRender()
{
    // Media time is the graph's preferred format.
    m_frameFormat = false;
    m_graph->SetFrameFormat(false);
    m_graph->GetPositions(&m_currentPos, &m_stopPos);
    m_startPos = 0;
    uint32_t caps = 0x27;
    m_graph->CheckCapabilities(&caps);
    m_seekCaps = int32_t(caps);
    m_graph->GetDuration(&m_duration);
    m_pendingRange = 0xFFFFFFFFu;
}

bool RKAMovie::Open(const char* file, RKSysHWND owner, const RKRect& rect, bool)
{
    if (!m_graph)
        return false;
    ResetGraph();
    m_fileName = file ? file : "";
    if (m_graph->RenderFile(file) != RKSysMediaGraph::kOk)
        return false;
    AfterRender();
    if (owner) {
        const uint32_t style = uint32_t(RKSysGetWindowLong(owner, RK_GWL_STYLE));
        SetOwnerWindow(owner);
        m_graph->SetWindowStyle(style);
        SetWindowRect(&rect);
    }
    return true;
}

bool RKAMovie::OpenStream(IRKCompiledFile* file, uint32_t folderKey, RKSysHWND owner, const RKRect& rect)
{
    if (!m_graph)
        return false;
    ResetGraph();
    m_internalReader.reset();
    m_internalStream.reset();
    if (!file)
        return false;
    m_internalStream = std::make_unique<RKInternalStream>(file, folderKey);
    RKMediaType type;
    int32_t result = -1;
    m_internalReader = std::make_unique<RKInternalReader>(m_internalStream.get(), &type, &result);
    if (result != 0)
        return false;
    try {
        m_internalStream->Open();
    } catch (...) {
        return false;
    }
    int32_t rendered = m_graph->RenderSource(m_internalReader.get());
    for (size_t i = 0; rendered != RKSysMediaGraph::kOk && i < std::size(kMovieRetrySubtypes); ++i) {
        m_internalReader->SetMediaType(nullptr, kMovieRetrySubtypes[i]);
        rendered = m_graph->RenderSource(m_internalReader.get());
    }
    if (rendered != RKSysMediaGraph::kOk)
        return false;
    AfterRender();
    SetOwnerWindow(owner);
    m_graph->SetWindowStyle(RK_WS_CHILD);
    SetWindowRect(&rect);
    return true;
}

void RKAMovie::SetOwnerWindow(RKSysHWND window)
{
    m_ownerWindow = window;
    m_graph->SetOwner(window);
    m_graph->SetMessageDrain(window);
    m_graph->SetNotifyWindow(window, kGraphMessage, kGraphParam);
}

int32_t RKAMovie::GetSeekCaps()
{
    uint32_t caps = 7;
    if (!m_graph)
        return 0;
    m_graph->CheckCapabilities(&caps);
    return int32_t(caps);
}

void RKAMovie::SetWindowRect(const RKRect* rect)
{
    if (!rect || !m_graph || !m_graph->GetVideoWindow())
        return;
    m_windowRect = *rect;
    m_graph->SetWindowPosition(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void RKAMovie::SetForeground(bool foreground)
{
    if (m_graph && m_graph->GetVideoWindow())
        m_graph->SetWindowForeground(foreground);
}

void RKAMovie::SetAutoShow(bool autoShow)
{
    if (m_graph && m_graph->GetVideoWindow())
        m_graph->SetAutoShow(autoShow);
}

double RKAMovie::ToSeconds(int64_t value) const
{
    if (m_frameFormat)
        value = m_graph->ToMediaTime(value);
    return double(value) / double(kUnitsPerSecond);
}

void RKAMovie::GetStopSeconds(float* seconds)
{
    if (seconds)
        *seconds = float(ToSeconds(StopOrDuration()));
}

void RKAMovie::GetPositionSeconds(float* seconds)
{
    int64_t current = 0;
    if (seconds && m_graph && m_graph->GetPositions(&current, nullptr) == RKSysMediaGraph::kOk)
        *seconds = float(ToSeconds(current));
}

bool RKAMovie::DrainEvents()
{
    if (!m_graph)
        return false;
    for (;;) {
        int32_t code = 0;
        intptr_t p1 = 0, p2 = 0;
        if (m_graph->GetEvent(&code, &p1, &p2, 0) != RKSysMediaGraph::kOk)
            return false;
        if (code == RKSysMediaGraph::kComplete || code == RKSysMediaGraph::kUserAbort ||
            code == RKSysMediaGraph::kNeedRestart)
            return true;
    }
}

int32_t RKAMovie::Pause()
{
    if (!m_graph)
        return RKSysMediaGraph::kFail;
    const int32_t r = m_graph->Pause();
    if (r != RKSysMediaGraph::kOk) {
        int32_t state = 0;
        for (int32_t i = 0; i < kStatePolls && m_graph->GetState(10, &state) == RKSysMediaGraph::kIntermediate; ++i) {
        }
    }
    return r;
}

void RKAMovie::SetPositionSeconds(float seconds)
{
    if (m_graph)
        m_graph->SetCurrentSeconds(double(seconds));
}

void RKAMovie::Apply(int64_t start, int64_t stop)
{
    uint32_t stopFlags = RKSysMediaGraph::kAbsolute;
    if (stop == -1) {
        stop = m_duration;
        stopFlags = RKSysMediaGraph::kNoPositioning;
    }
    uint32_t startFlags = RKSysMediaGraph::kNoPositioning;
    if (start != -1) {
        start = std::min(start, stop);
        startFlags = RKSysMediaGraph::kAbsolute;
    }
    if (m_graph->SetPositions(&start, startFlags, &stop, stopFlags) == RKSysMediaGraph::kOk)
        m_graph->GetPositions(&m_currentPos, &m_stopPos);
}

int32_t RKAMovie::Run()
{
    if (!m_graph || !m_graph->IsLoaded())
        return RKSysMediaGraph::kFail;
    int64_t current = 0;
    if (m_pendingRange == 0) {
        int32_t state = 0;
        if (m_graph->GetState(10, &state) != RKSysMediaGraph::kIntermediate && state == RKSysMediaGraph::kRunning)
            return RKSysMediaGraph::kOk;
        m_graph->GetPositions(&current, nullptr);
        const int64_t start = m_startPos == -1 ? 0 : m_startPos;
        const int64_t stop = StopOrDuration();
        if (current >= stop - 1 || current < start)
            Apply(start, stop);
    } else {
        m_graph->GetPositions(&current, nullptr);
        int64_t stop = -1;
        if (m_pendingRange & kStopChanged)
            stop = StopOrDuration();
        int64_t start = -1;
        if ((m_pendingRange & kStartChanged) || current >= (stop == -1 ? m_duration : stop))
            start = m_startPos == -1 ? 0 : m_startPos;
        Apply(start, stop);
        m_pendingRange = 0;
    }
    int32_t r = m_graph->Run();
    if (r == RKSysMediaGraph::kFalse) {
        int32_t state = 0;
        int32_t answer = RKSysMediaGraph::kIntermediate;
        for (int32_t i = 0; i < kStatePolls && answer == RKSysMediaGraph::kIntermediate; ++i)
            answer = m_graph->GetState(10, &state);
        if (state == RKSysMediaGraph::kRunning)
            r = RKSysMediaGraph::kOk;
    }
    m_finished = false;
    if (r != RKSysMediaGraph::kOk)
        Stop();
    return r;
}

bool RKAMovie::Play(int32_t startMs, int32_t stopMs)
{
    if (!m_graph)
        return false;
    auto convert = [&](int32_t ms) {
        int64_t v = int64_t(uint64_t(uint32_t(ms)) * 10000u);
        if (m_frameFormat && ms != 0)
            v = m_graph->FromMediaTime(v);
        return v;
    };
    if (startMs == -1) {
        m_startPos = -1;
    } else {
        m_startPos = convert(startMs);
        m_pendingRange |= kStartChanged;
    }
    if (stopMs == -1) {
        if (m_stopPos != -1)
            m_pendingRange |= kStopChanged;
        m_stopPos = -1;
    } else {
        m_stopPos = convert(stopMs);
        m_pendingRange |= kStopChanged;
    }
    uint32_t caps = 0x27;
    m_graph->CheckCapabilities(&caps);
    m_seekCaps = int32_t(caps);
    m_graph->GetDuration(&m_duration);
    if (Run() == RKSysMediaGraph::kOk)
        m_playing = true;
    return m_playing;
}

void RKAMovie::Stop()
{
    if (m_playing) {
        Pause();
        m_playing = false;
    }
}

void RKAMovie::Seek(int32_t origin, int32_t ms)
{
    if (!m_graph || !m_graph->IsLoaded())
        return;
    double target = double(ms) / 1000.0;
    float now = 0, stop = 0;
    GetStopSeconds(&stop);
    if (origin == 1) {
        GetPositionSeconds(&now);
        target += now;
    } else if (origin == 2) {
        target += stop;
    }
    target = std::clamp(target, 0.0, double(stop));
    m_currentPos = int64_t(target * double(kUnitsPerSecond));
    if (m_frameFormat)
        m_currentPos = m_graph->FromMediaTime(m_currentPos);
    Apply(m_currentPos, StopOrDuration());
    if (m_playing) {
        int64_t current = 0, graphStop = 0;
        m_graph->GetPositions(&current, &graphStop);
        if (current >= graphStop) {
            m_finished = true;
            if (m_ownerWindow)
                RKSysSendMessage(m_ownerWindow, kGraphMessage, 5, 5);
        }
    } else {
        Pause();
    }
}

bool RKAMovie::HandleMessage(uint32_t message, RKSysWPARAM, RKSysLPARAM lParam)
{
    if (message == kGraphMessage && lParam == kGraphParam) {
        if (DrainEvents()) {
            m_playing = false;
            m_finished = true;
        }
        return true;
    }
    if (message == RK_WM_SIZE || message == RK_WM_PAINT || message == 532) {
        if (m_graph && m_graph->GetVideoWindow()) {
            m_graph->SetOwner(m_ownerWindow);
            m_graph->SetWindowForeground(true);
        }
        return false;
    }
    return false;
}

int32_t RKAMovie::GetLength()
{
    double seconds = 0;
    if (m_graph)
        m_graph->GetDurationSeconds(&seconds);
    return Truncate(seconds * 1000);
}

int32_t RKAMovie::GetPosition()
{
    double seconds = 0;
    if (m_graph)
        m_graph->GetCurrentSeconds(&seconds);
    return Truncate(seconds * 1000);
}

void RKAMovie::GetRect(RKRect* rect)
{
    int32_t w = 0, h = 0;
    if (m_graph)
        m_graph->GetVideoSize(&w, &h);
    if (rect)
        *rect = RKRect(0, 0, w, h);
}

bool RKAMovie::Show(bool show)
{
    if (!m_graph || !m_graph->GetVideoWindow())
        return false;
    if (!show)
        return m_graph->SetVisible(false) == RKSysMediaGraph::kOk;
    if (m_graph->SetVisible(true) != RKSysMediaGraph::kOk)
        return false;
    if (!m_playing)
        Pause();
    return true;
}

void RKAMovie::SetAudioRight(uint8_t r)
{
    RKTRACE("audio setting Right Audio %d\n", int(r));
    int32_t volume = 0, balance = 0;
    if (!m_graph || m_graph->GetVolume(&volume) != RKSysMediaGraph::kOk)
        return;
    m_graph->GetBalance(&balance);
    const double v = (volume + 10000) / 10000.0, b = (balance + 10000) / 20000.0;
    const double l = (1 - b) * v, s = r + l;
    const int32_t newBalance = s == 0 ? 0 : Truncate((1 - l / s) * 20000 - 10000);
    m_graph->SetBalance(newBalance);
    m_graph->SetVolume(Truncate(s * 10000 - 10000));
}

void RKAMovie::SetAudioLeft(uint8_t l)
{
    RKTRACE("audio setting Left Audio %d\n", int(l));
    int32_t volume = 0, balance = 0;
    if (!m_graph || m_graph->GetVolume(&volume) != RKSysMediaGraph::kOk)
        return;
    m_graph->GetBalance(&balance);
    const double b = (balance + 10000) / 20000.0, s = l + b;
    const int32_t newBalance = s == 0 ? 0 : Truncate((b / s) * 20000 - 10000);
    m_graph->SetBalance(newBalance);
    m_graph->SetVolume(Truncate(s * 10000 - 10000));
}

void RKAMovie::Close()
{
    StopAndWait();
    m_playing = false;
    m_internalReader.reset();
    if (m_internalStream) {
        // The graph reads through the reader: it lets go first.
        if (m_graph)
            m_graph->Reset();
        m_internalStream->Close();
        m_internalStream.reset();
    }
}

IRKUnknown* RKCreateAMovie(void*)
{
    return static_cast<IRKWndVideoPlayer*>(new RKAMovie);
}
