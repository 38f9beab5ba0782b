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
