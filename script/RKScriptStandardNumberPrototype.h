#pragma once
// The Number prototype: toString (with a radix) and valueOf of Number
// objects. Its own primitive value is 0, so it passes the family's type test.
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardNumberPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardNumberPrototype();

    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void Initialise() override;

    // The integer part of x in the radix (2 to 36; else the empty text),
    // upper-case digits, a minus sign for negative x; below 1 gives "0".
    // NaN and the infinities give "NaN", "Infinity" and "-Infinity".
    static RKString FormatRadix(double x, int32_t radix);

private:
    RKScriptValue m_primitive;
};
