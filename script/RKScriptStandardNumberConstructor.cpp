#include "script/RKScriptStandardNumberConstructor.h"

#include <cmath>
#include <limits>

#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardNumberInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

double FirstAsNumber(RKScriptValue* arguments, int32_t count)
{
    if (count < 1)
        return 0;
    arguments[0].ConvertToNumber();
    return arguments[0].GetNumber();
}

}

RKScriptStatus& RKScriptStandardNumberConstructor::Construct(RKScriptStatus& status,
                                                             RKScriptExecutionContext* context,
                                                             RKScriptValue* arguments, int32_t count,
                                                             const RKScriptValue&)
{
    RKScriptValue result(new RKScriptStandardNumberInstance(FirstAsNumber(arguments, count)));
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& RKScriptStandardNumberConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                        RKScriptValue* arguments, int32_t count,
                                                        const RKScriptValue&)
{
    return RKScriptNativeReturn(status, context, RKScriptValue(FirstAsNumber(arguments, count)));
}

void RKScriptStandardNumberConstructor::Initialise()
{
    const int32_t fixed = RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete;
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    auto store = [&](const char* name, const RKScriptValue& value) {
        RKScriptValue stored(value);
        stored.SetAttributes(fixed);
        Put(name, stored);
    };
    if (set && set->GetNumberPrototype())
        store("prototype", RKScriptValue(set->GetNumberPrototype()));
    store("MAX_VALUE", RKScriptValue(std::numeric_limits<double>::max()));
    store("MIN_VALUE", RKScriptValue(std::numeric_limits<double>::min()));
    store("NaN", RKScriptValue(std::numeric_limits<double>::quiet_NaN()));
    store("NEGATIVE_INFINITY", RKScriptValue(-std::numeric_limits<double>::infinity()));
    store("POSITIVE_INFINITY", RKScriptValue(std::numeric_limits<double>::infinity()));
    store("length", RKScriptValue(1));
    RKScriptBuiltInObject::Initialise();
}
