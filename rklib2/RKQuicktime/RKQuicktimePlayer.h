#pragma once
// The start-up guard every QuickTime player holds: the movie layer is
// started by the first player that opens and stopped when the last started
// one is destroyed, under a process-wide owned mutex (one thread uses the
// players) and a re-entrant lock that also guards the video stream's calls.
#include <cstdint>
#include <mutex>

#include "platform/RKSysWindowDefs.h"

class RKSysMovie;
class RKSysMovieController;
class RKSysMovieTrack;

class RKQuicktimePlayer {
public:
    static constexpr uint32_t kStartTimeoutMs = 5000;

    RKQuicktimePlayer() = default;
    ~RKQuicktimePlayer();
    RKQuicktimePlayer(const RKQuicktimePlayer&) = delete;
    RKQuicktimePlayer& operator=(const RKQuicktimePlayer&) = delete;

    bool StartQuickTime(uint32_t timeoutMs);
    bool IsQuickTimeStarted() const { return m_started; }

    // Guards that have started the layer.
    static int32_t GetStartCount();
    static std::recursive_mutex& GetLock();

    // The first sound track, or null; the left and right levels as both
    // players set them on it (level 0 or 1).
    static RKSysMovieTrack* FindSoundTrack(RKSysMovie* movie);
    static void SetLeftLevel(RKSysMovieTrack* track, bool on);
    static void SetRightLevel(RKSysMovieTrack* track, bool on);
    // A window message of the window, with its time and place, as an event
    // offered to the controller; answers whether the controller took it.
    static bool OfferToController(RKSysMovieController* controller, RKSysHWND window, uint32_t message,
                                  RKSysWPARAM wParam, RKSysLPARAM lParam);

private:
    bool m_started = false;
};

// Holds the QuickTime lock for a scope.
class RKQuicktimeLockScope {
public:
    RKQuicktimeLockScope() : m_guard(RKQuicktimePlayer::GetLock()) {}

private:
    std::lock_guard<std::recursive_mutex> m_guard;
};
