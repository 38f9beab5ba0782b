#pragma once
// PathCompactPath of the shell utilities: shortens a path in place with an
// ellipsis until it fits a width in the context's font. Reached by callers
// through the layer's built-in "shlwapi" module ("PathCompactPathA").
#include <cstdint>

class RKSysDC;

// The buffer holds at least 260 bytes. Answers false when not even the
// ellipsis fits (the buffer then holds what fits of it).
bool RKSysPathCompactPath(RKSysDC* dc, char* path, uint32_t width);
using RKSysPathCompactPathProc = bool (*)(RKSysDC*, char*, uint32_t);

// Makes "shlwapi" a built-in module (done by the display's start).
void RKSysRegisterShellUtilities();
