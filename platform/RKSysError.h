#pragma once
// The calling thread's last error and the system's texts for error codes.
// Codes are errno values.
#include <string>

int RKSysGetLastError();
void RKSysSetLastError(int code);
// Sets the last error and answers false, for failures reported as false.
inline bool RKSysFail(int code)
{
    RKSysSetLastError(code);
    return false;
}
// Sets the last error from errno and returns it.
int RKSysSetLastErrorFromErrno();
// The system's text for an error code, ending with "\r\n" as the original
// system's message texts do; false (text unchanged) when it has none.
bool RKSysFormatErrorMessage(int code, std::string& text);
