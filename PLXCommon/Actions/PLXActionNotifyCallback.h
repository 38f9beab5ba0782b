#pragma once
// The completion report of actions that take time: Notify with 1 when
// completed, 2 when abandoned. Callers hold a reference while they wait.
#include <cstdint>

class RKReferenceClass;

class PLXActionNotifyCallback {
public:
    enum : int32_t { kCompleted = 1, kAbandoned = 2 };

    virtual void Notify(int32_t result) = 0;
    // The implementer's reference count (its RKReferenceClass part).
    virtual RKReferenceClass* AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~PLXActionNotifyCallback() = default;
};
