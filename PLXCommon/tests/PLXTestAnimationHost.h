#pragma once
// A fixture for animations: an object of 100 x 100 on a page instance with
// its own controller, stepped at chosen times of the application's clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationController.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"

class PLXTestAnimationHost : public ::testing::Test {
public:
    static PLXAnimationTiming Timing(uint32_t ms, int16_t passes = 1, int16_t endMode = 0, int16_t absolute = 0)
    {
        PLXAnimationTiming t;
        t.duration = ms;
        t.passCount = passes;
        t.endMode = endMode;
        t.absolute = absolute;
        return t;
    }

protected:
    void SetUp() override
    {
        object = new PLXTestActive(1);
        object->DesignRect() = RKRect(0, 0, 100, 100);
        instance->AddChild(object, nullptr);
        PLXTestShowActiveChildren(instance);
        controller = std::make_unique<PLXAnimationController>(object);
        At(1000);
        app.broadcast.clear();
    }
    void TearDown() override
    {
        controller.reset();
        PLXTestHideChildren(instance);
        delete instance;
        app.ReleaseQueued();
        for (PLXTestCallback* cb : callbacks)
            cb->Release();
    }
    void At(uint32_t t) { app.SetCurrentTime(t); }
    // One update tick at the time; answers whether the controller still
    // has anything running.
    bool Tick(uint32_t t)
    {
        At(t);
        uint32_t next = 0;
        controller->UpdateScheduled(t, next);
        return next != 0xFFFFFFFFu;
    }
    PLXTestCallback* Callback()
    {
        callbacks.push_back(new PLXTestCallback);
        return callbacks.back();
    }
    void Run(PLXAnimationBase* a)
    {
        controller->StopAnimations(a->GetKindBits(), 0);
        controller->AddAnimation(a);
        controller->StartAnimations(a->GetKindBits());
    }
    const PLXDisplayData& Data() { return *object->GetDisplayData(); }

    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXTestActive* object = nullptr;
    std::unique_ptr<PLXAnimationController> controller;
    std::vector<PLXTestCallback*> callbacks;
};
