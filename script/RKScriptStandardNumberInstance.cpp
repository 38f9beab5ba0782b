#include "script/RKScriptStandardNumberInstance.h"

#include "script/RKScriptStandardObjects.h"

RKScriptStandardNumberInstance::RKScriptStandardNumberInstance(double value) : m_value(value)
{
}

RKScriptObject* RKScriptStandardNumberInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetNumberPrototype() : nullptr;
}

int32_t RKScriptStandardNumberInstance::GetObjectType()
{
    return 99;
}

const RKScriptValue* RKScriptStandardNumberInstance::GetPrimitiveValue()
{
    return &m_value;
}
