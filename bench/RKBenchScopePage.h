#pragma once
// A page that is its own instance and script scope: the host of the actions
// the benchmarks run.
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXView.h"

// A run view that shows nothing: a page the benchmarks show in it takes the
// player's own way to its scope.
class RKBenchRunView : public PLXView {
public:
    RKBenchRunView() : PLXView(PLXObjectCode(0, 3, 1)) {}
    bool ProcessPendingUpdates() override { return false; }
    bool ShowPageInstance(PLXPageInstance*) override { return false; }
    bool HidePageInstance(PLXPageInstance*) override { return false; }
    int32_t GetViewKind() override { return kRunView; }
    PLXPageInstance* GetPageInstance() override { return nullptr; }
    RKSysHWND GetWindow() override { return RKSysHWND(); }
    bool RefreshPage() override { return false; }
};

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
