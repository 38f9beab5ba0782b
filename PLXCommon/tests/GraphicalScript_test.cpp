// The graphical object's script methods, called by scripts of a page scope.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/tests/ScriptRunFixture.h"

namespace GraphicalScriptTest {

PLXScriptPrototypeCache* g_cache = nullptr;

class ScriptedGraphical : public PLXTestGraphical {
public:
    ScriptedGraphical(uint32_t unique, PLXScriptGlobalObject* scope) : PLXTestGraphical(unique), m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override
    {
        return g_cache->Get(90, [] {
            return new PLXScriptPrototypeObject(
                {PLXGraphicalObject::MethodTable, PLXObject::MethodTable, PLXScriptEventHandler::MethodTable});
        });
    }

private:
    PLXScriptGlobalObject* m_scope;
};

class GraphicalScript : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        m_cache = std::make_unique<PLXScriptPrototypeCache>();
        g_cache = m_cache.get();
        page = new PLXScriptGlobalObject;
        page->Initialise();
        object = new ScriptedGraphical(1, page);
        instance->AddChild(object, nullptr);
        page->DefineVariable("obj", RKScriptValue(object));
    }
    void TearDown() override
    {
        object->ClearProperties();
        page->ClearProperties();
        delete instance;
        delete page;
        m_cache.reset();
        g_cache = nullptr;
        ScriptFixture::TearDown();
    }
    // Runs the text; answers how many passes it took to end.
    int Run(const char* text)
    {
        parsers.push_back(std::make_unique<PLXScriptParser>("Script"));
        PLXScriptParser& parser = *parsers.back();
        RKString report;
        EXPECT_TRUE(parser.Parse(text, report)) << report.GetText();
        PLXScriptSession session(&parser, page, nullptr, 0);
        session.SetOutput(&output);
        int passes = 1;
        while (!session.Execute() && passes < 10)
            ++passes;
        return passes;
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

    PLXTestApp app;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::unique_ptr<PLXScriptPrototypeCache> m_cache;
    std::vector<std::unique_ptr<PLXScriptParser>> parsers;
    PLXScriptGlobalObject* page = nullptr;
    ScriptedGraphical* object = nullptr;
    CapturingOutput output;
};

} // namespace GraphicalScriptTest

using GraphicalScript = GraphicalScriptTest::GraphicalScript;

TEST_F(GraphicalScript, GettersAndSetObjectSize)
{
    object->SetDesign(RKRect(-3, 0, 0, 10));
    object->Attach(instance, 0);
    Run("s0 = obj.IsShowing(); x = obj.GetXPosition(); y = obj.GetYPosition(); w = obj.GetWidth();"
        "h = obj.GetHeight(); p = obj.GetPosition(); px = p.x; py = p.y;");
    EXPECT_EQ(Var("s0"), "false");
    EXPECT_EQ(Var("x"), "-2"); // (-3 + 0) >> 1
    EXPECT_EQ(Var("y"), "5");
    EXPECT_EQ(Var("w") + "," + Var("h"), "3,10");
    EXPECT_EQ(Var("px") + "," + Var("py"), "-2,5");
    object->SetDesign(RKRect(0, 0, 10, 10));
    Run("obj.SetObjectSize(7, 7); obj.SetObjectSize(3);");
    EXPECT_EQ(object->DesignRect(), RKRect(2, 2, 9, 9));
    EXPECT_EQ(object->Rect(), RKRect(2, 2, 9, 9));
    const struct {
        int32_t state;
        const char* showing;
    } states[] = {{0, "false"}, {1, "false"}, {2, "true"}, {3, "true"}};
    for (const auto& c : states) {
        object->SetDisplayState(c.state);
        Run("s = obj.IsShowing();");
        EXPECT_EQ(Var("s"), c.showing) << c.state;
    }
}

TEST_F(GraphicalScript, ShowOnAShownObjectDoesNotWait)
{
    object->Attach(instance, 0);
    object->SetDisplayState(2);
    EXPECT_EQ(Run("obj.Show(); a = 1;"), 1);
    EXPECT_EQ(Var("a"), "1");
    object->SetDisplayState(0);
    EXPECT_EQ(Run("obj.Hide(); b = 1;"), 1);
    EXPECT_EQ(Var("b"), "1");
    EXPECT_TRUE(app.queued.empty());
}

TEST_F(GraphicalScript, GetPageAnswersTheScopeOfTheHoldingPage)
{
    // The class's own prototype holds the row.
    std::unique_ptr<PLXScriptPrototypeObject> proto(object->CreatePrototype());
    EXPECT_EQ(proto->GetMethodNumber(RKString("GetPage")), 334);
    EXPECT_EQ(proto->GetExpressionSafe(RKString("GetPage")), 1);
    proto.reset();
    PLXPlayerPage shown(PLXObjectCode(0, 4, 3));
    auto* inner = new GraphicalScriptTest::ScriptedGraphical(2, page);
    shown.AddChild(inner, nullptr);
    page->DefineVariable("inner", RKScriptValue(inner));
    Run("p = inner.GetPage(); q = obj.GetPage();");
    RKScriptValue* p = page->FindVariable("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetObjectChecked(), static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(&shown)));
    // obj lies in a container that is no page instance: no value.
    RKScriptValue* q = page->FindVariable("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetKind(), RKScriptKindUndefined);
    Run("p = 0; inner = 0;");
    inner->ClearProperties();
}
