#pragma once
// What scripts write to the debug panes, for headless runs: RK_TRACE=FILE
// appends the main pane's text as written and other panes' as "PANE: text".
// The values "0" and "1" of RK_TRACE switch debugger output instead and name
// no file.
#include <string>

class RKSysPaneTrace {
public:
    // The main pane is the one named "" (or null).
    static void Write(const char* pane, const char* text);
    // Tests: another file ("" for none); the setting is read on first use.
    static void SetFile(const std::string& path);
    static bool IsOn();
};
