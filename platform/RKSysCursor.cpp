#include "platform/RKSysCursor.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysPath.h"

namespace RKSysCursorImpl {

std::mutex g_lock;
std::map<RKSysHCURSOR, std::shared_ptr<const RKSysCursor>> g_cursors;
std::map<uint32_t, RKSysHCURSOR> g_system;
std::map<uint32_t, RKSysHCURSOR> g_program;
RKSysHCURSOR g_next = 0x00020000;
RKSysHCURSOR g_current = 0;
int32_t g_showCount = 0;

bool IsSystemId(uint32_t id)
{
    switch (id) {
    case RK_IDC_ARROW: case RK_IDC_IBEAM: case RK_IDC_WAIT: case RK_IDC_CROSS: case RK_IDC_UPARROW:
    case RK_IDC_SIZENWSE: case RK_IDC_SIZENESW: case RK_IDC_SIZEWE: case RK_IDC_SIZENS: case RK_IDC_SIZEALL:
    case RK_IDC_NO: case RK_IDC_HAND: case RK_IDC_APPSTARTING: case RK_IDC_HELP:
        return true;
    default:
        return false;
    }
}

RKSysHCURSOR Add(std::shared_ptr<RKSysCursor> cursor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    RKSysHCURSOR h = g_next++;
    g_cursors.emplace(h, std::move(cursor));
    return h;
}

} // namespace RKSysCursorImpl

using namespace RKSysCursorImpl;

RKSysHCURSOR RKSysLoadCursor(uint32_t systemId)
{
    if (!IsSystemId(systemId))
        return 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_system.find(systemId);
        if (it != g_system.end())
            return it->second;
    }
    auto c = std::make_shared<RKSysCursor>();
    c->systemId = systemId;
    RKSysHCURSOR h = Add(c);
    std::lock_guard<std::mutex> guard(g_lock);
    auto [it, added] = g_system.emplace(systemId, h);
    return it->second;
}

RKSysHCURSOR RKSysCreateCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    if (!argb || width <= 0 || height <= 0 || width > RKSysCursorFile::kMaxSide || height > RKSysCursorFile::kMaxSide)
        return 0;
    auto c = std::make_shared<RKSysCursor>();
    RKSysCursorImage image;
    image.width = width;
    image.height = height;
    image.hotX = std::clamp(hotX, 0, width - 1);
    image.hotY = std::clamp(hotY, 0, height - 1);
    image.argb.assign(argb, argb + static_cast<size_t>(width) * height);
    c->animation.frames.push_back(std::move(image));
    c->animation.sequence.push_back(0);
    c->animation.rates.push_back(0);
    return Add(c);
}

RKSysHCURSOR RKSysLoadCursorFromMemory(const uint8_t* data, size_t size, std::string* error)
{
    auto c = std::make_shared<RKSysCursor>();
    std::string why;
    if (!RKSysCursorFile::Read(data, size, c->animation, why)) {
        if (error)
            *error = why;
        return 0;
    }
    return Add(c);
}

RKSysHCURSOR RKSysLoadCursorFromFile(const char* path, std::string* error)
{
    constexpr size_t kMaxFile = 16u << 20;
    std::string native;
    if (!path || !RKSysResolvePath(path, native))
        native = path ? path : "";
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cursor file: cannot open";
        return 0;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    in.seekg(0);
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFile) {
        if (error)
            *error = "cursor file: too large";
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (!in) {
        if (error)
            *error = "cursor file: read failed";
        return 0;
    }
    return RKSysLoadCursorFromMemory(bytes.data(), bytes.size(), error);
}

bool RKSysRegisterProgramCursor(uint32_t number, RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_cursors.count(cursor))
        return false;
    g_program[number] = cursor;
    return true;
}

RKSysHCURSOR RKSysLoadProgramCursor(uint32_t number)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_program.find(number);
    return it == g_program.end() ? 0 : it->second;
}

bool RKSysDestroyCursor(RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_cursors.find(cursor);
    // System cursors are shared and stay.
    if (it == g_cursors.end() || it->second->systemId)
        return false;
    g_cursors.erase(it);
    if (g_current == cursor)
        g_current = 0;
    return true;
}

std::shared_ptr<const RKSysCursor> RKSysGetCursorData(RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_cursors.find(cursor);
    return it == g_cursors.end() ? nullptr : it->second;
}

RKSysHCURSOR RKSysSetCursor(RKSysHCURSOR cursor)
{
    RKSysHCURSOR old;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (cursor && !g_cursors.count(cursor))
            return g_current;
        old = g_current;
        if (old == cursor)
            return old;
        g_current = cursor;
    }
    RKSysGetDisplayBackend().SetCursor(cursor);
    return old;
}

RKSysHCURSOR RKSysGetCursor()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_current;
}

int32_t RKSysShowCursor(bool show)
{
    int32_t count;
    bool visibleBefore, visibleAfter;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        visibleBefore = g_showCount >= 0;
        g_showCount += show ? 1 : -1;
        count = g_showCount;
        visibleAfter = g_showCount >= 0;
    }
    if (visibleBefore != visibleAfter)
        RKSysGetDisplayBackend().ShowCursor(visibleAfter);
    return count;
}
