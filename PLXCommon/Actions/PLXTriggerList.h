#pragma once
// The triggers of one event, each held by one reference.
#include <cstdint>
#include <vector>

#include "PLXCommon/Files/PLXFile.h"

class PLXActionHost;
class PLXActionList;
class PLXObjectCodeRemap;
class PLXTrigger;

class PLXTriggerList {
public:
    PLXTriggerList() = default;
    PLXTriggerList(const PLXTriggerList& other);
    PLXTriggerList& operator=(const PLXTriggerList&) = delete;
    virtual ~PLXTriggerList() { RemoveAll(); }

    virtual bool Equals(const PLXTriggerList& other) const;
    virtual PLXTriggerList* Clone() const { return new PLXTriggerList(*this); }

    // The trigger records that follow in the open record; a trigger that
    // cannot be read is dropped and the rest still read.
    void Read(PLXFile& file);
    bool AddTrigger(PLXTrigger* trigger);
    bool RemoveTrigger(PLXTrigger* trigger);
    void RemoveAll();
    PLXTrigger* GetFirstTrigger();
    PLXTrigger* GetNextTrigger();
    int32_t GetCount() const { return int32_t(m_triggers.size()); }
    PLXTrigger* GetAt(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_triggers.size() ? m_triggers[size_t(index)] : nullptr;
    }

    void Activate(PLXActionList* actions, PLXActionHost* host);
    void Deactivate(PLXActionList* actions, PLXActionHost* host);
    void RemapObjectCodes(PLXObjectCodeRemap& remap);

private:
    std::vector<PLXTrigger*> m_triggers;
    size_t m_iteration = 0;
};
