#include "script/RKScriptStandardFunctionConstructor.h"

#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

RKString TextOf(RKScriptValue& value)
{
    value.ConvertToString();
    return RKString(value.GetStringBuffer(), value.GetStringLength());
}

}

RKString RKScriptStandardFunctionConstructor::BuildSource(RKScriptValue* arguments, int32_t count)
{
    RKString parameters;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (i > 0)
            parameters += ",";
        parameters += TextOf(arguments[i]);
    }
    RKString body;
    if (count >= 1)
        body = TextOf(arguments[count - 1]);
    // Joined bit by bit: a body may be longer than a formatted text may be.
    RKString source("function anonymous (");
    source += parameters;
    source += ")\n{\n";
    source += body;
    source += "\n}\n";
    return source;
}

RKScriptStatus& RKScriptStandardFunctionConstructor::Construct(RKScriptStatus& status,
                                                               RKScriptExecutionContext* context,
                                                               RKScriptValue* arguments, int32_t count,
                                                               const RKScriptValue&)
{
    const RKString source = BuildSource(arguments, count);
    RKScriptParser parser("created function");
    RKString report;
    if (!parser.Parse(source.GetText(), report, -1) || parser.GetFunctionDefinitions().GetCount() == 0)
        throw new RKScriptRuntimeException(RKScriptErrorFunctionConstructor);
    // The first definition goes to the function object; the parser releases
    // any others.
    RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().RemoveHead();
    RKScriptStandardFunctionInstance* function;
    try {
        if (dynamic_cast<RKScriptJITExecutionContext*>(context))
            function = new RKScriptJITStandardFunctionInstance(definition);
        else
            function = new RKScriptStandardFunctionInstance(definition);
    } catch (...) {
        definition->Release();
        throw;
    }
    definition->Release();
    function->SetName("anonymous");
    return RKScriptNativeReturn(status, context, RKScriptValue(function));
}

RKScriptStatus& RKScriptStandardFunctionConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                          RKScriptValue* arguments, int32_t count,
                                                          const RKScriptValue& thisValue)
{
    return Construct(status, context, arguments, count, thisValue);
}

void RKScriptStandardFunctionConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetFunctionPrototype());
    RKScriptBuiltInObject::Initialise();
}
