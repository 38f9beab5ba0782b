#include "platform/lazy/RKSysLazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

[[noreturn]] void Fail(const char* what, const RKSysLazyLibrary& library, const char* name)
{
    const char* why = dlerror();
    std::fprintf(stderr, "%s %s%s%s could not be loaded: %s\n", what, library.soname, name ? " function " : "",
                 name ? name : "", why ? why : "not found");
    std::abort();
}

// Global, as the loader would have made it at start-up: plug-ins the
// library itself opens may rely on that. Called with the lock held.
void Open(RKSysLazyLibrary& library)
{
    if (!library.handle) {
        library.handle = dlopen(library.soname, RTLD_LAZY | RTLD_GLOBAL);
        if (!library.handle)
            Fail("the library", library, nullptr);
    }
    dlerror();
}
} // namespace

extern "C" void* RKSysLazyResolve(RKSysLazyLibrary* library, uint32_t index)
{
    std::lock_guard<std::mutex> hold(Lock());
    if (index >= library->count)
        Fail("the library", *library, "(out of range)");
    if (void* known = __atomic_load_n(&library->slots[index], __ATOMIC_ACQUIRE))
        return known;
    Open(*library);
    void* address = dlsym(library->handle, library->names[index]);
    if (!address)
        Fail("the library", *library, library->names[index]);
    __atomic_store_n(&library->slots[index], address, __ATOMIC_RELEASE);
    return address;
}

extern "C" bool RKSysLazyLibraryIsOpen(const RKSysLazyLibrary* library)
{
    std::lock_guard<std::mutex> hold(Lock());
    return library->handle != nullptr;
}

extern "C" void* RKSysLazyDataAddress(RKSysLazyLibrary* library, const char* name)
{
    std::lock_guard<std::mutex> hold(Lock());
    Open(*library);
    void* address = dlsym(library->handle, name);
    if (!address)
        Fail("the library", *library, name);
    return address;
}
