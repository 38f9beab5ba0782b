#pragma once
// The player's message loop: a timed mode while update targets are
// registered (the wait ends at the earliest due time of the targets, the
// timed actions and the inactivity timer) and an idle mode that blocks for
// the next message, or polls every 50 ms while timed actions wait or the
// inactivity timer runs. Escape and the search filter count in idle mode
// only. The private wake-up message 0x7FFE is consumed. On the virtual clock
// of headless runs every wait moves the clock to the due time, and passes
// that find the same moment due again, with no message, move it by a
// millisecond, so that nothing due keeps the clock still.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class PLXPlayerLoopHost;

class PLXPlayerMessageLoop {
public:
    static constexpr uint32_t kWakeMessage = 0x7FFE;
    static constexpr uint32_t kIdlePollMs = 50;

    explicit PLXPlayerMessageLoop(PLXPlayerLoopHost& host) : m_host(host) {}

    // Runs until WM_QUIT is read; answers its exit code.
    int32_t Run();
    // One pass; false when WM_QUIT was read.
    bool RunPass();

    // a is later than b on the wrapping clock; kNever is later than any time.
    static bool IsLater(uint32_t a, uint32_t b);

private:
    bool TimedPass(uint32_t now);
    bool IdlePass(uint32_t now);

    // Passes in a row at one moment of the virtual clock with everything due.
    static constexpr uint32_t kStillPasses = 3;

    PLXPlayerLoopHost& m_host;
    RKSysMSG m_msg{};
    uint32_t m_stillAt = 0;
    uint32_t m_stillPasses = 0;
};
