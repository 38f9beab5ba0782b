#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

TEST(BlitSelection, CellsOfTheThreeSets)
{
    const uint32_t sse2 = RK_CPU_SSE2 | RK_CPU_SSE | RK_CPU_MMX, mmx = RK_CPU_MMX, plain = 0;
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, true, false, 255, false, sse2), &BlitAlpha32Sse2);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(24, true, false, 255, false, sse2), &BlitAlpha24Mmx);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, true, false, 255, false, mmx), &BlitAlpha32Mmx);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, true, false, 255, false, plain), &BlitAlpha32);
    // Row 9 is the plain routine in every set.
    for (uint32_t f : {sse2, mmx, plain})
        EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(16, false, true, 100, false, f), &BlitFadeOnAlpha16);
    // Rows 3 and 8 (flag set) are rows 2 and 7.
    for (uint32_t f : {sse2, mmx, plain}) {
        EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(15, true, true, 255, true, f),
                  RKGfxBlitTable::SelectBlitRoutine(15, true, true, 255, false, f));
        EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(15, true, true, 9, true, f),
                  RKGfxBlitTable::SelectBlitRoutine(15, true, true, 9, false, f));
    }
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(15, true, true, 9, false, mmx), &BlitAlphaFadeOnAlpha15Mmx);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(24, false, false, 0, false, sse2), &BlitFade24Mmx);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(24, true, false, 254, false, plain), &BlitAlphaFade24);
    // Opaque copies (rows 0 and 4) and depths without a column have no routine.
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, false, false, 255, false, sse2), nullptr);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, false, true, 255, false, sse2), nullptr);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(8, true, false, 255, false, sse2), nullptr);
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(12, true, false, 100, false, plain), nullptr);
    // Every non-empty cell of a set is filled.
    for (int set = 0; set < 3; ++set)
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(RKGfxBlitTable::kRoutines[set * 40 + row * 4 + col] == nullptr, row == 0 || row == 4);
}

// Run with RK_CPU_FEATURES narrowed (the test registrations give 0 and 2):
// the selection follows the narrowed word.
TEST(BlitSelection, NarrowedFeatureWordReachesEverySet)
{
    RKCpuInit();
    uint32_t word = RKCpuGetFeatures();
    const char* env = std::getenv("RK_CPU_FEATURES");
    if (env) {
        uint32_t mask = 0;
        ASSERT_TRUE(RKCpuParseFeatureMask(env, mask));
        EXPECT_EQ(word & ~mask, 0u);
    }
    RKGfxBlitRoutine expected = (word & RK_CPU_SSE2) ? &BlitAlpha32Sse2
                                : (word & RK_CPU_MMX) ? &BlitAlpha32Mmx
                                                      : &BlitAlpha32;
    EXPECT_EQ(RKGfxBlitTable::SelectBlitRoutine(32, true, false, 255, false), expected);
    if (env && std::string(env) == "0") {
        EXPECT_EQ(expected, &BlitAlpha32);
    }
    if (env && std::string(env) == "2") {
        EXPECT_EQ(expected, &BlitAlpha32Mmx);
    }
}
