#include "platform/RKSysMediaGraph.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace {

constexpr const char* kVideoClass = "RKMediaVideoWindow";
constexpr uintptr_t kTimer = 1;

// Video windows and their graphs; the player thread only.
std::map<RKSysHWND, RKSysMediaGraph*>& Windows()
{
    static std::map<RKSysHWND, RKSysMediaGraph*> windows;
    return windows;
}

RKSysLRESULT VideoProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    auto it = Windows().find(hwnd);
    RKSysMediaGraph* graph = it == Windows().end() ? nullptr : it->second;
    if (graph && message == RK_WM_PAINT) {
        graph->Paint();
        return 0;
    }
    if (graph && message == RK_WM_TIMER && wParam == kTimer) {
        graph->Present();
        return 0;
    }
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

RKSysMediaGraph::RKSysMediaGraph()
{
    static const bool registered = [] {
        RKSysWndClass wc;
        wc.className = kVideoClass;
        wc.proc = VideoProc;
        wc.background = 0; // black where there is no frame
        return RKSysRegisterClass(wc);
    }();
    (void)registered;
}

RKSysMediaGraph::~RKSysMediaGraph()
{
    Reset();
    if (m_window) {
        Windows().erase(m_window);
        RKSysDestroyWindow(m_window);
    }
}

void RKSysMediaGraph::Reset()
{
    if (m_window)
        RKSysKillTimer(m_window, kTimer);
    m_stream.reset();
    m_state = kStopped;
    m_stop = -1;
    m_completed = false;
    m_events.clear();
    m_frame.clear();
    m_header = RKSysBitmapInfoHeader{};
}

int32_t RKSysMediaGraph::RenderFile(const char* path)
{
    return Load(nullptr, path);
}

int32_t RKSysMediaGraph::RenderSource(RKSysMediaSource* source)
{
    return source ? Load(source, nullptr) : kFail;
}

int32_t RKSysMediaGraph::Load(RKSysMediaSource* source, const char* path)
{
    Reset();
    auto stream = std::make_unique<RKSysMediaStream>();
    const bool opened = source ? stream->OpenSource(source, RKSysMediaStream::Audio::Render, true)
                               : stream->OpenFile(path, RKSysMediaStream::Audio::Render);
    if (!opened)
        return kFail;
    m_stream = std::move(stream);
    // The video window shows the frame due when its timer comes, however
    // late: one frame a tick would leave the picture behind its sound and
    // the last frames shown after the end.
    m_stream->SetCatchUp(true);
    m_header.biSize = 40;
    m_header.biWidth = m_stream->GetWidth();
    m_header.biHeight = -m_stream->GetHeight(); // rows from the top
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_frame.assign(size_t(m_stream->GetWidth()) * size_t(m_stream->GetHeight()), 0);
    MakeWindow(m_owner);
    ShowFrameAtPosition();
    return kOk;
}

bool RKSysMediaGraph::HasVideo() const
{
    return m_stream && m_stream->HasVideo();
}

void RKSysMediaGraph::MakeWindow(RKSysHWND parent)
{
    RKSysRect where{0, 0, std::max(1, m_stream ? m_stream->GetWidth() : 1),
                    std::max(1, m_stream ? m_stream->GetHeight() : 1)};
    if (m_window) {
        // Children move between parents; a top-level window is made again.
        if (parent && RKSysGetParent(m_window) && (uint32_t(RKSysGetWindowLong(m_window, RK_GWL_STYLE)) & RK_WS_CHILD)) {
            RKSysSetParent(m_window, parent);
            return;
        }
        RKSysGetClientRect(m_window, where);
        RKSysKillTimer(m_window, kTimer);
        Windows().erase(m_window);
        RKSysDestroyWindow(m_window);
        m_window = 0;
    }
    // Hidden until shown, as the renderer's own window is.
    m_window = RKSysCreateWindowEx(0, kVideoClass, "ActiveMovie Window", parent ? RK_WS_CHILD : RK_WS_POPUP, 0, 0,
                                   where.right, where.bottom, parent, 0);
    if (!m_window)
        return;
    Windows()[m_window] = this;
    if (m_state == kRunning && !m_completed)
        RKSysSetTimer(m_window, kTimer, kTickMs);
}

bool RKSysMediaGraph::TakeFrame(bool continuous)
{
    if (!m_stream || m_frame.empty())
        return false;
    RKSysMediaPicture p;
    p.data = reinterpret_cast<uint8_t*>(m_frame.data());
    p.width = m_stream->GetWidth();
    p.height = m_stream->GetHeight();
    p.pitch = p.width * 4;
    p.bitsPerPixel = 32;
    p.redMask = 0xFF0000;
    p.greenMask = 0xFF00;
    p.blueMask = 0xFF;
    int64_t before = 0, end = 0, now = 0;
    m_stream->GetSampleTimes(before, end, now);
    const int32_t r = m_stream->UpdateSample(p, continuous);
    if (r != RKSysMediaStream::kOk)
        return false;
    int64_t after = 0;
    m_stream->GetSampleTimes(after, end, now);
    if (m_window && (after != before || !continuous))
        RKSysInvalidateRect(m_window, nullptr, false);
    return true;
}

void RKSysMediaGraph::ShowFrameAtPosition()
{
    if (!m_stream)
        return;
    const bool running = m_stream->IsRunning();
    m_stream->SetRunning(true);
    m_needFrame = !TakeFrame(false);
    m_stream->SetRunning(running);
}

void RKSysMediaGraph::Present()
{
    if (!m_stream || m_state != kRunning || m_completed)
        return;
    const int64_t stop = m_stop >= 0 ? m_stop : m_stream->GetDuration();
    const bool more = TakeFrame(true);
    if (!more || (stop > 0 && m_stream->GetTime() >= stop)) {
        // Ended, the graph holds the last frame as if paused.
        m_completed = true;
        m_stream->SetRunning(false);
        m_state = kPaused;
        if (m_window)
            RKSysKillTimer(m_window, kTimer);
        QueueEvent(kComplete, 0, 0);
    }
}

void RKSysMediaGraph::Paint()
{
    RKSysPaintStruct ps;
    RKSysWindowDC* dc = RKSysBeginPaint(m_window, ps);
    if (dc && dc->GetDC() && !m_frame.empty()) {
        RKSysRect client;
        RKSysGetClientRect(m_window, client);
        RKSysBitmapInfo info{};
        info.bmiHeader = m_header;
        dc->GetDC()->StretchDIBits(0, 0, client.right, client.bottom, 0, 0, m_header.biWidth, -m_header.biHeight,
                                   m_frame.data(), &info, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY,
                                   m_frame.size() * 4);
    }
    RKSysEndPaint(m_window, ps);
}

int32_t RKSysMediaGraph::Run()
{
    if (!m_stream)
        return kFail;
    if (m_state == kRunning && !m_completed)
        return kOk;
    m_completed = false;
    m_state = kRunning;
    m_stream->SetRunning(true);
    if (m_window) {
        RKSysSetTimer(m_window, kTimer, kTickMs);
        if (m_autoShow && m_owner)
            RKSysShowWindow(m_window, RK_SW_SHOWNA);
    }
    Present();
    return kOk;
}

int32_t RKSysMediaGraph::Pause()
{
    if (!m_stream)
        return kFail;
    m_stream->SetRunning(false);
    if (m_window)
        RKSysKillTimer(m_window, kTimer);
    if (m_needFrame)
        ShowFrameAtPosition();
    m_state = kPaused;
    return kOk;
}

int32_t RKSysMediaGraph::Stop()
{
    if (!m_stream)
        return kOk;
    m_stream->SetRunning(false);
    if (m_window)
        RKSysKillTimer(m_window, kTimer);
    m_state = kStopped;
    return kOk;
}

int32_t RKSysMediaGraph::GetState(uint32_t, int32_t* state) const
{
    if (state)
        *state = m_state;
    return m_stream ? kOk : kFail;
}

bool RKSysMediaGraph::IsFrameFormatSupported() const
{
    return m_stream && m_stream->GetTimePerFrame() > 0;
}

int32_t RKSysMediaGraph::CheckCapabilities(uint32_t* caps) const
{
    if (!caps)
        return kFail;
    const uint32_t asked = *caps;
    const uint32_t have = m_stream ? (kCanSeekAbsolute | kCanSeekForwards | kCanSeekBackwards | kCanGetCurrentPos |
                                      kCanGetStopPos | kCanGetDuration)
                                   : 0;
    *caps = asked & have;
    if (*caps == asked)
        return kOk;
    return *caps ? kFalse : kFail;
}

int64_t RKSysMediaGraph::ToMediaTime(int64_t value) const
{
    if (!m_frames || !m_stream || value < 0)
        return value;
    return value * m_stream->GetTimePerFrame();
}

int64_t RKSysMediaGraph::FromMediaTime(int64_t value) const
{
    if (!m_frames || !m_stream || value < 0)
        return value;
    const int64_t tpf = m_stream->GetTimePerFrame();
    return tpf > 0 ? value / tpf : value;
}

int32_t RKSysMediaGraph::SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags)
{
    if (!m_stream)
        return kNotConnected;
    const int64_t duration = m_stream->GetDuration();
    if (stop && (stopFlags & 3) == kAbsolute)
        m_stop = std::clamp<int64_t>(ToMediaTime(*stop), 0, duration);
    if (current && (currentFlags & 3) == kAbsolute) {
        const int64_t at = std::clamp<int64_t>(ToMediaTime(*current), 0, duration);
        m_stream->Seek(at);
        m_completed = false;
        m_needFrame = true;
        if (m_state != kRunning)
            ShowFrameAtPosition();
    }
    return kOk;
}

int32_t RKSysMediaGraph::GetPositions(int64_t* current, int64_t* stop) const
{
    if (!m_stream)
        return kNotConnected;
    if (current)
        *current = FromMediaTime(std::min(m_stream->GetTime(), m_stream->GetDuration()));
    if (stop)
        *stop = FromMediaTime(m_stop >= 0 ? m_stop : m_stream->GetDuration());
    return kOk;
}

int32_t RKSysMediaGraph::GetDuration(int64_t* duration) const
{
    if (!m_stream || !duration)
        return kNotConnected;
    *duration = FromMediaTime(m_stream->GetDuration());
    return kOk;
}

int32_t RKSysMediaGraph::GetDurationSeconds(double* seconds) const
{
    if (!m_stream || !seconds)
        return kNotConnected;
    *seconds = double(m_stream->GetDuration()) / 1e7;
    return kOk;
}

int32_t RKSysMediaGraph::GetCurrentSeconds(double* seconds) const
{
    if (!m_stream || !seconds)
        return kNotConnected;
    *seconds = double(std::min(m_stream->GetTime(), m_stream->GetDuration())) / 1e7;
    return kOk;
}

int32_t RKSysMediaGraph::SetCurrentSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return kFail;
    int64_t at = int64_t(std::clamp(seconds, 0.0, 1e9) * 1e7);
    const bool frames = m_frames;
    m_frames = false;
    const int32_t r = SetPositions(&at, kAbsolute, nullptr, kNoPositioning);
    m_frames = frames;
    return r;
}

void RKSysMediaGraph::SetNotifyWindow(RKSysHWND window, uint32_t message, RKSysLPARAM lParam)
{
    m_notify = window;
    m_notifyMessage = message;
    m_notifyParam = lParam;
}

void RKSysMediaGraph::QueueEvent(int32_t code, intptr_t param1, intptr_t param2)
{
    m_events.push_back({code, param1, param2});
    if (m_notify)
        RKSysPostMessage(m_notify, m_notifyMessage, 0, m_notifyParam);
}

int32_t RKSysMediaGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, uint32_t)
{
    if (m_events.empty())
        return static_cast<int32_t>(0x80004004u); // E_ABORT: nothing queued
    const Event e = m_events.front();
    m_events.pop_front();
    if (code)
        *code = e.code;
    if (param1)
        *param1 = e.param1;
    if (param2)
        *param2 = e.param2;
    return kOk;
}

int32_t RKSysMediaGraph::SetOwner(RKSysHWND owner)
{
    if (!m_window)
        return kNoInterface;
    if (owner == m_owner)
        return kOk;
    m_owner = owner;
    // Owned, the renderer's window is a child of the owner; without one, a
    // window of its own.
    MakeWindow(owner);
    return kOk;
}

int32_t RKSysMediaGraph::SetMessageDrain(RKSysHWND drain)
{
    m_drain = drain;
    return m_window ? kOk : kNoInterface;
}

int32_t RKSysMediaGraph::SetWindowStyle(uint32_t style)
{
    if (!m_window)
        return kNoInterface;
    // The window stays hidden until shown; a child follows its owner.
    style &= ~uint32_t(RK_WS_VISIBLE);
    if (m_owner)
        style = (style & ~uint32_t(RK_WS_POPUP)) | RK_WS_CHILD;
    const bool visible = RKSysIsWindowVisible(m_window);
    RKSysSetWindowLong(m_window, RK_GWL_STYLE, int32_t(style | (visible ? uint32_t(RK_WS_VISIBLE) : 0u)));
    return kOk;
}

int32_t RKSysMediaGraph::SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!m_window)
        return kNoInterface;
    RKSysMoveWindow(m_window, left, top, std::max(0, width), std::max(0, height), true);
    return kOk;
}

int32_t RKSysMediaGraph::SetVisible(bool visible)
{
    if (!m_window)
        return kNoInterface;
    RKSysShowWindow(m_window, visible ? RK_SW_SHOWNA : RK_SW_HIDE);
    return kOk;
}

bool RKSysMediaGraph::IsVisible() const
{
    return m_window && RKSysIsWindowVisible(m_window);
}

int32_t RKSysMediaGraph::SetWindowForeground(bool)
{
    if (!m_window)
        return kNoInterface;
    RKSysSetWindowPos(m_window, RK_HWND_TOP, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE | RK_SWP_NOACTIVATE);
    return kOk;
}

int32_t RKSysMediaGraph::SetAutoShow(bool autoShow)
{
    m_autoShow = autoShow;
    return m_window ? kOk : kNoInterface;
}

int32_t RKSysMediaGraph::GetVideoSize(int32_t* width, int32_t* height) const
{
    if (!m_stream)
        return kNotConnected;
    if (width)
        *width = m_stream->GetWidth();
    if (height)
        *height = m_stream->GetHeight();
    return kOk;
}

int32_t RKSysMediaGraph::SetVolume(int32_t volume)
{
    if (!m_stream || !m_stream->HasAudio())
        return kNoInterface;
    if (volume < -10000 || volume > 0)
        return static_cast<int32_t>(0x80070057u);
    m_stream->SetVolume(volume);
    return kOk;
}

int32_t RKSysMediaGraph::GetVolume(int32_t* volume) const
{
    if (!m_stream || !m_stream->HasAudio() || !volume)
        return kNoInterface;
    *volume = m_stream->GetVolume();
    return kOk;
}

int32_t RKSysMediaGraph::SetBalance(int32_t balance)
{
    if (!m_stream || !m_stream->HasAudio())
        return kNoInterface;
    if (balance < -10000 || balance > 10000)
        return static_cast<int32_t>(0x80070057u);
    m_stream->SetBalance(balance);
    return kOk;
}

int32_t RKSysMediaGraph::GetBalance(int32_t* balance) const
{
    if (!m_stream || !m_stream->HasAudio() || !balance)
        return kNoInterface;
    *balance = m_stream->GetBalance();
    return kOk;
}
