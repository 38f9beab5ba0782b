#include <gtest/gtest.h>

#include <typeinfo>

#include "SurfaceFixture.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/RKGDIOffscreenSurface.h"
#include "rklib2/RKGfxLib2/RKGDIPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKGDISurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace {

class GDISurfaceTest : public SurfaceTest {
protected:
    RKInterfacePtr<RKGDISurface> Gdi(const RKRect& r, bool alpha = false, bool offscreen = false)
    {
        RKInterfacePtr<RKGDISurface> s;
        s.Attach(offscreen ? new RKGDIOffscreenSurface(nullptr, session.Get()) : new RKGDISurface(nullptr, session.Get()));
        if (alpha)
            s->SetAlphaMode(1);
        s->Create(r);
        gdis.push_back(s);
        return s;
    }
    static uint32_t PixelOf(RKGDISurface* s, int32_t x, int32_t y)
    {
        RKGfxPixelBuffer* b = s->LockDib(RKRect(x, y, x + 1, y + 1), 1);
        uint32_t v = b ? b->GetPixel(x, y) : 0xDEADBEEF;
        s->UnlockDib();
        return v;
    }
    ~GDISurfaceTest() override
    {
        for (auto& s : gdis)
            s->Close();
    }
    std::vector<RKInterfacePtr<RKGDISurface>> gdis;
};

TEST_F(GDISurfaceTest, EmptyRectanglesBecomeOnePixel)
{
    auto s = Gdi(RKRect(5, 5, 5, 9));
    EXPECT_EQ(s->GetRect(), RKRect(5, 5, 6, 9));
    auto t = Gdi(RKRect(5, 5, 5, 5));
    EXPECT_EQ(t->GetRect(), RKRect(5, 5, 6, 6));
    EXPECT_NE(t->GetDeviceBitmap(), nullptr);
}

TEST_F(GDISurfaceTest, SixteenBitCopiesFollowTheDesktop)
{
    session->screen.SetDepth(16, true);
    auto s = Gdi(RKRect(0, 0, 4, 4));
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->format.GetDepth(), 16);
    EXPECT_EQ(b->format.redMask, 0xF800u);
    s->UnlockDib();
    session->screen.SetDepth(16, false);
    auto t = Gdi(RKRect(0, 0, 4, 4));
    b = t->LockDib(t->GetRect(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->format.GetDepth(), 15);
    t->UnlockDib();
}

TEST_F(GDISurfaceTest, TheDepthIsFixedAtTheFirstCreate)
{
    session->screen.SetDepth(24, false);
    auto s = Gdi(RKRect(0, 0, 4, 4));
    session->screen.SetDepth(32, false);
    s->Create(RKRect(0, 0, 4, 4));
    EXPECT_NE(s->GetDeviceBitmap(), nullptr);
    RKGfxPixelFormat f;
    s->GetPixelFormat(f);
    EXPECT_EQ(f.bitsPerPixel, 24); // the storage's format, not the desktop's
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
    EXPECT_EQ(b->BitsPerPixel(), 24);
    s->UnlockDib();
}

TEST_F(GDISurfaceTest, CopiesAreReusedAndWrittenBackLazily)
{
    auto s = Gdi(RKRect(10, 10, 30, 30));
    RKGfxPixelBuffer* a = s->LockDib(RKRect(10, 10, 20, 20), 0);
    ASSERT_NE(a, nullptr);
    a->SetPixel(12, 12, 0x0000FF);
    s->UnlockDib();
    EXPECT_EQ(s->LockDib(RKRect(11, 11, 15, 15), 1), a); // inside: the same copy
    s->UnlockDib();
    // Reaching outside writes the old copy back and copies anew.
    RKGfxPixelBuffer* b = s->LockDib(RKRect(10, 10, 30, 30), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s->GetCopyRect(), RKRect(10, 10, 30, 30));
    EXPECT_EQ(b->GetPixel(12, 12), 0x0000FFu);
    s->UnlockDib();

    // A read-only copy is dropped by GetDC; a writable one is written first.
    RKGfxPixelBuffer* r = s->LockDib(RKRect(10, 10, 30, 30), 1);
    r->SetPixel(20, 20, 0x00FF00); // a promise broken: never written back
    s->UnlockDib();
    RKGfxDC* dc = s->GetDC(false);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(s->HasCopy());
    RKSysColorRef c = 0;
    dc->GetPixel(RKPoint(20, 20), c);
    EXPECT_EQ(c, 0u);
    dc->GetPixel(RKPoint(12, 12), c);
    EXPECT_EQ(c, 0x0000FFu); // the red pixel written back
    dc->FillRect(RKRect(25, 25, 27, 27), 0x00FFFF);
    s->ReleaseDC();
    EXPECT_EQ(PixelOf(s.Get(), 26, 26), 0x00FFFFu);
}

TEST_F(GDISurfaceTest, HoldsKeepTheWrapper)
{
    auto s = Gdi(RKRect(0, 0, 8, 8));
    RKGfxDC* a = s->GetDC(false);
    EXPECT_EQ(s->GetDC(false), a);
    s->ReleaseDC();
    s->ReleaseDC();
    s->BeginAccess();
    RKGfxDC* b = s->GetDC(false);
    s->ReleaseDC();
    EXPECT_EQ(s->GetDC(false), b); // survived the release
    s->ReleaseDC();
    RKGfxPixelBuffer* p = s->LockDib(RKRect(1, 1, 2, 2), 1);
    EXPECT_EQ(s->GetCopyRect(), s->GetRect()); // held: the whole surface
    (void)p;
    s->UnlockDib();
    s->EndAccess();
}

TEST_F(GDISurfaceTest, LentWrappersOutliveLocksAndRecreation)
{
    auto s = Gdi(RKRect(0, 0, 8, 8), true);
    RKGfxDC* dc = s->GetDC(true);
    ASSERT_NE(dc, nullptr);
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1); // the lent wrapper stays
    ASSERT_NE(b, nullptr);
    s->UnlockDib();
    dc->FillRect(RKRect(0, 0, 2, 2), 0xFFFFFF);
    s->Create(RKRect(0, 0, 16, 16));
    dc->FillRect(RKRect(0, 0, 2, 2), 0xFFFFFF); // still a live object
    s->ReleaseDC();
    RKGfxDC* fresh = s->GetDC(false); // a new wrapper over the new bitmap
    ASSERT_NE(fresh, nullptr);
    fresh->FillRect(RKRect(0, 0, 1, 1), 0xFFFFFF);
    s->ReleaseDC();
}

TEST_F(GDISurfaceTest, ClonesArePlainGdiSurfaces)
{
    auto s = Gdi(RKRect(2, 3, 6, 7), true, true);
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
    b->SetPixel(3, 4, 0x123456);
    s->UnlockDib();
    RKInterfacePtr<IRKAlphaSurface> plane;
    s->GetAlphaPlane(plane);
    plane->FillRect(RKRect(2, 3, 4, 5), 99);
    RKInterfacePtr<IRKGfxSurface> copy;
    s->Clone(copy);
    ASSERT_TRUE(copy);
    auto* c = dynamic_cast<RKGDISurface*>(copy.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(typeid(*c), typeid(RKGDISurface));
    EXPECT_EQ(c->GetRect(), s->GetRect());
    EXPECT_EQ(c->GetAlphaMode(), 1);
    EXPECT_EQ(PixelOf(c, 3, 4), 0x123456u);
    RKInterfacePtr<IRKAlphaSurface> copyPlane;
    c->GetAlphaPlane(copyPlane);
    EXPECT_EQ(copyPlane->GetAlphaAt(RKPoint(3, 4)), 99);
    EXPECT_EQ(copyPlane->GetAlphaAt(RKPoint(5, 6)), 0);
    c->Close();
}

TEST_F(GDISurfaceTest, ThePrimaryDrawsOnTheWindowOnly)
{
    RKSysDC* window = RKSysDC::CreateCompatibleDC(nullptr);
    session->window = window;
    RKInterfacePtr<RKGDIPrimaryWindowedSurface> p;
    p.Attach(new RKGDIPrimaryWindowedSurface(nullptr, session.Get()));
    p->Create(RKRect(0, 0, 640, 480));
    EXPECT_EQ(p->GetRect(), RKRect(0, 0, 640, 480));
    EXPECT_EQ(p->LockDib(p->GetRect(), 1), nullptr);
    RKInterfacePtr<IRKGfxSurface> copy;
    p->Clone(copy);
    EXPECT_FALSE(copy);
    RKGfxDC* dc = p->GetDC(true);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetHDC(), window);
    EXPECT_EQ(p->GetDC(false), dc);
    EXPECT_EQ(session->windowDCs, 1);
    p->ReleaseDC();
    p->ReleaseDC();
    EXPECT_EQ(session->windowDCs, 0);
    p->Close();
    session->window = nullptr;
    RKSysDC::DeleteDC(window);
}

} // namespace
