#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PLXCommon/Script/PLXObjectCodeGenerator.h"
#include "PLXCommon/Script/PLXRandomOrder.h"
#include "PLXCommon/Script/PLXResourceTypeExtension.h"
#include "PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKUtil2/RKRand.h"

using namespace PLXTestBytes;

TEST(RandomGenerator, SeedOneGivesTheClassicSequence)
{
    RKSRand(1);
    EXPECT_EQ(RKRand(), 41);
    EXPECT_EQ(RKRand(), 18467);
    EXPECT_EQ(RKRand(), 6334);
}

TEST(RandomOrder, EveryIndexOnceInEachRound)
{
    RKSRand(7);
    PLXRandomOrder order;
    order.SetCount(10);
    for (int round = 0; round < 5; ++round) {
        std::set<int32_t> seen;
        for (int i = 0; i < 10; ++i)
            seen.insert(order.Next());
        EXPECT_EQ(seen.size(), 10u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 9);
    }
}

TEST(RandomOrder, OneIndexAlwaysAnswersZero)
{
    PLXRandomOrder order;
    order.SetCount(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(order.Next(), 0);
    EXPECT_EQ(order.Previous(), 0);
}

TEST(RandomOrder, NoRepeatAcrossAReshuffle)
{
    for (int32_t n : {2, 3, 5}) {
        for (uint32_t seed = 1; seed < 40; ++seed) {
            RKSRand(seed);
            PLXRandomOrder order;
            order.SetCount(n);
            int32_t last = -1;
            for (int i = 0; i < n * 6; ++i) {
                const int32_t index = order.Next();
                EXPECT_NE(index, last) << "n " << n << " seed " << seed << " step " << i;
                last = index;
            }
        }
    }
}

TEST(RandomOrder, PinnedIndexComesFirst)
{
    RKSRand(3);
    PLXRandomOrder order;
    order.SetCount(10);
    order.Shuffle(3);
    EXPECT_EQ(order.Current(), 3);
    std::set<int32_t> rest(order.GetOrder().begin() + 1, order.GetOrder().end());
    EXPECT_EQ(rest.size(), 9u);
    EXPECT_EQ(rest.count(3), 0u);
}

TEST(RandomOrder, PreviousFromTheStartLandsOnTheLastOfANewOrder)
{
    RKSRand(5);
    PLXRandomOrder order;
    order.SetCount(6);
    const int32_t first = order.Current();
    const int32_t index = order.Previous();
    EXPECT_EQ(order.GetCursor(), 5);
    EXPECT_EQ(index, order.GetOrder().back());
    EXPECT_NE(index, first);
}

TEST(RandomOrder, PeeksWrapWithoutMoving)
{
    PLXRandomOrder order;
    order.SetCount(4);
    const std::vector<int32_t> o = order.GetOrder();
    EXPECT_EQ(order.PeekPrevious(), o[3]);
    EXPECT_EQ(order.PeekNext(), o[1]);
    order.Next();
    order.Next();
    order.Next();
    EXPECT_EQ(order.PeekNext(), o[0]);
    EXPECT_EQ(order.GetCursor(), 3);
    EXPECT_EQ(order.GetOrder(), o);
}

TEST(RandomOrder, EmptyOrderAnswersMinusOne)
{
    PLXRandomOrder order;
    EXPECT_EQ(order.Current(), -1);
    EXPECT_EQ(order.Next(), -1);
    EXPECT_EQ(order.Previous(), -1);
    EXPECT_EQ(order.PeekNext(), -1);
    order.SetCount(0);
    EXPECT_EQ(order.PeekPrevious(), -1);
}

TEST(ResourceTypeExtension, Table)
{
    const struct {
        int32_t type;
        const char* ext;
    } cases[] = {{0, "tmp"},  {1, "tmp"},  {2, "tmp"},  {3, "wmf"},  {4, "emf"},  {5, "wav"},  {6, "avi"},
                 {7, "flc"},  {8, "mid"},  {9, "txt"},  {10, "mpg"}, {11, "mov"}, {12, "tmp"}, {13, "tmp"},
                 {14, "tmp"}, {15, "rtf"}, {16, "mp3"}, {17, "rm"},  {18, "ra"},  {19, "swf"}, {20, "plv"},
                 {21, "mng"}, {22, "ogg"}, {23, "cur"}, {24, "ani"}, {25, "ico"}, {26, "mp4"}, {27, "tmp"},
                 {28, "flv"}, {29, "tmp"}, {-1, "tmp"}};
    for (const auto& c : cases)
        EXPECT_STREQ(PLXResourceTypeExtension(c.type), c.ext) << c.type;
}

TEST(ObjectCodeGenerator, CountersPerKindAndClass)
{
    PLXObjectCodeGenerator g;
    EXPECT_EQ(g.NewCode(2, 0).uniqueNumber, 1u);
    EXPECT_EQ(g.NewCode(2, 0).uniqueNumber, 2u);
    EXPECT_FALSE(PLXObjectCodeGenerator::IsGenerated(PLXObjectCode(2, 0, 2)));
    g.Reset();
    const PLXObjectCode a = g.NewCode(2, 0);
    EXPECT_EQ(a.uniqueNumber, 0x80000000u);
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(g.NewCode(2, 0).uniqueNumber, 0x80000001u);
    const PLXObjectCode b = g.NewCode(1, 9);
    EXPECT_EQ(b.uniqueNumber, 0x80000000u);
    EXPECT_EQ(b.classId, 9);
    EXPECT_TRUE(PLXObjectCodeGenerator::IsGenerated(a));
    EXPECT_TRUE(PLXObjectCodeGenerator::IsGenerated(b));
    // Class ids compare as 16-bit values.
    g.NewCode(1, int16_t(-1));
    EXPECT_EQ(g.NewCode(1, int16_t(0xFFFF)).uniqueNumber, 0x80000001u);
}

TEST(ObjectCodeGenerator, StoredFolderReadsEveryRecordPastTheCount)
{
    PLXTestContainer c(0x05000100, [](RKCompiledFile& f) {
        f.OpenFolder(PLXObjectCodeGenerator::FolderName, PLXObjectCodeGenerator::FolderKeyLength, true, false,
                     false);
        W32(f, 2);
        for (uint32_t i = 0; i < 3; ++i) {
            W16(f, uint16_t(i + 1));
            W16(f, 7);
            W32(f, 100 + i);
        }
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    PLXObjectCodeGenerator g;
    g.ReadFolder(c.File());
    ASSERT_EQ(g.GetCounters().size(), 3u);
    EXPECT_EQ(g.GetCounters()[2].kind, 3);
    EXPECT_EQ(g.GetCounters()[2].next, 102);
    EXPECT_EQ(g.NewCode(2, 7).uniqueNumber, 101u);
    EXPECT_EQ(g.GetBase(), 1);
}

TEST(ObjectCodeGenerator, WrittenFolderReadsBack)
{
    PLXObjectCodeGenerator out;
    out.Reset();
    out.NewCode(2, 0);
    out.NewCode(2, 0);
    out.NewCode(1, 9);
    PLXTestContainer c(0x05000100, [&](RKCompiledFile& f) { out.WriteFolder(f); });
    ASSERT_TRUE(c.IsReady());
    PLXObjectCodeGenerator in;
    in.ReadFolder(c.File());
    ASSERT_EQ(in.GetCounters().size(), 2u);
    EXPECT_EQ(uint32_t(in.GetCounters()[0].next), 0x80000002u);
    EXPECT_EQ(uint32_t(in.GetCounters()[1].next), 0x80000001u);
    EXPECT_EQ(in.GetCounters()[1].classId, 9);
}

TEST(ObjectCodeGenerator, ZeroCountOrShortDataReadsNothingMore)
{
    PLXTestContainer c(0x05000100, [](RKCompiledFile& f) {
        f.OpenFolder(PLXObjectCodeGenerator::FolderName, PLXObjectCodeGenerator::FolderKeyLength, true, false,
                     false);
        W32(f, 0);
        W32(f, 0x00070001);
        W32(f, 5);
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    PLXObjectCodeGenerator g;
    g.ReadFolder(c.File());
    EXPECT_TRUE(g.GetCounters().empty());
}

TEST(ObjectCodeGenerator, WriterMadeFoldersReadEveryRecord)
{
    // The count only says whether records follow; a lying count still
    // reads every record, and records append to the counters already there.
    struct Case {
        const char* lines;
        std::vector<PLXObjectCodeGenerator::Counter> want;
    };
    const Case cases[] = {
        {"  generator\n    counter 2 0 0x80000002\n    counter 1 9 0x80000001\n",
         {{7, 7, 2}, {2, 0, int32_t(0x80000002)}, {1, 9, int32_t(0x80000001)}}},
        {"  generator count 1\n    counter 2 0 5\n    counter 2 1 6\n    counter -1 -1 7\n",
         {{7, 7, 2}, {2, 0, 5}, {2, 1, 6}, {-1, -1, 7}}},
        {"  generator count 0\n    counter 2 0 5\n", {{7, 7, 2}}},
        {"  generator\n", {{7, 7, 2}}},
    };
    for (const Case& c : cases) {
        PLXWrittenFolder written(0x05000110, c.lines);
        PLXObjectCodeGenerator g;
        g.NewCode(7, 7);
        g.ReadFolder(written.File());
        ASSERT_EQ(g.GetCounters().size(), c.want.size()) << c.lines;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(g.GetCounters()[i].kind, c.want[i].kind) << c.lines << i;
            EXPECT_EQ(g.GetCounters()[i].classId, c.want[i].classId) << c.lines << i;
            EXPECT_EQ(g.GetCounters()[i].next, c.want[i].next) << c.lines << i;
        }
        EXPECT_EQ(g.GetBase(), 1) << c.lines;
        if (c.want.size() > 1) {
            EXPECT_EQ(g.NewCode(c.want[1].kind, c.want[1].classId).uniqueNumber, uint32_t(c.want[1].next)) << c.lines;
        }
    }
}
