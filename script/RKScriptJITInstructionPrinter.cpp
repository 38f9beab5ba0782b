#include "script/RKScriptJITInstructionPrinter.h"

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITInstruction.h"

namespace {
const char* const kMnemonics[RKJIT_OpcodeCount] = {
#define RK_JIT_MNEMONIC(name, effect, operand, handler) #name,
    RK_JIT_INSTRUCTIONS(RK_JIT_MNEMONIC)
#undef RK_JIT_MNEMONIC
};
const int8_t kOperandKinds[RKJIT_OpcodeCount] = {
#define RK_JIT_OPERAND(name, effect, operand, handler) RKScriptJITInstructionPrinter::Operand##operand,
    RK_JIT_INSTRUCTIONS(RK_JIT_OPERAND)
#undef RK_JIT_OPERAND
};
}

void RKScriptJITInstructionPrinter::Write(const char*)
{
}

const char* RKScriptJITInstructionPrinter::GetMnemonic(int32_t opcode)
{
    return opcode >= 0 && opcode < RKJIT_OpcodeCount ? kMnemonics[opcode] : "Unknown";
}

int32_t RKScriptJITInstructionPrinter::GetOperandKind(int32_t opcode)
{
    return opcode >= 0 && opcode < RKJIT_OpcodeCount ? int32_t(kOperandKinds[opcode]) : int32_t(OperandNone);
}

RKString RKScriptJITInstructionPrinter::InstructionText(const RKScriptJITInstruction& instruction,
                                                        const RKString& jumpOperand)
{
    RKString line(GetMnemonic(instruction.GetOpcode()));
    switch (GetOperandKind(instruction.GetOpcode())) {
    case OperandValue: {
        RKString literal;
        instruction.GetValue().ToLiteralText(literal);
        line += " ";
        line += literal;
        break;
    }
    case OperandJump:
        line += " ";
        line += jumpOperand;
        break;
    case OperandRegister: {
        RKString reg;
        reg.Format(" [%d]", instruction.GetOperand());
        line += reg;
        break;
    }
    default:
        break;
    }
    line += "\n";
    return line;
}

void RKScriptJITInstructionPrinter::PrintInstruction(const RKScriptJITInstruction& instruction)
{
    // A jump shows its offset as counted from the instruction itself.
    int32_t offset = instruction.GetOperand();
    RKString jump;
    jump.Format(offset < 0 ? "%d" : "+%d", offset + 1);
    Write(InstructionText(instruction, jump));
}

void RKScriptJITInstructionPrinter::PrintInstructionAt(const RKScriptJITInstruction& instruction, int32_t index)
{
    // A jump shows the index it goes to.
    RKString jump;
    jump.Format("%d", index + instruction.GetOperand() + 1);
    RKString line;
    line.Format("%5d ", index);
    line += InstructionText(instruction, jump);
    Write(line);
}

void RKScriptJITInstructionPrinter::PrintRange(const RKScriptJITCode& code, int32_t first, int32_t last)
{
    int32_t count = code.GetInstructionCount();
    if (first < 0 || first >= count || last < 0 || last >= count)
        return;
    for (int32_t i = first; i <= last; ++i)
        PrintInstructionAt(code.GetInstruction(i), i);
}

void RKScriptJITInstructionPrinter::PrintCode(const RKScriptJITCode& code)
{
    PrintRange(code, 0, code.GetInstructionCount() - 1);
}
