#pragma once
// One object action (show, hide, enable, an animation...) applied to a list
// of objects at once: each gets its own prolonged copy, and the waiter hears
// once, after the last copy has completed or been abandoned.
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"

class PLXMultiObjectAction : public PLXProlongedObjectAction, public PLXActionNotifyCallback {
public:
    PLXMultiObjectAction() : PLXMultiObjectAction(PLXObjectCode(3, 82, 0)) {}
    explicit PLXMultiObjectAction(const PLXObjectCode& classCode) : PLXProlongedObjectAction(classCode) {}
    // A copy keeps the codes, never the waiter or the count.
    PLXMultiObjectAction(const PLXMultiObjectAction& other)
        : PLXProlongedObjectAction(other), PLXActionNotifyCallback(), m_targets(other.m_targets)
    {
    }
    ~PLXMultiObjectAction() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXMultiObjectAction(*this); }
    void Detach(PLXActionHost* host) override;
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // 1 when no copy runs; otherwise 0, and the callback hears 1 once every
    // copy has reported.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    // The action one target gets (released by the caller).
    virtual PLXProlongedObjectAction* CloneForTarget(const PLXObjectCode& code);

    // The copies report here: 1 and 2 count, other results do not.
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }

    const std::vector<PLXObjectCode>& GetTargets() const { return m_targets; }
    void AddTargetCode(const PLXObjectCode& code) { m_targets.push_back(code); }
    int32_t GetOutstanding() const { return m_outstanding; }

protected:
    // The object-action part, the count and the codes of the record already open.
    void ReadTargets(RKFolderFile& file);

private:
    std::vector<PLXObjectCode> m_targets;
    PLXPendingWaiter m_pending;
    int32_t m_outstanding = 0;
};
