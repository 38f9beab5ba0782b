#include "platform/RKSysLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/RKSysPath.h"

namespace {
thread_local std::string t_error;

// The folder of the running program, native; empty when unknown.
std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}

void* RKSysLoadLibrary(const char* path)
{
    t_error.clear();
    if (!path || !*path) {
        t_error = "no library name";
        return nullptr;
    }
    std::string native;
    std::string_view name(path);
    if (name.find_first_of("\\/") == std::string_view::npos && !(name.size() >= 2 && name[1] == ':')) {
        // A bare name beside the program; otherwise left to the system's
        // search, which a name without a slash gets from dlopen.
        std::string folder = ProgramFolder();
        if (folder.empty() || !RKSysResolvePathUnder(folder, name, native) || !IsFile(native))
            native = path;
    } else if (!RKSysResolvePath(path, native)) {
        native = path;
    } else if (native.find('/') == std::string::npos) {
        native.insert(0, "./"); // ".\\x.so" names the current directory's file: keep it a path
    }
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        t_error = e ? e : "cannot load library";
    }
    return handle;
}

void* RKSysGetProcAddress(void* library, const char* name)
{
    t_error.clear();
    if (!library || !name)
        return nullptr;
    dlerror();
    void* sym = dlsym(library, name);
    if (!sym) {
        const char* e = dlerror();
        t_error = e ? e : "symbol not found";
    }
    return sym;
}

void RKSysFreeLibrary(void* library)
{
    if (library)
        dlclose(library);
}

std::string RKSysGetLibraryError()
{
    return t_error;
}
