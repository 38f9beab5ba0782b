#pragma once
// Tries instructions the processor may reject: runs a probe and tells
// whether it ran to its end or raised an illegal-instruction fault. Swaps a
// process-wide handler for the duration: call it while one thread runs.

// True when the probe returned; false when it faulted (it is cut short).
bool RKSysProbeInstructions(void (*probe)());
