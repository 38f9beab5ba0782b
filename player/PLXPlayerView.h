#pragma once
// The player's on-screen view: a run view that owns its "PLX_VIEW_CLASS"
// window, makes its page graphics session when the first page arrives, and
// hands the window's messages to the run view's routing. The close box
// ends the publication when the publication allows it, or closes a chapter
// window of its own. The input a page recorded is replayed as if the reader
// gave it; meanwhile the reader's own input is swallowed.
#include <cstdint>
#include <memory>

#include "PLXCommon/Player/IPLXInputReplay.h"
#include "PLXCommon/View/PLXRunView.h"
#include "player/PLXPlayerViewWindow.h"

class PLXRunViewManager;

class PLXPlayerView : public PLXRunView, public IPLXInputReplay {
public:
    static constexpr int32_t kCloseViewAction = 104;
    static constexpr uint32_t kCloseBoxQuits = 0x20;

    PLXPlayerView(const PLXObjectCode& code, PLXRunViewManager* manager);
    // Over a window the view does not own.
    PLXPlayerView(const PLXObjectCode& code, PLXRunViewManager* manager, RKSysHWND existing);
    ~PLXPlayerView() override;

    bool Create(RKSysInstance instance, RKSysHWND parent, uint32_t style, uint32_t exStyle);
    bool ShowPageInstance(PLXPageInstance* instance) override;
    // The window's close: the manager closes the view.
    bool OnClose() override;
    // The close box or Alt+F4: the publication ends (when its close box
    // quits) or a chapter window of its own closes; always taken.
    bool OnSystemClose() override;
    bool HasSession() const { return m_sessionCreated; }
    // Plays what the shown page recorded and is due; due comes back as the
    // time of the next record (0xFFFFFFFF: none for this visit).
    void ReplayInput(uint32_t time, uint32_t& due) override;
    bool ReplayInput() override;
    PLXPlayerViewWindow& GetViewWindow() { return *m_window; }
    // The view window's child, recorded so that it scrolls with the page.
    RKSysHWND CreateChildWindow(const RKRect& rect, ChildWindowCallback* callback) override;
    bool DestroyChildWindow(RKSysHWND window) override;

    // The session mode for the publication's graphics setting.
    static int32_t SessionModeFor(uint32_t setting);
    // The stored graphics mode of the publication the instance belongs to.
    static uint32_t GetGraphicsSetting(PLXPageInstance* instance);
    static constexpr int32_t kModeTwoFailedText = 1355;
    static constexpr int32_t kSessionFailedText = 1358;

private:
    PLXRunViewManager* m_manager;
    std::unique_ptr<PLXPlayerViewWindow> m_window;
    bool m_sessionCreated = false;

    void DeliverRecorded(uint32_t message, uint32_t wParam, uint32_t lParam);
    void ShowSessionWarning(uint32_t setting);
    void Reschedule();
};
