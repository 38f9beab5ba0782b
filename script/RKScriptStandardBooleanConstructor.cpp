#include "script/RKScriptStandardBooleanConstructor.h"

#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardBooleanInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

bool FirstAsBoolean(RKScriptValue* arguments, int32_t count)
{
    if (count < 1)
        return false;
    arguments[0].ConvertToBoolean();
    return arguments[0].GetBoolean();
}

}

RKScriptStatus& RKScriptStandardBooleanConstructor::Construct(RKScriptStatus& status,
                                                              RKScriptExecutionContext* context,
                                                              RKScriptValue* arguments, int32_t count,
                                                              const RKScriptValue&)
{
    RKScriptValue result(new RKScriptStandardBooleanInstance(FirstAsBoolean(arguments, count)));
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& RKScriptStandardBooleanConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                         RKScriptValue* arguments, int32_t count,
                                                         const RKScriptValue&)
{
    return RKScriptNativeReturn(status, context, RKScriptValue::MakeBoolean(FirstAsBoolean(arguments, count)));
}

void RKScriptStandardBooleanConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetBooleanPrototype());
    RKScriptBuiltInObject::Initialise();
}
