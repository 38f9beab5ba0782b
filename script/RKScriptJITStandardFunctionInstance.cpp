#include "script/RKScriptJITStandardFunctionInstance.h"

#include "script/RKScriptJITCompiler.h"

RKScriptJITStandardFunctionInstance::RKScriptJITStandardFunctionInstance(RKScriptFunctionDefinition* definition,
                                                                         const char* name)
    : RKScriptStandardFunctionInstance(definition, name)
{
    RKScriptJITCompiler compiler("");
    compiler.CompileFunction(definition, m_code);
}

RKScriptJITStandardFunctionInstance::~RKScriptJITStandardFunctionInstance()
{
    m_code = nullptr;
}

bool RKScriptJITStandardFunctionInstance::ReturnsParameterDifference(bool& reversed) const
{
    static const RKString argumentsName("arguments");
    const RKScriptJITCode* code = m_code.Get();
    if (!code || !code->IsFunctionBody() || code->GetVariableCount() != 0 || code->GetParameterCount() < 2)
        return false;
    const RKString& a = code->GetParameterName(0);
    const RKString& b = code->GetParameterName(1);
    if (a == b || a == argumentsName || b == argumentsName)
        return false;
    for (int32_t i = 2; i < code->GetParameterCount(); ++i)
        if (code->GetParameterName(i) == a || code->GetParameterName(i) == b)
            return false;
    static const int32_t expected[] = {RKJIT_Push, RKJIT_Get, RKJIT_Push, RKJIT_Get,
                                       RKJIT_Subtract, RKJIT_Return, RKJIT_End};
    const int32_t count = static_cast<int32_t>(sizeof expected / sizeof expected[0]);
    if (code->GetInstructionCount() != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (code->GetInstruction(i).GetOpcode() != expected[i])
            return false;
    const RKScriptValue& first = code->GetInstruction(0).GetValue();
    const RKScriptValue& second = code->GetInstruction(2).GetValue();
    if (!first.IsString() || !second.IsString())
        return false;
    const RKString left(first.GetStringBuffer(), first.GetStringLength());
    const RKString right(second.GetStringBuffer(), second.GetStringLength());
    if (left == a && right == b)
        reversed = false;
    else if (left == b && right == a)
        reversed = true;
    else
        return false;
    return true;
}
