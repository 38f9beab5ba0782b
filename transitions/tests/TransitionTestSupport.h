#pragma once
// Transition tests: the application with the graphics and transitions
// libraries, the independent Python model, and blocks made by class id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"
#include "transitions/RKTransitionsLibrary.h"
#include "transitions/tests/TransitionModelRunner.h"

class TransitionTest : public ::testing::Test {
protected:
    TransitionTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKGetTransitionsLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
    template <class I>
    RKInterfacePtr<I> Make(const RKGUID& clsid, const RKGUID& iid)
    {
        RKInterfacePtr<I> out;
        EXPECT_TRUE(app.CreateInstance(clsid, iid, out));
        return out;
    }
    // A session over no group: the blocks are placed in rect and stepped.
    RKInterfacePtr<IRKTransitionSession> StartDetached(const std::vector<IRKTransitionBlock*>& blocks,
                                                       uint32_t duration, const RKRect& rect, int32_t kind = 1,
                                                       int32_t easing = 1)
    {
        auto s = Make<IRKTransitionSession>(CLSID_RKTransitionSession, IID_IRKTransitionSession);
        for (IRKTransitionBlock* b : blocks)
            s->AddBlock(b);
        s->Start(nullptr, nullptr, duration, kind, nullptr, -1, &rect, true, false, easing);
        return s;
    }

    RKTestApp app;
};
