#pragma once
// Starts an event when another object's media or animation reaches a
// moment (event codes 700 to 704). Class code 3/17.
#include "PLXCommon/Actions/PLXTrigger.h"

class PLXSynchronizationTrigger : public PLXTrigger {
public:
    PLXSynchronizationTrigger() : PLXTrigger(PLXObjectCode(3, 17, 0)) {}
    PLXSynchronizationTrigger(const PLXObjectCode& source, int32_t eventCode, int32_t value)
        : PLXTrigger(PLXObjectCode(3, 17, 0)), m_eventCode(eventCode), m_source(source), m_value(value)
    {
    }
    PLXSynchronizationTrigger(const PLXSynchronizationTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXSynchronizationTrigger(*this); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;

    int32_t GetEventCode() const { return m_eventCode; }
    const PLXObjectCode& GetSource() const { return m_source; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_eventCode = 0;
    PLXObjectCode m_source = PLXObjectCode::Zero();
    int32_t m_value = 0;
};
