#pragma once
// Starts an event when one of the listed objects starts (0x810001) or stops
// (0x810002) overlapping the host. Class code 3/91.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXCollisionTrigger : public PLXTrigger {
public:
    static constexpr int32_t kDefaultEvent = 0x810001;

    PLXCollisionTrigger() : PLXTrigger(PLXObjectCode(3, 91, 0)) {}
    // A probe: the other object (none when zero) and the event.
    PLXCollisionTrigger(const PLXObjectCode& other, int32_t event);
    PLXCollisionTrigger(const PLXCollisionTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    bool Matches(PLXTrigger* probe) override;
    PLXTrigger* Clone() override { return new PLXCollisionTrigger(*this); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // Makes each listed object a collision partner of an active host.
    void Activate(PLXActionList* actions, PLXActionHost* host) override;

    int32_t GetEvent() const { return m_event; }
    const std::vector<PLXObjectCode>& GetCodes() const { return m_codes; }

private:
    int32_t m_event = kDefaultEvent;
    std::vector<PLXObjectCode> m_codes;
};
