// Scrolling of active objects with content larger than their client area:
// the scroll-bar children and their fractions, the client and content
// rectangles, the thumbs following the offsets, the scroll actions the bars
// send, the wheel, and the stored scroll action.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestSupport.h"

namespace ScrollingTest {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A scroll bar that logs each thumb update as its name.
class TestBar : public PLXScrollbar {
public:
    TestBar(uint32_t unique, bool vertical, std::vector<std::string>* log = nullptr)
        : PLXScrollbar(PLXObjectCode(1, 16, unique)), m_log(log)
    {
        GetPropertySets().CreateDefaultSet();
        GetScrollbarProperties()->vertical = vertical ? 1 : 0;
    }
    PLXObjectProperties* CreateProperties() override { return new PLXScrollbarProperties; }
    PLXObject* Clone() const override { return new TestBar(*this); }
    const char* GetTypeName() override { return "TestBar"; }
    // Keeps its place when the parent is resized.
    bool FollowParentResize(const RKRect&, bool) override { return true; }
    void UpdateThumb() override
    {
        ++thumbUpdates;
        if (m_log)
            m_log->push_back(IsVertical() ? "v" : "h");
        PLXScrollbar::UpdateThumb();
    }
    int32_t thumbUpdates = 0;

private:
    std::vector<std::string>* m_log;
};

// Content of a fixed size whose top-left lies `edge` below and right of the
// client's; counts the client-area changes.
class ContentActive : public PLXTestActive {
public:
    using PLXTestActive::PLXTestActive;
    void GetContentRect(RKRect& out) override
    {
        RKRect c;
        GetClientRect(c);
        out = RKRect(c.left + edgeX, c.top + edgeY, c.left + edgeX + width, c.top + edgeY + height);
    }
    void OnClientRectChanged() override { ++changes; }
    int32_t width = 300;
    int32_t height = 400;
    int32_t edgeX = 0;
    int32_t edgeY = 0;
    int32_t changes = 0;
};

struct ScrollingFixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);

    ~ScrollingFixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
        app.ReleaseQueued();
    }
    template <class T = PLXTestActive, class... Args>
    T* Add(const RKRect& design, PLXRecursiveObjectContainer* parent, Args&&... args)
    {
        auto* o = new T(std::forward<Args>(args)...);
        o->DesignRect() = design;
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    void Attach(PLXRecursiveObjectContainer* node)
    {
        for (int32_t i = 0; auto* c = node->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c)) {
                o->Attach(instance, 0);
                Attach(o);
            }
    }
    // Attached, with sessions, started: shown objects take input.
    void Show()
    {
        Attach(instance);
        for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
                o->CreateGraphicsSession(nullptr);
        for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
                o->Start();
    }
    // A 100 x 100 pane at (10, 10) with a vertical bar 20 wide down its
    // right edge and a horizontal bar 20 high along its bottom: an 80 x 80
    // client over 300 x 400 content.
    ContentActive* Pane(TestBar** vertical, TestBar** horizontal, std::vector<std::string>* log = nullptr)
    {
        auto* pane = Add<ContentActive>(RKRect(10, 10, 110, 110), nullptr, 1u);
        auto* v = Add<TestBar>(RKRect(80, 0, 100, 80), pane, 2u, true, log);
        auto* h = Add<TestBar>(RKRect(0, 80, 80, 100), pane, 3u, false, log);
        if (vertical)
            *vertical = v;
        if (horizontal)
            *horizontal = h;
        return pane;
    }
};

int32_t Send(PLXActiveGraphicalObject* o, int32_t code, bool vertical, double fraction = 0.0)
{
    PLXScrollbarObjectAction a;
    a.SetTarget(o->GetObjectCode());
    a.SetActionCode(code);
    a.SetVertical(vertical);
    a.SetPositionFraction(fraction);
    return o->ReceiveAction(&a, nullptr);
}

void WF64(RKFolderFile& f, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (8 * i));
    f.Write(b, 8);
}

} // namespace ScrollingTest

using namespace ScrollingTest;

TEST(Scrolling, BarFractionsAreHeldToTheirRangeAndResetOnAttach)
{
    ScrollingFixture f;
    auto* bar = f.Add<TestBar>(RKRect(0, 0, 16, 100), nullptr, 1u, true, nullptr);
    // A new bar has no place yet.
    EXPECT_EQ(bar->Rect(), RKRect(0, 0, -1, -1));
    EXPECT_EQ(bar->GetVisibleFraction(), 0.1);
    EXPECT_EQ(bar->GetPositionFraction(), 0.0);
    const struct {
        double in, out;
    } cases[] = {{0.25, 0.25}, {1.0, 1.0}, {1.5, 1.0}, {-0.5, 0.0}, {kNaN, 0.0}, {kInf, 0.0}, {-kInf, 0.0}};
    int32_t updates = 0;
    for (const auto& c : cases) {
        bar->SetPositionFraction(c.in, true);
        EXPECT_EQ(bar->GetPositionFraction(), c.out) << c.in;
        bar->SetVisibleFraction(c.in, true);
        EXPECT_EQ(bar->GetVisibleFraction(), c.out) << c.in;
        updates += 2;
        EXPECT_EQ(bar->thumbUpdates, updates);
    }
    bar->SetPositionFraction(0.7, false);
    bar->SetVisibleFraction(0.4, false);
    f.Attach(f.instance);
    EXPECT_EQ(bar->GetVisibleFraction(), 0.1);
    EXPECT_EQ(bar->GetPositionFraction(), 0.0);

    // Orientation: any non-zero setting is vertical.
    for (int32_t setting : {1, 0, 2, -1}) {
        bar->GetScrollbarProperties()->vertical = setting;
        EXPECT_EQ(bar->IsVertical(), setting != 0) << setting;
    }
}

TEST(Scrolling, TheThumbFollowsBothFractionsAlongTheTrackBetweenTheArrows)
{
    const struct {
        bool vertical, arrows, proportional;
        double visible, position;
        int32_t start, end; // along the bar
    } cases[] = {
        // A 50-long track without arrows: a tenth is 5, raised to 10.
        {true, false, true, 0.1, 0.0, 0, 10},   {true, false, true, 0.1, 1.0, 40, 50},
        {true, false, true, 0.1, 0.5, 20, 30},  {true, false, true, 0.5, 0.5, 13, 38},
        {true, false, true, 1.0, 0.3, 0, 50},   {false, false, true, 0.5, 1.0, 25, 50},
        // The authored length of 20 when the thumb is not proportional.
        {true, false, false, 0.9, 1.0, 30, 50}, {false, false, false, 0.1, 0.0, 0, 20},
        // Arrows of 16 at both ends leave a track from 16 to 34.
        {true, true, true, 0.1, 1.0, 24, 34},   {true, true, true, 0.1, 0.0, 16, 26},
        {true, true, false, 0.1, 0.5, 16, 34},  {false, true, true, 0.5, 0.5, 20, 30},
    };
    for (const auto& c : cases) {
        ScrollingFixture f;
        const RKRect along = c.vertical ? RKRect(0, 0, 16, 50) : RKRect(0, 0, 50, 16);
        auto* bar = f.Add<TestBar>(along, nullptr, 1u, c.vertical, nullptr);
        auto* thumb = f.Add<PLXTestActive>(c.vertical ? RKRect(0, 0, 16, 20) : RKRect(0, 0, 20, 16), bar, 2u);
        PLXScrollbar::PLXScrollbarProperties* p = bar->GetScrollbarProperties();
        p->thumb = thumb->GetObjectCode();
        p->proportionalThumb = c.proportional ? 1 : 0;
        if (c.arrows) {
            auto* back = f.Add<PLXTestActive>(c.vertical ? RKRect(0, 0, 16, 16) : RKRect(0, 0, 16, 16), bar,
                                              PLXObjectCode(1, 2, 3));
            auto* forward = f.Add<PLXTestActive>(c.vertical ? RKRect(0, 34, 16, 50) : RKRect(34, 0, 50, 16), bar,
                                                 PLXObjectCode(1, 2, 4));
            p->backArrow = back->GetObjectCode();
            p->forwardArrow = forward->GetObjectCode();
        }
        f.Attach(f.instance);
        bar->SetVisibleFraction(c.visible, true);
        bar->SetPositionFraction(c.position, true);
        const RKRect expected = c.vertical ? RKRect(0, c.start, 16, c.end) : RKRect(c.start, 0, c.end, 16);
        EXPECT_EQ(thumb->Rect(), expected) << c.vertical << c.arrows << c.proportional << " " << c.visible << " "
                                           << c.position;
    }
}

TEST(Scrolling, OnlyVisibleButtonsCountAsArrowsAndNoThumbMovesNothing)
{
    ScrollingFixture f;
    auto* bar = f.Add<TestBar>(RKRect(0, 0, 16, 50), nullptr, 1u, true, nullptr);
    auto* thumb = f.Add<PLXTestActive>(RKRect(0, 0, 16, 20), bar, 2u);
    // Hidden at start, and of another kind: neither shortens the track.
    auto* hidden = f.Add<PLXTestActive>(RKRect(0, 0, 16, 16), bar, PLXObjectCode(1, 2, 3));
    auto* other = f.Add<PLXTestActive>(RKRect(0, 34, 16, 50), bar, 4u);
    hidden->GetGraphicalProperties()->visibleAtStart = 0;
    PLXScrollbar::PLXScrollbarProperties* p = bar->GetScrollbarProperties();
    p->backArrow = hidden->GetObjectCode();
    p->forwardArrow = other->GetObjectCode();
    f.Attach(f.instance);
    RKRect track;
    bar->GetTrackRect(track);
    EXPECT_EQ(track, RKRect(0, 0, 16, 50));
    // No thumb named: the child keeps its place.
    bar->SetPositionFraction(1.0, true);
    EXPECT_EQ(thumb->Rect(), RKRect(0, 0, 16, 20));
    p->thumb = thumb->GetObjectCode();
    bar->SetPositionFraction(1.0, true);
    EXPECT_EQ(thumb->Rect(), RKRect(0, 40, 16, 50));
    // A track shorter than 10 holds the whole thumb.
    bar->SetRect(RKRect(0, 0, 16, 6), false);
    bar->SetVisibleFraction(0.1, true);
    EXPECT_EQ(thumb->Rect(), RKRect(0, 0, 16, 6));
}

TEST(Scrolling, ClientAreaLeavesOutTheFirstBarOfEachOrientation)
{
    ScrollingFixture f;
    auto* bare = f.Add<PLXTestActive>(RKRect(5, 5, 25, 35), nullptr, 9u);
    auto* pane = f.Add<PLXTestActive>(RKRect(10, 10, 210, 110), nullptr, 1u);
    f.Add<PLXTestActive>(RKRect(0, 0, 50, 50), pane, 2u);
    auto* h = f.Add<TestBar>(RKRect(0, 88, 180, 100), pane, 3u, false, nullptr);
    auto* v = f.Add<TestBar>(RKRect(184, 0, 200, 100), pane, 4u, true, nullptr);
    auto* second = f.Add<TestBar>(RKRect(150, 0, 190, 100), pane, 5u, true, nullptr);
    EXPECT_EQ(pane->FindScrollbar(true), v);
    EXPECT_EQ(pane->FindScrollbar(false), h);
    EXPECT_EQ(second->FindScrollbar(true), nullptr);

    // Bars not yet placed take nothing off.
    RKRect client(10, 10, 210, 110);
    pane->SubtractScrollbars(client);
    EXPECT_EQ(client, RKRect(10, 10, 210, 110));

    f.Attach(f.instance);
    bare->GetClientRect(client);
    EXPECT_EQ(client, RKRect(5, 5, 25, 35)); // no bars
    pane->GetClientRect(client);
    EXPECT_EQ(client, RKRect(10, 10, 194, 98)); // 16 wide, 12 high
    RKFloatRect fr(0.5f, 1.5f, 100.25f, 50.75f);
    pane->SubtractScrollbarsFloat(fr);
    EXPECT_FLOAT_EQ(fr.right, 84.25f);
    EXPECT_FLOAT_EQ(fr.bottom, 38.75f);
    EXPECT_FLOAT_EQ(fr.left, 0.5f);
    EXPECT_FLOAT_EQ(fr.top, 1.5f);

    // The current rectangles count for the client area, the authored ones
    // for the design area.
    v->SetRect(RKRect(174, 10, 210, 98), false);
    h->SetRect(RKRect(10, 78, 174, 110), false);
    pane->GetClientRect(client);
    EXPECT_EQ(client, RKRect(10, 10, 174, 78));
    RKRect design = pane->DesignRect();
    pane->SubtractDesignScrollbars(design);
    EXPECT_EQ(design, RKRect(10, 10, 194, 98));
    // The plain content is the client area.
    RKRect content;
    pane->GetContentRect(content);
    EXPECT_EQ(content, RKRect(10, 10, 174, 78));
}

TEST(Scrolling, ThumbsFollowTheOffsetsVerticalFirstWithinTheRange)
{
    const struct {
        int32_t width, height, edgeX, edgeY, offsetX, offsetY;
        double hVisible, hPos, vVisible, vPos;
        int32_t storedX, storedY, changes;
    } cases[] = {
        // 80 x 80 client over 300 x 400: ranges 220 and 320.
        {300, 400, 0, 0, 110, 160, 80.0 / 300, 0.5, 0.2, 0.5, 110, 160, 0},
        {300, 400, 0, 0, 0, 0, 80.0 / 300, 0.0, 0.2, 0.0, 0, 0, 0},
        // Beyond the range: held to its end, one change for both offsets.
        {300, 400, 0, 0, 500, 999, 80.0 / 300, 1.0, 0.2, 1.0, 220, 320, 1},
        {300, 400, 0, 0, 0, 999, 80.0 / 300, 0.0, 0.2, 1.0, 0, 320, 1},
        // The stored offset carries the edge distance.
        {300, 400, 5, 20, 115, 180, 80.0 / 300, 0.5, 0.2, 0.5, 115, 180, 0},
        {300, 400, 5, 20, 900, 900, 80.0 / 300, 1.0, 0.2, 1.0, 225, 340, 1},
        // Content as large as the client: no range, a full thumb.
        {80, 80, 0, 0, 0, 0, 1.0, 0.0, 1.0, 0.0, 0, 0, 0},
        // Smaller content: range 0, the whole shown, back to the start.
        {40, 50, 0, 0, 30, 30, 1.0, 0.0, 1.0, 0.0, 0, 0, 1},
        {40, 50, 3, 7, 30, 30, 1.0, 0.0, 1.0, 0.0, 3, 7, 1},
    };
    for (const auto& c : cases) {
        ScrollingFixture f;
        TestBar *v, *h;
        std::vector<std::string> log;
        auto* pane = f.Pane(&v, &h, &log);
        f.Attach(f.instance);
        pane->width = c.width, pane->height = c.height, pane->edgeX = c.edgeX, pane->edgeY = c.edgeY;
        pane->SetScrollOffsets(c.offsetX, c.offsetY);
        pane->changes = 0;
        log.clear();
        pane->UpdateScrollbars();
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                               std::to_string(c.offsetX) + "," + std::to_string(c.offsetY);
        EXPECT_DOUBLE_EQ(v->GetVisibleFraction(), c.vVisible) << at;
        EXPECT_DOUBLE_EQ(v->GetPositionFraction(), c.vPos) << at;
        EXPECT_DOUBLE_EQ(h->GetVisibleFraction(), c.hVisible) << at;
        EXPECT_DOUBLE_EQ(h->GetPositionFraction(), c.hPos) << at;
        EXPECT_EQ(pane->GetScrollX(), c.storedX) << at;
        EXPECT_EQ(pane->GetScrollY(), c.storedY) << at;
        EXPECT_EQ(pane->changes, c.changes) << at;
        EXPECT_EQ(log, (std::vector<std::string>{"v", "v", "h", "h"})) << at;
    }
}

// The bars show the content's extent as soon as the sessions are made,
// before any resize.
TEST(Scrolling, MakingTheSessionsSetsTheBarsFromTheContent)
{
    ScrollingFixture f;
    TestBar *v, *h;
    f.Pane(&v, &h);
    f.Show();
    EXPECT_DOUBLE_EQ(v->GetVisibleFraction(), 0.2);
    EXPECT_DOUBLE_EQ(h->GetVisibleFraction(), 80.0 / 300);
    EXPECT_DOUBLE_EQ(v->GetPositionFraction(), 0.0);
}

TEST(Scrolling, OffsetsWithoutABarAreLeftAloneAndResizingKeepsThemInRange)
{
    ScrollingFixture f;
    auto* bare = f.Add<ContentActive>(RKRect(0, 0, 100, 100), nullptr, 9u);
    TestBar* v;
    auto* pane = f.Pane(&v, nullptr);
    f.Attach(f.instance);
    bare->SetScrollOffsets(7000, 8000);
    bare->UpdateScrollbars();
    EXPECT_EQ(bare->GetScrollX(), 7000);
    EXPECT_EQ(bare->GetScrollY(), 8000);
    EXPECT_EQ(bare->changes, 0);

    // Scrolled to the end, the pane grows 100 taller: the vertical range
    // shrinks from 320 to 220 and the offset follows it.
    pane->SetScrollOffsets(0, 320);
    pane->changes = 0;
    pane->SetRect(RKRect(10, 10, 110, 210), false);
    EXPECT_EQ(pane->GetScrollY(), 220);
    EXPECT_EQ(pane->changes, 1);
    EXPECT_DOUBLE_EQ(v->GetVisibleFraction(), 180.0 / 400);
    EXPECT_DOUBLE_EQ(v->GetPositionFraction(), 1.0);
}

TEST(Scrolling, LineAndPageStepsInBothDirectionsAndOrientations)
{
    const struct {
        int32_t code;
        bool vertical;
        int32_t height, edge, start, expected;
    } cases[] = {
        // Vertical range 320: line 6, page 32. Horizontal range 220: line 4, page 22.
        {604, true, 400, 0, 0, 6},       {605, true, 400, 0, 0, 32},      {601, true, 400, 0, 100, 94},
        {602, true, 400, 0, 100, 68},    {601, true, 400, 0, 3, 0},       {602, true, 400, 0, 20, 0},
        {604, true, 400, 0, 317, 320},   {605, true, 400, 0, 300, 320},   {604, false, 400, 0, 0, 4},
        {605, false, 400, 0, 0, 22},     {601, false, 400, 0, 10, 6},     {602, false, 400, 0, 10, 0},
        {605, false, 400, 0, 210, 220},
        // The edge distance is not part of the position.
        {605, true, 400, 20, 20, 52},    {601, true, 400, 20, 22, 20},
        // Range 30: the line step is raised to 1, the page step is 3.
        {604, true, 110, 0, 0, 1},       {605, true, 110, 0, 0, 3},       {602, true, 110, 0, 1, 0},
        // No range: nothing moves, even content smaller than the client.
        {604, true, 80, 0, 0, 0},        {605, true, 50, 0, 0, 0},        {604, true, 50, 6, 6, 6},
        {601, true, 50, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ScrollingFixture f;
        TestBar *v, *h;
        auto* pane = f.Pane(&v, &h);
        f.Attach(f.instance);
        pane->height = c.height;
        pane->edgeY = c.edge;
        if (c.vertical)
            pane->SetScrollOffsets(0, c.start);
        else
            pane->SetScrollOffsets(c.start, 0);
        pane->changes = 0;
        const std::string at = std::to_string(c.code) + (c.vertical ? " v " : " h ") + std::to_string(c.height) +
                               " from " + std::to_string(c.start);
        EXPECT_EQ(Send(pane, c.code, c.vertical), 1) << at;
        EXPECT_EQ(c.vertical ? pane->GetScrollY() : pane->GetScrollX(), c.expected) << at;
        EXPECT_EQ(c.vertical ? pane->GetScrollX() : pane->GetScrollY(), 0) << at;
        EXPECT_EQ(pane->changes, 1) << at;
        const int32_t range = c.vertical ? std::max(c.height - 80, 0) : 220;
        const double fraction = range ? double(c.expected - (c.vertical ? c.edge : 0)) / range : 0.0;
        EXPECT_DOUBLE_EQ((c.vertical ? v : h)->GetPositionFraction(), fraction) << at;
        EXPECT_DOUBLE_EQ((c.vertical ? h : v)->GetPositionFraction(), 0.0) << at;
    }
}

TEST(Scrolling, ScrollingToAFractionLeavesTheThumbAndHoldsTheFraction)
{
    const struct {
        bool vertical;
        int32_t height;
        double fraction;
        int32_t expected;
    } cases[] = {
        {true, 400, 0.5, 160},  {true, 400, 0.999, 319}, {true, 400, 1.0, 320}, {false, 400, 0.25, 55},
        {true, 400, 2.0, 320},  {true, 400, -1.0, 0},    {true, 400, kNaN, 0},  {true, 400, kInf, 0},
        {true, 80, 0.5, 0},     {true, 50, 0.5, 0},
    };
    for (const auto& c : cases) {
        ScrollingFixture f;
        TestBar *v, *h;
        auto* pane = f.Pane(&v, &h);
        f.Attach(f.instance);
        pane->height = c.height;
        pane->edgeY = 4;
        pane->changes = 0;
        v->SetPositionFraction(0.75, false);
        h->SetPositionFraction(0.75, false);
        EXPECT_EQ(Send(pane, 607, c.vertical, c.fraction), 1);
        EXPECT_EQ(c.vertical ? pane->GetScrollY() : pane->GetScrollX(), c.expected + (c.vertical ? 4 : 0))
            << c.fraction;
        EXPECT_EQ(pane->changes, 1);
        EXPECT_EQ(v->GetPositionFraction(), 0.75);
        EXPECT_EQ(h->GetPositionFraction(), 0.75);
    }
}

TEST(Scrolling, ScrollCodesNeedTheScrollActionAndWorkWithoutBars)
{
    ScrollingFixture f;
    auto* pane = f.Add<ContentActive>(RKRect(0, 0, 100, 100), nullptr, 1u);
    f.Attach(f.instance);
    // A plain object action with a scroll code is not a scroll.
    PLXObjectAction plain;
    plain.SetTarget(pane->GetObjectCode());
    plain.SetActionCode(605);
    pane->ReceiveAction(&plain, nullptr);
    EXPECT_EQ(pane->GetScrollY(), 0);
    EXPECT_EQ(pane->changes, 0);
    // Without bars the offsets still move: range 300, page 30; range 200, line 4.
    EXPECT_EQ(Send(pane, 605, true), 1);
    EXPECT_EQ(pane->GetScrollY(), 30);
    EXPECT_EQ(Send(pane, 604, false), 1);
    EXPECT_EQ(pane->GetScrollX(), 4);
    EXPECT_EQ(pane->changes, 2);
    // Codes between the scroll codes are not scrolls either.
    for (int32_t code : {603, 606}) {
        PLXScrollbarObjectAction a;
        a.SetTarget(pane->GetObjectCode());
        a.SetActionCode(code);
        pane->ReceiveAction(&a, nullptr);
    }
    EXPECT_EQ(pane->GetScrollY(), 30);
    EXPECT_EQ(pane->changes, 2);
}

TEST(Scrolling, TheWheelScrollsByALineOnlyOverAnObjectWithAVerticalBar)
{
    ScrollingFixture f;
    TestBar* v;
    auto* pane = f.Pane(&v, nullptr);
    auto* bare = f.Add<ContentActive>(RKRect(200, 10, 300, 110), nullptr, 9u);
    f.Show();
    auto wheel = [&](PLXActiveGraphicalObject* o, int32_t code, RKPoint p) {
        PLXGraphicalObjectAction a;
        a.SetTarget(o->GetObjectCode());
        a.SetActionCode(code);
        a.SetPoint(p);
        return o->ReceiveAction(&a, nullptr);
    };
    // 80 x 80 client over 400 high content: range 320, line 6.
    EXPECT_EQ(wheel(pane, 47, RKPoint(50, 50)), 1);
    EXPECT_EQ(pane->GetScrollY(), 6);
    EXPECT_DOUBLE_EQ(v->GetPositionFraction(), 6.0 / 320);
    EXPECT_EQ(wheel(pane, 47, RKPoint(50, 50)), 1);
    EXPECT_EQ(wheel(pane, 46, RKPoint(50, 50)), 1);
    EXPECT_EQ(wheel(pane, 46, RKPoint(50, 50)), 1);
    EXPECT_EQ(wheel(pane, 46, RKPoint(50, 50)), 1);
    EXPECT_EQ(pane->GetScrollY(), 0);
    EXPECT_EQ(pane->changes, 5);
    // Off the object, or without a vertical bar: no scroll.
    wheel(pane, 47, RKPoint(150, 50));
    EXPECT_EQ(pane->GetScrollY(), 0);
    wheel(bare, 47, RKPoint(250, 50));
    EXPECT_EQ(bare->GetScrollY(), 0);
    EXPECT_EQ(bare->changes, 0);
    EXPECT_EQ(pane->changes, 5);
}

TEST(Scrolling, StoredScrollActionReadsItsFieldsAndKeepsThemInCopies)
{
    using namespace PLXTestBytes;
    auto record = [](RKCompiledFile& c, bool whole) {
        uint8_t key[8];
        PLXObjectCode(3, 13, 0).ToBytes(key);
        c.OpenFolder(key, 4, true, false, false);
        PLXObjectCode(1, 2, 3).Write(c);
        W32(c, 607);
        PLXObjectCode(0, 3, 1).Write(c);
        PLXObjectCode(0, 4, 2).Write(c);
        W32(c, 2);
        if (whole) {
            W16(c, 0x100);
            W16(c, 7);
            WF64(c, 0.625);
            WF64(c, 0.25);
            W8(c, 0);
        }
        c.CloseFolder();
    };
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        record(c, true);
        record(c, false);
    });
    ASSERT_TRUE(box.IsReady());
    PLXScrollbarObjectAction a, b;
    a.Read(box.File());
    b.Read(box.File());
    EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 2, 3));
    EXPECT_EQ(a.GetActionCode(), 607);
    EXPECT_EQ(a.GetStepCount(), 2);
    EXPECT_EQ(a.GetFlags(), 0x100);
    EXPECT_EQ(a.GetSecondFlags(), 7);
    EXPECT_EQ(a.GetPositionFraction(), 0.625);
    EXPECT_EQ(a.GetVisibleFraction(), 0.25);
    EXPECT_FALSE(a.IsVertical());
    // An older record that ends after the object action keeps the defaults.
    EXPECT_EQ(b.GetStepCount(), 2);
    EXPECT_EQ(b.GetFlags(), 0);
    EXPECT_EQ(b.GetSecondFlags(), 0);
    EXPECT_EQ(b.GetPositionFraction(), 0.0);
    EXPECT_EQ(b.GetVisibleFraction(), 1.0);
    EXPECT_TRUE(b.IsVertical());
    // A new action shows a tenth.
    EXPECT_EQ(PLXScrollbarObjectAction().GetVisibleFraction(), 0.1);

    PLXActionListEntry* copy = a.Clone();
    auto* c = dynamic_cast<PLXScrollbarObjectAction*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(a.Equals(c));
    EXPECT_FALSE(a.Equals(&b));
    c->SetVertical(true);
    EXPECT_FALSE(a.Equals(c));
    c->SetVertical(false);
    c->SetVisibleFraction(0.5);
    EXPECT_FALSE(a.Equals(c));
    c->SetVisibleFraction(0.25);
    c->SetSecondFlags(8);
    EXPECT_FALSE(a.Equals(c));
    copy->Release();
    // The delivered copy scrolls: its fraction reaches the pane.
    ScrollingFixture f;
    auto* pane = f.Pane(nullptr, nullptr);
    f.Attach(f.instance);
    a.SetTarget(pane->GetObjectCode());
    a.SetVertical(true);
    PLXActionListEntry* delivered = a.Clone();
    EXPECT_EQ(pane->ReceiveAction(static_cast<PLXObjectAction*>(delivered), nullptr), 1);
    EXPECT_EQ(pane->GetScrollY(), 200); // 0.625 of 320
    delivered->Release();
}
