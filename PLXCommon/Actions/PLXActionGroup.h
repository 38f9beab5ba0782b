#pragma once
// Runs its inner list in sequence (class code 3/83) or all of it at once
// (3/84), finishing when all its actions have finished.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"

class PLXActionList;

class PLXActionGroup : public PLXActionListEntry, public PLXActionNotifyCallback {
public:
    static constexpr int16_t kSequence = 83;
    static constexpr int16_t kParallel = 84;

    explicit PLXActionGroup(const PLXObjectCode& code);
    PLXActionGroup(const PLXActionGroup& other);
    ~PLXActionGroup() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXActionGroup(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override;
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // All at once: each 1 or 2 counts one finished action.
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }

    bool IsParallel() const { return GetObjectCode().classId == kParallel; }
    PLXActionList* GetInnerList() const { return m_list; }
    int32_t GetOutstanding() const { return m_outstanding; }

private:
    PLXActionList* m_list;
    int32_t m_outstanding = 0;
    PLXPendingWaiter m_pending;
};
