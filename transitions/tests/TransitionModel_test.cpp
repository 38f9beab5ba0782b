// The session's clock, the simple block's ramps and the block transition's
// orders against the independent Python model.
#include <set>

#include "rklib2/RKUtil2/RKRand.h"
#include "transitions/RKBlockTransitionBlock.h"
#include "transitions/RKSimpleTransitionBlock.h"
#include "transitions/RKTransitionEasing.h"
#include "transitions/tests/TransitionTestSupport.h"

namespace {

// A block that records the times the session hands it.
class ClockBlock : public RKTransitionBlock {
public:
    void Draw(IRKGfxSurface*, IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, bool) override {}
    bool Update(uint32_t elapsed) override
    {
        times.push_back(elapsed);
        return elapsed <= uint32_t(m_endTime);
    }
    std::vector<uint32_t> times;
};

std::string OrderOf(RKBlockTransitionBlock* b, int32_t columns)
{
    std::string s;
    for (int32_t i : b->GetSwitchOrder())
        s += (s.empty() ? "" : " ") + std::to_string(i % columns) + "," + std::to_string(i / columns);
    return s;
}

} // namespace

using TransitionModel = TransitionTest;

TEST_F(TransitionModel, EasedClockMatchesTheModelBeforeTheEnd)
{
    std::vector<std::string> commands;
    struct Case {
        int32_t easing;
        uint32_t duration, elapsed;
        uint32_t got;
    };
    std::vector<Case> cases;
    for (int32_t e = 0; e <= 15; ++e)
        for (uint32_t d : {7u, 1000u, 2500u})
            for (uint32_t k = 0; k < 20; ++k) {
                const uint32_t elapsed = d * k / 20;
                RKInterfacePtr<ClockBlock> block;
                block.Attach(new ClockBlock);
                block->SetStart(0);
                block->SetEnd(1000);
                auto s = StartDetached({block.Get()}, d, RKRect(0, 0, 10, 10), 1, e);
                s->Update(5000); // the first Update is time 0
                s->Update(5000 + elapsed);
                cases.push_back({e, d, elapsed, block->times.back()});
                commands.push_back("ease " + std::to_string(e) + " " + std::to_string(d) + " " +
                                   std::to_string(elapsed));
                s->End();
            }
    auto answers = RunTransitionModel(commands);
    if (answers.empty())
        GTEST_SKIP() << "no python3 model";
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(std::to_string(cases[i].got), answers[i])
            << "easing " << cases[i].easing << " duration " << cases[i].duration << " elapsed " << cases[i].elapsed;
}

TEST_F(TransitionModel, ClockCases)
{
    struct Row {
        int32_t easing;
        uint32_t elapsed;
        uint32_t expected;
    } rows[] = {{2, 500, 250}, {1, 1500, 1500}, {2, 1500, 1000}, {0, 1500, 1000}, {15, 1500, 1000}};
    for (const Row& r : rows) {
        RKInterfacePtr<ClockBlock> block;
        block.Attach(new ClockBlock);
        block->SetStart(0);
        block->SetEnd(1000);
        auto s = StartDetached({block.Get()}, 1000, RKRect(0, 0, 10, 10), 1, r.easing);
        s->Update(5040);
        EXPECT_EQ(block->times.back(), 0u);
        s->Update(5040 + r.elapsed);
        EXPECT_EQ(block->times.back(), r.expected) << "easing " << r.easing;
        s->End();
    }
    EXPECT_EQ(RKTransitionBounce(0.0), 0.0);
    EXPECT_DOUBLE_EQ(RKTransitionBounce(1.0), 1.0);
}

TEST_F(TransitionModel, EveryEasingEndsAndNoneEndsEarly)
{
    // Curves that never reach 1 or dip below 0 still end, right after the
    // duration, and none before it.
    for (int32_t e = 1; e <= 14; ++e) {
        RKInterfacePtr<IRKTransitionBlock> block;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKRevealTransitionBlock, IID_IRKTransitionBlock, block));
        block->SetArea(RKRect(0, 0, 1000, 1000));
        block->SetStart(0);
        block->SetEnd(1000);
        auto s = StartDetached({block.Get()}, 1000, RKRect(0, 0, 100, 100), 1, e);
        uint32_t now = 100;
        int32_t frames = 0;
        while (s->Update(now) && frames < 1000) {
            now += 16;
            ++frames;
        }
        EXPECT_GE(now - 100, 1000u) << "easing " << e << " ended early";
        EXPECT_LE(now - 100, 1000u + 3 * 16) << "easing " << e << " ran on";
        s->End();
    }
    // A duration of 0 ends at the first Update.
    RKInterfacePtr<IRKTransitionBlock> block;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKRevealTransitionBlock, IID_IRKTransitionBlock, block));
    block->SetArea(RKRect(0, 0, 1000, 1000));
    block->SetStart(0);
    block->SetEnd(1000);
    for (int32_t e : {1, 2}) {
        auto s = StartDetached({block.Get()}, 0, RKRect(0, 0, 100, 100), 1, e);
        EXPECT_FALSE(s->Update(10));
        s->End();
    }
}

TEST_F(TransitionModel, RampsMatchTheModel)
{
    std::vector<std::string> commands;
    std::vector<int32_t> got;
    for (int32_t curve : {-1, 0, 1, 5})
        for (int32_t span : {1, 7, 1000})
            for (int32_t t = 0; t <= span; t += std::max(1, span / 9))
                for (auto [from, to] : {std::pair{256, 0}, {0, 255}, {-40, 900}}) {
                    got.push_back(RKSimpleTransitionBlock::Ramp(from, to, t, span, curve));
                    commands.push_back("ramp " + std::to_string(from) + " " + std::to_string(to) + " " +
                                       std::to_string(t) + " " + std::to_string(span) + " " + std::to_string(curve));
                }
    auto answers = RunTransitionModel(commands);
    if (answers.empty())
        GTEST_SKIP() << "no python3 model";
    ASSERT_EQ(answers.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(std::to_string(got[i]), answers[i]) << commands[i];
    EXPECT_EQ(RKSimpleTransitionBlock::Ramp(0, 1000, 500, 1000, 1), 250);
    EXPECT_EQ(RKSimpleTransitionBlock::Ramp(0, 1000, 500, 1000, -1), 707);
}

TEST_F(TransitionModel, BlockOrdersMatchTheModelAndVisitEveryCellOnce)
{
    std::vector<std::string> commands, got;
    RKSRand(7);
    for (int32_t pattern = 0; pattern <= 10; ++pattern)
        for (int32_t columns = 1; columns <= 16; columns += (columns < 6 ? 1 : 5))
            for (int32_t rows = 1; rows <= 16; rows += (rows < 6 ? 1 : 5)) {
                RKInterfacePtr<RKBlockTransitionBlock> block;
                block.Attach(new RKBlockTransitionBlock);
                block->SetArea(RKRect(0, 0, 1000, 1000));
                block->SetStart(0);
                block->SetEnd(1000);
                block->SetGrid(columns, rows);
                block->SetPattern(&pattern);
                auto s = StartDetached({block.Get()}, 1000, RKRect(0, 0, 160, 160));
                s->Update(0);
                s->Update(1000);
                const auto& order = block->GetSwitchOrder();
                std::set<int32_t> cells(order.begin(), order.end());
                EXPECT_EQ(int32_t(order.size()), columns * rows) << pattern << " " << columns << "x" << rows;
                EXPECT_EQ(cells.size(), order.size()) << pattern << " " << columns << "x" << rows;
                if (pattern < 10) {
                    got.push_back(OrderOf(block.Get(), columns));
                    commands.push_back("order " + std::to_string(columns) + " " + std::to_string(rows) + " " +
                                       std::to_string(pattern));
                }
                s->End();
            }
    auto answers = RunTransitionModel(commands);
    if (answers.empty())
        GTEST_SKIP() << "no python3 model";
    ASSERT_EQ(answers.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], answers[i]) << commands[i];
}

TEST_F(TransitionModel, BlockOrdersOfTheWorkedGrids)
{
    struct Row {
        int32_t columns, rows, pattern;
        const char* order;
    } rows[] = {
        {4, 3, 0, "3,0 2,0 1,0 0,0 0,1 1,1 2,1 3,1 3,2 2,2 1,2 0,2"},
        {4, 3, 7, "0,0 0,1 1,0 2,0 1,1 0,2 1,2 2,1 3,0 3,1 2,2 3,2"},
        {4, 4, 8, "0,0 0,1 0,2 0,3 1,3 2,3 3,3 3,2 3,1 3,0 2,0 1,0 1,1 1,2 2,2 2,1"},
        {4, 4, 9, "2,1 2,2 1,2 1,1 1,0 2,0 3,0 3,1 3,2 3,3 2,3 1,3 0,3 0,2 0,1 0,0"},
        {5, 3, 9, "3,1 2,1 1,1 1,0 2,0 3,0 4,0 4,1 4,2 3,2 2,2 1,2 0,2 0,1 0,0"},
        {4, 1, 8, "0,0 1,0 2,0 3,0"},
        // An unknown order switches only the top-left cell.
        {3, 3, 42, "0,0"},
    };
    for (const Row& r : rows) {
        RKInterfacePtr<RKBlockTransitionBlock> block;
        block.Attach(new RKBlockTransitionBlock);
        block->SetArea(RKRect(0, 0, 1000, 1000));
        block->SetStart(0);
        block->SetEnd(1000);
        block->SetGrid(r.columns, r.rows);
        block->SetPattern(&r.pattern);
        auto s = StartDetached({block.Get()}, 1000, RKRect(0, 0, 100, 100));
        s->Update(0);
        s->Update(500);
        EXPECT_EQ(block->GetRevealedCount(), r.columns * r.rows / 2) << r.pattern;
        s->Update(1000);
        EXPECT_EQ(OrderOf(block.Get(), r.columns), r.order) << r.columns << "x" << r.rows << " " << r.pattern;
        s->End();
    }
}

TEST_F(TransitionModel, BlockGridsTileTheAreaAndBadGridsSwitchNothing)
{
    RKInterfacePtr<RKBlockTransitionBlock> block;
    block.Attach(new RKBlockTransitionBlock);
    block->SetArea(RKRect(0, 0, 1000, 1000));
    block->SetStart(0);
    block->SetEnd(1000);
    block->SetGrid(7, 3);
    auto s = StartDetached({block.Get()}, 1000, RKRect(10, 20, 111, 70));
    int64_t area = 0;
    for (int32_t i = 0; i < block->GetCellCount(); ++i) {
        const RKRect& c = block->GetCellRect(i);
        EXPECT_LE(std::abs(c.Width() - 101 / 7), 1);
        area += int64_t(c.Width()) * c.Height();
    }
    EXPECT_EQ(area, 101 * 50);
    s->End();
    for (auto [c, r] : {std::pair{0, 5}, {-3, 4}, {1 << 11, 1 << 11}}) {
        block->SetGrid(c, r);
        auto t = StartDetached({block.Get()}, 1000, RKRect(0, 0, 100, 100));
        t->Update(0);
        t->Update(2000);
        EXPECT_EQ(block->GetRevealedCount(), 0);
        t->End();
    }
    // A zero span shows the end state at once and ends at the next step.
    block->SetGrid(2, 2);
    block->SetStart(500);
    block->SetEnd(500);
    auto z = StartDetached({block.Get()}, 1000, RKRect(0, 0, 100, 100));
    z->Update(0);
    z->Update(600);
    EXPECT_EQ(block->GetRevealedCount(), 4);
    EXPECT_FALSE(block->IsFinished());
    z->Update(700);
    EXPECT_TRUE(block->IsFinished());
    z->End();
}
