#pragma once
// A thin wrapper of a list-box window.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class RKListCtrl {
public:
    RKListCtrl() = default;
    virtual ~RKListCtrl() = default;

    void Attach(RKSysHWND window) { m_window = window; }
    RKSysHWND GetWindow() const { return m_window; }
    bool AddString(const char* text);
    bool DeleteString(int32_t index);
    bool ResetContent();
    // The first selected index, -1 for none.
    int32_t GetFirstSelected();
    int32_t GetCount();

private:
    RKSysHWND m_window = 0;
};
