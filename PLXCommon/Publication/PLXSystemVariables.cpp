#include "PLXCommon/Publication/PLXSystemVariables.h"

#include <locale.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "platform/RKSysDrive.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysSoundProbe.h"
#include "platform/RKSysSpecialFolder.h"
#include "platform/RKSysTimeZone.h"

namespace PLXSystemVariablesDetail {

std::string Folder(RKSysSpecialFolder which)
{
    std::string path;
    if (!RKSysGetSpecialFolder(which, path))
        return std::string();
    return PLXSystemVariables::WithSeparator(path);
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace PLXSystemVariablesDetail

using namespace PLXSystemVariablesDetail;

std::string PLXSystemVariables::WithSeparator(const std::string& folder)
{
    if (folder.empty())
        return folder;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder : folder + "/";
}

std::string PLXSystemVariables::GetWindowsFolder()
{
    return Folder(RKSysSpecialFolder::Windows);
}

std::string PLXSystemVariables::GetSystemFolder()
{
    return SystemFolderIn(GetWindowsFolder());
}

std::string PLXSystemVariables::SystemFolderIn(const std::string& windows)
{
    return windows.empty() ? windows : windows + "system/";
}

std::string PLXSystemVariables::GetDocumentsFolder()
{
    return Folder(RKSysSpecialFolder::Documents);
}

std::string PLXSystemVariables::GetProgramsFolder()
{
    return Folder(RKSysSpecialFolder::ProgramFiles);
}

std::string PLXSystemVariables::GetProgramDataFolder()
{
    std::string data = Folder(RKSysSpecialFolder::CommonAppData);
    return data.size() < 2 ? GetProgramsFolder() : data;
}

std::string PLXSystemVariables::GetUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::string();
    return found->pw_name;
}

std::string PLXSystemVariables::GetCDDrive()
{
    for (const RKSysDriveInfo& d : RKSysGetDrives())
        if (d.type == RK_DRIVE_CDROM)
            return std::string(1, d.letter) + ":";
    return std::string();
}

std::string PLXSystemVariables::GetTempFolder()
{
    std::string value;
    for (const char* name : {"TEMP", "TMP", "TMPDIR"})
        if (RKSysGetEnvironmentVariable(name, value) && !value.empty())
            return WithSeparator(value);
    return std::string();
}

int32_t PLXSystemVariables::GetColourDepth()
{
    return RKSysGetScreenBitsPerPixel();
}

int32_t PLXSystemVariables::GetScreenWidth()
{
    return RKSysGetScreenWidth();
}

int32_t PLXSystemVariables::GetScreenHeight()
{
    return RKSysGetScreenHeight();
}

bool PLXSystemVariables::HasSound()
{
    return RKSysProbeWaveOutput();
}

int64_t PLXSystemVariables::GetCalendarTime()
{
    int64_t seconds = 0;
    int32_t milliseconds = 0;
    RKSysGetSystemTimeSince1970(seconds, milliseconds);
    return seconds;
}

std::string PLXSystemVariables::FormatStandardTime(int64_t seconds)
{
    const time_t t = time_t(seconds);
    // ctime_r writes at most 26 bytes; it answers null for years it cannot show.
    char text[64] = {};
    if (!ctime_r(&t, text))
        return std::string();
    return std::string(text);
}

std::string PLXSystemVariables::FormatFullDate(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return std::string();
    char text[128];
    const size_t n = strftime_l(text, sizeof text, "%d %B %Y", &local, CLocale());
    return std::string(text, n);
}
