#include "platform/RKSysX11.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <mutex>

#include "platform/RKSysDisplayBackend.h"

namespace RKSysX11Detail {

struct Connection {
    Display* display = nullptr;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

} // namespace RKSysX11Detail

_XDisplay* RKSysX11Display()
{
    if (RKSysGetDisplayBackend().IsHeadless())
        return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return nullptr;
    static RKSysX11Detail::Connection connection;
    static std::once_flag opened;
    std::call_once(opened, [] { connection.display = XOpenDisplay(nullptr); });
    return connection.display;
}
