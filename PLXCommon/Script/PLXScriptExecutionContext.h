#pragma once
// A context of the player's script sessions. Names a page does not
// define are found in the publication's scope. A restricted context (the text
// expressions of text objects) refuses methods not marked safe for it.
#include <cstdint>

#include "script/RKScriptJITExecutionContext.h"

class PLXScriptExecutionContext : public RKScriptJITExecutionContext {
public:
    // Program code of a session.
    PLXScriptExecutionContext(RKScriptSession* session, RKScriptJITCode* code, uint8_t restricted);
    // Eval code; the code is owned when ownsCode is set.
    PLXScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptJITCode* code, bool ownsCode,
                              uint8_t restricted);
    // Function code.
    PLXScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptJITStandardFunctionInstance* function,
                              RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue,
                              uint8_t restricted);

    // After the engine's preparation: a page scope's parent (the
    // publication's scope) becomes the outermost scope, and an expression
    // reaches the String constructor's functions by bare name.
    void Prepare() override;

    uint8_t IsRestricted() const { return m_restricted; }
    uint8_t IsExpression() const { return m_expression; }
    void SetExpression(uint8_t expression) { m_expression = expression; }

    // Whether the context is a player context with the restricted flag set.
    static bool IsRestrictedContext(RKScriptExecutionContext* context);

    // An expression's context of program code: the one this thread kept
    // from an earlier expression when there is one (each evaluation made
    // and ended a context).
    static PLXScriptExecutionContext* ForExpression(RKScriptSession* session, RKScriptJITCode* code,
                                                    uint8_t restricted);
    // A finished expression context kept for the next one (true), else to
    // be deleted by the caller.
    bool KeepForExpressions();

private:
    uint8_t m_restricted;
    uint8_t m_expression = 0;
};
