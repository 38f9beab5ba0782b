#pragma once
// What the system variables of a started publication say about this
// computer, and the time texts of the one-second clock. Folders end in "/".
#include <cstdint>
#include <string>

class PLXSystemVariables {
public:
    static std::string GetWindowsFolder();
    static std::string GetSystemFolder();
    // The system folder inside a Windows folder already looked up.
    static std::string SystemFolderIn(const std::string& windows);
    static std::string GetDocumentsFolder();
    static std::string GetProgramsFolder();
    static std::string GetProgramDataFolder();
    // The effective user's login name ("" when the system cannot tell).
    static std::string GetUserName();
    // "D:" for the first drive holding a mounted CD or DVD volume, else "".
    static std::string GetCDDrive();
    // TEMP, else TMP, else TMPDIR, with "/" appended; "" when none is set.
    static std::string GetTempFolder();
    static int32_t GetColourDepth();
    static int32_t GetScreenWidth();
    static int32_t GetScreenHeight();
    // There is no name for this system in the publication's table.
    static const char* GetOperatingSystem() { return "??"; }
    static bool HasSound();

    // The calendar time of the clock (seconds since 1970).
    static int64_t GetCalendarTime();
    // The 24-character standard form plus newline, in the C locale.
    static std::string FormatStandardTime(int64_t seconds);
    // "%d %B %Y" of the local time, in the C locale.
    static std::string FormatFullDate(int64_t seconds);
    // A folder with "/" appended unless it ends in "/" or "\".
    static std::string WithSeparator(const std::string& folder);
};
