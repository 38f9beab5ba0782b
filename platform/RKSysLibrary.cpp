#include "platform/RKSysLibrary.h"

#include <dlfcn.h>

#include "platform/RKSysPath.h"

namespace {
thread_local std::string t_error;
}

void* RKSysLoadLibrary(const char* path)
{
    t_error.clear();
    if (!path || !*path) {
        t_error = "no library name";
        return nullptr;
    }
    std::string native;
    if (!RKSysResolvePath(path, native))
        native = path;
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
