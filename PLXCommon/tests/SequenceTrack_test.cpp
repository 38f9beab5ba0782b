// Timed action tracks of sequence objects: the run through GetNextTime and
// Advance with actions that finish at once or later, stop requests, the
// stored record (hand-made bytes: a short count, missing and surplus
// actions, an unreadable one), durations, and the editing operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFieldWriter.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXTestWrittenFile.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

namespace SequenceTrackTest {

// An action that lasts its duration; a nonzero one keeps running until the
// test finishes it. Its record holds the duration.
class TimedEntry : public PLXActionListEntry {
public:
    static constexpr int16_t kClassId = 231;
    explicit TimedEntry(int32_t n, int32_t ms = 0) : PLXActionListEntry(PLXObjectCode(3, kClassId, 0)), id(n), duration(ms) {}
    bool Equals(PLXActionListEntry* other) override { return other == this; }
    PLXActionListEntry* Clone() override { return new TimedEntry(id, duration); }
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override { ++remapped; }
    int32_t GetDuration(PLXRecursiveObjectContainer*, int32_t&) override { return duration; }
    int32_t Attach(PLXActionHost*) override { return ++attached; }
    void Detach(PLXActionHost*) override { ++detached; }
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t) override
    {
        Log().push_back(id);
        if (duration == 0)
            return 1;
        if (callback)
            callback->AddRef();
        if (held)
            held->Release();
        held = callback;
        if (reportInside)
            Finish();
        return 0;
    }
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        scope.OpenObjectChunk(GetObjectCode(), 4);
        id = PLXFieldReader::I32(file);
        duration = PLXFieldReader::I32(file);
    }
    void Finish(int32_t result = 1)
    {
        PLXActionNotifyCallback* c = held;
        held = nullptr;
        if (c) {
            c->Notify(result);
            c->Release();
        }
    }
    ~TimedEntry() override
    {
        if (held)
            held->Release();
    }
    static std::vector<int32_t>& Log()
    {
        static std::vector<int32_t> log;
        return log;
    }

    int32_t id;
    int32_t duration;
    bool reportInside = false;
    int attached = 0, detached = 0, remapped = 0;
    PLXActionNotifyCallback* held = nullptr;
};

PLXCodedObject* MakeTimedEntry(uint32_t, uint32_t)
{
    return new TimedEntry(0);
}
PLXClassRegistration regTimedEntry(3, TimedEntry::kClassId, &MakeTimedEntry);


TimedEntry* Add(PLXSequenceTrack& track, int32_t id, int32_t time, int32_t ms = 0)
{
    auto* e = new TimedEntry(id, ms);
    // Added first, then counted: the answer is the count after the add.
    const int32_t answer = track.AddAction(e, time, nullptr, true, false);
    EXPECT_EQ(answer, track.GetEntryCount());
    e->Release();
    return e;
}

std::vector<int32_t> Times(const PLXSequenceTrack& t)
{
    std::vector<int32_t> out;
    for (const auto& e : t.GetEntries())
        out.push_back(e.time);
    return out;
}

} // namespace SequenceTrackTest

using SequenceTrackTest::TimedEntry;

TEST(SequenceTrack, RunsItsEntriesInOrderAndWaitsForThoseThatKeepRunning)
{
    PLXTestApp app;
    PLXTestActive owner(7u);
    PLXSequenceTrack* track = new PLXSequenceTrack(&owner);
    SequenceTrackTest::Add(*track, 1, 0, 250);
    SequenceTrackTest::Add(*track, 2, 500);
    TimedEntry* third = SequenceTrackTest::Add(*track, 3, 500, 100);
    TimedEntry::Log().clear();
    EXPECT_FALSE(track->IsRunning());
    int32_t t = -9;
    EXPECT_FALSE(track->GetNextTime(&t));
    track->Start();

    ASSERT_TRUE(track->GetNextTime(&t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(track->Advance());
    EXPECT_EQ(track->GetState(), PLXSequenceTrack::kWaiting);
    // While waiting: true without a time, and nothing more runs; no stop.
    t = -9;
    EXPECT_TRUE(track->GetNextTime(&t));
    EXPECT_EQ(t, -9);
    EXPECT_TRUE(track->Advance());
    EXPECT_FALSE(track->Stop());
    EXPECT_EQ(TimedEntry::Log(), std::vector<int32_t>{1});
    // The completion wakes the owner.
    const int32_t before = app.GetUpdateTargetRegistry()->GetRegisteredCount();
    auto* first = static_cast<TimedEntry*>(track->GetEntries().front().action);
    first->Finish();
    EXPECT_EQ(track->GetState(), PLXSequenceTrack::kRunning);
    EXPECT_EQ(app.GetUpdateTargetRegistry()->GetRegisteredCount(), before + 1);

    ASSERT_TRUE(track->GetNextTime(&t));
    EXPECT_EQ(t, 500);
    EXPECT_TRUE(track->Advance());
    ASSERT_TRUE(track->GetNextTime(&t));
    EXPECT_EQ(t, 500);
    // The last one reports inside its run: the track does not wait, and stops.
    third->reportInside = true;
    EXPECT_FALSE(track->Advance());
    EXPECT_FALSE(track->IsRunning());
    EXPECT_EQ(TimedEntry::Log(), (std::vector<int32_t>{1, 2, 3}));
    // A late report does not revive a stopped track.
    track->Notify(1);
    EXPECT_FALSE(track->IsRunning());
    owner.SetUpdating(false, 0);
    track->Release();
}

TEST(SequenceTrack, AStopRequestWaitsForTheRunningActionAndDetachStopsAtOnce)
{
    PLXTestApp app;
    PLXSequenceTrack track;
    TimedEntry* a = SequenceTrackTest::Add(track, 1, 0, 10);
    SequenceTrackTest::Add(track, 2, 20);
    track.Start();
    EXPECT_TRUE(track.Advance());
    track.RequestStop();
    int32_t t = 0;
    EXPECT_TRUE(track.GetNextTime(&t));
    // Without an owner the completion wakes nobody but the track.
    a->Finish(2);
    EXPECT_TRUE(track.IsRunning());
    EXPECT_FALSE(track.GetNextTime(&t));
    EXPECT_FALSE(track.IsRunning());
    // A new start clears the request.
    track.Start();
    EXPECT_TRUE(track.GetNextTime(&t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(track.Advance());
    EXPECT_TRUE(track.AttachActions(nullptr));
    track.DetachActions(nullptr);
    EXPECT_FALSE(track.IsRunning());
    EXPECT_EQ(a->attached, 1);
    EXPECT_EQ(a->detached, 1);
    PLXObjectCodeRemap remap;
    track.RemapObjectCodes(remap);
    EXPECT_EQ(a->remapped, 1);
    // Disabled actions count as finished.
    a->SetState(2);
    track.Start();
    TimedEntry::Log().clear();
    EXPECT_TRUE(track.Advance());
    EXPECT_EQ(track.GetState(), PLXSequenceTrack::kRunning);
    EXPECT_TRUE(TimedEntry::Log().empty());
}

TEST(SequenceTrack, StoredRecordGivesTheActionsToTheEntriesInOrder)
{
    PLXTestApp app;
    uint8_t key[8];
    PLXObjectCode(3, 64, 0).ToBytes(key);
    auto writeAction = [](RKCompiledFile& f, int32_t id, bool full, int32_t ms) {
        uint8_t k[8];
        PLXObjectCode(3, TimedEntry::kClassId, 0).ToBytes(k);
        f.OpenFolder(k, 4, true, false, false);
        PLXFieldWriter::U32(f, uint32_t(id));
        if (full)
            PLXFieldWriter::U32(f, uint32_t(ms));
        f.CloseFolder();
    };
    PLXTestContainer c(0x5000110, [&](RKCompiledFile& f) {
        // Three entries, four actions; the second action has no duration.
        f.OpenFolder("FOUR", 4, true, false, false);
        f.OpenFolder(key, 4, true, false, false);
        PLXFieldWriter::U16(f, 3);
        for (uint32_t t : {100u, 300u, 900u})
            PLXFieldWriter::U32(f, t);
        writeAction(f, 11, true, 1000);
        writeAction(f, 12, false, 0);
        writeAction(f, 13, true, 50);
        writeAction(f, 14, true, 70);
        writeAction(f, 15, true, 80);
        f.CloseFolder();
        f.CloseFolder();
        // Two entries, one action: the second entry is left without.
        f.OpenFolder("LACK", 4, true, false, false);
        f.OpenFolder(key, 4, true, false, false);
        PLXFieldWriter::U16(f, 2);
        PLXFieldWriter::U32(f, 100);
        PLXFieldWriter::U32(f, 300);
        writeAction(f, 21, true, 1000);
        f.CloseFolder();
        f.CloseFolder();
        // A negative count: nothing more is read.
        f.OpenFolder("NEG_", 4, true, false, false);
        f.OpenFolder(key, 4, true, false, false);
        PLXFieldWriter::U16(f, uint16_t(-3));
        PLXFieldWriter::U32(f, 5);
        f.CloseFolder();
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    RKCompiledFile& f = c.File();

    auto open = [&](const char* name) {
        try {
            f.OpenFolder(name, 4, false, false, true);
        } catch (const RKFileException& x) {
            ADD_FAILURE() << name << " " << x.GetName() << " " << x.GetDetail();
            throw;
        }
    };
    PLXSequenceTrack track;
    f.OpenFolder("FOUR", 4, false, false, true);
    track.Read(f);
    f.CloseFolder();
    EXPECT_EQ(track.GetUnreadableCount(), 1);
    EXPECT_EQ(SequenceTrackTest::Times(track), (std::vector<int32_t>{100, 300, 900}));
    std::vector<uint32_t> ids;
    for (const auto& e : track.GetEntries())
        ids.push_back(e.action ? uint32_t(static_cast<TimedEntry*>(e.action)->id) : 0);
    // 12 was unreadable; 15 replaced 14 on the last entry.
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 13, 15}));
    EXPECT_EQ(track.GetDuration(), 980);
    // A copy has the entries, the ids and the owner, and is stopped.
    track.Start();
    PLXSequenceTrack* copy = track.Clone();
    EXPECT_FALSE(copy->IsRunning());
    EXPECT_EQ(SequenceTrackTest::Times(*copy), SequenceTrackTest::Times(track));
    EXPECT_NE(copy->GetEntries().front().action, track.GetEntries().front().action);
    EXPECT_EQ(copy->GetEntries().back().id, track.GetEntries().back().id);
    copy->Release();
    track.Stop();
    // Reading again replaces what was there; the ids keep counting.
    open("LACK");
    track.Read(f);
    f.CloseFolder();
    ASSERT_EQ(track.GetEntryCount(), 2);
    EXPECT_EQ(track.GetEntries().front().id, 4);
    EXPECT_EQ(track.GetEntries().back().action, nullptr);
    EXPECT_EQ(track.GetDuration(), 300);
    // The entry without an action is passed over.
    track.Start();
    TimedEntry::Log().clear();
    EXPECT_TRUE(track.Advance());
    EXPECT_TRUE(track.GetEntries().front().action != nullptr);
    static_cast<TimedEntry*>(track.GetEntries().front().action)->Finish();
    EXPECT_FALSE(track.Advance());

    open("NEG_");
    track.Read(f);
    f.CloseFolder();
    EXPECT_EQ(track.GetEntryCount(), 0);
    EXPECT_EQ(track.GetDuration(), 0);

}

TEST(SequenceTrack, DurationsAndEditing)
{
    PLXTestApp app;
    PLXSequenceTrack track;
    EXPECT_EQ(track.GetDuration(), 0);
    SequenceTrackTest::Add(track, 1, 100, 1000);
    TimedEntry* second = SequenceTrackTest::Add(track, 2, 300, 50);
    EXPECT_EQ(track.GetDuration(), 350);
    static_cast<TimedEntry*>(track.GetEntries().front().action)->duration = 150;

    // Overlap lookups: [100, 250] and [300, 350].
    struct {
        int32_t time, length;
        int32_t found; // time of the entry answered, -1 none
    } finds[] = {{100, 0, 100}, {200, 0, 100}, {250, 0, 100}, {251, 0, -1}, {320, 0, 300},
                 {260, 40, 300}, {251, 48, -1}, {50, 60, 100}, {0, 10, -1}, {360, 0, -1}};
    for (const auto& q : finds) {
        auto* e = track.FindOverlap(q.time, q.length);
        EXPECT_EQ(e ? e->time : -1, q.found) << q.time << "+" << q.length;
    }
    struct {
        int32_t time, length;
        bool overlaps;
    } spans[] = {{250, 50, false}, {249, 10, true}, {0, 100, false}, {0, 101, true}, {200, 0, true}, {2000, 5, false}};
    for (const auto& q : spans)
        EXPECT_EQ(track.Overlaps(q.time, q.length, nullptr), q.overlaps) << q.time << "+" << q.length;

    // Adding inside an entry fails, replaces when allowed, or ripples.
    auto* inside = new TimedEntry(3, 10);
    EXPECT_EQ(track.AddAction(inside, 200, nullptr, false, false), -1);
    // Rippled: placed at the end of [100, 250] and pushing the next one on.
    const int32_t id = track.AddAction(inside, 200, nullptr, false, true);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(SequenceTrackTest::Times(track), (std::vector<int32_t>{100, 250, 300}));
    EXPECT_EQ(track.GetEntryId(inside), 3);
    EXPECT_EQ(track.FindEntry(3)->action, inside);
    EXPECT_EQ(track.GetEntryId(second), 2);
    EXPECT_EQ(track.FindEntry(2)->time, 300);
    auto* more = new TimedEntry(5, 100);
    EXPECT_EQ(track.AddAction(more, 255, nullptr, false, true), 4);
    more->Release();
    EXPECT_EQ(SequenceTrackTest::Times(track), (std::vector<int32_t>{100, 250, 260, 360}));
    EXPECT_TRUE(track.RemoveEntry(4));
    EXPECT_TRUE(track.RemoveAction(inside));
    EXPECT_FALSE(track.RemoveAction(inside));
    inside->Release();
    EXPECT_TRUE(track.RemoveEntry(2));
    EXPECT_FALSE(track.RemoveEntry(2));
    EXPECT_EQ(track.GetEntryCount(), 1);
    // Not while running.
    track.Start();
    auto* late = new TimedEntry(4);
    EXPECT_EQ(track.AddAction(late, 5000, nullptr, true, false), -1);
    EXPECT_FALSE(track.RemoveEntry(1));
    late->Release();
}

TEST(SequenceTrack, WriterMadeTracksFollowOneAnother)
{
    PLXTestApp app;
    PLXTestWrittenFile made(R"(container compressed version 0x5000110
folder 0
  entry "SEQ_"
    track
      time 100
      time 300
      anyaction 3/231/0
        data i32 31 i32 1000
      anyaction 3/231/0
        data i32 32 i32 50
    track
      time 0
      anyaction 3/231/0
        data i32 33 i32 0
)");
    ASSERT_TRUE(made.IsReady());
    RKCompiledFile& f = made.File();
    f.OpenFolder("SEQ_", 4, false, false, true);
    PLXSequenceTrack first, second;
    first.Read(f);
    second.Read(f);
    f.CloseFolder();
    EXPECT_EQ(SequenceTrackTest::Times(first), (std::vector<int32_t>{100, 300}));
    EXPECT_EQ(first.GetDuration(), 350);
    ASSERT_EQ(second.GetEntryCount(), 1);
    EXPECT_EQ(static_cast<TimedEntry*>(second.GetEntries().front().action)->id, 33);
}
