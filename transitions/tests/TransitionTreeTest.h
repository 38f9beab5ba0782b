#pragma once
// Transition sessions in a real compositing tree: the libraries, a session
// by class id, one-coloured pictures, a group's surface, and the usual
// scene of a buffered root, a direct group and a leaf with a picture.
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "transitions/RKTransitionsLibrary.h"

class TransitionTreeTest : public TreeTest {
protected:
    TransitionTreeTest()
    {
        // The drawing library renders masks and shapes.
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetTransitionsLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
    RKInterfacePtr<IRKTransitionSession> MakeSession()
    {
        RKInterfacePtr<IRKTransitionSession> s;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKTransitionSession, IID_IRKTransitionSession, s));
        return s;
    }
    RKInterfacePtr<RKDIBSurface> Picture(const RKRect& r, uint32_t colour, int32_t depth = 32)
    {
        RKInterfacePtr<RKDIBSurface> p;
        p.Attach(new RKDIBSurface(nullptr, session.Get()));
        EXPECT_TRUE(p->CreateWithDepth(r, depth));
        p->FillRect(r, colour);
        return p;
    }
    static RKInterfacePtr<IRKGfxSurface> SurfaceOf(IRKUnknown* group)
    {
        RKInterfacePtr<IRKGfxSurfaceOwner> owner;
        RKInterfacePtr<IRKGfxSurface> s;
        if (group->QueryInterface(IID_IRKGfxSurfaceOwner, owner.GetVoidAddressOf()))
            owner->GetSurface(s);
        return s;
    }
    // The screen at depth (15 and 16 as 5-5-5 and 5-6-5), a buffered root
    // over area, a direct group under it and a leaf with a pattern picture.
    struct Scene {
        RKInterfacePtr<RKGfxDrawContextGroup> root, group;
        Leaf leaf;
    };
    Scene MakeScene(const RKRect& area, int32_t depth, uint32_t seed)
    {
        session->screen.SetDepth(depth == 15 ? 16 : depth, depth == 16);
        Scene s;
        s.root = MakeRoot(RKGfxGroupBuffered, &area);
        s.group = MakeGroup(s.root.Get(), RKGfxGroupDirect);
        s.leaf = MakeLeaf(s.group.Get(), float(area.left), float(area.top), area.Width(), area.Height(), true, true,
                          seed);
        return s;
    }
};
