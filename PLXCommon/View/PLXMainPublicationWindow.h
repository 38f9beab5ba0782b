#pragma once
// The main publication window as the run views see it.
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXMainPublicationWindow {
public:
    virtual ~PLXMainPublicationWindow() = default;
    virtual void GetClientRect(RKRect& rect) = 0;
    virtual RKSysHWND GetWindow() = 0;
};
