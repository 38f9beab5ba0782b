#pragma once
// Everything an action list runs: actions, loops, conditions, groups.
// Reference counted (1 at creation); a list holds one reference per entry.
#include <cstdint>

#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXActionHost;
class PLXActionNotifyCallback;
class PLXObjectCodeRemap;
class PLXRecursiveObjectContainer;

class PLXActionListEntry : public PLXFileDataObject, public RKReferenceClass {
public:
    using Visitor = int32_t (*)(PLXActionListEntry* entry, intptr_t user);

    explicit PLXActionListEntry(const PLXObjectCode& code) : PLXFileDataObject(code) {}
    PLXActionListEntry(uint32_t word0, uint32_t word1) : PLXFileDataObject(PLXObjectCode::FromWords(word0, word1)) {}
    PLXActionListEntry(const PLXActionListEntry& other) : PLXFileDataObject(other), RKReferenceClass(), m_state(other.m_state) {}

    virtual bool Equals(PLXActionListEntry* other) = 0;
    virtual PLXActionListEntry* Clone() = 0;
    virtual int32_t Attach(PLXActionHost* host) { (void)host; return 0; }
    virtual void Detach(PLXActionHost* host) { (void)host; }
    // Milliseconds the entry takes when run in the page; kind out as the Parts define it.
    virtual int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) { (void)page; (void)kind; return 0; }
    virtual int32_t Visit(Visitor visitor, intptr_t user) = 0;
    virtual void RemapObjectCodes(PLXObjectCodeRemap& remap) = 0;
    // 0: still running, the callback is told later; otherwise finished.
    virtual int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) = 0;

    // Entries with state 2 or more are disabled: not run, counted as finished.
    int32_t ExecuteIfReady(PLXActionNotifyCallback* callback, int32_t flag)
    {
        return m_state >= 2 ? 1 : Execute(callback, flag);
    }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

private:
    int32_t m_state = 0;
};
