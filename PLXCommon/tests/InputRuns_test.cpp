// Writer-made pages of active objects shown in the run view on the headless
// host and driven by scripted mouse and key input on the virtual clock. The
// objects' action lists send messages (delivered through the player's queue
// after the input message) whose handler writes the page variable "order",
// which the tests read; the test kind logs its triggers and script events
// as they fire; the frames show where the objects are. Clicks, modifiers and auto-repeat of hot spots, persistent
// hidden objects, and dragging onto accepting, refusing, full and
// pushing-out targets with the glide home and drops kept across visits.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXDragDropController.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptExecutionContext.h"
#include "testsupport/RKTestViewHost.h"

namespace InputRunsTest {

// The active kind is the tests' own; the record kinds are the stored ones.
const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);
const PLXClassRegistration regEvent(3, 0, &PLXTestMake<PLXEvent>);
const PLXClassRegistration regAction(3, 1, &PLXTestMake<PLXObjectAction>);
const PLXClassRegistration regMouse(3, 14, &PLXTestMake<PLXMouseTrigger>);
const PLXClassRegistration regDrop(3, 16, &PLXTestMake<PLXDropTrigger>);
const PLXClassRegistration regCustom(3, 104, &PLXTestMake<PLXCustomAction>);

// Colours as stored (0x00BBGGRR) and as the frame shows them.
constexpr uint32_t kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000, kGrey = 0x00808080;
constexpr uint32_t kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF, kGreyPixel = 0x808080;
constexpr uint32_t kWhitePixel = 0xFFFFFF;

// An event of an object: its trigger (3/14 mouse or 3/16 drop) with the
// value, the message its list sends the object, whether the list then
// hides the object, and the one object a drop trigger is for (none: any).
struct Event {
    int32_t triggerClass;
    uint32_t value;
    std::string note;
    bool hide = false;
    std::string dropped = "";
};

// The description lines of a top-level object of the test kind with one
// look of a colour; `hotspot` lines go to the hot-spot level, `active`
// lines to the active level.
std::string Object(uint32_t unique, const RKRect& r, uint32_t colour, const std::vector<Event>& events,
                   const std::string& hotspot = "", const std::string& active = "",
                   const std::vector<int32_t>& stateLooks = {})
{
    static uint32_t next = 1;
    const std::string code = "1/99/" + std::to_string(unique);
    std::string s = "  active " + code + "\n    properties\n      hotspot\n        graphical\n";
    if (!events.empty()) {
        s += "          object\n            events\n";
        for (const Event& e : events) {
            const std::string n = std::to_string(next++);
            s += "              event 3/0/" + n + " name \"e" + n + "\"\n";
            s += "                action 3/104/" + n + " target " + code + " action 1600\n";
            s += "                  data str \"" + e.note + "\"\n";
            if (e.hide)
                s += "                action 3/1/" + std::to_string(next++) + " target " + code + " action 13\n";
            s += "                trigger 3/" + std::to_string(e.triggerClass) + "/" + n + " event " +
                 std::to_string(e.value) + "\n";
            if (!e.dropped.empty())
                s += "                  accept " + e.dropped + "\n";
        }
    }
    s += "          rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom) + "\n";
    if (hotspot.find("passthrough") == std::string::npos)
        s += "        passthrough 0\n";
    for (size_t at = 0; at < hotspot.size();) {
        const size_t end = hotspot.find('\n', at);
        s += "        " + hotspot.substr(at, end - at) + "\n";
        at = end == std::string::npos ? hotspot.size() : end + 1;
    }
    for (size_t at = 0; at < active.size();) {
        const size_t end = active.find('\n', at);
        s += "      " + active.substr(at, end - at) + "\n";
        at = end == std::string::npos ? active.size() : end + 1;
    }
    // The state looks (of dragging and of targets) look as the first one
    // does, so that they can be chosen.
    std::vector<int32_t> ids{1};
    ids.insert(ids.end(), stateLooks.begin(), stateLooks.end());
    for (int32_t id : ids) {
        char look[112];
        std::snprintf(look, sizeof look, "      appearance id %d parent 0\n        background type 1 colours 0x%08X 0\n", id,
                      colour);
        s += look;
    }
    return s;
}

class InputRuns;
InputRuns* g_run = nullptr;

class InputRuns : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        FillWindowWithPage();
        g_run = this;
    }
    void TearDown() override
    {
        PLXTestViewRun::TearDown();
        g_run = nullptr;
    }

    // The objects read from the writer's folder onto the page.
    void Load(const std::string& lines, const std::vector<uint32_t>& uniques)
    {
        PLXWrittenFolder folder(0x05000110, lines);
        for (uint32_t u : uniques) {
            auto* o = new PLXTestActive(u);
            page.AddChild(o, nullptr);
            try {
                o->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                ADD_FAILURE() << "object " << u << " did not read";
            }
            o->log = &log;
            loaded.push_back(o);
        }
    }
    PLXTestActive* Get(uint32_t unique)
    {
        return dynamic_cast<PLXTestActive*>(page.FindChildByCode(PLXObjectCode(1, PLXTestActive::kClassId, unique), true));
    }
    // The stand-in page is no publication page: its background is handed
    // to the session as a page's own would be.
    void Show()
    {
        host->ShowPage(&page);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
        session->ShowPageObjects(true);
        // Each object hears its messages and its script mouse events; as a
        // page's scripts do, they register on every visit.
        for (PLXTestActive* o : loaded) {
            Handle(o, 41, &Heard);
            Handle(o, 3, &Scripted<3>);
            Handle(o, 4, &Scripted<4>);
            Handle(o, 5, &Scripted<5>);
        }
        host->Run(1);
        log.clear();
    }
    void Hide() { host->HidePage(&page); }
    // Scripted input from now, then the loop for `ms`.
    void Play(const std::string& lines, uint32_t ms)
    {
        ASSERT_TRUE(host->Input(lines)) << host->GetError();
        host->Run(ms);
    }
    // The page variable the handler writes, emptied for the next step.
    std::string Order()
    {
        std::string text;
        if (RKScriptValue* v = page.FindVariable("order")) {
            RKString s;
            v->ToString(s);
            text = s.GetText();
        }
        page.DefineVariable("order", RKScriptValue(""));
        return text;
    }
    // The log since the last call, without the moves' triggers.
    std::vector<std::string> Fired()
    {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e != "mouse 0xb")
                out.push_back(e);
        log.clear();
        return out;
    }
    uint32_t Pixel(int32_t x, int32_t y) { return host->GetPixel(x, y); }
    static RKPoint Offset(PLXActiveGraphicalObject* o)
    {
        const PLXDisplayData* d = o->GetDisplayData();
        return d ? RKPoint(int32_t(d->GetX()), int32_t(d->GetY())) : RKPoint(0, 0);
    }

    std::vector<PLXTestActive*> loaded;
    // Triggers ("mouse 0x1", "drop 0x800201 11") and script events as fired.
    std::vector<std::string> log;

private:
    static void Handle(PLXTestActive* o, int32_t id, RKScriptNativeMethod m)
    {
        auto* f = new RKScriptBuiltInFunction(m);
        f->AddRef();
        o->RegisterHandler(id, f);
        f->Release();
    }
    void Write(const std::string& text)
    {
        std::string order;
        if (RKScriptValue* v = page.FindVariable("order")) {
            RKString s;
            v->ToString(s);
            order = s.GetText();
        }
        order += (order.empty() ? "" : ",") + text;
        page.DefineVariable("order", RKScriptValue(order.c_str()));
    }
    // Custom messages: their name is the note.
    static RKScriptStatus& Heard(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue&)
    {
        status.Set(RKScriptStatusNormal);
        if (count < 1 || !args[0].GetObject() || !g_run)
            return status;
        const RKScriptValue* name = args[0].GetObject()->Get(RKString("name"));
        RKString text;
        if (name)
            name->ToString(text);
        g_run->Write(text.GetText());
        context->SetReturnValue(RKScriptValue::MakeBoolean(true));
        status.Set(RKScriptStatusReturn);
        return status;
    }
    template <int Id>
    static RKScriptStatus& Scripted(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                    const RKScriptValue&)
    {
        static const char* const names[] = {"", "", "", "lmousedown", "lmouseup", "lclick"};
        if (g_run)
            g_run->log.push_back(names[Id]);
        status.Set(RKScriptStatusNormal);
        return status;
    }
};

} // namespace InputRunsTest

using namespace InputRunsTest;

TEST_F(InputRuns, PressAndReleaseFireTriggersAndScriptEventsInOrderWithTheModifiersHeld)
{
    using V = std::vector<std::string>;
    Load(Object(1, RKRect(20, 20, 100, 80), kBlue,
                {{14, 0x1, "press"}, {14, 0x2, "click"}, {14, 0x51, "press 0x51"}, {14, 0x52, "click 0x52"}}),
         {1});
    Show();
    EXPECT_EQ(Pixel(60, 50), kBluePixel);
    Play("0 move 60 50\n", 10);
    EXPECT_EQ(Fired(), (V{"mouse 0x7"}));
    Order();
    Play("10 down left 60 50\n20 up left 60 50\n", 50);
    EXPECT_EQ(Fired(), (V{"mouse 0x1", "lmousedown", "lmouseup", "mouse 0x2", "lclick"}));
    EXPECT_EQ(Order(), "press,click");
    // Shift and Ctrl held through the click.
    Play("0 keydown 0x10\n0 keydown 0x11\n20 down left 60 50\n40 up left 60 50\n50 keyup 0x11\n50 keyup 0x10\n", 100);
    EXPECT_EQ(Fired(), (V{"mouse 0x51", "lmousedown", "lmouseup", "mouse 0x52", "lclick"}));
    EXPECT_EQ(Order(), "press 0x51,click 0x52");
    // Released off the object after a press on it: no click (the release
    // is offered to what lies under the mouse); off the object nothing at all.
    Play("10 down left 60 50\n20 move 200 200\n30 up left 200 200\n", 50);
    EXPECT_EQ(Fired(), (V{"mouse 0x1", "lmousedown", "mouse 0x8"}));
    EXPECT_EQ(Order(), "press");
    Play("10 click left 200 200\n", 50);
    EXPECT_EQ(Fired(), V{});
    EXPECT_EQ(Order(), "");
}

TEST_F(InputRuns, AHeldPressRepeatsAt400ThenEvery100Ms)
{
    Load(Object(2, RKRect(120, 20, 180, 80), kGreen, {{14, 0x1, "repeat"}}, "autorepeat 1"), {2});
    Show();
    Play("0 move 150 50\n", 10);
    Fired();
    Order();
    // Held for 650 ms; the press triggers noted at the pass they fire in.
    ASSERT_TRUE(host->Input("100 down left 150 50\n750 up left 150 50\n"));
    std::vector<uint32_t> times;
    for (uint32_t t = 1; t <= 1500; ++t) {
        host->Run(1);
        for (const std::string& e : Fired())
            if (e == "mouse 0x1")
                times.push_back(t - 100);
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 400, 500, 600}));
    // Each one ran the action list.
    EXPECT_EQ(Order(), "repeat,repeat,repeat,repeat");
}

TEST_F(InputRuns, APersistentHiddenObjectStaysHiddenWhenItsPageIsShownAgain)
{
    Load(Object(3, RKRect(20, 100, 100, 150), kRed, {{14, 0x2, "hidden 3", true}}, "", "keepstate 1") +
             Object(4, RKRect(120, 100, 200, 150), kGreen, {{14, 0x2, "hidden 4", true}}),
         {3, 4});
    Show();
    EXPECT_EQ(Pixel(60, 125), kRedPixel);
    EXPECT_EQ(Pixel(160, 125), kGreenPixel);
    Order();
    Play("0 move 60 125\n10 click left 60 125\n50 move 160 125\n60 click left 160 125\n", 100);
    EXPECT_EQ(Order(), "hidden 3,hidden 4");
    EXPECT_EQ(Pixel(60, 125), kWhitePixel);
    EXPECT_EQ(Pixel(160, 125), kWhitePixel);

    Hide();
    Show();
    host->Run(20);
    // The persistent one comes back hidden; the other is shown afresh.
    EXPECT_EQ(Get(3)->GetDisplayState(), 0);
    EXPECT_EQ(Pixel(60, 125), kWhitePixel);
    EXPECT_EQ(Get(4)->GetDisplayState(), 2);
    EXPECT_EQ(Pixel(160, 125), kGreenPixel);
    Play("0 move 60 125\n10 click left 60 125\n50 move 160 125\n60 click left 160 125\n", 100);
    EXPECT_EQ(Order(), "hidden 4");
}

namespace InputRunsTest {

// A draggable of the test kind; a return time of 0 leaves it where it is let go.
std::string Draggable(uint32_t unique, const RKRect& r, uint32_t colour, int32_t returnTime,
                      const std::vector<Event>& events = {}, bool keepInside = false)
{
    return Object(unique, r, colour, events, "",
                  "drag 1\nreturntime " + std::to_string(returnTime) + "\nkeepinside " + (keepInside ? "1" : "0"),
                  {61, 62, 63, 64, 65});
}

// A drop target testing the pointer (unless the options say otherwise) and
// leaving items where they fall (unless told to centre or grid them).
std::string Target(uint32_t unique, const RKRect& r, int32_t capacity, uint32_t options,
                   const std::vector<Event>& events, const std::string& more = "", int32_t arrangement = 0)
{
    return Object(unique, r, kGrey, events, "",
                  "droptarget 1\ncapacity " + std::to_string(capacity) + "\ndropoptions " + std::to_string(options) +
                      "\narrangement " + std::to_string(arrangement) + (more.empty() ? "" : "\n" + more),
                  {50, 51, 52, 53});
}

// Press at the first point, move through the others 10 ms apart and
// (unless told otherwise) release at the last; the lines of the input
// script. The drag starts at the first move away from the press point.
std::string DragLines(std::initializer_list<RKPoint> path, bool release = true)
{
    std::string s;
    int32_t t = 0;
    const RKPoint first = *path.begin(), last = *(path.end() - 1);
    s += std::to_string(t) + " move " + std::to_string(first.x) + " " + std::to_string(first.y) + "\n";
    t += 10;
    s += std::to_string(t) + " down left " + std::to_string(first.x) + " " + std::to_string(first.y) + "\n";
    for (const RKPoint& p : path) {
        t += 10;
        s += std::to_string(t) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    t += 10;
    if (release)
        s += std::to_string(t) + " up left " + std::to_string(last.x) + " " + std::to_string(last.y) + "\n";
    return s;
}

using A = PLXActiveGraphicalObject;

} // namespace InputRunsTest

TEST_F(InputRuns, DroppedOnAnAcceptingTargetAnItemStaysThereAcrossPageVisits)
{
    Load(Target(21, RKRect(100, 10, 200, 110), -1, A::kRememberItems,
                {{16, 0x800201, "T1 got"}, {16, 0x800202, "T1 lost"}}) +
             Draggable(11, RKRect(10, 10, 50, 50), kRed, 400, {{16, 0x800204, "A landed"}}),
         {21, 11});
    Show();
    PLXTestActive* a = Get(11);
    PLXTestActive* t = Get(21);
    EXPECT_EQ(Pixel(30, 30), kRedPixel);
    EXPECT_EQ(Pixel(150, 60), kGreyPixel);
    Order();
    // The first move starts the drag, however short.
    Play(DragLines({{30, 30}, {31, 30}, {80, 40}, {150, 60}}), 100);
    EXPECT_EQ(Order(), "A landed,T1 got");
    EXPECT_EQ(Offset(a).x, 150 - 31);
    EXPECT_EQ(Offset(a).y, 30);
    EXPECT_EQ(a->GetDropTarget(), t);
    EXPECT_EQ(t->DroppedItems(), std::vector<PLXObjectCode>{a->GetObjectCode()});
    EXPECT_EQ(a->GetStateAppearance(), A::kOnTargetLook);
    EXPECT_EQ(t->GetStateAppearance(), A::kTargetHoldsLook);
    EXPECT_FALSE(host->GetView().HasMouseCapture());
    EXPECT_EQ(Pixel(150, 60), kRedPixel);
    EXPECT_EQ(Pixel(30, 30), kWhitePixel);

    // Another visit: the target puts its item back where it lay.
    Hide();
    Show();
    host->Run(20);
    EXPECT_EQ(a->GetDropTarget(), t);
    EXPECT_EQ(t->DroppedItems(), std::vector<PLXObjectCode>{a->GetObjectCode()});
    EXPECT_EQ(Offset(a).x, 119);
    EXPECT_EQ(Offset(a).y, 30);
    EXPECT_EQ(Pixel(150, 60), kRedPixel);
    EXPECT_EQ(Pixel(30, 30), kWhitePixel);
    // Without the target's leave to drag off, a press and moves leave it be.
    Order();
    Play(DragLines({{150, 60}, {151, 60}, {300, 250}}), 100);
    EXPECT_EQ(Order(), "");
    EXPECT_EQ(Offset(a).x, 119);
    EXPECT_EQ(a->GetDropTarget(), t);
}

// A press on an item lying on a target that lets nothing through goes to
// the item, which is drawn on top of it: the item is dragged off again.
TEST_F(InputRuns, APressOnAnItemLyingOnATargetGoesToTheItem)
{
    Load(Target(21, RKRect(100, 10, 200, 110), -1, A::kDragOffAgain,
                {{16, 0x800201, "T1 got"}, {16, 0x800202, "T1 lost"}}) +
             Draggable(11, RKRect(10, 10, 50, 50), kRed, 0),
         {21, 11});
    Show();
    PLXTestActive* a = Get(11);
    PLXTestActive* t = Get(21);
    Order();
    Play(DragLines({{30, 30}, {31, 30}, {150, 60}}), 100);
    EXPECT_EQ(Order(), "T1 got");
    ASSERT_EQ(a->GetDropTarget(), t);
    EXPECT_EQ(Pixel(150, 60), kRedPixel);
    // Pressed where it lies over the target, then dragged off it.
    Play(DragLines({{150, 60}, {151, 60}, {300, 250}}), 100);
    EXPECT_EQ(Order(), "T1 lost");
    EXPECT_EQ(a->GetDropTarget(), nullptr);
    EXPECT_TRUE(t->DroppedItems().empty());
    EXPECT_EQ(Offset(a), RKPoint(150 - 31 + 300 - 151, 60 - 30 + 250 - 60));
    EXPECT_EQ(Pixel(300, 250), kRedPixel);
    EXPECT_EQ(Pixel(150, 60), kGreyPixel);
}

// Collisions in play: dragging an object whose collision triggers watch
// another moves it through its display offset, which queues it for the run
// view's collision pass; the pass fires "collides" when the two meet and
// "parted" when they part, once each.
TEST_F(InputRuns, DraggingAnObjectOntoTheOneItWatchesFiresItsCollisionTriggers)
{
    std::string a = Draggable(11, RKRect(10, 10, 40, 40), kRed, 0,
                              {{91, 0x810001, "A hits B"}, {91, 0x810002, "A leaves B"}});
    // Both triggers watch B.
    for (const char* event : {"event 8454145\n", "event 8454146\n"}) {
        const size_t at = a.find(event);
        ASSERT_NE(at, std::string::npos);
        a.insert(at + std::strlen(event), "                  watch 1/99/12\n");
    }
    Load(a + Object(12, RKRect(200, 10, 240, 50), kBlue, {}), {11, 12});
    Show();
    PLXTestActive* objectA = Get(11);
    ASSERT_EQ(objectA->CollisionPartners(), std::vector<PLXObjectCode>{Get(12)->GetObjectCode()});
    Order();
    // Towards B without touching it: nothing.
    Play(DragLines({{25, 25}, {26, 25}, {150, 25}}, false), 50);
    EXPECT_EQ(Order(), "");
    // Onto B, along it, then away and let go.
    Play("0 move 210 25\n10 move 215 30\n20 move 100 120\n30 up left 100 120\n", 50);
    EXPECT_EQ(Order(), "A hits B,A leaves B");
    EXPECT_TRUE(objectA->CurrentCollisions().empty());
}

TEST_F(InputRuns, ReleasedOverARefusingTargetAnObjectGlidesHomeOnTheClock)
{
    Load(Target(22, RKRect(250, 10, 350, 110), -1, 0, {{16, 0x800205, "T2 refused"}}, "accept 1/99/99") +
             Draggable(11, RKRect(10, 10, 50, 50), kRed, 400, {{16, 0x800204, "A landed"}}),
         {22, 11});
    Show();
    PLXTestActive* a = Get(11);
    PLXTestActive* t = Get(22);
    Order();
    // Over the target it is refused (and still counts as over a target).
    Play(DragLines({{30, 30}, {31, 30}, {300, 60}}, false), 50);
    EXPECT_EQ(a->GetStateAppearance(), A::kOverRefusingLook);
    EXPECT_EQ(t->GetStateAppearance(), A::kTargetRefusesLook);
    EXPECT_EQ(Order(), "");
    // Let go there: refused once, then home in 400 ms, linearly in integers.
    Play("1 up left 300 60\n", 1);
    Play("", 1); // the queued message
    EXPECT_EQ(Order(), "T2 refused");
    EXPECT_EQ(Offset(a).x, 269 * 399 / 400);
    EXPECT_EQ(Offset(a).y, 30 * 399 / 400);
    EXPECT_EQ(a->GetStateAppearance(), A::kReturningLook);
    EXPECT_EQ(a->FindDragController()->GetState(), PLXDragDropController::kReturning);
    host->Run(99);
    EXPECT_EQ(Offset(a).x, 269 * 300 / 400);
    EXPECT_EQ(Offset(a).y, 30 * 300 / 400);
    host->Run(100);
    EXPECT_EQ(Offset(a).x, 269 * 200 / 400);
    EXPECT_EQ(Offset(a).y, 30 * 200 / 400);
    // Drawn where it is: its centre (30, 30) moved by the offset.
    EXPECT_EQ(Pixel(30 + 134, 30 + 15), kRedPixel);
    EXPECT_EQ(Pixel(30, 30), kWhitePixel);
    host->Run(200);
    EXPECT_EQ(Offset(a).x, 0);
    EXPECT_EQ(Offset(a).y, 0);
    EXPECT_EQ(a->FindDragController()->GetState(), PLXDragDropController::kIdle);
    EXPECT_EQ(a->GetStateAppearance(), A::kNormalLook);
    EXPECT_EQ(a->GetDropTarget(), nullptr);
    EXPECT_TRUE(t->DroppedItems().empty());
    EXPECT_EQ(Pixel(30, 30), kRedPixel);
    EXPECT_EQ(Pixel(30 + 134, 30 + 15), kWhitePixel);
    EXPECT_EQ(Order(), "");
}

TEST_F(InputRuns, AFullTargetRefusesAndAPushingOutTargetSendsItsOldestItemHome)
{
    Load(Target(23, RKRect(100, 150, 200, 250), 1, 0,
                {{16, 0x800201, "T3 got"}, {16, 0x800203, "T3 full"}, {16, 0x800205, "T3 refused"}}) +
             Target(24, RKRect(250, 150, 350, 250), 1, A::kPushOut,
                    {{16, 0x800201, "T4 got"}, {16, 0x800202, "T4 lost"}, {16, 0x800203, "T4 full"}}) +
             Draggable(12, RKRect(10, 160, 40, 190), kGreen, 0) + Draggable(13, RKRect(10, 200, 40, 230), kBlue, 400) +
             Draggable(14, RKRect(10, 240, 40, 270), kRed, 400),
         {23, 24, 12, 13, 14});
    Show();
    PLXTestActive *t3 = Get(23), *t4 = Get(24), *b = Get(12), *c = Get(13), *d = Get(14);
    Order();
    Play(DragLines({{25, 175}, {26, 175}, {150, 200}}), 100);
    EXPECT_EQ(Order(), "T3 got,T3 full");
    EXPECT_EQ(t3->GetStateAppearance(), A::kTargetFullLook);
    EXPECT_EQ(t3->DroppedItems(), std::vector<PLXObjectCode>{b->GetObjectCode()});

    // Every move over the full target is refused once, although the run view
    // hands the captured object each move twice (the captured dispatch, then
    // the pass to every object); the release is refused twice (its test, then
    // the refusal).
    Play(DragLines({{25, 215}, {26, 215}, {140, 200}, {160, 200}}), 100);
    EXPECT_EQ(Order(), "T3 refused,T3 refused,T3 refused,T3 refused");
    EXPECT_EQ(c->GetDropTarget(), nullptr);
    EXPECT_EQ(t3->DroppedItems(), std::vector<PLXObjectCode>{b->GetObjectCode()});
    host->Run(400);
    EXPECT_EQ(Offset(c).x, 0);
    EXPECT_EQ(Pixel(25, 215), kBluePixel);

    Play(DragLines({{25, 255}, {26, 255}, {300, 200}}), 100);
    EXPECT_EQ(Order(), "T4 got,T4 full");
    EXPECT_EQ(d->GetDropTarget(), t4);
    // The newcomer is taken; the oldest item leaves and glides home.
    Play(DragLines({{25, 215}, {26, 215}, {310, 190}}), 100);
    EXPECT_EQ(Order(), "T4 got,T4 full,T4 lost");
    EXPECT_EQ(c->GetDropTarget(), t4);
    EXPECT_EQ(d->GetDropTarget(), nullptr);
    EXPECT_EQ(t4->DroppedItems(), std::vector<PLXObjectCode>{c->GetObjectCode()});
    EXPECT_EQ(d->FindDragController()->GetState(), PLXDragDropController::kReturning);
    host->Run(400);
    EXPECT_EQ(Offset(d).x, 0);
    EXPECT_EQ(Offset(d).y, 0);
    EXPECT_EQ(Pixel(25, 255), kRedPixel);
    EXPECT_EQ(Pixel(310, 190), kBluePixel);
    EXPECT_EQ(Pixel(150, 200), kGreenPixel);
}

TEST_F(InputRuns, ATargetGridsItsItemsAndRegridsWhenOneIsDraggedOffAnotherCentresAnItemInsideIt)
{
    constexpr uint32_t kYellow = 0x0000FFFF, kYellowPixel = 0xFFFF00;
    // G: 200 x 100 at (100, 150), a grid, items may be dragged off again;
    // it lets presses through (the items lying on it are asked before it in
    // any case).
    // K: 70 x 70 at (320, 20), centres an item whose rectangle lies inside.
    Load(Object(31, RKRect(100, 150, 300, 250), kGrey, {{16, 0x800201, "G got"}, {16, 0x800202, "G lost"}},
                "passthrough 1", "droptarget 1\ncapacity -1\ndropoptions 1\narrangement 2", {50, 51, 52, 53}) +
             Target(32, RKRect(320, 20, 390, 90), -1, A::kOverlapCounts, {{16, 0x800201, "K got"}}, "", 1) +
             Draggable(11, RKRect(10, 10, 30, 30), kRed, 0, {}, true) +
             Draggable(12, RKRect(10, 50, 30, 70), kGreen, 0, {}, true) +
             Draggable(13, RKRect(10, 90, 30, 110), kBlue, 0, {}, true) +
             Draggable(14, RKRect(10, 130, 40, 160), kYellow, 0),
         {31, 32, 11, 12, 13, 14});
    Show();
    PLXTestActive *g = Get(31), *k = Get(32), *a = Get(11), *b = Get(12), *c = Get(13), *d = Get(14);
    Order();
    // 20 x 20 items: gaps 20 / 8 = 2, (200 - 2) / 22 = 9 columns, no room
    // left over, so the cell centres are 12 + 22 i across and 2 + 22 / 2 = 13
    // down from the target's corner: (112, 163), (134, 163), (156, 163).
    Play(DragLines({{20, 20}, {21, 20}, {200, 200}}), 100);
    Play(DragLines({{20, 60}, {21, 60}, {250, 220}}), 100);
    Play(DragLines({{20, 100}, {21, 100}, {280, 240}}), 100);
    EXPECT_EQ(Order(), "G got,G got,G got");
    EXPECT_EQ(g->DroppedItems(), (std::vector<PLXObjectCode>{a->GetObjectCode(), b->GetObjectCode(), c->GetObjectCode()}));
    EXPECT_EQ(Offset(a), RKPoint(112 - 20, 163 - 20));
    EXPECT_EQ(Offset(b), RKPoint(134 - 20, 163 - 60));
    EXPECT_EQ(Offset(c), RKPoint(156 - 20, 163 - 100));
    EXPECT_EQ(Pixel(112, 163), kRedPixel);
    EXPECT_EQ(Pixel(134, 163), kGreenPixel);
    EXPECT_EQ(Pixel(156, 163), kBluePixel);
    EXPECT_EQ(Pixel(20, 20), kWhitePixel);

    // The first item dragged off to the bottom-left corner and beyond: kept
    // inside the page, it stops at (0, 280)-(20, 300); the others close up.
    Play(DragLines({{112, 163}, {113, 163}, {60, 250}, {0, 299}}), 100);
    EXPECT_EQ(Order(), "G lost");
    EXPECT_EQ(a->GetDropTarget(), nullptr);
    EXPECT_EQ(a->GetStateAppearance(), A::kNormalLook);
    EXPECT_EQ(Offset(a), RKPoint(-10, 270));
    EXPECT_EQ(Pixel(0, 280), kRedPixel);
    EXPECT_EQ(Pixel(19, 299), kRedPixel);
    EXPECT_EQ(Pixel(20, 279), kWhitePixel);
    EXPECT_EQ(g->DroppedItems(), (std::vector<PLXObjectCode>{b->GetObjectCode(), c->GetObjectCode()}));
    EXPECT_EQ(Pixel(112, 163), kGreenPixel);
    EXPECT_EQ(Pixel(134, 163), kBluePixel);
    EXPECT_EQ(Pixel(156, 163), kGreyPixel);

    // Over K with the pointer but a corner outside it is over nothing; with
    // the whole rectangle inside it is over K.
    Play(DragLines({{25, 145}, {26, 145}, {330, 30}}, false), 50);
    EXPECT_EQ(d->GetStateAppearance(), A::kDraggedLook);
    EXPECT_EQ(k->GetStateAppearance(), A::kNormalLook);
    Play("0 move 345 45\n", 20);
    EXPECT_EQ(d->GetStateAppearance(), A::kOverAcceptingLook);
    EXPECT_EQ(k->GetStateAppearance(), A::kTargetAcceptsLook);
    // Let go at (329, 30)-(359, 60): centred on K's centre (355, 55), it
    // lies at (340, 40)-(370, 70).
    Play("0 up left 345 45\n", 20);
    EXPECT_EQ(Order(), "K got");
    EXPECT_EQ(d->GetDropTarget(), k);
    EXPECT_EQ(Offset(d), RKPoint(330, -90));
    EXPECT_EQ(Pixel(340, 40), kYellowPixel);
    EXPECT_EQ(Pixel(369, 69), kYellowPixel);
    EXPECT_EQ(Pixel(339, 40), kGreyPixel);
    EXPECT_EQ(Pixel(370, 70), kGreyPixel);
}

TEST_F(InputRuns, DropTriggersForOneObjectFireOnlyForItAndThoseForAnyObjectForEvery)
{
    // Room for one item, pushing out the oldest.
    Load(Target(25, RKRect(200, 100, 300, 200), 1, A::kPushOut,
                {{16, 0x800201, "got"},
                 {16, 0x800201, "got A", false, "1/99/11"},
                 {16, 0x800202, "lost B", false, "1/99/12"},
                 {16, 0x800202, "lost A", false, "1/99/11"},
                 {16, 0x800203, "full"}}) +
             Draggable(11, RKRect(10, 10, 40, 40), kRed, 0) + Draggable(12, RKRect(10, 60, 40, 90), kGreen, 0),
         {25, 11, 12});
    Show();
    Order();
    Play(DragLines({{25, 75}, {26, 75}, {250, 150}}), 100);
    EXPECT_EQ(Order(), "got,full");
    Play(DragLines({{25, 25}, {26, 25}, {240, 140}}), 100);
    EXPECT_EQ(Order(), "got,got A,full,lost B");
    EXPECT_EQ(Get(25)->DroppedItems(), std::vector<PLXObjectCode>{Get(11)->GetObjectCode()});
    EXPECT_EQ(Offset(Get(12)), RKPoint(0, 0));
}
