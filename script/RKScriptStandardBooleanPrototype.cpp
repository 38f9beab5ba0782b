#include "script/RKScriptStandardBooleanPrototype.h"

#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjects.h"

namespace {

RKScriptObject* BooleanThis(const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    if (object->GetObjectType() != 83)
        throw new RKScriptRuntimeException(RKScriptErrorNotBoolean);
    return object;
}

RKScriptStatus& BooleanToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    const bool flag = BooleanThis(thisValue)->GetPrimitiveValue()->ToBoolean();
    return RKScriptNativeReturn(status, context, RKScriptValue(flag ? "true" : "false"));
}

RKScriptStatus& ValueOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    RKScriptValue primitive(*BooleanThis(thisValue)->GetPrimitiveValue());
    primitive.SetAttributes(0);
    return RKScriptNativeReturn(status, context, primitive);
}

}

RKScriptStandardBooleanPrototype::RKScriptStandardBooleanPrototype()
    : m_primitive(RKScriptValue::MakeBoolean(false))
{
    m_methods.FindOrAdd("toString") = BooleanToStringMethod;
    m_methods.FindOrAdd("valueOf") = ValueOfMethod;
}

int32_t RKScriptStandardBooleanPrototype::GetObjectType()
{
    return 83;
}

const RKScriptValue* RKScriptStandardBooleanPrototype::GetPrimitiveValue()
{
    return &m_primitive;
}

void RKScriptStandardBooleanPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetBooleanConstructor(), 0);
    RKScriptBuiltInObject::Initialise();
}
