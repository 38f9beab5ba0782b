#pragma once
// The program's own dialog templates: 101 "Password", 202 "Printing".
#include "platform/RKSysWindowDefs.h"

// Registers them for the module (again is harmless).
void PLXRegisterPlayerDialogs(RKSysInstance instance);
constexpr int32_t PLX_IDD_PASSWORD = 101, PLX_IDD_PRINTING = 202, PLX_IDC_PASSWORD = 1128;
