#pragma once
// A test application with the graphics library registered, and a small
// session that answers a chosen screen format.
#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class TestSession : public RKUnknown, public virtual IRKGfxSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return userValue; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format = screen; }
    RKSysDC* GetWindowDC() override
    {
        ++windowDCs;
        return window;
    }
    void ReleaseWindowDC(RKSysDC*) override { --windowDCs; }

    int32_t userValue = 7;
    RKGfxPixelFormat screen;
    RKSysDC* window = nullptr; // a context standing for the window's
    int32_t windowDCs = 0;
};

class SurfaceTest : public ::testing::Test {
protected:
    SurfaceTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        session.Attach(new TestSession);
        session->screen.SetDepth(32, false);
    }

    // A bitmap surface of the session, closed by the test's end.
    RKInterfacePtr<RKDIBSurface> Make(const RKRect& rect, int32_t depth, bool alpha = false)
    {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, session.Get()));
        if (alpha)
            s->SetAlphaMode(1);
        EXPECT_TRUE(s->CreateWithDepth(rect, depth));
        made.push_back(s);
        return s;
    }

    ~SurfaceTest() override
    {
        for (auto& s : made)
            s->Close();
    }

    RKTestApp app;
    RKInterfacePtr<TestSession> session;
    std::vector<RKInterfacePtr<RKDIBSurface>> made;
};
