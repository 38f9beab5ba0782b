#pragma once
// The cover: a borderless, top-most window in the middle of the primary
// screen showing the publication's internal pictures 1 and 2 while it
// loads. It draws with its own graphics session.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"
#include "player/PLXShellPictures.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXCoverWindow {
public:
    explicit PLXCoverWindow(RKSysHWND parent);
    ~PLXCoverWindow();
    PLXCoverWindow(const PLXCoverWindow&) = delete;
    PLXCoverWindow& operator=(const PLXCoverWindow&) = delete;

    RKSysHWND GetWindow() const { return m_window; }
    // Unset (0, 0, -1, -1) until pictures give the size.
    const RKRect& GetClientRect() const { return m_clientRect; }
    const PLXShellPictures& GetPictures() const { return m_pictures; }
    bool IsLayered() const { return m_layered; }
    // The cover while it exists.
    static PLXCoverWindow* GetCurrent();
    // Whether per-pixel layered windows can be had: the system's
    // "UpdateLayeredWindow", looked up by name, must exist and work.
    static bool LayeredWindowsAvailable();

private:
    static RKSysLRESULT WindowProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

    RKSysHWND m_window = 0;
    RKRect m_clientRect{0, 0, -1, -1};
    PLXShellPictures m_pictures;
    bool m_layered = false;
};
