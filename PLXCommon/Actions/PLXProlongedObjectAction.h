#pragma once
// An object action whose effect lasts (a sound, an animation, a fade) and
// whose end may be waited for: executing queues a copy that carries the
// waiter's callback, and the target tells the callback when the effect ends
// (1) or the copy could not be delivered (2).
#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXProlongedObjectAction : public PLXObjectAction {
public:
    PLXProlongedObjectAction() : PLXObjectAction(PLXObjectCode(3, 54, 0)) {}
    explicit PLXProlongedObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    // A copy never holds a callback.
    PLXProlongedObjectAction(const PLXProlongedObjectAction& other) : PLXObjectAction(other) {}
    ~PLXProlongedObjectAction() override;

    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXProlongedObjectAction(*this); }
    void Detach(PLXActionHost* host) override;
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    // 0 (running) with a callback, 1 without one.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    // Tells a held callback 2, once.
    void Abort() override;

    PLXActionNotifyCallback* GetCallback() const { return m_callback; }
    // The target calls this when the effect has ended: tells 1, once.
    void Complete();
    // Holds the callback (a reference) for a request handed straight to
    // its target instead of through Execute.
    void SetCallback(PLXActionNotifyCallback* callback);

private:
    PLXActionNotifyCallback* m_callback = nullptr;
};
