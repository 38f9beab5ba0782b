#pragma once
// Starts an event when its page instance (0x808000) or object (0x808001)
// is hidden. Class code 3/52.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXOnHideTrigger : public PLXTrigger {
public:
    PLXOnHideTrigger() : PLXTrigger(PLXObjectCode(3, 52, 0)) {}
    // A probe.
    explicit PLXOnHideTrigger(int32_t event) : PLXTrigger(PLXObjectCode(3, 52, 0)), m_event(event) {}
    PLXOnHideTrigger(const PLXOnHideTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXOnHideTrigger(*this); }

    int32_t GetEvent() const { return m_event; }

private:
    int32_t m_event = int32_t(0x808000);
};
