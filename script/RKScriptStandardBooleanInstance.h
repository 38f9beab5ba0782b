#pragma once
// A Boolean wrapper object: new Boolean(x), or a boolean converted to an object.
#include "script/RKScriptStandardInstance.h"

class RKScriptStandardBooleanInstance : public RKScriptStandardInstance {
public:
    explicit RKScriptStandardBooleanInstance(bool value = false);

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;

private:
    RKScriptValue m_value;
};
