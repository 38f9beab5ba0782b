#include "platform/RKSysMonitor.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysEnvironment.h"

namespace {

std::mutex g_lock;
bool g_chosen = false;
RKSysMonitorBackend g_backend = RKSysMonitorBackend::Headless;
struct HeadlessScreen {
    int32_t width, height, bits;
};
std::vector<HeadlessScreen> g_headless{{1024, 768, 32}};
bool g_sdlVideo = false;
// Why the display asked for did not open.
std::string g_openError;

// A setting that cannot be read keeps the default screen.
void ReadHeadlessSize()
{
    g_headless.assign(1, HeadlessScreen{1024, 768, 32});
    std::string text;
    if (!RKSysGetEnvironmentVariable("RK_SCREEN", text))
        return;
    std::vector<HeadlessScreen> screens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        HeadlessScreen s{};
        if (!RKSysParseScreenMode(part.c_str(), s.width, s.height, s.bits) || screens.size() >= 16)
            return;
        screens.push_back(s);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!screens.empty())
        g_headless = std::move(screens);
}

bool StartSDLVideo()
{
    if (g_sdlVideo)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_openError = SDL_GetError();
        if (g_openError.empty())
            g_openError = "no video driver";
        return false;
    }
    // Without a display SDL falls back to its offscreen driver, where
    // windows are seen by nobody; only a run that names it gets it.
    std::string named;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!(RKSysGetEnvironmentVariable("SDL_VIDEODRIVER", named) && !named.empty()) && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::string display;
        RKSysGetEnvironmentVariable("DISPLAY", display);
        if (display.empty()) {
            g_openError = "DISPLAY is not set";
            return false;
        }
        // An X display is named: asked for by name, its driver says why it
        // did not start, and a start that failed once may not fail again.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const std::string why = SDL_GetError();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        if (!started) {
            g_openError = "no display answered at DISPLAY=" + display + (why.empty() ? "" : ": " + why);
            return false;
        }
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_openError = "the display has no screen";
        return false;
    }
    g_openError.clear();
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
    RKSysGetEnvironmentVariable("RK_DISPLAY", choice);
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
    return Backend() == RKSysMonitorBackend::SDL ? SDL_GetNumVideoDisplays() : static_cast<int>(g_headless.size());
}

bool Bounds(int index, RKSysRect& rect, RKSysRect* work)
{
    if (index < 0 || index >= MonitorCount())
        return false;
    if (Backend() == RKSysMonitorBackend::Headless) {
        // Side by side from the primary at the origin.
        int32_t left = 0;
        for (int i = 0; i < index; ++i)
            left += g_headless[static_cast<size_t>(i)].width;
        const HeadlessScreen& s = g_headless[static_cast<size_t>(index)];
        rect = RKSysRect{left, 0, left + s.width, s.height};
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

std::string RKSysGetDisplayOpenError()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Backend();
    return g_openError;
}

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
    g_openError.clear();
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

bool RKSysParseScreenMode(const char* text, int32_t& width, int32_t& height, int32_t& bitsPerPixel)
{
    if (!text)
        return false;
    std::string t(text);
    size_t first = t.find_first_of("xX");
    size_t second = first == std::string::npos ? std::string::npos : t.find_first_of("xX", first + 1);
    int32_t bits = 32;
    if (second != std::string::npos) {
        std::string_view b(t.data() + second + 1, t.size() - second - 1);
        auto [end, err] = std::from_chars(b.data(), b.data() + b.size(), bits);
        if (err != std::errc() || end != b.data() + b.size() || (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
            return false;
        t.resize(second);
    }
    int32_t w, h;
    if (!RKSysParseScreenSize(t.c_str(), w, h))
        return false;
    width = w;
    height = h;
    bitsPerPixel = bits;
    return true;
}

namespace {

int64_t DistanceTo(const RKSysRect& r, int32_t x, int32_t y)
{
    int64_t dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
    int64_t dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

} // namespace

RKSysMonitorHandle RKSysMonitorFromPoint(int32_t x, int32_t y)
{
    RKSysMonitorHandle best = nullptr;
    int64_t bestDistance = INT64_MAX;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle m, const RKSysRect& r) {
        int64_t d = DistanceTo(r, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = m;
        }
        return d != 0;
    });
    return best;
}

RKSysMonitorHandle RKSysMonitorFromRect(const RKSysRect& rect)
{
    RKSysMonitorHandle best = nullptr;
    int64_t bestArea = 0;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle m, const RKSysRect& r) {
        int64_t w = std::min(r.right, rect.right) - static_cast<int64_t>(std::max(r.left, rect.left));
        int64_t h = std::min(r.bottom, rect.bottom) - static_cast<int64_t>(std::max(r.top, rect.top));
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = m;
        }
        return true;
    });
    return best ? best : RKSysMonitorFromPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

int32_t RKSysGetScreenBitsPerPixel()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (Backend() == RKSysMonitorBackend::Headless)
        return g_headless.front().bits;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 32;
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits == 24 ? 32 : bits;
}
