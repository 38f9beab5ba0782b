#pragma once
// The branch of an action list: computes a value (a variable compared with
// an operand, an expression, a test question, a button, a topic or the
// whole test) and runs the first of its cases whose ranges hold it,
// answering what that case's list answers. Class code 3/23.
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXEventCase;
class PLXScriptParser;
class RKScriptValue;

class PLXEventCondition : public PLXActionListEntry {
public:
    enum Source : int32_t { kVariable = 0, kExpression = 1, kQuestion = 2, kButton = 3, kTopic = 4, kTest = 5 };
    enum Flags : uint16_t { kOperatorMask = 0xFF, kNegate = 0x100, kAsExpression = 0x200, kMadeAsExpression = 0x400,
                            kOldQuestion = 0x800 };
    // Flags are 16-bit above this format version, 8-bit up to it.
    static constexpr uint32_t kWideFlagsVersion = 0x4000002;
    // Kind and cases are stored above this format version.
    static constexpr uint32_t kCasesVersion = 0x5000001;
    // Whether a button object is down: a button's own state by default,
    // anything else up; tests put a reader of their own in its place.
    using ButtonDownReader = bool (*)(PLXRecursiveObjectContainer* button);
    static void SetButtonDownReader(ButtonDownReader reader);

    explicit PLXEventCondition(int32_t sourceKind = kVariable);
    explicit PLXEventCondition(const PLXObjectCode& code);
    PLXEventCondition(const PLXEventCondition& other);
    ~PLXEventCondition() override;

    void Read(RKFolderFile& file) override;
    // The cases are not compared.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXEventCondition(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override;
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // 2 without a host; the matching case's answer; 1 when none matches.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void GetValue(RKScriptValue& value);
    bool GetVariableValue();
    void GetExpressionValue(RKScriptValue& value);
    bool GetQuestionValue();
    bool GetButtonValue();
    bool GetTopicValue();
    bool GetTestValue();

    // The case list (each held by one reference).
    bool AddCase(PLXEventCase* c, bool normalise);
    bool InsertCase(PLXEventCase* c, PLXEventCase* reference, bool after);
    bool RemoveCase(PLXEventCase* c, bool normalise);
    void RemoveAllCases(bool normalise);
    PLXEventCase* GetFirstCase(bool normalise = false);
    PLXEventCase* GetNextCase();
    PLXEventCase* FindTrueCase(bool create);
    PLXEventCase* FindFalseCase(bool create);
    int32_t GetCaseCount() const { return int32_t(m_cases.size()); }
    // A kind-1 condition ends with exactly one case without ranges.
    void Normalise();

    int32_t GetSourceKind() const { return m_kind; }
    void SetSourceKind(int32_t kind);
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    const PLXStringField& GetTextA() const { return m_textA; }
    const PLXStringField& GetTextB() const { return m_textB; }
    void SetTextA(const char* text);
    void SetTextB(const char* text) { m_textB = text; }
    uint8_t GetOperandKind() const { return m_operandKind; }
    void SetOperandKind(uint8_t kind) { m_operandKind = kind; }
    const PLXObjectCode& GetObjectCodeField() const { return m_object; }
    void SetObjectCodeField(const PLXObjectCode& code) { m_object = code; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    uint32_t GetNumber() const { return m_number; }
    void SetNumber(uint32_t number) { m_number = number; }

private:
    PLXEventCase* FindBooleanCase(bool value, bool create);
    bool Negated(bool value) const { return (m_flags & kNegate) ? !value : value; }

    int32_t m_kind = kVariable;
    uint16_t m_flags = 0;
    PLXStringField m_textA, m_textB;
    uint8_t m_operandKind = 0;
    PLXObjectCode m_object = PLXObjectCode(0, 0, 0);
    int32_t m_mode = 0;
    uint32_t m_number = 0;
    std::vector<PLXEventCase*> m_cases;
    size_t m_cursor = 0;
    PLXActionHost* m_host = nullptr;
    std::unique_ptr<PLXScriptParser> m_parser;
};
