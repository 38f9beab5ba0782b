#pragma once
// Where the system keeps its standard folders, and which drive is the CD-ROM
// drive; publications read these through system variables. Folder answers end
// with a backslash (the fonts folder's default excepted).
//
// Each answer comes from the registry value the original system kept it in
// (machine settings under "HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion",
// the user's shell folders under its "Explorer\Shell Folders" key in
// HKEY_CURRENT_USER). When the value is absent the folder of this desktop stands
// in (platform/RKSysSpecialFolder.h: documents, desktop, application data,
// /opt for program files, the fonts folder), and only without one of those
// the original system's default ("C:\Program Files", "C:\", "\").
#include "rklib2/RKUtil2/RKString.h"

class RKSystemInfo {
public:
    virtual ~RKSystemInfo() = default;

    // valuePath may name keys before the value ("Explorer\Shell Folders\Common
    // AppData", "\" or "/" between names); the answer ends with a backslash
    // (an empty answer becomes a single backslash).
    static RKString GetMachineSetting(const char* valuePath, const char* defaultValue);
    static RKString GetUserShellFolder(const char* valueName, const char* defaultValue);

    static RKString GetProgramFilesFolder();
    static RKString GetNativeProgramFilesFolder();
    static RKString GetCommonAppDataFolder();
    static RKString GetCommonFilesFolder();
    static RKString GetFontsFolder();
    static RKString GetPersonalFolder();
    static RKString GetDesktopFolder();
    static RKString GetStartMenuFolder();
    static RKString GetProgramsFolder();
    static RKString GetStartupFolder();
    // TEMP, else TMP, else this system's temporary folder.
    static RKString GetTempFolder();
    // "D:" for the lowest CD-ROM drive letter; "" when there is none.
    static RKString GetCDDrive();
};
