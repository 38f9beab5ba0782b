#pragma once
// Starts an event on a test event (0x880001 to 0x880009) about a question or
// topic. Class code 3/132.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXCBTTrigger : public PLXTrigger {
public:
    PLXCBTTrigger() : PLXTrigger(PLXObjectCode(3, 132, 0)) {}
    // A probe.
    PLXCBTTrigger(int32_t event, const PLXObjectCode& code, int32_t value)
        : PLXTrigger(PLXObjectCode(3, 132, 0)), m_event(event), m_code(code), m_value(value)
    {
    }
    PLXCBTTrigger(const PLXCBTTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXCBTTrigger(*this); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;

    int32_t GetEvent() const { return m_event; }
    const PLXObjectCode& GetCode() const { return m_code; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_event = 0;
    PLXObjectCode m_code = PLXObjectCode::Zero();
    int32_t m_value = 1;
};
