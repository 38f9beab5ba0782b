#include "rklib2/RKQuicktime/RKQuicktimePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

#include "platform/RKSysMessage.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKQuicktimePlayerImpl {

// An owned mutex as a wait gives it: its owner may take it again; a release
// comes from whichever thread destroys a started player, so ownership is an
// id and a count under a plain mutex.
class OwnedMutex {
public:
    bool Wait(uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const std::thread::id self = std::this_thread::get_id();
        if (m_count > 0 && m_owner == self) {
            ++m_count;
            return true;
        }
        if (!m_free.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count == 0; }))
            return false;
        m_owner = self;
        m_count = 1;
        return true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_count > 0 && --m_count == 0) {
            m_owner = std::thread::id();
            m_free.notify_all();
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int32_t m_count = 0;
};

OwnedMutex& QuickTimeMutex()
{
    static OwnedMutex mutex;
    return mutex;
}

int32_t g_startCount = 0;

int16_t ToShort(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

} // namespace RKQuicktimePlayerImpl

std::recursive_mutex& RKQuicktimePlayer::GetLock()
{
    static std::recursive_mutex lock;
    return lock;
}

int32_t RKQuicktimePlayer::GetStartCount()
{
    RKQuicktimeLockScope lock;
    return RKQuicktimePlayerImpl::g_startCount;
}

bool RKQuicktimePlayer::StartQuickTime(uint32_t timeoutMs)
{
    using namespace RKQuicktimePlayerImpl;
    if (!QuickTimeMutex().Wait(timeoutMs))
        return false;
    RKQuicktimeLockScope lock;
    if (g_startCount == 0) {
        if (RKSysMovies::Initialise(2) != RKSysMovies::kNoError) {
            QuickTimeMutex().Release();
            return false;
        }
        if (RKSysMovies::Enter() != RKSysMovies::kNoError) {
            RKSysMovies::Terminate();
            QuickTimeMutex().Release();
            return false;
        }
    }
    m_started = true;
    ++g_startCount;
    return true;
}

RKQuicktimePlayer::~RKQuicktimePlayer()
{
    using namespace RKQuicktimePlayerImpl;
    if (!m_started)
        return;
    RKQuicktimeLockScope lock;
    QuickTimeMutex().Release();
    if (--g_startCount == 0) {
        RKSysMovies::Exit();
        RKSysMovies::Terminate();
    }
    m_started = false;
}

RKSysMovieTrack* RKQuicktimePlayer::FindSoundTrack(RKSysMovie* movie)
{
    if (!movie)
        return nullptr;
    for (int32_t i = 1;; ++i) {
        RKSysMovieTrack* track = movie->GetTrack(i);
        if (!track)
            return nullptr;
        if (track->GetHandlerType() == RKSysMovies::kSoundType)
            return track;
    }
}

void RKQuicktimePlayer::SetLeftLevel(RKSysMovieTrack* track, bool on)
{
    if (!track)
        return;
    const double v = track->GetVolume(), b = track->GetSoundBalance();
    const double r = (b / 127 + 1) * 0.5;
    const double left = (v / 255) * (1 - r);
    const double total = (on ? 1 : 0) + left;
    const double balance = total == 0 ? 0 : (2 * (1 - left / total) - 1) * 127;
    track->SetVolume(RKQuicktimePlayerImpl::ToShort(total * 255));
    track->SetSoundBalance(RKQuicktimePlayerImpl::ToShort(balance));
}

void RKQuicktimePlayer::SetRightLevel(RKSysMovieTrack* track, bool on)
{
    if (!track)
        return;
    const double b = track->GetSoundBalance();
    const double r = (b / 127 + 1) * 0.5;
    const double total = (on ? 1 : 0) + r;
    const double balance = total == 0 ? 0 : (2 * r / total - 1) * 127;
    track->SetSoundBalance(RKQuicktimePlayerImpl::ToShort(balance));
    track->SetVolume(RKQuicktimePlayerImpl::ToShort(total * 255));
}

bool RKQuicktimePlayer::OfferToController(RKSysMovieController* controller, RKSysHWND window, uint32_t message,
                                          RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (!controller)
        return false;
    RKSysMovieWindowMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = RKSysGetMessageTime();
    m.point = RKSysGetMessagePos();
    return controller->IsPlayerEvent(RKSysMovieEventFromMessage(m));
}
