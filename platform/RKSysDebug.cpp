#include "platform/RKSysDebug.h"
#include "platform/RKSysLibrary.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::atomic<int> g_tracing{-1}; // -1: not yet read from the environment
std::mutex g_boxLock;
RKSysMessageBoxHandler& BoxHandler()
{
    static RKSysMessageBoxHandler handler;
    return handler;
}

void WriteAll(int fd, const char* text, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}
}

bool RKSysIsTracing()
{
    int t = g_tracing.load(std::memory_order_relaxed);
    if (t < 0) {
        const char* e = std::getenv("RK_TRACE");
        t = (e && *e && std::strcmp(e, "0") != 0) ? 1 : 0;
        g_tracing.store(t);
    }
    return t == 1;
}

void RKSysSetTracing(bool on)
{
    g_tracing.store(on ? 1 : 0);
}

void RKSysOutputDebugString(const char* text)
{
    if (!text || !RKSysIsTracing())
        return;
    WriteAll(2, text, std::strlen(text));
}

int RKSysMessageBox(const char* text, const char* caption, uint32_t flags)
{
    RKSysMessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        handler = BoxHandler();
    }
    if (handler)
        return handler(text ? text : "", caption ? caption : "", flags);
    std::string line = caption ? caption : "";
    line += ": ";
    line += text ? text : "";
    line += "\n";
    WriteAll(2, line.data(), line.size());
    switch (flags & 0x0F) {
    case RK_MB_YESNO:
        return (flags & 0x100) ? RK_IDNO : RK_IDYES; // the second button when it is the default
    case RK_MB_OKCANCEL:
        return (flags & 0x100) ? RK_IDCANCEL : RK_IDOK;
    default:
        return RK_IDOK;
    }
}

void RKSysSetMessageBoxHandler(RKSysMessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    BoxHandler() = std::move(handler);
}

int RKSysMessageBoxA(uint32_t, const char* text, const char* caption, uint32_t flags)
{
    return RKSysMessageBox(text ? text : "", caption ? caption : "", flags);
}

void RKSysRegisterMessageBoxLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterBuiltinLibrary("User32", "MessageBoxA",
                                    reinterpret_cast<void*>(static_cast<RKSysMessageBoxAProc>(RKSysMessageBoxA)));
        RKSysRegisterBuiltinSignature("User32", "MessageBoxA", "slong(hwnd,string,string,ulong)");
    });
}
