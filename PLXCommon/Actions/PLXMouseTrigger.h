#pragma once
// Starts an event on a mouse occurrence: the low four bits give the event
// number, bits 4 to 6 the Ctrl, Alt and Shift keys held. Class code 3/14.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXMouseTrigger : public PLXTrigger {
public:
    PLXMouseTrigger() : PLXTrigger(PLXObjectCode(3, 14, 0)) {}
    // A probe.
    explicit PLXMouseTrigger(uint16_t event) : PLXTrigger(PLXObjectCode(3, 14, 0)), m_event(event) {}
    PLXMouseTrigger(const PLXMouseTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXMouseTrigger(*this); }

    uint16_t GetEvent() const { return m_event; }

private:
    uint16_t m_event = uint16_t(0xFFFF);
};
