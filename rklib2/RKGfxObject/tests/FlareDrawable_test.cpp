// The flare drawable: its stamps and capsules, and a glow drawn in a real
// compositing tree against a pixel-by-pixel reference of the grown silhouette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxFlare.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"

namespace {

RKGfxPixelFormat Alpha8()
{
    RKGfxPixelFormat f;
    f.SetDepth(8, false);
    return f;
}

// The glow one source value v at (px, k) gives (u, row): a capsule of
// half-width x with rounded ends, y rows up and down.
uint32_t CapsuleValue(int32_t u, int32_t row, int32_t px, int32_t k, uint32_t v, int32_t x, int32_t y)
{
    const int32_t dy = row - k, dx = u - px;
    if (std::abs(dy) > y || std::abs(dx) > x)
        return 0;
    if (std::abs(dy) <= y - x || dx == 0)
        return v;
    const int32_t m = dy < 0 ? dy + y : x - 1 - (dy - (y - x) - 1);
    const int32_t j = dx < 0 ? dx + x : x - dx;
    return (v * RKGfxFlare::Stamp(x)[m * x + j]) >> 8;
}

class FlareTest : public DrawablesTest {
protected:
    RKInterfacePtr<IRKGfxFlare> MakeFlare(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFlare, IID_IRKGfxObject, object));
        RKInterfacePtr<IRKGfxFlare> flare;
        if (!object)
            return flare;
        EXPECT_EQ(dynamic_cast<RKGfxFlare*>(object.Get())->GetDepth(), 45);
        EXPECT_TRUE(object->Init(group, size));
        object.QueryInto(IID_IRKGfxFlare, flare);
        closeDrawables.push_back(object);
        return flare;
    }
};

} // namespace

TEST(FlareStamps, QuarterDiscsAndCapsules)
{
    EXPECT_EQ(RKGfxFlare::Stamp(1)[0], 149);
    const uint8_t two[] = {43, 194, 194, 255};
    EXPECT_EQ(std::memcmp(RKGfxFlare::Stamp(2), two, 4), 0);
    const uint8_t three[] = {0, 100, 213, 100, 255, 255, 213, 255, 255};
    EXPECT_EQ(std::memcmp(RKGfxFlare::Stamp(3), three, 9), 0);
    EXPECT_EQ(RKGfxFlare::Stamp(3), RKGfxFlare::Stamp(3)); // built once

    struct Case {
        int32_t x, y, opacity;
        uint8_t dot;
        std::vector<uint8_t> around; // 5 x 5 around the dot
    } cases[] = {
        {1, 1, 255, 255, {0, 0, 0, 0, 0, 0, 148, 255, 148, 0, 0, 255, 255, 255, 0, 0, 148, 255, 148, 0, 0, 0, 0, 0, 0}},
        {1, 1, 128, 255, {0, 0, 0, 0, 0, 0, 73, 127, 73, 0, 0, 127, 127, 127, 0, 0, 73, 127, 73, 0, 0, 0, 0, 0, 0}},
        {1, 1, 256, 255, {0, 0, 0, 0, 0, 0, 148, 255, 148, 0, 0, 255, 255, 255, 0, 0, 148, 255, 148, 0, 0, 0, 0, 0, 0}},
        {0, 2, 255, 200, {0, 0, 200, 0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src(25, 0), dst(25, 0);
        src[12] = c.dot;
        RKGfxPixelBuffer s(Alpha8(), RKRect(0, 0, 5, 5), 5, src.data()), d(Alpha8(), RKRect(0, 0, 5, 5), 5, dst.data());
        RKGfxFlare::Dilate(&s, &d, RKRect(0, 0, 5, 5), RKRect(0, 0, 5, 5), c.x, c.y, c.opacity);
        EXPECT_EQ(dst, c.around) << c.x << "," << c.y << " " << c.opacity;
    }
}

TEST_F(FlareTest, AreaMarginsAndClampedSettings)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(20, 20, 40, 30));
    auto flare = MakeFlare(root.Get(), size.Get());
    ASSERT_TRUE(flare);
    auto* f = dynamic_cast<RKGfxFlare*>(flare.Get());
    flare->SetSpread(RKPoint(3, 5));
    RKRect r;
    f->GetBounds(r);
    EXPECT_EQ(r, RKRect(10, 8, 50, 42));
    RKGfxDrawContextState state(nullptr);
    f->UpdateDrawState(state);
    EXPECT_EQ(state.flags, 0x18u);
    EXPECT_EQ(state.unclipped, 1);
    EXPECT_EQ(state.marginLeft, 10);
    EXPECT_EQ(state.marginRight, 10);
    EXPECT_EQ(state.marginTop, 12);
    EXPECT_EQ(state.marginBottom, 12);
    struct Case {
        RKPoint in, out;
    } spreads[] = {{RKPoint(-4, 3), RKPoint(0, 3)}, {RKPoint(6, 2), RKPoint(6, 6)}, {RKPoint(9000, 1), RKPoint(255, 255)}};
    for (const Case& c : spreads) {
        flare->SetSpread(c.in);
        EXPECT_EQ(f->GetSpread(), c.out);
    }
    flare->SetOpacity(256);
    EXPECT_EQ(f->GetOpacity(), 255);
    flare->SetOpacity(-5);
    EXPECT_EQ(f->GetOpacity(), 0);
    flare->SetSoftness(9);
    EXPECT_EQ(f->GetSoftness(), 5);
}

TEST_F(FlareTest, AHardGlowIsTheGrownSilhouetteBeneathTheObject)
{
    const int32_t w = 48, h = 40;
    const RKRect box(14, 12, 31, 25); // widths not a multiple of 4
    for (auto [x, y, opacity] : {std::tuple{3, 3, 255}, {2, 5, 128}, {0, 4, 255}}) {
        SCOPED_TRACE(x * 100 + y * 10);
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(box);
        MakeBackground(root.Get(), size.Get(), 0x00204060, 255, 100);
        auto flare = MakeFlare(root.Get(), size.Get());
        flare->SetSpread(RKPoint(x, y));
        flare->SetOpacity(opacity);
        flare->SetColour(0x0000FF00);
        auto target = MakeTarget(w, h, true);
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        plane->FillRect(target->GetRect(), 0);
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
        RKDibLockScope lock(target.Get(), target->GetRect(), 1);
        RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
        const uint32_t v = uint32_t(opacity == 255 ? 255 : (255 * opacity) >> 8);
        int32_t wrong = 0;
        for (int32_t row = 0; row < h; ++row)
            for (int32_t u = 0; u < w; ++u) {
                uint32_t expect = 0;
                if (box.Contains(u, row))
                    expect = 255;
                else
                    for (int32_t k = box.top; k < box.bottom; ++k)
                        for (int32_t px = box.left; px < box.right; ++px)
                            expect = std::max(expect, CapsuleValue(u, row, px, k, v, x, y));
                const uint8_t a = *alpha.GetBits()->GetPixelAddress(u, row);
                uint32_t pixel;
                std::memcpy(&pixel, lock.GetBuffer()->GetPixelAddress(u, row), 4);
                const bool ok = a == expect && (box.Contains(u, row) || a == 0 || (pixel & 0xFFFFFF) == 0x00FF00);
                if (!ok && !wrong++)
                    ADD_FAILURE() << u << "," << row << ": alpha " << int(a) << " expected " << expect;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(FlareTest, ASoftGlowStaysOutsideTheOpaqueObject)
{
    const int32_t w = 40, h = 32;
    const RKRect box(12, 10, 28, 22);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(box);
    MakeBackground(root.Get(), size.Get(), 0x00204060, 255, 100);
    auto flare = MakeFlare(root.Get(), size.Get());
    flare->SetSpread(RKPoint(3, 3));
    flare->SetSoftness(3);
    flare->SetColour(0x000000FF);
    auto target = MakeTarget(w, h, true);
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaPlane(plane);
    plane->FillRect(target->GetRect(), 0);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
    RKDibLockScope lock(target.Get(), target->GetRect(), 1);
    RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
    auto at = [&](int32_t u, int32_t row) { return int(*alpha.GetBits()->GetPixelAddress(u, row)); };
    uint32_t inside;
    std::memcpy(&inside, lock.GetBuffer()->GetPixelAddress(20, 15), 4);
    EXPECT_EQ(inside & 0xFFFFFF, Stored(0x00204060)); // the object is untouched
    EXPECT_EQ(at(20, 15), 255);
    // Softened: strong next to the object, fading outward, nothing far off.
    EXPECT_GT(at(11, 15), 200);
    EXPECT_GT(at(11, 15), at(9, 15));
    EXPECT_GT(at(9, 15), at(8, 15));
    EXPECT_EQ(at(2, 2), 0);
}
