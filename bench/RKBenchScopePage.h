#pragma once
// A page that is its own instance and script scope: the host of the actions
// the benchmarks run.
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"

class RKBenchScopePage : public PLXPageInstance, public PLXScriptGlobalObject {
public:
    RKBenchScopePage() : PLXPageInstance(PLXObjectCode(0, 4, 1), nullptr)
    {
        GetPropertySets().CreateDefaultSet();
        Initialise();
    }
    ~RKBenchScopePage() override
    {
        PLXScriptGlobalObject::ClearProperties();
        DeleteChildren();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    void RegisterEvents() override {}
    void UnregisterEvents() override {}
    void FireTrigger(PLXTrigger*) override {}
    RKScriptObject* GetScriptObject() override { return static_cast<PLXScriptGlobalObject*>(this); }
    PLXScriptGlobalObject* GetScope() override { return this; }
};
