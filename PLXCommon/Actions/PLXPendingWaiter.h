#pragma once
// The caller an action that takes time reports to: held with a reference
// until told once. A copy of an action never holds its original's waiter.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"

class PLXPendingWaiter {
public:
    PLXPendingWaiter() = default;
    PLXPendingWaiter(const PLXPendingWaiter&) {}
    PLXPendingWaiter& operator=(const PLXPendingWaiter&) = delete;
    ~PLXPendingWaiter() { Set(nullptr); }

    // Replaces the held waiter (null lets it go untold).
    void Set(PLXActionNotifyCallback* callback)
    {
        if (callback)
            callback->AddRef();
        if (m_callback)
            m_callback->Release();
        m_callback = callback;
    }
    bool IsHeld() const { return m_callback != nullptr; }
    PLXActionNotifyCallback* Get() const { return m_callback; }
    // Tells the held waiter the result and lets it go; nothing when none.
    void Tell(int32_t result)
    {
        PLXActionNotifyCallback* callback = m_callback;
        m_callback = nullptr;
        if (callback) {
            callback->Notify(result);
            callback->Release();
        }
    }
    // One of the outstanding parts reported 1 or 2: after the last the
    // waiter hears 1. Other results do not count.
    void FinishOne(int32_t result, int32_t& outstanding)
    {
        if (result != PLXActionNotifyCallback::kCompleted && result != PLXActionNotifyCallback::kAbandoned)
            return;
        if (outstanding > 0)
            --outstanding;
        if (outstanding == 0)
            Tell(PLXActionNotifyCallback::kCompleted);
    }

private:
    PLXActionNotifyCallback* m_callback = nullptr;
};
