#include "platform/RKSysClipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysThread.h"

namespace RKSysClipboardImpl {

std::mutex g_lock;
std::map<uint32_t, RKSysHGLOBAL> g_data;
std::map<std::string, uint32_t> g_names;
uint32_t g_openThread = 0;
uint32_t g_nextFormat = 0xC000;
constexpr size_t kMaxText = 16u << 20;

bool OpenedHere()
{
    return g_openThread != 0 && g_openThread == RKSysGetCurrentThreadId();
}

void Drop(uint32_t format)
{
    auto it = g_data.find(format);
    if (it == g_data.end())
        return;
    RKSysGlobalFree(it->second);
    g_data.erase(it);
}

// The system's text as a block of ANSI text with its terminating zero.
RKSysHGLOBAL SystemText()
{
    std::string utf8;
    if (!RKSysGetDisplayBackend().GetClipboardText(utf8) || utf8.empty() || utf8.size() > kMaxText)
        return nullptr;
    std::string ansi = RKSysUtf8ToAnsi(utf8);
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, ansi.size() + 1);
    char* p = block ? static_cast<char*>(RKSysGlobalLock(block)) : nullptr;
    if (!p) {
        if (block)
            RKSysGlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, ansi.c_str(), ansi.size() + 1);
    RKSysGlobalUnlock(block);
    return block;
}

} // namespace RKSysClipboardImpl

using namespace RKSysClipboardImpl;

bool RKSysOpenClipboard(RKSysHWND)
{
    std::lock_guard<std::mutex> guard(g_lock);
    uint32_t self = RKSysGetCurrentThreadId();
    if (g_openThread && g_openThread != self)
        return false;
    g_openThread = self;
    return true;
}

bool RKSysCloseClipboard()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!OpenedHere())
        return false;
    g_openThread = 0;
    return true;
}

bool RKSysEmptyClipboard()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!OpenedHere())
        return false;
    for (auto& [format, block] : g_data)
        RKSysGlobalFree(block);
    g_data.clear();
    RKSysGetDisplayBackend().SetClipboardText("");
    return true;
}

RKSysHGLOBAL RKSysSetClipboardData(uint32_t format, RKSysHGLOBAL block)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!OpenedHere() || !block || format == 0)
        return nullptr;
    size_t size = RKSysGlobalSize(block);
    if (format == RK_CF_TEXT) {
        const char* p = static_cast<const char*>(RKSysGlobalLock(block));
        if (!p)
            return nullptr;
        // The text ends at its zero or at the block's end.
        size_t length = strnlen(p, size);
        std::string utf8 = RKSysAnsiToUtf8(std::string_view(p, length));
        RKSysGlobalUnlock(block);
        RKSysGetDisplayBackend().SetClipboardText(utf8);
    }
    if (g_data.count(format) && g_data[format] != block)
        Drop(format);
    g_data[format] = block;
    return block;
}

RKSysHGLOBAL RKSysGetClipboardData(uint32_t format)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!OpenedHere())
        return nullptr;
    if (format == RK_CF_TEXT) {
        // Another program may have put text there since: the system's wins.
        if (RKSysHGLOBAL fresh = SystemText()) {
            Drop(RK_CF_TEXT);
            g_data[RK_CF_TEXT] = fresh;
        }
    }
    auto it = g_data.find(format);
    return it == g_data.end() ? nullptr : it->second;
}

bool RKSysIsClipboardFormatAvailable(uint32_t format)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (format == RK_CF_TEXT) {
        std::string utf8;
        if (RKSysGetDisplayBackend().GetClipboardText(utf8) && !utf8.empty())
            return true;
    }
    return g_data.count(format) != 0;
}

uint32_t RKSysRegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    std::string key(name);
    for (auto& c : key)
        c = RKSysAsciiLower(c);
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_names.find(key);
    if (it != g_names.end())
        return it->second;
    if (g_nextFormat > 0xFFFF)
        return 0;
    return g_names[key] = g_nextFormat++;
}

int32_t RKSysCountClipboardFormats()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int32_t>(g_data.size());
}
