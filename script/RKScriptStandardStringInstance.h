#pragma once
// A String wrapper object: new String(x), or a string converted to an object.
// Its "length" (the number of bytes) can be neither changed nor deleted; the
// characters are not properties.
#include "script/RKScriptStandardInstance.h"

class RKScriptStandardStringInstance : public RKScriptStandardInstance {
public:
    // Null means the empty text.
    explicit RKScriptStandardStringInstance(const char* text = nullptr, int32_t length = -1);
    // The wrapper of a string value (its text is shared, not copied).
    explicit RKScriptStandardStringInstance(const RKScriptValue& text);

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;

private:
    RKScriptValue m_value;
};
