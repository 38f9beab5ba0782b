#pragma once
// Lists compiled instructions as text, one line each: the mnemonic, then the
// operand (the pushed value as script source, a relative jump, a register).
// Write does nothing here; a derived class sends the lines somewhere.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKScriptJITInstruction;
class RKScriptJITCode;

class RKScriptJITInstructionPrinter {
public:
    RKScriptJITInstructionPrinter() = default;
    virtual ~RKScriptJITInstructionPrinter() = default;

    // One line of text (with its line feed).
    virtual void Write(const char* text);

    // "Push 1", "Jump -4", "BranchIf +3" (the offset + 1), "GetRegister [0]".
    void PrintInstruction(const RKScriptJITInstruction& instruction);
    // The same with the index first and the absolute target of a jump.
    void PrintInstructionAt(const RKScriptJITInstruction& instruction, int32_t index);
    // Numbered lines for first to last, only when both lie inside the code.
    void PrintRange(const RKScriptJITCode& code, int32_t first, int32_t last);
    void PrintCode(const RKScriptJITCode& code);

    // Operand kinds of the mnemonic table.
    enum : int32_t { OperandNone = 0, OperandValue = 1, OperandJump = 2, OperandRegister = 3 };
    static const char* GetMnemonic(int32_t opcode);
    static int32_t GetOperandKind(int32_t opcode);
    // "mnemonic operand" and a line feed, a jump's operand as given.
    static RKString InstructionText(const RKScriptJITInstruction& instruction, const RKString& jumpOperand);
};
