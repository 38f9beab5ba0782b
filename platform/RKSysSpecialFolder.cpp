#include "platform/RKSysSpecialFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysError.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysTempFile.h"

namespace {

bool GetEnv(const char* name, std::string& value)
{
    return RKSysGetEnvironmentVariable(name, value) && !value.empty();
}

std::string HomeFolder()
{
    std::string home;
    if (GetEnv("HOME", home))
        return home;
    if (passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir && *pw->pw_dir)
            return pw->pw_dir;
    return "/";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A directory setting of XDG: absolute paths only, as the XDG rules for
// those variables ask.
bool GetXdgVariable(const char* name, std::string& value)
{
    std::string v;
    if (!GetEnv(name, v) || v[0] != '/')
        return false;
    value = v;
    return true;
}

// A line 'XDG_DOCUMENTS_DIR="$HOME/Documents"' of user-dirs.dirs.
bool ReadUserDir(const char* key, std::string& value)
{
    std::string config;
    if (!GetXdgVariable("XDG_CONFIG_HOME", config))
        config = HomeFolder() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string v = line.substr(start + prefix.size());
        if (v.size() < 2 || v.front() != '"')
            continue;
        size_t close = v.find('"', 1);
        if (close == std::string::npos)
            continue;
        v = v.substr(1, close - 1);
        if (v.compare(0, 5, "$HOME") == 0 && (v.size() == 5 || v[5] == '/'))
            v = HomeFolder() + v.substr(5);
        else if (v.empty() || v[0] != '/')
            continue;
        value = v;
        return true;
    }
    return false;
}

std::string UserDir(const char* key, const char* fallbackName)
{
    std::string v;
    if (GetXdgVariable(key, v) || ReadUserDir(key, v))
        return v;
    std::string home = HomeFolder();
    std::string candidate = Trimmed(home) + "/" + fallbackName;
    return IsFolder(candidate) ? candidate : home;
}

bool CreateNative(const std::string& native)
{
    for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        std::string prefix = native.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            RKSysSetLastErrorFromErrno();
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    if (!IsFolder(native)) {
        RKSysSetLastError(ENOTDIR);
        return false;
    }
    return true;
}

std::string AppDataFolder()
{
    std::string v;
    if (GetEnv("RK_FOLDER_APPDATA", v))
        return v;
    if (GetXdgVariable("XDG_DATA_HOME", v))
        return v;
    return Trimmed(HomeFolder()) + "/.local/share";
}

std::string NativeFolder(RKSysSpecialFolder which)
{
    std::string v;
    switch (which) {
    case RKSysSpecialFolder::Documents:
        return GetEnv("RK_FOLDER_DOCUMENTS", v) ? v : UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case RKSysSpecialFolder::Desktop:
        return GetEnv("RK_FOLDER_DESKTOP", v) ? v : UserDir("XDG_DESKTOP_DIR", "Desktop");
    case RKSysSpecialFolder::AppData:
        return AppDataFolder();
    case RKSysSpecialFolder::CommonAppData:
        if (GetEnv("RK_FOLDER_COMMON_APPDATA", v))
            return v;
        // Shared by every user where this user may write; otherwise the
        // user's own, so that what a publication stores is not lost.
        if (access("/var/lib", W_OK) == 0)
            return "/var/lib";
        return AppDataFolder();
    case RKSysSpecialFolder::Windows:
        if (GetEnv("RK_FOLDER_WINDOWS", v))
            return v;
        // Beside the machine's registry store.
        return Trimmed(NativeFolder(RKSysSpecialFolder::CommonAppData)) + "/rkplayer";
    case RKSysSpecialFolder::ProgramFiles:
        return GetEnv("RK_FOLDER_PROGRAM_FILES", v) ? v : "/opt";
    case RKSysSpecialFolder::Fonts:
        return GetEnv("RK_FOLDER_FONTS", v) ? v : "/usr/share/fonts";
    case RKSysSpecialFolder::Temp:
        break;
    }
    return {};
}

} // namespace

bool RKSysGetSpecialFolder(RKSysSpecialFolder which, std::string& path, bool create)
{
    if (which == RKSysSpecialFolder::Temp) {
        std::string temp = RKSysGetTempPath();
        path = Trimmed(temp);
        return true;
    }
    std::string native = Trimmed(NativeFolder(which));
    if (native.empty()) {
        RKSysSetLastError(EINVAL);
        return false;
    }
    if (create && !IsFolder(native) && !CreateNative(native))
        return false;
    path = RKSysNativeToAnsi(native);
    return true;
}
