// The script methods of active objects: the table's order and numbers, the
// immediate forms' arithmetic on the display data, the animations started
// for durations (through a recording animation factory) and the calling
// thread's wait, and arguments that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/tests/PLXRecordingAnimations.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "script/tests/ScriptRunFixture.h"

namespace ActiveScriptTest {

using D = PLXDisplayData;
using R = PLXAnimationRequest;

PLXScriptPrototypeCache* g_cache = nullptr;

class ScriptedActive : public PLXTestActive {
public:
    ScriptedActive(uint32_t unique, PLXScriptGlobalObject* scope) : PLXTestActive(unique), m_scope(scope) {}
    ScriptedActive(const PLXObjectCode& code, PLXScriptGlobalObject* scope) : PLXTestActive(code), m_scope(scope) {}
    ~ScriptedActive() override
    {
        if (deleted)
            *deleted = true;
    }
    bool* deleted = nullptr;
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

using AnimationScope = PLXRecordingAnimationScope;

// A kind with scrollable content: the content is 400 high and 300 wide
// behind a client area of the object's rectangle.
class ScrollingActive : public ScriptedActive {
public:
    using ScriptedActive::ScriptedActive;
    void GetContentRect(RKRect& out) override { out = RKRect(Rect().left, Rect().top + top, Rect().left + 300, Rect().top + top + 400); }
    void OnClientRectChanged() override { ++changes; }
    int32_t top = 0;
    int32_t changes = 0;
};

// A scroll bar child that only keeps its fractions.
class Bar : public PLXScrollbar {
public:
    Bar(uint32_t unique, bool vertical) : PLXScrollbar(PLXObjectCode(1, 16, unique))
    {
        GetPropertySets().CreateDefaultSet();
        GetScrollbarProperties()->vertical = vertical ? 1 : 0;
    }
    PLXObjectProperties* CreateProperties() override { return new PLXScrollbarProperties; }
    PLXObject* Clone() const override { return new Bar(*this); }
};

// The publication, page and page instance a clone is made under; the test
// kind is made by the class registry.
class ClonePublication : public PLXPublication {
public:
    ClonePublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
};

class PagedInstance : public PLXTestInstance {
public:
    using PLXTestInstance::PLXTestInstance;
    PLXRecursiveObjectContainer* GetInstancePage() override { return page; }
    PLXRecursiveObjectContainer* page = nullptr;
};

// The scope the registry's objects answer.
PLXScriptGlobalObject* g_scope = nullptr;

PLXCodedObject* MakeTestActive(uint32_t word0, uint32_t word1)
{
    return new ScriptedActive(PLXObjectCode::FromWords(word0, word1), g_scope);
}
// A class of its own: the test kind's class is registered by other tests.
constexpr int16_t kCloneClass = 95;
PLXClassRegistration g_cloneKind(1, kCloneClass, &MakeTestActive);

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
        SweepScriptObjectsKeepingPrototypes(*standard);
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
    // The table's own order with numbers and value flags, ended by an empty row.
    const struct {
        const char* name;
        int32_t number;
        uint8_t returns;
    } table[] = {
        {"GetXPosition", 280, 1},  {"GetYPosition", 281, 1},       {"GetWidth", 282, 1},
        {"GetHeight", 283, 1},     {"SetPosition", 294, 0},        {"SetXPosition", 295, 0},
        {"SetYPosition", 296, 0},  {"SetPositionX", 295, 0},       {"SetPositionY", 296, 0},
        {"Move", 261, 0},          {"MoveX", 308, 0},              {"MoveY", 309, 0},
        {"Fade", 311, 0},          {"SetTransparency", 310, 0},    {"SetRotation", 312, 0},
        {"SetRoll", 314, 0},       {"SetSpin", 315, 0},            {"Rotate", 313, 0},
        {"Roll", 385, 0},          {"Spin", 528, 0},               {"SetSkew", 316, 0},
        {"SetSkewH", 317, 0},      {"SetSkewV", 318, 0},           {"Skew", 319, 0},
        {"SkewH", 320, 0},         {"SkewV", 321, 0},              {"Scale", 325, 0},
        {"ScaleH", 326, 0},        {"ScaleV", 327, 0},             {"SetScale", 322, 0},
        {"SetScaleH", 323, 0},     {"SetScaleV", 324, 0},          {"StopAnimation", 328, 0},
        {"ResetAnimation", 434, 0}, {"FollowPath", 329, 0},        {"Enable", 276, 0},
        {"IsEnabled", 277, 1},     {"GetDisplayData", 285, 1},     {"SetDisplayData", 286, 0},
        {"CaptureMouse", 287, 0},  {"ReleaseMouse", 288, 0},       {"SetFocus", 289, 0},
        {"IsObjectIntersecting", 278, 1}, {"GetScrollInfo", 292, 1}, {"SetScrollPosition", 293, 0},
        {"GetPersistentObject", 279, 1}, {"CloneObject", 384, 0},  {"DestroyClonedObject", 412, 0},
        {"GetLayer", 386, 1},      {"SetLayer", 387, 0},           {"CopyToClipboard", 440, 0},
        {"GetPosition", 548, 1},   {"SetObjectDimensions", 562, 0}, {"GetObjectDimensions", 557, 1},
        {"PrintObject", 586, 0},   {"ReloadImage", -1, 0},         {"GetAppearance", 1144, 1},
        {"SetBackground", 1155, 0}, {"RemoveBackground", 1147, 0}, {"SetBorder", 1156, 0},
        {"RemoveBorder", 1148, 0}, {"SetAlpha", 1154, 0},          {"RemoveAlpha", 1146, 0},
        {"SetFlare", 1158, 0},     {"RemoveFlare", 1150, 0},       {"SetBlur", 26, 0},
        {"RemoveBlur", 25, 0},     {"SetShadow", 1160, 0},         {"RemoveShadow", 1152, 0},
        {"SetTexture", 1161, 0},   {"RemoveTexture", 1153, 0},     {"SetImage", 1159, 0},
        {"RemoveImage", 1151, 0},  {"SetBtnColour", 1157, 0},      {"RemoveBtnColour", 1149, 0},
    };
    static_assert(std::size(table) == 75);
    const PLXScriptMethodEntry* e = PLXActiveGraphicalObject::GetMethodTable();
    for (const auto& row : table) {
        ASSERT_NE(e->name, nullptr) << row.name;
        EXPECT_STREQ(e->name, row.name);
        EXPECT_NE(e->callback, nullptr) << row.name;
        EXPECT_EQ(e->methodNumber, row.number) << row.name;
        EXPECT_EQ(e->expressionSafe, row.returns) << row.name;
        ++e;
    }
    EXPECT_EQ(e->name, nullptr);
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
    PLXNoAnimationScope none;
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

TEST_F(ActiveScript, DisplayDataAsScriptObjects)
{
    // Untouched: the neutral values.
    Run("d = obj.GetDisplayData(); s = d.x + ',' + d.y + ',' + d.angle + ',' + d.anglex + ',' + d.angley + ',' +"
        " d.scalex + ',' + d.scaley + ',' + d.skewx + ',' + d.skewy + ',' + d.transparency;");
    EXPECT_EQ(Var("s"), "0,0,0,0,0,100,100,0,0,0");
    Run("obj.SetSkew(10, 20); d = obj.GetDisplayData(); a = d.skewx + ',' + d.skewy;"
        "obj.SetSkew(0, 0); obj.SetDisplayData(d);");
    EXPECT_EQ(Var("a"), "10,20");
    EXPECT_EQ(Data().GetSkewX(), 100);
    EXPECT_EQ(Data().GetSkewY(), 200);
    // Only the properties given change; the conversions round.
    Run("n = new Object(); n.transparency = 100; n.x = 2.5; n.scalex = 150; n.angle = 90; n.skewy = 1.25;"
        "kid.SetDisplayData(n); d = kid.GetDisplayData(); t = d.transparency; sx = d.skewx; sy = d.skewy; x = d.x;"
        "sc = d.scalex;");
    const D& k = *child->GetDisplayData();
    EXPECT_EQ(k.GetTransparency(), 256);
    EXPECT_EQ(Var("t"), "100");
    EXPECT_FALSE(k.Has(D::kSkewX));
    EXPECT_EQ(k.GetSkewY(), 13);
    EXPECT_FLOAT_EQ(k.GetX(), 3.0f);
    EXPECT_FALSE(k.Has(D::kY));
    EXPECT_FLOAT_EQ(k.GetScaleX(), 1.5f);
    EXPECT_FALSE(k.Has(D::kScaleY));
    EXPECT_NEAR(k.GetAngle(), 1.5707963, 1e-6);
    EXPECT_EQ(Var("sx") + "," + Var("sy") + "," + Var("x") + "," + Var("sc"), "0,1.3,3,150");
    // Huge values saturate; a non-object argument changes nothing.
    Run("n = new Object(); n.skewx = 1e30; obj.SetDisplayData(n); obj.SetDisplayData(5);");
    EXPECT_EQ(Data().GetSkewX(), 32767);
    EXPECT_EQ(Data().GetSkewY(), 200);
    // Hidden: undefined.
    object->Detach(instance);
    Run("h = obj.GetDisplayData(); g = obj.GetObjectDimensions();");
    EXPECT_EQ(Var("h") + "," + Var("g"), ",");
}

TEST_F(ActiveScript, ObjectDimensions)
{
    // kid is authored at (10, 10, 30, 20).
    Run("n = new Object(); n.left = 0; n.top = 5; kid.SetObjectDimensions(n);");
    EXPECT_FLOAT_EQ(child->GetDisplayData()->GetX(), -10.0f);
    EXPECT_FLOAT_EQ(child->GetDisplayData()->GetY(), -5.0f);
    Run("g = kid.GetObjectDimensions(); s = g.left + ',' + g.top + ',' + g.right + ',' + g.bottom + ',' + g.width + ',' +"
        " g.height;");
    EXPECT_EQ(Var("s"), "0,5,20,15,20,10");
    // A new size scales about the authored rectangle and keeps the corner.
    Run("n = new Object(); n.width = 40; n.left = 500; kid.SetObjectDimensions(n);");
    const D& d = *child->GetDisplayData();
    EXPECT_FLOAT_EQ(d.GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(d.GetScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(d.GetX(), 10.0f - 10.0f);
    EXPECT_FLOAT_EQ(d.GetY(), -5.0f);
    // An authored size of 0 keeps its scale; edges far out of range
    // neither wrap nor reach the display data as infinities.
    child->DesignRect() = RKRect(10, 10, 10, 20);
    Run("n = new Object(); n.width = 30; kid.SetObjectDimensions(n); kid.SetObjectDimensions(7);");
    EXPECT_FLOAT_EQ(child->GetDisplayData()->GetScaleX(), 2.0f);
    child->DesignRect() = RKRect(10, 10, 30, 20);
    Run("n = new Object(); n.left = 2147483647; n.width = 2147483647; kid.SetObjectDimensions(n);");
    EXPECT_TRUE(std::isfinite(child->GetDisplayData()->GetScaleX()));
    EXPECT_TRUE(std::isfinite(child->GetDisplayData()->GetX()));
}

TEST_F(ActiveScript, ScrollInfoAndPosition)
{
    auto* pane = new ActiveScriptTest::ScrollingActive(7, page);
    pane->DesignRect() = RKRect(0, 0, 100, 100);
    instance->AddChild(pane, nullptr);
    page->DefineVariable("pane", RKScriptValue(pane));
    pane->Attach(instance, 0);
    Run("i = obj.GetScrollInfo(); a = i.vvisible + ',' + i.vpos + ',' + i.hvisible + ',' + i.hpos + ',' + i.vscrollbar +"
        " ',' + i.hscrollbar + ',' + i.xoffset + ',' + i.yoffset;");
    EXPECT_EQ(Var("a"), "100,0,100,0,undefined,undefined,0,0");
    // Works without a graphics session.
    Run("pane.SetScrollPosition(50, -1); i = pane.GetScrollInfo(); b = i.vvisible + ',' + i.vpos + ',' + i.yoffset +"
        " ',' + i.xoffset;");
    EXPECT_EQ(pane->GetScrollY(), 150);
    EXPECT_EQ(pane->GetScrollX(), 0);
    EXPECT_EQ(Var("b"), "25,50,150,0");
    Run("pane.SetScrollPosition(-1, 100); pane.SetScrollPosition();");
    EXPECT_EQ(pane->GetScrollX(), 200);
    EXPECT_EQ(pane->GetScrollY(), 150);
    EXPECT_EQ(pane->changes, 3);
    // The content's top below the client's counts in both directions.
    pane->top = 20;
    Run("pane.SetScrollPosition(50); i = pane.GetScrollInfo(); c = i.vpos + ',' + i.yoffset;");
    EXPECT_EQ(Var("c"), "50,170");
    // No range: the offset is the edge difference alone.
    Run("obj.SetScrollPosition(70, 70);");
    EXPECT_EQ(object->GetScrollY(), 0);
    EXPECT_EQ(object->GetScrollX(), 0);
    pane->Detach(instance);
    instance->RemoveChild(pane, false);
    delete pane;
}

TEST_F(ActiveScript, ScrollInfoNamesTheBarsAndPositionsMoveTheirThumbs)
{
    auto* pane = new ActiveScriptTest::ScrollingActive(7, page);
    pane->DesignRect() = RKRect(0, 0, 100, 100);
    instance->AddChild(pane, nullptr);
    auto* bar = new ActiveScriptTest::Bar(8, true);
    bar->DesignRect() = RKRect(90, 0, 100, 100);
    pane->AddChild(bar, nullptr);
    page->DefineVariable("pane", RKScriptValue(pane));
    page->DefineVariable("bar", RKScriptValue(static_cast<RKScriptObject*>(bar)));
    pane->Attach(instance, 0);
    bar->Attach(instance, 0);
    Run("i = pane.GetScrollInfo(); a = (i.vscrollbar == bar) + ',' + i.hscrollbar + ',' + i.vvisible;");
    EXPECT_EQ(Var("a"), "true,undefined,25");
    // 90 x 100 client over 300 x 400 content: the thumb shows a quarter.
    Run("pane.SetScrollPosition(50, 50);");
    EXPECT_EQ(pane->GetScrollY(), 150);
    EXPECT_EQ(pane->GetScrollX(), 105);
    EXPECT_DOUBLE_EQ(bar->GetVisibleFraction(), 0.25);
    EXPECT_DOUBLE_EQ(bar->GetPositionFraction(), 0.5);
    Run("pane.SetScrollPosition(100, -1);");
    EXPECT_DOUBLE_EQ(bar->GetPositionFraction(), 1.0);
    EXPECT_EQ(pane->changes, 2);
    bar->Detach(instance);
    pane->Detach(instance);
    instance->RemoveChild(pane, false);
    delete pane;
}

TEST_F(ActiveScript, PersistentObjectsFocusOverlapAndClones)
{
    Run("p = obj.GetPersistentObject(); p.n = 5; q = obj.GetPersistentObject(); same = q.n;"
        "k = kid.GetPersistentObject(); other = (k == p); key = _persistent.Object01_0063_00000001.n;");
    EXPECT_EQ(Var("same") + "," + Var("other") + "," + Var("key"), "5,false,5");
    Run("obj.SetFocus();");
    EXPECT_EQ(view.focus, std::vector<PLXActiveGraphicalObject*>{object});
    // kid lies inside obj; moved far away it does not.
    Run("a = obj.IsObjectIntersecting(kid); kid.Move(1000, 0); b = obj.IsObjectIntersecting(kid);"
        "c = obj.IsObjectIntersecting(3); d = obj.IsObjectIntersecting();");
    EXPECT_EQ(Var("a") + "," + Var("b") + "," + Var("c") + "," + Var("d"), "true,false,,");
    // An authored object is not a clone: it stays.
    Run("gone = kid.DestroyClonedObject();");
    EXPECT_EQ(Var("gone"), "false");
    EXPECT_EQ(child->GetParent(), object);
    // Without printing or a path kind the calls end normally.
    Run("obj.PrintObject(); obj.FollowPath(obj); obj.ReloadImage(); done = 1;");
    EXPECT_EQ(Var("done"), "1");
}

TEST_F(ActiveScript, ClonesAreMadeOnThePageAndDestroyed)
{
    ActiveScriptTest::ClonePublication publication;
    ActiveScriptTest::g_scope = page;
    publication.GetObjectCodeGenerator().Reset();
    auto* pageObject = new PLXTestInstance(nullptr);
    publication.AddChild(pageObject, nullptr);
    ActiveScriptTest::PagedInstance paged(&view);
    paged.page = pageObject;
    using ActiveScriptTest::kCloneClass;
    auto* source = new ActiveScriptTest::ScriptedActive(PLXObjectCode(1, kCloneClass, 40), page);
    source->DesignRect() = RKRect(100, 100, 140, 120);
    source->SetName("src");
    auto* inner = new ActiveScriptTest::ScriptedActive(PLXObjectCode(1, kCloneClass, 41), page);
    inner->DesignRect() = RKRect(105, 105, 110, 110);
    source->AddChild(inner, nullptr);
    auto* after = new ActiveScriptTest::ScriptedActive(42, page);
    paged.AddChild(source, nullptr);
    paged.AddChild(after, nullptr);
    source->Attach(&paged, 0);
    source->CreateGraphicsSession(nullptr);
    source->Start();
    page->DefineVariable("src", RKScriptValue(source));

    Run("c = src.CloneObject(200, 150); hidden = src.CloneObject(0, 0, false);");
    ASSERT_EQ(paged.GetNumberChildren(), 4);
    auto* clone = dynamic_cast<PLXActiveGraphicalObject*>(paged.GetChildAt(2));
    auto* second = dynamic_cast<PLXActiveGraphicalObject*>(paged.GetChildAt(1));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(second, nullptr);
    // Each clone goes right after its source; the later one stands first.
    EXPECT_EQ(paged.GetChildAt(3), after);
    const PLXObjectCode code = clone->GetObjectCode();
    EXPECT_EQ(code.kind, 1);
    EXPECT_EQ(code.classId, kCloneClass);
    EXPECT_TRUE(PLXObjectCodeGenerator::IsGenerated(code));
    EXPECT_EQ(std::string(clone->GetName().GetText()), "src." + std::to_string(code.uniqueNumber));
    EXPECT_EQ(clone->DesignRect().left, 100);
    EXPECT_FLOAT_EQ(clone->GetDisplayData()->GetX(), 80.0f);
    EXPECT_FLOAT_EQ(clone->GetDisplayData()->GetY(), 40.0f);
    EXPECT_NE(clone->GetGraphicsSession(), nullptr);
    // The children are cloned with new codes of their own.
    ASSERT_EQ(clone->GetNumberChildren(), 1);
    auto* innerClone = dynamic_cast<PLXActiveGraphicalObject*>(clone->GetChildAt(0));
    ASSERT_NE(innerClone, nullptr);
    EXPECT_TRUE(PLXObjectCodeGenerator::IsGenerated(innerClone->GetObjectCode()));
    EXPECT_NE(innerClone->GetObjectCode(), code);
    // The clones show themselves as their source did; the one asked to be
    // hidden is sent the hide request.
    EXPECT_EQ(clone->GetDisplayState(), PLXActiveGraphicalObject::kShown);
    ASSERT_FALSE(app.queued.empty());
    EXPECT_EQ(app.queued.back()->GetActionCode(), 13);
    EXPECT_EQ(app.queued.back()->GetTarget(), second->GetObjectCode());

    // A clone leaves the page at once and is deleted once the player has
    // finished with the request; the source stays.
    bool deleted = false;
    dynamic_cast<ActiveScriptTest::ScriptedActive*>(clone)->deleted = &deleted;
    const size_t queued = app.queued.size();
    Run("gone = c.DestroyClonedObject(); kept = src.DestroyClonedObject();");
    EXPECT_EQ(Var("gone") + "," + Var("kept"), "true,false");
    EXPECT_EQ(paged.GetNumberChildren(), 3);
    EXPECT_EQ(paged.GetChildAt(0), source);
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_FALSE(deleted);
    ASSERT_EQ(app.queued.size(), queued + 1);
    app.ReleaseQueued();
    EXPECT_TRUE(deleted);

    for (int32_t i = 0; auto* c = paged.GetChildAt(i); ++i)
        if (auto* o = dynamic_cast<PLXObject*>(c))
            o->Detach(&paged);
    ActiveScriptTest::g_scope = nullptr;
}

TEST_F(ActiveScript, FollowPathStartsAPathAnimationAndWaitsWhateverTheDuration)
{
    ActiveScriptTest::AnimationScope animations;
    Run("obj.FollowPath(obj, 2, false, true, 150, -5); obj.FollowPath(obj); obj.FollowPath();");
    ASSERT_EQ(animations.made.size(), 2u);
    const R& r = animations.made[0]->request;
    EXPECT_EQ(r.kind, R::kPath);
    EXPECT_EQ(r.durationMs, 2000);
    EXPECT_FALSE(r.absolute);
    EXPECT_TRUE(r.orient);
    EXPECT_EQ(r.pathStart, 150000);
    EXPECT_EQ(r.pathEnd, 0);
    const R& plain = animations.made[1]->request;
    EXPECT_EQ(plain.durationMs, 0);
    EXPECT_TRUE(plain.absolute);
    EXPECT_FALSE(plain.orient);
    EXPECT_EQ(plain.pathStart, 0);
    EXPECT_EQ(plain.pathEnd, 100000);
    EXPECT_EQ(animations.log,
              (std::vector<std::string>{"stop 19 0", "add", "start 19", "stop 3 0", "add", "start 3"}));
    // A thread waits for it even at no duration.
    auto* thread = new PLXScriptThread(&Parse("obj.FollowPath(obj); a = 1;"), page, nullptr);
    thread->SetOutput(&output);
    Run("a = 0;");
    EXPECT_FALSE(thread->Execute());
    EXPECT_EQ(Var("a"), "0");
    ASSERT_EQ(animations.made.back()->callback, static_cast<PLXActionNotifyCallback*>(thread));
    animations.made.back()->callback->Notify(1);
    uint32_t next = 0;
    thread->UpdateScheduled(0, next);
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_EQ(Var("a"), "1");
    thread->RKReferenceClass::Release();
}
