// Clipping to combined regions, checked pixel by pixel against pixman's
// region operations on the same rectangles.
#include <gtest/gtest.h>
#include <pixman.h>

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
