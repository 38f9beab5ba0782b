#include "platform/RKSysShell.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/RKSysError.h"
#include "platform/RKSysPath.h"

extern char** environ;

namespace RKSysShellSpawn {

// Starts argv[0] (searched on PATH when it has no slash) in the folder.
bool Spawn(const std::vector<std::string>& args, const std::string& folder, pid_t& pid)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int rc = args[0].find('/') == std::string::npos
                       ? posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        RKSysSetLastError(rc);
        return false;
    }
    return true;
}

// Reaps the child in the background so that none is left a zombie.
void ReapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool HasScheme(const char* text)
{
    // "scheme:" of two or more characters (one letter is a drive).
    const char* p = text;
    if (!std::isalpha(static_cast<unsigned char>(*p)))
        return false;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.')
        ++p;
    return *p == ':' && p - text >= 2;
}

} // namespace RKSysShellSpawn

bool RKSysIsWindowsProgram(const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || std::strpbrk(dot, "/\\"))
        return false;
    for (const char* ext : {".exe", ".com", ".bat", ".scr"})
        if (strcasecmp(dot, ext) == 0)
            return true;
    return false;
}

std::vector<std::string> RKSysSplitCommandLine(const char* parameters)
{
    std::vector<std::string> out;
    const char* p = parameters ? parameters : "";
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        out.push_back(arg);
    }
    return out;
}

namespace RKSysShellSpawn {

// xdg-open with one argument, started in the folder (empty: ours).
bool OpenWithOpener(const std::string& argument, const std::string& folder)
{
    pid_t pid = 0;
    if (!Spawn({"xdg-open", argument}, folder, pid))
        return false;
    // xdg-open hands over and ends at once; a failure shows in its status.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ReapLater(pid);
    return true;
}

} // namespace RKSysShellSpawn

bool RKSysIsOpenableLink(const char* target)
{
    if (!target || !*target)
        return false;
    if (!RKSysShellSpawn::HasScheme(target))
        return true;
    const size_t length = std::strcspn(target, ":");
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file"})
        if (std::strlen(scheme) == length && strncasecmp(target, scheme, length) == 0)
            return true;
    return false;
}

bool RKSysShellOpen(const char* target)
{
    if (!RKSysIsOpenableLink(target))
        return false;
    std::string argument = target;
    if (!RKSysShellSpawn::HasScheme(target)) {
        std::string native;
        if (RKSysResolvePath(target, native))
            argument = native;
    }
    return RKSysShellSpawn::OpenWithOpener(argument, std::string());
}

bool RKSysRunProgram(const char* path, const char* parameters, const char* workingFolder)
{
    if (!path || !*path || RKSysIsWindowsProgram(path)) {
        RKSysSetLastError(ENOEXEC);
        return false;
    }
    std::string native, folder;
    if (!RKSysResolvePath(path, native))
        return false;
    if (workingFolder && *workingFolder && !RKSysResolvePath(workingFolder, folder))
        return false;
    if (!native.empty() && native[0] != '/' && !folder.empty())
        native = folder + "/" + native;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        RKSysSetLastError(ENOENT);
        return false;
    }
    // A document or a folder opens in the program the desktop gives it.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && access(native.c_str(), X_OK) != 0))
        return RKSysShellSpawn::OpenWithOpener(native, folder);
    if (!S_ISREG(st.st_mode)) {
        RKSysSetLastError(ENOEXEC);
        return false;
    }
    std::vector<std::string> args{native};
    for (std::string& a : RKSysSplitCommandLine(parameters))
        args.push_back(std::move(a));
    pid_t pid = 0;
    if (!RKSysShellSpawn::Spawn(args, folder, pid))
        return false;
    RKSysShellSpawn::ReapLater(pid);
    return true;
}

namespace RKSysShellSelf {

constexpr const char* kOwnProgram = "/proc/self/exe";

} // namespace RKSysShellSelf

bool RKSysIsOwnProgram(const char* path)
{
    std::string native;
    if (!path || !*path || !RKSysResolvePath(path, native))
        return false;
    struct stat file, own;
    return stat(native.c_str(), &file) == 0 && stat(RKSysShellSelf::kOwnProgram, &own) == 0 &&
           file.st_dev == own.st_dev && file.st_ino == own.st_ino;
}

bool RKSysRunSelfAgain(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        RKSysSetLastError(EINVAL);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    // Whatever this run had open (windows' sockets, sound devices, files)
    // is not the next run's.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 1024; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The magic link names the file this process was started from, even
    // when its name was replaced since: a file put in its place never runs.
    execv(RKSysShellSelf::kOwnProgram, argv.data());
    RKSysSetLastError(errno);
    return false;
}
