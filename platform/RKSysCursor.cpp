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

std::mutex g_curLock;
std::map<RKSysHCURSOR, std::shared_ptr<const RKSysCursor>> g_curCursors;
std::map<uint32_t, RKSysHCURSOR> g_curSystem;
std::map<uint32_t, RKSysHCURSOR> g_curProgram;
RKSysHCURSOR g_curNext = 0x00020000;
RKSysHCURSOR g_curCurrent = 0;
int32_t g_curShowCount = 0;

bool CurIsSystemId(uint32_t id)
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

RKSysHCURSOR CurAdd(std::shared_ptr<RKSysCursor> cursor)
{
    std::lock_guard<std::mutex> guard(g_curLock);
    RKSysHCURSOR h = g_curNext++;
    g_curCursors.emplace(h, std::move(cursor));
    return h;
}

} // namespace RKSysCursorImpl

using namespace RKSysCursorImpl;

RKSysHCURSOR RKSysLoadCursor(uint32_t systemId)
{
    if (!CurIsSystemId(systemId))
        return 0;
    {
        std::lock_guard<std::mutex> guard(g_curLock);
        auto it = g_curSystem.find(systemId);
        if (it != g_curSystem.end())
            return it->second;
    }
    auto c = std::make_shared<RKSysCursor>();
    c->systemId = systemId;
    RKSysHCURSOR h = CurAdd(c);
    std::lock_guard<std::mutex> guard(g_curLock);
    auto [it, added] = g_curSystem.emplace(systemId, h);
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
    return CurAdd(c);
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
    return CurAdd(c);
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
    std::lock_guard<std::mutex> guard(g_curLock);
    if (!g_curCursors.count(cursor))
        return false;
    g_curProgram[number] = cursor;
    return true;
}

RKSysHCURSOR RKSysLoadProgramCursor(uint32_t number)
{
    std::lock_guard<std::mutex> guard(g_curLock);
    auto it = g_curProgram.find(number);
    return it == g_curProgram.end() ? 0 : it->second;
}

bool RKSysDestroyCursor(RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_curLock);
    auto it = g_curCursors.find(cursor);
    // System cursors are shared and stay.
    if (it == g_curCursors.end() || it->second->systemId)
        return false;
    g_curCursors.erase(it);
    if (g_curCurrent == cursor)
        g_curCurrent = 0;
    return true;
}

std::shared_ptr<const RKSysCursor> RKSysGetCursorData(RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_curLock);
    auto it = g_curCursors.find(cursor);
    return it == g_curCursors.end() ? nullptr : it->second;
}

RKSysHCURSOR RKSysSetCursor(RKSysHCURSOR cursor)
{
    RKSysHCURSOR old;
    {
        std::lock_guard<std::mutex> guard(g_curLock);
        if (cursor && !g_curCursors.count(cursor))
            return g_curCurrent;
        old = g_curCurrent;
        if (old == cursor)
            return old;
        g_curCurrent = cursor;
    }
    RKSysGetDisplayBackend().SetCursor(cursor);
    return old;
}

RKSysHCURSOR RKSysGetCursor()
{
    std::lock_guard<std::mutex> guard(g_curLock);
    return g_curCurrent;
}

int32_t RKSysShowCursor(bool show)
{
    int32_t count;
    bool visibleBefore, visibleAfter;
    {
        std::lock_guard<std::mutex> guard(g_curLock);
        visibleBefore = g_curShowCount >= 0;
        g_curShowCount += show ? 1 : -1;
        count = g_curShowCount;
        visibleAfter = g_curShowCount >= 0;
    }
    if (visibleBefore != visibleAfter)
        RKSysGetDisplayBackend().ShowCursor(visibleAfter);
    return count;
}

bool RKSysCursorStepper::Start(const std::shared_ptr<const RKSysCursor>& cursor, uint64_t now)
{
    m_cursor.reset();
    m_step = 0;
    m_stepStart = now;
    if (!cursor || cursor->animation.sequence.size() < 2 || cursor->animation.rates.size() < cursor->animation.sequence.size())
        return false;
    m_cursor = cursor;
    return true;
}

uint64_t RKSysCursorStepper::StepLength(size_t step) const
{
    return std::max<uint64_t>(1, uint64_t(m_cursor->animation.rates[step]) * 1000 / 60);
}

bool RKSysCursorStepper::Advance(uint64_t now)
{
    if (!m_cursor || now < m_stepStart)
        return false;
    const size_t before = GetFrame();
    const size_t steps = m_cursor->animation.sequence.size();
    // A long jump of the clock skips whole rounds of the sequence at once.
    uint64_t round = 0;
    for (size_t i = 0; i < steps; ++i)
        round += StepLength(i);
    if (now - m_stepStart >= StepLength(m_step) + round)
        m_stepStart += (now - m_stepStart - StepLength(m_step)) / round * round;
    while (now - m_stepStart >= StepLength(m_step)) {
        m_stepStart += StepLength(m_step);
        m_step = (m_step + 1) % steps;
    }
    return GetFrame() != before;
}

size_t RKSysCursorStepper::GetFrame() const
{
    return m_cursor ? m_cursor->animation.sequence[m_step] : 0;
}

uint64_t RKSysCursorStepper::GetNextStepTime() const
{
    return m_cursor ? m_stepStart + StepLength(m_step) : UINT64_MAX;
}
