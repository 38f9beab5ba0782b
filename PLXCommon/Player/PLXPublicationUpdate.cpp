#include "PLXCommon/Player/PLXPublicationUpdate.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysShell.h"

namespace PLXPublicationUpdateState {

bool g_restart = false;
std::string g_folder;
std::vector<std::string> g_failed;
// What this run copied again at its start and could not.
std::vector<std::string> g_failedAgain;

constexpr uint32_t kSkipped = RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_HIDDEN | RK_FILE_ATTRIBUTE_READONLY |
                              RK_FILE_ATTRIBUTE_SYSTEM | RK_FILE_ATTRIBUTE_TEMPORARY |
                              RK_FILE_ATTRIBUTE_REPARSE_POINT;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A device or a pipe would block the copy, or never end it.
bool IsRegularFile(const std::string& path)
{
    std::string native;
    struct stat st;
    return RKSysResolvePath(path.c_str(), native) && lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CanRead(const std::string& path)
{
    std::string native;
    if (!RKSysResolvePath(path.c_str(), native))
        return false;
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return file;
}

std::string NameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace PLXPublicationUpdateState

std::vector<std::string> PLXPublicationUpdate::ListCandidates(const std::string& folder)
{
    using namespace PLXPublicationUpdateState;
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    RKSysFileFind find;
    RKSysFindData data;
    for (bool found = find.First(Join(folder, "*.*").c_str(), data); found; found = find.Next(data)) {
        if ((data.attributes & kSkipped) || data.name.find('\n') != std::string::npos)
            continue;
        if (IsRegularFile(Join(folder, data.name)))
            names.push_back(data.name);
    }
    find.Close();
    std::sort(names.begin(), names.end());
    return names;
}

bool PLXPublicationUpdate::NeedsCopy(const std::string& source, const std::string& installed)
{
    if (!PLXPublicationUpdateState::CanRead(installed))
        return true;
    RKSysFileInfo from, to;
    if (!RKSysGetFileInfo(source.c_str(), from))
        return false;
    return !RKSysGetFileInfo(installed.c_str(), to) || to.lastWriteTime < from.lastWriteTime;
}

std::string PLXPublicationUpdate::Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || PLXPublicationUpdateState::IsSeparator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}

std::vector<std::string> PLXPublicationUpdate::CopyInto(const std::vector<std::string>& sources,
                                                         const std::string& folder, size_t& copied)
{
    using namespace PLXPublicationUpdateState;
    std::vector<std::string> failed;
    copied = 0;
    for (const std::string& source : sources) {
        const std::string name = NameOf(source);
        const std::string target = Join(folder, name);
        // The copy goes in under a fresh name and is renamed into place
        // (RKSysCopyFile), so the installed file is whole either way.
        const bool ok = !name.empty() && name != "." && name != ".." && !RKSysIsOwnProgram(target.c_str()) &&
                        IsRegularFile(source) && RKSysCopyFile(source.c_str(), target.c_str(), false);
        if (ok)
            ++copied;
        else
            failed.push_back(source);
    }
    return failed;
}

void PLXPublicationUpdate::RequestRestart(const std::string& folder, const std::vector<std::string>& failed)
{
    using namespace PLXPublicationUpdateState;
    // A second update in the same run adds its failures to the first's.
    if (g_folder != folder)
        g_failed.clear();
    g_restart = true;
    g_folder = folder;
    for (const std::string& f : failed)
        if (std::find(g_failed.begin(), g_failed.end(), f) == g_failed.end())
            g_failed.push_back(f);
}

bool PLXPublicationUpdate::IsRestartRequested()
{
    return PLXPublicationUpdateState::g_restart;
}

void PLXPublicationUpdate::CancelRestart()
{
    using namespace PLXPublicationUpdateState;
    g_restart = false;
    g_folder.clear();
    g_failed.clear();
    g_failedAgain.clear();
}

bool PLXPublicationUpdate::WouldRepeat(size_t copied, const std::vector<std::string>& failed)
{
    using namespace PLXPublicationUpdateState;
    if (copied != 0 || failed.empty())
        return false;
    for (const std::string& f : failed)
        if (std::find(g_failedAgain.begin(), g_failedAgain.end(), f) == g_failedAgain.end())
            return false;
    return true;
}

std::string PLXPublicationUpdate::RetryText(const std::string& folder, const std::vector<std::string>& failed)
{
    std::string text = folder;
    for (const std::string& f : failed)
        if (f.find('\n') == std::string::npos && !f.empty())
            text += "\n" + f;
    return text;
}

std::string PLXPublicationUpdate::PendingRetryText()
{
    using namespace PLXPublicationUpdateState;
    return RetryText(g_folder, g_failed);
}

bool PLXPublicationUpdate::ParseRetryText(const std::string& text, std::string& folder,
                                          std::vector<std::string>& sources)
{
    folder.clear();
    sources.clear();
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (first)
            folder = line;
        else if (!line.empty())
            sources.push_back(line);
        first = false;
        start = end + 1;
    }
    return !folder.empty() && folder.find('\0') == std::string::npos;
}

size_t PLXPublicationUpdate::RetryPendingCopies()
{
    using namespace PLXPublicationUpdateState;
    std::string text;
    if (!RKSysGetEnvironmentVariable(kRetrySetting, text))
        return 0;
    // Programs this run starts never see it.
    RKSysSetEnvironmentVariable(kRetrySetting, nullptr);
    std::string folder;
    std::vector<std::string> sources;
    if (!ParseRetryText(text, folder, sources) || !RKSysIsFolder(folder.c_str()))
        return 0;
    size_t copied = 0;
    g_failedAgain = CopyInto(sources, folder, copied);
    return copied;
}

bool PLXPublicationUpdate::Restart(const std::vector<std::string>& arguments)
{
    using namespace PLXPublicationUpdateState;
    if (!g_restart)
        return false;
    const std::string text = PendingRetryText();
    if (g_failed.empty() || !RKSysSetEnvironmentVariable(kRetrySetting, text.c_str()))
        RKSysSetEnvironmentVariable(kRetrySetting, nullptr);
    return RKSysRunSelfAgain(arguments);
}
