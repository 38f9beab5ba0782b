#include "script/RKScriptStandardBooleanInstance.h"

#include "script/RKScriptStandardObjects.h"

RKScriptStandardBooleanInstance::RKScriptStandardBooleanInstance(bool value)
    : m_value(RKScriptValue::MakeBoolean(value))
{
}

RKScriptObject* RKScriptStandardBooleanInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetBooleanPrototype() : nullptr;
}

int32_t RKScriptStandardBooleanInstance::GetObjectType()
{
    return 83;
}

const RKScriptValue* RKScriptStandardBooleanInstance::GetPrimitiveValue()
{
    return &m_value;
}
