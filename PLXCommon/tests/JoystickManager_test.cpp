#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysJoystick.h"
#include "rklib2/RKUtil2/RKJoystick.h"
#include "PLXCommon/tests/PLXTestScopeScripts.h"
#include "script/tests/ScriptRunFixture.h"

namespace JoystickManagerTest {

PLXScriptPrototypeCache* g_cache = nullptr;

PLXScriptPrototypeObject* MakePagePrototype()
{
    return new PLXScriptPrototypeObject({PLXScriptEventHandler::MethodTable, nullptr});
}

// A script object standing for a shown page: its handlers are registered by
// script and write to the scope's "log".
class TestPage : public PLXScriptObject {
public:
    explicit TestPage(PLXScriptGlobalObject* scope) : m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override { return g_cache->Get(1, MakePagePrototype); }

private:
    PLXScriptGlobalObject* m_scope;
};

// A host that writes what its event lists are told.
class TestHost : public PLXActionHost {
public:
    TestHost(const char* name, std::string& log) : m_name(name), m_log(log) {}
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger* probe) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s=%X ", m_name, unsigned(static_cast<PLXJoystickTrigger*>(probe)->GetEvent()));
        m_log += text;
    }

private:
    const char* m_name;
    std::string& m_log;
};

class JoystickManager : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        RKSysUseVirtualClock(true, 0);
        IRKLibraryEntryPoint* module = RKGetJoystickLibraryEntryPoint();
        App()->RegisterLibrary(module);
        module->Release();
        m_cache = std::make_unique<PLXScriptPrototypeCache>();
        g_cache = m_cache.get();
        scope = new PLXScriptGlobalObject;
        scope->Initialise();
        for (const char* name : {"A", "B"}) {
            pages.push_back(new TestPage(scope));
            scope->DefineVariable(name, RKScriptValue(pages.back()));
        }
        std::string text = "log = '';";
        for (const char* page : {"A", "B"})
            for (const char* what : {"left", "right", "up", "down", "fire1", "fire2"}) {
                const std::string p = page, w = what, f = p + "_" + w;
                text += "function " + f + "() { log += '" + p + ":" + w + " '; }";
                text += p + ".RegisterEventHandler('joystick" + w + "', " + f + ");";
            }
        Run(text.c_str());
        manager = std::make_unique<PLXJoystickManager>();
    }
    void TearDown() override
    {
        manager.reset();
        for (TestPage* p : pages) {
            p->ClearProperties();
            delete p;
        }
        scope->ClearProperties();
        delete scope;
        m_cache.reset();
        g_cache = nullptr;
        RKSysSetJoystickScript(nullptr);
        RKSysUseVirtualClock(false);
        ScriptFixture::TearDown();
    }
    void Run(const char* text)
    {
        scripts.Run(text, scope, &output);
        ASSERT_EQ(output.errors, "");
    }
    static void Script(const char* text)
    {
        auto script = std::make_shared<RKSysJoystickScript>();
        std::string error;
        ASSERT_TRUE(RKSysJoystickScript::Parse(text, *script, error)) << error;
        RKSysSetJoystickScript(script);
    }
    // One pass of the loop at the time: what the hosts and pages were told.
    std::string Pass(uint32_t time)
    {
        RKSysAdvanceVirtualClockTo(time);
        App()->Pass(time);
        RKScriptValue* v = scope->FindVariable("log");
        RKString pageLog;
        if (v)
            v->ToString(pageLog);
        std::string told = hosts + "| " + pageLog.GetText();
        hosts.clear();
        scope->SetVariable(RKString("log"), RKScriptValue(""));
        while (!told.empty() && told.back() == ' ')
            told.pop_back();
        return told;
    }
    PLXScriptEventHandler* Page(int i) { return pages[size_t(i)]; }
    static RKTestApp* App() { return static_cast<RKTestApp*>(RKApp::GetCurrent()); }

    std::unique_ptr<PLXScriptPrototypeCache> m_cache;
    PLXTestScopeScripts scripts;
    PLXScriptGlobalObject* scope = nullptr;
    std::vector<TestPage*> pages;
    CapturingOutput output;
    std::unique_ptr<PLXJoystickManager> manager;
    std::string hosts;
};

} // namespace JoystickManagerTest

using namespace JoystickManagerTest;

TEST_F(JoystickManager, HoldingAndReleasingByRepeatSetting)
{
    const struct {
        bool repeat;
        std::vector<std::string> told; // at 0, 10, 20, 40, 50, 70
    } cases[] = {
        {false, {"|", "H1=840003 H2=0 | A:left", "|", "H1=0 H2=0 |", "|", "H1=840003 H2=0 | A:left"}},
        {true,
         {"|", "H1=840003 H2=0 | A:left", "H1=840003 H2=0 | A:left", "H1=0 H2=0 |", "|",
          "H1=840003 H2=0 | A:left"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        RKSysUseVirtualClock(true, 0);
        App()->SetCurrentTime(0);
        Script("10 axis 0 -32768\n40 axis 0 0\n70 axis 0 -32768\n");
        manager = std::make_unique<PLXJoystickManager>();
        manager->SetRepeat(c.repeat);
        TestHost h1("H1", hosts), h2("H2", hosts);
        manager->RegisterTrigger(&h1, 0x840003, true);
        manager->RegisterTrigger(&h2, 0x840001, true);
        manager->RegisterPageHandler(Page(0), true);
        const uint32_t times[] = {0, 10, 20, 40, 50, 70};
        for (size_t i = 0; i < std::size(times); ++i)
            EXPECT_EQ(Pass(times[i]), c.told[i]) << "at " << times[i];
        manager.reset();
    }
}

TEST_F(JoystickManager, EachChangeTellsEveryHostAgain)
{
    // Up held, then the first button too: the up triggers fire again.
    Script("10 axis 1 -32768\n20 down 0\n30 down 1\n30 up 0\n40 axis 1 0\n40 axis 0 32767\n");
    TestHost up("U", hosts), fire1("F1", hosts), fire2("F2", hosts), odd("X", hosts);
    manager->RegisterTrigger(&up, 0x840001, true);
    manager->RegisterTrigger(&fire1, 0x840005, true);
    manager->RegisterTrigger(&fire2, 0x840006, true);
    manager->RegisterTrigger(&odd, 0x123456, true); // no bit: told 0
    manager->RegisterPageHandler(Page(0), true);
    EXPECT_EQ(Pass(10), "U=840001 F1=0 F2=0 X=0 | A:up");
    EXPECT_EQ(manager->GetLastBits(), 0x01u);
    EXPECT_EQ(Pass(20), "U=840001 F1=840005 F2=0 X=0 | A:up A:fire1");
    EXPECT_EQ(Pass(30), "U=840001 F1=0 F2=840006 X=0 | A:up A:fire2");
    EXPECT_EQ(Pass(40), "U=0 F1=0 F2=840006 X=0 | A:right A:fire2");
    EXPECT_EQ(manager->GetLastBits(), 0x18u);
}

TEST_F(JoystickManager, BothButtonsAndAllDirectionsFireInTheirOrder)
{
    Script("10 down 0\n10 down 1\n20 axis 0 -32768\n20 axis 1 32767\n");
    TestHost a("F1", hosts), b("F2", hosts);
    manager->RegisterTrigger(&a, 0x840005, true);
    manager->RegisterTrigger(&b, 0x840006, true);
    manager->RegisterPageHandler(Page(0), true);
    EXPECT_EQ(Pass(10), "F1=840005 F2=840006 | A:fire1 A:fire2");
    EXPECT_EQ(manager->GetLastBits(), 0x30u);
    EXPECT_EQ(Pass(20), "F1=840005 F2=840006 | A:left A:down A:fire1 A:fire2");
}

TEST_F(JoystickManager, DuplicatesAndPagesInTheirOrder)
{
    Script("10 axis 0 -32768\n20 axis 0 0\n30 axis 0 -32768\n");
    TestHost h("H", hosts);
    manager->RegisterTrigger(&h, 0x840003, true);
    manager->RegisterTrigger(&h, 0x840003, true);
    manager->RegisterPageHandler(Page(0), true);
    manager->RegisterPageHandler(Page(1), true); // shown last: told first
    EXPECT_EQ(Pass(10), "H=840003 H=840003 | B:left A:left");
    manager->RegisterTrigger(&h, 0x840003, false);
    manager->RegisterTrigger(&h, 0x840001, false); // not registered: nothing
    manager->RegisterPageHandler(Page(1), false);
    EXPECT_EQ(Pass(20), "H=0 |");
    EXPECT_EQ(Pass(30), "H=840003 | A:left");
}

TEST_F(JoystickManager, PollsOnlyWithATriggerAndAShownPage)
{
    Script("10 axis 0 -32768\n20 axis 0 0\n");
    TestHost h("H", hosts);
    manager->RegisterTrigger(&h, 0x840003, true);
    EXPECT_FALSE(manager->IsPolling());
    EXPECT_EQ(Pass(10), "|");
    EXPECT_EQ(manager->GetLastBits(), 0u); // not polled
    manager->RegisterPageHandler(Page(0), true);
    EXPECT_TRUE(manager->IsPolling());
    EXPECT_EQ(Pass(11), "H=840003 | A:left");
    manager->RegisterTrigger(&h, 0x840003, false);
    EXPECT_FALSE(manager->IsPolling());
    EXPECT_EQ(Pass(20), "|");
    EXPECT_EQ(manager->GetLastBits(), 0x04u);
}

TEST_F(JoystickManager, WithoutAControllerNothingIsTold)
{
    RKSysSetJoystickScript(nullptr);
    TestHost h("H", hosts);
    manager->RegisterTrigger(&h, 0x840003, true);
    manager->RegisterPageHandler(Page(0), true);
    EXPECT_EQ(Pass(10), "|");
    EXPECT_EQ(Pass(20), "|");
    EXPECT_TRUE(manager->IsPolling()); // keeps trying
}

TEST_F(JoystickManager, AHostThatUnregistersAnotherWhileToldSkipsIt)
{
    Script("10 axis 0 -32768\n");
    struct Leaving : TestHost {
        Leaving(std::string& log, PLXJoystickManager*& m, PLXActionHost*& other) : TestHost("L", log), m_m(m), m_other(other) {}
        void FireTrigger(PLXTrigger* probe) override
        {
            TestHost::FireTrigger(probe);
            m_m->RegisterTrigger(m_other, 0x840003, false);
        }
        PLXJoystickManager*& m_m;
        PLXActionHost*& m_other;
    };
    PLXJoystickManager* m = manager.get();
    TestHost gone("G", hosts);
    PLXActionHost* other = &gone;
    Leaving leaving(hosts, m, other);
    manager->RegisterTrigger(&leaving, 0x840003, true);
    manager->RegisterTrigger(&gone, 0x840003, true);
    manager->RegisterPageHandler(Page(0), true);
    EXPECT_EQ(Pass(10), "L=840003 | A:left");
}
