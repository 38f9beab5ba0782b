#include "platform/RKSysHeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/RKSysClock.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"

namespace {

// RK_END's file, kept past static destruction for the exit handler.
const std::string* g_endFile = nullptr;

void WriteEndTime()
{
    if (FILE* f = std::fopen(g_endFile->c_str(), "w")) {
        std::fprintf(f, "%llu\n", static_cast<unsigned long long>(RKSysGetTickCount64()));
        std::fclose(f);
    }
}

} // namespace

RKSysHeadlessBackend::RKSysHeadlessBackend()
{
    std::string end;
    if (!g_endFile && RKSysGetEnvironmentVariable("RK_END", end) && !end.empty()) {
        g_endFile = new std::string(end);
        std::atexit(WriteEndTime);
    }
    std::string folder;
    if (RKSysGetEnvironmentVariable("RK_FRAMES", folder) && !folder.empty())
        m_frames = std::make_unique<RKSysFrameWriter>(folder);
    std::string script;
    if (RKSysGetEnvironmentVariable("RK_INPUT", script) && !script.empty()) {
        std::string error;
        if (!RKSysInputScript::Load(script, m_events, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        m_scripted = true;
    }
}

void RKSysHeadlessBackend::Queue(const std::vector<RKSysInputEvent>& events)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.insert(m_events.end(), events.begin(), events.end());
    std::stable_sort(m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(),
                     [](const RKSysInputEvent& a, const RKSysInputEvent& b) { return a.time < b.time; });
}

void RKSysHeadlessBackend::ClearQueue()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
    m_next = 0;
}

std::vector<RKSysInputEvent> RKSysHeadlessBackend::GetUndelivered() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end()};
}

void RKSysHeadlessBackend::SetFramesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames = folder.empty() ? nullptr : std::make_unique<RKSysFrameWriter>(folder);
}

uint32_t RKSysHeadlessBackend::GetFrameCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames ? m_frames->GetCount() : 0;
}

bool RKSysHeadlessBackend::IsNativeVisible(RKSysHWND hwnd) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::find(m_visible.begin(), m_visible.end(), hwnd) != m_visible.end();
}

RKSysHCURSOR RKSysHeadlessBackend::GetShownCursor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cursor;
}

bool RKSysHeadlessBackend::IsCursorVisible() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cursorVisible;
}

bool RKSysHeadlessBackend::IsScreenSaverAllowed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_screenSaver;
}

uint32_t RKSysHeadlessBackend::GetPresentCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_presents;
}

std::vector<RKSysRect> RKSysHeadlessBackend::GetLastDamage() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastDamage;
}

bool RKSysHeadlessBackend::CreateNative(RKSysHWND, const RKSysNativeWindowLook&)
{
    return true;
}

void RKSysHeadlessBackend::DestroyNative(RKSysHWND hwnd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase(m_visible, hwnd);
}

void RKSysHeadlessBackend::ShowNative(RKSysHWND hwnd, bool visible, int32_t)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase(m_visible, hwnd);
    if (visible)
        m_visible.push_back(hwnd);
}

void RKSysHeadlessBackend::Present(RKSysHWND, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                                   std::span<const RKSysRect> damage, const RKSysSize& client, const std::string& titleAnsi)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_presents;
    m_lastDamage.assign(damage.begin(), damage.end());
    // Frames hold the client area only.
    int32_t w = std::min(width, client.cx), h = std::min(height, client.cy);
    if (m_frames && w > 0 && h > 0 && !m_frames->Write(pixels, w, h, pitchBytes, RKSysGetTickCount64(), RKSysAnsiToUtf8(titleAnsi)))
        std::fprintf(stderr, "%s\n", m_frames->GetError().c_str());
}

uint64_t RKSysHeadlessBackend::GetNextEventTime() const
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_next >= m_events.size())
            return UINT64_MAX;
    }
    // Only the thread of the main window waits for the script.
    RKSysHWND main = RKSysGetMainWindow();
    if (main && RKSysGetWindowThreadId(main) != RKSysGetCurrentThreadId())
        return UINT64_MAX;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_next < m_events.size() ? m_events[m_next].time : UINT64_MAX;
}

void RKSysHeadlessBackend::PumpEvents()
{
    for (;;) {
        RKSysInputEvent e;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_delivering || m_next >= m_events.size() || m_events[m_next].time > RKSysGetTickCount64())
                return;
            e = m_events[m_next++];
            m_delivering = true;
        }
        Deliver(e);
        std::lock_guard<std::mutex> guard(m_lock);
        m_delivering = false;
    }
}

void RKSysHeadlessBackend::Deliver(const RKSysInputEvent& e)
{
    RKSysHWND main = RKSysGetMainWindow();
    RKSysPoint p{e.x, e.y};
    if (main)
        RKSysClientToScreen(main, p);
    RKSysPoint cursor = RKSysInput::GetCursorPos();
    bool moved = !(cursor == p);
    switch (e.kind) {
    case RKSysInputEvent::Move:
        RKSysInput::MouseMove(p.x, p.y);
        break;
    case RKSysInputEvent::Down:
    case RKSysInputEvent::Up:
        if (moved)
            RKSysInput::MouseMove(p.x, p.y);
        RKSysInput::MouseButton(static_cast<RKSysInput::Button>(e.button), e.kind == RKSysInputEvent::Down, p.x, p.y);
        break;
    case RKSysInputEvent::Wheel:
        if (moved)
            RKSysInput::MouseMove(p.x, p.y);
        RKSysInput::MouseWheel(e.value * RK_WHEEL_DELTA, p.x, p.y);
        break;
    case RKSysInputEvent::KeyDown:
    case RKSysInputEvent::KeyUp: {
        int32_t vk = e.value, sided = 0;
        // Sided codes press their generic key too.
        if (vk >= RK_VK_LSHIFT && vk <= RK_VK_RMENU) {
            sided = vk;
            vk = RK_VK_SHIFT + (vk - RK_VK_LSHIFT) / 2;
        }
        RKSysInput::Key(vk, e.kind == RKSysInputEvent::KeyDown, sided);
        break;
    }
    case RKSysInputEvent::Char:
        RKSysInput::Text(e.text);
        break;
    case RKSysInputEvent::Quit:
        if (main)
            RKSysPostMessage(main, RK_WM_CLOSE, 0, 0);
        else
            RKSysPostQuitMessage(0);
        if (m_scripted) {
            // A script's run ends: a run the close leaves going (a window
            // that keeps itself, a dialog waiting) is ended a second later.
            RKSysInputEvent end;
            end.kind = RKSysInputEvent::End;
            end.time = RKSysGetTickCount64() + 1000;
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(end);
            std::stable_sort(m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(),
                             [](const RKSysInputEvent& a, const RKSysInputEvent& b) { return a.time < b.time; });
        }
        break;
    case RKSysInputEvent::End:
        RKSysPostQuitMessage(0);
        break;
    case RKSysInputEvent::WindowMove:
        if (main)
            RKSysWindowAccess::NativeMoved(main, e.x, e.y);
        break;
    }
}

void RKSysHeadlessBackend::SetCursor(RKSysHCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (cursor == m_cursor)
        return; // the same cursor again keeps stepping where it is
    m_cursor = cursor;
    m_cursorSteps.Start(RKSysGetCursorData(cursor), RKSysGetTickCount64());
}

size_t RKSysHeadlessBackend::GetShownCursorFrame()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cursorSteps.Advance(RKSysGetTickCount64());
    return m_cursorSteps.GetFrame();
}

void RKSysHeadlessBackend::ShowCursor(bool visible)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cursorVisible = visible;
}

bool RKSysHeadlessBackend::SetClipboardText(const std::string& utf8)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_clipboard = utf8;
    return true;
}

bool RKSysHeadlessBackend::GetClipboardText(std::string& utf8)
{
    std::lock_guard<std::mutex> guard(m_lock);
    utf8 = m_clipboard;
    return true;
}

void RKSysHeadlessBackend::AllowScreenSaver(bool allow)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_screenSaver = allow;
}

bool RKSysHeadlessBackend::SetLockKey(int32_t virtualKey, bool on)
{
    if (virtualKey != RK_VK_CAPITAL && virtualKey != RK_VK_NUMLOCK && virtualKey != RK_VK_SCROLL)
        return false;
    RKSysSetKeyToggle(virtualKey, on);
    return true;
}
