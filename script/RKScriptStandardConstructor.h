#pragma once
// Base of the constructors of the standard families (and of the database
// constructor). Constructors report the Function family's type code and live
// once per application in the standard object set.
#include "script/RKScriptBuiltInObject.h"

class RKScriptStandardConstructor : public RKScriptBuiltInObject {
public:
    RKScriptStandardConstructor();

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    void FinalRelease() override;

protected:
    // Stores "prototype" (0x70) and "length" 1 (0x70).
    void PutPrototypeAndLength(RKScriptObject* prototype);
};
