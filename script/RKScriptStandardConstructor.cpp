#include "script/RKScriptStandardConstructor.h"

#include "script/RKScriptStandardObjects.h"

RKScriptStandardConstructor::RKScriptStandardConstructor() : RKScriptBuiltInObject(true)
{
}

RKScriptObject* RKScriptStandardConstructor::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetFunctionPrototype() : nullptr;
}

int32_t RKScriptStandardConstructor::GetObjectType()
{
    return 35;
}

void RKScriptStandardConstructor::FinalRelease()
{
}

void RKScriptStandardConstructor::PutPrototypeAndLength(RKScriptObject* prototype)
{
    const int32_t fixed = RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete;
    if (prototype) {
        RKScriptValue value(prototype);
        value.SetAttributes(fixed);
        Put("prototype", value);
    }
    RKScriptValue length(1);
    length.SetAttributes(fixed);
    Put("length", length);
}
