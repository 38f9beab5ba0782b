#pragma once
// The ordered actions one event runs. A run executes the entries in turn;
// an entry that takes time reports through the list's callback, and the
// list goes on at the next pass of the update dispatcher, never inside
// the report. The list then reports its own completion to its caller.
#include <cstdint>
#include <list>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Files/PLXFile.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXActionHost;
class PLXObjectCodeRemap;
class PLXRecursiveObjectContainer;

class PLXActionList : public PLXActionNotifyCallback, public RKUpdateTarget, public RKReferenceClass {
public:
    enum State : int32_t { kDetached = 0, kReady = 1, kExecuting = 2, kWaiting = 3, kContinuing = 4 };

    PLXActionList() = default;
    // Clones every entry of the other list.
    PLXActionList(const PLXActionList& other);
    ~PLXActionList() override;

    // 2 when a run is in progress, 1 when it finished at once, 0 when it
    // waits for an entry (the callback is told at the end).
    int32_t Run(PLXActionNotifyCallback* callback);
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    virtual bool IsActionList() const { return true; }
    virtual PLXActionList* Clone() const { return new PLXActionList(*this); }
    void Update(uint32_t time, bool& keep) override;

    void Attach(PLXActionHost* host);
    void Detach(PLXActionHost* host);
    bool Equals(const PLXActionList& other) const;
    // The entry records that follow in the open record.
    void Read(PLXFile& file);

    bool AddEntry(PLXActionListEntry* entry);
    bool InsertEntry(PLXActionListEntry* entry, bool before, PLXActionListEntry* anchor);
    bool AppendList(const PLXActionList& other);
    bool InsertListAfter(const PLXActionList& other, PLXActionListEntry* anchor);
    bool RemoveEntry(PLXActionListEntry* entry);
    bool ReplaceEntry(PLXActionListEntry* old, PLXActionListEntry* entry);
    void RemoveAllEntries();
    PLXActionListEntry* GetFirstEntry();
    PLXActionListEntry* GetNextEntry();
    int32_t GetEntryCount() const { return int32_t(m_entries.size()); }
    void Visit(PLXActionListEntry::Visitor visitor, intptr_t user);
    void RemapObjectCodes(PLXObjectCodeRemap& remap);

    State GetState() const { return m_state; }
    bool IsIdle() const { return m_idle != 0; }
    PLXRecursiveObjectContainer* GetHostPage() const { return m_hostPage; }

private:
    using Entries = std::list<PLXActionListEntry*>;
    void Step();
    void ReleaseCallback();
    Entries::iterator Find(PLXActionListEntry* entry);
    void FixPositions(Entries::iterator removed);

    State m_state = kDetached;
    Entries m_entries;
    PLXActionNotifyCallback* m_callback = nullptr;
    Entries::iterator m_step = m_entries.end();
    Entries::iterator m_iteration = m_entries.end();
    uint32_t m_idle = 1;
    PLXRecursiveObjectContainer* m_hostPage = nullptr;
};
