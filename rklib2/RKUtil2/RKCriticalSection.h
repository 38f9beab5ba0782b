#pragma once
// Owner of an operating-system critical section (re-entrant) and its scope lock.
#include "platform/RKSysCriticalSection.h"

class RKCriticalSection {
public:
    RKCriticalSection() = default;
    RKCriticalSection(const RKCriticalSection&) = delete;
    RKCriticalSection& operator=(const RKCriticalSection&) = delete;

    operator RKSysCriticalSection*() { return &m_section; }
    void Enter() { m_section.Enter(); }
    void Leave() { m_section.Leave(); }

private:
    RKSysCriticalSection m_section;
};

// Enters the critical section on construction and leaves it on destruction.
class RKCriticalSectionLock {
public:
    explicit RKCriticalSectionLock(RKSysCriticalSection* section) : m_section(section)
    {
        if (m_section)
            m_section->Enter();
    }
    explicit RKCriticalSectionLock(RKCriticalSection& section) : RKCriticalSectionLock(static_cast<RKSysCriticalSection*>(section)) {}
    ~RKCriticalSectionLock()
    {
        if (m_section)
            m_section->Leave();
    }
    RKCriticalSectionLock(const RKCriticalSectionLock&) = delete;
    RKCriticalSectionLock& operator=(const RKCriticalSectionLock&) = delete;

private:
    RKSysCriticalSection* m_section;
};
