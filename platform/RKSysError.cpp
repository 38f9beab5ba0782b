#include "platform/RKSysError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
thread_local int t_lastError = 0;
}

int RKSysGetLastError()
{
    return t_lastError;
}

void RKSysSetLastError(int code)
{
    t_lastError = code;
}

int RKSysSetLastErrorFromErrno()
{
    t_lastError = errno;
    return t_lastError;
}

bool RKSysFormatErrorMessage(int code, std::string& text)
{
    if (code <= 0)
        return false;
    char buffer[256];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* msg = strerror_r(code, buffer, sizeof buffer);
    if (!msg || !*msg)
        return false;
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown error %d", code);
    if (std::strcmp(msg, unknown) == 0)
        return false;
    text = msg;
    text += "\r\n";
    return true;
}
