#pragma once
// Runs a test under a fixed time zone: sets TZ for the test's lifetime and
// puts back the old value (or none) afterwards.
#include <cstdlib>
#include <string>

class ScriptTimeZone {
public:
    explicit ScriptTimeZone(const char* zone)
    {
        const char* old = getenv("TZ");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
    }
    ~ScriptTimeZone()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
    }
    ScriptTimeZone(const ScriptTimeZone&) = delete;
    ScriptTimeZone& operator=(const ScriptTimeZone&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};
