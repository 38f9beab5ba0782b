#include "script/RKScriptStandardStringInstance.h"

#include "script/RKScriptStandardObjects.h"

namespace {
// Wrappers are made for every method call on a text: the name is made once.
const RKString& LengthPropertyName()
{
    static const RKString name("length");
    return name;
}
}

RKScriptStandardStringInstance::RKScriptStandardStringInstance(const char* text, int32_t length)
    : m_value(text ? text : "", text ? length : 0)
{
    RKScriptValue size(m_value.GetStringLength());
    size.SetAttributes(RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete);
    Put(LengthPropertyName(), size);
}

RKScriptStandardStringInstance::RKScriptStandardStringInstance(const RKScriptValue& text) : m_value(text)
{
    m_value.SetAttributes(0);
    RKScriptValue size(m_value.GetStringLength());
    size.SetAttributes(RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete);
    Put(LengthPropertyName(), size);
}

RKScriptObject* RKScriptStandardStringInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetStringPrototype() : nullptr;
}

int32_t RKScriptStandardStringInstance::GetObjectType()
{
    return 67;
}

const RKScriptValue* RKScriptStandardStringInstance::GetPrimitiveValue()
{
    return &m_value;
}
