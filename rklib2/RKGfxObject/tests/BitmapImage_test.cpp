// The bitmap image: surfaces made by a source on the first load, kept while
// loads remain, closed only when owned, made anew for a new display.
#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "rklib2/RKGfxObject/RKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

// A source that makes a real 8x4 surface and keeps the session it was given.
class PictureSource : public RKUnknown, public virtual IRKGfxBitmapImageSrc {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKGfxBitmapImageSrc))
            return Answer(static_cast<IRKGfxBitmapImageSrc*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* s) override
    {
        session = s;
        given = true;
        if (fail)
            return;
        RKInterfacePtr<RKDIBSurface> dib;
        dib.Attach(new RKDIBSurface(nullptr, s));
        if (dib->CreateWithDepth(RKRect(0, 0, 8, 4), 32))
            out = RKInterfacePtr<IRKGfxSurface>(dib.Get());
    }
    IRKGfxSession* session = nullptr;
    bool given = false;
    bool fail = false;
};

RKInterfacePtr<RKDIBSurface> Dib(int32_t w, int32_t h)
{
    RKInterfacePtr<RKDIBSurface> dib;
    dib.Attach(new RKDIBSurface(nullptr, nullptr));
    EXPECT_TRUE(dib->CreateWithDepth(RKRect(0, 0, w, h), 32));
    return dib;
}

class BitmapImageTest : public TreeTest {
protected:
    BitmapImageTest()
    {
        IRKLibraryEntryPoint* e = RKGetGfxObjectLibraryEntryPoint();
        app.RegisterLibrary(e);
        e->Release();
        image.Attach(new RKGfxBitmapImage);
        source.Attach(new PictureSource);
    }
    RKInterfacePtr<RKGfxBitmapImage> image;
    RKInterfacePtr<PictureSource> source;
};

} // namespace

TEST_F(BitmapImageTest, MadeByClassIdAndAnswersItsInterfaces)
{
    RKInterfacePtr<IRKGfxBitmapImage> made;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxBitmapImage, IID_IRKGfxBitmapImage, made));
    RKInterfacePtr<IRKGfxSurface> none;
    made->GetSurface(none);
    EXPECT_FALSE(none);
    // Without a surface and a source a load fails and nothing is reported.
    auto* kind = dynamic_cast<RKGfxBitmapImage*>(made.Get());
    ASSERT_NE(kind, nullptr);
    EXPECT_FALSE(kind->Load());
    EXPECT_EQ(kind->GetLoadCount(), 0);
    RKRect r(1, 2, 3, 4);
    kind->GetRect(r);
    EXPECT_EQ(r, RKRect(1, 2, 3, 4));
    EXPECT_FALSE(kind->IsLive());
    EXPECT_TRUE(kind->IsPixelImage());
}

TEST_F(BitmapImageTest, LoadsKeepTheSurfaceAndTheLastUnloadDropsIt)
{
    image->SetSource(source.Get());
    ASSERT_TRUE(image->Load());
    RKInterfacePtr<IRKGfxSurface> first;
    image->GetSurface(first);
    ASSERT_TRUE(first);
    ASSERT_TRUE(image->Load());
    RKInterfacePtr<IRKGfxSurface> again;
    image->GetSurface(again);
    EXPECT_EQ(again.Get(), first.Get()); // a second load makes nothing
    RKRect r;
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 8, 4));
    image->Unload();
    image->GetSurface(again);
    EXPECT_EQ(again.Get(), first.Get());
    image->Unload();
    image->GetSurface(again);
    EXPECT_FALSE(again);
    // A made surface is not owned: it is released, not closed.
    EXPECT_NE(dynamic_cast<RKDIBSurface*>(first.Get())->GetBits(), nullptr);
}

TEST_F(BitmapImageTest, AGivenSurfaceIsClosedOnlyWhenOwned)
{
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns);
        RKInterfacePtr<RKGfxBitmapImage> img;
        img.Attach(new RKGfxBitmapImage);
        auto dib = Dib(5, 5);
        img->SetSurface(RKInterfacePtr<IRKGfxSurface>(dib.Get()), owns);
        RKGfxRegion opaque;
        img->GetOpaqueRegion(opaque);
        EXPECT_TRUE(opaque.IsInfinite()); // no alpha plane
        ASSERT_TRUE(img->Load());
        img->Unload();
        RKInterfacePtr<IRKGfxSurface> held;
        img->GetSurface(held);
        EXPECT_FALSE(held);
        EXPECT_EQ(dib->GetBits() == nullptr, owns);
        // Without a source, no surface comes back.
        EXPECT_FALSE(img->Load());
    }
}

TEST_F(BitmapImageTest, ReleasingSurfacesMakesANewOneOnlyWhenLoaded)
{
    image->SetSource(source.Get());
    ASSERT_TRUE(image->Load());
    RKInterfacePtr<IRKGfxSurface> before, after;
    image->GetSurface(before);
    image->ReleaseSurfaces(1, nullptr); // not a display change
    image->GetSurface(after);
    EXPECT_EQ(after.Get(), before.Get());
    image->ReleaseSurfaces(2, nullptr);
    image->GetSurface(after);
    ASSERT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(image->GetLoadCount(), 1);
    image->Unload();
    auto dib = Dib(2, 2);
    image->SetSurface(RKInterfacePtr<IRKGfxSurface>(dib.Get()), false);
    image->ReleaseSurfaces(2, nullptr);
    image->GetSurface(after);
    EXPECT_FALSE(after);
    EXPECT_EQ(image->GetLoadCount(), 0);
}

TEST_F(BitmapImageTest, TheFirstListenersDrawContextNamesTheSession)
{
    image->SetSource(source.Get());
    RKRect area(0, 0, 10, 10);
    auto root = MakeRoot(RKGfxGroupDirect, &area);
    RKInterfacePtr<RKGfxImageObject> attached, loose;
    attached.Attach(new RKGfxImageObject);
    loose.Attach(new RKGfxImageObject);
    ASSERT_TRUE(attached->Init(root.Get(), sources.back().Get()));
    // A listener without a draw context: no session.
    image->AddListener(static_cast<IRKGfxImageObject*>(loose.Get()));
    image->AddListener(static_cast<IRKGfxImageObject*>(attached.Get()));
    ASSERT_TRUE(image->Load());
    EXPECT_TRUE(source->given);
    EXPECT_EQ(source->session, nullptr);
    image->Unload();
    image->RemoveListener(static_cast<IRKGfxImageObject*>(loose.Get()));
    ASSERT_TRUE(image->Load());
    EXPECT_EQ(source->session, static_cast<IRKGfxSession*>(session.Get()));
    image->Unload();
    // A source that makes nothing: the load fails and the count stays.
    source->fail = true;
    EXPECT_FALSE(image->Load());
    EXPECT_EQ(image->GetLoadCount(), 0);
    attached->Close();
}
