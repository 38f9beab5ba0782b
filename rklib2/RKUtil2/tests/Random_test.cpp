#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKUtil2/RKRandomNumberManager.h"

namespace {

TEST(Rand, SequenceOfTheOriginalRuntime)
{
    RKSRand(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t e : expected)
        EXPECT_EQ(RKRand(), e);
    RKSRand(12345);
    int32_t first = RKRand();
    RKSRand(12345);
    EXPECT_EQ(RKRand(), first);
    for (int i = 0; i < 10000; ++i) {
        int32_t v = RKRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RK_RAND_MAX);
    }
}

TEST(Rand, AFillGivesTheSameValuesAsThatManyCallsAndMovesTheState)
{
    RKSRand(1);
    int32_t filled[10] = {};
    RKRandFill(filled, 7);
    RKRandFill(filled + 7, 3);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(filled[i], expected[i]) << i;
    // The next call continues after the filled values.
    RKSRand(1);
    RKRandFill(filled, 9);
    EXPECT_EQ(RKRand(), 24464);
    RKRandFill(filled, 0);
    RKRandFill(nullptr, 5);
    RKSRand(1);
    RKRandFill(filled, 0);
    EXPECT_EQ(RKRand(), 41);
}

TEST(Rand, ASkipMovesTheStateAsAFillOfThatManyAndKeepsItsValuesForLater)
{
    for (uint32_t seed : {1u, 12345u, 0xFFFFFFFFu})
        for (int32_t count : {0, 1, 2, 3, 7, 64, 5000, 65537}) {
            RKSRand(seed);
            std::vector<int32_t> filled(size_t(count) + 1);
            RKRandFill(filled.data(), count);
            const int32_t after = RKRand();
            RKSRand(seed);
            uint32_t from = RKRandSkip(count);
            EXPECT_EQ(from, seed) << seed << " " << count;
            EXPECT_EQ(RKRand(), after) << seed << " " << count;
            std::vector<int32_t> later(size_t(count) + 1);
            RKRandFillFrom(from, later.data(), count);
            EXPECT_EQ(later, filled) << seed << " " << count;
        }
    RKSRand(1);
    EXPECT_EQ(RKRandSkip(-4), 1u);
    EXPECT_EQ(RKRand(), 41) << "a negative count moves nothing";
}

struct RandomFixture : ::testing::Test {
    RKInterfacePtr<IRKRandomNumberManager> manager;
    RandomFixture()
    {
        RKSRand(1);
        RKInterfacePtr<IRKUnknown> unknown;
        unknown.Attach(RKCreateRandomNumberManager(nullptr));
        unknown.QueryInto(IID_IRKRandomNumberManager, manager);
    }
};

TEST_F(RandomFixture, TablesComeFromTheGeneratorFloatsFirst)
{
    ASSERT_TRUE(manager.IsValid());
    int32_t cursor = -5;
    manager->StartCursor(0, &cursor);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(manager->Next(&cursor), 41 * 3.0518509e-05f) << "the unseeded generator's first value";
    EXPECT_EQ(manager->Next(&cursor), 18467 * 3.0518509e-05f);
    EXPECT_EQ(cursor, 2);

    RKSRand(1);
    manager->Fill(3);
    // floats 41, 18467, 6334; integers 26500, 19169, 15724
    manager->StartCursor(7, &cursor);
    EXPECT_EQ(cursor, 1);
    const float f[3] = {41 * 3.0518509e-05f, 18467 * 3.0518509e-05f, 6334 * 3.0518509e-05f};
    EXPECT_EQ(manager->Next(&cursor), f[1]);
    EXPECT_EQ(manager->Next(&cursor), f[2]);
    EXPECT_EQ(manager->Next(&cursor), f[0]) << "past the last float starts again at the first";
    EXPECT_EQ(manager->Next(&cursor), f[1]);

    int32_t perm[3];
    manager->Shuffle(perm, 3);
    // [0 1 2]: swap(2, 26500 % 3 = 1), swap(1, 19169 % 3 = 2), swap(0, 15724 % 3 = 1)
    EXPECT_EQ(std::vector<int32_t>(perm, perm + 3), (std::vector<int32_t>{1, 0, 2}));
}

TEST_F(RandomFixture, AFillMovesTheGeneratorPastBothTablesBeforeEitherIsDrawn)
{
    RKSRand(1);
    manager->Fill(3);
    // 41, 18467, 6334 are the floats, 26500, 19169, 15724 the integers.
    EXPECT_EQ(RKRand(), 11478);
    EXPECT_EQ(RKRand(), 29358);
    int32_t cursor = 0;
    EXPECT_EQ(manager->Next(&cursor), 41 * 3.0518509e-05f);
    int32_t perm[3];
    manager->Shuffle(perm, 3);
    EXPECT_EQ(std::vector<int32_t>(perm, perm + 3), (std::vector<int32_t>{1, 0, 2}));
    // A manager made now leaves the generator where its two tables end, and
    // its tables are the values it moved past.
    std::vector<int32_t> sequence(10001);
    RKSRand(1);
    RKRandFill(sequence.data(), 10001);
    RKSRand(1);
    RKInterfacePtr<IRKUnknown> unknown;
    unknown.Attach(RKCreateRandomNumberManager(nullptr));
    RKInterfacePtr<IRKRandomNumberManager> second;
    unknown.QueryInto(IID_IRKRandomNumberManager, second);
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(RKRand(), sequence[10000]);
    cursor = 4999;
    EXPECT_EQ(second->Next(&cursor), sequence[4999] * 3.0518509e-05f);
    int32_t pair[2];
    second->Shuffle(pair, 2);
    // [0 1]: swap(1, integer 0 % 2), swap(0, integer 1 % 2)
    std::vector<int32_t> expected{0, 1};
    std::swap(expected[1], expected[size_t(sequence[5000] % 2)]);
    std::swap(expected[0], expected[size_t(sequence[5001] % 2)]);
    EXPECT_EQ(std::vector<int32_t>(pair, pair + 2), expected);
}

TEST_F(RandomFixture, ShufflesArePermutationsAndRepeat)
{
    int32_t one = 7;
    manager->Shuffle(&one, 1);
    EXPECT_EQ(one, 0);
    for (int32_t count : {2, 5, 100, 5000}) {
        std::vector<int32_t> a(count), b(count);
        manager->Shuffle(a.data(), count);
        manager->Shuffle(b.data(), count);
        EXPECT_EQ(a, b) << "the integer table is not redrawn between calls";
        std::sort(a.begin(), a.end());
        std::vector<int32_t> identity(count);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(a, identity) << count;
    }
    auto* impl = dynamic_cast<RKRandomNumberManager*>(manager.Get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->GetCapacity(), 5000);
    std::vector<int32_t> big(7001);
    manager->Shuffle(big.data(), 7001);
    EXPECT_EQ(impl->GetCapacity(), 7001);
    EXPECT_EQ(impl->GetFloatCount(), 7001) << "both tables grow";
}

TEST_F(RandomFixture, NegativeSeedsGiveIndicesInsideTheTable)
{
    manager->Fill(10);
    for (int32_t seed : {-1, -10, -11, -2147483647 - 1}) {
        int32_t cursor = 99;
        manager->StartCursor(seed, &cursor);
        EXPECT_GE(cursor, 0) << seed;
        EXPECT_LT(cursor, 10) << seed;
    }
    int32_t cursor;
    manager->StartCursor(-1, &cursor);
    EXPECT_EQ(cursor, 9);
    float v = manager->Next(&cursor);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    cursor = -3; // a damaged cursor restarts at the first float
    manager->StartCursor(0, &cursor);
    float first = manager->Next(&cursor);
    cursor = -3;
    EXPECT_EQ(manager->Next(&cursor), first);
}

TEST_F(RandomFixture, EmptyTablesAreHarmless)
{
    manager->Fill(0);
    int32_t cursor = 5;
    manager->StartCursor(3, &cursor);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(manager->Next(&cursor), 0.0f);
    int32_t perm[4];
    manager->Shuffle(perm, 4); // refills
    std::sort(perm, perm + 4);
    EXPECT_EQ(perm[3], 3);
}

} // namespace
