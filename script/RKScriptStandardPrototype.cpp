#include "script/RKScriptStandardPrototype.h"

#include "script/RKScriptStandardObjects.h"

RKScriptStandardPrototype::RKScriptStandardPrototype() : RKScriptBuiltInObject(true)
{
}

RKScriptObject* RKScriptStandardPrototype::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetObjectPrototype() : nullptr;
}

int32_t RKScriptStandardPrototype::GetObjectType()
{
    return 19;
}

void RKScriptStandardPrototype::FinalRelease()
{
}

void RKScriptStandardPrototype::PutConstructor(RKScriptObject* constructor, int32_t attributes)
{
    if (!constructor)
        return;
    RKScriptValue value(constructor);
    value.SetAttributes(attributes);
    Put("constructor", value);
}
