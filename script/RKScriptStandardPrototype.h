#pragma once
// Base of the prototypes of the standard families. Prototypes live once per
// application in the standard object set, which deletes them; their last
// release does nothing.
#include "script/RKScriptBuiltInObject.h"

class RKScriptStandardPrototype : public RKScriptBuiltInObject {
public:
    RKScriptStandardPrototype();

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    void FinalRelease() override;

protected:
    // Stores "constructor" (an object value of the constructor) with the attributes.
    void PutConstructor(RKScriptObject* constructor, int32_t attributes);
};
