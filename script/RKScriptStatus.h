#pragma once
// Completion code of every execute, evaluate and call operation of the
// script engine. Suspended (5) is how waits and time slices work: every
// level above the one that cannot finish returns 5 at once, and the next
// run resumes from the saved state.
#include <cstdint>

enum RKScriptStatusCode : int32_t {
    RKScriptStatusNormal = 0,
    RKScriptStatusBreak = 1,
    RKScriptStatusContinue = 2,
    RKScriptStatusReturn = 3,    // the value is in the context's return value
    RKScriptStatusError = 4,     // ended with an error already reported
    RKScriptStatusSuspended = 5, // stop now, resume later
};

class RKScriptStatus {
public:
    RKScriptStatus(int32_t code = RKScriptStatusNormal) : m_code(code) {}

    void Set(int32_t code) { m_code = code; }
    bool Is(int32_t code) const { return m_code == code; }
    int32_t Get() const { return m_code; }
    void Copy(const RKScriptStatus& other) { m_code = other.m_code; }
    void Assign(const RKScriptStatus& other) { m_code = other.m_code; }
    operator int32_t() const { return m_code; }

private:
    int32_t m_code;
};
