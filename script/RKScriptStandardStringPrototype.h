#pragma once
// The String prototype: the string methods, which work on bytes of 8-bit
// text. All but toString and valueOf apply to any this value, converted to a
// string. Its own primitive value is the empty text.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardStringPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardStringPrototype();

    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void Initialise() override;

private:
    RKScriptValue m_primitive;
};
