#pragma once
// Runs its event's actions every interval milliseconds while attached
// (-1: never). A hidden host keeps the rhythm without running them. Class
// code 3/51.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXTickerTrigger : public PLXTrigger, public RKUpdateTarget {
public:
    static constexpr uint32_t kNever = 0xFFFFFFFFu;

    PLXTickerTrigger() : PLXTrigger(PLXObjectCode(3, 51, 0)) {}
    // A copy is not attached.
    PLXTickerTrigger(const PLXTickerTrigger& other) : PLXTrigger(other), RKUpdateTarget(), m_interval(other.m_interval) {}
    ~PLXTickerTrigger() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXTickerTrigger(*this); }
    void Activate(PLXActionList* actions, PLXActionHost* host) override;
    void Deactivate(PLXActionList* actions, PLXActionHost* host) override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    int32_t GetInterval() const { return m_interval; }
    void SetInterval(int32_t interval) { m_interval = interval; }
    uint32_t GetNextDue() const { return m_next; }

private:
    int32_t m_interval = 1000;
    uint32_t m_next = kNever;
    PLXActionList* m_actions = nullptr;
    PLXActionHost* m_host = nullptr;
};
