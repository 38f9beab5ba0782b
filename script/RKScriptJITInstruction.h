#pragma once
// One stack-machine instruction of compiled script code.
#include <cstdint>
#include "script/RKScriptJITSteps.h"
#include "script/RKScriptValue.h"

enum RKScriptJITOpcode : int32_t {
#define RK_JIT_OPCODE(name, effect, operand, handler) RKJIT_##name,
    RK_JIT_INSTRUCTIONS(RK_JIT_OPCODE)
#undef RK_JIT_OPCODE
    RKJIT_OpcodeCount
};
// The numbers are those of the instruction table.
static_assert(RKJIT_TypeOf == 45 && RKJIT_Nop == 46 && RKJIT_OpcodeCount == 47);

class RKScriptJITInstruction {
public:
    RKScriptJITInstruction() = default;
    explicit RKScriptJITInstruction(int32_t opcode, int32_t line = 0) : m_opcode(opcode), m_line(line) {}

    int32_t GetOpcode() const { return m_opcode; }
    void SetOpcode(int32_t opcode) { m_opcode = opcode; }
    // The value of Push.
    const RKScriptValue& GetValue() const { return m_value; }
    RKScriptValue& GetValue() { return m_value; }
    // Branch offset of Jump and BranchIf (target = index + offset + 1), register of
    // SetRegister and GetRegister.
    int32_t GetOperand() const { return m_operand; }
    void SetOperand(int32_t operand) { m_operand = operand; }
    int32_t GetLine() const { return m_line; }
    void SetLine(int32_t line) { m_line = line; }

private:
    int32_t m_opcode = RKJIT_Nop;
    RKScriptValue m_value;
    int32_t m_operand = 0;
    int32_t m_line = 0;
};
