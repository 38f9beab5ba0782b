#pragma once
// The window text of a dialog's control, for code below the display layer.
// The display layer installs the handler; until then every control reads as
// missing.
#include <cstdint>
#include <functional>

// As GetDlgItemTextA: copies at most capacity - 1 bytes and a NUL; answers
// the bytes copied, 0 when the control does not exist or has no text.
int RKSysGetDialogItemText(void* dialog, int32_t controlId, char* buffer, int capacity);

using RKSysDialogTextHandler = std::function<int(void* dialog, int32_t controlId, char* buffer, int capacity)>;
void RKSysSetDialogTextHandler(RKSysDialogTextHandler handler);
