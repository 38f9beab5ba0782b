#pragma once
// The Boolean prototype: toString and valueOf of Boolean objects. Its own
// primitive value is false, so it passes the family's type test.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardBooleanPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardBooleanPrototype();

    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void Initialise() override;

private:
    RKScriptValue m_primitive;
};
