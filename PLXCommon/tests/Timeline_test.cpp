// The score of movie objects: lookups on the worked frames, the stored
// records (hand-made bytes and a write/read round trip, a damaged record
// keeping what came before), the editing operations and deep copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Animation/PLXTimeline.h"
#include "PLXCommon/Files/PLXFieldWriter.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXTestWrittenFile.h"

namespace TimelineTest {

using TimelinePlacementRef = RKInterfacePtr<PLXTimelinePlacement>;
using TimelineInstanceRef = RKInterfacePtr<PLXTimelineObjectInstance>;

TimelinePlacementRef MakeTimelinePlacement(int32_t frame, int32_t kind = PLXTimelinePlacement::kShown)
{
    TimelinePlacementRef p;
    p.Attach(new PLXTimelinePlacement);
    p->SetFrame(frame);
    p->SetKind(kind);
    return p;
}

TimelineInstanceRef MakeTimelineInstance(const std::vector<int32_t>& frames, const PLXObjectCode& code = PLXObjectCode(2, 5, 77))
{
    TimelineInstanceRef i;
    i.Attach(new PLXTimelineObjectInstance);
    i->SetObjectCode(code);
    for (int32_t f : frames)
        i->InsertPlacement(MakeTimelinePlacement(f).Get(), -1);
    return i;
}

std::vector<int32_t> TimelineFrames(const PLXTimelineObjectInstance& i)
{
    std::vector<int32_t> out;
    for (int32_t n = 0; n < i.GetPlacementCount(); ++n)
        out.push_back(i.GetPlacementAt(n)->GetFrame());
    return out;
}

// An instance reference held by the test: cleared before it is dropped.
struct HeldTimelineInstance {
    TimelineInstanceRef ref;
    ~HeldTimelineInstance()
    {
        if (ref)
            ref->ClearPlacements();
    }
    PLXTimelineObjectInstance* operator->() const { return ref.Get(); }
};

} // namespace TimelineTest

using TimelineTest::HeldTimelineInstance;
using TimelineTest::MakeTimelineInstance;
using TimelineTest::MakeTimelinePlacement;
using TimelineTest::TimelineFrames;
using TimelineTest::TimelineInstanceRef;
using TimelineTest::TimelinePlacementRef;

TEST(Timeline, LookupsOnTheWorkedFrames)
{
    HeldTimelineInstance i{MakeTimelineInstance({0, 10, 20})};
    const struct {
        int32_t frame, index;
        bool exact;
    } cases[] = {{-1, -1, false}, {0, 0, true}, {9, 0, false}, {10, 1, true}, {15, 1, false},
                 {19, 1, false},  {20, 2, true}, {5000, 2, false}, {INT32_MIN, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(i->FindPlacementIndex(c.frame), c.index) << c.frame;
        TimelinePlacementRef at = i->GetPlacementAtFrame(c.frame);
        EXPECT_EQ(at.IsValid(), c.exact) << c.frame;
        int32_t index = 99;
        TimelinePlacementRef before = i->FindPlacementAtOrBefore(c.frame, &index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(before.IsValid(), c.index >= 0);
    }
    EXPECT_FALSE(i->GetPlacementAt(-1));
    EXPECT_FALSE(i->GetPlacementAt(3));
    EXPECT_EQ(i->GetFirstFrame(), 0);
    EXPECT_EQ(i->GetLastFrame(), 20);
    EXPECT_EQ(i->GetPlacementAt(1)->GetOwner(), i.ref.Get());

    PLXTimeline t;
    EXPECT_EQ(t.GetFrameCount(), 0);
    t.AddObject(MakeTimelineInstance({}, PLXObjectCode(2, 5, 1)).Get());
    EXPECT_EQ(t.GetFrameCount(), 0);
    EXPECT_EQ(MakeTimelineInstance({}, PLXObjectCode(2, 5, 1))->GetFirstFrame(), -1);
    t.AddObject(MakeTimelineInstance({3, 99}, PLXObjectCode(2, 5, 2)).Get());
    t.AddObject(MakeTimelineInstance({40}, PLXObjectCode(2, 5, 3)).Get());
    EXPECT_EQ(t.GetFrameCount(), 100);
    EXPECT_EQ(t.GetObjectCount(), 3);
    EXPECT_EQ(t.IndexOf(t.FindObject(PLXObjectCode(2, 5, 3)).Get()), 2);
    EXPECT_FALSE(t.FindObject(PLXObjectCode(2, 5, 9)));
    EXPECT_EQ(t.IndexOf(nullptr), -1);
    // Outside the count there is nothing, on either side.
    EXPECT_FALSE(t.GetObjectAt(3));
    EXPECT_FALSE(t.GetObjectAt(-1));
    HeldTimelineInstance removed{t.RemoveObject(PLXObjectCode(2, 5, 2))};
    ASSERT_TRUE(removed.ref);
    EXPECT_EQ(removed->GetLastFrame(), 99);
    EXPECT_EQ(t.GetFrameCount(), 41);
    EXPECT_FALSE(t.RemoveObject(PLXObjectCode(2, 5, 2)));
}

TEST(Timeline, SerialNumbersCountUpAndTravelWithReplacements)
{
    TimelinePlacementRef a = MakeTimelinePlacement(0), b = MakeTimelinePlacement(0);
    EXPECT_GE(a->GetSerialNumber(), 10);
    EXPECT_EQ(b->GetSerialNumber(), a->GetSerialNumber() + 1);
    PLXTimelinePlacement copy(*a.Get());
    EXPECT_EQ(copy.GetSerialNumber(), a->GetSerialNumber());
    copy.Assign(*b.Get());
    EXPECT_EQ(copy.GetSerialNumber(), a->GetSerialNumber());
    copy.NewSerialNumber();
    EXPECT_EQ(copy.GetSerialNumber(), b->GetSerialNumber() + 1);

    HeldTimelineInstance i{MakeTimelineInstance({0, 10, 20})};
    const int32_t old = i->GetPlacementAt(1)->GetSerialNumber();
    TimelinePlacementRef fresh = MakeTimelinePlacement(10, PLXTimelinePlacement::kHidden);
    TimelinePlacementRef replaced = i->SetPlacement(fresh.Get());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->GetSerialNumber(), -1);
    EXPECT_EQ(replaced->GetOwner(), nullptr);
    EXPECT_EQ(fresh->GetSerialNumber(), old);
    EXPECT_EQ(fresh->GetOwner(), i.ref.Get());
    EXPECT_EQ(i->GetPlacementAt(1).Get(), fresh.Get());
    // A new frame is inserted in order; nothing is replaced.
    EXPECT_FALSE(i->SetPlacement(MakeTimelinePlacement(15).Get()));
    EXPECT_FALSE(i->SetPlacement(MakeTimelinePlacement(-4).Get()));
    EXPECT_EQ(TimelineFrames(*i.ref.Get()), (std::vector<int32_t>{-4, 0, 10, 15, 20}));
}

TEST(Timeline, EditingOperations)
{
    struct Case {
        const char* name;
        void (*edit)(PLXTimelineObjectInstance&);
        std::vector<int32_t> frames;
    } cases[] = {
        {"shift", [](PLXTimelineObjectInstance& i) { i.ShiftPlacements(10, 5); }, {0, 10, 25, 35}},
        {"shift saturates", [](PLXTimelineObjectInstance& i) { i.ShiftPlacements(0, INT32_MAX); },
         {0, INT32_MAX, INT32_MAX, INT32_MAX}},
        {"delete frames", [](PLXTimelineObjectInstance& i) { i.DeleteFrames(0, 20); }, {0, 0, 10}},
        {"delete between", [](PLXTimelineObjectInstance& i) { i.DeleteFrames(5, 6); }, {0, 14, 24}},
        {"move", [](PLXTimelineObjectInstance& i) { EXPECT_TRUE(i.MovePlacement(10, 5)); }, {0, 15, 20, 30}},
        {"move onto the next", [](PLXTimelineObjectInstance& i) { EXPECT_TRUE(i.MovePlacement(10, 10)); },
         {0, 20, 20, 30}},
        {"move past the next", [](PLXTimelineObjectInstance& i) { EXPECT_FALSE(i.MovePlacement(10, 11)); },
         {0, 10, 20, 30}},
        {"move onto the previous", [](PLXTimelineObjectInstance& i) { EXPECT_FALSE(i.MovePlacement(10, -10)); },
         {0, 10, 20, 30}},
        {"move nothing", [](PLXTimelineObjectInstance& i) { EXPECT_FALSE(i.MovePlacement(11, 1)); },
         {0, 10, 20, 30}},
        {"remove at", [](PLXTimelineObjectInstance& i) { EXPECT_EQ(i.RemovePlacementAt(1)->GetFrame(), 10); },
         {0, 20, 30}},
        {"remove outside", [](PLXTimelineObjectInstance& i) { EXPECT_FALSE(i.RemovePlacementAt(4)); },
         {0, 10, 20, 30}},
        {"remove at frame", [](PLXTimelineObjectInstance& i) { EXPECT_TRUE(i.RemovePlacementAtFrame(20)); },
         {0, 10, 30}},
        {"remove at a free frame", [](PLXTimelineObjectInstance& i) { EXPECT_FALSE(i.RemovePlacementAtFrame(21)); },
         {0, 10, 20, 30}},
        {"insert after equals", [](PLXTimelineObjectInstance& i) { i.InsertPlacement(MakeTimelinePlacement(10).Get(), -1); },
         {0, 10, 10, 20, 30}},
        {"insert at index", [](PLXTimelineObjectInstance& i) { i.InsertPlacement(MakeTimelinePlacement(99).Get(), 0); },
         {99, 0, 10, 20, 30}},
        {"replace at", [](PLXTimelineObjectInstance& i) { EXPECT_EQ(i.ReplacePlacementAt(MakeTimelinePlacement(12).Get(), 1)->GetFrame(), 10); },
         {0, 12, 20, 30}},
        {"clear", [](PLXTimelineObjectInstance& i) { i.ClearPlacements(); }, {}},
    };
    for (const Case& c : cases) {
        HeldTimelineInstance i{MakeTimelineInstance({0, 10, 20, 30})};
        c.edit(*i.ref.Get());
        EXPECT_EQ(TimelineFrames(*i.ref.Get()), c.frames) << c.name;
    }

    // Hides without a show since the previous hide go.
    HeldTimelineInstance hides{MakeTimelineInstance({})};
    const int32_t kinds[] = {1, 0, 1, 1, 0, 7, 1};
    for (int32_t n = 0; n < 7; ++n)
        hides->InsertPlacement(MakeTimelinePlacement(n, kinds[n]).Get(), -1);
    hides->RemoveUnmatchedHides();
    std::vector<int32_t> kept;
    for (int32_t n = 0; n < hides->GetPlacementCount(); ++n)
        kept.push_back(hides->GetPlacementAt(n)->GetKind());
    EXPECT_EQ(kept, (std::vector<int32_t>{0, 1, 0, 7, 1}));
}

TEST(Timeline, StoredRecordsReadAsWrittenAndADamagedOneKeepsWhatCameBefore)
{
    PLXTimeline written;
    {
        TimelineInstanceRef a = MakeTimelineInstance({0, 12});
        a->SetName(RKString("Ball"));
        a->SetExtraValue(-7);
        a->GetPlacementAt(0)->SetValue(2.5);
        a->GetPlacementAt(0)->DisplayData().SetX(40.0f);
        a->GetPlacementAt(0)->DisplayData().SetScaleY(0.5f);
        a->GetPlacementAt(1)->SetKind(PLXTimelinePlacement::kHidden);
        written.AddObject(a.Get());
        written.AddObject(MakeTimelineInstance({5}, PLXObjectCode(2, 6, 8)).Get());
    }
    PLXTestContainer c(0x5000110, [&](RKCompiledFile& f) {
        f.OpenFolder("GOOD", 4, true, false, false);
        written.Write(f);
        f.CloseFolder();
        // By hand: three instances counted, the second cut after its code.
        f.OpenFolder("CUT_", 4, true, false, false);
        f.OpenFolder(nullptr, 0, true, false, false);
        PLXFieldWriter::U32(f, 3);
        f.OpenFolder(nullptr, 0, true, false, false);
        PLXFieldWriter::Code(f, PLXObjectCode(2, 5, 1));
        PLXFieldWriter::U32(f, 9);
        PLXFieldWriter::U32(f, 2);
        f.Write("ab", 2);
        PLXFieldWriter::U32(f, 1);
        f.OpenFolder(nullptr, 0, true, false, false);
        PLXFieldWriter::U32(f, 0);
        PLXFieldWriter::U32(f, 33);
        PLXFieldWriter::F64(f, -1.0);
        PLXDisplayData().Write(f);
        f.CloseFolder();
        f.CloseFolder();
        f.OpenFolder(nullptr, 0, true, false, false);
        PLXFieldWriter::Code(f, PLXObjectCode(2, 5, 2));
        f.CloseFolder();
        f.CloseFolder();
        f.CloseFolder();
        // No count at all.
        f.OpenFolder("NONE", 4, true, false, false);
        f.OpenFolder(nullptr, 0, true, false, false);
        f.CloseFolder();
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    RKCompiledFile& f = c.File();

    PLXTimeline back;
    f.OpenFolder("GOOD", 4, false, false, true);
    back.Read(f);
    f.CloseFolder();
    ASSERT_EQ(back.GetObjectCount(), 2);
    TimelineInstanceRef a = back.GetObjectAt(0);
    EXPECT_EQ(a->GetObjectCode(), PLXObjectCode(2, 5, 77));
    EXPECT_STREQ(a->GetName().GetText(), "Ball");
    EXPECT_EQ(a->GetExtraValue(), -7);
    EXPECT_EQ(TimelineFrames(*a.Get()), (std::vector<int32_t>{0, 12}));
    EXPECT_EQ(a->GetPlacementAt(0)->GetValue(), 2.5);
    EXPECT_EQ(a->GetPlacementAt(0)->GetDisplayData(), written.GetObjectAt(0)->GetPlacementAt(0)->GetDisplayData());
    EXPECT_EQ(a->GetPlacementAt(1)->GetKind(), PLXTimelinePlacement::kHidden);
    EXPECT_EQ(a->GetPlacementAt(1)->GetOwner(), a.Get());
    EXPECT_EQ(back.GetObjectAt(1)->GetObjectCode(), PLXObjectCode(2, 6, 8));
    EXPECT_EQ(back.GetFrameCount(), 13);

    PLXTimeline cut;
    f.OpenFolder("CUT_", 4, false, false, true);
    EXPECT_NO_THROW(cut.Read(f));
    f.CloseFolder();
    ASSERT_EQ(cut.GetObjectCount(), 1);
    EXPECT_STREQ(cut.GetObjectAt(0)->GetName().GetText(), "ab");
    EXPECT_EQ(cut.GetObjectAt(0)->GetExtraValue(), 9);
    EXPECT_EQ(cut.GetFrameCount(), 34);

    PLXTimeline none;
    f.OpenFolder("NONE", 4, false, false, true);
    none.Read(f);
    f.CloseFolder();
    EXPECT_EQ(none.GetObjectCount(), 0);
}

TEST(Timeline, CopiesAreDeepAndOwnTheirPlacements)
{
    PLXTimeline t;
    t.AddObject(MakeTimelineInstance({1, 2}).Get());
    PLXTimeline copy(t);
    TimelineInstanceRef a = t.GetObjectAt(0), b = copy.GetObjectAt(0);
    ASSERT_NE(a.Get(), b.Get());
    EXPECT_EQ(b->GetPlacementAt(0)->GetOwner(), b.Get());
    EXPECT_EQ(b->GetPlacementAt(1)->GetSerialNumber(), a->GetPlacementAt(1)->GetSerialNumber());
    b->ShiftPlacements(0, 10);
    EXPECT_EQ(TimelineFrames(*a.Get()), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(copy.GetFrameCount(), 13);
}

TEST(Timeline, WriterMadeRecordsRead)
{
    PLXTestWrittenFile made(R"(container compressed version 0x5000110
folder 0
  entry "TL__"
    timeline
      instance code 2/5/77 extra -7 name "Ball"
        placement kind 0 frame 0 value 2.5
          display x 40.0 scaley 0.5 flags 0x50
        placement kind 1 frame 12
      instance code 2/6/8
        placement frame 5
)");
    ASSERT_TRUE(made.IsReady());
    PLXTimeline t;
    made.File().OpenFolder("TL__", 4, false, false, true);
    t.Read(made.File());
    made.File().CloseFolder();
    ASSERT_EQ(t.GetObjectCount(), 2);
    TimelineInstanceRef a = t.FindObject(PLXObjectCode(2, 5, 77));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->GetName().GetText(), "Ball");
    EXPECT_EQ(a->GetExtraValue(), -7);
    EXPECT_EQ(TimelineFrames(*a.Get()), (std::vector<int32_t>{0, 12}));
    const PLXDisplayData& d = a->GetPlacementAt(0)->GetDisplayData();
    EXPECT_EQ(d.GetFlags(), PLXDisplayData::kY | PLXDisplayData::kScaleY);
    EXPECT_EQ(d.GetScaleY(), 0.5f);
    EXPECT_EQ(d.GetX(), 0.0f); // its flag is not set
    EXPECT_EQ(a->GetPlacementAt(0)->GetValue(), 2.5);
    EXPECT_EQ(a->GetPlacementAt(1)->GetKind(), PLXTimelinePlacement::kHidden);
    EXPECT_EQ(t.GetObjectAt(1)->GetPlacementAt(0)->GetFrame(), 5);
    EXPECT_EQ(t.GetFrameCount(), 13);
}
