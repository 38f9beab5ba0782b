#pragma once
// A session bound to a publication's or page's scope and to the script
// object that is this (the scope itself when none). It evaluates the
// parser's code, in restricted mode for the text expressions of text objects
// (no variable may be assigned, only methods safe for it called). Its
// contexts are the player's.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptJITSession.h"

class PLXScriptExecutionContext;
class PLXScriptGlobalObject;
class PLXScriptParser;
class RKScriptObject;
class RKScriptValue;

class PLXScriptSession : public RKScriptJITSession {
public:
    // Runs the parser's code (the parser must outlive the session).
    PLXScriptSession(PLXScriptParser* parser, PLXScriptGlobalObject* scope, RKScriptObject* scriptObject,
                     uint8_t restricted);
    // No code, unrestricted: for calling script functions.
    PLXScriptSession(PLXScriptGlobalObject* scope, RKScriptObject* scriptObject);
    ~PLXScriptSession() override;

    // Runs the code once as an expression; the result receives its value.
    // False when the run ended with an error (reported already).
    bool Evaluate(RKScriptValue& result);

    RKScriptExecutionContext* CreateCodeContext(RKScriptJITCode* code) override;
    RKScriptExecutionContext* CreateFunctionCodeContext(RKScriptExecutionContext* caller,
                                                        RKScriptStandardFunctionInstance* function,
                                                        RKScriptValue* arguments, int32_t count,
                                                        const RKScriptValue& thisValue) override;
    RKScriptExecutionContext* CreateEvalCodeContext(RKScriptExecutionContext* caller, RKScriptJITCode* code,
                                                    bool ownsCode) override;

    // The session's unrestricted context for calls made from native code.
    RKScriptExecutionContext* UseCallContext();

    uint8_t IsRestricted() const { return m_restricted; }

    // Starts the run's time slice, then runs or resumes the code.
    bool Execute() override;
    // The engine's count of checks; at every 101st the display's waiting
    // events are taken in first, so Escape held during a busy loop is seen
    // (answer 2, suspend). A slice that has run this long without
    // suspending is reported once.
    int32_t CheckBreak() override;
    // A run starts or resumes: the slice's clock starts again.
    void BeginSlice();
    // What the long-run report names: the parser's source name, or the
    // function a code-less session calls.
    const RKString& GetSourceName() const { return m_parserName ? *m_parserName : m_sourceName; }
    void SetSourceName(const RKString& name)
    {
        m_parserName = nullptr;
        m_sourceName = name;
    }
    void NameAfterFunction(RKScriptObject* function);

    static constexpr uint32_t kLongRunMilliseconds = 10000;

private:
    void ReportLongRun();

    uint8_t m_restricted = 0;
    PLXScriptGlobalObject* m_scope = nullptr; // the global object, as the player's scope
    // The context the last Evaluate made (it may be kept when the session ends).
    PLXScriptExecutionContext* m_expressionContext = nullptr;
    RKString m_sourceName;
    // The parser's own name (it never changes, and the parser outlives the
    // session): read there, not copied for every evaluation.
    const RKString* m_parserName = nullptr;
    uint32_t m_sliceStart = 0;
    bool m_longRunReported = false;
};
