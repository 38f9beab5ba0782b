#pragma once
// The display monitors, listed once: their handles, screen rectangles and
// display-device names, for placing the window or going full screen on a
// chosen monitor. Never empty: without monitors it holds one fallback entry.
#include <cstdint>

#include "platform/RKSysMonitor.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class RKMonitorManager {
public:
    RKMonitorManager();
    virtual ~RKMonitorManager();
    RKMonitorManager(const RKMonitorManager&) = delete;
    RKMonitorManager& operator=(const RKMonitorManager&) = delete;

    int32_t GetCount() const { return m_entries.GetCount(); }
    // An index at or past the count (or negative) means index 0.
    RKSysMonitorHandle GetMonitorHandle(int32_t index) const;
    // -1 and an index at or past the count give the primary screen
    // (0, 0, width, height); so does the fallback entry.
    RKRect GetMonitorRect(int32_t index) const;
    // -1 and an index at or past the count mean index 0.
    RKString GetDeviceName(int32_t index) const;

private:
    struct Entry {
        RKSysMonitorHandle handle;
        RKString deviceName;
    };
    const Entry* EntryAt(int32_t index) const;

    RKList<Entry*> m_entries;
};
