// Sequence objects: tracks of timed test entries run against one clock by
// the update registry; repeats, ties, stops while an entry runs, the
// requests, the duration query and the stored record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Objects/PLXPlayerSequence.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestSupport.h"

namespace SequenceTest {

class SequenceTest : public ::testing::Test {
protected:
    // A track of entries at the times; the entries log their numbers.
    PLXSequenceTrack* AddTrack(const std::vector<std::pair<int32_t, int32_t>>& entries)
    {
        auto* track = new PLXSequenceTrack(nullptr);
        for (auto [id, time] : entries) {
            auto* e = new PLXTestEntry(id);
            e->log = &log;
            track->AddAction(e, time, nullptr, true, false);
            e->Release(); // the track holds its own
        }
        sequence.GetKindProperties()->GetTracks().push_back(track);
        return track;
    }
    PLXTestEntry* Entry(int32_t id)
    {
        for (PLXSequenceTrack* t : sequence.GetKindProperties()->GetTracks())
            for (auto& e : t->GetEntries())
                if (auto* te = dynamic_cast<PLXTestEntry*>(e.action); te && te->GetUniqueNumber() == uint32_t(id))
                    return te;
        return nullptr;
    }
    // Update passes at each time; the log after each.
    std::vector<std::vector<int32_t>> Run(const std::vector<uint32_t>& times)
    {
        std::vector<std::vector<int32_t>> out;
        for (uint32_t t : times) {
            app.Pass(t);
            out.push_back(std::exchange(log, {}));
        }
        return out;
    }
    void SetUp() override { sequence.GetKindProperties()->repeatCount = 0; }

    PLXTestApp app;
    PLXPlayerSequence sequence{PLXObjectCode(0, 12, 3)};
    std::vector<int32_t> log;
};

using Log = std::vector<std::vector<int32_t>>;

TEST_F(SequenceTest, EntriesFireOnceTheirTimeHasPassedInTrackOrderOnTies)
{
    AddTrack({{1, 0}, {2, 100}, {3, 250}});
    AddTrack({{4, 100}, {5, 200}});
    sequence.StartSequence(true);
    // t = 0 fires on the second update; 100 and 100: the first track first.
    EXPECT_EQ(Run({1000, 1001, 1100, 1101, 1200, 1201, 1250, 1251, 1300}),
              (Log{{}, {1}, {}, {2, 4}, {}, {5}, {}, {3}, {}}));
    EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
}

TEST_F(SequenceTest, RepeatCounts)
{
    AddTrack({{1, 10}});
    const struct {
        int16_t repeat;
        size_t plays;
        bool running;
    } cases[] = {{0, 1, false}, {1, 2, false}, {2, 3, false}, {-1, 6, true}};
    uint32_t t = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        sequence.GetKindProperties()->repeatCount = c.repeat;
        sequence.StartSequence(true);
        size_t plays = 0;
        for (int i = 0; i < 30; ++i) {
            app.Pass(t += 6);
            plays += log.size();
            log.clear();
            if (plays == 6)
                break;
        }
        EXPECT_EQ(plays, c.plays);
        EXPECT_EQ(sequence.GetState() == PLXSequence::kRunning, c.running);
        sequence.StopSequence();
        app.Pass(t += 6);
        app.Pass(t += 6);
        EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
        log.clear();
    }
}

TEST_F(SequenceTest, AStopWhileATrackWaitsEndsWhenItsActionCompletes)
{
    AddTrack({{1, 10}, {2, 20}});
    AddTrack({{3, 10}, {4, 500}});
    Entry(1)->answer = 0; // keeps running
    sequence.StartSequence(true);
    EXPECT_EQ(Run({1000, 1011, 1030}), (Log{{}, {1, 3}, {}}));
    sequence.StopSequence();
    sequence.StartSequence(true); // running: nothing happens
    EXPECT_EQ(Run({1040, 1600}), (Log{{}, {}}));
    EXPECT_EQ(sequence.GetState(), PLXSequence::kRunning);
    EXPECT_EQ(sequence.GetRunningTrackCount(), 1u);
    Entry(1)->Finish(1);
    EXPECT_EQ(Run({1601, 1602}), (Log{{}, {}}));
    EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
    EXPECT_EQ(sequence.GetRunningTrackCount(), 0u);
}

TEST_F(SequenceTest, RequestsAndDurations)
{
    AddTrack({{1, 500}, {2, 2000}});
    AddTrack({{3, 1500}});
    const struct {
        int16_t repeat;
        int32_t kindIn, duration, kindOut;
    } cases[] = {{2, 1, 6000, 1}, {0, 1, 2000, 1}, {-1, 1, 0, 3}, {-1, 1, 0, 3}, {2, 4, 0, 4}, {2, 7, 0, 1}};
    PLXObjectAction ask;
    for (const auto& c : cases) {
        sequence.GetKindProperties()->repeatCount = c.repeat;
        int32_t kind = c.kindIn;
        EXPECT_EQ(sequence.GetActionDuration(&ask, kind), c.duration) << c.repeat << "/" << c.kindIn;
        EXPECT_EQ(kind, c.kindOut);
    }
    ask.SetTarget(sequence.GetObjectCode());
    int32_t kind = 9;
    EXPECT_EQ(sequence.GetActionDuration(&ask, kind), 0);
    EXPECT_EQ(kind, 4);
    // 1201 and 1202 are handled and change nothing; 1200 starts; 1203 stops.
    for (int32_t code : {1201, 1202}) {
        ask.SetActionCode(code);
        EXPECT_EQ(sequence.ReceiveAction(&ask, nullptr), 1);
        EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
    }
    ask.SetActionCode(1200);
    EXPECT_EQ(sequence.ReceiveAction(&ask, nullptr), 1);
    EXPECT_EQ(sequence.GetState(), PLXSequence::kRunning);
    ask.SetActionCode(1203);
    EXPECT_EQ(sequence.ReceiveAction(&ask, nullptr), 1);
    EXPECT_TRUE(sequence.IsStopRequested());
    app.Pass(1000);
    EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
    EXPECT_TRUE(log.empty());
    ask.SetActionCode(1204);
    EXPECT_EQ(sequence.ReceiveAction(&ask, nullptr), 0);
}

TEST_F(SequenceTest, TracksWithoutEntriesEndAtTheFirstUpdate)
{
    AddTrack({});
    sequence.StartSequence(true);
    EXPECT_EQ(sequence.GetRunningTrackCount(), 0u);
    app.Pass(1000);
    EXPECT_EQ(sequence.GetState(), PLXSequence::kStopped);
}

TEST_F(SequenceTest, ACopyStartsStoppedWithCopiesOfTheTracks)
{
    AddTrack({{1, 10}});
    sequence.StartSequence(true);
    std::unique_ptr<PLXObject> copy(sequence.Clone());
    auto* s = dynamic_cast<PLXPlayerSequence*>(copy.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetState(), PLXSequence::kStopped);
    ASSERT_EQ(s->GetKindProperties()->GetTracks().size(), 1u);
    EXPECT_NE(s->GetKindProperties()->GetTracks()[0], sequence.GetKindProperties()->GetTracks()[0]);
    EXPECT_EQ(s->GetKindProperties()->GetTracks()[0]->GetOwner(), s);
}

} // namespace SequenceTest
