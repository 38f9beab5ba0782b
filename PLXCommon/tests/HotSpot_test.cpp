// The hot spot on an active object of the tests' kind: the order of
// triggers and script events, modifiers, cursors, auto-repeat on the
// virtual clock and the mouse recheck.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptStandardObjects.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "script/tests/ScriptRunFixture.h"

namespace HotSpotTest {

std::vector<std::string>* g_log = nullptr;

template <int Id>
RKScriptStatus& Handler(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                        const RKScriptValue&)
{
    static const char* const names[] = {"",        "mouseover", "mouseout", "lmousedown", "lmouseup", "lclick",
                                        "ldclick", "rmousedown", "rmouseup", "rclick", "rdclick", "mousemove"};
    if (g_log)
        g_log->push_back(names[Id]);
    status.Set(0);
    return status;
}

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXTestActive* object = new PLXTestActive(7);
    std::vector<std::string> log;

    explicit Fixture(bool withHandlers = true)
    {
        objects = new RKScriptStandardObjects;
        app.standardObjects = objects;
        objects->CreateObjects();
        objects->InitialiseAll();
        g_log = &log;
        instance->AddChild(object, nullptr);
        object->DesignRect() = RKRect(100, 100, 200, 150);
        object->GetActiveProperties()->overCursor.SetResource(21, 0);
        object->log = &log;
        app.target = object;
        if (withHandlers) {
            auto add = [&](int32_t id, RKScriptNativeMethod m) {
                auto* f = new RKScriptBuiltInFunction(m);
                f->AddRef();
                object->RegisterHandler(id, f);
                f->Release();
            };
            add(1, &Handler<1>);
            add(2, &Handler<2>);
            add(3, &Handler<3>);
            add(4, &Handler<4>);
            add(5, &Handler<5>);
        }
    }
    ~Fixture()
    {
        object->Detach(instance);
        delete instance;
        g_log = nullptr;
        SweepScriptObjectsKeepingPrototypes(*objects);
        objects->Release();
        app.standardObjects = nullptr;
        delete objects;
    }
    RKScriptStandardObjects* objects = nullptr;
    void Start()
    {
        object->Attach(instance, 0);
        object->CreateGraphicsSession(nullptr);
        object->Start();
    }
    int32_t Mouse(int32_t code, int32_t x, int32_t y, uint32_t modifiers = 0)
    {
        PLXGraphicalObjectAction a;
        a.SetActionCode(code);
        a.SetPoint(RKPoint(x, y));
        a.SetModifiers(modifiers);
        return object->ReceiveAction(&a, nullptr);
    }
};

} // namespace HotSpotTest

TEST(HotSpot, PressAndReleaseFireInOrder)
{
    HotSpotTest::Fixture f;
    f.Start();
    ASSERT_EQ(f.object->GetDisplayState(), 2);
    f.Mouse(8, 150, 120);
    f.log.clear();
    EXPECT_EQ(f.Mouse(2, 150, 120), 0); // pass-through by default
    EXPECT_EQ(f.Mouse(3, 150, 120), 0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"mouse 0x1", "lmousedown", "lmouseup", "mouse 0x2", "lclick"}));
    EXPECT_EQ(f.object->GetMouseState(), PLXHotSpot::kOver);
}

TEST(HotSpot, StateTableCases)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, RKPoint>> events; // before the log is cleared, then the one
        int32_t code;
        RKPoint point;
        uint32_t modifiers;
        std::vector<std::string> fired;
        int32_t state;
    } cases[] = {
        {"release outside after a press", {{8, {150, 120}}, {2, {150, 120}}}, 3, {10, 10}, 0,
         {"lmouseup", "mouse 0x8", "mouseout"}, 3},
        {"release without a press", {}, 3, {150, 120}, 0, {"lmouseup"}, 3},
        {"shift and ctrl", {{8, {150, 120}}}, 2, {150, 120}, 0x5, {"mouse 0x51", "lmousedown"}, 0},
        {"enter", {}, 8, {150, 120}, 0, {"mouse 0xb", "mouse 0x7", "mouseover"}, 2},
        {"leave", {{8, {150, 120}}}, 8, {300, 300}, 0, {"mouse 0xb", "mouse 0x8", "mouseout"}, 3},
        {"press outside", {{8, {150, 120}}}, 2, {300, 120}, 0, {}, 2},
        {"right press then move off", {{8, {150, 120}}, {5, {150, 120}}}, 8, {0, 0}, 0,
         {"mouse 0xb", "mouse 0x8", "mouseout"}, 3},
    };
    for (const Case& c : cases) {
        HotSpotTest::Fixture f;
        f.Start();
        for (auto& [code, p] : c.events)
            f.Mouse(code, p.x, p.y);
        f.log.clear();
        f.Mouse(c.code, c.point.x, c.point.y, c.modifiers);
        EXPECT_EQ(f.log, c.fired) << c.name;
        EXPECT_EQ(f.object->GetMouseState(), c.state) << c.name;
    }
}

TEST(HotSpot, HeldPressRepeatsAt400ThenEvery100)
{
    HotSpotTest::Fixture f(false);
    f.object->GetActiveProperties()->autoRepeat = 1;
    f.Start();
    f.Mouse(8, 150, 120);
    std::vector<uint32_t> times;
    f.log.clear();
    f.Mouse(2, 150, 120);
    for (uint32_t t = 0; t <= 650; ++t) {
        const size_t before = f.log.size();
        f.app.RunTo(t);
        if (t == 0 || f.log.size() > before)
            times.push_back(t);
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 400, 500, 600}));
    // The release ends the series: nothing more fires.
    f.Mouse(3, 150, 120);
    f.log.clear();
    f.app.RunTo(1000);
    EXPECT_TRUE(f.log.empty());
}

TEST(HotSpot, CursorsHideRecheckAndTheScaledMouseCheck)
{
    HotSpotTest::Fixture f(false);
    f.object->GetActiveProperties()->pressedCursor.SetResource(22, 0);
    f.object->GetActiveProperties()->passThrough = 0;
    f.Start();
    EXPECT_EQ(f.Mouse(8, 150, 120), 1);
    EXPECT_EQ(f.Mouse(2, 150, 120), 1);
    EXPECT_EQ(f.view.cursors, (std::vector<int32_t>{21, 22}));
    f.Mouse(3, 150, 120);
    EXPECT_EQ(f.view.cursors.back(), 21);
    // The last mouse point is in window pixels: with the page shown at half
    // size (75, 60) is page (150, 120), on the object, which knows the mouse
    // is over it already: nothing to recheck.
    f.view.scalePercent = 50;
    f.view.lastMouse = RKPoint(75, 60);
    f.object->CheckMouseOver();
    EXPECT_EQ(f.view.rechecks, 0);
    f.view.lastMouse = RKPoint(150, 120); // page (300, 240): off the object
    f.object->CheckMouseOver();
    EXPECT_EQ(f.view.rechecks, 1);
    f.object->Hide(0);
    EXPECT_EQ(f.view.rechecks, 2);
}

TEST(HotSpot, KeysAreNeverConsumed)
{
    HotSpotTest::Fixture f(false);
    f.object->GetActiveProperties()->passThrough = 0;
    f.Start();
    PLXKeyboardObjectAction key;
    key.SetActionCode(9);
    key.SetKey(0x41);
    EXPECT_EQ(f.object->ReceiveAction(&key, nullptr), 0);
    key.SetActionCode(11);
    EXPECT_EQ(f.object->ReceiveAction(&key, nullptr), 0);
}
