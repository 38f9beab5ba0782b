#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXTestPlayer.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptAppPrototypeTest {

int32_t g_made = 0;

class TestLamp : public PLXScriptObject {
public:
    static constexpr int32_t kClass = 9;
    explicit TestLamp(PLXScriptGlobalObject* scope) : m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override { return GetApplicationPrototype(kClass); }
    PLXScriptPrototypeObject* CreatePrototype() override;
    int32_t lit = 0;

private:
    PLXScriptGlobalObject* m_scope;
};

RKScriptStatus& LampLight(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* lamp = dynamic_cast<TestLamp*>(thisValue.GetObjectChecked());
    if (!lamp)
        return status;
    lamp->lit += count > 0 ? int32_t(arguments[0].ToNumber()) : 1;
    context->SetReturnValue(RKScriptValue(double(lamp->lit)));
    status.Set(RKScriptStatusReturn);
    return status;
}

const PLXScriptMethodEntry kLampTable[] = {
    {"Light", LampLight, 1, 0},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* TestLamp::CreatePrototype()
{
    ++g_made;
    return new PLXScriptPrototypeObject({kLampTable, PLXScriptEventHandler::MethodTable, nullptr});
}

class ScriptAppPrototype : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        g_made = 0;
        page = new PLXScriptGlobalObject;
        page->Initialise();
    }
    void TearDown() override
    {
        page->ClearProperties();
        delete page;
        ScriptFixture::TearDown();
    }
    // Runs the text in the page scope with the lamps as variables a and b.
    std::string Run(const char* text, TestLamp& a, TestLamp& b)
    {
        page->DefineVariable("a", RKScriptValue(&a));
        page->DefineVariable("b", RKScriptValue(&b));
        PLXScriptParser parser("Script");
        RKString report;
        EXPECT_TRUE(parser.Parse(text, report)) << report.GetText();
        CapturingOutput output;
        {
            PLXScriptSession session(&parser, page, nullptr, 0);
            session.SetOutput(&output);
            for (int i = 0; i < 10 && !session.Execute(); ++i) {
            }
        }
        page->ClearProperties();
        page->Initialise();
        return output.errors;
    }
    PLXScriptGlobalObject* page = nullptr;
};

} // namespace ScriptAppPrototypeTest

using namespace ScriptAppPrototypeTest;

TEST_F(ScriptAppPrototype, ObjectsShareTheApplicationsPrototype)
{
    {
        PLXTestPlayer player;
        TestLamp a(page), b(page);
        EXPECT_EQ(Run("a.Light(); b.Light(4); a.Light(2); if (a.Light != b.Light) a.Light(100);", a, b), "");
        EXPECT_EQ(a.lit, 3);
        EXPECT_EQ(b.lit, 4);
        EXPECT_EQ(g_made, 1);
        EXPECT_EQ(a.GetPrototype(), b.GetPrototype());
        // Another object of the class made later still gets the same one.
        TestLamp c(page);
        EXPECT_EQ(c.GetPrototype(), a.GetPrototype());
        EXPECT_EQ(g_made, 1);
        a.ClearProperties();
        b.ClearProperties();
        c.ClearProperties();
    }
    // The prototypes end with the application: the next one makes its own.
    {
        PLXTestPlayer player;
        TestLamp a(page), b(page);
        EXPECT_EQ(Run("a.Light(5);", a, b), "");
        EXPECT_EQ(a.lit, 5);
        EXPECT_EQ(g_made, 2);
        a.ClearProperties();
        b.ClearProperties();
    }
}

TEST_F(ScriptAppPrototype, WithoutAnApplicationTheObjectHasNoMethods)
{
    TestLamp a(page), b(page);
    EXPECT_EQ(a.GetPrototype(), nullptr);
    EXPECT_NE(Run("a.Light();", a, b), "");
    EXPECT_EQ(a.lit, 0);
    EXPECT_EQ(g_made, 0);
    a.ClearProperties();
    b.ClearProperties();
}
