// The script methods of active objects: the table's order and numbers, the
// immediate forms' arithmetic on the display data, the animations started
// for durations (through a recording animation factory) and the calling
// thread's wait, and arguments that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "script/tests/ScriptRunFixture.h"

namespace ActiveScriptTest {

using D = PLXDisplayData;
using R = PLXAnimationRequest;

PLXScriptPrototypeCache* g_cache = nullptr;

class ScriptedActive : public PLXTestActive {
public:
    ScriptedActive(uint32_t unique, PLXScriptGlobalObject* scope) : PLXTestActive(unique), m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override
    {
        return g_cache->Get(91, [] {
            return new PLXScriptPrototypeObject({PLXActiveGraphicalObject::GetMethodTable(), PLXGraphicalObject::MethodTable,
                                                 PLXObject::MethodTable, PLXScriptEventHandler::MethodTable});
        });
    }

private:
    PLXScriptGlobalObject* m_scope;
};

// Animations and controllers that record what they are asked.
class RecordedAnimation : public IPLXAnimation {
public:
    RecordedAnimation(const R& r, std::vector<std::string>* log) : request(r), m_log(log) {}
    ~RecordedAnimation() override
    {
        if (callback)
            callback->Release();
    }
    uint32_t GetKindBits() const override { return 0; }
    void SetNotifyCallback(PLXActionNotifyCallback* c) override
    {
        if (c)
            c->AddRef();
        if (callback)
            callback->Release();
        callback = c;
    }
    void SetTarget(float degrees, bool direction) override
    {
        m_log->push_back("target " + std::to_string(int(degrees)) + (direction ? " forward" : " reverse"));
    }
    R request;
    PLXActionNotifyCallback* callback = nullptr;

private:
    std::vector<std::string>* m_log;
};

class RecordingController : public IPLXAnimationController {
public:
    explicit RecordingController(std::vector<std::string>* log) : m_log(log) {}
    void AddAnimation(IPLXAnimation* a) override
    {
        m_log->push_back("add");
        animations.emplace_back(a);
    }
    void StartAnimations(uint32_t mask) override { m_log->push_back("start " + std::to_string(mask)); }
    void StopAnimations(uint32_t mask, int32_t mode) override
    {
        m_log->push_back("stop " + std::to_string(mask) + " " + std::to_string(mode));
    }
    void EndAnimations(uint32_t mask) override { m_log->push_back("end " + std::to_string(mask)); }
    void Pause(uint32_t mask) override { m_log->push_back("pause " + std::to_string(mask)); }
    void Resume(uint32_t mask) override { m_log->push_back("resume " + std::to_string(mask)); }
    std::vector<std::unique_ptr<IPLXAnimation>> animations;

private:
    std::vector<std::string>* m_log;
};

class AnimationScope {
public:
    AnimationScope()
    {
        m_animations = PLXAnimationFactory::SetAnimationCreator([this](PLXActiveGraphicalObject*, const R& r) {
            auto* a = new RecordedAnimation(r, &log);
            made.push_back(a);
            return a;
        });
        m_controllers = PLXAnimationFactory::SetControllerCreator(
            [this](PLXActiveGraphicalObject*) { return new RecordingController(&log); });
    }
    ~AnimationScope()
    {
        PLXAnimationFactory::SetAnimationCreator(std::move(m_animations));
        PLXAnimationFactory::SetControllerCreator(std::move(m_controllers));
    }
    std::vector<std::string> log;
    std::vector<RecordedAnimation*> made;

private:
    PLXAnimationFactory::AnimationCreator m_animations;
    PLXAnimationFactory::ControllerCreator m_controllers;
};

class ActiveScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        standard = std::make_unique<RKScriptStandardObjects>();
        app.standardObjects = standard.get();
        standard->CreateObjects();
        standard->InitialiseAll();
        RKScriptSession::ResetBreakCounter();
        m_cache = std::make_unique<PLXScriptPrototypeCache>();
        g_cache = m_cache.get();
        page = new PLXScriptGlobalObject;
        page->Initialise();
        object = new ScriptedActive(1, page);
        object->DesignRect() = RKRect(0, 0, 101, 50);
        instance->AddChild(object, nullptr);
        child = new ScriptedActive(2, page);
        child->DesignRect() = RKRect(10, 10, 30, 20);
        object->AddChild(child, nullptr);
        page->DefineVariable("obj", RKScriptValue(object));
        page->DefineVariable("kid", RKScriptValue(child));
        object->Attach(instance, 0);
        object->CreateGraphicsSession(nullptr);
        object->Start();
    }
    void TearDown() override
    {
        object->Detach(instance);
        child->ClearProperties();
        object->ClearProperties();
        page->ClearProperties();
        delete instance;
        delete page;
        m_cache.reset();
        g_cache = nullptr;
        SweepScriptObjects(*standard);
        standard->Release();
        app.standardObjects = nullptr;
        standard.reset();
    }
    PLXScriptParser& Parse(const char* text)
    {
        parsers.push_back(std::make_unique<PLXScriptParser>("Script"));
        RKString report;
        EXPECT_TRUE(parsers.back()->Parse(text, report)) << report.GetText();
        return *parsers.back();
    }
    void Run(const char* text)
    {
        PLXScriptSession session(&Parse(text), page, nullptr, 0);
        session.SetOutput(&output);
        EXPECT_TRUE(session.Execute()) << text;
    }
    std::string Var(const char* name)
    {
        RKString text;
        RKScriptValue* v = page->FindVariable(name);
        if (!v)
            return "<none>";
        v->ToString(text);
        return text.GetText();
    }
    const D& Data() { return *object->GetDisplayData(); }

    PLXTestTimedApp app;
    std::unique_ptr<RKScriptStandardObjects> standard;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::unique_ptr<PLXScriptPrototypeCache> m_cache;
    std::vector<std::unique_ptr<PLXScriptParser>> parsers;
    PLXScriptGlobalObject* page = nullptr;
    ScriptedActive* object = nullptr;
    ScriptedActive* child = nullptr;
    CapturingOutput output;
};

} // namespace ActiveScriptTest

using ActiveScriptTest::ActiveScript;
using D = PLXDisplayData;
using R = PLXAnimationRequest;

TEST_F(ActiveScript, TableOrderAndNumbers)
{
    const struct {
        const char* name;
        int32_t number;
        uint8_t returns;
    } rows[] = {
        {"GetXPosition", 280, 1}, {"SetPositionX", 295, 0}, {"SetPositionY", 296, 0}, {"Move", 261, 0},
        {"Fade", 311, 0},         {"Roll", 385, 0},         {"Spin", 528, 0},         {"SkewV", 321, 0},
        {"SetScaleV", 324, 0},    {"ResetAnimation", 434, 0}, {"GetPosition", 548, 1}, {"GetAppearance", 1144, 1},
        {"SetBlur", 26, 0},       {"RemoveBlur", 25, 0},    {"RemoveBtnColour", 1149, 0},
        // Still the graphical object's.
        {"IsShowing", 275, 1},    {"SetObjectSize", 1295, 0},
    };
    std::unique_ptr<PLXScriptPrototypeObject> proto(object->CreatePrototype());
    for (const auto& r : rows) {
        EXPECT_EQ(proto->GetMethodNumber(RKString(r.name)), r.number) << r.name;
        EXPECT_EQ(proto->GetExpressionSafe(RKString(r.name)), r.returns) << r.name;
    }
    // The table's own order, ended by an empty row.
    const char* order[] = {"GetXPosition", "GetYPosition", "GetWidth", "GetHeight", "SetPosition", "SetXPosition",
                           "SetYPosition", "SetPositionX", "SetPositionY", "Move", "MoveX", "MoveY", "Fade",
                           "SetTransparency", "SetRotation", "SetRoll", "SetSpin", "Rotate", "Roll", "Spin"};
    const PLXScriptMethodEntry* e = PLXActiveGraphicalObject::GetMethodTable();
    for (const char* name : order) {
        ASSERT_NE(e->name, nullptr);
        EXPECT_STREQ(e->name, name);
        ++e;
    }
    // Aliases share their callbacks.
    const PLXScriptMethodEntry* t = PLXActiveGraphicalObject::GetMethodTable();
    EXPECT_EQ(t[5].callback, t[7].callback);
    EXPECT_EQ(t[6].callback, t[8].callback);
}

TEST_F(ActiveScript, GettersKeepFractionsAndMeasureFromTheParent)
{
    // The object's centre lies half-way between two pixels.
    Run("x = obj.GetXPosition(); y = obj.GetYPosition(); w = obj.GetWidth(); h = obj.GetHeight();"
        "p = obj.GetPosition(); px = p.x; cx = kid.GetXPosition(false); cy = kid.GetYPosition(false);"
        "gx = kid.GetXPosition(); tx = obj.GetXPosition(false);");
    EXPECT_EQ(Var("x"), "50.5");
    EXPECT_EQ(Var("y"), "25");
    EXPECT_EQ(Var("w") + "," + Var("h"), "101,50");
    EXPECT_EQ(Var("px"), "50.5");
    EXPECT_EQ(Var("cx") + "," + Var("cy"), "20,15");
    EXPECT_EQ(Var("gx"), "20");
    EXPECT_EQ(Var("tx"), "50.5");
    // Without a graphics session nothing is answered.
    object->Detach(instance);
    Run("z = kid.GetXPosition();");
    EXPECT_NE(Var("z"), "20");
}

TEST_F(ActiveScript, ImmediateForms)
{
    const float pi = 3.14159265f;
    const struct {
        const char* script;
        uint32_t flag;
        double expected;
    } cases[] = {
        {"obj.SetTransparency(50);", D::kTransparency, 127},
        {"obj.SetTransparency(150);", D::kTransparency, 255},
        {"obj.SetTransparency(-5);", D::kTransparency, 0},
        {"obj.SetTransparency('abc');", D::kTransparency, 0},
        {"obj.SetTransparency(1e300);", D::kTransparency, 255},
        {"obj.Fade(30);", D::kTransparency, 76},
        {"obj.Fade(30); obj.Fade(-10);", D::kTransparency, 51},
        {"obj.Fade(100); obj.Fade(100);", D::kTransparency, 255},
        {"obj.Fade(-400);", D::kTransparency, 0},
        {"obj.SetRotation(450);", D::kAngle, pi / 2},
        {"obj.SetRotation(-90);", D::kAngle, 3 * pi / 2},
        {"obj.SetRotation(0 / 0);", D::kAngle, 0},
        {"obj.Rotate(1 / 0);", D::kAngle, 0},
        {"obj.SetRotation(1e300);", D::kAngle, 0},
        {"obj.Rotate(90); obj.Rotate(90);", D::kAngle, pi},
        {"obj.Rotate(-90);", D::kAngle, 3 * pi / 2},
        {"obj.SetRoll(90);", D::kAngleX, pi / 2},
        {"obj.Spin(45); obj.Spin(45);", D::kAngleY, pi / 2},
        {"obj.Skew(1.25, 0);", D::kSkewX, 12},
        {"obj.Skew(1.25, 0); obj.SkewH(1.25);", D::kSkewX, 24},
        {"obj.SkewV(-2); obj.SkewV(-2);", D::kSkewY, -40},
        {"obj.SetSkew(3, 1e9);", D::kSkewY, 32767},
        {"obj.SetScale(2, 3);", D::kScaleY, 3},
        {"obj.Scale(0.5, 0.5); obj.ScaleH(0.25);", D::kScaleX, 1.75},
        {"obj.MoveX(7); obj.Move(3, 4);", D::kX, 10},
        // The centre at 50.5 moves by 49.5, truncated.
        {"obj.SetPosition(100, 50);", D::kX, 49},
        {"obj.SetYPosition(100);", D::kY, 100 - 25},
        // Under a millisecond acts at once.
        {"obj.SetTransparency(50, 0.0004);", D::kTransparency, 127},
    };
    for (const auto& c : cases) {
        object->GetDisplayData()->Reset();
        Run(c.script);
        const D& d = Data();
        ASSERT_TRUE(d.Has(c.flag)) << c.script;
        double v = 0;
        switch (c.flag) {
        case D::kTransparency: v = d.GetTransparency(); break;
        case D::kAngle: v = d.GetAngle(); break;
        case D::kAngleX: v = d.GetAngleX(); break;
        case D::kAngleY: v = d.GetAngleY(); break;
        case D::kSkewX: v = d.GetSkewX(); break;
        case D::kSkewY: v = d.GetSkewY(); break;
        case D::kScaleX: v = d.GetScaleX(); break;
        case D::kScaleY: v = d.GetScaleY(); break;
        case D::kX: v = d.GetX(); break;
        case D::kY: v = d.GetY(); break;
        }
        EXPECT_NEAR(v, c.expected, 1e-5) << c.script;
    }
    // Where it was asked to be, within the offset's truncation.
    object->GetDisplayData()->Reset();
    Run("obj.SetPosition(100, 50); p = obj.GetPosition(); px = p.x; py = p.y;");
    EXPECT_EQ(Var("px") + "," + Var("py"), "99.5,50");
    // A child measures its target from the parent's top-left corner.
    Run("kid.SetPosition(60, 40); cx = kid.GetXPosition(false); cy = kid.GetYPosition(false);");
    EXPECT_EQ(Var("cx") + "," + Var("cy"), "60,40");
    // Offsets beyond the 32-bit range saturate in the displayed rectangle.
    object->GetDisplayData()->Reset();
    Run("obj.MoveX(2147483647); obj.MoveX(2147483647); w = obj.GetWidth();");
    EXPECT_EQ(Var("w"), "0");
    // Too few arguments change nothing.
    object->GetDisplayData()->Reset();
    Run("obj.SetPosition(5); obj.Skew(1); obj.SetTransparency(); obj.Move();");
    EXPECT_EQ(Data().GetFlags(), 0u);
}

TEST_F(ActiveScript, DurationsStartAnimations)
{
    ActiveScriptTest::AnimationScope animations;
    const struct {
        const char* script;
        R::Kind kind;
        bool absolute;
        int32_t ms;
        int32_t value;
        const char* calls;
    } cases[] = {
        {"obj.SetPosition(10, 20, 1, 0);", R::kMotion, true, 1000, 10, "stop 3 0,add,start 3"},
        {"obj.SetXPosition(10, 0.5, 0);", R::kMotionX, true, 500, 10, "stop 1 0,add,start 1"},
        {"obj.MoveY(-4, 2, 0);", R::kMotionY, false, 2000, -4, "stop 2 0,add,start 2"},
        {"obj.SetTransparency(50, 1, false);", R::kTransparency, true, 1000, 128, "stop 2048 0,add,start 2048"},
        {"obj.Fade(-100, 2, false);", R::kTransparency, true, 2000, 255, "stop 2048 0,add,start 2048"},
        {"obj.Fade(100, 2, false);", R::kTransparency, true, 2000, 0, "stop 2048 0,add,start 2048"},
        {"obj.Fade(30, 2, false);", R::kTransparency, false, 2000, 179, "stop 2048 0,add,start 2048"},
        {"obj.Fade(-30, 2, false);", R::kTransparency, false, 2000, -179, "stop 2048 0,add,start 2048"},
        {"obj.SetRotation(-90, false, 1, 0);", R::kRotationZ, true, 1000, 0,
         "target 90 reverse,stop 16 0,add,start 16"},
        {"obj.SetSpin(30, true, 1, 0);", R::kRotationY, true, 1000, 0, "target 30 forward,stop 8 0,add,start 8"},
        {"obj.Roll(45, 1, 0);", R::kRotationX, false, 1000, 0, "stop 4 0,add,start 4"},
        {"obj.Skew(1.25, 2, 3, 0);", R::kShear, false, 3000, 12, "stop 384 0,add,start 384"},
        {"obj.SetScaleH(1.5, 1, 0);", R::kScaleX, true, 1000, 15000, "stop 32 0,add,start 32"},
        {"obj.ResetAnimation('move|Fade', 1, 0);", R::kReset, false, 1000, 0, "stop 2051 0,add,start 2051"},
        // One millisecond, and negative durations, animate.
        {"obj.MoveX(1, 0.001, 0);", R::kMotionX, false, 1, 1, "stop 1 0,add,start 1"},
        {"obj.MoveX(1, -1, 0);", R::kMotionX, false, -1000, 1, "stop 1 0,add,start 1"},
        {"obj.MoveX(1, 1e300, 0);", R::kMotionX, false, INT32_MAX, 1, "stop 1 0,add,start 1"},
    };
    for (const auto& c : cases) {
        animations.log.clear();
        const size_t before = animations.made.size();
        object->GetDisplayData()->Reset();
        Run(c.script);
        ASSERT_EQ(animations.made.size(), before + 1) << c.script;
        const R& r = animations.made.back()->request;
        EXPECT_EQ(r.kind, c.kind) << c.script;
        EXPECT_EQ(r.absolute, c.absolute) << c.script;
        EXPECT_EQ(r.durationMs, c.ms) << c.script;
        if (c.kind != R::kRotationZ && c.kind != R::kRotationY && c.kind != R::kRotationX && c.kind != R::kReset)
            EXPECT_EQ(r.value, c.value) << c.script;
        std::string calls;
        for (const std::string& s : animations.log)
            calls += (calls.empty() ? "" : ",") + s;
        EXPECT_EQ(calls, c.calls) << c.script;
        // Nothing changed at once, and nobody waits outside a thread.
        EXPECT_EQ(Data().GetFlags(), 0u) << c.script;
        EXPECT_EQ(animations.made.back()->callback, nullptr) << c.script;
    }
    EXPECT_EQ(animations.made[10]->request.angle, 45.0f);
    EXPECT_EQ(animations.made[13]->request.mask, 0x803u);
    // Stopping by channel names.
    animations.log.clear();
    Run("obj.StopAnimation('skewh|ROTATE|nothing'); obj.StopAnimation('all');");
    EXPECT_EQ(animations.log, (std::vector<std::string>{"stop 144 0", "stop 4294967295 0"}));
}

TEST_F(ActiveScript, AThreadWaitsForItsAnimation)
{
    ActiveScriptTest::AnimationScope animations;
    for (bool wait : {true, false}) {
        Run("a = 0;");
        auto* thread = new PLXScriptThread(&Parse(wait ? "obj.SetPosition(0, 0, 1); a = 1;"
                                                       : "obj.SetPosition(0, 0, 1, 0); a = 1;"),
                                           page, nullptr);
        thread->SetOutput(&output);
        const bool finished = thread->Execute();
        ASSERT_FALSE(animations.made.empty());
        if (!wait) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(Var("a"), "1");
            EXPECT_EQ(animations.made.back()->callback, nullptr);
            thread->RKReferenceClass::Release();
            continue;
        }
        EXPECT_FALSE(finished);
        EXPECT_EQ(Var("a"), "0");
        ASSERT_EQ(animations.made.back()->callback, static_cast<PLXActionNotifyCallback*>(thread));
        // The statement is made again when the animation tells it is done,
        // without starting another.
        animations.made.back()->callback->Notify(1);
        uint32_t next = 0;
        thread->UpdateScheduled(0, next);
        EXPECT_TRUE(thread->IsFinished());
        EXPECT_EQ(Var("a"), "1");
        EXPECT_EQ(animations.made.size(), 1u);
        thread->RKReferenceClass::Release();
    }
}

TEST_F(ActiveScript, WithoutAnAnimationFactoryDurationsDoNothing)
{
    auto* thread = new PLXScriptThread(&Parse("obj.SetPosition(40, 40, 1); obj.Fade(50, 1); a = 2;"), page, nullptr);
    thread->SetOutput(&output);
    EXPECT_TRUE(thread->Execute());
    EXPECT_EQ(Var("a"), "2");
    EXPECT_EQ(Data().GetFlags(), 0u);
    thread->RKReferenceClass::Release();
}

TEST_F(ActiveScript, EnableLayersAndTheMouseCapture)
{
    Run("e0 = obj.IsEnabled(); obj.Enable(0); e1 = obj.IsEnabled(); obj.Enable(); e2 = obj.IsEnabled();");
    EXPECT_EQ(Var("e0") + "," + Var("e1") + "," + Var("e2"), "true,false,true");
    Run("before = obj.SetLayer(30); now = obj.GetLayer(); none = obj.SetLayer();");
    EXPECT_EQ(Var("before") + "," + Var("now"), "0,30");
    EXPECT_EQ(PLXTestSessionScope::Of(object)->layer, 70);
    Run("obj.CaptureMouse();");
    EXPECT_EQ(view.capture, object);
    Run("kid.CaptureMouse(); kid.ReleaseMouse();");
    EXPECT_EQ(view.capture, object);
    Run("obj.ReleaseMouse();");
    EXPECT_EQ(view.capture, nullptr);
    // Hidden (no graphics session): false.
    object->Detach(instance);
    Run("g = obj.GetLayer(); s = obj.SetLayer(5);");
    EXPECT_EQ(Var("g") + "," + Var("s"), "false,false");
    // Off the run view the copy fails quietly.
    Run("obj.CopyToClipboard(true); c = 1;");
    EXPECT_EQ(Var("c"), "1");
}
