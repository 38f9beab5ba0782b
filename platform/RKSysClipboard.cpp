#include "platform/RKSysClipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDibPng.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysX11.h"

namespace RKSysClipboardImpl {

std::mutex g_clipLock;
std::map<uint32_t, RKSysHGLOBAL> g_clipData;
std::map<std::string, uint32_t> g_clipNames;
uint32_t g_clipOpenThread = 0;
uint32_t g_clipNextFormat = 0xC000;
constexpr size_t kClipMaxText = 16u << 20;
constexpr int32_t kClipReadMs = 10000;
// What other programs are offered under X11: the text and the picture
// together, as the process placed them since the clipboard was emptied.
std::optional<std::string> g_offerText;
std::string g_offerPng;

bool ClipOpenedHere()
{
    return g_clipOpenThread != 0 && g_clipOpenThread == RKSysGetCurrentThreadId();
}

void ClipDrop(uint32_t format)
{
    auto it = g_clipData.find(format);
    if (it == g_clipData.end())
        return;
    RKSysGlobalFree(it->second);
    g_clipData.erase(it);
}

// The system's text.
bool ClipSystemTextUtf8(std::string& utf8)
{
    // Under X11 the text is asked of the selection's owner, whoever that is
    // now (the server knows; the process's own record may be a moment old),
    // on the layer's own connection, which waits for a slow owner: the
    // display's own reading gives up after a second and then empties the
    // clipboard.
    if (RKSysX11Display())
        return RKSysX11ReadClipboardText(utf8, kClipReadMs);
    return RKSysGetDisplayBackend().GetClipboardText(utf8);
}

// The system's text as a block of ANSI text with its terminating zero.
RKSysHGLOBAL ClipSystemText()
{
    std::string utf8;
    if (!ClipSystemTextUtf8(utf8) || utf8.empty() || utf8.size() > kClipMaxText)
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
    std::lock_guard<std::mutex> guard(g_clipLock);
    uint32_t self = RKSysGetCurrentThreadId();
    if (g_clipOpenThread && g_clipOpenThread != self)
        return false;
    g_clipOpenThread = self;
    return true;
}

bool RKSysCloseClipboard()
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    if (!ClipOpenedHere())
        return false;
    g_clipOpenThread = 0;
    return true;
}

bool RKSysEmptyClipboard()
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    if (!ClipOpenedHere())
        return false;
    for (auto& [format, block] : g_clipData)
        RKSysGlobalFree(block);
    g_clipData.clear();
    g_offerText.reset();
    g_offerPng.clear();
    // Under X11 the selection is taken with nothing in it, as an emptied
    // clipboard is; elsewhere the display's text is cleared.
    if (!RKSysX11OfferClipboard(std::nullopt, std::string()))
        RKSysGetDisplayBackend().SetClipboardText("");
    return true;
}

RKSysHGLOBAL RKSysSetClipboardData(uint32_t format, RKSysHGLOBAL block)
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    if (!ClipOpenedHere() || !block || format == 0)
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
        g_offerText = utf8;
        if (!RKSysX11OfferClipboard(g_offerText, g_offerPng))
            RKSysGetDisplayBackend().SetClipboardText(utf8);
    }
    if (format == RK_CF_DIB) {
        // Other programs get the picture as image/png where the display is
        // X11's; elsewhere it stays in the process.
        const auto* p = static_cast<const uint8_t*>(RKSysGlobalLock(block));
        std::string png;
        if (p && RKSysDibToPng(p, size, png)) {
            g_offerPng = std::move(png);
            RKSysX11OfferClipboard(g_offerText, g_offerPng);
        }
        if (p)
            RKSysGlobalUnlock(block);
    }
    if (g_clipData.count(format) && g_clipData[format] != block)
        ClipDrop(format);
    g_clipData[format] = block;
    return block;
}

RKSysHGLOBAL RKSysGetClipboardData(uint32_t format)
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    if (!ClipOpenedHere())
        return nullptr;
    if (format == RK_CF_TEXT) {
        // Another program may have put text there since: the system's wins.
        if (RKSysHGLOBAL fresh = ClipSystemText()) {
            ClipDrop(RK_CF_TEXT);
            g_clipData[RK_CF_TEXT] = fresh;
        }
    }
    auto it = g_clipData.find(format);
    return it == g_clipData.end() ? nullptr : it->second;
}

bool RKSysIsClipboardFormatAvailable(uint32_t format)
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    if (format == RK_CF_TEXT) {
        std::string utf8;
        if (ClipSystemTextUtf8(utf8) && !utf8.empty())
            return true;
    }
    return g_clipData.count(format) != 0;
}

uint32_t RKSysRegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    std::string key(name);
    for (auto& c : key)
        c = RKSysAsciiLower(c);
    std::lock_guard<std::mutex> guard(g_clipLock);
    auto it = g_clipNames.find(key);
    if (it != g_clipNames.end())
        return it->second;
    if (g_clipNextFormat > 0xFFFF)
        return 0;
    return g_clipNames[key] = g_clipNextFormat++;
}

int32_t RKSysCountClipboardFormats()
{
    std::lock_guard<std::mutex> guard(g_clipLock);
    return static_cast<int32_t>(g_clipData.size());
}
