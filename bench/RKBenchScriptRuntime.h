#pragma once
// The script engine's application with its standard objects, on the
// virtual clock so that threads resume when the benchmark says; one for the
// whole benchmark program.
#include <memory>

#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptStandardObjects.h"

struct RKBenchScriptRuntime {
    RKBenchScriptRuntime()
    {
        RKSysUseVirtualClock(true, 1000);
        app = std::make_unique<RKTestApp>();
        objects = std::make_unique<RKScriptStandardObjects>();
        app->SetStandardObjectSet(objects.get());
        objects->CreateObjects();
        objects->InitialiseAll();
    }
    std::unique_ptr<RKTestApp> app;
    std::unique_ptr<RKScriptStandardObjects> objects;
};

inline RKBenchScriptRuntime& RKBenchTheScriptRuntime()
{
    static RKBenchScriptRuntime runtime;
    return runtime;
}
