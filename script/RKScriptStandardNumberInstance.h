#pragma once
// A Number wrapper object: new Number(x), or a number converted to an object.
#include "script/RKScriptStandardInstance.h"

class RKScriptStandardNumberInstance : public RKScriptStandardInstance {
public:
    explicit RKScriptStandardNumberInstance(double value = 0);

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;

private:
    RKScriptValue m_value;
};
