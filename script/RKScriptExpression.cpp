#include "script/RKScriptExpression.h"

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptValue.h"

RKScriptStatus& RKScriptExpression::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    RKScriptValue temporary;
    try {
        Evaluate(status, temporary, context);
        if (status.Is(RKScriptStatusSuspended))
            return status;
        temporary.Dereference(context);
    } catch (RKScriptRuntimeException* error) {
        // Errors raised away from the tree (in native code, in conversions)
        // carry the line of the statement that failed.
        if (error->GetPosition().IsUnknown())
            error->SetPosition(GetPosition());
        throw;
    }
    context->SetReturnValue(temporary);
    status.Set(RKScriptStatusNormal);
    return status;
}

void RKScriptExpression::Declare(RKScriptExecutionContext*)
{
}

RKScriptStatus& RKScriptExpression::Evaluate(RKScriptStatus&, RKScriptValue&, RKScriptExecutionContext*)
{
    throw new RKScriptRuntimeException(RKScriptErrorInternal, this);
}
