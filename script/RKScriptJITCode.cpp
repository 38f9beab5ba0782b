#include "script/RKScriptJITCode.h"

#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptJITProgram.h"

RKScriptJITCode::RKScriptJITCode() = default;

RKScriptJITCode::~RKScriptJITCode()
{
    DropProgram();
}

void RKScriptJITCode::DropProgram()
{
    if (m_program) {
        RKScriptJITExecutionContext::ForgetProgram(m_program->id);
        m_program.reset();
    }
}

int32_t RKScriptJITCode::Append(RKScriptJITInstruction&& instruction)
{
    DropProgram();
    m_instructions.push_back(std::move(instruction));
    return static_cast<int32_t>(m_instructions.size()) - 1;
}

RKScriptJITInstruction& RKScriptJITCode::EditInstruction(int32_t index)
{
    DropProgram();
    return m_instructions[index];
}

void RKScriptJITCode::SetFunctionBody(std::vector<RKString> parameters)
{
    DropProgram();
    m_functionBody = true;
    m_parameters = std::move(parameters);
}

RKScriptJITProgram* RKScriptJITCode::BuildProgram()
{
    m_program = RKScriptJITProgram::Build(*this);
    return m_program.get();
}
