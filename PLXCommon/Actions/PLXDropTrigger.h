#pragma once
// Starts an event when an object is dropped on its host: any object, or one
// of a list of codes. Class code 3/16.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXDropTrigger : public PLXTrigger {
public:
    static constexpr int32_t kDefaultEvent = 0x800201;
    // Files up to this version store one code and no flag.
    static constexpr uint32_t kListVersion = 0x4050001;

    PLXDropTrigger() : PLXTrigger(PLXObjectCode(3, 16, 0)) {}
    // A probe: the dragged object and the drop event.
    PLXDropTrigger(const PLXObjectCode& dropped, int32_t event)
        : PLXTrigger(PLXObjectCode(3, 16, 0)), m_dropped(dropped), m_event(event)
    {
    }
    PLXDropTrigger(const PLXDropTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    bool Matches(PLXTrigger* probe) override;
    PLXTrigger* Clone() override { return new PLXDropTrigger(*this); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;

    const PLXObjectCode& GetDropped() const { return m_dropped; }
    int32_t GetEvent() const { return m_event; }
    uint8_t IsAnyObject() const { return m_any; }
    const std::vector<PLXObjectCode>& GetCodes() const { return m_codes; }

private:
    PLXObjectCode m_dropped = PLXObjectCode::Zero();
    int32_t m_event = kDefaultEvent;
    uint8_t m_any = 1;
    std::vector<PLXObjectCode> m_codes;
};
