#pragma once
// A session that runs compiled instructions: its contexts are instruction
// contexts, and it compiles the text of eval before running it. The player's
// script sessions and threads derive from it.
#include "script/RKScriptSession.h"

class RKScriptJITCode;

class RKScriptJITSession : public RKScriptSession {
public:
    RKScriptJITSession(RKScriptJITCode* code, RKScriptGlobalObject* global, RKScriptObject* thisObject,
                       IRKScriptOutput* output);

    bool Execute() override;
    // Instruction sessions make no tree contexts.
    RKScriptExecutionContext* CreateContext(RKScriptStatementList* statements) override;
    RKScriptExecutionContext* CreateFunctionContext(RKScriptExecutionContext* caller,
                                                    RKScriptStandardFunctionInstance* function,
                                                    RKScriptValue* arguments, int32_t count,
                                                    const RKScriptValue& thisValue) override;
    // Compiles the statements and runs them in an instruction context that owns the code.
    RKScriptExecutionContext* CreateEvalContext(RKScriptExecutionContext* caller,
                                                RKScriptStatementList* statements) override;
    void Start() override;

    virtual RKScriptExecutionContext* CreateCodeContext(RKScriptJITCode* code);
    virtual RKScriptExecutionContext* CreateFunctionCodeContext(RKScriptExecutionContext* caller,
                                                                RKScriptStandardFunctionInstance* function,
                                                                RKScriptValue* arguments, int32_t count,
                                                                const RKScriptValue& thisValue);
    virtual RKScriptExecutionContext* CreateEvalCodeContext(RKScriptExecutionContext* caller, RKScriptJITCode* code,
                                                            bool ownsCode);

    RKScriptJITCode* GetCompiledCode() const { return m_compiledCode; }

protected:
    RKScriptJITCode* m_compiledCode;
};
