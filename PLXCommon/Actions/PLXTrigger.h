#pragma once
// Base of every trigger kind: what must happen for an event to run. A
// probe of the same kind describes an occurrence; Matches decides.
#include <cstdint>

#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXActionHost;
class PLXActionList;
class PLXObjectCodeRemap;

class PLXTrigger : public PLXFileDataObject, public RKReferenceClass {
public:
    explicit PLXTrigger(const PLXObjectCode& classCode) : PLXFileDataObject(classCode) {}
    PLXTrigger(const PLXTrigger& other) : PLXFileDataObject(other), RKReferenceClass(), m_state(other.m_state) {}

    virtual bool Equals(PLXTrigger* other) = 0;
    virtual bool Matches(PLXTrigger* probe) { return Equals(probe); }
    virtual PLXTrigger* Clone() = 0;
    virtual void Activate(PLXActionList* actions, PLXActionHost* host) { (void)actions; (void)host; }
    virtual void Deactivate(PLXActionList* actions, PLXActionHost* host) { (void)actions; (void)host; }
    virtual void RemapObjectCodes(PLXObjectCodeRemap& remap) { (void)remap; }

    // Triggers with state 2 or more are disabled: they never match.
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    bool IsEnabled() const { return m_state < 2; }

private:
    int32_t m_state = 0;
};
