#include "script/RKScriptStandardObjectConstructor.h"

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"

RKScriptStatus& RKScriptStandardObjectConstructor::Construct(RKScriptStatus& status,
                                                             RKScriptExecutionContext* context,
                                                             RKScriptValue* arguments, int32_t count,
                                                             const RKScriptValue&)
{
    if (count > 0) {
        int32_t kind = arguments[0].GetKind();
        if (kind == RKScriptKindObject) {
            context->SetReturnValue(arguments[0]);
            status.Set(RKScriptStatusReturn);
            return status;
        }
        if (kind == RKScriptKindString || kind == RKScriptKindBoolean || kind == RKScriptKindNumber) {
            RKScriptValue converted(arguments[0]);
            converted.ConvertToObject();
            context->SetReturnValue(converted);
            status.Set(RKScriptStatusReturn);
            return status;
        }
    }
    RKScriptValue result(new RKScriptStandardObjectInstance());
    context->SetReturnValue(result);
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& RKScriptStandardObjectConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                        RKScriptValue* arguments, int32_t count,
                                                        const RKScriptValue& thisValue)
{
    if (count > 0 && arguments[0].GetKind() != RKScriptKindUndefined && arguments[0].GetKind() != RKScriptKindNull) {
        RKScriptValue converted(arguments[0]);
        converted.ConvertToObject();
        context->SetReturnValue(converted);
        status.Set(RKScriptStatusReturn);
        return status;
    }
    return Construct(status, context, arguments, count, thisValue);
}

void RKScriptStandardObjectConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetObjectPrototype());
    RKScriptBuiltInObject::Initialise();
}
