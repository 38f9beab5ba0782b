#include "PLXCommon/Script/PLXScriptCallFunction.h"

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardFunctionInstance.h"

void PLXScriptCallFunction(RKScriptObject* function, RKScriptValue* arguments, int32_t count,
                           RKScriptObject* thisObject, PLXScriptGlobalObject* scope, RKScriptValue& result)
{
    result.SetUndefined();
    if (!function)
        return;
    PLXScriptSession session(scope, thisObject);
    session.NameAfterFunction(function);
    RKScriptExecutionContext* context = session.UseCallContext();
    RKScriptValue thisValue;
    if (thisObject)
        thisValue = RKScriptValue(thisObject);
    RKScriptStatus status;
    session.BeginSlice();
    try {
        function->Call(status, context, arguments, count, thisValue);
    } catch (RKScriptRuntimeException* error) {
        session.ReportError(*error);
        delete error;
        return;
    } catch (RKException* error) {
        delete error;
        session.ReportError(RKScriptRuntimeException(RKScriptErrorInternal));
        return;
    } catch (...) {
        session.ReportError(RKScriptRuntimeException(RKScriptErrorInternal));
        return;
    }
    if (status.Is(RKScriptStatusReturn)) {
        result.Assign(context->GetReturnValue());
    } else if (status.Is(RKScriptStatusSuspended)) {
        auto* scriptFunction = dynamic_cast<RKScriptStandardFunctionInstance*>(function);
        if (scriptFunction && scriptFunction->GetDefinition())
            session.ReportError(RKScriptRuntimeException(
                RKScriptErrorCannotSuspend, scriptFunction->GetDefinition()));
        else
            session.ReportError(RKScriptRuntimeException(RKScriptErrorInternal));
    }
}
