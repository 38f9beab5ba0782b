#pragma once
// Holds its list up for a number of milliseconds, fixed or read in seconds
// from a publication variable at every update (so changing the variable
// moves the end). Class code 3/49.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXActionDelay : public PLXActionListEntry, public RKUpdateTarget {
public:
    // The variable name is stored from this format version on.
    static constexpr uint32_t kVariableVersion = 0x5000009;

    PLXActionDelay() : PLXActionListEntry(PLXObjectCode(3, 49, 0)) {}
    explicit PLXActionDelay(const PLXObjectCode& code) : PLXActionListEntry(code) {}
    // A copy has no host and has not started.
    PLXActionDelay(const PLXActionDelay& other)
        : PLXActionListEntry(other), RKUpdateTarget(), m_delay(other.m_delay), m_variable(other.m_variable),
          m_fixed(other.m_fixed)
    {
    }
    ~PLXActionDelay() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXActionDelay(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    // Fixed: kind 1 and the delay; otherwise kind 2 (not known before) and 0.
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Always 0: the callback hears 1 from a later update pass, never within.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    // The wait now: the delay, or the variable's seconds held to
    // 0..2^32-1 ms (0 when it is no number or no scope has it).
    uint32_t GetWait() const;
    uint32_t GetDelay() const { return m_delay; }
    const PLXStringField& GetVariableName() const { return m_variable; }
    bool IsFixed() const { return m_fixed; }
    void SetDelay(uint32_t ms) { m_delay = ms; }
    void SetVariableName(const char* name);
    bool IsWaiting() const { return m_pending.IsHeld(); }

private:
    uint32_t m_delay = 0;
    PLXStringField m_variable;
    bool m_fixed = true;
    uint32_t m_start = 0xFFFFFFFFu;
    PLXPendingWaiter m_pending;
    PLXActionHost* m_host = nullptr;
};
