#pragma once
// A run view over a window the test made, with a page graphics session
// opened at the size the test needs (none without a window).
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"

class PLXTestSessionView : public PLXRunView {
public:
    PLXTestSessionView(RKSysHWND window, const RKRect& rect, int32_t number = 1)
        : PLXRunView(PLXObjectCode(0, 3, number))
    {
        SetWindow(window);
        if (!window)
            return;
        auto* session = new PLXPageGraphicsSession(static_cast<PLXView*>(this));
        if (session->Open(rect, 1, -1))
            AttachSession(session);
        session->Release();
    }
    PLXPageGraphicsSession* Session() { return dynamic_cast<PLXPageGraphicsSession*>(GetSession()); }
};
