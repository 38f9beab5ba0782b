#pragma once
// The object through which scripts write trace text to the session's output
// panes ("Debug" on the global object).
#include "script/RKScriptBuiltInObject.h"

class RKScriptDebugObject : public RKScriptBuiltInObject {
public:
    RKScriptDebugObject();

    int32_t GetObjectType() override;
    // The standard object set owns and deletes it.
    void FinalRelease() override;
};
