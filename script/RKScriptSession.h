#pragma once
// One script being run: owns the execution context of the script's top
// level, decides when the script may run again after a wait, reports script
// errors, answers the break check of loops and branches, and creates every
// context the script needs. Hosts call Execute until it answers true.
//
// This session runs scripts by walking the syntax tree; RKScriptJITSession
// runs compiled instructions.
#include <cstdint>

#include "script/RKScriptExecutionContext.h"

class RKScriptGlobalObject;
class RKScriptObject;
class RKScriptRuntimeException;
class RKScriptStatementList;
class RKScriptStandardFunctionInstance;
class RKScriptValue;
class IRKScriptOutput;

class RKScriptSession {
public:
    RKScriptSession();
    RKScriptSession(RKScriptStatementList* code, RKScriptGlobalObject* global, RKScriptObject* thisObject,
                    IRKScriptOutput* output);
    virtual ~RKScriptSession();
    RKScriptSession(const RKScriptSession&) = delete;
    RKScriptSession& operator=(const RKScriptSession&) = delete;

    // Runs (or resumes) the script; true when it has finished.
    virtual bool Execute();
    // Writes "%s [%d] : %s\n" to the pane "Errors"; errors 1000 and 1002 are
    // not reported.
    virtual void ReportError(const RKScriptRuntimeException& error);
    // 0 go on, 1 abort (error 1002), 2 suspend (status 5).
    virtual int32_t CheckBreak();
    // The two halves of the base CheckBreak (asked without the virtual call
    // for sessions known not to override it): the count (true: answer 0),
    // then the keyboard.
    static bool BreakCountPasses() { return s_breakCounter++ < 100; }
    static int32_t CheckEscape();
    // Asked every so often by long loops of built-in methods: a stop request
    // of the running session (else the context's) raises run-time error
    // 1002. Native code cannot suspend, so an answer to suspend is dropped.
    static void CheckStopInNativeLoop(RKScriptExecutionContext* context);
    virtual RKScriptExecutionContext* CreateContext(RKScriptStatementList* statements);
    virtual RKScriptExecutionContext* CreateFunctionContext(RKScriptExecutionContext* caller,
                                                            RKScriptStandardFunctionInstance* function,
                                                            RKScriptValue* arguments, int32_t count,
                                                            const RKScriptValue& thisValue);
    virtual RKScriptExecutionContext* CreateEvalContext(RKScriptExecutionContext* caller,
                                                        RKScriptStatementList* statements);
    // Replaces the top-level context by a new one for the code.
    virtual void Start();
    virtual void OnFinished();

    // Calls a script function from native code in a temporary plain session
    // (the function runs as a tree against the given or a temporary global
    // object). The result is the function's return value, or undefined.
    static void InvokeFunction(RKScriptObject* function, RKScriptValue* arguments, int32_t count,
                               RKScriptObject* thisObject, RKScriptGlobalObject* global, RKScriptValue* result);

    void SetWaitTime(uint32_t milliseconds) { m_waitDuration = milliseconds; }
    uint32_t GetWaitTime() const { return m_waitDuration; }
    // Milliseconds until a waiting script may run again (0: now).
    uint32_t GetRemainingWait() const;
    bool IsWaiting() const { return m_waiting; }

    RKScriptGlobalObject* GetGlobalObject() const { return m_global; }
    RKScriptObject* GetThisObject() const { return m_thisObject; }
    IRKScriptOutput* GetOutput() const { return m_output; }
    void SetOutput(IRKScriptOutput* output) { m_output = output; }
    RKScriptExecutionContext* GetContext() const { return m_context; }
    RKScriptStatementList* GetCode() const { return m_code; }
    int32_t GetState() const { return m_state; }

    // Resets the break-check counter shared by all sessions (tests).
    static void ResetBreakCounter();
    // The checks counted since the keyboard was last looked at (tests).
    static uint32_t GetBreakCounter() { return s_breakCounter; }
    // Whether a call of a compiled function object may make its context as
    // the instruction session's own CreateFunctionContext does, without
    // asking (sessions that make their own contexts for calls clear it).
    bool MakesPlainCallContexts() const { return m_plainCallContexts; }

protected:
    void ReplaceContext(RKScriptExecutionContext* context);
    // The run loop of Execute, shared by both sessions.
    bool ExecuteSteps();

    RKScriptStatementList* m_code = nullptr;
    RKScriptGlobalObject* m_global = nullptr;
    RKScriptObject* m_thisObject = nullptr;
    IRKScriptOutput* m_output = nullptr;
    RKScriptExecutionContext* m_context = nullptr;
    uint32_t m_waitDuration = 0;
    uint32_t m_waitStart = 0;
    bool m_waiting = false;
    int32_t m_state = 0;
    bool m_plainCallContexts = false;

private:
    // One counter for all sessions of the program, as the keyboard is one too.
    static inline uint32_t s_breakCounter = 0;
    // The session whose Execute runs on this thread, outermost first.
    static inline thread_local RKScriptSession* t_running = nullptr;
};
