#include "rklib2/RKApp/RKTestApp.h"

#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"

RKTestApp::RKTestApp(RKSysInstance resources) : m_resources(resources ? resources : RKSysGetProgramInstance())
{
    RegisterThread();
}

// The base class's shutdown releases the singletons and leaves the thread map.
RKTestApp::~RKTestApp() = default;

void RKTestApp::ReportError(int32_t category, int32_t detail)
{
    m_errorCategory = category;
    m_errorDetail = detail;
}

void RKTestApp::Pass(uint32_t now)
{
    SetCurrentTime(now);
    m_registry.Dispatch(now, false);
}

int32_t RKTestApp::RunUntil(uint32_t endTime)
{
    int32_t passes = 0;
    for (;;) {
        uint32_t now = RKSysTimeGetTime();
        if (static_cast<int32_t>(now - endTime) >= 0 || !m_registry.HasTargets())
            break;
        uint32_t due = m_registry.GetNextDueTime();
        // Wait until the next due time (signed difference: the clock wraps),
        // but not past the end.
        if (static_cast<int32_t>(endTime - due) < 0)
            due = endTime;
        int32_t wait = static_cast<int32_t>(due - now);
        if (wait > 0) {
            if (RKSysIsVirtualClock())
                RKSysAdvanceVirtualClock(static_cast<uint32_t>(wait));
            else
                RKSysSleep(static_cast<uint32_t>(wait));
            now = RKSysTimeGetTime();
        }
        Pass(now);
        ++passes;
    }
    return passes;
}
