#pragma once
// The script-visible base of the player's publication objects, views and
// built-in script objects. Its owner ends its life, never the engine: values
// that still name it after that read as no object. Its methods come from its
// class prototype.
#include <cstdint>

#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "script/RKScriptBuiltInObject.h"

class PLXScriptObject : public RKScriptBuiltInObject, public PLXScriptEventHandler {
public:
    PLXScriptObject();
    ~PLXScriptObject() override;

    RKScriptObject* GetScriptObject() override { return this; }
    void ClearProperties() override;
    void FinalRelease() override;

protected:
    // The class's prototype as the application shares it, made through this
    // object on the first request; null where no application keeps one.
    RKScriptObject* GetApplicationPrototype(int32_t classNumber);
};
