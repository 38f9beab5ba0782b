#pragma once
// The player's named clocks and stopwatches: each counts the time since it
// was started, less its pauses, and writes it through a template such as
// "[hh]:[mm]:[ss]" into a script variable several times a second.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXScriptGlobalObject;

class PLXClockManager : public RKUpdateTarget {
public:
    struct Clock {
        RKString name;
        RKString variable;
        RKString format;
        bool running = false;
        bool started = false; // start holds a time (0 is a time of the virtual clock)
        uint32_t start = 0;
        uint32_t accumulated = 0;
        uint32_t elapsed = 0;
        PLXScriptGlobalObject* scope = nullptr;
    };

    // What a clock action hands over.
    struct ClockAction {
        int32_t code = 0; // 2000 start, 2001 remove, 2002 pause, 2003 resume
        RKString name;
        RKString variable;
        RKString format;
    };

    PLXClockManager() = default;
    ~PLXClockManager() override;

    void OnClockAction(const ClockAction& action, PLXScriptGlobalObject* scope);
    void StartClock(const ClockAction& action, PLXScriptGlobalObject* scope);
    void RemoveClock(const ClockAction& action);
    void PauseClock(const ClockAction& action);
    void ResumeClock(const ClockAction& action);
    Clock* FindClock(const char* name);

    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    void UpdateClocks(uint32_t time);

    // The template with its tokens replaced by the parts of the time.
    static RKString FormatTime(const RKString& format, uint32_t elapsed);

    // Derived from the list each time, so they never drift from it.
    int32_t GetHundredthsCount() const;
    int32_t GetPausedCount() const;
    size_t GetClockCount() const { return m_clocks.size(); }

private:
    bool AllPaused() const { return GetPausedCount() == int32_t(m_clocks.size()); }

    std::vector<std::unique_ptr<Clock>> m_clocks;
};
