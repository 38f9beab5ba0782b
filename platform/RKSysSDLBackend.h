#pragma once
// The real display through SDL2: one SDL window with a software renderer
// and a streaming texture per top-level window; events of the thread that
// made the first window become the layer's input.
#include <atomic>
#include <map>
#include <vector>
#include <mutex>

#include "platform/RKSysCursor.h"
#include "platform/RKSysDisplayBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

class RKSysSDLBackend : public RKSysDisplayBackend {
public:
    RKSysSDLBackend();
    ~RKSysSDLBackend() override;

    bool IsHeadless() const override { return false; }
    bool CreateNative(RKSysHWND hwnd, const RKSysNativeWindowLook& look) override;
    void DestroyNative(RKSysHWND hwnd) override;
    void SetNativeTitle(RKSysHWND hwnd, const std::string& titleUtf8) override;
    void ShowNative(RKSysHWND hwnd, bool visible, int32_t showCommand) override;
    void MoveNative(RKSysHWND hwnd, const RKSysRect& client) override;
    void SetNativeTopMost(RKSysHWND hwnd, bool topMost) override;
    bool GrabKeyboard(RKSysHWND hwnd, bool on) override;
    bool SetNativeFullScreen(RKSysHWND hwnd, bool on, int32_t monitor) override;
    bool SetNativeOpacity(RKSysHWND hwnd, float opacity) override;
    void Present(RKSysHWND hwnd, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                 std::span<const RKSysRect> damage, const RKSysSize& client, const std::string& titleAnsi) override;
    void PumpEvents() override;
    void WaitEvents(uint32_t milliseconds) override;
    void Wake() override;
    bool IsEventThread() const override;
    void SetCursor(RKSysHCURSOR cursor) override;
    void ShowCursor(bool visible) override;
    void WarpCursor(int32_t screenX, int32_t screenY) override;
    void CaptureMouse(bool on) override;
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;
    void AllowScreenSaver(bool allow) override;
    // Through the X server's keyboard extension.
    bool SetLockKey(int32_t virtualKey, bool on) override;

private:
    struct Native {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int32_t textureWidth = 0, textureHeight = 0;
        bool fullPending = true;
        // Full screen asked while hidden waits for the window to show: an
        // unmapped window keeps its own size where no window manager runs.
        bool fullScreenOnShow = false;
    };
    void Handle(const SDL_Event& event);
    // Animated cursors step through their sequence while events are read.
    void AnimateCursor();
    uint32_t NextCursorStepIn() const;
    RKSysHWND HandleOf(uint32_t windowId) const;

    mutable std::recursive_mutex m_lock;
    std::map<RKSysHWND, Native> m_windows;
    std::map<RKSysHCURSOR, std::vector<SDL_Cursor*>> m_cursors; // one a frame
    RKSysHCURSOR m_animated = 0;
    RKSysCursorStepper m_stepper;
    std::atomic<uint32_t> m_eventThread{0};
    uint32_t m_wakeEvent = 0;
    bool m_video = false;
};
