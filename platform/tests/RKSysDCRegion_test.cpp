// Clipping to combined regions, checked pixel by pixel against pixman's
// region operations on the same rectangles.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"

TEST(RKSysDCRegion, ClipAgreesWithPixmanForEveryMode)
{
    const int W = 48, H = 40;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-4, 52);
    for (int round = 0; round < 60; ++round) {
        int mode = RKSysRegion::RGN_AND + round % 4;
        RKSysRegion ours[2];
        pixman_region32_t theirs[2];
        for (int k = 0; k < 2; ++k) {
            pixman_region32_init(&theirs[k]);
            for (int n = 0; n < 4; ++n) {
                int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
                if (x0 > x1) std::swap(x0, x1);
                if (y0 > y1) std::swap(y0, y1);
                RKSysRegion r(x0, y0, x1, y1);
                ours[k].Combine(ours[k], r, RKSysRegion::RGN_OR);
                if (x0 < x1 && y0 < y1)
                    pixman_region32_union_rect(&theirs[k], &theirs[k], x0, y0, x1 - x0, y1 - y0);
            }
        }
        RKSysRegion combined;
        combined.Combine(ours[0], ours[1], mode);
        pixman_region32_t expect;
        pixman_region32_init(&expect);
        switch (mode) {
        case RKSysRegion::RGN_AND: pixman_region32_intersect(&expect, &theirs[0], &theirs[1]); break;
        case RKSysRegion::RGN_OR: pixman_region32_union(&expect, &theirs[0], &theirs[1]); break;
        case RKSysRegion::RGN_XOR: {
            pixman_region32_t a, b;
            pixman_region32_init(&a);
            pixman_region32_init(&b);
            pixman_region32_subtract(&a, &theirs[0], &theirs[1]);
            pixman_region32_subtract(&b, &theirs[1], &theirs[0]);
            pixman_region32_union(&expect, &a, &b);
            pixman_region32_fini(&a);
            pixman_region32_fini(&b);
            break;
        }
        default: pixman_region32_subtract(&expect, &theirs[0], &theirs[1]); break;
        }
        std::vector<uint32_t> px(W * H, 0);
        RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), W, H, W * 4);
        dc->SelectClipRgn(&combined);
        dc->PatBlt(0, 0, W, H, RKSYS_WHITENESS);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool in = pixman_region32_contains_point(&expect, x, y, nullptr);
                ASSERT_EQ((px[y * W + x] & 0xFFFFFF) != 0, in) << "round " << round << " at " << x << "," << y;
            }
        RKSysRect box;
        int kind = dc->GetClipBox(&box);
        if (pixman_region32_not_empty(&expect)) {
            pixman_region32_t clipped;
            pixman_region32_init_rect(&clipped, 0, 0, W, H);
            pixman_region32_intersect(&clipped, &clipped, &expect);
            if (pixman_region32_not_empty(&clipped)) {
                pixman_box32_t* e = pixman_region32_extents(&clipped);
                EXPECT_EQ(box, (RKSysRect{e->x1, e->y1, e->x2, e->y2}));
                EXPECT_NE(kind, RKSysRegion::NULLREGION);
            }
            pixman_region32_fini(&clipped);
        }
        RKSysDC::DeleteDC(dc);
        pixman_region32_fini(&expect);
        pixman_region32_fini(&theirs[0]);
        pixman_region32_fini(&theirs[1]);
    }
}

TEST(RKSysDCRegion, InvertedRectangleRegionIsEmpty)
{
    // The unset rectangle (0, 0, -1, -1) clips everything away, never one pixel.
    std::vector<uint32_t> px(4, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 2, 2, 8);
    RKSysRegion none(0, 0, -1, -1);
    EXPECT_TRUE(none.IsEmpty());
    dc->SelectClipRgn(&none);
    dc->PatBlt(0, 0, 2, 2, RKSYS_WHITENESS);
    EXPECT_EQ(px, (std::vector<uint32_t>{0, 0, 0, 0}));
    RKSysRect box;
    EXPECT_EQ(dc->GetClipBox(&box), RKSysRegion::NULLREGION);
    RKSysDC::DeleteDC(dc);
}

// A window context's pixels are the store's, its visible part and its clip
// (moved by the device origin) taken together; one rectangle each or many,
// checked against pixman's regions on the same rectangles.
TEST(RKSysDCRegion, VisiblePartAndClipMeetAtTheDeviceOrigin)
{
    const int W = 40, H = 36;
    using Rects = std::vector<RKSysRect>;
    struct Case {
        const char* name;
        bool hasVisible;
        Rects visible;
        bool hasClip;
        Rects clip;
        RKSysPoint origin;
    };
    const Case cases[] = {
        {"nothing set", false, {}, false, {}, {0, 0}},
        {"one visible rectangle", true, {{4, 3, 30, 20}}, false, {}, {0, 0}},
        {"empty visible part", true, {}, false, {}, {0, 0}},
        {"one clip rectangle, moved", false, {}, true, {{-2, 1, 12, 9}}, {6, 5}},
        {"empty clip", false, {}, true, {}, {3, 3}},
        {"both one rectangle", true, {{0, 10, 25, 36}}, true, {{5, -4, 40, 20}}, {-3, 2}},
        {"clip outside the visible part", true, {{0, 0, 10, 10}}, true, {{20, 20, 30, 30}}, {0, 0}},
        {"two visible rectangles", true, {{0, 0, 8, 8}, {20, 12, 40, 30}}, true, {{2, 2, 30, 24}}, {1, 1}},
        {"two clip rectangles", true, {{3, 3, 37, 33}}, true, {{0, 0, 6, 40}, {15, 5, 25, 15}}, {4, -2}},
        {"origin beyond the store", false, {}, true, {{0, 0, 10, 10}}, {W + 5, 0}},
    };
    auto toPixman = [](const Rects& rects, pixman_region32_t* out) {
        pixman_region32_init(out);
        for (const RKSysRect& r : rects)
            pixman_region32_union_rect(out, out, r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pixman_region32_t expect;
        pixman_region32_init_rect(&expect, 0, 0, W, H);
        if (c.hasVisible) {
            pixman_region32_t v;
            toPixman(c.visible, &v);
            pixman_region32_intersect(&expect, &expect, &v);
            pixman_region32_fini(&v);
        }
        if (c.hasClip) {
            pixman_region32_t k;
            toPixman(c.clip, &k);
            pixman_region32_translate(&k, c.origin.x, c.origin.y);
            pixman_region32_intersect(&expect, &expect, &k);
            pixman_region32_fini(&k);
        }
        std::vector<uint32_t> px(W * H, 0);
        RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), W, H, W * 4);
        dc->SetDeviceOrigin(c.origin.x, c.origin.y);
        std::unique_ptr<RKSysRegion> visible = RKSysRegion::CreateFromRects(c.visible);
        dc->SetVisibleRegion(c.hasVisible ? visible.get() : nullptr);
        std::unique_ptr<RKSysRegion> clip = RKSysRegion::CreateFromRects(c.clip);
        int kind = dc->SelectClipRgn(c.hasClip ? clip.get() : nullptr);
        // Filled through the opaque background of a text call (COLORREF is
        // 0x00BBGGRR, the store BGRX).
        dc->SetBkColor(0x00123456);
        RKSysRect all{-c.origin.x, -c.origin.y, W - c.origin.x, H - c.origin.y};
        dc->ExtTextOut(0, 0, RKSYS_ETO_OPAQUE, &all, nullptr, 0, nullptr);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool in = pixman_region32_contains_point(&expect, x, y, nullptr);
                ASSERT_EQ(px[y * W + x] & 0xFFFFFF, in ? 0x563412u : 0u) << "at " << x << "," << y;
            }
        RKSysRect box;
        EXPECT_EQ(dc->GetClipBox(&box), kind);
        int n = pixman_region32_n_rects(&expect);
        EXPECT_EQ(kind, n == 0 ? RKSysRegion::NULLREGION
                               : n == 1 ? RKSysRegion::SIMPLEREGION : RKSysRegion::COMPLEXREGION);
        if (n > 0) {
            pixman_box32_t* e = pixman_region32_extents(&expect);
            EXPECT_EQ(box, (RKSysRect{e->x1 - c.origin.x, e->y1 - c.origin.y, e->x2 - c.origin.x, e->y2 - c.origin.y}));
        }
        // Without the clip only the visible part holds.
        dc->SelectClipRgn(nullptr);
        std::fill(px.begin(), px.end(), 0u);
        dc->PatBlt(-c.origin.x, -c.origin.y, W, H, RKSYS_WHITENESS);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool in = !c.hasVisible || visible->PtInRegion(x, y);
                ASSERT_EQ((px[y * W + x] & 0xFFFFFF) != 0, in) << "unclipped at " << x << "," << y;
            }
        RKSysDC::DeleteDC(dc);
        pixman_region32_fini(&expect);
    }
}

TEST(RKSysDCRegion, ClipSelectedTwiceOrFromItselfIsTheLastOne)
{
    std::vector<uint32_t> px(16 * 8, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 16, 8, 64);
    RKSysRegion a(0, 0, 4, 8), b(8, 2, 16, 4);
    dc->SelectClipRgn(&a);
    EXPECT_EQ(dc->SelectClipRgn(&b), RKSysRegion::SIMPLEREGION);
    RKSysRegion own;
    ASSERT_EQ(dc->GetClipRgn(&own), 1);
    EXPECT_EQ(dc->SelectClipRgn(&own), RKSysRegion::SIMPLEREGION);
    dc->PatBlt(0, 0, 16, 8, RKSYS_WHITENESS);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ((px[y * 16 + x] & 0xFFFFFF) != 0, b.PtInRegion(x, y)) << x << "," << y;
    RKSysDC::DeleteDC(dc);
}
