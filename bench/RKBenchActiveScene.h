#pragma once
// The page of the active-object benchmarks: a test application with its
// sessions and run view, a page instance to add objects to, Show attaching
// and starting every active object on it, and the objects detached again
// when it goes.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "rklib2/RKUtil2/RKRect.h"

namespace RKBench {

struct ActiveScene {
    PLXTestApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);

    ActiveScene() = default;
    ActiveScene(const ActiveScene&) = delete;
    ActiveScene& operator=(const ActiveScene&) = delete;
    ~ActiveScene()
    {
        for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXObject*>(c))
                o->Detach(instance);
        delete instance;
    }
    PLXTestActive* Add(uint32_t unique, const RKRect& r)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = r;
        instance->AddChild(o, nullptr);
        return o;
    }
    void Show()
    {
        for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c)) {
                o->Attach(instance, 0);
                o->CreateGraphicsSession(nullptr);
                o->Start();
            }
    }
};

} // namespace RKBench
