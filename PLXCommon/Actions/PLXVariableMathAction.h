#pragma once
// Changes a numeric publication variable in place: adds, subtracts,
// multiplies or divides it by a constant or another variable, replaces it
// by a random whole number, rounds it, or formats it as text into a second
// variable. Finishes at once. Class code 3/109.
#include <string>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXVariableMathAction : public PLXActionListEntry {
public:
    enum : int32_t {
        kAdd = 1700,
        kSubtract = 1701,
        kMultiply = 1702,
        kDivide = 1703,
        kRandom = 1704,
        kRound = 1705,
        kFormat = 1706,
    };
    static constexpr uint32_t kConstant = 0, kVariable = 1;
    // Formatted text is cut to this many bytes.
    static constexpr size_t kFormatBuffer = 1024;

    PLXVariableMathAction();
    explicit PLXVariableMathAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXVariableMathAction(const PLXVariableMathAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXVariableMathAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    // Kind 1, no time.
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // printf of "%[0]<width>.<precision>f" into kFormatBuffer bytes; width
    // and precision are held where the buffer can take them.
    static std::string Format(double value, bool zeroFill, int32_t width, int32_t precision);
    // Halves away from zero, truncated to a whole number.
    static double Round(double value);

    void SetTarget(const char* name) { m_target = name; }
    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetConstant(double value)
    {
        m_kind = kConstant;
        m_constant = value;
    }
    void SetOperandVariable(const char* name)
    {
        m_kind = kVariable;
        m_operand = name;
    }
    void SetFormat(bool zeroFill, int32_t width, int32_t precision)
    {
        m_zeroFill = zeroFill ? 1 : 0;
        m_width = width;
        m_precision = precision;
    }

private:
    PLXStringField m_target;
    int32_t m_operation = kAdd;
    uint32_t m_kind = kConstant;
    double m_constant = 1.0;
    PLXStringField m_operand;
    uint8_t m_zeroFill = 0;
    int32_t m_width = 0;
    int32_t m_precision = 0;
    PLXActionHost* m_host = nullptr;
};
