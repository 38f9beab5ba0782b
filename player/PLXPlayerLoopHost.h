#pragma once
// What the message loop asks of the application on each pass: its clock,
// the due times of what is timed, and the work it hands out. The player
// application answers from its own members; tests answer with their own.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class PLXPlayerLoopHost {
public:
    // A 32-bit millisecond time that never comes.
    static constexpr uint32_t kNever = 0xFFFFFFFFu;

    virtual ~PLXPlayerLoopHost() = default;

    // The player's current time, written at the top of each pass and after
    // each wait.
    virtual void SetCurrentTime(uint32_t now) = 0;
    // The cover and download dialog go once 2000 ms have passed since the
    // load started and their closing is pending.
    virtual void CloseCoverWhenDue(uint32_t now) = 0;

    virtual bool HasUpdateTargets() = 0;
    virtual uint32_t GetUpdateDueTime() = 0;        // kNever when none
    virtual bool HasTimedActions() = 0;
    virtual uint32_t GetTimedActionDueTime() = 0;   // kNever when none
    virtual bool IsInactivityTimerActive() = 0;
    virtual uint32_t GetInactivityCheckTime() = 0;  // kNever when inactive
    virtual void CheckInactivity() = 0;

    virtual void DispatchUpdateTargets(uint32_t now) = 0;
    virtual void UpdateTextExpressions() = 0;
    virtual void ProcessPendingRequests() = 0;
    // Requests queued that the pass's end would process (none while a
    // drain of them runs: a loop inside it would not wait at all).
    virtual bool HasPendingRequests() { return false; }
    // Unload the oldest idle page, idle notifications, memory budget,
    // image cache step.
    virtual void DoIdleWork() = 0;
    virtual void UpdateViews() = 0;

    // Escape in idle mode; true when it was taken as the exit request.
    virtual bool HandleEscapeKey() = 0;
    // The search plug-in's filter, when one is loaded; true when it took
    // the message (it is then not dispatched).
    virtual bool HasMessageFilter() { return false; }
    virtual bool FilterMessage(const RKSysMSG& msg)
    {
        (void)msg;
        return false;
    }
};
