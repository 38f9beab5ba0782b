#ifndef RKSYSLAZYLIBRARY_H
#define RKSYSLAZYLIBRARY_H
// A shared library opened on the first call of one of its functions rather
// than by the loader at start-up (stubs made by make_lazy_library.py).
#include <cstdint>

extern "C" {
struct RKSysLazyLibrary {
    const char* soname;
    const char* const* names;
    void** slots; // one per name: its address once looked up
    uint32_t count;
    void* handle;
};

// Opens the library if it is not yet open and returns the address of its
// function `names[index]`, kept in its slot. A library or function that is
// missing ends the program with a message naming it: the program was built
// against it and cannot go on without it.
void* RKSysLazyResolve(RKSysLazyLibrary* library, uint32_t index);

// The address of a variable the library exports (stubs cover functions
// only); opens the library, and fails as RKSysLazyResolve does.
void* RKSysLazyDataAddress(RKSysLazyLibrary* library, const char* name);

// Whether the library has been opened yet (for tests: the stubs' table of
// a library NAME is rk_lazy_NAME_library).
bool RKSysLazyLibraryIsOpen(const RKSysLazyLibrary* library);
}

#endif
