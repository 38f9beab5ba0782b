#include "rklib2/RKUtil2/RKSystemInfo.h"

#include <cstring>
#include <string>

#include "platform/RKSysDrive.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysSpecialFolder.h"

namespace {

const char kMachineKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A text value; false when the key or value is missing, cannot be opened, is
// not text, or does not fit 260 bytes.
bool ReadText(RKSysHKEY root, const std::string& key, const char* valueName, std::string& text)
{
    RKSysHKEY h = 0;
    if (RKSysRegOpenKeyEx(root, key.c_str(), 0, RK_KEY_READ, &h) != RK_ERROR_SUCCESS)
        return false;
    char buffer[260];
    uint32_t size = sizeof(buffer);
    uint32_t type = RK_REG_NONE;
    int32_t result = RKSysRegQueryValueEx(h, valueName, &type, buffer, &size);
    RKSysRegCloseKey(h);
    if (result != RK_ERROR_SUCCESS || (type != RK_REG_SZ && type != RK_REG_EXPAND_SZ))
        return false;
    text.assign(buffer, strnlen(buffer, size));
    return true;
}

RKString WithBackslash(const std::string& text)
{
    RKString s(text.c_str());
    s.EnsureSuffix("\\", true);
    return s;
}

// This desktop's folder, or the given fallback.
std::string Special(RKSysSpecialFolder which, const char* fallback)
{
    std::string path;
    if (RKSysGetSpecialFolder(which, path) && !path.empty())
        return path;
    return fallback;
}

} // namespace

RKString RKSystemInfo::GetMachineSetting(const char* valuePath, const char* defaultValue)
{
    std::string key = kMachineKey;
    std::string path = valuePath ? valuePath : "";
    std::string value = path;
    size_t last = path.find_last_of("\\/");
    if (last != std::string::npos) {
        value = path.substr(last + 1);
        size_t start = 0;
        while (start <= last) {
            size_t end = path.find_first_of("\\/", start);
            std::string name = path.substr(start, end - start);
            if (!name.empty())
                key += "\\" + name;
            start = end + 1;
        }
    }
    std::string text;
    if (!ReadText(RK_HKEY_LOCAL_MACHINE, key, value.c_str(), text))
        text = defaultValue ? defaultValue : "";
    return WithBackslash(text);
}

RKString RKSystemInfo::GetUserShellFolder(const char* valueName, const char* defaultValue)
{
    std::string text;
    if (!ReadText(RK_HKEY_CURRENT_USER, kShellFoldersKey, valueName, text))
        text = defaultValue ? defaultValue : "";
    return WithBackslash(text);
}

RKString RKSystemInfo::GetProgramFilesFolder()
{
    return GetMachineSetting("ProgramFilesDir", Special(RKSysSpecialFolder::ProgramFiles, "C:\\Program Files").c_str());
}

RKString RKSystemInfo::GetNativeProgramFilesFolder()
{
    return GetMachineSetting("ProgramW6432Dir", GetProgramFilesFolder().GetText());
}

RKString RKSystemInfo::GetCommonAppDataFolder()
{
    RKString folder = GetMachineSetting("Explorer\\Shell Folders\\Common AppData",
                                        Special(RKSysSpecialFolder::CommonAppData, "").c_str());
    if (folder.GetLength() <= 1)
        return GetProgramFilesFolder();
    return folder;
}

RKString RKSystemInfo::GetCommonFilesFolder()
{
    RKString fallback = GetProgramFilesFolder();
    fallback.AppendPath("Common Files");
    return GetMachineSetting("CommonFilesDir", fallback.GetText());
}

RKString RKSystemInfo::GetFontsFolder()
{
    std::string text;
    if (ReadText(RK_HKEY_CURRENT_USER, kShellFoldersKey, "Fonts", text))
        return WithBackslash(text);
    std::string fonts;
    if (RKSysGetSpecialFolder(RKSysSpecialFolder::Fonts, fonts) && !fonts.empty())
        return RKString(fonts.c_str());
    RKString windows("C:\\Windows");
    windows.AppendPath("Fonts");
    return windows;
}

RKString RKSystemInfo::GetPersonalFolder()
{
    return GetUserShellFolder("Personal", Special(RKSysSpecialFolder::Documents, "C:\\").c_str());
}

RKString RKSystemInfo::GetDesktopFolder()
{
    return GetUserShellFolder("Desktop", Special(RKSysSpecialFolder::Desktop, "\\").c_str());
}

RKString RKSystemInfo::GetStartMenuFolder()
{
    return GetUserShellFolder("Start Menu", "\\");
}

RKString RKSystemInfo::GetProgramsFolder()
{
    return GetUserShellFolder("Programs", "\\");
}

RKString RKSystemInfo::GetStartupFolder()
{
    return GetUserShellFolder("Startup", "\\");
}

RKString RKSystemInfo::GetTempFolder()
{
    std::string text;
    if ((RKSysGetEnvironmentVariable("TEMP", text) && !text.empty()) ||
        (RKSysGetEnvironmentVariable("TMP", text) && !text.empty()))
        return WithBackslash(text);
    // Neither is usually set here: the system's own temporary folder.
    std::string temp;
    if (RKSysGetSpecialFolder(RKSysSpecialFolder::Temp, temp) && !temp.empty())
        return WithBackslash(temp);
    return RKString();
}

RKString RKSystemInfo::GetCDDrive()
{
    uint32_t drives = RKSysGetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i)))
            continue;
        char root[4] = {static_cast<char>('A' + i), ':', '\\', '\0'};
        if (RKSysGetDriveType(root) == RK_DRIVE_CDROM) {
            root[2] = '\0';
            return RKString(root);
        }
    }
    return RKString();
}
