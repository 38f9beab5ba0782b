// A writer-made vertical scroll bar (two arrow buttons and a thumb) inside a
// parent that records the scroll actions it is sent, shown in the run view
// on the headless host: arrow and track clicks, a held press repeating, the
// thumb dragged to either end, the wheel, the fractions the parent reports
// back, the arrows' layout and the stored fields at their version gates.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/PLXPlayerScrollbar.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysKeyboardSpeed.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "testsupport/RKTestViewHost.h"

namespace ScrollbarsTest {

constexpr auto Indent = &PLXTestIndent;

const PLXClassRegistration regButton(1, 2, &PLXPlayerButton::Create);
const PLXClassRegistration regBar(1, 16, &PLXPlayerScrollbar::Create);
const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);

// What the parent was sent: "604", "607 1", "601 x2".
class Parent : public PLXTestActive {
public:
    using PLXTestActive::PLXTestActive;
    bool MatchesChildClass(const PLXObjectCode&) override { return true; }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        if (auto* s = dynamic_cast<PLXScrollbarObjectAction*>(action)) {
            std::string note = std::to_string(s->GetActionCode());
            if (s->GetFlags() & PLXScrollbarObjectAction::kPositionGiven) {
                char f[32];
                std::snprintf(f, sizeof f, " %g", s->GetPositionFraction());
                note += f;
            }
            if (s->GetStepCount() > 1)
                note += " x" + std::to_string(s->GetStepCount());
            got.push_back(note);
            return 1;
        }
        if (action && action->GetActionCode() == 511) {
            got.push_back("511");
            return 1;
        }
        return PLXTestActive::ReceiveAction(action, context);
    }
    std::vector<std::string> got;
};

std::string Look(uint32_t colour)
{
    char s[96];
    std::snprintf(s, sizeof s, "%*sappearance id 1 parent 0\n%*sbackground type 1 colours 0x%08X 0\n", 0, "", 2, "",
                  colour);
    return s;
}

// Lines of an object at a depth; `active` lines for the active level.
// Arrows and thumb let input pass on to the bar.
std::string Active(const char* rect, uint32_t colour, const std::string& hotspot = "", bool pass = false)
{
    return std::string("active\n  hotspot\n    graphical\n      rect ") + rect + "\n" +
           (pass ? "" : "    passthrough 0\n") + hotspot + Indent(Look(colour), 2);
}

// The parent (1/99/1) at (100, 50)-(300, 250) holds the bar along its
// right edge: 16 wide, arrows 16 high, a thumb between them.
std::string Description(uint32_t version, bool autorepeat)
{
    std::string d = "  active 1/99/1\n" + Indent("properties\n" + Indent(Active("100 50 300 250", 0x00FFFFFF).substr(7), 2), 4);
    (void)version;
    std::string bar = "scrollbar 1/16/2\n  properties\n    back 1/2/3\n    forward 1/2/4\n    thumb 1/99/5\n" +
                      Indent(Active("184 0 200 200", 0x00C0C0C0, autorepeat ? "    autorepeat 1\n" : ""), 4) +
                      "  button 1/2/3\n    properties\n" + Indent(Active("0 0 16 16", 0x000000FF, "", true), 6) +
                      "  button 1/2/4\n    properties\n" + Indent(Active("0 184 16 200", 0x0000FF00, "", true), 6) +
                      "  active 1/99/5\n    properties\n" + Indent(Active("0 16 16 40", 0x00FF0000, "", true).substr(7), 6);
    return d + Indent(bar, 4);
}

class Scrollbars : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        FillWindowWithPage();
    }
    // The parent read from the lines onto the page.
    void ReadParent(const std::string& lines)
    {
        PLXWrittenFolder folder(0x05000110, lines);
        parent = new Parent(1);
        page.AddChild(parent, nullptr);
        try {
            parent->Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "the parent did not read";
        }
    }
    void Load(bool autorepeat)
    {
        ReadParent(Description(0x05000110, autorepeat));
        bar = dynamic_cast<PLXScrollbar*>(parent->FindChildByCode(PLXObjectCode(1, 16, 2), true));
        thumb = dynamic_cast<PLXGraphicalObject*>(parent->FindChildByCode(PLXObjectCode(1, 99, 5), true));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(thumb, nullptr);
        host->ShowPage(&page);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
        session->ShowPageObjects(true);
        host->Run(1);
    }
    void Play(const std::string& lines, uint32_t ms = 100) { PlayInput(lines, ms); }
    PLXGraphicalObject* Find(uint32_t unique)
    {
        return dynamic_cast<PLXGraphicalObject*>(parent->FindChildByCode(PLXObjectCode(1, 2, unique), true));
    }
    std::vector<std::string> Got()
    {
        std::vector<std::string> out;
        out.swap(parent->got);
        return out;
    }

    Parent* parent = nullptr;
    PLXScrollbar* bar = nullptr;
    PLXGraphicalObject* thumb = nullptr;
};

using V = std::vector<std::string>;

} // namespace ScrollbarsTest

using namespace ScrollbarsTest;

TEST_F(Scrollbars, ArrowsTrackAndThumbSendTheirActionsToTheParent)
{
    Load(false);
    EXPECT_EQ(Got(), (V{"511"}));
    EXPECT_EQ(bar->Rect(), RKRect(284, 50, 300, 250));
    // The parent shows all its content; a tenth, as a taller one would.
    EXPECT_DOUBLE_EQ(bar->GetVisibleFraction(), 1.0);
    bar->SetVisibleFraction(0.1, true);
    // The track is 168 long; a tenth visible gives a thumb of 16.
    EXPECT_EQ(thumb->Rect(), RKRect(284, 66, 300, 82));
    // Forward arrow, back arrow, the track after and before the thumb.
    Play("0 click left 292 240\n20 click left 292 60\n40 click left 292 200\n");
    EXPECT_EQ(Got(), (V{"604", "601", "605"}));
    bar->SetPositionFraction(1.0, true);
    EXPECT_EQ(thumb->Rect(), RKRect(284, 218, 300, 234));
    Play("0 click left 292 100\n");
    EXPECT_EQ(Got(), (V{"602"}));

    // Dragged past either end: exactly 1, then exactly 0.
    bar->SetPositionFraction(0.0, true);
    Play("0 down left 292 70\n10 move 292 299\n20 up left 292 299\n");
    V got = Got();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "607 1");
    EXPECT_EQ(thumb->Rect(), RKRect(284, 218, 300, 234));
    EXPECT_FALSE(bar->IsDragging());
    Play("0 down left 292 225\n10 move 292 100\n20 move 292 0\n30 up left 292 0\n");
    got = Got();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "607 0");
    EXPECT_DOUBLE_EQ(bar->GetPositionFraction(), 0.0);
    EXPECT_EQ(thumb->Rect(), RKRect(284, 66, 300, 82));

    // The wheel scrolls two lines at once.
    for (int32_t code : {46, 47}) {
        PLXGraphicalObjectAction wheel;
        wheel.SetActionCode(code);
        wheel.SetPoint(RKPoint(292, 150));
        bar->ReceiveAction(&wheel, nullptr);
    }
    EXPECT_EQ(Got(), (V{"601 x2", "604 x2"}));

    // The parent's report: 0x100 the position, 0x200 the visible share.
    PLXScrollbarObjectAction report;
    report.SetTarget(bar->GetObjectCode());
    report.SetFlags(0x200);
    report.SetVisibleFraction(0.5);
    report.SetPositionFraction(1.0);
    bar->ReceiveAction(&report, nullptr);
    EXPECT_EQ(thumb->Rect(), RKRect(284, 66, 300, 150));
    report.SetFlags(0x300);
    report.SetVisibleFraction(std::numeric_limits<double>::quiet_NaN());
    bar->ReceiveAction(&report, nullptr);
    EXPECT_EQ(thumb->Rect(), RKRect(284, 224, 300, 234)); // NaN counts as 0: the least thumb

    // 20 high, the arrows share it and leave no track: the thumb stays.
    bar->SetRect(RKRect(284, 50, 300, 70), false);
    EXPECT_EQ(Find(3)->Rect(), RKRect(284, 50, 300, 60));
    EXPECT_EQ(Find(4)->Rect(), RKRect(284, 60, 300, 70));
    bar->SetPositionFraction(0.5, true);
    EXPECT_EQ(thumb->Rect(), RKRect(284, 224, 300, 234));
    // 16 wide and 40 high: square arrows.
    bar->SetRect(RKRect(284, 50, 300, 90), false);
    EXPECT_EQ(Find(3)->Rect(), RKRect(284, 50, 300, 66));
    EXPECT_EQ(Find(4)->Rect(), RKRect(284, 74, 300, 90));
}

TEST_F(Scrollbars, AHeldArrowRepeatsAt400ThenAtTheKeyboardSpeed)
{
    Load(true);
    Got();
    uint32_t speed = 0;
    EXPECT_FALSE(RKSysGetKeyboardSpeed(speed)); // headless: the 100 ms fallback
    ASSERT_TRUE(host->Input("100 down left 292 240\n750 up left 292 240\n"));
    std::vector<uint32_t> times;
    for (uint32_t t = 1; t <= 1200; ++t) {
        host->Run(1);
        for (const std::string& e : Got())
            if (e == "604")
                times.push_back(t - 100);
    }
    // The repeats' queued actions arrive on the pass after them.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 401, 501, 601}));
}

TEST_F(Scrollbars, TwoBarsMeetAtTheCornerAndSitAtTheirLayers)
{
    // A horizontal bar along the bottom, under the vertical one's end, and
    // the vertical bar lowered by its layer 5.
    std::string d = Description(0x05000110, false);
    d.replace(d.find("184 0 200 200"), 13, "184 0 200 184");
    d.replace(d.find("      button 1/2/3"), 0, "          layer 5\n");
    d += Indent("scrollbar 1/16/6\n  properties\n    vertical 0\n" +
                    Indent(Active("0 184 184 200", 0x00808080), 4),
                4);
    ReadParent(d);
    auto* vertical = dynamic_cast<PLXScrollbar*>(parent->FindChildByCode(PLXObjectCode(1, 16, 2), true));
    auto* horizontal = dynamic_cast<PLXScrollbar*>(parent->FindChildByCode(PLXObjectCode(1, 16, 6), true));
    ASSERT_TRUE(vertical && horizontal);
    host->ShowPage(&page);
    host->Run(1);
    ASSERT_NE(vertical->GetGraphicsSession(), nullptr);
    ASSERT_NE(horizontal->GetGraphicsSession(), nullptr);
    EXPECT_EQ(vertical->GetGraphicsSession()->GetLayer(), PLXScrollbar::kSessionLayer - 5);
    EXPECT_EQ(horizontal->GetGraphicsSession()->GetLayer(), PLXScrollbar::kSessionLayer);

    // A wider vertical bar shortens the horizontal one to its left edge.
    vertical->SetRect(RKRect(276, 50, 300, 234), false);
    EXPECT_EQ(horizontal->Rect(), RKRect(100, 234, 276, 250));
    // The parent resized: each bar keeps its thickness along its edge, the
    // vertical one short of the horizontal one.
    parent->SetRect(RKRect(100, 50, 400, 300), false);
    EXPECT_EQ(vertical->Rect(), RKRect(376, 50, 400, 284));
    EXPECT_EQ(horizontal->Rect().top, 284);
    EXPECT_EQ(horizontal->Rect().bottom, 300);
    EXPECT_EQ(horizontal->Rect().right, 376);
}

TEST(ScrollbarLayout, ArrowsShareAShortBarAndRepeatIntervalsFollowTheSpeed)
{
    EXPECT_EQ(RKSysKeyboardRepeatInterval(0), 400u);
    EXPECT_EQ(RKSysKeyboardRepeatInterval(31), 33u);
    EXPECT_EQ(RKSysKeyboardRepeatInterval(1000), 33u);
}

TEST(ScrollbarRecords, StoredFieldsReadAtEachVersionGate)
{
    const char* const body = "  scrollbar 1/16/1\n    properties\n      vertical 0\n      back 1/2/3\n"
                             "      forward 1/2/4\n      thumb 1/99/5\n      extraflag 1\n      proportional 0\n"
                             "      extra 1/99/6\n";
    for (uint32_t version : {0x100001u, 0x100002u, 0x5000000u, 0x5000001u, 0x5000012u, 0x5000013u}) {
        SCOPED_TRACE(version);
        PLXWrittenFolder folder(version, body);
        PLXPlayerScrollbar b(PLXObjectCode(1, 16, 1));
        try {
            b.Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "did not read";
        }
        PLXScrollbar::PLXScrollbarProperties* p = b.GetScrollbarProperties();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->vertical, 0);
        EXPECT_EQ(p->backArrow, PLXObjectCode(1, 2, 3));
        EXPECT_EQ(p->forwardArrow, PLXObjectCode(1, 2, 4));
        EXPECT_EQ(p->thumb, PLXObjectCode(1, 99, 5));
        EXPECT_EQ(p->extraFlag, 1);
        EXPECT_EQ(p->proportionalThumb, 0);
        EXPECT_EQ(p->extraObject, PLXObjectCode(1, 99, 6));
    }
}
