// The shadow drawable in a real compositing tree: an opaque or translucent
// background draws the object's silhouette into the target's alpha plane and
// the shadow, further forward, composites beneath it.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxShadow.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxObject/tests/LaneForm.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

class ShadowTest : public DrawablesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { form.emplace(GetParam()); }
    void TearDown() override { form.reset(); }
    RKInterfacePtr<IRKGfxShadow> MakeShadow(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxShadow, IID_IRKGfxObject, object));
        RKInterfacePtr<IRKGfxShadow> shadow;
        if (!object)
            return shadow;
        EXPECT_EQ(dynamic_cast<RKGfxShadow*>(object.Get())->GetDepth(), 40);
        EXPECT_TRUE(object->Init(group, size));
        object.QueryInto(IID_IRKGfxShadow, shadow);
        closeDrawables.push_back(object);
        return shadow;
    }
    // A patterned target whose plane is transparent.
    RKInterfacePtr<RKDIBSurface> Patterned(int32_t w, int32_t h, int32_t depth)
    {
        auto t = MakeTarget(w, h, true, depth);
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        plane->FillRect(t->GetRect(), 0);
        RKDibLockScope lock(t.Get(), t->GetRect(), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                lock.GetBuffer()->SetPixel(x, y, uint32_t(x * 9 + y * 31) * 0x010203u & 0xFFFFFF);
        return t;
    }
    // Every pixel of a w × h target, row by row.
    static std::vector<uint32_t> Pixels(RKDIBSurface* target, int32_t w, int32_t h)
    {
        std::vector<uint32_t> pixels(size_t(w * h));
        RKDibLockScope lock(target, target->GetRect(), 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = lock.GetBuffer()->GetPixel(x, y);
        return pixels;
    }
    std::optional<LaneFormScope> form;
};

} // namespace

TEST_P(ShadowTest, ClientRectangleAndDrawInformationFollowTheOffset)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(10, 20, 40, 50));
    auto shadow = MakeShadow(root.Get(), size.Get());
    ASSERT_TRUE(shadow);
    auto* s = dynamic_cast<RKGfxShadow*>(shadow.Get());
    struct Case {
        RKPoint offset;
        RKRect bounds;
        int32_t left, top, right, bottom;
    } cases[] = {
        // The box moved 7 past the offset, reaching back to the moved box.
        {RKPoint(5, 5), RKRect(15, 25, 52, 62), 0, 0, 12, 12},
        {RKPoint(-3, 0), RKRect(0, 13, 37, 50), 10, 7, 0, 0},
        {RKPoint(0, -1), RKRect(3, 12, 40, 49), 7, 8, 0, 0},
    };
    for (const Case& c : cases) {
        shadow->SetOffset(c.offset);
        RKRect b;
        s->GetBounds(b);
        EXPECT_EQ(b, c.bounds);
        RKGfxDrawContextState state(nullptr);
        s->UpdateDrawState(state);
        EXPECT_EQ(state.flags, 0x18u);
        EXPECT_EQ(state.unclipped, 1);
        EXPECT_TRUE(state.hasMargins);
        EXPECT_EQ(state.marginLeft, c.left);
        EXPECT_EQ(state.marginTop, c.top);
        EXPECT_EQ(state.marginRight, c.right);
        EXPECT_EQ(state.marginBottom, c.bottom);
    }
    // Out-of-range settings are held to their ranges.
    shadow->SetOpacity(300);
    EXPECT_EQ(s->GetOpacity(), 255);
    shadow->SetOpacity(-5);
    EXPECT_EQ(s->GetOpacity(), 0);
    shadow->SetSoftness(9);
    EXPECT_EQ(s->GetSoftness(), 5);
    dynamic_cast<IRKGfxObject*>(s)->Close();
    RKRect b;
    s->GetBounds(b);
    EXPECT_EQ(b, RKRect(0, 0, 0, 0));
}

TEST_P(ShadowTest, HardShadowsFillTheMovedSilhouetteWhereTheTargetIsClear)
{
    const int32_t w = 64, h = 48;
    const RKRect box(10, 8, 30, 24);
    for (int32_t depth : {32, 24, 16, 15})
        for (int32_t opacity : {255, 128}) {
            auto root = MakeRoot(RKGfxGroupDirect);
            auto size = MakeSize(box);
            MakeBackground(root.Get(), size.Get(), 0x00204060, 255, 100);
            auto shadow = MakeShadow(root.Get(), size.Get());
            shadow->SetOffset(RKPoint(5, 4));
            shadow->SetColour(0x000000FF);
            shadow->SetOpacity(opacity);
            auto target = Patterned(w, h, depth);
            const std::vector<uint32_t> before = Pixels(target.Get(), w, h);
            root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
            RKInterfacePtr<IRKAlphaSurface> plane;
            target->GetAlphaPlane(plane);
            RKDibLockScope lock(target.Get(), target->GetRect(), 1);
            RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
            const uint32_t red = lock.GetBuffer()->format.PixelToColour(lock.GetBuffer()->format.ColourToPixel(0xFF));
            int32_t wrong = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const bool inBox = box.Contains(x, y), inShadow = (box + RKPoint(5, 4)).Contains(x, y);
                    const uint32_t v = lock.GetBuffer()->GetPixel(x, y) & 0xFFFFFF;
                    const uint8_t a = *alpha.GetBits()->GetPixelAddress(x, y);
                    bool ok;
                    if (inBox)
                        ok = a == 255;
                    else if (inShadow)
                        ok = v == (red & 0xFFFFFF) && a == (opacity == 255 ? 255 : (255 * opacity) >> 8);
                    else
                        ok = a == 0 && v == (before[size_t(y * w + x)] & 0xFFFFFF);
                    if (!ok && !wrong++)
                        ADD_FAILURE() << depth << " bits, opacity " << opacity << " at " << x << "," << y << ": "
                                      << std::hex << v << " alpha " << std::dec << int(a);
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST_P(ShadowTest, AShadowUnderItsOwnTranslucentObjectMatchesPixmanOverReverse)
{
    const int32_t w = 40, h = 30;
    const RKRect box(6, 5, 30, 22);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(box);
    MakeBackground(root.Get(), size.Get(), 0x00C08010, 128, 100);
    auto shadow = MakeShadow(root.Get(), size.Get());
    shadow->SetOffset(RKPoint(0, 0));
    shadow->SetColour(0x00306090);
    shadow->SetOpacity(200);
    auto target = Patterned(w, h, 32);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));

    // pixman: the object's premultiplied pixel, the colour beneath it through
    // its own alpha scaled by the opacity.
    const uint32_t object = Stored(0x00C08010), colour = Stored(0x00306090);
    const uint32_t a = 128, s = (128 * 200) >> 8;
    uint32_t dst = a << 24;
    for (int k = 0; k < 3; ++k)
        dst |= (((object >> (8 * k)) & 255) * a / 255) << (8 * k);
    uint32_t src = 0xFF000000u | colour;
    uint8_t m = uint8_t(s);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &dst, 4);
    pixman_image_t* sr = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &src, 4);
    uint32_t maskWord = m;
    pixman_image_t* mk = pixman_image_create_bits(PIXMAN_a8, 1, 1, &maskWord, 4);
    pixman_image_composite32(PIXMAN_OP_OVER_REVERSE, sr, mk, d, 0, 0, 0, 0, 0, 0, 1, 1);
    pixman_image_unref(d);
    pixman_image_unref(sr);
    pixman_image_unref(mk);

    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaPlane(plane);
    RKDibLockScope lock(target.Get(), target->GetRect(), 1);
    RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
    for (int32_t y = box.top; y < box.bottom; y += 5)
        for (int32_t x = box.left; x < box.right; x += 3) {
            uint32_t v;
            std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
            const uint32_t outA = *alpha.GetBits()->GetPixelAddress(x, y);
            EXPECT_LE(std::abs(int(outA) - int(dst >> 24)), 2) << x << "," << y;
            for (int k = 0; k < 3; ++k) {
                const int premultiplied = int(((v >> (8 * k)) & 255) * outA / 255);
                EXPECT_LE(std::abs(premultiplied - int((dst >> (8 * k)) & 255)), 2) << x << "," << y << " " << k;
            }
        }
    // Outside the object nothing is cast.
    EXPECT_EQ(*alpha.GetBits()->GetPixelAddress(2, 2), 0);
}

TEST_P(ShadowTest, SoftShadowsAreTheKernelAverageOfTheSilhouette)
{
    const int32_t w = 60, h = 44;
    const RKRect box(12, 10, 34, 26);
    const RKPoint offset(4, 3);
    for (int32_t softness = 1; softness <= 5; ++softness) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(box);
        MakeBackground(root.Get(), size.Get(), 0x00204060, 255, 100);
        auto shadow = MakeShadow(root.Get(), size.Get());
        shadow->SetOffset(offset);
        shadow->SetColour(0x00FF0000);
        shadow->SetSoftness(softness);
        auto target = Patterned(w, h, 32);
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        RKDibLockScope lock(target.Get(), target->GetRect(), 1);
        RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
        const RKShadowKernel& k = RKShadowKernelFor(softness);
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t a = *alpha.GetBits()->GetPixelAddress(x, y);
                if (box.Contains(x, y)) {
                    if (a != 255 && !wrong++)
                        ADD_FAILURE() << "object at " << x << "," << y;
                    continue;
                }
                // Weighted count of silhouette pixels around the cast point.
                int32_t sum = 0;
                for (int32_t j = 0; j < k.height; ++j)
                    for (int32_t i = 0; i < k.width; ++i)
                        if (box.Contains(x - offset.x + i - k.width / 2, y - offset.y + j - k.height / 2))
                            sum += 255 * k.weights[j * k.width + i];
                const int32_t expect = std::min(255, sum / k.total);
                const uint32_t v = lock.GetBuffer()->GetPixel(x, y) & 0xFFFFFF;
                // The lane form's pre-scaled weights are truncated: they sum
                // to a little under 256 (the model checks that form exactly).
                int32_t scaledSum = 0;
                for (int32_t i = 0; i < k.width * k.height; ++i)
                    scaledSum += k.scaled[i * 4];
                const int32_t slack = GetParam() ? 255 - 255 * scaledSum / 256 + 1 : 0;
                const bool ok = std::abs(int(a) - expect) <= slack && (a == 0 || v == 0xFF0000);
                if (!ok && !wrong++)
                    ADD_FAILURE() << "softness " << softness << " at " << x << "," << y << ": alpha " << int(a)
                                  << " expected " << expect << std::hex << " pixel " << v;
            }
        EXPECT_EQ(wrong, 0) << softness;
    }
}

// What the shadow announces (its client rectangle, and the margins by which
// a change beneath it spreads) must hold every pixel it paints: a change
// marked over exactly that much would otherwise leave some of it stale.
TEST_P(ShadowTest, EveryPixelAShadowPaintsLiesInItsClientRectangleAndMargins)
{
    const int32_t w = 72, h = 56;
    const RKRect box(20, 16, 44, 34);
    const RKPoint offsets[] = {{5, 5}, {9, 9}, {-3, 0}, {0, -1}, {2, -2}, {-14, 6}, {1, 1}, {0, 0}};
    for (const RKPoint& offset : offsets)
        for (int32_t softness : {0, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset.x << "," << offset.y << " softness " << softness);
            auto root = MakeRoot(RKGfxGroupDirect);
            auto size = MakeSize(box);
            MakeBackground(root.Get(), size.Get(), 0x00204060, 255, 100);
            auto shadow = MakeShadow(root.Get(), size.Get());
            shadow->SetOffset(offset);
            shadow->SetSoftness(softness);
            shadow->SetColour(0x00FF0000);
            auto* s = dynamic_cast<RKGfxShadow*>(shadow.Get());
            RKRect bounds;
            s->GetBounds(bounds);
            RKGfxDrawContextState state(nullptr);
            s->UpdateDrawState(state);
            const RKRect spread(box.left - state.marginLeft, box.top - state.marginTop, box.right + state.marginRight,
                                box.bottom + state.marginBottom);
            auto target = Patterned(w, h, 32);
            const std::vector<uint32_t> before = Pixels(target.Get(), w, h);
            root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
            RKInterfacePtr<IRKAlphaSurface> plane;
            target->GetAlphaPlane(plane);
            RKDibLockScope lock(target.Get(), target->GetRect(), 1);
            RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
            int32_t painted = 0, outside = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    if (box.Contains(x, y))
                        continue;
                    const bool changed = *alpha.GetBits()->GetPixelAddress(x, y) != 0 ||
                                         lock.GetBuffer()->GetPixel(x, y) != before[size_t(y * w + x)];
                    if (!changed)
                        continue;
                    ++painted;
                    if ((!bounds.Contains(x, y) || !spread.Contains(x, y)) && !outside++)
                        ADD_FAILURE() << "painted at " << x << "," << y << " outside " << bounds.left << ","
                                      << bounds.top << "," << bounds.right << "," << bounds.bottom << " or "
                                      << spread.left << "," << spread.top << "," << spread.right << ","
                                      << spread.bottom;
                }
            EXPECT_EQ(outside, 0);
            // Only a shadow cast straight under its object paints nothing
            // beside it.
            if (offset.x != 0 || offset.y != 0 || softness != 0)
                EXPECT_GT(painted, 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, ShadowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Lanes") : std::string("Plain"); });
