#pragma once
// The system's standard folders, mapped onto the XDG folders of this desktop.
//
// Each answer is ANSI text with "/" separators and no final separator. Each
// folder can be set through the environment (RK_FOLDER_DOCUMENTS,
// RK_FOLDER_APPDATA, RK_FOLDER_COMMON_APPDATA, RK_FOLDER_DESKTOP,
// RK_FOLDER_PROGRAM_FILES, RK_FOLDER_FONTS, RK_FOLDER_WINDOWS; the temporary folder follows
// TMPDIR), so tests can point them at their own folders. Otherwise:
//   Documents      XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), else
//                  ~/Documents when it exists, else the home folder
//   Desktop        XDG_DESKTOP_DIR likewise, else ~/Desktop or the home folder
//   AppData        XDG_DATA_HOME, else ~/.local/share
//   CommonAppData  /var/lib when this user may write there, else AppData
//   ProgramFiles   /opt
//   Fonts          /usr/share/fonts
//   Temp           RKSysGetTempPath() without its final separator
//   Windows        the folder shared programs are kept in:
//                  <CommonAppData>/rkplayer
#include <string>

enum class RKSysSpecialFolder {
    Documents,
    AppData,
    CommonAppData,
    Desktop,
    ProgramFiles,
    Fonts,
    Temp,
    Windows,
};

// create: make the folder (and the ones above it) when it is missing.
bool RKSysGetSpecialFolder(RKSysSpecialFolder which, std::string& path, bool create = false);
