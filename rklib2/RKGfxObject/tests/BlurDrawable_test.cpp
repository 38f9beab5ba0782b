// The blur drawable over what a target already holds, drawn through a real
// compositing tree, against a direct (window by window) computation of the
// same filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "rklib2/RKGfxObject/RKGfxBlur.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"

namespace {

// Channels at 8 bits and alpha of a rectangle, filtered directly.
struct Plane {
    int32_t w = 0, h = 0;
    std::vector<std::array<uint32_t, 3>> c;
    std::vector<uint32_t> a;
};

Plane Pass(const Plane& in, int32_t size, bool columns)
{
    const uint32_t* table = RKBlurReciprocalTable;
    const int32_t half = size / 2, n = 2 * half + 1;
    Plane out = in;
    const int32_t lines = columns ? in.w : in.h, length = columns ? in.h : in.w;
    for (int32_t line = 0; line < lines; ++line)
        for (int32_t u = 0; u < length; ++u) {
            uint32_t s[3] = {0, 0, 0}, A = 0;
            for (int32_t k = u - half; k <= u + half; ++k) {
                if (k < 0 || k >= length)
                    continue;
                const size_t i = columns ? size_t(k * in.w + line) : size_t(line * in.w + k);
                const uint32_t m = in.a[i];
                A += m;
                for (int ch = 0; ch < 3; ++ch)
                    s[ch] += m == 255 ? in.c[i][ch] : (in.c[i][ch] * m) >> 8;
            }
            const size_t o = columns ? size_t(u * in.w + line) : size_t(line * in.w + u);
            // A window wholly opaque keeps alpha 255 and the plain average.
            const bool opaque = A == 255u * uint32_t(n);
            uint32_t a = opaque ? 255u : uint32_t((uint64_t(A) * table[n]) >> 16);
            out.a[o] = std::min<uint32_t>(a, 255);
            if (a == 0)
                continue;
            a = std::min<uint32_t>(a, 255);
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t v = opaque ? s[ch] / uint32_t(n) : uint32_t((uint64_t(s[ch]) * table[n]) >> 16);
                out.c[o][ch] = a == 255 ? std::min<uint32_t>(v, 255) : std::min<uint32_t>((v * table[a]) >> 8, 255);
            }
        }
    return out;
}

// fields565: every direction's result is stored in 5-6-5 fields.
Plane Reference(Plane p, int32_t horizontal, int32_t vertical, int32_t passes, bool fields565 = false)
{
    auto store = [fields565](Plane& q) {
        if (fields565)
            for (auto& ch : q.c)
                ch[0] &= 0xF8, ch[1] &= 0xFC, ch[2] &= 0xF8;
    };
    for (int32_t i = 0; i < passes; ++i) {
        if (horizontal >= 2) {
            p = Pass(p, horizontal, false);
            store(p);
        }
        if (vertical >= 2) {
            p = Pass(p, vertical, true);
            store(p);
        }
    }
    return p;
}

class BlurTest : public DrawablesTest {
protected:
    RKInterfacePtr<IRKGfxBlur> MakeBlur(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBlur, IID_IRKGfxObject, object));
        RKInterfacePtr<IRKGfxBlur> blur;
        if (!object)
            return blur;
        EXPECT_EQ(dynamic_cast<RKGfxBlur*>(object.Get())->GetDepth(), 42);
        EXPECT_TRUE(object->Init(group, size));
        object.QueryInto(IID_IRKGfxBlur, blur);
        closeDrawables.push_back(object);
        return blur;
    }
    // Random colours, and alpha in runs of clear, opaque and translucent.
    RKInterfacePtr<RKDIBSurface> Random(int32_t w, int32_t h, int32_t depth, uint32_t seed)
    {
        auto t = MakeTarget(w, h, true, depth);
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        RKDibLockScope lock(t.Get(), t->GetRect(), 0);
        RKGfxSurfaceLock alpha(plane.Get(), t->GetRect(), 0, 0);
        uint32_t s = seed;
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                lock.GetBuffer()->SetPixel(x, y, next() >> 8);
                const uint32_t k = (x / 5 + y / 3 + (next() >> 30)) % 3;
                *alpha.GetBits()->GetPixelAddress(x, y) = k == 0 ? 0 : k == 1 ? 255 : uint8_t(next() >> 24);
            }
        return t;
    }
    Plane Read(RKDIBSurface* t)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        RKDibLockScope lock(t, t->GetRect(), 1);
        RKGfxSurfaceLock alpha(plane.Get(), t->GetRect(), 1, 0);
        Plane p;
        p.w = t->GetRect().Width(), p.h = t->GetRect().Height();
        for (int32_t y = 0; y < p.h; ++y)
            for (int32_t x = 0; x < p.w; ++x) {
                const uint32_t v = lock.GetBuffer()->GetPixel(x, y);
                p.c.push_back({v & 255, (v >> 8) & 255, (v >> 16) & 255});
                p.a.push_back(*alpha.GetBits()->GetPixelAddress(x, y));
            }
        return p;
    }
};

} // namespace

TEST_F(BlurTest, AreaMarginsAndSettings)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(10, 20, 40, 50));
    auto blur = MakeBlur(root.Get(), size.Get());
    ASSERT_TRUE(blur);
    auto* b = dynamic_cast<RKGfxBlur*>(blur.Get());
    EXPECT_EQ(b->GetHorizontalSize(), 5);
    EXPECT_EQ(b->GetPasses(), 2);
    blur->SetHorizontalSize(7);
    blur->SetVerticalSize(2);
    RKRect r;
    b->GetBounds(r);
    EXPECT_EQ(r, RKRect(6, 18, 44, 52));
    RKGfxDrawContextState state(nullptr);
    b->UpdateDrawState(state);
    EXPECT_EQ(state.flags, 24u);
    EXPECT_EQ(state.coverageKind, 1);
    EXPECT_EQ(state.unclipped, 1);
    EXPECT_TRUE(state.hasMargins);
    EXPECT_EQ(state.marginLeft, 4);
    EXPECT_EQ(state.marginRight, 4);
    EXPECT_EQ(state.marginTop, 2);
    EXPECT_EQ(state.marginBottom, 2);
    blur->SetHorizontalSize(1000);
    blur->SetVerticalSize(-3);
    blur->SetPasses(500);
    EXPECT_EQ(b->GetHorizontalSize(), 254);
    EXPECT_EQ(b->GetVerticalSize(), 0);
    EXPECT_EQ(b->GetPasses(), 16);
}

TEST_F(BlurTest, WindowSizesAndTheOpaqueInterior)
{
    // One opaque pixel in a row: the sizes 2, 3 and 4 spread it over 3, 3
    // and 5 pixels; 0 and 1 leave it.
    for (auto [size, window] : {std::pair{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}}) {
        std::vector<uint8_t> px(16 * 4, 0), al(16, 0);
        al[8] = 255;
        RKGfxPixelFormat f32, f8;
        f32.SetDepth(32, false);
        f8.SetDepth(8, false);
        RKGfxPixelBuffer p(f32, RKRect(0, 0, 16, 1), 64, px.data()), a(f8, RKRect(0, 0, 16, 1), 16, al.data());
        RKGfxBlur::Filter(&p, &a, RKRect(0, 0, 16, 1), size, 0, 1);
        EXPECT_EQ(std::count_if(al.begin(), al.end(), [](uint8_t v) { return v != 0; }), window) << size;
    }
    // A fully opaque interior stays opaque, with its colour, in one
    // direction or two and over several passes; the edges fall off.
    for (auto [vertical, passes] : {std::pair{0, 1}, {5, 1}, {5, 4}, {0, 3}}) {
        SCOPED_TRACE(vertical * 10 + passes);
        std::vector<uint8_t> px(20 * 20 * 4, 0x80), al(400, 255);
        RKGfxPixelFormat f32, f8;
        f32.SetDepth(32, false);
        f8.SetDepth(8, false);
        RKGfxPixelBuffer p(f32, RKRect(0, 0, 20, 20), 80, px.data()), a(f8, RKRect(0, 0, 20, 20), 20, al.data());
        RKGfxBlur::Filter(&p, &a, RKRect(0, 0, 20, 20), 5, vertical, passes);
        EXPECT_EQ(al[10 * 20 + 10], 255);
        EXPECT_EQ(px[(10 * 20 + 10) * 4 + 1], 0x80);
        EXPECT_LT(al[10 * 20], 255);
    }
    RKGfxPixelFormat f8;
    f8.SetDepth(8, false);
    // Nothing for 8-bit pixels or zero passes.
    std::vector<uint8_t> grey(16, 9);
    RKGfxPixelBuffer g(f8, RKRect(0, 0, 16, 1), 16, grey.data());
    RKGfxBlur::Filter(&g, nullptr, RKRect(0, 0, 16, 1), 5, 5, 2);
    EXPECT_EQ(grey, std::vector<uint8_t>(16, 9));
}

TEST_F(BlurTest, TreeDrawMatchesTheDirectFilter)
{
    struct Case {
        int32_t depth, horizontal, vertical, passes;
    } cases[] = {
        {32, 5, 5, 2}, {32, 9, 0, 1}, {32, 0, 4, 3}, {24, 3, 7, 1}, {24, 31, 3, 2}, {16, 5, 3, 1},
    };
    const int32_t w = 37, h = 23;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth * 1000 + c.horizontal * 100 + c.vertical * 10 + c.passes);
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(RKRect(4, 3, 20, 15));
        auto blur = MakeBlur(root.Get(), size.Get());
        blur->SetHorizontalSize(c.horizontal);
        blur->SetVerticalSize(c.vertical);
        blur->SetPasses(c.passes);
        auto target = Random(w, h, c.depth, uint32_t(c.depth + c.horizontal * 7 + c.passes));
        Plane before = Read(target.Get());
        if (c.depth == 16)
            for (auto& ch : before.c) { // the kernel's own expansion of 5-6-5
                ch[0] &= 0xF8, ch[1] &= 0xFC, ch[2] &= 0xF8;
            }
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
        Plane after = Read(target.Get());
        Plane expect = Reference(before, c.horizontal, c.vertical, c.passes, c.depth == 16);
        int32_t wrong = 0;
        for (size_t i = 0; i < after.a.size(); ++i) {
            bool ok = after.a[i] == expect.a[i];
            if (expect.a[i] != 0)
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t fields = c.depth == 16 ? (ch == 1 ? 0xFC : 0xF8) : 0xFF;
                    ok = ok && (after.c[i][ch] & fields) == (expect.c[i][ch] & fields);
                }
            if (!ok && !wrong++)
                ADD_FAILURE() << "pixel " << i % size_t(w) << "," << i / size_t(w) << ": " << after.c[i][0] << " " << after.c[i][1] << " " << after.c[i][2] << " vs " << expect.c[i][0] << " " << expect.c[i][1] << " " << expect.c[i][2] << " alpha " << after.a[i]
                              << " expected " << expect.a[i];
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(BlurTest, SixteenBitTargetsFilteredTwiceRoundOnceAtTheEnd)
{
    const int32_t w = 24, h = 16;
    for (int32_t depth : {16, 15}) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(RKRect(0, 0, w, h));
        auto blur = MakeBlur(root.Get(), size.Get());
        blur->SetPasses(depth == 15 ? 1 : 2);
        auto target = Random(w, h, depth, 77);
        Plane before = Read(target.Get());
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));
        Plane after = Read(target.Get());
        Plane expect = Reference(before, 5, 5, depth == 15 ? 1 : 2);
        // 8-bit results packed once into the target's fields.
        RKGfxPixelFormat f;
        f.SetDepth(16, depth == 16);
        int32_t wrong = 0;
        for (size_t i = 0; i < after.a.size(); ++i) {
            const uint32_t colour = expect.c[i][0] | expect.c[i][1] << 8 | expect.c[i][2] << 16;
            const uint32_t packed = f.PixelToColour(f.ColourToPixel(colour));
            const uint32_t got = after.c[i][0] | after.c[i][1] << 8 | after.c[i][2] << 16;
            if (after.a[i] != expect.a[i] || (expect.a[i] != 0 && got != packed))
                if (!wrong++)
                    ADD_FAILURE() << depth << " bits at " << i << std::hex << ": " << got << " expected " << packed;
        }
        EXPECT_EQ(wrong, 0) << depth;
    }
}
