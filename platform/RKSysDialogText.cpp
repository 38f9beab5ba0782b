#include "platform/RKSysDialogText.h"

#include <mutex>

namespace {
std::mutex g_lock;
RKSysDialogTextHandler& Handler()
{
    static RKSysDialogTextHandler handler;
    return handler;
}
}

int RKSysGetDialogItemText(void* dialog, int32_t controlId, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    RKSysDialogTextHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        handler = Handler();
    }
    if (!handler)
        return 0;
    int n = handler(dialog, controlId, buffer, capacity);
    if (n < 0)
        n = 0;
    if (n > capacity - 1)
        n = capacity - 1;
    buffer[n] = 0;
    return n;
}

void RKSysSetDialogTextHandler(RKSysDialogTextHandler handler)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Handler() = std::move(handler);
}
