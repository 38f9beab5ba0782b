#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SurfaceFixture.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"

namespace {

using DIBSurfaceTest = SurfaceTest;

std::vector<uint8_t> Packed(int32_t w, int32_t h, int32_t bpp, uint32_t sizeImage = 0)
{
    RKSysBitmapInfoHeader hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bpp);
    hd.biSizeImage = sizeImage;
    uint32_t colours = bpp <= 8 ? (1u << bpp) : 0;
    size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> b(40 + 4 * colours + stride * size_t(h < 0 ? -h : h), 0);
    std::memcpy(b.data(), &hd, 40);
    return b;
}

TEST_F(DIBSurfaceTest, SectionsAreTopDownWithASpareRow)
{
    auto s = Make(RKRect(0, 0, 100, 50), 16);
    const RKSysBitmapInfoHeader& h = s->GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(h.biWidth, 100);
    EXPECT_EQ(h.biHeight, -50);
    EXPECT_EQ(h.biCompression, RKSYS_BI_BITFIELDS);
    uint32_t masks[3];
    std::memcpy(masks, reinterpret_cast<uint8_t*>(s->GetBitmapInfo()) + 40, 12);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
    EXPECT_EQ(s->GetAllocatedWidth(), 100);
    EXPECT_EQ(s->GetAllocatedHeight(), 50);
    // The spare row lies inside the allocation.
    static_cast<uint8_t*>(s->GetBits())[200 * 50 + 199] = 1;

    session->screen.SetDepth(24, false);
    auto screen = Make(RKRect(0, 0, 4, 4), -1);
    EXPECT_EQ(screen->GetBitmapInfo()->bmiHeader.biBitCount, 24);

    RKGfxPixelFormat f555;
    f555.SetDepth(16, false);
    RKInterfacePtr<RKDIBSurface> s555;
    s555.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(s555->CreateWithPixelFormat(RKRect(0, 0, 4, 4), f555));
    EXPECT_EQ(s555->GetBitmapInfo()->bmiHeader.biCompression, RKSYS_BI_RGB);
    EXPECT_EQ(s555->GetBitmapInfo()->bmiHeader.biBitCount, 16);
    RKGfxPixelFormat back;
    s555->GetPixelFormat(back);
    EXPECT_EQ(back.GetDepth(), 15);
    EXPECT_EQ(s555->ColourToPixel(0x0000FF), 0x7C00u); // the bitmap's own layout
    EXPECT_EQ(s->ColourToPixel(0x0000FF), 0xF800u);
    s555->Close();

    auto eight = Make(RKRect(0, 0, 4, 4), 8);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(eight->GetBitmapInfo()) + 40, RKPalette::DefaultColours(), 1024),
              0);
    ASSERT_NE(eight->GetPalette(), nullptr);
    EXPECT_EQ(eight->GetPalette()->GetCount(), 256);
    auto one = Make(RKRect(0, 0, 4, 4), 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(one->GetBitmapInfo())[44], 255);
    EXPECT_EQ(one->GetPalette(), nullptr);

    auto grey = Make(RKRect(0, 0, 2, 2), 32);
    ASSERT_TRUE(grey->CreateGrey(RKRect(0, 0, 3, 3)));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(grey->GetBitmapInfo())[40 + 4 * 77], 77);
    EXPECT_EQ(grey->GetAllocatedWidth(), 2); // kept as it was
}

TEST_F(DIBSurfaceTest, SetRectGrowsButNeverShrinks)
{
    auto s = Make(RKRect(0, 0, 100, 50), 32);
    bool recreated = true;
    s->SetRect(RKRect(0, 0, 80, 40), &recreated);
    EXPECT_FALSE(recreated);
    EXPECT_EQ(s->GetBitmapInfo()->bmiHeader.biWidth, 100);
    s->SetRect(RKRect(0, 0, 120, 40), &recreated);
    EXPECT_TRUE(recreated);
    EXPECT_EQ(s->GetBitmapInfo()->bmiHeader.biWidth, 120);
    EXPECT_EQ(s->GetBitmapInfo()->bmiHeader.biHeight, -50);
    EXPECT_EQ(s->GetRect(), RKRect(0, 0, 120, 40));
    // No storage can be made: the exception, and nothing allocated.
    EXPECT_THROW(s->SetRect(RKRect(0, 0, 70000, 70000), &recreated), RKGfxSurfaceInitFailedException);
    EXPECT_EQ(s->GetAllocatedWidth(), 0);

    RKInterfacePtr<RKDIBSurface> none;
    none.Attach(new RKDIBSurface(nullptr, nullptr));
    EXPECT_THROW(none->Create(RKRect(0, 0, 4, 4)), RKGfxSurfaceInitFailedException); // no screen depth
    EXPECT_EQ(none->LockDib(RKRect(), 1), nullptr);
}

TEST_F(DIBSurfaceTest, LocksNestAndAddressOwnerCoordinates)
{
    auto s = Make(RKRect(10, 20, 14, 24), 32);
    RKGfxPixelBuffer* a = s->LockDib(RKRect(), 0);
    RKGfxPixelBuffer* b = s->LockDib(RKRect(), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetPixelAddress(10, 20), static_cast<uint8_t*>(s->GetBits()));
    EXPECT_EQ(a->GetPixelAddress(10, 21), static_cast<uint8_t*>(s->GetBits()) + 16);
    s->UnlockDib();
    s->UnlockDib();
    s->UnlockDib(); // one too many does nothing

    // A bottom-up bitmap attached in place: the first row in memory is the bottom.
    auto block = Packed(10, 3, 24);
    RKInterfacePtr<RKDIBSurface> up;
    up.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(up->AttachBitmapInfoInPlace(reinterpret_cast<RKSysBitmapInfo*>(block.data()), block.size()));
    EXPECT_EQ(up->GetRect(), RKRect(0, 0, 10, 3));
    RKGfxPixelBuffer* u = up->LockDib(RKRect(), 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetPitch(), -32);
    EXPECT_EQ(u->GetPixelAddress(0, 0), block.data() + 40 + 64);
    up->UnlockDib();
    up->Close();
}

TEST_F(DIBSurfaceTest, AttachChecksHeadersAndBytes)
{
    struct Case {
        std::vector<uint8_t> block;
        size_t available;
        bool ok;
    };
    auto good = Packed(8, 4, 8);
    auto topDown = Packed(8, -4, 32);
    auto lying = Packed(8, 4, 24, 0x7FFFFFFF); // a stored image size is not trusted
    auto huge = Packed(1, 1, 32);
    reinterpret_cast<RKSysBitmapInfoHeader*>(huge.data())->biWidth = 0x40000000;
    auto manyColours = Packed(2, 2, 8);
    reinterpret_cast<RKSysBitmapInfoHeader*>(manyColours.data())->biClrUsed = 100000;
    Case cases[] = {
        {good, good.size(), true},         {good, good.size() - 1, false}, {topDown, topDown.size(), true},
        {lying, lying.size(), true},       {huge, huge.size(), false},     {manyColours, manyColours.size(), false},
        {good, 20, false},
    };
    for (Case& c : cases) {
        for (bool copy : {false, true}) {
            RKInterfacePtr<RKDIBSurface> s;
            s.Attach(new RKDIBSurface(nullptr, session.Get()));
            EXPECT_EQ(s->AttachBitmapInfo(reinterpret_cast<RKSysBitmapInfo*>(c.block.data()), copy, c.available), c.ok);
            if (c.ok) {
                EXPECT_EQ(s->OwnsHeader(), copy);
                EXPECT_EQ(s->GetRect().Height(), 4);
                RKGfxPixelBuffer* b = s->LockDib(RKRect(), 1);
                ASSERT_NE(b, nullptr);
                b->GetPixel(7, 3); // the last pixel is inside what was checked
                s->UnlockDib();
            }
            s->Close();
        }
    }

    RKPackedDIB dib;
    ASSERT_TRUE(dib.Create(5, 5, 24, nullptr));
    RKInterfacePtr<RKDIBSurface> s;
    s.Attach(new RKDIBSurface(nullptr, session.Get()));
    s->SetAlphaMode(1);
    ASSERT_TRUE(s->AttachPackedDIB(&dib));
    EXPECT_EQ(s->GetBits(), dib.GetBits());
    EXPECT_TRUE(s->HasAlphaPlane());
    s->Close();
}

TEST_F(DIBSurfaceTest, CloneCopyAndFirstPixel)
{
    auto s = Make(RKRect(3, 4, 7, 7), 24, true);
    auto* bits = static_cast<uint8_t*>(s->GetBits());
    bits[0] = 0x11;
    bits[1] = 0x22;
    bits[2] = 0x33;
    uint32_t value = 0;
    int32_t depth = 0;
    s->GetFirstPixel(&value, &depth);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(value, 0x332211u);
    RKInterfacePtr<IRKAlphaSurface> plane;
    s->GetAlphaPlane(plane);
    ASSERT_TRUE(plane);
    plane->FillRect(RKRect(3, 4, 5, 5), 200);

    RKInterfacePtr<IRKGfxSurface> copy;
    s->Clone(copy);
    ASSERT_TRUE(copy);
    auto* c = dynamic_cast<RKDIBSurface*>(copy.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRect(), RKRect(3, 4, 7, 7));
    EXPECT_EQ(std::memcmp(c->GetBits(), s->GetBits(), 12 * 3), 0);
    RKInterfacePtr<IRKAlphaSurface> copyPlane;
    c->GetAlphaPlane(copyPlane);
    ASSERT_TRUE(copyPlane);
    EXPECT_EQ(copyPlane->GetAlphaAt(RKPoint(4, 4)), 200);
    EXPECT_EQ(copyPlane->GetAlphaAt(RKPoint(6, 6)), 0);
    c->Close();

    // Opposite orientations copy row by row.
    auto block = Packed(4, 3, 24);
    block[40] = 0x99; // the bottom row's first byte
    RKInterfacePtr<RKDIBSurface> up;
    up.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(up->AttachBitmapInfoInPlace(reinterpret_cast<RKSysBitmapInfo*>(block.data()), block.size()));
    auto down = Make(RKRect(0, 0, 4, 3), 24);
    ASSERT_TRUE(down->CopyFrom(up.Get()));
    EXPECT_EQ(static_cast<uint8_t*>(down->GetBits())[2 * 12], 0x99);
    auto wider = Make(RKRect(0, 0, 9, 3), 24);
    EXPECT_FALSE(wider->CopyFrom(up.Get()));

    RKPackedDIB dib;
    ASSERT_TRUE(dib.Create(4, 3, 24, nullptr));
    down->CopyToPackedDIB(&dib);
    EXPECT_EQ(dib.GetBits()[0], 0x99);
    up->Close();
}

TEST_F(DIBSurfaceTest, AlphaViewAndModuleCreation)
{
    auto grey = Make(RKRect(0, 0, 4, 4), 8);
    static_cast<uint8_t*>(grey->GetBits())[5] = 42;
    RKInterfacePtr<IRKDIBAlphaSurface> plane;
    ASSERT_TRUE(RKInterfacePtr<IRKDIBSurface>(grey.Get()).QueryInto(IID_IRKDIBAlphaSurface, plane));
    auto* p = dynamic_cast<RKDIBAlphaSurface*>(plane.Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAlphaAt(RKPoint(1, 1)), 42);

    RKInterfacePtr<IRKDIBSurface> bySession;
    // The creation argument is the session's interface pointer.
    IRKGfxSession* argument = session.Get();
    ASSERT_TRUE(app.CreateInstance(CLSID_RKDIBSurface, IID_IRKDIBSurface, bySession, argument));
    auto* d = dynamic_cast<RKDIBSurface*>(bySession.Get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSessionPointer(), argument);
    EXPECT_EQ(d->GetTextureMode(), 7);
    EXPECT_EQ(d->AddRef(), 2); // the caller's one reference, and this one
    d->Release();
    RKInterfacePtr<IRKAlphaSurface> alpha;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, alpha, argument));
    RKInterfacePtr<IRKGfxSession> none;
    RKInterfacePtr<IRKGfxDrawTarget> target;
    ASSERT_TRUE(alpha.QueryInto(IID_IRKGfxDrawTarget, target));
    target->GetSession(none);
    EXPECT_FALSE(none);
    IRKUnknown* object = nullptr;
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    ASSERT_TRUE(entry->CreateObject(CLSID_RKDIBSurface, &object, nullptr));
    EXPECT_EQ(object->AddRef(), 2);
    object->Release();
    object->Release();
    // The session, host and display-device rows: one reference for the caller.
    for (const RKGUID* id : {&CLSID_RKGfxSession, &CLSID_RKGfxDrawContextHost, &CLSID_RKDXSurface,
                             &CLSID_RKDXOverlaySurface}) {
        ASSERT_TRUE(entry->CreateObject(*id, &object, nullptr));
        EXPECT_EQ(object->AddRef(), 2);
        object->Release();
        object->Release();
    }
    entry->Release();
}

} // namespace

#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

TEST_F(DIBSurfaceTest, DeviceContextsDrawInSurfaceCoordinatesAndMarkThePlane)
{
    auto s = Make(RKRect(100, 50, 110, 60), 32, true);
    RKGfxDC* dc = s->GetDC(true);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(s->GetDC(false), dc);
    ASSERT_NE(dc->GetMaskHDC(), nullptr);
    dc->FillRect(RKRect(100, 50, 102, 52), 0x0000FF);
    s->ReleaseDC();
    RKGfxPixelBuffer* b = s->LockDib(RKRect(), 1);
    EXPECT_EQ(b->GetPixel(101, 51), 0x0000FFu);
    EXPECT_EQ(b->GetPixel(102, 52), 0u);
    s->UnlockDib();
    s->ReleaseDC();
    RKInterfacePtr<IRKAlphaSurface> plane;
    s->GetAlphaPlane(plane);
    EXPECT_EQ(plane->GetAlphaAt(RKPoint(101, 51)), 255); // drawn in white on the plane
    EXPECT_EQ(plane->GetAlphaAt(RKPoint(103, 53)), 0);

    // A surface over borrowed bottom-up bits goes through the target's context.
    std::vector<uint8_t> block = Packed(2, 2, 32);
    block[40] = 0x44; // bottom row, first pixel (blue)
    RKInterfacePtr<RKDIBSurface> up;
    up.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(up->AttachBitmapInfoInPlace(reinterpret_cast<RKSysBitmapInfo*>(block.data()), block.size()));
    auto target = Make(RKRect(0, 0, 4, 4), 32);
    up->BlitThroughDC(target.Get(), RKRect(0, 1, 1, 2), RKRect(2, 2, 3, 3), RKRect(0, 0, 4, 4));
    RKGfxPixelBuffer* t = target->LockDib(RKRect(), 1);
    EXPECT_EQ(t->GetPixel(2, 2), 0x440000u);
    target->UnlockDib();

    EXPECT_FALSE(s->DrawToDC(dc, RKRect(0, 0, 5, 5), RKRect(0, 0, 5, 5))); // outside the surface
    up->Close();
}

TEST_F(DIBSurfaceTest, DrawToDCTakesTheBitmapsOwnPixels)
{
    auto s = Make(RKRect(100, 50, 104, 54), 32);
    s->FillRect(RKRect(101, 51, 102, 52), 0x00FF00);
    RKSysDC* memory = RKSysDC::CreateCompatibleDC(nullptr);
    auto target = Make(RKRect(0, 0, 8, 8), 32);
    RKGfxDC* dc = target->GetDC(false);
    ASSERT_TRUE(s->DrawToDC(dc, RKRect(101, 51, 103, 53), RKRect(0, 0, 2, 2)));
    target->ReleaseDC();
    RKSysDC::DeleteDC(memory);
    RKGfxPixelBuffer* t = target->LockDib(RKRect(), 1);
    EXPECT_EQ(t->GetPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(t->GetPixel(1, 1), 0u);
    target->UnlockDib();
}

} // namespace
