#include "platform/RKSysMonitor.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <mutex>
#include <string>

#include "platform/RKSysEnvironment.h"

namespace {

std::mutex g_lock;
bool g_chosen = false;
RKSysMonitorBackend g_backend = RKSysMonitorBackend::Headless;
int32_t g_headlessWidth = 1024;
int32_t g_headlessHeight = 768;
bool g_sdlVideo = false;

void ReadHeadlessSize()
{
    g_headlessWidth = 1024;
    g_headlessHeight = 768;
    std::string text;
    if (RKSysGetEnvironmentVariable("RK_HEADLESS_SCREEN", text))
        RKSysParseScreenSize(text.c_str(), g_headlessWidth, g_headlessHeight);
}

bool StartSDLVideo()
{
    if (g_sdlVideo)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g_sdlVideo = true;
    return true;
}

// Called with the lock held.
RKSysMonitorBackend Backend()
{
    if (g_chosen)
        return g_backend;
    g_chosen = true;
    ReadHeadlessSize();
    std::string choice, testMode;
    RKSysGetEnvironmentVariable("RK_DISPLAY_BACKEND", choice);
    bool wantSDL = choice == "sdl" || (choice != "headless" && !RKSysGetEnvironmentVariable("RK_TEST_MODE", testMode));
    g_backend = wantSDL && StartSDLVideo() ? RKSysMonitorBackend::SDL : RKSysMonitorBackend::Headless;
    return g_backend;
}

RKSysMonitorHandle HandleOf(int index)
{
    return reinterpret_cast<RKSysMonitorHandle>(static_cast<uintptr_t>(index) + 1);
}

int IndexOf(RKSysMonitorHandle monitor)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
}

std::string DeviceNameOf(int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "\\\\.\\DISPLAY%d", index + 1);
    return name;
}

RKSysRect ToRect(const SDL_Rect& r)
{
    return RKSysRect{r.x, r.y, r.x + r.w, r.y + r.h};
}

int MonitorCount()
{
    return Backend() == RKSysMonitorBackend::SDL ? SDL_GetNumVideoDisplays() : 1;
}

bool Bounds(int index, RKSysRect& rect, RKSysRect* work)
{
    if (index < 0 || index >= MonitorCount())
        return false;
    if (Backend() == RKSysMonitorBackend::Headless) {
        rect = RKSysRect{0, 0, g_headlessWidth, g_headlessHeight};
        if (work)
            *work = rect;
        return true;
    }
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0)
        return false;
    rect = ToRect(r);
    if (work) {
        SDL_Rect u;
        *work = SDL_GetDisplayUsableBounds(index, &u) == 0 ? ToRect(u) : rect;
    }
    return true;
}

} // namespace

RKSysMonitorBackend RKSysGetMonitorBackend()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return Backend();
}

void RKSysSetMonitorBackend(RKSysMonitorBackend backend)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_chosen = true;
    ReadHeadlessSize();
    g_backend = backend == RKSysMonitorBackend::SDL && StartSDLVideo() ? RKSysMonitorBackend::SDL
                                                                        : RKSysMonitorBackend::Headless;
}

bool RKSysEnumDisplayMonitors(const std::function<bool(RKSysMonitorHandle, const RKSysRect&)>& each)
{
    int count;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        count = MonitorCount();
    }
    bool any = false;
    for (int i = 0; i < count; ++i) {
        RKSysRect rect;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (!Bounds(i, rect, nullptr))
                continue;
        }
        any = true;
        if (each && !each(HandleOf(i), rect))
            break;
    }
    return any;
}

bool RKSysGetMonitorInfo(RKSysMonitorHandle monitor, RKSysMonitorInfo& info)
{
    std::lock_guard<std::mutex> guard(g_lock);
    int index = IndexOf(monitor);
    if (!Bounds(index, info.monitor, &info.work))
        return false;
    info.flags = index == 0 ? uint32_t(RK_MONITORINFOF_PRIMARY) : 0u;
    info.deviceName = DeviceNameOf(index);
    return true;
}

bool RKSysEnumDisplayDevices(uint32_t index, RKSysDisplayDevice& device)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (index >= static_cast<uint32_t>(MonitorCount()))
        return false;
    device.deviceName = DeviceNameOf(static_cast<int>(index));
    if (Backend() == RKSysMonitorBackend::SDL) {
        const char* name = SDL_GetDisplayName(static_cast<int>(index));
        device.deviceString = name ? name : "";
    } else {
        device.deviceString = "Headless Display";
    }
    device.stateFlags = RK_DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? uint32_t(RK_DISPLAY_DEVICE_PRIMARY_DEVICE) : 0u);
    return true;
}

int32_t RKSysGetScreenWidth()
{
    std::lock_guard<std::mutex> guard(g_lock);
    RKSysRect r{};
    return Bounds(0, r, nullptr) ? r.right - r.left : 0;
}

int32_t RKSysGetScreenHeight()
{
    std::lock_guard<std::mutex> guard(g_lock);
    RKSysRect r{};
    return Bounds(0, r, nullptr) ? r.bottom - r.top : 0;
}

bool RKSysParseScreenSize(const char* text, int32_t& width, int32_t& height)
{
    if (!text)
        return false;
    std::string_view t(text);
    size_t x = t.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    int32_t w = 0, h = 0;
    auto [wEnd, wError] = std::from_chars(t.data(), t.data() + x, w);
    auto [hEnd, hError] = std::from_chars(t.data() + x + 1, t.data() + t.size(), h);
    if (wError != std::errc() || hError != std::errc() || wEnd != t.data() + x || hEnd != t.data() + t.size())
        return false;
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    width = w;
    height = h;
    return true;
}
