// The run view's services on a real headless window and page graphics
// session: scroll bars, the wheel and the window edges moving a page larger
// than the window; mouse capture and keyboard focus with active objects;
// the order in which objects and pages are offered input; cursors; the
// view's own actions; saved states and the collision checks of moved
// objects.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXTestObjects.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/tests/PLXTestSessionView.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestWritePublication.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

RKSysLRESULT ServicesTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

class ServicesView : public PLXTestSessionView {
public:
    ServicesView(RKSysHWND window) : PLXTestSessionView(window, RKRect(0, 0, 800, 600)) {}
};

// An active object that logs the events it is handed and handles the ones
// it is told to.
class Listener : public PLXTestActive {
public:
    Listener(uint32_t unique, std::vector<std::string>* events, std::vector<std::string>* moves)
        : PLXTestActive(unique), m_events(events), m_moves(moves)
    {
    }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        const int32_t code = action->GetActionCode();
        const std::string entry = std::to_string(GetObjectCode().uniqueNumber) + ":" + std::to_string(code);
        if (code != PLXRunView::kMouseMove && code != PLXRunView::kMouseMoveAfter)
            m_events->push_back(entry);
        else
            m_moves->push_back(entry);
        if (handles.count(code))
            return 1;
        return PLXTestActive::ReceiveAction(action, context);
    }
    std::set<int32_t> handles;

private:
    std::vector<std::string>* m_events;
    std::vector<std::string>* m_moves;
};

class RunViewServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXRunViewServicesTest";
        wc.proc = ServicesTestProc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXRunViewServicesTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 400, 300,
                                     0, 0);
        ASSERT_NE(window, 0u);
        player.SetRunViewManager(&views);
        view = std::make_unique<ServicesView>(window);
        page.Props()->rect = RKRect(0, 0, 800, 600);
    }
    void TearDown() override
    {
        if (view->HasPageInstance()) {
            page.OnHide(view.get());
            view->HidePageInstance(&page);
        }
        view.reset();
        player.SetRunViewManager(nullptr);
        RKSysDestroyWindow(window);
    }
    // The page shown at 800 x 600 in the 400 x 300 window (the chapter's
    // minimum and maximum window size), with its objects attached and shown.
    void ShowLargePage()
    {
        view->SetWindowLimits(RKPoint(800, 600), RKPoint(800, 600));
        ASSERT_TRUE(view->ShowPageInstance(&page));
        ASSERT_TRUE(view->Resize(400, 300, true, true));
        page.OnShow(view.get());
        for (int32_t i = 0; auto* c = page.GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
                o->CreateGraphicsSession(nullptr);
        for (int32_t i = 0; auto* c = page.GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
                o->Start();
        view->ProcessPendingUpdates(); // the move replayed for a page just shown
        events.clear();
        moves.clear();
        triggers.clear();
        page.triggers.clear();
    }
    Listener* Add(uint32_t unique, const RKRect& rect, PLXRecursiveObjectContainer* parent = nullptr)
    {
        auto* o = new Listener(unique, &events, &moves);
        o->DesignRect() = rect;
        o->log = &triggers;
        (parent ? parent : &page)->AddChild(o, nullptr);
        return o;
    }
    static uint32_t Point(int32_t x, int32_t y) { return uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16); }
    std::string Events()
    {
        std::string all;
        for (const std::string& e : events)
            all += e + ";";
        events.clear();
        return all;
    }
    std::vector<std::string> Collisions()
    {
        std::vector<std::string> out;
        for (const std::string& t : triggers)
            if (t.rfind("collision", 0) == 0)
                out.push_back(t);
        triggers.clear();
        return out;
    }
    int32_t VerticalPosition() { return RKSysGetScrollPos(window, RK_SB_VERT); }

    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestSessionScope sessions;
    RKSysHWND window = 0;
    std::unique_ptr<ServicesView> view;
    PLXTestPage page{1};
    std::vector<std::string> events, triggers, moves;
};

TEST_F(RunViewServices, ScrollBarsFollowThePageAndEveryRequestMovesItWithinItsRange)
{
    ShowLargePage();
    RKSysScrollInfo info{sizeof info, RK_SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(RKSysGetScrollInfo(window, RK_SB_HORZ, info));
    EXPECT_EQ(info.nMax, 800);
    EXPECT_EQ(info.nPage, 401u);
    ASSERT_TRUE(RKSysGetScrollInfo(window, RK_SB_VERT, info));
    EXPECT_EQ(info.nMax, 600);
    EXPECT_EQ(info.nPage, 301u);

    const struct {
        uint32_t request;
        int32_t position; // after the request
    } cases[] = {
        {RK_SB_LINEDOWN, 1},          {RK_SB_LINEUP, 0},      {RK_SB_LINEUP, 0}, // never above 0
        {RK_SB_PAGEDOWN, 299},        {RK_SB_PAGEUP, 0},      {RK_SB_BOTTOM, 300}, // the bar keeps the last page
        {RK_SB_LINEDOWN, 300},        {RK_SB_TOP, 0},         {RK_SB_THUMBTRACK | (150u << 16), 150},
        {RK_SB_ENDSCROLL, 150},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view->OnVScroll(c.request, 0), 1);
        EXPECT_EQ(VerticalPosition(), c.position) << (c.request & 0xFFFF);
        EXPECT_EQ(view->GetLayout().GetOffsetY(), -c.position);
        EXPECT_EQ(view->GetGraphicsSession()->GetPageOffset().y, float(-c.position));
    }
    view->OnHScroll(RK_SB_PAGEDOWN, 0);
    EXPECT_EQ(view->GetLayout().GetOffsetX(), -399);
    // A point on the window maps to the scrolled page.
    RKPoint p(10, 10);
    view->OffsetPointToPage(p);
    EXPECT_EQ(p, RKPoint(409, 160));
}

TEST_F(RunViewServices, TheWheelScrollsTwentyPixelsANotchUnlessAnObjectTakesIt)
{
    Listener* object = Add(1, RKRect(0, 0, 800, 600));
    ShowLargePage();
    const struct {
        int32_t delta;
        bool taken; // the object handles the wheel event
        int32_t position;
        const char* events;
    } cases[] = {
        {-120, false, 20, "1:47;"}, {-60, false, 30, "1:47;"},   {120, false, 10, "1:46;"},
        {120, true, 10, "1:46;"},   {240, false, 0, "1:46;"},    {-120 * 40, false, 299, "1:47;"}, // the range less the page
    };
    for (const auto& c : cases) {
        object->handles.clear();
        if (c.taken)
            object->handles = {PLXRunView::kWheelAway, PLXRunView::kWheelTowards};
        EXPECT_EQ(view->OnMouseWheel(uint32_t(uint16_t(int16_t(c.delta))) << 16, Point(100, 100)), 1);
        EXPECT_EQ(VerticalPosition(), c.position) << c.delta;
        EXPECT_EQ(view->GetLayout().GetOffsetY(), -c.position);
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(RunViewServices, EdgeScrollingStepsEveryTickAndStopsAtTheFarEdge)
{
    ShowLargePage();
    // Inside the band but moving away from the edge: nothing starts.
    view->OnMouseMove(0, Point(390, 150));
    view->SetEdgeScrollMode(true);
    view->OnMouseMove(0, Point(385, 150));
    EXPECT_FALSE(view->IsEdgeScrolling());
    // Towards the right edge inside the band: it starts, with its timer.
    view->OnMouseMove(0, Point(395, 150));
    ASSERT_TRUE(view->IsEdgeScrolling());
    std::vector<int32_t> offsets;
    for (int32_t tick = 0; tick < 25; ++tick) {
        view->OnTimer(PLXRunView::kEdgeScrollTimer, 0);
        offsets.push_back(view->GetLayout().GetOffsetX());
    }
    EXPECT_EQ(offsets[0], -20);
    EXPECT_EQ(offsets[1], -40);
    EXPECT_EQ(offsets.back(), -400); // the page's right edge at the window's
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -400);
    EXPECT_EQ(RKSysGetScrollPos(window, RK_SB_HORZ), 400);
    // Back towards the left edge: the near edge never leaves a gap.
    view->OnMouseMove(0, Point(5, 150));
    EXPECT_TRUE(view->IsEdgeScrolling());
    for (int32_t tick = 0; tick < 30; ++tick)
        view->OnTimer(PLXRunView::kEdgeScrollTimer, 0);
    EXPECT_EQ(view->GetLayout().GetOffsetX(), 0);
    // Out of the bands: it stops, and a stray tick moves nothing.
    view->OnMouseMove(0, Point(200, 150));
    EXPECT_FALSE(view->IsEdgeScrolling());
    view->OnTimer(PLXRunView::kEdgeScrollTimer, 0);
    EXPECT_EQ(view->GetLayout().GetOffsetX(), 0);
}

TEST_F(RunViewServices, EdgeScrollingNeverStartsOnAPageThatFits)
{
    view->SetEdgeScrollMode(true);
    page.Props()->rect = RKRect(0, 0, 200, 100);
    view->SetWindowLimits(RKPoint(200, 100), RKPoint(200, 100));
    view->ShowPageInstance(&page);
    view->Resize(400, 300, true, true);
    for (uint32_t p : {Point(390, 150), Point(395, 150), Point(10, 5), Point(5, 2)})
        view->OnMouseMove(0, p);
    EXPECT_FALSE(view->IsEdgeScrolling());
}

TEST_F(RunViewServices, TheCapturedObjectGetsEveryMouseEventAndNobodyElse)
{
    Listener* a = Add(1, RKRect(0, 0, 100, 100));
    Listener* b = Add(2, RKRect(200, 0, 300, 100));
    ShowLargePage();
    EXPECT_TRUE(view->CaptureMouse(a));
    EXPECT_FALSE(view->CaptureMouse(b));
    EXPECT_FALSE(view->CaptureMouse(a));
    EXPECT_TRUE(view->IsMouseCaptured(a));
    // A press on b reaches only a; so does the wheel.
    view->OnLeftButtonDown(0, Point(250, 50));
    view->OnLeftButtonUp(0, Point(250, 50));
    view->OnMouseWheel(uint32_t(120) << 16, Point(250, 50));
    EXPECT_EQ(Events(), "1:2;1:3;1:46;");
    EXPECT_TRUE(page.triggers.empty());
    EXPECT_FALSE(view->ReleaseMouse(b));
    EXPECT_EQ(Events(), "");
    EXPECT_TRUE(view->ReleaseMouse(a));
    EXPECT_EQ(Events(), "1:17;");
    EXPECT_FALSE(view->HasMouseCapture());
    // Released: the press goes to the object under the mouse.
    view->OnLeftButtonDown(0, Point(250, 50));
    EXPECT_EQ(Events(), "2:2;");
}

TEST_F(RunViewServices, FocusEventsAndKeysGoToTheFocusObjectFirst)
{
    Listener* a = Add(1, RKRect(0, 0, 100, 100));
    Listener* b = Add(2, RKRect(200, 0, 300, 100));
    ShowLargePage();
    view->SetFocus(a);
    EXPECT_EQ(Events(), "");
    view->AnnounceFocus();
    EXPECT_EQ(Events(), "1:52;");
    view->SetFocus(b);
    EXPECT_EQ(Events(), "1:16;");
    EXPECT_EQ(view->GetFocusObject(), b);
    // b ignores the key: the active objects (b again among them) and then
    // the page get it.
    view->OnKeyDown('K', 0);
    EXPECT_EQ(Events(), "2:9;1:9;2:9;");
    EXPECT_EQ(page.triggers.size(), 1u);
    // b takes it: nobody else.
    b->handles = {PLXRunView::kKeyDown};
    page.triggers.clear();
    view->OnKeyDown('K', 0);
    EXPECT_EQ(Events(), "2:9;");
    EXPECT_TRUE(page.triggers.empty());
    view->KillFocus(a); // not the focus object: nothing
    EXPECT_EQ(Events(), "");
    view->KillFocus(b);
    EXPECT_EQ(Events(), "2:16;");
    // Hiding the page drops the focus without an event.
    view->SetFocus(a);
    page.OnHide(view.get());
    view->HidePageInstance(&page);
    EXPECT_EQ(view->GetFocusObject(), nullptr);
    EXPECT_EQ(Events(), "");
}

TEST_F(RunViewServices, AnObjectThatLeavesThePageHoldsNeitherTheFocusNorTheCapture)
{
    Listener* a = Add(1, RKRect(0, 0, 100, 100));
    Listener* b = Add(2, RKRect(200, 0, 300, 100));
    ShowLargePage();
    view->SetFocus(a);
    ASSERT_TRUE(view->CaptureMouse(a));
    // Destroyed as a script destroys a clone: detached, taken out, deleted.
    a->Detach(&page);
    page.RemoveChild(a, true);
    delete a;
    EXPECT_EQ(view->GetFocusObject(), nullptr);
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(Events(), ""); // nobody left to tell
    // Input goes on to what is still there.
    view->OnLeftButtonDown(0, Point(250, 50));
    view->OnKeyDown('K', 0);
    EXPECT_EQ(Events(), "2:2;2:9;");
    EXPECT_TRUE(view->CaptureMouse(b));
}

TEST_F(RunViewServices, MouseMovesReachEveryObjectTwicePerPass)
{
    // All levels are walked: the first pass from the last object back, the
    // second from the first on, whatever lies under the mouse.
    Listener* a = Add(1, RKRect(0, 0, 100, 100));
    Add(3, RKRect(10, 10, 20, 20), a);
    Add(2, RKRect(200, 0, 300, 100));
    ShowLargePage();
    moves.clear();
    view->OnMouseMove(0, Point(350, 250));
    EXPECT_EQ(moves, (std::vector<std::string>{"2:8", "3:8", "1:8", "1:22", "3:22", "2:22"}));
    // The same point again sends nothing.
    moves.clear();
    view->OnMouseMove(0, Point(350, 250));
    EXPECT_TRUE(moves.empty());
}

TEST_F(RunViewServices, RequestedCursorsAndTheSystemCursorsTheyLoad)
{
    PLXResourceIdentifier hand, arrow, programs, empty;
    hand.SetFileName("hand.cur", -1);
    arrow.SetFileName("%7F00", -1);
    programs.SetFileName("*65", -1);
    EXPECT_FALSE(view->SetRequestedCursor(nullptr, false));
    EXPECT_TRUE(view->SetRequestedCursor(&hand, false));
    EXPECT_FALSE(view->SetRequestedCursor(&hand, true)); // the same again
    EXPECT_FALSE(view->SetRequestedCursor(&empty, false));
    EXPECT_EQ(view->GetRequestedCursor(), hand);

    // A disabled window takes the system cursor, by number or from the
    // program's own.
    PLXFileManager files;
    player.files = &files;
    const RKSysHCURSOR own = RKSysLoadCursor(RK_IDC_CROSS);
    ASSERT_TRUE(RKSysRegisterProgramCursor(0x65, own));
    RKSysEnableWindow(window, false);
    const struct {
        PLXResourceIdentifier* cursor;
        RKSysHCURSOR shown;
    } cases[] = {{&arrow, RKSysLoadCursor(RK_IDC_ARROW)}, {&programs, own}, {&hand, RKSysLoadCursor(RK_IDC_ARROW)}};
    for (const auto& c : cases) {
        RKSysSetCursor(RKSysLoadCursor(RK_IDC_WAIT));
        view->SetRequestedCursor(c.cursor, false);
        view->UpdateCursor();
        EXPECT_EQ(RKSysGetCursor(), c.shown) << c.cursor->GetName().GetText();
        EXPECT_EQ(view->GetAppliedCursor(), *c.cursor);
        EXPECT_FALSE(view->IsCursorDirty());
    }
    RKSysEnableWindow(window, true);
    player.files = nullptr;
}

TEST_F(RunViewServices, ViewActionsAndTheViewScriptObject)
{
    const struct {
        int32_t code;
        bool handled;
    } cases[] = {{113, true}, {115, true}, {114, true}, {115, true}, {116, true}, {117, true}, {118, false}, {0, false}};
    for (const auto& c : cases) {
        PLXObjectAction action;
        action.SetActionCode(c.code);
        EXPECT_EQ(view->ReceiveAction(&action, nullptr) != 0, c.handled) << c.code;
        if (c.code == 113)
            EXPECT_TRUE(RKSysIsIconic(window));
        if (c.code == 114)
            EXPECT_TRUE(RKSysIsZoomed(window));
    }
    // Topmost and back keep the window's size.
    RKSysRect frame{0, 0, 0, 0};
    RKSysGetWindowRect(window, frame);
    EXPECT_EQ(frame.right - frame.left, 400);
    EXPECT_EQ(frame.bottom - frame.top, 300);
}

TEST_F(RunViewServices, SavedStatesAndDropRecordsOutliveThePage)
{
    IPLXObjectViewServices::SavedState state;
    state.shown = true;
    state.enabled = false;
    view->SaveObjectState(PLXObjectCode(1, 99, 5), std::move(state));
    const IPLXObjectViewServices::SavedState* found = view->FindObjectState(PLXObjectCode(1, 99, 5));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->shown);
    EXPECT_FALSE(found->enabled);
    EXPECT_EQ(view->FindObjectState(PLXObjectCode(1, 99, 6)), nullptr);

    std::vector<PLXObjectCode> dropped{PLXObjectCode(1, 99, 7)}, outCodes{PLXObjectCode(1, 1, 1)};
    std::vector<RKFloatPoint> positions{RKFloatPoint(1.5f, 2.5f)}, outPositions{RKFloatPoint(9, 9)};
    view->SaveDropState(PLXObjectCode(1, 99, 5), dropped, positions);
    view->FindDropState(PLXObjectCode(1, 99, 5), outCodes, outPositions);
    EXPECT_EQ(outCodes, dropped);
    ASSERT_EQ(outPositions.size(), 1u);
    EXPECT_EQ(outPositions[0].x, 1.5f);
    // A target without a record has its lists emptied.
    view->FindDropState(PLXObjectCode(1, 99, 8), outCodes, outPositions);
    EXPECT_TRUE(outCodes.empty());
    EXPECT_TRUE(outPositions.empty());
}

TEST_F(RunViewServices, MovedObjectsAreCheckedForCollisionsOnTheNextPendingPass)
{
    Listener* a = Add(1, RKRect(0, 0, 50, 50));
    Listener* b = Add(2, RKRect(200, 0, 250, 50));
    ShowLargePage();
    PLXCollisionTrigger trigger(b->GetObjectCode(), PLXCollisionTrigger::kDefaultEvent);
    trigger.Activate(nullptr, a);
    triggers.clear();
    // Moved twice before the pass: one check, one collision event.
    b->SetDisplayOffset(-170, 0);
    b->SetDisplayOffset(-175, 0);
    EXPECT_TRUE(view->HasCollisionChecks());
    EXPECT_TRUE(triggers.empty());
    view->ProcessPendingUpdates();
    EXPECT_FALSE(view->HasCollisionChecks());
    EXPECT_EQ(Collisions(), std::vector<std::string>{"collision 0x810001 2"});
    // Apart again.
    b->SetDisplayOffset(0, 0);
    view->ProcessPendingUpdates();
    EXPECT_EQ(Collisions(), std::vector<std::string>{"collision 0x810002 2"});
}

// Boxes of 0x00BBGGRR colours, later ones on top, as 0x00RRGGBB pixels.
std::vector<uint32_t> PixmanPicture(int32_t w, int32_t h, const std::vector<std::pair<RKRect, uint32_t>>& boxes)
{
    std::vector<uint32_t> pixels(size_t(w * h), 0);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    for (const auto& [r, c] : boxes) {
        pixman_color_t colour = {uint16_t((c & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                                 uint16_t(((c >> 16) & 255) * 257), 0xFFFF};
        pixman_box32_t box = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
        if (box.x1 < box.x2 && box.y1 < box.y2)
            pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colour, 1, &box);
    }
    pixman_image_unref(image);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

TEST_F(RunViewServices, AWrittenPageScrolledByTheWheelShowsWhatPixmanDraws)
{
    const std::string path = RKTestWritePublication(
        "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
        "      properties colour 0x00203040 rect 0 0 800 600\n        background type 1 colours 0x00336699\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost reader(64, 48);
    ASSERT_TRUE(reader.ShowPage(path, 10, RKTestPageHost::Chapter())) << reader.GetError();
    page.Props()->CopyFrom(*reader.GetPageProperties());
    ASSERT_NE(page.Props()->background, nullptr);
    RKInterfacePtr<IPLXPageGraphicsSession> session = view->GetGraphicsSession();
    // An object of the page below the window's first view.
    const RKRect box(100, 350, 300, 450);
    const uint32_t boxColour = 0x000000FF;
    RKInterfacePtr<IRKGfxObjectSize> size;
    ASSERT_TRUE(player.CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size));
    RKGfxObjectRect area;
    area.SetRect(box);
    size->SetObjectRect(area);
    RKInterfacePtr<IRKGfxObject> object;
    ASSERT_TRUE(player.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object));
    object->Init(session->GetPageObjectsGroup().Get(), size.Get());
    RKInterfacePtr<IRKGfxBackground> fill;
    ASSERT_TRUE(object.QueryInto(IID_IRKGfxBackground, fill));
    RKInterfacePtr<IRKGfxFillColour> colour;
    fill->GetColourFill(colour);
    colour->SetColour(boxColour);
    RKInterfacePtr<IRKGfxFill> asFill;
    colour.QueryInto(IID_IRKGfxFill, asFill);
    fill->SetFill(asFill.Get());
    ShowLargePage();
    // The stand-in page is no publication page: its background is handed
    // to the session as the page's own would be.
    ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
    session->ShowPageObjects(true);

    const struct {
        int32_t notches; // towards the user, in all so far
        int32_t position;
    } cases[] = {{0, 0}, {10, 200}, {20, 299}, {15, 199}};
    int32_t turned = 0;
    for (const auto& c : cases) {
        const int32_t delta = (turned - c.notches) * 120;
        turned = c.notches;
        if (delta != 0)
            view->OnMouseWheel(uint32_t(uint16_t(int16_t(delta))) << 16, Point(10, 10));
        view->ProcessPendingUpdates();
        ASSERT_EQ(VerticalPosition(), c.position);
        // The window's scroll bars take their share of the 400 x 300: the
        // client area left is what is compared.
        std::vector<uint32_t> frame(400 * 300, 0);
        int32_t shownWidth = 0, shownHeight = 0;
        RKSysRect client{0, 0, 0, 0};
        RKSysGetClientRect(window, client);
        RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
            shownWidth = std::min({400, w.storeWidth, int32_t(client.right)});
            shownHeight = std::min({300, w.storeHeight, int32_t(client.bottom)});
            for (int32_t y = 0; y < shownHeight; ++y)
                for (int32_t x = 0; x < shownWidth; ++x)
                    frame[size_t(y * 400 + x)] = w.store[size_t(y * w.storeWidth + x)] & 0xFFFFFFu;
        });
        ASSERT_EQ(shownWidth, 383);
        ASSERT_EQ(shownHeight, 283);
        RKRect shown = box;
        shown.Offset(0, -c.position);
        const std::vector<uint32_t> expected =
            PixmanPicture(400, 300, {{RKRect(0, 0, 400, 300), 0x00336699}, {shown, boxColour}});
        int32_t differences = 0;
        for (int32_t y = 0; y < shownHeight; ++y)
            for (int32_t x = 0; x < shownWidth; ++x)
                differences += frame[size_t(y * 400 + x)] != expected[size_t(y * 400 + x)];
        EXPECT_EQ(differences, 0) << "after " << c.notches << " notches " << std::hex << frame[0] << " "
                                  << expected[0] << " " << frame[400 * 299 + 150];
    }
    object->Close();
}

} // namespace

namespace {

// A page of a stack in the view: it logs the input actions it is handed
// ("P<n>:<code>", with "/<modifier word>" for keys) and handles the codes
// it is told to; its objects-in-front flag is a stored property.
class StackPage : public PLXTestStoredPage {
public:
    StackPage(int32_t unique, std::vector<std::string>* log)
        : PLXTestStoredPage(unique, RKRect(0, 0, 800, 600)), m_log(log)
    {
    }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext*) override
    {
        const int32_t code = action->GetActionCode();
        if (code == PLXRunView::kMouseMove || code == PLXRunView::kMouseMoveAfter)
            return 0;
        std::string entry = "P" + std::to_string(GetObjectCode().uniqueNumber) + ":" + std::to_string(code);
        if (auto* key = dynamic_cast<PLXKeyboardObjectAction*>(action))
            entry += "/" + std::to_string(key->GetModifiers());
        m_log->push_back(entry);
        return handles.count(code) ? 1 : 0;
    }
    std::set<int32_t> handles;

private:
    std::vector<std::string>* m_log;
};

} // namespace

TEST_F(RunViewServices, InputGoesToFlaggedPagesBeneathFirstThenDownTheStack)
{
    // Pages 1 (current) over 2 over 3, each with one object (11, 12, 13)
    // under the point.
    struct Case {
        const char* what;
        bool inFront[3];            // pages 1, 2, 3
        int32_t handledByObject;    // unique number of the object that takes event 2, 0 none
        int32_t handledByPage;      // page that takes event 2, 0 none
        const char* expected;
    } cases[] = {
        {"nobody flagged: the current page, then down", {false, false, false}, 0, 0,
         "11:2;12:2;13:2;P1:2;P2:2;P3:2;"},
        {"flagged pages beneath first, the lowest first; the current page after", {false, true, true}, 0, 0,
         "13:2;12:2;P3:2;P2:2;11:2;P1:2;"},
        {"the current page's own flag does not put it first", {true, false, true}, 0, 0,
         "13:2;P3:2;11:2;12:2;P1:2;P2:2;"},
        {"an object of a flagged page takes it: nobody else", {false, true, false}, 12, 0, "12:2;"},
        {"a flagged page takes it before the objects of the current page", {false, false, true}, 0, 3,
         "13:2;P3:2;"},
        {"the current page's objects before any page", {false, false, false}, 0, 2, "11:2;12:2;13:2;P1:2;P2:2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        auto pages = std::make_unique<std::array<std::unique_ptr<StackPage>, 3>>();
        std::vector<Listener*> objects;
        for (int32_t n = 0; n < 3; ++n) {
            (*pages)[size_t(n)] = std::make_unique<StackPage>(n + 1, &log);
            StackPage* p = (*pages)[size_t(n)].get();
            p->GetPageProperties()->masterObjectsActive = c.inFront[n];
            if (c.handledByPage == n + 1)
                p->handles = {PLXRunView::kLeftDown};
            auto* o = new Listener(uint32_t(11 + n), &log, &moves);
            o->DesignRect() = RKRect(0, 0, 100, 100);
            if (c.handledByObject == 11 + n)
                o->handles = {PLXRunView::kLeftDown};
            p->AddChild(o, nullptr);
            objects.push_back(o);
        }
        StackPage& top = *(*pages)[0];
        top.SetNextInstance((*pages)[1].get());
        (*pages)[1]->SetAboveInstance(&top);
        (*pages)[1]->SetNextInstance((*pages)[2].get());
        (*pages)[2]->SetAboveInstance((*pages)[1].get());
        view->SetWindowLimits(RKPoint(800, 600), RKPoint(800, 600));
        ASSERT_TRUE(view->ShowPageInstance(&top));
        ASSERT_TRUE(view->Resize(400, 300, true, true));
        for (auto& p : *pages)
            p->OnShow(view.get());
        for (Listener* o : objects)
            o->CreateGraphicsSession(nullptr);
        for (Listener* o : objects)
            o->Start();
        view->ProcessPendingUpdates();
        log.clear();
        view->OnLeftButtonDown(0, Point(50, 50));
        std::string all;
        for (const std::string& e : log)
            all += e + ";";
        EXPECT_EQ(all, c.expected);
        view->OnLeftButtonUp(0, Point(50, 50));
        for (auto& p : *pages)
            p->OnHide(view.get());
        view->HidePageInstance(&top);
    }
}

TEST_F(RunViewServices, FocusLossReleasesWhatWasHeldAndKeysCarryTheirModifierWord)
{
    std::vector<std::string> log;
    StackPage top(1, &log);
    auto* o = new Listener(11, &log, &moves);
    o->DesignRect() = RKRect(0, 0, 100, 100);
    top.AddChild(o, nullptr);
    view->SetWindowLimits(RKPoint(800, 600), RKPoint(800, 600));
    ASSERT_TRUE(view->ShowPageInstance(&top));
    ASSERT_TRUE(view->Resize(400, 300, true, true));
    top.OnShow(view.get());
    o->CreateGraphicsSession(nullptr);
    o->Start();
    view->ProcessPendingUpdates();
    struct Step {
        const char* what;
        std::function<void()> input;
        const char* expected;
    } steps[] = {
        {"press on the object", [&] { view->OnLeftButtonDown(0, Point(50, 50)); }, "11:2;P1:2;"},
        {"right press off the object, on the page", [&] { view->OnRightButtonDown(0, Point(300, 250)); }, "P1:5;"},
        {"a key", [&] { view->OnKeyDown('A', 0x1E0001); }, "11:9;P1:9/0;"},
        {"a character carries 0xffff", [&] { view->OnCharacter('a', 0x1E0001); }, "11:11;P1:11/65535;"},
        // At the last point, off the object.
        {"focus lost: left up, right up, then key up with 0xffff",
         [&] { view->OnKillFocus(); }, "P1:3;P1:6;11:10;P1:10/65535;"},
        {"nothing is held any more", [&] { view->OnKillFocus(); }, ""},
        {"a double click on the object", [&] { view->OnLeftDoubleClick(0, Point(20, 20)); }, "11:4;P1:4;"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        log.clear();
        s.input();
        std::string all;
        for (const std::string& e : log)
            all += e + ";";
        EXPECT_EQ(all, s.expected);
    }
    top.OnHide(view.get());
    view->HidePageInstance(&top);
}
