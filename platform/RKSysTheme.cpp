#include "platform/RKSysTheme.h"

#include <mutex>

namespace {

std::mutex g_lock;
const RKSysThemeFunctions* g_provider = nullptr;
uint32_t g_commonControls = 6; // the layer's own controls stand in for version 6
int g_loads = 0;

} // namespace

uint32_t RKSysGetCommonControlsVersion()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_commonControls;
}

bool RKSysLoadThemeLibrary(RKSysThemeFunctions& functions)
{
    std::lock_guard<std::mutex> guard(g_lock);
    functions = RKSysThemeFunctions{};
    if (!g_provider)
        return false;
    functions = *g_provider;
    ++g_loads;
    return true;
}

void RKSysUnloadThemeLibrary()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_loads > 0)
        --g_loads;
}

void RKSysSetThemeProvider(const RKSysThemeFunctions* provider, uint32_t commonControlsVersion)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_provider = provider;
    g_commonControls = provider ? commonControlsVersion : 6;
}
