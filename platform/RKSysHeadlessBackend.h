#pragma once
// The headless display: native windows are records only, frames go to PNG
// files when RK_FRAMES names a folder, input comes from the RK_INPUT script
// (or from a test through Queue), delivered when the clock reaches it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysCursor.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysFrameWriter.h"
#include "platform/RKSysInputScript.h"

class RKSysHeadlessBackend : public RKSysDisplayBackend {
public:
    // Reads RK_FRAMES and RK_INPUT; a bad script is reported on standard
    // error with its line and ends the run at once.
    RKSysHeadlessBackend();

    // Tests and embedders: scripted events (appended in time order), and
    // where frames go ("" for nowhere).
    void Queue(const std::vector<RKSysInputEvent>& events);
    void ClearQueue();
    // The scripted events not delivered yet, in time order.
    std::vector<RKSysInputEvent> GetUndelivered() const;
    void SetFramesFolder(const std::string& folder);
    uint32_t GetFrameCount() const;
    // What the backend was asked (titles, shows, moves, cursor, clipboard).
    bool IsNativeVisible(RKSysHWND hwnd) const;
    RKSysHCURSOR GetShownCursor() const;
    // The frame of the shown cursor at this moment of the clock (animated
    // cursors step as on the screen; 0 for others).
    size_t GetShownCursorFrame();
    bool IsCursorVisible() const;
    bool IsScreenSaverAllowed() const;
    uint32_t GetPresentCount() const;
    std::vector<RKSysRect> GetLastDamage() const;

    bool IsHeadless() const override { return true; }
    bool CreateNative(RKSysHWND hwnd, const RKSysNativeWindowLook& look) override;
    void DestroyNative(RKSysHWND hwnd) override;
    void SetNativeTitle(RKSysHWND, const std::string&) override {}
    void ShowNative(RKSysHWND hwnd, bool visible, int32_t showCommand) override;
    void MoveNative(RKSysHWND, const RKSysRect&) override {}
    void SetNativeTopMost(RKSysHWND, bool) override {}
    bool SetNativeFullScreen(RKSysHWND, bool, int32_t) override { return true; }
    bool SetNativeOpacity(RKSysHWND, float) override { return true; }
    void Present(RKSysHWND hwnd, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                 std::span<const RKSysRect> damage, const RKSysSize& client, const std::string& titleAnsi) override;
    void PumpEvents() override;
    uint64_t GetNextEventTime() const override;
    void WaitEvents(uint32_t) override {}
    void Wake() override {}
    bool IsEventThread() const override { return false; }
    void SetCursor(RKSysHCURSOR cursor) override;
    void ShowCursor(bool visible) override;
    void WarpCursor(int32_t, int32_t) override {}
    void CaptureMouse(bool) override {}
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;
    void AllowScreenSaver(bool allow) override;
    // The scripted keyboard's lock keys: switched at once.
    bool SetLockKey(int32_t virtualKey, bool on) override;

private:
    void Deliver(const RKSysInputEvent& e);

    mutable std::mutex m_lock;
    std::vector<RKSysInputEvent> m_events;
    size_t m_next = 0;
    bool m_delivering = false;
    bool m_scripted = false; // the events came from RK_INPUT
    std::unique_ptr<RKSysFrameWriter> m_frames;
    std::vector<RKSysHWND> m_visible;
    RKSysHCURSOR m_cursor = 0;
    RKSysCursorStepper m_cursorSteps;
    bool m_cursorVisible = true;
    bool m_screenSaver = false;
    std::string m_clipboard;
    uint32_t m_presents = 0;
    std::vector<RKSysRect> m_lastDamage;
};

// The headless backend when it is the one in use, else null.
RKSysHeadlessBackend* RKSysGetHeadlessBackend();
