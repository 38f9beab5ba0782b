#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Publication/PLXPageHistory.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXTestObjects.h"
#include "PLXTestPlayer.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"

namespace PageInstanceTest {

// A placed object of the tests' own that notes what the instance does to it.
class TestGraphic : public PLXGraphicalObject {
public:
    TestGraphic(int32_t number, std::vector<std::string>* log)
        : PLXGraphicalObject(PLXObjectCode(1, 3, number)), m_log(log)
    {
        GetPropertySets().CreateDefaultSet();
    }
    TestGraphic(const TestGraphic& other) : PLXGraphicalObject(other), enabled(other.enabled), m_log(other.m_log)
    {
        GetPropertySets().CopyFrom(const_cast<TestGraphic&>(other).GetPropertySets());
    }
    PLXObject* Clone() const override { return new TestGraphic(*this); }
    PLXObjectProperties* CreateProperties() override { return new PLXGraphicalObjectProperties; }
    void Attach(PLXRecursiveObjectContainer* instance, int32_t flag) override
    {
        Note("attach");
        PLXGraphicalObject::Attach(instance, flag);
    }
    void Detach(PLXRecursiveObjectContainer* instance) override
    {
        Note("detach");
        PLXGraphicalObject::Detach(instance);
        if (failDetach)
            throw 1;
    }
    void Start() override { Note("start"); }
    bool IsEnabled() override { return enabled; }
    void SetDesign(const RKRect& r)
    {
        static_cast<PLXGraphicalObjectProperties*>(GetPropertySets().GetCurrent())->designRect = r;
    }
    bool failDetach = false;
    bool enabled = true;

private:
    void Note(const char* what)
    {
        if (m_log)
            m_log->push_back(std::string(what) + " " + std::to_string(GetUniqueNumber()));
    }
    std::vector<std::string>* m_log;
};

class PageInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.SetRunViewManager(&views);
        views.views.push_back(&view);
    }
    // Handlers on the page's scope for each event id, logging "id(x)".
    void ListenToEvents(PLXTestPage& page, std::initializer_list<int32_t> ids)
    {
        page.DefineVariable("log", RKScriptValue(""));
        std::string text;
        for (int32_t id : ids)
            text += "function e" + std::to_string(id) + "(e) { log += '" + std::to_string(id) +
                    "' + (e.x != undefined ? '(' + e.x + ')' : '') + ' '; }";
        parser = std::make_unique<PLXScriptParser>("Test");
        RKString report;
        ASSERT_TRUE(parser->Parse(text.c_str(), report)) << report.GetText();
        for (auto position = parser->GetFunctionDefinitions().GetHeadPosition(); position;) {
            RKScriptFunctionDefinition* d = parser->GetFunctionDefinitions().GetNext(position);
            auto* function = new RKScriptJITStandardFunctionInstance(d, d->GetName());
            page.RegisterHandler(std::stoi(d->GetName() + 1), function);
        }
    }
    std::string Log(PLXTestPage& page)
    {
        RKString text;
        if (RKScriptValue* v = page.FindVariable("log"))
            v->ToString(text);
        page.SetVariable("log", RKScriptValue(""));
        return text.GetText();
    }
    std::string Triggers(PLXTestPage& page)
    {
        std::string all;
        for (const std::string& t : page.triggers)
            all += t + ";";
        page.triggers.clear();
        return all;
    }
    PLXObjectAction* Mouse(int32_t code, int32_t x)
    {
        auto* a = new PLXGraphicalObjectAction;
        a->SetActionCode(code);
        a->SetPoint(RKPoint(x, 1));
        return a;
    }
    int32_t Deliver(PLXPageInstance& instance, PLXObjectAction* a)
    {
        PLXViewContext context(a);
        int32_t answer = instance.ReceiveAction(a, &context);
        a->Release();
        return answer;
    }

    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestView view{1};
    std::unique_ptr<PLXScriptParser> parser;
};

TEST_F(PageInstance, InputBecomesTriggersAndScriptEvents)
{
    PLXTestPage page(1);
    ListenToEvents(page, {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 39, 40});
    struct Case {
        int32_t code;
        const char* triggers;
        const char* events;
    } cases[] = {
        {2, "mouse 1;", "3(2) "},           {3, "mouse 2;", "4(3) 5(3) "},  {3, "mouse 9;", "4(3) "},
        {2, "mouse 1;", "3(2) "},           {4, "mouse 3;", "6(4) "},       {3, "mouse 9;", "4(3) "},
        {5, "mouse 4;", "7(5) "},           {6, "mouse 5;", "8(6) 9(6) "},  {6, "mouse 10;", "8(6) "},
        {5, "mouse 4;", "7(5) "},           {7, "mouse 6;", "10(7) "},      {6, "mouse 10;", "8(6) "},
        {8, "mouse 11;", "11(8) "},         {46, "", "40(46) "},            {47, "", "39(47) "},
    };
    for (const Case& c : cases) {
        Deliver(page, Mouse(c.code, c.code));
        EXPECT_EQ(Triggers(page), c.triggers) << c.code;
        EXPECT_EQ(Log(page), c.events) << c.code;
    }
    struct KeyCase {
        int32_t code;
        const char* triggers;
        const char* events;
    } keys[] = {{9, "key 800401 65 1024;", "13 "}, {10, "key 800402 65 1024;", "14 "}, {11, "", "15 "}};
    for (const KeyCase& k : keys) {
        auto* a = new PLXKeyboardObjectAction;
        a->SetActionCode(k.code);
        a->SetKey(65);
        a->SetModifiers(0x400);
        Deliver(page, a);
        EXPECT_EQ(Triggers(page), k.triggers) << k.code;
        EXPECT_EQ(Log(page), k.events) << k.code;
    }
    page.RemoveAllHandlers();
}

TEST_F(PageInstance, PressOnOneInstanceReleaseOnAnotherIsNoClick)
{
    PLXTestPage first(1), second(2);
    Deliver(first, Mouse(2, 0));
    Deliver(second, Mouse(3, 0));
    EXPECT_EQ(Triggers(first), "mouse 1;");
    EXPECT_EQ(Triggers(second), "mouse 9;");
    // Showing clears what was pressed.
    first.OnShow(&view);
    Deliver(first, Mouse(3, 0));
    EXPECT_EQ(Triggers(first), "mouse 9;");
    first.OnHide(&view);
}

TEST_F(PageInstance, SynchronisationIsAnsweredHereAndGoesNoFurther)
{
    PLXTestPage page(1);
    for (int32_t code : {700, 701}) {
        auto* sync = new PLXSynchronizationObjectAction;
        sync->SetActionCode(code);
        sync->SetSource(PLXObjectCode(1, 3, 42));
        EXPECT_EQ(Deliver(page, sync), 1);
        EXPECT_EQ(Triggers(page), "sync " + std::to_string(code) + " 42;");
    }
    // Custom messages fire their trigger by name, then go on to the container.
    for (int32_t code : {1600, 1601}) {
        auto* custom = new PLXCustomAction;
        custom->SetActionCode(code);
        custom->SetMessageName("ring");
        Deliver(page, custom);
        EXPECT_EQ(Triggers(page), "custom ring;");
    }
    // The same codes on actions of another class build no trigger.
    for (int32_t code : {700, 1600}) {
        EXPECT_EQ(Deliver(page, new PLXTestAction(page.GetPageCode(), code)), code == 700 ? 1 : 0);
        EXPECT_EQ(Triggers(page), "");
    }
    // An object action the container does not handle answers 0.
    EXPECT_EQ(Deliver(page, new PLXTestAction(page.GetPageCode(), 12345)), 0);
}

TEST_F(PageInstance, ShowHideAndAutoStartOrder)
{
    std::vector<std::string> log;
    PLXTestPage top(1), master(2);
    top.SetNextInstance(&master);
    top.AddChild(new TestGraphic(10, &log), nullptr);
    master.AddChild(new TestGraphic(20, &log), nullptr);
    auto* failing = new TestGraphic(11, &log);
    failing->failDetach = true;
    top.AddChild(failing, nullptr);

    top.OnShow(&view);
    EXPECT_EQ(log, (std::vector<std::string>{"attach 20", "attach 10", "attach 11"}));
    EXPECT_EQ(master.events, std::vector<std::string>{"register"});
    EXPECT_EQ(top.events, std::vector<std::string>{"register"});
    EXPECT_EQ(view.captureClears, 2);
    EXPECT_EQ(top.GetView(), &view);
    EXPECT_EQ(top.GetViewCode(), view.GetObjectCode());
    EXPECT_TRUE(top.IsInRunView());

    log.clear();
    top.StartAutoStart();
    EXPECT_EQ(log, (std::vector<std::string>{"start 20", "start 10", "start 11"}));
    EXPECT_EQ(Triggers(master), "autostart 800100;");
    EXPECT_EQ(Triggers(top), "autostart 800100;");
    EXPECT_EQ(player.GetDelayedActions().GetCount(), 0); // no advance time

    // A failing child does not keep the others attached.
    log.clear();
    top.OnHide(&view);
    EXPECT_EQ(log, (std::vector<std::string>{"detach 10", "detach 11", "detach 20"}));
    EXPECT_EQ(top.events.back(), "unregister");
    EXPECT_EQ(master.events.back(), "unregister");
    EXPECT_EQ(top.GetView(), nullptr);
    EXPECT_EQ(master.GetView(), nullptr);
}

TEST_F(PageInstance, TimedAdvanceGoesThroughTheDelayedListAndIsDroppedWithThePage)
{
    PLXTestPage page(1);
    page.Props()->advanceDelay = 5000;
    page.Props()->advanceTarget = PLXObjectCode(0, 4, 9);
    view.ShowPageInstance(&page);
    page.OnShow(&view);
    player.SetCurrentTime(100);
    page.StartAutoStart();
    ASSERT_EQ(player.GetDelayedActions().GetCount(), 1);
    EXPECT_EQ(player.GetDelayedActions().NextDueTime(), 5100u);
    player.SetCurrentTime(5099);
    player.ProcessPendingRequests();
    EXPECT_TRUE(player.log.empty());
    player.SetCurrentTime(5100);
    player.ProcessPendingRequests();
    EXPECT_EQ(player.log, std::vector<std::string>{"navigate 101 start"});
    EXPECT_EQ(player.lastSecond, PLXObjectCode(0, 0, 5));
    EXPECT_EQ(player.lastDestination, PLXObjectCode(0, 4, 9));

    // Replaced before it is due: nothing navigates.
    player.log.clear();
    page.StartAutoStart();
    player.RemoveRequestsForInstances(&page, &view);
    player.SetCurrentTime(20000);
    player.ProcessPendingRequests();
    EXPECT_TRUE(player.log.empty());
    page.OnHide(&view);
}

TEST_F(PageInstance, APublicationPageIsItsOwnPageAndItsCopiesShowIt)
{
    // Actions attach to the page their instance shows: a stored page is its
    // own page, and a copy of it (a master under another page) shows it too.
    PLXTestStoredPage page(3, RKRect(0, 0, 200, 100));
    EXPECT_EQ(page.GetPage(), &page);
    EXPECT_EQ(page.GetPageObject(), &page);
    EXPECT_EQ(page.GetPageCode(), PLXObjectCode(0, 4, 3));
    PLXPageInstanceCopy copy(&page);
    EXPECT_EQ(copy.GetPage(), &page);
    EXPECT_EQ(copy.GetPageCode(), PLXObjectCode(0, 4, 3));
}

TEST_F(PageInstance, CopiesScaleTheirObjectsAndAZeroPageKeepsThem)
{
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 400, 200);
    auto* object = new TestGraphic(10, nullptr);
    object->SetDesign(RKRect(100, 50, 200, 150));
    page.AddChild(object, nullptr);
    PLXPageInstanceCopy copy(&page);
    ASSERT_EQ(copy.GetNumberChildren(), 1);
    EXPECT_EQ(copy.GetPage(), nullptr); // the tests' page is no publication page
    EXPECT_EQ(copy.GetPageObject(), &page);
    EXPECT_NE(copy.GetPageProperties(), page.Props());
    auto* copied = dynamic_cast<TestGraphic*>(copy.GetChildAt(0));
    ASSERT_NE(copied, nullptr);
    copy.ScaleToRect(RKRect(10, 20, 810, 120));
    RKRect r;
    copied->GetRect(r);
    EXPECT_EQ(r, RKRect(210, 45, 410, 95));
    EXPECT_EQ(copy.GetRect(), RKRect(10, 20, 810, 120));
    object->GetRect(r);
    EXPECT_NE(r, RKRect(210, 45, 410, 95)); // the page's own object is untouched

    copy.GetPageProperties()->rect = RKRect(0, 0, 0, 0);
    copy.ScaleToRect(RKRect(0, 0, 50, 50));
    copied->GetRect(r);
    EXPECT_EQ(r, RKRect(210, 45, 410, 95));
    EXPECT_EQ(copy.GetRect(), RKRect(0, 0, 50, 50));
}

// An active object that notes when its graphics session is made again.
class SessionActive : public PLXTestActive {
public:
    SessionActive(uint32_t number, std::vector<std::string>* log) : PLXTestActive(number), m_log(log) {}
    void CreateGraphicsSession(IPLXPageGraphicsSession*) override
    {
        m_log->push_back("session " + std::to_string(GetUniqueNumber()));
    }

private:
    std::vector<std::string>* m_log;
};

TEST_F(PageInstance, RefreshRemakesTheStackBehindThenThisThenInFront)
{
    std::vector<std::string> log;
    // top on mid (shared, behind) on front (shared, objects in front) on
    // plain (not shared): plain is never remade.
    PLXTestPage top(1), mid(2), front(3), plain(4);
    top.SetNextInstance(&mid);
    mid.SetNextInstance(&front);
    front.SetNextInstance(&plain);
    mid.Props()->masterPage = true;
    front.Props()->masterPage = true;
    front.Props()->masterObjectsActive = true;
    plain.Props()->masterObjectsActive = true;
    int32_t n = 0;
    for (PLXTestPage* p : {&top, &mid, &front, &plain}) {
        ++n;
        p->AddChild(new SessionActive(uint32_t(n * 10), &log), nullptr);
        p->AddChild(new TestGraphic(n * 10 + 1, nullptr), nullptr); // not active: no session
        p->AddChild(new SessionActive(uint32_t(n * 10 + 2), &log), nullptr);
    }
    top.Refresh();
    EXPECT_EQ(log, (std::vector<std::string>{"session 20", "session 22", "session 10", "session 12", "session 30",
                                             "session 32"}));
}

TEST_F(PageInstance, CopiesScaleTheStackBelowAndLeaveDisabledObjects)
{
    PLXTestPage page(1), master(2);
    page.Props()->rect = RKRect(0, 0, 400, 200);
    master.Props()->rect = RKRect(0, 0, 100, 100);
    auto* moved = new TestGraphic(10, nullptr);
    moved->SetDesign(RKRect(100, 50, 200, 150));
    auto* disabled = new TestGraphic(11, nullptr);
    disabled->SetDesign(RKRect(100, 50, 200, 150));
    disabled->enabled = false;
    page.AddChild(moved, nullptr);
    page.AddChild(disabled, nullptr);
    auto* below = new TestGraphic(20, nullptr);
    below->SetDesign(RKRect(10, 10, 30, 50));
    master.AddChild(below, nullptr);

    PLXPageInstanceCopy copy(&page), masterCopy(&master);
    copy.SetNextInstance(&masterCopy);
    RKRect before;
    dynamic_cast<TestGraphic*>(copy.GetChildAt(1))->GetRect(before);
    copy.ScaleToRect(RKRect(0, 0, 800, 100));
    RKRect r;
    dynamic_cast<TestGraphic*>(copy.GetChildAt(0))->GetRect(r);
    EXPECT_EQ(r, RKRect(200, 25, 400, 75));
    dynamic_cast<TestGraphic*>(copy.GetChildAt(1))->GetRect(r);
    EXPECT_EQ(r, before);
    // The master's copy scales by its own page size.
    dynamic_cast<TestGraphic*>(masterCopy.GetChildAt(0))->GetRect(r);
    EXPECT_EQ(r, RKRect(80, 10, 240, 50));
    EXPECT_EQ(masterCopy.GetRect(), RKRect(0, 0, 800, 100));
}

TEST(PageHistory, BackForwardAndTwentyEntries)
{
    PLXPageHistory h;
    PLXObjectCode out;
    EXPECT_FALSE(h.GoBack(out));
    EXPECT_FALSE(h.GoForward(out));
    for (int32_t i = 1; i <= 3; ++i)
        h.Push(PLXObjectCode(0, 4, i));
    ASSERT_TRUE(h.GoBack(out));
    EXPECT_EQ(out, PLXObjectCode(0, 4, 2));
    ASSERT_TRUE(h.GoBack(out));
    EXPECT_EQ(out, PLXObjectCode(0, 4, 1));
    EXPECT_FALSE(h.GoBack(out));
    ASSERT_TRUE(h.GoForward(out));
    EXPECT_EQ(out, PLXObjectCode(0, 4, 2));
    // A new page drops the forward entries.
    h.Push(PLXObjectCode(0, 4, 9));
    EXPECT_FALSE(h.GoForward(out));
    EXPECT_EQ(h.GetTopIndex(), 2);

    PLXPageHistory full;
    for (int32_t i = 1; i <= 21; ++i)
        full.Push(PLXObjectCode(0, 4, i));
    EXPECT_EQ(full.GetCurrentIndex(), 19);
    EXPECT_EQ(full.GetEntry(0), PLXObjectCode(0, 4, 2));
    EXPECT_EQ(full.GetEntry(19), PLXObjectCode(0, 4, 21));
    int32_t steps = 0;
    while (full.GoBack(out))
        ++steps;
    EXPECT_EQ(steps, 19);
    EXPECT_EQ(out, PLXObjectCode(0, 4, 2));
}

} // namespace PageInstanceTest
