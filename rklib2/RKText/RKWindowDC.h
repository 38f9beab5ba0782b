#pragma once
// A window's device context for the scope's life; window 0 is the
// screen (a memory context compatible with it).
#include "platform/RKSysWindowDefs.h"

class RKSysDC;
class RKSysWindowDC;

class RKWindowDC {
public:
    explicit RKWindowDC(RKSysHWND window);
    ~RKWindowDC();
    RKWindowDC(const RKWindowDC&) = delete;
    RKWindowDC& operator=(const RKWindowDC&) = delete;

    // Null when the window has no context.
    RKSysDC* GetDC() const { return m_dc; }

private:
    RKSysHWND m_window;
    RKSysWindowDC* m_windowDC = nullptr;
    RKSysDC* m_dc = nullptr;
    bool m_owned = false;
};
