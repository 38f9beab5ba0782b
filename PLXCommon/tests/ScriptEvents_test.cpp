#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestScopeScripts.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptEventsTest {

PLXScriptPrototypeCache* g_eventCache = nullptr;

PLXScriptPrototypeObject* MakeButtonPrototype()
{
    return new PLXScriptPrototypeObject({PLXScriptEventHandler::MethodTable, nullptr});
}

class TestButton : public PLXScriptObject {
public:
    explicit TestButton(PLXScriptGlobalObject* scope) : m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override { return g_eventCache->Get(1, MakeButtonPrototype); }
    void OnTriggerComponentEvent(const char* text) override { triggered += text; }
    std::string triggered;

private:
    PLXScriptGlobalObject* m_scope;
};

class ScriptEvents : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        m_cache = std::make_unique<PLXScriptPrototypeCache>();
        g_eventCache = m_cache.get();
        page = new PLXScriptGlobalObject;
        page->Initialise();
        button = new TestButton(page);
        page->DefineVariable("button", RKScriptValue(button));
    }
    void TearDown() override
    {
        button->ClearProperties();
        page->ClearProperties();
        delete button;
        delete page;
        m_cache.reset();
        g_eventCache = nullptr;
        ScriptFixture::TearDown();
    }

    // Runs a script in the page scope, its functions defined there first.
    void Run(const char* text) { scripts.Run(text, page, &output); }
    std::string Var(const char* name)
    {
        RKString text;
        RKScriptValue* v = page->FindVariable(name);
        if (!v)
            return "<none>";
        if (v->GetKind() == RKScriptKindUndefined)
            return "undefined";
        v->ToString(text);
        return text.GetText();
    }

    std::unique_ptr<PLXScriptPrototypeCache> m_cache;
    PLXTestScopeScripts scripts;
    PLXScriptGlobalObject* page = nullptr;
    TestButton* button = nullptr;
    CapturingOutput output;
};

} // namespace ScriptEventsTest

using namespace ScriptEventsTest;

TEST(ScriptEventTable, NamesAndIds)
{
    struct Probe : PLXScriptEventHandler {
        RKScriptObject* GetScriptObject() override { return nullptr; }
        PLXScriptGlobalObject* GetScope() override { return nullptr; }
    } probe;
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"mouseover", 1},      {"ldclick", 6},      {"ldblclick", 6},      {"rdblclick", 10},
                 {"mousewheeldown", 39}, {"mousewheelup", 40}, {"keypress", 15},     {"custom", 41},
                 {"joystickfire2", 47},  {"LClick", 0},        {"", 0},              {"lclick ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(probe.GetEventId(c.name), c.id) << c.name;
    EXPECT_STREQ(probe.GetEventName(6), "ldclick");
    EXPECT_STREQ(probe.GetEventName(10), "rdclick");
    EXPECT_EQ(probe.GetEventName(12), nullptr);
}

TEST_F(ScriptEvents, HandlersRunInOrderWithTheirArgument)
{
    Run("log = '';"
        "function a(e) { log += 'a' + e.x + ',' + e.y + (this == button) + ';'; }"
        "function b(e) { log += 'b;'; }"
        "function k(e) { log += 'k' + e.key + '/' + e.autorepeat + ';'; }"
        "n1 = button.RegisterEventHandler('lclick', a);"
        "n2 = button.RegisterEventHandler('lclick', b);"
        "n3 = button.RegisterEventHandler('keydown', k);"
        "bad1 = button.RegisterEventHandler('nosuch', a);"
        "bad2 = button.RegisterEventHandler('lclick', 5);");
    EXPECT_EQ(Var("n1") + Var("n2") + Var("n3"), "123");
    EXPECT_EQ(Var("bad1"), "undefined");
    EXPECT_EQ(Var("bad2"), "undefined");
    button->FireMouseEvent(5, {3, 4});
    button->FireKeyEvent(13, 65, 0x30002);
    button->FireMouseEvent(6, {0, 0});
    EXPECT_EQ(Var("log"), "a3,4true;b;k65/2;");
}

TEST_F(ScriptEvents, NumbersOnlyGrowAndUnregisterAnswers)
{
    Run("function f() {}"
        "a = button.RegisterEventHandler('lclick', f);"
        "r1 = button.UnregisterEventHandler(a);"
        "r2 = button.UnregisterEventHandler(a);"
        "b = button.RegisterEventHandler('lclick', f);"
        "c = button.RegisterEventHandler('rclick', f);");
    EXPECT_EQ(Var("a") + Var("b") + Var("c"), "123");
    EXPECT_EQ(Var("r1"), "true");
    EXPECT_EQ(Var("r2"), "false");
    EXPECT_EQ(button->GetHandlerCount(), 2);
}

TEST_F(ScriptEvents, SelfUnregisteringHandlerSkipsNoOne)
{
    Run("log = '';"
        "function once() { log += 'once;'; button.UnregisterEventHandler(first); }"
        "function next() { log += 'next;'; }"
        "first = button.RegisterEventHandler('lclick', once);"
        "button.RegisterEventHandler('lclick', next);");
    button->FireMouseEvent(5, {0, 0});
    button->FireMouseEvent(5, {0, 0});
    EXPECT_EQ(Var("log"), "once;next;next;");
}

TEST_F(ScriptEvents, LastHandlerWithAValueDecidesANamedEvent)
{
    Run("function yes(e) { return e.name == 'go'; }"
        "function silent(e) { }"
        "button.RegisterEventHandler('custom', yes);"
        "button.RegisterEventHandler('custom', silent);");
    EXPECT_TRUE(button->FireNamedEvent("go"));
    EXPECT_FALSE(button->FireNamedEvent("stop"));
    Run("function no(e) { return false; } button.RegisterEventHandler('custom', no);");
    EXPECT_FALSE(button->FireNamedEvent("go"));
}

TEST_F(ScriptEvents, ErrorsEndOneHandlerOnly)
{
    Run("log = '';"
        "function broken() { log += 'x;'; missing(); log += 'never;'; }"
        "function fine() { log += 'fine;'; }"
        "function waits() { wait(100); log += 'waited;'; }"
        "button.RegisterEventHandler('lclick', broken);"
        "button.RegisterEventHandler('lclick', waits);"
        "button.RegisterEventHandler('lclick', fine);"
        "button.TriggerComponentEvent('hello');");
    button->FireMouseEvent(5, {0, 0});
    EXPECT_EQ(Var("log"), "x;fine;");
    EXPECT_EQ(button->triggered, "hello");
}

TEST_F(ScriptEvents, ClearingPropertiesRemovesHandlers)
{
    Run("log = ''; function f() { log += 'f'; } button.RegisterEventHandler('lclick', f);");
    page->RegisterHandler(14, page->FindVariable("f")->GetObject());
    button->ClearProperties();
    button->FireMouseEvent(5, {0, 0});
    EXPECT_FALSE(button->HasHandlers());
    EXPECT_TRUE(page->HasHandlers());
    EXPECT_EQ(Var("log"), "");
}
