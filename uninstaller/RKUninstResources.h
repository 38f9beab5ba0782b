#pragma once
// The uninstaller's resources: its string table in English, Italian and
// Portuguese (Brazil), and its dialog templates, registered for the module
// handle the program runs with.
#include "platform/RKSysStringTable.h"

void RKUninstRegisterResources(RKSysInstance instance);

// Text numbers.
enum : uint32_t {
    RK_UNINST_TEXT_CAPTION = 1,
    RK_UNINST_TEXT_NO_PRODUCT = 2,
    RK_UNINST_TEXT_UNKNOWN_EXCEPTION = 3,
    RK_UNINST_TEXT_CONFIRM = 4,
    RK_UNINST_TEXT_REGISTRY_ERROR = 5,
    RK_UNINST_TEXT_DELETE_FAILED = 6,
    RK_UNINST_TEXT_NOT_FOUND = 7,
    RK_UNINST_TEXT_SUCCESS = 8,
    RK_UNINST_TEXT_PROBLEMS = 9,
    RK_UNINST_TEXT_LOG_FILTER = 10,
    RK_UNINST_TEXT_LOG_HEADER = 11,
    RK_UNINST_TEXT_LOG_LINE = 12,
    RK_UNINST_TEXT_LOG_SAVED = 13,
    RK_UNINST_TEXT_DETAILS = 14,
    RK_UNINST_TEXT_SAVE = 15,
    RK_UNINST_TEXT_READ_ONLY = 16,
};
