#include "script/RKScriptStandardFunctionPrototype.h"

#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardConstructor.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptWriteScriptVisitor.h"

namespace {

RKScriptStatus& FunctionToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    if (object->GetObjectType() != 35)
        throw new RKScriptRuntimeException(RKScriptErrorNotFunction);
    if (auto* function = dynamic_cast<RKScriptStandardFunctionInstance*>(object)) {
        RKString text;
        if (RKScriptFunctionDefinition* definition = function->GetDefinition()) {
            RKScriptWriteScriptVisitor writer;
            definition->Accept(writer);
            text = writer.GetText();
        }
        return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
    }
    if (dynamic_cast<RKScriptStandardConstructor*>(object))
        return RKScriptNativeReturn(status, context, RKScriptValue("[Function constructor]"));
    // The Function prototype itself has no text.
    status.Set(RKScriptStatusNormal);
    return status;
}

}

RKScriptStandardFunctionPrototype::RKScriptStandardFunctionPrototype()
{
    m_methods.FindOrAdd("toString") = FunctionToStringMethod;
}

int32_t RKScriptStandardFunctionPrototype::GetObjectType()
{
    return 35;
}

RKScriptStatus& RKScriptStandardFunctionPrototype::Call(RKScriptStatus& status, RKScriptExecutionContext*,
                                                        RKScriptValue*, int32_t, const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

void RKScriptStandardFunctionPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetFunctionConstructor(), 0);
    RKScriptBuiltInObject::Initialise();
}
