#include "PLXCommon/Files/PLXFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/RKSysDebug.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysSpecialFolder.h"
#include "platform/RKSysTempFile.h"
#include "platform/RKSysWindow.h"

namespace {

struct PLXFileAccessState {
    std::mutex lock;
    std::string publicationFolder;
    std::map<std::string, bool> answers;
};

PLXFileAccessState& AccessState()
{
    static PLXFileAccessState state;
    return state;
}

std::string AccessRealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::string();
    return buffer;
}

// The canonical form of a folder that exists; empty otherwise.
std::string AccessCanonicalFolder(const std::string& ansiFolder)
{
    if (ansiFolder.empty())
        return std::string();
    std::string native;
    if (!RKSysResolvePath(ansiFolder.c_str(), native))
        return std::string();
    std::string real = AccessRealPath(native);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return real;
}

bool AccessEndsWithSeparator(const char* path)
{
    size_t n = std::char_traits<char>::length(path);
    return n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\');
}

} // namespace

void PLXFileAccess::SetPublicationFolder(const char* folder)
{
    PLXFileAccessState& state = AccessState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.publicationFolder = folder ? folder : "";
}

std::string PLXFileAccess::GetPlayerDataFolder()
{
    std::string appData;
    if (!RKSysGetSpecialFolder(RKSysSpecialFolder::AppData, appData) || appData.empty())
        return std::string();
    return appData + "/rkplayer";
}

bool PLXFileAccess::Canonicalize(const char* path, std::string& canonical)
{
    canonical.clear();
    if (!path || !*path || AccessEndsWithSeparator(path))
        return false;
    std::string native;
    if (!RKSysResolvePath(path, native) || native.empty())
        return false;
    if (native[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        native = std::string(cwd) + "/" + native;
    }
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    size_t slash = native.rfind('/');
    std::string last = native.substr(slash + 1);
    if (last.empty() || last == "." || last == "..")
        return false;
    // The nearest folder on the way that exists is made canonical (links
    // followed); the names after it do not exist yet, so hold no link.
    std::string existing = slash == 0 ? std::string("/") : native.substr(0, slash);
    std::string missing;
    struct stat st;
    while (::lstat(existing.c_str(), &st) != 0) {
        size_t cut = existing.rfind('/');
        if (cut == std::string::npos)
            return false;
        missing = existing.substr(cut) + missing;
        existing = cut == 0 ? std::string("/") : existing.substr(0, cut);
    }
    std::string real = AccessRealPath(existing);
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false; // a dangling link or a file where a folder should be
    if (real == "/")
        real.clear();
    std::string result = real + missing + "/" + last;
    if (missing.empty() && ::lstat(result.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return false;
    canonical = std::move(result);
    return true;
}

bool PLXFileAccess::IsBelow(const std::string& canonical, const std::string& folder)
{
    if (folder.empty() || canonical.size() < folder.size() || canonical.compare(0, folder.size(), folder) != 0)
        return false;
    if (folder == "/")
        return true;
    return canonical.size() == folder.size() || canonical[folder.size()] == '/';
}

std::vector<std::string> PLXFileAccess::GetAllowedFolders()
{
    std::string publication;
    {
        PLXFileAccessState& state = AccessState();
        std::lock_guard<std::mutex> guard(state.lock);
        publication = state.publicationFolder;
    }
    std::vector<std::string> folders;
    for (const std::string& folder : {publication, RKSysGetTempPath(), GetPlayerDataFolder()}) {
        std::string canonical = AccessCanonicalFolder(folder);
        if (!canonical.empty())
            folders.push_back(canonical);
    }
    return folders;
}

std::string PLXFileAccess::QuestionText(const std::string& nativePath)
{
    return "This publication wants to write to the file\n" + RKSysNativeToAnsi(nativePath) +
           "\noutside its own folders.\n\nAllow it?";
}

bool PLXFileAccess::MayWrite(const char* path, RKSysHWND owner, std::string* nativePath)
{
    return MayWrite(path, owner, nativePath, GetAllowedFolders());
}

bool PLXFileAccess::MayWrite(const char* path, RKSysHWND owner, std::string* nativePath,
                             const std::vector<std::string>& allowedFolders)
{
    if (nativePath)
        nativePath->clear();
    std::string canonical;
    if (!Canonicalize(path, canonical))
        return false;
    bool allowed = false;
    for (const std::string& folder : allowedFolders)
        if (IsBelow(canonical, folder))
            allowed = true;
    if (!allowed) {
        PLXFileAccessState& state = AccessState();
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            auto it = state.answers.find(canonical);
            if (it != state.answers.end()) {
                known = true;
                allowed = it->second;
            }
        }
        if (!known) {
            const std::string text = QuestionText(canonical);
            const uint32_t flags = RK_MB_YESNO | RK_MB_ICONQUESTION | RKSysMessageBoxWindow::MB_DEFBUTTON2;
            int answer = owner && RKSysIsWindow(owner)
                             ? RKSysMessageBoxWindow::Show(owner, text.c_str(), "File access", flags)
                             : RKSysMessageBox(text.c_str(), "File access", flags);
            allowed = answer == RK_IDYES;
            std::lock_guard<std::mutex> guard(state.lock);
            state.answers.emplace(canonical, allowed);
        }
    }
    if (allowed && nativePath)
        *nativePath = canonical;
    return allowed;
}

int PLXFileAccess::OpenNoFollow(const std::string& nativePath, int flags, uint32_t mode)
{
    if (nativePath.empty())
        return -1;
    return ::open(nativePath.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

void PLXFileAccess::ForgetAnswers()
{
    PLXFileAccessState& state = AccessState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.clear();
}
