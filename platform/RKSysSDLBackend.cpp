#include "platform/RKSysSDLBackend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/RKSysClock.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysX11.h"

namespace RKSysSDLBackendImpl {

SDL_SystemCursor SystemCursorOf(uint32_t id)
{
    switch (id) {
    case RK_IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case RK_IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case RK_IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case RK_IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case RK_IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case RK_IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case RK_IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case RK_IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case RK_IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case RK_IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case RK_IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace RKSysSDLBackendImpl

RKSysSDLBackend::RKSysSDLBackend()
{
    m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    m_wakeEvent = SDL_RegisterEvents(1);
    // The player keeps the screen awake unless told otherwise.
    if (m_video)
        SDL_DisableScreenSaver();
}

RKSysSDLBackend::~RKSysSDLBackend()
{
    // Released at process end by SDL itself; the windows are gone by then.
}

bool RKSysSDLBackend::CreateNative(RKSysHWND hwnd, const RKSysNativeWindowLook& look)
{
    if (!m_video)
        return false;
    uint32_t expected = 0;
    m_eventThread.compare_exchange_strong(expected, RKSysGetCurrentThreadId());
    Uint32 flags = SDL_WINDOW_HIDDEN;
    bool captioned = (look.style & RK_WS_CAPTION) == RK_WS_CAPTION;
    if (!captioned)
        flags |= SDL_WINDOW_BORDERLESS;
    if (look.style & RK_WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (look.exStyle & RK_WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (look.exStyle & RK_WS_EX_TOOLWINDOW)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    int w = std::max(1, look.client.right - look.client.left), h = std::max(1, look.client.bottom - look.client.top);
    SDL_Window* window = SDL_CreateWindow(look.titleUtf8.c_str(), look.client.left, look.client.top, w, h, flags);
    if (!window)
        return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_windows[hwnd] = Native{window, renderer, nullptr, 0, 0, true};
    return true;
}

void RKSysSDLBackend::DestroyNative(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return;
    if (it->second.texture)
        SDL_DestroyTexture(it->second.texture);
    SDL_DestroyRenderer(it->second.renderer);
    SDL_DestroyWindow(it->second.window);
    m_windows.erase(it);
}

void RKSysSDLBackend::SetNativeTitle(RKSysHWND hwnd, const std::string& titleUtf8)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it != m_windows.end())
        SDL_SetWindowTitle(it->second.window, titleUtf8.c_str());
}

void RKSysSDLBackend::ShowNative(RKSysHWND hwnd, bool visible, int32_t showCommand)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return;
    SDL_Window* w = it->second.window;
    if (!visible) {
        SDL_HideWindow(w);
        return;
    }
    SDL_ShowWindow(w);
    if (it->second.fullScreenOnShow) {
        it->second.fullScreenOnShow = false;
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (showCommand == RK_SW_SHOWMINIMIZED || showCommand == RK_SW_MINIMIZE)
        SDL_MinimizeWindow(w);
    else if (showCommand == RK_SW_RESTORE)
        SDL_RestoreWindow(w);
    else if (showCommand != RK_SW_SHOWNOACTIVATE && showCommand != RK_SW_SHOWNA)
        SDL_RaiseWindow(w);
    it->second.fullPending = true;
}

void RKSysSDLBackend::MoveNative(RKSysHWND hwnd, const RKSysRect& client)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return;
    SDL_SetWindowPosition(it->second.window, client.left, client.top);
    SDL_SetWindowSize(it->second.window, std::max(1, client.right - client.left), std::max(1, client.bottom - client.top));
    it->second.fullPending = true;
}

void RKSysSDLBackend::SetNativeTopMost(RKSysHWND hwnd, bool topMost)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it != m_windows.end())
        SDL_SetWindowAlwaysOnTop(it->second.window, topMost ? SDL_TRUE : SDL_FALSE);
}

bool RKSysSDLBackend::GrabKeyboard(RKSysHWND hwnd, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return false;
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetWindowKeyboardGrab(it->second.window, on ? SDL_TRUE : SDL_FALSE);
    return on == (SDL_GetWindowKeyboardGrab(it->second.window) == SDL_TRUE);
}

bool RKSysSDLBackend::SetNativeFullScreen(RKSysHWND hwnd, bool on, int32_t monitor)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return false;
    if (on) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(monitor, &bounds) != 0)
            return false;
        // Sized as the monitor too: without a window manager the window
        // keeps its own size in full screen.
        SDL_SetWindowPosition(it->second.window, bounds.x, bounds.y);
        SDL_SetWindowSize(it->second.window, bounds.w, bounds.h);
    }
    it->second.fullPending = true;
    it->second.fullScreenOnShow = on && !(SDL_GetWindowFlags(it->second.window) & SDL_WINDOW_SHOWN);
    if (it->second.fullScreenOnShow)
        return true;
    return SDL_SetWindowFullscreen(it->second.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool RKSysSDLBackend::SetNativeOpacity(RKSysHWND hwnd, float opacity)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && SDL_SetWindowOpacity(it->second.window, opacity) == 0;
}

void RKSysSDLBackend::Present(RKSysHWND hwnd, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                              std::span<const RKSysRect> damage, const RKSysSize&, const std::string&)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end() || !pixels || width <= 0 || height <= 0)
        return;
    Native& n = it->second;
    if (!n.texture || n.textureWidth != width || n.textureHeight != height) {
        if (n.texture)
            SDL_DestroyTexture(n.texture);
        // ARGB8888 words are the store's B, G, R, X bytes.
        n.texture = SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        n.textureWidth = width;
        n.textureHeight = height;
        n.fullPending = true;
        if (!n.texture)
            return;
    }
    auto copy = [&](const SDL_Rect& r) {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(r.y) * pitchBytes + static_cast<size_t>(r.x) * 4;
        SDL_UpdateTexture(n.texture, &r, at, pitchBytes);
        SDL_RenderCopy(n.renderer, n.texture, &r, &r);
    };
    if (n.fullPending) {
        copy(SDL_Rect{0, 0, width, height});
        n.fullPending = false;
    } else {
        for (const RKSysRect& d : damage) {
            SDL_Rect r{d.left, d.top, d.right - d.left, d.bottom - d.top};
            if (r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height)
                copy(r);
        }
    }
    SDL_RenderPresent(n.renderer);
}

RKSysHWND RKSysSDLBackend::HandleOf(uint32_t windowId) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    for (const auto& [h, n] : m_windows)
        if (n.window == w)
            return h;
    return 0;
}

void RKSysSDLBackend::Handle(const SDL_Event& e)
{
    auto toScreen = [&](uint32_t windowId, int x, int y) {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        int wx = 0, wy = 0;
        if (w)
            SDL_GetWindowPosition(w, &wx, &wy);
        return RKSysPoint{wx + x, wy + y};
    };
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        RKSysPoint p = toScreen(e.motion.windowID, e.motion.x, e.motion.y);
        RKSysInput::MouseMove(p.x, p.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        RKSysPoint p = toScreen(e.button.windowID, e.button.x, e.button.y);
        RKSysInput::Button b = e.button.button == SDL_BUTTON_RIGHT ? RKSysInput::Right
                               : e.button.button == SDL_BUTTON_MIDDLE ? RKSysInput::Middle : RKSysInput::Left;
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE)
            RKSysInput::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        RKSysPoint p = RKSysInput::GetCursorPos();
        if (y)
            RKSysInput::MouseWheel(y * RK_WHEEL_DELTA, p.x, p.y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int32_t sided = 0;
        SDL_Keymod mods = SDL_GetModState();
        RKSysSetKeyToggle(RK_VK_CAPITAL, (mods & KMOD_CAPS) != 0);
        RKSysSetKeyToggle(RK_VK_NUMLOCK, (mods & KMOD_NUM) != 0);
        RKSysSetKeyToggle(RK_VK_SCROLL, (mods & KMOD_SCROLL) != 0);
        int32_t vk = RKSysInput::VirtualKeyFromScancode(e.key.keysym.scancode, &sided);
        RKSysInput::Key(vk, e.type == SDL_KEYDOWN, sided, e.key.repeat != 0);
        break;
    }
    case SDL_TEXTINPUT:
        RKSysInput::Text(RKSysUtf8ToAnsi(e.text.text));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        RKSysDDDisplayMemoryLost();
        break;
    case SDL_WINDOWEVENT: {
        RKSysHWND h = HandleOf(e.window.windowID);
        if (!h)
            break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
            RKSysWindowAccess::NativeMoved(h, e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RKSysWindowAccess::NativeResized(h, e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED: {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            auto it = m_windows.find(h);
            if (it != m_windows.end())
                it->second.fullPending = true;
            RKSysWindowAccess::NativeExposed(h);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            RKSysWindowAccess::NativeActivated(h, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Focus moving to another of our windows is no deactivation; by
            // now SDL knows where the keyboard went.
            if (!SDL_GetKeyboardFocus())
                RKSysWindowAccess::NativeActivated(h, false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            RKSysPostMessage(h, RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void RKSysSDLBackend::PumpEvents()
{
    if (!m_video || !IsEventThread())
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e);
    AnimateCursor();
}

void RKSysSDLBackend::WaitEvents(uint32_t milliseconds)
{
    SDL_Event e;
    milliseconds = std::min(milliseconds, NextCursorStepIn());
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(milliseconds, 0x7FFFFFFF))))
        Handle(e);
    AnimateCursor();
}

void RKSysSDLBackend::Wake()
{
    if (!m_video || m_wakeEvent == static_cast<uint32_t>(-1))
        return;
    SDL_Event e{};
    e.type = m_wakeEvent;
    SDL_PushEvent(&e);
}

bool RKSysSDLBackend::IsEventThread() const
{
    return m_video && m_eventThread.load() == RKSysGetCurrentThreadId();
}

void RKSysSDLBackend::SetCursor(RKSysHCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_video)
        return;
    // Set again on every mouse move: an animation keeps its step.
    if (cursor && cursor == m_animated && m_stepper.IsRunning())
        return;
    auto data = RKSysGetCursorData(cursor);
    auto it = m_cursors.find(cursor);
    if (it == m_cursors.end()) {
        std::vector<SDL_Cursor*> frames;
        if (!data || data->systemId) {
            frames.push_back(SDL_CreateSystemCursor(RKSysSDLBackendImpl::SystemCursorOf(data ? data->systemId : RK_IDC_ARROW)));
        } else {
            for (const RKSysCursorImage& image : data->animation.frames) {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.argb.data()), image.width,
                                                                    image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
                SDL_Cursor* c = s ? SDL_CreateColorCursor(s, image.hotX, image.hotY) : nullptr;
                if (s)
                    SDL_FreeSurface(s);
                frames.push_back(c);
            }
        }
        if (frames.empty() || !frames.front())
            return;
        it = m_cursors.emplace(cursor, std::move(frames)).first;
    }
    m_animated = 0;
    size_t first = 0;
    if (data && it->second.size() > 1 && m_stepper.Start(data, RKSysGetTickCount64())) {
        m_animated = cursor;
        first = m_stepper.GetFrame();
    } else {
        m_stepper.Stop();
    }
    if (first < it->second.size() && it->second[first])
        SDL_SetCursor(it->second[first]);
}

uint32_t RKSysSDLBackend::NextCursorStepIn() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_animated)
        return UINT32_MAX;
    const uint64_t next = m_stepper.GetNextStepTime(), now = RKSysGetTickCount64();
    return next <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(next - now, UINT32_MAX - 1));
}

void RKSysSDLBackend::AnimateCursor()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_animated)
        return;
    auto it = m_cursors.find(m_animated);
    if (it == m_cursors.end() || !RKSysGetCursorData(m_animated)) {
        m_animated = 0;
        m_stepper.Stop();
        return;
    }
    if (!m_stepper.Advance(RKSysGetTickCount64()))
        return;
    size_t frame = m_stepper.GetFrame();
    if (frame < it->second.size() && it->second[frame])
        SDL_SetCursor(it->second[frame]);
}

void RKSysSDLBackend::ShowCursor(bool visible)
{
    if (m_video)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void RKSysSDLBackend::WarpCursor(int32_t screenX, int32_t screenY)
{
    if (m_video)
        SDL_WarpMouseGlobal(screenX, screenY);
}

void RKSysSDLBackend::CaptureMouse(bool on)
{
    if (m_video)
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool RKSysSDLBackend::SetClipboardText(const std::string& utf8)
{
    return m_video && SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool RKSysSDLBackend::GetClipboardText(std::string& utf8)
{
    if (!m_video)
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

bool RKSysSDLBackend::SetLockKey(int32_t virtualKey, bool on)
{
    if (!m_video || !RKSysX11SetLockKey(virtualKey, on))
        return false;
    // The server's next key event says the same; until then the state is known.
    RKSysSetKeyToggle(virtualKey, on);
    return true;
}

void RKSysSDLBackend::AllowScreenSaver(bool allow)
{
    if (!m_video)
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
