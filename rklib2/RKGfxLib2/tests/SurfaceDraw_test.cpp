#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "SurfaceFixture.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDXClipGuard.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

class SurfaceDrawTest : public SurfaceTest {
protected:
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        return lock.GetBuffer()->GetPixel(x, y);
    }
    static void SetPixel(RKDIBSurface* s, int32_t x, int32_t y, uint32_t colour)
    {
        RKDibLockScope lock(s, s->GetRect(), 0);
        lock.GetBuffer()->SetPixel(x, y, colour);
    }
    static uint8_t Alpha(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaPlane(plane);
        return plane ? plane->GetAlphaAt(RKPoint(x, y)) : 0;
    }
    static RKInterfacePtr<IRKAlphaSurface> PlaneOf(RKDIBSurface* s)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaPlane(plane);
        return plane;
    }
    void Fill(RKDIBSurface* s, uint32_t colour) { s->FillRect(s->GetRect(), colour); }
};

TEST_F(SurfaceDrawTest, OpaqueCopyThroughARegion)
{
    auto src = Make(RKRect(0, 0, 8, 8), 32);
    auto dst = Make(RKRect(0, 0, 16, 16), 32, true);
    Fill(src.Get(), 0x112233);
    SetPixel(src.Get(), 0, 0, 0xABCDEF);
    RKGfxRegion clip(RKRect(0, 0, 6, 6));
    clip.UnionRect(RKRect(8, 8, 16, 16));
    src->DrawAt(dst.Get(), src->GetRect(), RKPoint(4, 4), clip, 255, 0);
    EXPECT_EQ(Pixel(dst.Get(), 4, 4), 0xABCDEFu);
    EXPECT_EQ(Pixel(dst.Get(), 5, 5), 0x112233u);
    EXPECT_EQ(Pixel(dst.Get(), 6, 6), 0u); // outside the region
    EXPECT_EQ(Pixel(dst.Get(), 11, 11), 0x112233u);
    EXPECT_EQ(Pixel(dst.Get(), 12, 12), 0u); // outside the source
    EXPECT_EQ(Alpha(dst.Get(), 5, 5), 255);
    EXPECT_EQ(Alpha(dst.Get(), 6, 6), 0);

    // Flags 2 and 8 leave the target's plane alone; a clip that misses the
    // destination draws nothing and marks nothing.
    auto keep = Make(RKRect(0, 0, 16, 16), 32, true);
    src->DrawAt(keep.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(keep->GetRect()), 255, RKGfxDrawLeaveTargetAlpha);
    EXPECT_EQ(Pixel(keep.Get(), 1, 1), 0x112233u);
    EXPECT_EQ(Alpha(keep.Get(), 1, 1), 0);
    src->DrawAt(keep.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(keep->GetRect()), 255, RKGfxDrawKeepTargetAlpha);
    EXPECT_EQ(Alpha(keep.Get(), 1, 1), 0);
    auto miss = Make(RKRect(0, 0, 16, 16), 32, true);
    src->DrawAt(miss.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(RKRect(10, 10, 12, 12)), 255, 0);
    EXPECT_EQ(Alpha(miss.Get(), 11, 11), 0);
    EXPECT_EQ(Pixel(miss.Get(), 11, 11), 0u);

    // Opacity 0 touches nothing.
    auto none = Make(RKRect(0, 0, 8, 8), 32, true);
    src->DrawAt(none.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(none->GetRect()), 0, 0);
    EXPECT_EQ(Pixel(none.Get(), 0, 0), 0u);
    EXPECT_EQ(Alpha(none.Get(), 0, 0), 0);
}

TEST_F(SurfaceDrawTest, TranslationIsTruncatedTowardZero)
{
    auto src = Make(RKRect(0, 0, 4, 4), 32);
    auto dst = Make(RKRect(0, 0, 8, 8), 32);
    SetPixel(src.Get(), 1, 2, 0x00FF00);
    RKGfxTransform t;
    t.Offset(2.9f, -1.9f, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    src->Draw(dst.Get(), src->GetRect(), chain, RKGfxDrawRequest(RKGfxRegion(dst->GetRect()), 255), 0);
    EXPECT_EQ(Pixel(dst.Get(), 3, 1), 0x00FF00u);
}

TEST_F(SurfaceDrawTest, SourcePlaneClassifiesRectangles)
{
    auto src = Make(RKRect(0, 0, 4, 4), 32, true);
    Fill(src.Get(), 0xFFFFFF);
    auto dst = Make(RKRect(0, 0, 4, 4), 32, true);
    Fill(dst.Get(), 0x000080);
    auto plane = PlaneOf(src.Get());
    plane->FillRect(src->GetRect(), 0); // wholly transparent: nothing drawn
    src->DrawAt(dst.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(dst->GetRect()), 255, 0);
    EXPECT_EQ(Pixel(dst.Get(), 2, 2), 0x000080u);
    EXPECT_EQ(Alpha(dst.Get(), 2, 2), 0);
    plane->FillRect(src->GetRect(), 255); // wholly opaque: the plain copy
    src->DrawAt(dst.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(dst->GetRect()), 255, 0);
    EXPECT_EQ(Pixel(dst.Get(), 2, 2), 0xFFFFFFu);
    EXPECT_EQ(Alpha(dst.Get(), 2, 2), 255);
    // Ignoring the plane at opacity 128 blends the whole rectangle.
    Fill(dst.Get(), 0);
    src->DrawAt(dst.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(dst->GetRect()), 128, RKGfxDrawIgnoreSourceAlpha);
    uint32_t p = Pixel(dst.Get(), 1, 1);
    EXPECT_NEAR(int(p & 0xFF), 128, 2);
}

TEST_F(SurfaceDrawTest, RequestLayersKeepTheTargetPlane)
{
    auto src = Make(RKRect(0, 0, 8, 1), 32);
    Fill(src.Get(), 0x0000FF);
    auto dst = Make(RKRect(0, 0, 8, 1), 32, true);
    RKGfxDrawRequest request(RKGfxRegion(dst->GetRect()), 255);
    request.layer1Region.SetToRect(RKRect(0, 0, 2, 1));
    request.layer2Region.SetToRect(RKRect(2, 0, 4, 1));
    RKGfxTransformChain identity;
    src->Draw(dst.Get(), src->GetRect(), identity, request, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(dst.Get(), x, 0), 0x0000FFu) << x;
    EXPECT_EQ(Alpha(dst.Get(), 1, 0), 0);   // layer 1: the plane is kept
    EXPECT_EQ(Alpha(dst.Get(), 3, 0), 255); // layer 2 and the rest: marked
    EXPECT_EQ(Alpha(dst.Get(), 6, 0), 255);
}

TEST_F(SurfaceDrawTest, DepthsAreConvertedBetweenSourceAndTarget)
{
    auto src = Make(RKRect(0, 0, 4, 4), 24);
    Fill(src.Get(), 0x0000FF); // red
    auto dst = Make(RKRect(0, 0, 4, 4), 16);
    src->DrawAt(dst.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(dst->GetRect()), 255, 0);
    RKDibLockScope lock(dst.Get(), dst->GetRect(), 1);
    uint16_t v;
    std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(3, 3), 2);
    EXPECT_EQ(v, 0xF800);
    // Blended too: half of red over black.
    auto half = Make(RKRect(0, 0, 4, 4), 16);
    src->DrawAt(half.Get(), src->GetRect(), RKPoint(0, 0), RKGfxRegion(half->GetRect()), 128, 0);
    RKDibLockScope halfLock(half.Get(), half->GetRect(), 1);
    std::memcpy(&v, halfLock.GetBuffer()->GetPixelAddress(0, 0), 2);
    EXPECT_NEAR(v >> 11, 16, 1);
    EXPECT_EQ(v & 0x7FF, 0);
}

TEST_F(SurfaceDrawTest, StretchOfEqualSizesIsACopy)
{
    auto src = Make(RKRect(0, 0, 4, 4), 32);
    SetPixel(src.Get(), 0, 0, 0x123456);
    auto dst = Make(RKRect(0, 0, 8, 8), 32);
    src->DrawStretched(dst.Get(), RKRect(0, 0, 2, 2), RKRect(5, 5, 7, 7), RKGfxRegion(dst->GetRect()), 255, 0);
    EXPECT_EQ(Pixel(dst.Get(), 5, 5), 0x123456u);
}

TEST_F(SurfaceDrawTest, FillRectKeepsToItsDepth)
{
    auto s24 = Make(RKRect(0, 0, 3, 1), 24);
    s24->FillRect(RKRect(0, 0, 2, 1), 0x010203);
    auto* b = static_cast<uint8_t*>(s24->GetBits());
    EXPECT_EQ(b[0], 1); // blue, green, red
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[5], 3);
    EXPECT_EQ(b[6], 0); // the third pixel is untouched
    auto s8 = Make(RKRect(0, 0, 4, 1), 8);
    s8->FillRect(s8->GetRect(), 0xFFFFFF);
    EXPECT_EQ(static_cast<uint8_t*>(s8->GetBits())[0], 0);
    auto s16 = Make(RKRect(0, 0, 4, 1), 16);
    s16->FillRect(RKRect(-5, -5, 50, 50), 0xFFFFFF); // clipped to the buffer
    EXPECT_EQ(Pixel(s16.Get(), 3, 0), 0xF8FCF8u);
}

TEST_F(SurfaceDrawTest, AlphaFromKeysAndPixels)
{
    auto s = Make(RKRect(0, 0, 4, 1), 32, true);
    SetPixel(s.Get(), 0, 0, 0x00FF00);
    SetPixel(s.Get(), 1, 0, 0x00F800);
    s->AlphaFromColourKey(s->GetRect(), 0x00FF00, 0);
    EXPECT_EQ(Alpha(s.Get(), 0, 0), 0);
    EXPECT_EQ(Alpha(s.Get(), 1, 0), 255);
    s->AlphaFromColourKey(s->GetRect(), 0x00FF00, 8);
    EXPECT_EQ(Alpha(s.Get(), 1, 0), 0);
    EXPECT_EQ(Alpha(s.Get(), 2, 0), 255);

    {
        RKDibLockScope lock(s.Get(), s->GetRect(), 0);
        lock.GetBuffer()->GetPixelAddress(3, 0)[3] = 0x42;
    }
    s->AlphaFromPixels(s->GetRect());
    EXPECT_EQ(Alpha(s.Get(), 3, 0), 0x42);
    // Only 32-bit pixels have a fourth byte.
    auto s24 = Make(RKRect(0, 0, 4, 1), 24, true);
    PlaneOf(s24.Get())->FillRect(s24->GetRect(), 9);
    s24->AlphaFromPixels(s24->GetRect());
    EXPECT_EQ(Alpha(s24.Get(), 0, 0), 9);

    // 8 bits: the colour names a palette entry or is matched in range.
    auto s8 = Make(RKRect(0, 0, 2, 1), 8, true);
    static_cast<uint8_t*>(s8->GetBits())[1] = 249; // pure red in the default palette
    s8->AlphaFromColourKey(s8->GetRect(), 0x010000F9, 0);
    EXPECT_EQ(Alpha(s8.Get(), 1, 0), 0);
    EXPECT_EQ(Alpha(s8.Get(), 0, 0), 255);
    s8->AlphaFromColourKey(s8->GetRect(), 0x000000FF, 0);
    EXPECT_EQ(Alpha(s8.Get(), 1, 0), 0);
}

TEST_F(SurfaceDrawTest, MergeAndSplitAlpha)
{
    auto colour = Make(RKRect(0, 0, 2, 2), 24, true);
    Fill(colour.Get(), 0x102030);
    PlaneOf(colour.Get())->FillRect(colour->GetRect(), 0x80);
    auto merged = Make(RKRect(0, 0, 2, 2), 32);
    ASSERT_TRUE(colour->CopyWithAlphaTo(RKInterfacePtr<IRKGfxSurface>(merged.Get())));
    RKDibLockScope lock(merged.Get(), merged->GetRect(), 1);
    EXPECT_EQ(lock.GetBuffer()->GetPixelAddress(1, 1)[3], 0x80);
    EXPECT_EQ(lock.GetBuffer()->GetPixelAddress(1, 1)[0], 0x10); // blue
    auto other = Make(RKRect(0, 0, 3, 2), 32);
    EXPECT_FALSE(colour->CopyWithAlphaTo(RKInterfacePtr<IRKGfxSurface>(other.Get())));

    auto split = Make(RKRect(0, 0, 2, 2), 24, true);
    merged->SplitAlphaTo(RKInterfacePtr<IRKGfxSurface>(split.Get()));
    EXPECT_EQ(Alpha(split.Get(), 0, 1), 0x80);
    EXPECT_EQ(Pixel(split.Get(), 0, 1), 0x102030u);
}

TEST_F(SurfaceDrawTest, GreyMaskOfASurface)
{
    auto s = Make(RKRect(0, 0, 2, 1), 32);
    SetPixel(s.Get(), 0, 0, 0xFFFFFF);
    auto mask = Make(RKRect(0, 0, 2, 1), 8);
    s->MakeGreyMask(RKInterfacePtr<IRKGfxSurface>(mask.Get()), mask->GetRect());
    EXPECT_EQ(static_cast<uint8_t*>(mask->GetBits())[0], 255);
    EXPECT_EQ(static_cast<uint8_t*>(mask->GetBits())[1], 0);
}

TEST_F(SurfaceDrawTest, LockScopes)
{
    auto s = Make(RKRect(0, 0, 2, 2), 32, true);
    {
        RKDibLockScope outer(s.Get(), s->GetRect());
        RKDibLockScope inner(s.Get(), s->GetRect(), 0);
        EXPECT_EQ(outer.GetBuffer(), inner.GetBuffer());
        EXPECT_EQ(outer.GetBuffer()->readOnly, 1); // the first lock's flag
    }
    RKGfxPixelBuffer* again = s->LockDib(RKRect(), 0);
    EXPECT_EQ(again->readOnly, 0); // a new buffer after the last unlock
    s->UnlockDib();
    RKInterfacePtr<RKDIBSurface> empty;
    empty.Attach(new RKDIBSurface(nullptr, nullptr));
    {
        RKDibLockScope failed(empty.Get(), RKRect(0, 0, 1, 1));
        EXPECT_EQ(failed.GetBuffer(), nullptr);
    }
    {
        // From a target: its plane; from a plane: itself; from neither: nothing.
        RKGfxSurfaceLock fromSurface(static_cast<IRKGfxDrawTarget*>(s.Get()), s->GetRect(), 0);
        ASSERT_NE(fromSurface.GetBits(), nullptr);
        EXPECT_EQ(fromSurface.GetBits()->BitsPerPixel(), 8);
        RKInterfacePtr<IRKAlphaSurface> plane = PlaneOf(s.Get());
        RKInterfacePtr<IRKGfxDrawTarget> planeTarget;
        ASSERT_TRUE(plane.QueryInto(IID_IRKGfxDrawTarget, planeTarget));
        RKGfxSurfaceLock fromPlane(planeTarget.Get(), s->GetRect(), 0);
        EXPECT_EQ(fromPlane.GetBits(), fromSurface.GetBits());
        auto plain = Make(RKRect(0, 0, 2, 2), 32);
        RKGfxSurfaceLock fromNeither(static_cast<IRKGfxDrawTarget*>(plain.Get()), plain->GetRect(), 0);
        EXPECT_EQ(fromNeither.GetBits(), nullptr);
    }
}

// A display surface that records its clip rectangle.
class ClipRecorder : public RKUnknown, public virtual IRKDXSurface {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKDXSurface))
            return Answer(static_cast<IRKDXSurface*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void CheckLost() override {}
    void SetClipRect(const RKRect& r) override
    {
        clip = r;
        ++sets;
    }
    void GetClipRect(RKRect& r) override { r = clip; }
    bool IsInVideoMemory() override { return false; }
    bool HasColorKey() override { return false; }
    RKSysDDSurface* GetDirectDrawSurface() override { return nullptr; }
    RKSysDDClipper* GetClipper() override { return nullptr; }
    void SetMemoryPlacement(int32_t) override {}
    void SetColorKey(int32_t&) override {}
    int32_t GetColorKey() override { return -1; }
    void CreateWithPixelFormat(const RKRect&, const RKSysDDPixelFormat&) override {}
    int32_t GetDirectDrawPixelFormat(RKSysDDPixelFormat&) override { return 0; }
    void ColorFillRegion(const RKGfxRegion&, uint32_t) override {}
    void ColorFillRect(const RKRect&, uint32_t) override {}
    RKRect clip{0, 0, 640, 480};
    int sets = 0;
};

TEST_F(SurfaceDrawTest, ClipGuardRestoresTheClip)
{
    RKInterfacePtr<ClipRecorder> dx;
    dx.Attach(new ClipRecorder);
    {
        RKDXClipGuard guard(dx.Get(), RKRect(1, 2, 3, 4));
        EXPECT_EQ(dx->clip, RKRect(1, 2, 3, 4));
        EXPECT_EQ(guard.GetSavedRect(), RKRect(0, 0, 640, 480));
    }
    EXPECT_EQ(dx->clip, RKRect(0, 0, 640, 480));
    EXPECT_EQ(dx->sets, 2);
    RKDXClipGuard none(nullptr, RKRect(0, 0, 1, 1));
}

// Blended copies against pixman's OVER with the plane as mask.
TEST_F(SurfaceDrawTest, BlendedCopiesMatchPixman)
{
    std::mt19937 rng(5);
    const int W = 23, H = 9;
    for (int targetDepth : {32, 16}) {
        for (int opacity : {255, 160}) {
            auto src = Make(RKRect(0, 0, W, H), 32, true);
            auto dst = Make(RKRect(0, 0, W + 6, H + 4), targetDepth);
            auto plane = PlaneOf(src.Get());
            std::vector<uint32_t> sp(W * H);
            std::vector<uint8_t> ap(W * H);
            {
                RKDibLockScope s(src.Get(), src->GetRect(), 0);
                RKGfxSurfaceLock a(plane.Get(), src->GetRect(), 0, 0);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        sp[y * W + x] = rng() & 0xFFFFFF;
                        ap[y * W + x] = uint8_t(rng());
                        std::memcpy(s.GetBuffer()->GetPixelAddress(x, y), &sp[y * W + x], 4);
                        *a.GetBits()->GetPixelAddress(x, y) = ap[y * W + x];
                    }
            }
            const int DW = W + 6, DH = H + 4;
            int bpp = targetDepth == 32 ? 4 : 2;
            int dstride = ((DW * bpp) + 3) & ~3;
            std::vector<uint32_t> dmem(size_t(dstride) * DH / 4 + 1);
            {
                RKDibLockScope d(dst.Get(), dst->GetRect(), 0);
                for (int y = 0; y < DH; ++y)
                    for (int x = 0; x < DW; ++x) {
                        uint32_t v = rng();
                        std::memcpy(d.GetBuffer()->GetPixelAddress(x, y), &v, size_t(bpp));
                        std::memcpy(reinterpret_cast<uint8_t*>(dmem.data()) + y * dstride + x * bpp, &v, size_t(bpp));
                    }
            }
            std::vector<uint8_t> mask(W * H);
            for (int i = 0; i < W * H; ++i)
                mask[i] = uint8_t((ap[i] * opacity + 127) / 255);
            pixman_image_t* ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, sp.data(), W * 4);
            int mstride = (W + 3) & ~3;
            std::vector<uint32_t> mmem(size_t(mstride) * H / 4 + 1);
            for (int y = 0; y < H; ++y)
                std::memcpy(reinterpret_cast<uint8_t*>(mmem.data()) + y * mstride, &mask[y * W], W);
            pixman_image_t* pm = pixman_image_create_bits(PIXMAN_a8, W, H, mmem.data(), mstride);
            pixman_image_t* pd = pixman_image_create_bits(targetDepth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, DW, DH,
                                                          dmem.data(), dstride);
            RKGfxRegion clip(RKRect(0, 0, 10, 5));
            clip.UnionRect(RKRect(12, 7, DW, DH));
            clip.UnionRect(RKRect(3, 10, 6, 12));
            const RKPoint offset(3, 2);
            src->DrawAt(dst.Get(), src->GetRect(), offset, clip, opacity, 0);
            int32_t n = 0;
            const RKRect* rects = clip.GetRects(&n);
            for (int32_t i = 0; i < n; ++i) {
                RKRect r = rects[i];
                RKRect d = src->GetRect() + offset;
                if (!r.Intersect(d))
                    continue;
                pixman_image_composite32(PIXMAN_OP_OVER, ps, pm, pd, r.left - offset.x, r.top - offset.y,
                                         r.left - offset.x, r.top - offset.y, r.left, r.top, r.Width(), r.Height());
            }
            RKDibLockScope d(dst.Get(), dst->GetRect(), 1);
            for (int y = 0; y < DH; ++y)
                for (int x = 0; x < DW; ++x) {
                    uint32_t mine = 0, theirs = 0;
                    std::memcpy(&mine, d.GetBuffer()->GetPixelAddress(x, y), size_t(bpp));
                    std::memcpy(&theirs, reinterpret_cast<uint8_t*>(dmem.data()) + y * dstride + x * bpp, size_t(bpp));
                    for (int c = 0; c < 3; ++c) {
                        int shift = targetDepth == 32 ? 8 * c : (c == 0 ? 0 : c == 1 ? 5 : 11);
                        int bits = targetDepth == 32 ? 8 : (c == 1 ? 6 : 5);
                        int a = int((mine >> shift) & ((1u << bits) - 1));
                        int b = int((theirs >> shift) & ((1u << bits) - 1));
                        ASSERT_LE(std::abs(a - b), targetDepth == 32 ? 3 : 2)
                            << targetDepth << " op " << opacity << " at " << x << "," << y;
                    }
                }
            pixman_image_unref(ps);
            pixman_image_unref(pm);
            pixman_image_unref(pd);
        }
    }
}

} // namespace

#include <cmath>

#include "rklib2/RKGfxLib2/RKGfxYUV.h"

namespace {

// A memory surface whose pixels hold packed 4:2:2 words, as a display
// overlay would.
class YuvSurface : public RKDIBSurface {
public:
    YuvSurface(IRKGfxSession* session, uint32_t code) : RKDIBSurface(nullptr, session), m_code(code) {}
    void GetPixelFormat(RKGfxPixelFormat& format) override
    {
        RKDIBSurface::GetPixelFormat(format);
        format.fourCC = m_code;
    }

private:
    uint32_t m_code;
};

// BT.601 studio range from the real coefficients, rounded.
int Luma(int r, int g, int b) { return int(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)); }
int Blue(int r, int g, int b) { return int(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)); }
int Red(int r, int g, int b) { return int(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)); }

TEST_F(SurfaceDrawTest, OpaqueCopyOntoAYuvTargetConvertsInsideTheClip)
{
    // Pixels come in equal pairs, so that averaged and first-pixel chroma agree.
    const int sw = 20, sh = 10;
    auto src = Make(RKRect(0, 0, sw, sh), 32);
    std::mt19937 rng(11);
    std::vector<uint32_t> colours(size_t(sw * sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; x += 2) {
            uint32_t c = rng() & 0xFFFFFF;
            colours[size_t(y * sw + x)] = colours[size_t(y * sw + x + 1)] = c;
            SetPixel(src.Get(), x, y, c);
            SetPixel(src.Get(), x + 1, y, c);
        }
    for (uint32_t code : {RK_FOURCC_YUY2, RK_FOURCC_UYVY}) {
        RKInterfacePtr<YuvSurface> target;
        target.Attach(new YuvSurface(session.Get(), code));
        ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 32, 16), 16));
        {
            RKDibLockScope lock(target.Get(), target->GetRect(), 0);
            for (int y = 0; y < 16; ++y)
                std::memset(lock.GetBuffer()->GetPixelAddress(0, y), 0x5A, 64);
        }
        // Placed at (4, 3); the clip keeps columns 6-19 and rows 4-10.
        const RKRect clip(6, 4, 20, 11);
        src->DrawAt(target.Get(), RKRect(0, 0, sw, sh), RKPoint(4, 3), RKGfxRegion(clip), 255, 0);
        RKDibLockScope lock(target.Get(), target->GetRect(), 1);
        const int yAt = code == RK_FOURCC_YUY2 ? 0 : 1, uAt = code == RK_FOURCC_YUY2 ? 1 : 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint8_t* word = lock.GetBuffer()->GetPixelAddress(x & ~1, y);
                const uint8_t luma = word[yAt + 2 * (x & 1)], chroma = word[uAt + 2 * (x & 1)];
                if (!clip.Contains(x, y)) {
                    EXPECT_EQ(luma, 0x5A) << x << "," << y;
                    EXPECT_EQ(chroma, 0x5A) << x << "," << y;
                    continue;
                }
                uint32_t c = colours[size_t((y - 3) * sw + (x - 4))];
                int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF); // COLORREF
                // The integer forms (and the term-by-term floors of the MMX set)
                // stay within 3 of the real coefficients.
                EXPECT_NEAR(luma, Luma(r, g, b), 3) << x << "," << y;
                EXPECT_NEAR(chroma, (x & 1) ? Red(r, g, b) : Blue(r, g, b), 3) << x << "," << y;
            }
        target->Close();
    }
}

} // namespace
