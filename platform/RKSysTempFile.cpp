#include "platform/RKSysTempFile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysError.h"

namespace {

std::string NativeTempFolder()
{
    std::string dir;
    if (RKSysGetEnvironmentVariable("TMPDIR", dir) && !dir.empty()) {
        struct stat st;
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            return dir;
        }
    }
    return "/tmp";
}

// The native template "<folder>/<prefix>XXXXXX<suffix>", or an errno value.
int MakeTemplate(RKSysPathArg folder, const char* prefix, const char* suffix, std::string& templ)
{
    std::string native;
    if (folder.IsNull() || folder.View().empty()) {
        native = NativeTempFolder();
    } else {
        if (folder.View().find('\0') != std::string_view::npos)
            return EINVAL;
        if (!RKSysResolvePath(folder, native))
            return RKSysGetLastError();
    }
    std::string name = prefix ? RKSysAnsiToUtf8(prefix) : std::string();
    if (name.find_first_of("/\\") != std::string::npos)
        return EINVAL;
    name += "XXXXXX";
    name += suffix;
    if (name.size() > NAME_MAX)
        return ENAMETOOLONG;
    templ = native == "/" ? "/" + name : native + "/" + name;
    if (templ.size() >= PATH_MAX)
        return ENAMETOOLONG;
    return 0;
}

} // namespace

std::string RKSysGetTempPath()
{
    std::string dir = NativeTempFolder();
    if (dir.back() != '/')
        dir += '/';
    return RKSysNativeToAnsi(dir);
}

bool RKSysCreateTempFile(RKSysPathArg folder, const char* prefix, RKSysFile& file, std::string& path)
{
    std::string templ;
    if (int e = MakeTemplate(folder, prefix, ".tmp", templ))
        return RKSysFail(e);
    // mkostemps makes the name and the file (O_EXCL, 0600) in one step.
    int fd = mkostemps(templ.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return RKSysFail(errno);
    if (!file.Attach(fd, RK_GENERIC_READ | RK_GENERIC_WRITE, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE, templ)) {
        int e = RKSysGetLastError();
        close(fd);
        unlink(templ.c_str());
        return RKSysFail(e);
    }
    path = RKSysNativeToAnsi(templ);
    RKSysSetLastError(0);
    return true;
}

bool RKSysGetTempFileName(RKSysPathArg folder, const char* prefix, std::string& path)
{
    std::string templ;
    if (int e = MakeTemplate(folder, prefix, ".tmp", templ))
        return RKSysFail(e);
    int fd = mkostemps(templ.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return RKSysFail(errno);
    close(fd);
    path = RKSysNativeToAnsi(templ);
    RKSysSetLastError(0);
    return true;
}

bool RKSysCreateTempFolder(RKSysPathArg parent, const char* prefix, std::string& path)
{
    std::string templ;
    if (int e = MakeTemplate(parent, prefix, "", templ))
        return RKSysFail(e);
    if (!mkdtemp(templ.data())) // 0700
        return RKSysFail(errno);
    path = RKSysNativeToAnsi(templ);
    RKSysSetLastError(0);
    return true;
}
