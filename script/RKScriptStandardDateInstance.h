#pragma once
// A Date object: its primitive value is its time value (undefined until the
// constructor stores one). Wherever a primitive is needed without a hint it
// gives its text, with the number hint its time value.
#include "script/RKScriptStandardInstance.h"

class RKScriptStandardDateInstance : public RKScriptStandardInstance {
public:
    RKScriptStandardDateInstance() = default;

    void SetTimeValue(double t) { m_time.SetNumber(t); }

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void DefaultValue(RKScriptValue& result, int32_t hint) override;

private:
    RKScriptValue m_time;
};
