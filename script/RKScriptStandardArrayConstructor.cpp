#include "script/RKScriptStandardArrayConstructor.h"

#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardObjects.h"

RKScriptStatus& RKScriptStandardArrayConstructor::Construct(RKScriptStatus& status,
                                                            RKScriptExecutionContext* context,
                                                            RKScriptValue* arguments, int32_t count,
                                                            const RKScriptValue&)
{
    auto* array = new RKScriptStandardArrayInstance();
    // The value holds the array from here on, so an error below frees it.
    RKScriptValue result(array);
    if (count >= 2) {
        for (int32_t i = 0; i < count; ++i) {
            array->Put(RKScriptStandardArrayInstance::IndexName(static_cast<uint32_t>(i)), arguments[i]);
        }
    } else if (count == 1) {
        if (arguments[0].IsNumber()) {
            const double n = arguments[0].GetNumber();
            RKScriptValue copy(arguments[0]);
            if (static_cast<double>(copy.ToUint32()) != n)
                throw new RKScriptRuntimeException(RKScriptErrorArrayLength);
            array->Put("length", RKScriptValue(n));
        } else {
            array->Put("0", arguments[0]);
        }
    }
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& RKScriptStandardArrayConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                       RKScriptValue* arguments, int32_t count,
                                                       const RKScriptValue& thisValue)
{
    return Construct(status, context, arguments, count, thisValue);
}

void RKScriptStandardArrayConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetArrayPrototype());
    RKScriptBuiltInObject::Initialise();
}
