#include "script/RKScriptStandardDateInstance.h"

#include "script/RKScriptStandardObjects.h"

RKScriptObject* RKScriptStandardDateInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetDatePrototype() : nullptr;
}

int32_t RKScriptStandardDateInstance::GetObjectType()
{
    return 131;
}

const RKScriptValue* RKScriptStandardDateInstance::GetPrimitiveValue()
{
    return &m_time;
}

void RKScriptStandardDateInstance::DefaultValue(RKScriptValue& result, int32_t hint)
{
    RKScriptStandardInstance::DefaultValue(result, hint == RKScriptHintNone ? RKScriptHintString : hint);
}
