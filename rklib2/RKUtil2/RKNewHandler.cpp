// The allocation-failure handler. The standard new-handler is not told the
// size asked for, so the global allocation functions are replaced here; they
// are linked into every program that installs the handler (the installer
// lives in this file), and behave as the standard ones until it is called.
#include <atomic>
#include <cstdlib>
#include <new>

#include "rklib2/RKUtil2/RKException.h"

namespace {
std::atomic<bool> g_installed{false};

void* Allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        if (g_installed.load(std::memory_order_relaxed))
            throw RKNewFailException(size);
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
}

void RKInstallNewHandler()
{
    g_installed.store(true);
}

bool RKIsNewHandlerInstalled()
{
    return g_installed.load();
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

// The no-throw forms too: memory from any form is released by the delete
// below, so every form must come from the same allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
