#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"

#include <algorithm>
#include <new>

#include "platform/RKSysMovies.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKQuicktimeWndPlayerImpl {

constexpr uint32_t kPaint = 15, kSize = 5, kSizing = 532;

RKSysRect ToSys(const RKRect& r)
{
    return RKSysRect{r.left, r.top, r.right, r.bottom};
}

} // namespace RKQuicktimeWndPlayerImpl

RKQuicktimeWndPlayer::~RKQuicktimeWndPlayer()
{
    Close();
    if (m_window)
        RKSysMoviePorts::DestroyAssociation(m_window);
}

bool RKQuicktimeWndPlayer::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKWndVideoPlayer)
        return Answer(static_cast<IRKWndVideoPlayer*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKQuicktimeWndPlayer::SetWindow(RKSysHWND window)
{
    Close();
    if (m_window && m_window != window)
        RKSysMoviePorts::DestroyAssociation(m_window);
    m_window = window;
    RKSysMoviePorts::CreateAssociation(window);
    RKSysMoviePorts::SetCurrent(RKSysMoviePorts::GetWindowPort(window));
}

void RKQuicktimeWndPlayer::SetMovieRect(const RKRect& rect)
{
    m_movieRect = rect;
    if (m_movie)
        m_movie->SetBox(RKSysRect{0, 0, rect.right - rect.left, rect.bottom - rect.top});
}

bool RKQuicktimeWndPlayer::Open(const char* file, RKSysHWND window, const RKRect& rect, bool controller)
{
    if (!IsQuickTimeStarted() && !StartQuickTime(kStartTimeoutMs))
        return false;
    bool windowChanged = false;
    if (window != m_window) {
        SetWindow(window);
        windowChanged = true;
    }
    if (!file || !*file)
        return false;
    Close();
    if (RKSysMovie::OpenFile(file, m_movie) != RKSysMovies::kNoError)
        return false;
    const RKSysRect natural = m_movie->GetNaturalBox();
    m_naturalBox = RKRect(natural.left, natural.top, natural.right, natural.bottom);
    if (windowChanged || !(rect == m_movieRect))
        SetMovieRect(rect);
    else
        m_movie->SetBox(RKSysRect{0, 0, m_movieRect.right - m_movieRect.left, m_movieRect.bottom - m_movieRect.top});
    m_movie->SetPort(RKSysMoviePorts::GetWindowPort(m_window));
    m_open = true;
    if (controller) {
        m_controller = std::make_unique<RKSysMovieController>(
            m_movie.get(), RKSysRect{0, 0, m_movieRect.right - m_movieRect.left, m_movieRect.bottom - m_movieRect.top},
            2);
        m_controller->SetVisible(false);
    }
    for (int32_t i = 1;; ++i) {
        RKSysMovieTrack* track = m_movie->GetTrack(i);
        if (!track)
            break;
        if (track->GetHandlerType() == RKSysMovies::kSoundType)
            m_soundMedia = track;
        else if (track->GetHandlerType() == RKSysMovies::kVideoType)
            m_videoMedia = track;
    }
    return true;
}

void RKQuicktimeWndPlayer::Close()
{
    if (!m_open)
        return;
    m_controller.reset();
    m_movie->Stop();
    m_open = false;
    m_movie.reset();
    m_videoMedia = m_soundMedia = nullptr;
}

bool RKQuicktimeWndPlayer::Play(int32_t startMs, int32_t stopMs)
{
    if (!m_movie)
        return true;
    if (stopMs == -1)
        stopMs = GetLength();
    if (startMs != -1)
        Seek(0, startMs);
    const int64_t scale = m_movie->GetTimeScale();
    const int64_t start = startMs == -1 ? 0 : int64_t(startMs) * scale / 1000;
    const int64_t duration =
        startMs == -1 ? int64_t(stopMs) * scale / 1000 : (int64_t(stopMs) - startMs) * scale / 1000;
    m_movie->SetActiveSegment(int32_t(std::clamp<int64_t>(start, 0, INT32_MAX)),
                              int32_t(std::clamp<int64_t>(duration, 0, INT32_MAX)));
    m_movie->Start();
    return true;
}

void RKQuicktimeWndPlayer::Stop()
{
    if (m_movie)
        m_movie->Stop();
}

void RKQuicktimeWndPlayer::Seek(int32_t origin, int32_t ms)
{
    if (!m_movie)
        return;
    int32_t scale = 1;
    const int64_t value = m_movie->GetTime(&scale);
    const int64_t position = value * 1000 / scale;
    const int64_t length = GetLength();
    int64_t target = position;
    if (origin == 0)
        target = ms;
    else if (origin == 1)
        target = position + ms;
    else if (origin == 2)
        target = length + ms;
    target = std::clamp<int64_t>(target, 0, std::max<int64_t>(0, length));
    m_movie->SetActiveSegment(0, int32_t(length * scale / 1000));
    m_movie->SetTimeValue(int32_t(target * scale / 1000));
}

void RKQuicktimeWndPlayer::SetRect(const RKRect* rect)
{
    if (!m_movie || !rect)
        return;
    m_movie->SetBox(RKQuicktimeWndPlayerImpl::ToSys(*rect));
    m_movie->Update();
}

void RKQuicktimeWndPlayer::GetRect(RKRect* rect)
{
    if (rect)
        *rect = m_naturalBox;
}

bool RKQuicktimeWndPlayer::HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    using namespace RKQuicktimeWndPlayerImpl;
    if (m_controller) {
        OfferToController(m_controller.get(), m_window, message, wParam, lParam);
        return false;
    }
    if (message == kPaint || message == kSize || message == kSizing) {
        if (m_movie)
            m_movie->Update();
        return false;
    }
    if (message == kIdleMessage) {
        if (m_movie)
            m_movie->Task(kTaskMs);
        return true;
    }
    return false;
}

int32_t RKQuicktimeWndPlayer::GetLength()
{
    if (!m_movie)
        return -1;
    return int32_t(int64_t(m_movie->GetDuration()) * 1000 / m_movie->GetTimeScale());
}

int32_t RKQuicktimeWndPlayer::GetPosition()
{
    if (!m_movie)
        return -1;
    int32_t scale = 1;
    const int64_t value = m_movie->GetTime(&scale);
    return int32_t(value * 1000 / scale);
}

bool RKQuicktimeWndPlayer::IsFinished()
{
    return !m_movie || m_movie->IsDone();
}

RKSysMovieTrack* RKQuicktimeWndPlayer::FindSound()
{
    m_soundMedia = FindSoundTrack(m_movie.get());
    return m_soundMedia;
}

void RKQuicktimeWndPlayer::SetAudioLeft(uint8_t on)
{
    RKTRACE("audio setting L AUDIO %d\n", int(on));
    SetLeftLevel(FindSound(), on != 0);
}

void RKQuicktimeWndPlayer::SetAudioRight(uint8_t on)
{
    RKTRACE("audio setting R Audio %d\n", int(on));
    SetRightLevel(FindSound(), on != 0);
}

IRKUnknown* RKCreateQuicktimeWndPlayer(void*)
{
    return static_cast<IRKWndVideoPlayer*>(new (std::nothrow) RKQuicktimeWndPlayer);
}
