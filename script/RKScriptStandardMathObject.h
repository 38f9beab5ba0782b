#pragma once
// The Math object: a built-in object with nineteen native methods and eight
// read-only constants; its prototype is the Object prototype. The standard
// object set owns and deletes it.
#include <cstdint>

#include "script/RKScriptBuiltInObject.h"

class RKScriptStandardMathObject : public RKScriptBuiltInObject {
public:
    RKScriptStandardMathObject();

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    // Stores the constants (read-only, not enumerated, not deletable).
    void Initialise() override;
    void FinalRelease() override;
};
