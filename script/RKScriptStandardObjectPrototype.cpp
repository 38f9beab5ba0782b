#include "script/RKScriptStandardObjectPrototype.h"

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"

namespace {

RKScriptStatus& ObjectToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RKString text;
    if (RKScriptObject* object = thisValue.GetObject()) {
        text = "[object ";
        text += RKScriptObjectTypeName(object->GetObjectType());
        text += "]";
    }
    RKScriptValue result(text.GetText(), text.GetLength());
    context->SetReturnValue(result);
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& ObjectValueOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    context->SetReturnValue(thisValue);
    status.Set(RKScriptStatusReturn);
    return status;
}

}

RKScriptStandardObjectPrototype::RKScriptStandardObjectPrototype()
{
    m_methods.FindOrAdd("toString") = ObjectToStringMethod;
    m_methods.FindOrAdd("valueOf") = ObjectValueOfMethod;
}

RKScriptObject* RKScriptStandardObjectPrototype::GetPrototype()
{
    return nullptr;
}

void RKScriptStandardObjectPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetObjectConstructor(), RKScriptAttributeDontEnum);
    RKScriptBuiltInObject::Initialise();
}
