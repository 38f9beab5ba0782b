#pragma once
// The Date prototype: the getters, setters and text forms of Date objects,
// in local time and in UTC. Its own primitive value is NaN, so it passes the
// family's type test; setters called on it answer their result but store
// nothing.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardDatePrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardDatePrototype();

    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void Initialise() override;

private:
    RKScriptValue m_primitive;
};
