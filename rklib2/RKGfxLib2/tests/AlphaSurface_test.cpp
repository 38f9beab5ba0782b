#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceFixture.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

class AlphaSurfaceTest : public SurfaceTest {
protected:
    RKInterfacePtr<RKDIBAlphaSurface> Plane(const RKRect& r, bool memory = false)
    {
        RKInterfacePtr<RKDIBAlphaSurface> p;
        p.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
        EXPECT_TRUE(memory ? p->InitInMemory(r, 0) : p->Init(r));
        return p;
    }
    uint8_t Byte(RKDIBAlphaSurface* p, int32_t x, int32_t y)
    {
        return static_cast<uint8_t*>(p->GetBits())[(y - p->GetRect().top) * p->GetBytesPerRow() + (x - p->GetRect().left)];
    }
};

// A plane whose interfaces sit further into the object than a plain
// plane's do.
struct Ballast {
    virtual ~Ballast() = default;
    char bytes[40] = {};
};
class OffsetPlane : public Ballast, public RKDIBAlphaSurface {
public:
    OffsetPlane() : RKDIBAlphaSurface(nullptr, nullptr) {}
};

TEST_F(AlphaSurfaceTest, TargetsCastToPlanesAsDynamicCastDoes)
{
    // Kinds of target in turn and in runs, each object's answer against the
    // language's own cast.
    RKInterfacePtr<RKDIBAlphaSurface> dibPlane, otherDibPlane;
    dibPlane.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    otherDibPlane.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    RKInterfacePtr<OffsetPlane> offset;
    offset.Attach(new OffsetPlane());
    RKInterfacePtr<RKDIBSurface> surface;
    surface.Attach(new RKDIBSurface(nullptr, nullptr));
    IRKGfxDrawTarget* targets[] = {static_cast<IRKGfxDrawTarget*>(dibPlane.Get()),
                                   static_cast<IRKGfxDrawTarget*>(otherDibPlane.Get()),
                                   static_cast<IRKGfxDrawTarget*>(offset.Get()),
                                   static_cast<IRKGfxDrawTarget*>(surface.Get())};
    const int order[] = {0, 0, 1, 2, 1, 3, 3, 1, 2, 2, 3, 0, 3, 1, 2, 0};
    for (int i : order) {
        IRKGfxDrawTarget* t = targets[i];
        EXPECT_EQ(RKGfxTargetAsPlane(t), dynamic_cast<IRKAlphaSurface*>(t)) << i;
    }
    EXPECT_EQ(RKGfxTargetAsPlane(targets[2]), static_cast<IRKAlphaSurface*>(offset.Get()));
    EXPECT_EQ(RKGfxTargetAsPlane(targets[3]), nullptr);
    EXPECT_EQ(RKGfxTargetAsPlane(nullptr), nullptr);
}

TEST_F(AlphaSurfaceTest, DeferredFillAndClassify)
{
    auto p = Plane(RKRect(10, 10, 30, 20));
    EXPECT_EQ(p->Classify(RKRect(12, 12, 14, 14)), RKAlphaClassUnknown);
    p->FillRect(RKRect(10, 10, 30, 20), 255);
    EXPECT_EQ(p->Classify(RKRect(12, 12, 14, 14)), RKAlphaClassOpaque);
    EXPECT_EQ(Byte(p.Get(), 12, 12), 0); // nothing written yet
    EXPECT_EQ(p->GetAlphaAt(RKPoint(12, 12)), 255);
    EXPECT_EQ(p->Classify(RKRect(12, 12, 14, 14)), RKAlphaClassUnknown);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(9, 12)), 0);

    // A covering fill drops the older one unperformed.
    auto q = Plane(RKRect(0, 0, 8, 8));
    q->FillRect(RKRect(2, 2, 4, 4), 0x40);
    q->FillRect(RKRect(1, 1, 6, 6), 0);
    EXPECT_EQ(q->GetPendingFillRect(), RKRect(1, 1, 6, 6));
    EXPECT_EQ(q->Classify(RKRect(2, 2, 3, 3)), RKAlphaClassTransparent);
    q->FillRect(RKRect(20, 20, 30, 30), 9); // outside: nothing, the fill stays
    EXPECT_EQ(q->GetPendingFillRect(), RKRect(1, 1, 6, 6));
    q->FillRect(RKRect(2, 2, 3, 3), 0); // inside, same value: nothing
    EXPECT_EQ(q->GetPendingFillRect(), RKRect(1, 1, 6, 6));
    q->FillRect(RKRect(0, 0, 2, 2), 128); // neither: the pending one is done first
    EXPECT_EQ(q->Classify(RKRect(0, 0, 1, 1)), RKAlphaClassUniform);
    q->Flush();
    EXPECT_EQ(Byte(q.Get(), 0, 0), 128);
    EXPECT_EQ(Byte(q.Get(), 2, 2), 0);
    EXPECT_EQ(Byte(q.Get(), 3, 3), 0);

    // FillRegion fills each rectangle.
    RKGfxRegion region(RKRect(0, 0, 2, 2));
    region.UnionRect(RKRect(6, 6, 8, 8));
    q->FillRegion(region, 77);
    EXPECT_EQ(q->GetAlphaAt(RKPoint(7, 7)), 77);
    EXPECT_EQ(q->GetAlphaAt(RKPoint(1, 1)), 77);
    EXPECT_EQ(q->GetAlphaAt(RKPoint(4, 4)), 0);
}

TEST_F(AlphaSurfaceTest, FillUnderALockIsDoneAtOnce)
{
    auto p = Plane(RKRect(0, 0, 4, 4));
    {
        RKGfxSurfaceLock lock(static_cast<IRKAlphaSurface*>(p.Get()), p->GetRect(), 0, 0);
        ASSERT_NE(lock.GetBits(), nullptr);
        p->FillRect(RKRect(0, 0, 4, 4), 200);
        // A write after the fill must survive the scope.
        *lock.GetBits()->GetPixelAddress(1, 1) = 5;
    }
    EXPECT_EQ(p->GetAlphaAt(RKPoint(1, 1)), 5);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(2, 2)), 200);
}

TEST_F(AlphaSurfaceTest, ReinitClearsAPendingFill)
{
    auto p = Plane(RKRect(0, 0, 4, 4));
    p->FillRect(RKRect(0, 0, 4, 4), 255);
    ASSERT_TRUE(p->InitFilled(RKRect(0, 0, 4, 4), 9));
    EXPECT_EQ(p->GetAlphaAt(RKPoint(0, 0)), 9);
    p->FillRect(RKRect(0, 0, 4, 4), 255);
    ASSERT_TRUE(p->PrepareMask(RKRect(0, 0, 4, 4), 3));
    EXPECT_EQ(p->GetAlphaAt(RKPoint(0, 0)), 3);
}

// Sizes that take turns being wider and taller (a letter turning): the plane
// grows to the larger side of each, is made again only past both, reads clear
// when made again, and answers the rect asked for. A plane much larger than
// asked is not kept.
TEST_F(AlphaSurfaceTest, SetRectBackAndForthKeepsTheLargerSides)
{
    struct Step {
        RKRect rect;
        bool recreated;
        int32_t width, height; // allocated after the step
    };
    const Step steps[] = {
        {RKRect(0, 0, 30, 12), true, 30, 12},   {RKRect(2, 3, 14, 31), true, 30, 28},
        {RKRect(0, 0, 30, 28), false, 30, 28},  {RKRect(-4, 0, 20, 20), false, 30, 28},
        {RKRect(0, 0, 31, 5), true, 31, 28},    {RKRect(0, 0, 10, 28), false, 31, 28},
        {RKRect(0, 0, 1000, 300), true, 1000, 300}, {RKRect(0, 0, 2, 1200), true, 2, 1200},
    };
    auto p = Plane(RKRect(0, 0, 10, 10));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rect.Width() * 10000 + step.rect.Height());
        p->FillRect(p->GetRect(), 77);
        p->Flush();
        bool recreated = !step.recreated;
        ASSERT_TRUE(p->SetRect(step.rect, &recreated));
        EXPECT_EQ(recreated, step.recreated);
        EXPECT_EQ(p->GetRect(), step.rect);
        EXPECT_EQ(p->GetAllocatedWidth(), step.width);
        EXPECT_EQ(p->GetAllocatedHeight(), step.height);
        const RKPoint corners[] = {RKPoint(step.rect.left, step.rect.top),
                                   RKPoint(step.rect.right - 1, step.rect.bottom - 1)};
        // Kept, the first pixel is the one filled before; made again, all clear.
        EXPECT_EQ(p->GetAlphaAt(corners[0]), step.recreated ? 0 : 77);
        if (step.recreated)
            EXPECT_EQ(p->GetAlphaAt(corners[1]), 0);
        p->FillRect(step.rect, 5);
        p->Flush();
        for (const RKPoint& at : corners)
            EXPECT_EQ(p->GetAlphaAt(at), 5);
    }
}

TEST_F(AlphaSurfaceTest, SetRectAndInit)
{
    auto p = Plane(RKRect(0, 0, 20, 10));
    p->FillRect(RKRect(0, 0, 20, 10), 50);
    p->Flush();
    bool recreated = true;
    EXPECT_TRUE(p->SetRect(RKRect(5, 5, 15, 10), &recreated));
    EXPECT_FALSE(recreated);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(5, 5)), 50);
    EXPECT_TRUE(p->SetRect(RKRect(0, 0, 30, 10), &recreated));
    EXPECT_TRUE(recreated);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(0, 0)), 0);
    EXPECT_EQ(p->GetAllocatedWidth(), 30);

    // A pending fill moves with the rectangle.
    p->FillRect(RKRect(0, 0, 2, 2), 1);
    p->SetRect(RKRect(3, 4, 13, 14), nullptr);
    EXPECT_EQ(p->GetPendingFillRect(), RKRect(3, 4, 5, 6));

    RKInterfacePtr<RKDIBAlphaSurface> q;
    q.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    ASSERT_TRUE(q->InitFilled(RKRect(), 7)); // unset: one pixel
    EXPECT_EQ(q->GetRect(), RKRect(0, 0, 1, 1));
    EXPECT_EQ(q->GetAlphaAt(RKPoint(0, 0)), 7);
    EXPECT_FALSE(q->Init(RKRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF)));
    EXPECT_EQ(q->LockBits(RKRect(), 0, 0), nullptr);
    EXPECT_TRUE(q->InitInMemory(RKRect(0, 0, 5, 3), 4));
    EXPECT_EQ(q->GetBitmapInfo()->bmiHeader.biWidth, 8); // rows rounded to 4 bytes
    EXPECT_EQ(q->GetRect(), RKRect(0, 0, 5, 3));
    EXPECT_EQ(q->GetAlphaAt(RKPoint(4, 2)), 4);
}

TEST_F(AlphaSurfaceTest, PrepareMaskReusesOnlyStorageThatFits)
{
    auto p = Plane(RKRect(0, 0, 20, 20));
    const void* bits = p->GetBits();
    ASSERT_TRUE(p->PrepareMask(RKRect(0, 0, 10, 10), 1));
    EXPECT_EQ(p->GetBits(), bits);
    EXPECT_EQ(p->GetBitmapInfo()->bmiHeader.biWidth, 10);
    EXPECT_EQ(p->GetBitmapInfo()->bmiHeader.biHeight, -10);
    EXPECT_FALSE(p->PrepareMask(RKRect(0, 0, 0, 10), 1));

    // 100 x 1 holds 100 bytes; 1 x 100 needs 400 with padded rows.
    auto wide = Plane(RKRect(0, 0, 100, 1), true);
    ASSERT_TRUE(wide->PrepareMask(RKRect(0, 0, 1, 100), 9));
    auto* rows = static_cast<uint8_t*>(wide->GetBits());
    for (int y = 0; y < 100; ++y)
        rows[y * wide->GetBytesPerRow()] = 1; // the caller writes its mask
    EXPECT_EQ(wide->GetAlphaAt(RKPoint(0, 99)), 1);
}

TEST_F(AlphaSurfaceTest, CopyCompareOverlapThreshold)
{
    auto a = Plane(RKRect(0, 0, 8, 8));
    auto b = Plane(RKRect(4, 4, 12, 12));
    a->FillRect(RKRect(0, 0, 8, 8), 255);
    a->Flush();
    EXPECT_FALSE(a->Overlaps(b.Get()));
    b->CopyRect(a.Get(), RKRect(0, 0, 4, 4), RKRect(4, 4, 8, 8));
    EXPECT_EQ(b->GetAlphaAt(RKPoint(7, 7)), 255);
    EXPECT_EQ(b->GetAlphaAt(RKPoint(8, 8)), 0);
    EXPECT_TRUE(a->Overlaps(b.Get()));
    EXPECT_TRUE(b->CompareRect(a.Get(), RKRect(1, 1, 3, 3), RKRect(5, 5, 7, 7)));
    EXPECT_FALSE(b->CompareRect(a.Get(), RKRect(1, 1, 3, 3), RKRect(7, 7, 9, 9)));
    // A copy reaching past either plane keeps to both: b's (11, 11) comes
    // from a's (7, 7).
    b->CopyRect(a.Get(), RKRect(-10, -10, 100, 100), RKRect(-6, -6, 104, 104));
    EXPECT_EQ(b->GetAlphaAt(RKPoint(11, 11)), 255);

    auto ramp = Plane(RKRect(0, 0, 3, 1));
    auto src = Plane(RKRect(0, 0, 3, 1));
    uint8_t* s = static_cast<uint8_t*>(src->GetBits());
    s[0] = 50;
    s[1] = 150;
    s[2] = 200;
    ramp->Threshold(src.Get(), RKPoint(0, 0), RKRect(0, 0, 3, 1), 100, 200, false);
    EXPECT_EQ(ramp->GetAlphaAt(RKPoint(0, 0)), 255);
    EXPECT_EQ(ramp->GetAlphaAt(RKPoint(1, 0)), 128);
    EXPECT_EQ(ramp->GetAlphaAt(RKPoint(2, 0)), 0);
}

TEST_F(AlphaSurfaceTest, InterfacesAndTheBitmapView)
{
    auto p = Plane(RKRect(0, 0, 4, 2));
    static_cast<uint8_t*>(p->GetBits())[1] = 0x80;
    RKInterfacePtr<IRKDTypeAlphaSurface> dtype;
    EXPECT_TRUE(RKInterfacePtr<IRKAlphaSurface>(p.Get()).QueryInto(IID_IRKDTypeAlphaSurface, dtype));
    RKInterfacePtr<IRKGfxDrawTarget> target;
    EXPECT_TRUE(RKInterfacePtr<IRKAlphaSurface>(p.Get()).QueryInto(IID_IRKGfxDrawTarget, target));
    EXPECT_FALSE(target->HasAlphaPlane());
    EXPECT_NE(target->LockDib(RKRect(), 1), nullptr);
    target->UnlockDib();
    RKInterfacePtr<IRKDIBSurface> view;
    ASSERT_TRUE(RKInterfacePtr<IRKAlphaSurface>(p.Get()).QueryInto(IID_IRKDIBSurface, view));
    auto* dib = dynamic_cast<RKDIBSurface*>(view.Get());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetBits(), p->GetBits());
    EXPECT_EQ(dib->GetRect(), p->GetRect());
    RKGfxPixelBuffer* b = dib->LockDib(dib->GetRect(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPixel(1, 0), 0x01000080u);
    dib->UnlockDib();
    dib->Close(); // borrowed: frees nothing
    EXPECT_EQ(p->GetAlphaAt(RKPoint(1, 0)), 0x80);
}

} // namespace

namespace {

TEST_F(AlphaSurfaceTest, DeviceContextsOfSectionsAndOfPlainMemory)
{
    for (bool memory : {false, true}) {
        auto p = Plane(RKRect(10, 10, 18, 14), memory);
        p->FillRect(RKRect(10, 10, 18, 14), 40); // done before the context is lent
        RKSysDC* dc = p->GetHDC();
        ASSERT_NE(dc, nullptr) << memory;
        EXPECT_EQ(p->GetHDC(), dc);
        RKSysBrush* white = RKSysBrush::CreateSolidBrush(0xFFFFFF);
        RKSysRect r{0, 0, 2, 2};
        dc->FillRect(r, white);
        RKSysGdiObject::DeleteObject(white);
        p->ReleaseHDC();
        p->ReleaseHDC();
        EXPECT_EQ(p->GetAlphaAt(RKPoint(11, 11)), 255) << memory;
        EXPECT_EQ(p->GetAlphaAt(RKPoint(12, 12)), 40) << memory;
        p->ReleaseHDC(); // one too many does nothing
    }
}

} // namespace

#include "rklib2/RKGfxLib2/RKGfxDC.h"

namespace {

TEST_F(AlphaSurfaceTest, WrappersNestAndDrawInPlaneCoordinates)
{
    auto plane = Plane(RKRect(4, 4, 12, 12));
    IRKAlphaSurface* p = plane.Get();
    RKGfxDC* a = p->GetDC(false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(p->GetDC(false), a);
    EXPECT_NE(a->GetHDC(), nullptr);
    a->FillRect(RKRect(4, 4, 6, 6), 0xFFFFFF);
    p->ReleaseDC();
    EXPECT_EQ(p->GetDC(false), a); // still the same wrapper
    p->ReleaseDC();
    p->ReleaseDC();
    EXPECT_EQ(p->GetAlphaAt(RKPoint(5, 5)), 255);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(6, 6)), 0);
    // Alpha only: the plane is the mask context, drawn in white.
    RKGfxDC* m = p->GetDC(true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetHDC(), nullptr);
    EXPECT_NE(m->GetMaskHDC(), nullptr);
    p->ReleaseDC();
    // As a draw target the flag is ignored: the plane is the drawn context.
    IRKGfxDrawTarget* target = plane.Get();
    RKGfxDC* t = target->GetDC(true);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->GetHDC(), nullptr);
    target->ReleaseDC();
}

} // namespace
