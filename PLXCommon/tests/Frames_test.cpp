// Writer-made frames shown in the run view on the headless host: a frame
// with a vertical scroll bar over taller children scrolls them by arrow
// clicks and thumb drags (a child anchored to the page stays), moves them
// with itself, and scales them with a run-view resize; frames of a frame set
// hand show actions to a recording frame set; the child classes a frame
// takes; the question record and the image's content bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/IPLXFrameSet.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerImage.h"
#include "PLXCommon/Objects/PLXPlayerScrollbar.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "testsupport/RKTestViewHost.h"

namespace FramesTest {

constexpr auto Indent = &PLXTestIndent;

const PLXClassRegistration regFrame(1, 1, &PLXPlayerFrame::Create);
const PLXClassRegistration regButton(1, 2, &PLXPlayerButton::Create);
const PLXClassRegistration regBar(1, 16, &PLXPlayerScrollbar::Create);
const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);

// The hot-spot level of an object with one look; `extra` lines go to the
// active level.
std::string Level(const char* rect, uint32_t colour, bool pass, const std::string& extra = "")
{
    char look[120];
    std::snprintf(look, sizeof look, "appearance id 1 parent 0\n  background type 1 colours 0x%08X 0\n", colour);
    return std::string("hotspot\n  graphical\n    rect ") + rect + "\n" + (pass ? "" : "  passthrough 0\n") + extra + look;
}

std::string Child(uint32_t unique, const char* rect, uint32_t colour, const std::string& extra = "")
{
    return "active 1/99/" + std::to_string(unique) + "\n  properties\n" + Indent(Level(rect, colour, true, extra), 4);
}

// Frame 1/1/1 at (20, 20)-(220, 120) over children reaching 300 down, a
// child anchored to the page, and a vertical bar along its right edge.
std::string ScrolledFrame()
{
    std::string bar = "scrollbar 1/16/2\n  properties\n    back 1/2/3\n    forward 1/2/4\n    thumb 1/99/5\n"
                      "    active\n" +
                      Indent(Level("184 0 200 100", 0x00C0C0C0, false), 6) + "  button 1/2/3\n    properties\n      active\n" +
                      Indent(Level("0 0 16 16", 0x000000FF, true), 8) + "  button 1/2/4\n    properties\n      active\n" +
                      Indent(Level("0 84 16 100", 0x0000FF00, true), 8) + Indent(Child(5, "0 16 16 30", 0x00FF0000), 2);
    std::string frame = "frame 1/1/1\n  properties\n    active\n" + Indent(Level("20 20 220 120", 0x00FFFFFF, false), 6) +
                        Indent(Child(10, "0 0 180 60", 0x0000FFFF), 2) + Indent(Child(11, "0 80 180 300", 0x00FF00FF), 2) +
                        Indent(Child(12, "150 70 170 90", 0x00000000, "keepplace 1\n"), 2) + Indent(bar, 2);
    return Indent(frame, 2);
}

class Waiter : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t result) override { results.push_back(result); }
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    std::vector<int32_t> results;
};

// Stands for the frame set: notes what it is asked.
class RecordingFrameSet : public PLXTestActive, public IPLXFrameSet {
public:
    using PLXTestActive::PLXTestActive;
    bool MatchesChildClass(const PLXObjectCode&) override { return true; }
    bool IsCurrentFrame(PLXFrame* frame) override
    {
        asked.push_back("current " + std::to_string(frame->GetObjectCode().uniqueNumber));
        return frame == current;
    }
    void SwitchTo(PLXFrame* frame, PLXActionNotifyCallback* completion, PLXTransition* transition) override
    {
        asked.push_back("switch " + std::to_string(frame->GetObjectCode().uniqueNumber) +
                        (completion ? " notified" : "") + (transition ? " transition" : ""));
    }
    PLXFrame* current = nullptr;
    std::vector<std::string> asked;
};

class Frames : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        FillWindowWithPage();
    }
    void Load(const std::string& lines, PLXObject* top)
    {
        PLXWrittenFolder folder(0x05000110, lines);
        page.AddChild(top, nullptr);
        try {
            top->Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "did not read";
        }
    }
    void Show() { ShowPageWithLook(); }
    void Play(const std::string& lines, uint32_t ms = 100) { PlayInput(lines, ms); }
    // The set holding frame 1/1/5, red, in its top-left quarter, shown.
    PLXFrame* ShowFrameOf(RecordingFrameSet* set)
    {
        const std::string lines =
            Indent("active 1/99/1\n  properties\n" + Indent(Level("0 0 100 100", 0x00FFFFFF, false), 4) +
                       "  frame 1/1/5\n    properties\n      active\n" +
                       Indent(Level("0 0 50 50", 0x000000FF, false), 8),
                   2);
        Load(lines, set);
        Show();
        return dynamic_cast<PLXFrame*>(Find(set, 1, 5));
    }
    PLXGraphicalObject* Find(PLXObject* in, int16_t classId, uint32_t unique)
    {
        return dynamic_cast<PLXGraphicalObject*>(in->FindChildByCode(PLXObjectCode(1, classId, unique), true));
    }
};

} // namespace FramesTest

using namespace FramesTest;

TEST_F(Frames, AScrollBarScrollsTheChildrenAndTheFrameMovesAndScalesThem)
{
    auto* frame = new PLXPlayerFrame(PLXObjectCode(1, 1, 1));
    Load(ScrolledFrame(), frame);
    Show();
    PLXGraphicalObject* top = Find(frame, 99, 10);
    PLXGraphicalObject* tall = Find(frame, 99, 11);
    PLXGraphicalObject* fixed = Find(frame, 99, 12);
    PLXGraphicalObject* thumb = Find(frame, 99, 5);
    auto* bar = dynamic_cast<PLXScrollbar*>(Find(frame, 16, 2));
    ASSERT_TRUE(top && tall && fixed && thumb && bar);
    EXPECT_EQ(bar->Rect(), RKRect(204, 20, 220, 120));
    // A third of the 300 high content shows: the thumb is a third of the
    // 68 long track.
    EXPECT_NEAR(bar->GetVisibleFraction(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(thumb->Rect(), RKRect(204, 36, 220, 58));
    EXPECT_EQ(host->GetPixel(100, 50), 0xFFFF00u);

    // A line is a fiftieth of the 200 range.
    Play("0 click left 212 110\n");
    EXPECT_EQ(frame->GetScrollY(), 4);
    EXPECT_EQ(top->Rect(), RKRect(20, 16, 200, 76));
    EXPECT_EQ(tall->Rect(), RKRect(20, 96, 200, 316));
    EXPECT_EQ(fixed->Rect(), RKRect(170, 90, 190, 110));
    EXPECT_EQ(thumb->Rect(), RKRect(204, 37, 220, 59));

    // The thumb dragged to the end shows the content's end.
    Play("0 down left 212 45\n10 move 212 299\n20 up left 212 299\n");
    EXPECT_EQ(frame->GetScrollY(), 200);
    EXPECT_EQ(tall->Rect(), RKRect(20, -100, 200, 120));
    EXPECT_EQ(fixed->Rect(), RKRect(170, 90, 190, 110));
    EXPECT_EQ(thumb->Rect(), RKRect(204, 82, 220, 104));
    EXPECT_EQ(host->GetPixel(100, 110), 0xFF00FFu);

    // Moved, a scrolled frame takes its children along by the move only.
    frame->SetRect(RKRect(50, 30, 250, 130), true);
    EXPECT_EQ(tall->Rect(), RKRect(50, -90, 230, 130));
    EXPECT_EQ(bar->Rect(), RKRect(234, 30, 250, 130));
    EXPECT_EQ(frame->GetAppliedScroll(), RKPoint(0, 200));
}

TEST_F(Frames, ARunViewResizeScalesTheChildrenByWholeNumbers)
{
    const std::string lines = Indent("frame 1/1/1\n  properties\n    active\n" +
                                         Indent(Level("10 10 210 110", 0x00FFFFFF, false), 6) +
                                         Indent(Child(2, "10 10 51 33", 0x000000FF), 2),
                                     2);
    auto* frame = new PLXPlayerFrame(PLXObjectCode(1, 1, 1));
    Load(lines, frame);
    Show();
    PLXGraphicalObject* child = Find(frame, 99, 2);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Rect(), RKRect(20, 20, 61, 43));
    frame->SetRect(RKRect(10, 10, 410, 160), true);
    // 10 * 400 / 200, 51 * 400 / 200 = 102, 33 * 150 / 100 = 49 (49.5 cut).
    EXPECT_EQ(child->Rect(), RKRect(30, 25, 112, 59));
    // An authored size of 0 has nothing to scale by: the children only move.
    frame->DesignRect() = RKRect(0, 0, 0, 0);
    frame->SetRect(RKRect(20, 20, 300, 300), true);
    EXPECT_EQ(child->Rect(), RKRect(30, 30, 71, 53));
}

TEST_F(Frames, FramesOfAFrameSetHandShowActionsToIt)
{
    auto* set = new RecordingFrameSet(1);
    PLXFrame* frame = ShowFrameOf(set);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsInFrameSet()); // attaching clears it
    frame->SetInFrameSet(true);
    set->current = frame;
    EXPECT_TRUE(frame->IsInitiallyVisible(false));
    set->current = nullptr;
    EXPECT_FALSE(frame->IsInitiallyVisible(false));

    PLXObjectAction show;
    show.SetActionCode(12);
    EXPECT_EQ(frame->ReceiveAction(&show, nullptr), 1);
    // A prolonged show, run as an action list runs it: queued with its waiter.
    auto* waiter = new Waiter;
    PLXProlongedObjectAction prolonged;
    prolonged.SetActionCode(12);
    prolonged.SetTarget(frame->GetObjectCode());
    prolonged.SetViewCode(frame->GetViewCode());
    prolonged.SetPageCode(frame->GetPageCode());
    EXPECT_EQ(prolonged.Execute(waiter, 0), 0);
    host->Run(2);
    // The multi-object transition action passes its key-0 transition on.
    PLXTransitionMultiObjectAction transition(PLXObjectCode(3, 85, 0));
    transition.SetActionCode(12);
    auto* info = new PLXTransitionsInfo;
    info->Add(0, new PLXTransition);
    transition.SetTransitions(info);
    EXPECT_EQ(frame->ReceiveAction(&transition, nullptr), 1);
    PLXObjectAction hide;
    hide.SetActionCode(13);
    EXPECT_EQ(frame->ReceiveAction(&hide, nullptr), 0);
    waiter->Release();
    std::vector<std::string> switched;
    for (const std::string& a : set->asked)
        if (a.rfind("switch", 0) == 0)
            switched.push_back(a);
    EXPECT_EQ(switched, (std::vector<std::string>{"switch 5", "switch 5 notified", "switch 5 transition"}));
}

TEST_F(Frames, AFrameOfAFrameSetShowsOnlyAsItsCurrentFrame)
{
    auto* set = new RecordingFrameSet(1);
    PLXFrame* frame = ShowFrameOf(set);
    ASSERT_NE(frame, nullptr);
    frame->SetInFrameSet(true);
    frame->Hide(0);
    EXPECT_EQ(frame->GetDisplayState(), PLXGraphicalObject::kHidden);
    // Started while another frame is current, it stays hidden.
    frame->Start();
    EXPECT_EQ(frame->GetDisplayState(), PLXGraphicalObject::kHidden);
    set->current = frame;
    frame->Start();
    EXPECT_NE(frame->GetDisplayState(), PLXGraphicalObject::kHidden);
    host->Run(2);
    EXPECT_EQ(host->GetPixel(25, 25), 0xFF0000u);
    // Its set hides and shows it at once, without the object's transitions.
    frame->Hide(0);
    EXPECT_EQ(frame->GetDisplayState(), PLXGraphicalObject::kHidden);
    host->Run(2);
    EXPECT_EQ(host->GetPixel(25, 25), 0xFFFFFFu);
    frame->Show(0);
    EXPECT_EQ(frame->GetDisplayState(), PLXGraphicalObject::kShowing);
    host->Run(2);
    EXPECT_EQ(host->GetPixel(25, 25), 0xFF0000u);
}

TEST_F(Frames, AClass14FrameDrawsWithoutTheModeFlag)
{
    for (int16_t classId : {int16_t(1), int16_t(14)}) {
        SCOPED_TRACE(classId);
        const std::string lines =
            Indent("frame 1/" + std::to_string(classId) + "/" + std::to_string(20 + classId) +
                       "\n  properties\n    active\n" + Indent(Level("0 0 50 50", 0x000000FF, false), 6),
                   2);
        auto* frame = new PLXPlayerFrame(PLXObjectCode(1, classId, uint32_t(20 + classId)));
        Load(lines, frame);
        Show();
        IPLXObjectGraphicsSession* session = frame->GetGraphicsSession();
        ASSERT_NE(session, nullptr);
        ASSERT_NE(session->GetObjectContext(), nullptr);
        EXPECT_EQ(session->GetObjectContext()->GetModeFlag(), classId != 14);
    }
}

TEST(FrameChildren, NoFrameTakesAClass14FrameAndFramesInScrollBarsTakeLess)
{
    PLXPlayerFrame frame(PLXObjectCode(1, 1, 1));
    EXPECT_FALSE(frame.MatchesChildClass(PLXObjectCode(1, 14, 2)));
    EXPECT_TRUE(frame.MatchesChildClass(PLXObjectCode(1, 4, 2)));
    EXPECT_TRUE(frame.MatchesChildClass(PLXObjectCode(1, 16, 2)));
    PLXPlayerImage image(PLXObjectCode(1, 3, 1));
    EXPECT_TRUE(image.MatchesChildClass(PLXObjectCode(1, 16, 2)));
    std::unique_ptr<PLXObject> copy(frame.Clone());
    EXPECT_NE(dynamic_cast<PLXPlayerFrame::PLXPlayerFrameProperties*>(
                  dynamic_cast<PLXPlayerFrame*>(copy.get())->GetFrameProperties()),
              nullptr);
}

TEST(FrameRecords, TheQuestionRecordFollowsFrom0x5000100)
{
    // A choice question: owner flag, type, one answer.
    for (uint32_t version : {0x50000FFu, 0x5000100u}) {
        SCOPED_TRACE(version);
        const std::string lines = "  frame 1/15/1\n    properties\n      active\n"
                                  "      data u8 1 u32 2 u32 0\n";
        PLXWrittenFolder folder(version, lines);
        PLXPlayerFrame frame(PLXObjectCode(1, 15, 1));
        try {
            frame.Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "did not read";
        }
        ASSERT_NE(frame.GetFrameProperties(), nullptr);
        EXPECT_EQ(frame.GetFrameProperties()->question.questionType, version > 0x50000FF ? 2 : 0);
    }
}
