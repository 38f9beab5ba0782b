#include "script/RKScriptJITSession.h"

#include <typeinfo>

#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptRuntimeException.h"

RKScriptJITSession::RKScriptJITSession(RKScriptJITCode* code, RKScriptGlobalObject* global,
                                       RKScriptObject* thisObject, IRKScriptOutput* output)
    : RKScriptSession(nullptr, global, thisObject, output), m_compiledCode(code)
{
    m_plainCallContexts = true;
}

bool RKScriptJITSession::Execute()
{
    return ExecuteSteps();
}

RKScriptExecutionContext* RKScriptJITSession::CreateContext(RKScriptStatementList*)
{
    return nullptr;
}

RKScriptExecutionContext* RKScriptJITSession::CreateFunctionContext(RKScriptExecutionContext* caller,
                                                                    RKScriptStandardFunctionInstance* function,
                                                                    RKScriptValue* arguments, int32_t count,
                                                                    const RKScriptValue& thisValue)
{
    // A function object of the tree form has no compiled body: its body runs
    // as a tree in a plain function context.
    if (typeid(*function) != typeid(RKScriptJITStandardFunctionInstance) &&
        !dynamic_cast<RKScriptJITStandardFunctionInstance*>(function))
        return RKScriptSession::CreateFunctionContext(caller, function, arguments, count, thisValue);
    return CreateFunctionCodeContext(caller, function, arguments, count, thisValue);
}

RKScriptExecutionContext* RKScriptJITSession::CreateEvalContext(RKScriptExecutionContext* caller,
                                                                RKScriptStatementList* statements)
{
    RKScriptJITCompiler compiler("");
    RKScriptJITCodePtr code;
    compiler.Compile(statements, code);
    RKScriptJITCode* compiled = code.Release();
    try {
        return CreateEvalCodeContext(caller, compiled, true);
    } catch (...) {
        delete compiled;
        throw;
    }
}

void RKScriptJITSession::Start()
{
    ReplaceContext(nullptr);
    if (m_compiledCode)
        m_context = CreateCodeContext(m_compiledCode);
}

RKScriptExecutionContext* RKScriptJITSession::CreateCodeContext(RKScriptJITCode* code)
{
    return new RKScriptJITExecutionContext(this, code);
}

RKScriptExecutionContext* RKScriptJITSession::CreateFunctionCodeContext(RKScriptExecutionContext* caller,
                                                                        RKScriptStandardFunctionInstance* function,
                                                                        RKScriptValue* arguments, int32_t count,
                                                                        const RKScriptValue& thisValue)
{
    return RKScriptJITExecutionContext::CreateForCall(
        caller, static_cast<RKScriptJITStandardFunctionInstance*>(function), arguments, count, thisValue);
}

RKScriptExecutionContext* RKScriptJITSession::CreateEvalCodeContext(RKScriptExecutionContext* caller,
                                                                    RKScriptJITCode* code, bool ownsCode)
{
    return new RKScriptJITExecutionContext(caller, code, ownsCode);
}
