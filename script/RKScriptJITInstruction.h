#pragma once
// One stack-machine instruction of compiled script code.
#include <cstdint>
#include "script/RKScriptValue.h"

enum RKScriptJITOpcode : int32_t {
    RKJIT_Add = 0,
    RKJIT_Subtract = 1,
    RKJIT_Negate = 2,
    RKJIT_Multiply = 3,
    RKJIT_Divide = 4,
    RKJIT_Modulo = 5,
    RKJIT_BitAnd = 6,
    RKJIT_BitOr = 7,
    RKJIT_BitXor = 8,
    RKJIT_BitShiftLeft = 9,
    RKJIT_BitShiftRightS = 10,
    RKJIT_BitShiftRightUS = 11,
    RKJIT_Not = 12,
    RKJIT_Increment = 13,
    RKJIT_Decrement = 14,
    RKJIT_Equal = 15,
    RKJIT_StrictEqual = 16,
    RKJIT_Less = 17,
    RKJIT_Jump = 18,
    RKJIT_BranchIf = 19,
    RKJIT_Call = 20,
    RKJIT_CallMember = 21,
    RKJIT_New = 22,
    RKJIT_NewMember = 23,
    RKJIT_Return = 24,
    RKJIT_ReturnExpression = 25,
    RKJIT_End = 26,
    RKJIT_Push = 27,
    RKJIT_Pop = 28,
    RKJIT_DuplicateStack = 29,
    RKJIT_DuplicateStack2 = 30,
    RKJIT_SwapStack = 31,
    RKJIT_SetRegister = 32,
    RKJIT_GetRegister = 33,
    RKJIT_Get = 34,
    RKJIT_GetMember = 35,
    RKJIT_Set = 36,
    RKJIT_SetMember = 37,
    RKJIT_Delete = 38,
    RKJIT_DeleteMember = 39,
    RKJIT_This = 40,
    RKJIT_Enumerate = 41,
    RKJIT_EndEnumerate = 42,
    RKJIT_With = 43,
    RKJIT_EndWith = 44,
    RKJIT_TypeOf = 45,
    RKJIT_Nop = 46,
    RKJIT_OpcodeCount = 47
};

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
