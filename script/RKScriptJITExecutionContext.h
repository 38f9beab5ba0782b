#pragma once
// Runs compiled code on an operand stack. Its resume state is the
// instruction pointer, the operand stack and the pending call: an instruction
// that stops with status 5 leaves all three as they are, and the next Run
// executes that same instruction again.
#include <cstdint>
#include <vector>

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptJITProgram.h"

class RKScriptJITCode;
class RKScriptJITStandardFunctionInstance;

class RKScriptJITExecutionContext : public RKScriptExecutionContext {
public:
    // Global code; the code is not owned.
    RKScriptJITExecutionContext(RKScriptSession* session, RKScriptJITCode* code);
    // Eval code; owned when ownsCode is set.
    RKScriptJITExecutionContext(RKScriptExecutionContext* parent, RKScriptJITCode* code, bool ownsCode);
    // Function code: runs the function object's compiled body.
    RKScriptJITExecutionContext(RKScriptExecutionContext* parent, RKScriptJITStandardFunctionInstance* function,
                                RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue);
    ~RKScriptJITExecutionContext() override;

    int32_t Run() override;
    RKString GetSourceName() override;
    int32_t GetCurrentLine() override;
    void Prepare() override;

    RKScriptJITCode* GetCode() const { return m_code; }
    int32_t GetInstructionPointer() const { return m_ip; }
    // Values on the operand stack above slot 0.
    int32_t GetStackDepth() const { return m_top; }
    int32_t GetStackSize() const { return static_cast<int32_t>(m_stack.size()); }
    bool IsCallPending() const { return m_callPending; }

    // The operand stack never grows past this many slots.
    static constexpr int32_t MaxStackSlots = 1 << 20;
    // Longest text a concatenation may build; longer ones fail as an
    // allocation would (run-time error 1001).
    static void SetMaxStringLength(int32_t length);
    static int32_t GetMaxStringLength();

private:
    void Loop();
    void EnsureStackRoom();
    void GrowStack(int32_t needed);
    RKScriptValue& PushSlot()
    {
        if (++m_top >= static_cast<int32_t>(m_stack.size()))
            GrowStack(m_top + 1);
        return m_stack[m_top];
    }
    void Pop()
    {
        if (m_top <= 0)
            StackUnderflow();
        --m_top;
    }
    RKScriptValue& Top()
    {
        if (m_top <= 0)
            StackUnderflow();
        return m_stack[m_top];
    }
    // The value below the top (the left operand of a binary step).
    RKScriptValue& Below()
    {
        if (m_top <= 1)
            StackUnderflow();
        return m_stack[m_top - 1];
    }
    [[noreturn]] void StackUnderflow();

    // Steps; each answers true to go on.
    bool Branch(const RKScriptJITProgram::Step& step, bool conditional);
    void Binary(int32_t opcode);
    void Add();
    void GetName(const RKString& name, RKScriptValue& slot);
    void GetMember(const RKString* name);
    void SetName(const RKString& name, RKScriptValue& value);
    void SetMember(const RKString* name);
    void DeleteName(const RKString& name);
    void DeleteMember(const RKString* name);
    void TypeOf(RKScriptValue& slot);
    void Enumerate();
    void ForInDrop();
    bool CallStep(const RKScriptJITProgram::Step& step);
    void PreparePlainCall(const RKString* name);
    void PrepareMemberCall(const RKString* name);
    void TakeArguments();
    bool FinishCall(int32_t status);
    void ClearPendingCall();
    void SetCallee(RKScriptObject* callee);
    // The innermost scope object whose HasProperty is true, or null.
    RKScriptObject* FindScope(const RKString& name);
    // The name in a stack slot (converted to a string when it is not one).
    const RKString& SlotName(RKScriptValue& slot);

    RKScriptJITCode* m_code;
    bool m_ownsCode;
    RKScriptJITProgram* m_program = nullptr;
    int32_t m_ip = 0;
    std::vector<RKScriptValue> m_stack;
    int32_t m_top = 0;
    int32_t m_status = 0;
    RKScriptValue m_registers[4];
    std::vector<int32_t> m_enumerationRoom;
    // Scopes that Prepare pushed; EndWith never removes these.
    int32_t m_baseScopes = 0;

    bool m_callPending = false;
    // Held (one reference) while the call is pending.
    RKScriptObject* m_callee = nullptr;
    RKScriptValue m_callThis;
    std::vector<RKScriptValue> m_callArguments;
    int32_t m_callCount = 0;

    RKString m_nameBuffer;
};
