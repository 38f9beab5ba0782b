#pragma once
// Starts an event when its page instance or object has started (0x800100)
// or is about to be shown (0x800101). Class code 3/22.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXAutoStartTrigger : public PLXTrigger {
public:
    PLXAutoStartTrigger() : PLXTrigger(PLXObjectCode(3, 22, 0)) {}
    // A probe.
    explicit PLXAutoStartTrigger(int32_t event) : PLXTrigger(PLXObjectCode(3, 22, 0)), m_event(event) {}
    PLXAutoStartTrigger(const PLXAutoStartTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXAutoStartTrigger(*this); }

    int32_t GetEvent() const { return m_event; }

private:
    int32_t m_event = int32_t(0x800100);
};
