#pragma once
// Starts an event when a custom message of its name arrives. Class code 3/105.
#include "PLXCommon/Actions/PLXTrigger.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXCustomTrigger : public PLXTrigger {
public:
    static constexpr int32_t kDefaultValue = 0x820000;

    PLXCustomTrigger() : PLXTrigger(PLXObjectCode(3, 105, 0)), m_name("Default") {}
    explicit PLXCustomTrigger(const char* name) : PLXTrigger(PLXObjectCode(3, 105, 0)), m_name(name) {}
    PLXCustomTrigger(const PLXCustomTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    // The names, byte for byte; the value is not compared.
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXCustomTrigger(*this); }

    const PLXStringField& GetName() const { return m_name; }
    int32_t GetValue() const { return m_value; }

private:
    PLXStringField m_name;
    int32_t m_value = kDefaultValue;
};
