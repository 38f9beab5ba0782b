#include "script/RKScriptJITCode.h"

#include "script/RKScriptJITProgram.h"

RKScriptJITCode::RKScriptJITCode() = default;

RKScriptJITCode::~RKScriptJITCode() = default;

int32_t RKScriptJITCode::Append(RKScriptJITInstruction&& instruction)
{
    m_program.reset();
    m_instructions.push_back(std::move(instruction));
    return static_cast<int32_t>(m_instructions.size()) - 1;
}

RKScriptJITInstruction& RKScriptJITCode::EditInstruction(int32_t index)
{
    m_program.reset();
    return m_instructions[index];
}

void RKScriptJITCode::SetFunctionBody(std::vector<RKString> parameters)
{
    m_program.reset();
    m_functionBody = true;
    m_parameters = std::move(parameters);
}

RKScriptJITProgram* RKScriptJITCode::BuildProgram()
{
    m_program = RKScriptJITProgram::Build(*this);
    return m_program.get();
}
