#include "platform/RKSysInstructionProbe.h"

#include <setjmp.h>
#include <signal.h>

namespace {

sigjmp_buf g_probeReturn;

void OnIllegalInstruction(int)
{
    siglongjmp(g_probeReturn, 1);
}

} // namespace

bool RKSysProbeInstructions(void (*probe)())
{
    struct sigaction handler = {}, old = {};
    handler.sa_handler = OnIllegalInstruction;
    sigemptyset(&handler.sa_mask);
    if (sigaction(SIGILL, &handler, &old) != 0)
        return false;
    volatile bool ran = false;
    if (sigsetjmp(g_probeReturn, 1) == 0) {
        probe();
        ran = true;
    }
    sigaction(SIGILL, &old, nullptr);
    return ran;
}
