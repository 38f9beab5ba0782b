#include "platform/RKSysDisplayMode.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysWindow.h"

namespace RKSysDisplayModeState {

std::mutex g_lock;
bool g_changed = false;
RKSysDisplayMode g_current;

RKSysDisplayMode Initial()
{
    RKSysDisplayMode m;
    m.width = RKSysGetScreenWidth();
    m.height = RKSysGetScreenHeight();
    m.bitsPerPixel = RKSysGetScreenBitsPerPixel();
    m.frequency = 60;
    if (!RKSysGetDisplayBackend().IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_DisplayMode d;
        if (SDL_GetDesktopDisplayMode(0, &d) == 0 && d.refresh_rate > 0)
            m.frequency = d.refresh_rate;
    }
    m.fields = RK_DM_BITSPERPEL | RK_DM_PELSWIDTH | RK_DM_PELSHEIGHT | RK_DM_DISPLAYFREQUENCY;
    return m;
}

bool Matches(const RKSysDisplayMode& have, const RKSysDisplayMode& want)
{
    return (!(want.fields & RK_DM_PELSWIDTH) || have.width == want.width) &&
           (!(want.fields & RK_DM_PELSHEIGHT) || have.height == want.height) &&
           (!(want.fields & RK_DM_BITSPERPEL) || have.bitsPerPixel == want.bitsPerPixel) &&
           (!(want.fields & RK_DM_DISPLAYFREQUENCY) || have.frequency == want.frequency);
}

} // namespace RKSysDisplayModeState

std::vector<RKSysDisplayMode> RKSysGetDisplayModes()
{
    std::vector<RKSysDisplayMode> modes;
    const uint32_t all = RK_DM_BITSPERPEL | RK_DM_PELSWIDTH | RK_DM_PELSHEIGHT | RK_DM_DISPLAYFREQUENCY;
    const char* list = std::getenv("RK_DISPLAY_MODES");
    if ((list && *list) || RKSysGetDisplayBackend().IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!list || !*list) {
            modes.push_back(RKSysDisplayModeState::Initial());
            return modes;
        }
        std::string text = list;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(',', start);
            std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            RKSysDisplayMode m;
            if (std::sscanf(item.c_str(), "%dx%dx%d@%d", &m.width, &m.height, &m.bitsPerPixel, &m.frequency) == 4 &&
                m.width > 0 && m.height > 0) {
                m.fields = all;
                modes.push_back(m);
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return modes;
    }
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode d;
        if (SDL_GetDisplayMode(0, i, &d) != 0)
            continue;
        RKSysDisplayMode m;
        m.fields = all;
        m.width = d.w;
        m.height = d.h;
        m.bitsPerPixel = int32_t(SDL_BITSPERPIXEL(d.format)) == 24 && SDL_BYTESPERPIXEL(d.format) == 4
                             ? 32
                             : int32_t(SDL_BITSPERPIXEL(d.format));
        m.frequency = d.refresh_rate;
        modes.push_back(m);
    }
    return modes;
}

bool RKSysGetCurrentDisplayMode(RKSysDisplayMode& mode)
{
    std::lock_guard<std::mutex> hold(RKSysDisplayModeState::g_lock);
    mode = RKSysDisplayModeState::g_changed ? RKSysDisplayModeState::g_current : RKSysDisplayModeState::Initial();
    return true;
}

int32_t RKSysChangeDisplaySettings(const RKSysDisplayMode* mode, uint32_t flags)
{
    if (!mode) {
        std::lock_guard<std::mutex> hold(RKSysDisplayModeState::g_lock);
        if (RKSysDisplayModeState::g_changed)
            RKSysChangeDisplayMode(0, 0, 0);
        RKSysDisplayModeState::g_changed = false;
        return RK_DISP_CHANGE_SUCCESSFUL;
    }
    const RKSysDisplayMode* found = nullptr;
    const std::vector<RKSysDisplayMode> modes = RKSysGetDisplayModes();
    for (const RKSysDisplayMode& m : modes) {
        if (RKSysDisplayModeState::Matches(m, *mode)) {
            found = &m;
            break;
        }
    }
    if (!found)
        return RK_DISP_CHANGE_BADMODE;
    if (flags & RK_CDS_TEST)
        return RK_DISP_CHANGE_SUCCESSFUL;
    RKSysChangeDisplayMode(found->width, found->height, found->bitsPerPixel);
    std::lock_guard<std::mutex> hold(RKSysDisplayModeState::g_lock);
    RKSysDisplayModeState::g_current = *found;
    RKSysDisplayModeState::g_changed = true;
    return RK_DISP_CHANGE_SUCCESSFUL;
}
