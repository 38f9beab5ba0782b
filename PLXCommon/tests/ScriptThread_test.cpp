#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXTestPlayer.h"
#include "PLXCommon/Script/PLXScriptCallFunction.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysKeyState.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "PLXCommon/tests/PLXTestScopeScripts.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptThreadTest {

// A prolonged operation: finishes when the test says so.
class SlowAction : public PLXActionListEntry {
public:
    SlowAction() : PLXActionListEntry(PLXObjectCode(3, 54, 0)) {}
    bool Equals(PLXActionListEntry*) override { return false; }
    PLXActionListEntry* Clone() override { return nullptr; }
    int32_t Visit(Visitor, intptr_t) override { return 0; }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t) override
    {
        ++runs;
        if (immediate)
            return 1;
        waiter = callback;
        if (waiter)
            waiter->AddRef();
        return 0;
    }
    void Finish()
    {
        if (PLXActionNotifyCallback* w = waiter) {
            waiter = nullptr;
            w->Notify(PLXActionNotifyCallback::kCompleted);
            w->Release();
        }
    }
    int32_t Attach(PLXActionHost* host) override
    {
        hosts.push_back(host);
        return 0;
    }
    int32_t runs = 0;
    bool immediate = false;
    std::vector<PLXActionHost*> hosts;
    PLXActionNotifyCallback* waiter = nullptr;
};

SlowAction* g_action = nullptr;

// "Show()": a waiting method running the slow action.
RKScriptStatus& Show(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                     const RKScriptValue&)
{
    if (PLXScriptBeginResumableCall(context))
        PLXScriptRunObjectAction(context, g_action, nullptr);
    context->SetReturnValue(RKScriptValue("shown"));
    return PLXScriptCompleteCall(status, context, true);
}

PLXGraphicalObject* g_object = nullptr;

// "Tick()": a second of the virtual clock goes by inside the script's run.
RKScriptStatus& Tick(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue&)
{
    RKSysAdvanceVirtualClock(1000);
    status.Set(RKScriptStatusNormal);
    return status;
}

// "ShowObject()": the same, run on the object's page.
RKScriptStatus& ShowObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                           const RKScriptValue&)
{
    if (PLXScriptBeginResumableCall(context))
        PLXScriptRunObjectActionOnObject(context, g_action, g_object);
    return PLXScriptCompleteCall(status, context, true);
}

class Completion : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t result) override { results.push_back(result); }
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    std::vector<int32_t> results;
};

class ScriptThread : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        RKSysUseVirtualClock(true, 0);
        app = dynamic_cast<RKTestApp*>(RKApp::GetCurrent());
        page = new PLXScriptGlobalObject;
        page->Initialise();
        page->GetMethodTable().FindOrAdd("Show") = Show;
        page->GetMethodTable().FindOrAdd("ShowObject") = ShowObject;
        page->GetMethodTable().FindOrAdd("Tick") = Tick;
        action = std::make_unique<SlowAction>();
        g_action = action.get();
        completion.AddRef();
    }
    void TearDown() override
    {
        page->ClearProperties();
        delete page;
        g_action = nullptr;
        action.reset();
        RKSysUseVirtualClock(false);
        ScriptFixture::TearDown();
    }

    PLXScriptParser& Parse(const char* text) { return scripts.Parse(text, page); }
    // Starts a whole script the way the script action does.
    bool Start(const char* text)
    {
        PLXScriptParser& parser = Parse(text);
        auto* thread = new PLXScriptThread(&parser, page, nullptr);
        thread->SetOutput(&output);
        bool finished;
        {
            PLXVariableChangeBatch batch(page);
            finished = thread->Execute();
        }
        if (finished) {
            thread->RKReferenceClass::Release();
        } else {
            thread->SetCompletionCallback(&completion);
            page->AddThread(thread);
        }
        return finished;
    }
    void PassAt(uint32_t now)
    {
        RKSysAdvanceVirtualClock(now - RKSysTimeGetTime());
        app->Pass(now);
    }
    std::string Var(const char* name)
    {
        RKScriptValue* v = page->FindVariable(name);
        if (!v)
            return "<none>";
        RKString text;
        v->ToString(text);
        return text.GetText();
    }

    RKTestApp* app = nullptr;
    PLXScriptGlobalObject* page = nullptr;
    std::unique_ptr<SlowAction> action;
    PLXTestScopeScripts scripts;
    Completion completion;
    CapturingOutput output;
};

} // namespace ScriptThreadTest

using namespace ScriptThreadTest;

TEST_F(ScriptThread, AScriptWithoutWaitsFinishesAtOnce)
{
    EXPECT_TRUE(Start("x = 1 + 1;"));
    EXPECT_EQ(Var("x"), "2");
    EXPECT_EQ(page->GetThreadCount(), 0);
}

TEST_F(ScriptThread, AWaitResumesOnTheFirstPassAtOrAfterItsTime)
{
    EXPECT_FALSE(Start("step = 1; wait(0.5); step = 2;"));
    EXPECT_EQ(page->GetThreadCount(), 1);
    for (uint32_t t : {100u, 250u, 499u}) {
        PassAt(t);
        EXPECT_EQ(Var("step"), "1") << t;
    }
    PassAt(500);
    EXPECT_EQ(Var("step"), "2");
    EXPECT_EQ(completion.results, (std::vector<int32_t>{1}));
    PassAt(1000);
    EXPECT_EQ(completion.results.size(), 1u);
}

TEST_F(ScriptThread, AProlongedActionResumesAfterItsTargetReports)
{
    EXPECT_FALSE(Start("r = Show(); after = 1;"));
    EXPECT_EQ(action->runs, 1);
    for (uint32_t t : {10u, 5000u, 60000u})
        PassAt(t);
    EXPECT_EQ(Var("after"), "<none>");
    EXPECT_EQ(action->runs, 1);
    action->Finish();
    EXPECT_EQ(Var("after"), "<none>");
    PassAt(60001);
    EXPECT_EQ(Var("after"), "1");
    EXPECT_EQ(Var("r"), "shown");
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(completion.results, (std::vector<int32_t>{1}));
}

TEST_F(ScriptThread, AnActionThatEndsAtOnceDoesNotWait)
{
    action->immediate = true;
    EXPECT_TRUE(Start("r = Show(); after = 1;"));
    EXPECT_EQ(Var("after"), "1");
}

TEST_F(ScriptThread, ForkedFunctionOutlivesItsScript)
{
    EXPECT_TRUE(Start("log = 'a';"
                      "function later() { log += 'c'; wait(0.2); log += 'e'; }"
                      "function quick() { log += 'q'; }"
                      "fork(later); fork(quick); log += 'd';"));
    EXPECT_EQ(Var("log"), "acqd");
    EXPECT_EQ(page->GetThreadCount(), 1);
    PassAt(100);
    EXPECT_EQ(Var("log"), "acqd");
    PassAt(200);
    EXPECT_EQ(Var("log"), "acqde");
}

TEST_F(ScriptThread, ForkOfANonFunctionFails)
{
    EXPECT_TRUE(Start("o = new Object(); fork(o); never = 1;"));
    EXPECT_EQ(Var("never"), "<none>");
    EXPECT_NE(output.errors.find("not a function"), std::string::npos) << output.errors;
}

TEST_F(ScriptThread, ForkedThreadUsesItsThisObject)
{
    EXPECT_TRUE(Start("o = new Object(); o.tag = 't';"
                      "function f() { seen = this.tag; }"
                      "fork(f, o);"));
    EXPECT_EQ(Var("seen"), "t");
}

TEST_F(ScriptThread, ClearingTheScopeEndsWaitingThreads)
{
    EXPECT_FALSE(Start("Show(); never = 1;"));
    EXPECT_TRUE(completion.results.empty());
    page->ClearProperties();
    EXPECT_EQ(page->GetThreadCount(), 0);
    EXPECT_EQ(completion.results, (std::vector<int32_t>{1}));
    action->Finish();
}

TEST_F(ScriptThread, ErrorsEndTheThreadWithOneReport)
{
    EXPECT_FALSE(Start("wait(0.1); missing(); never = 1;"));
    PassAt(100);
    EXPECT_EQ(Var("never"), "<none>");
    EXPECT_EQ(completion.results, (std::vector<int32_t>{1}));
    PassAt(200);
    size_t reports = 0;
    for (size_t p = output.errors.find("missing"); p != std::string::npos; p = output.errors.find("missing", p + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << output.errors;
}

TEST_F(ScriptThread, VariablesChangedInAResumedRunNotifyOnceAfterIt)
{
    struct Counter : PLXVariableChangedCallback {
        void VariableChanged(const RKString&, const RKScriptValue&) override { ++count; }
        int count = 0;
    } counter;
    page->DefineVariable("v", RKScriptValue(0));
    page->AddVariableListener("v", &counter);
    EXPECT_FALSE(Start("v = 1; v = 2; wait(0.1); v = 3; v = 4; v = 5;"));
    EXPECT_EQ(counter.count, 1);
    PassAt(100);
    EXPECT_EQ(counter.count, 2);
    page->RemoveVariableListener("v", &counter);
}

TEST_F(ScriptThread, OutsideAThreadAWaitingMethodGoesOnAtOnce)
{
    Parse("function handler() { r = Show(); after = 1; }");
    RKScriptValue result;
    PLXScriptCallFunction(page->FindVariable("handler")->GetObject(), nullptr, 0, nullptr, page, result);
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(Var("after"), "1");
    EXPECT_EQ(Var("r"), "shown");
    EXPECT_EQ(action->waiter, nullptr);
}

TEST_F(ScriptThread, AnObjectsActionRunsOnItsPageInstance)
{
    using Object = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;
    PLXTestPage onPage(1);
    auto* object = new Object(PLXObjectCode(0, 5, 1));
    onPage.AddChild(object, nullptr);
    Object loose(PLXObjectCode(0, 5, 2));
    PLXActionHost* pageHost = &onPage;
    const struct {
        PLXGraphicalObject* object;
        PLXActionHost* host;
    } cases[] = {{object, pageHost}, {&loose, nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        g_object = c.object;
        action->hosts.clear();
        EXPECT_FALSE(Start("ShowObject(); after = 1;"));
        ASSERT_EQ(action->hosts.size(), 1u);
        EXPECT_EQ(action->hosts[0], c.host);
        EXPECT_EQ(Var("after"), "<none>");
        action->Finish();
        PassAt(RKSysTimeGetTime() + 1);
        EXPECT_EQ(Var("after"), "1");
        page->ClearProperties();
        page->Initialise();
        page->GetMethodTable().FindOrAdd("Show") = Show;
        page->GetMethodTable().FindOrAdd("ShowObject") = ShowObject;
    }
    g_object = nullptr;
}

TEST_F(ScriptThread, EscapeHeldDuringABusyLoopIsReadFromTheDisplaysEvents)
{
    RKSysGetDisplayBackend();
    RKSysHeadlessBackend* display = RKSysGetHeadlessBackend();
    ASSERT_NE(display, nullptr);
    RKSysClearKeyState();
    // Escape goes down now; nothing but the script's own checks reads it.
    RKSysInputEvent down;
    down.time = RKSysGetTickCount64();
    down.kind = RKSysInputEvent::KeyDown;
    down.value = RKSYS_VK_ESCAPE;
    display->Queue({down});
    EXPECT_FALSE(Start("n = 0; for (i = 0; i < 100000; i++) n++; done = 1;"));
    // The loop stopped at a counted check, long before its end.
    const double stopped = std::stod(Var("n"));
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 200);
    EXPECT_EQ(Var("done"), "<none>");
    // Still held: the next pass runs the loop one slice further.
    PassAt(1);
    EXPECT_EQ(Var("done"), "<none>");
    EXPECT_GT(std::stod(Var("n")), stopped);
    RKSysInputEvent up = down;
    up.time = RKSysGetTickCount64();
    up.kind = RKSysInputEvent::KeyUp;
    display->Queue({up});
    PassAt(2);
    EXPECT_EQ(Var("done"), "1");
    EXPECT_EQ(Var("n"), "100000");
    display->ClearQueue();
    RKSysClearKeyState();
}

TEST_F(ScriptThread, ARunOfTenSecondsWithoutSuspendingIsReportedOnce)
{
    const struct {
        const char* what;
        const char* script;
        int reports;
        const char* name;
    } cases[] = {
        {"script", "for (i = 0; i < 30; i++) { Tick(); for (j = 0; j < 300; j++); } done = 1;", 1, "Script"},
        {"forked function",
         "function spin() { for (i = 0; i < 30; i++) { Tick(); for (j = 0; j < 300; j++); } done = 1; } fork(spin);", 1,
         "function spin"},
        {"nine seconds", "for (i = 0; i < 9; i++) { Tick(); for (j = 0; j < 300; j++); } done = 1;", 0, ""},
        // Each wait starts a new slice.
        {"suspends", "for (i = 0; i < 30; i++) { Tick(); if (i % 5 == 4) wait(0.001); for (j = 0; j < 300; j++); }"
                     " done = 1;", 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> traces;
        RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
        testing::internal::CaptureStderr();
        if (!Start(c.script))
            for (int pass = 0; pass < 20 && Var("done") != "1"; ++pass)
                PassAt(RKSysTimeGetTime() + 1);
        const std::string err = testing::internal::GetCapturedStderr();
        RKSetTraceCapture({});
        EXPECT_EQ(Var("done"), "1") << c.what;
        const std::string line = std::string("script ") + c.name + " has run for 10 seconds without waiting\n";
        int inErr = 0;
        for (size_t p = err.find(line); p != std::string::npos; p = err.find(line, p + 1))
            ++inErr;
        int inTrace = 0;
        for (const std::string& t : traces)
            inTrace += t.find(line) != std::string::npos;
        EXPECT_EQ(inErr, c.reports) << c.what << ": " << err;
        EXPECT_EQ(inTrace, c.reports) << c.what;
        page->ClearProperties();
        page->Initialise();
        page->GetMethodTable().FindOrAdd("Show") = Show;
        page->GetMethodTable().FindOrAdd("ShowObject") = ShowObject;
        page->GetMethodTable().FindOrAdd("Tick") = Tick;
    }
}

// A forked function runs in the forking scope: it sees the page's globals
// declared at the top level (one by one or in a list), the publication's
// through the page, and they still hold after a wait; a function forked
// from another function or with a this object sees the same.
TEST_F(ScriptThread, ForkedFunctionsSeeTheTopLevelGlobals)
{
    auto* publication = new PLXScriptGlobalObject;
    publication->Initialise();
    publication->DefineVariable("pubvar", RKScriptValue("P"));
    page->SetParentScope(publication);
    EXPECT_TRUE(Start("var g = 'G', h = 'H'; k = 'K';"
                      "function f() { seen = g + h + k + pubvar; }"
                      "function start() { fork(f); } start();"));
    EXPECT_EQ(Var("seen"), "GHKP") << output.errors;
    EXPECT_EQ(publication->FindVariable("seen"), nullptr);
    EXPECT_TRUE(Start("var g2 = 'G', h2; function f2() { wait(0.1); late = g2 + typeof h2 + pubvar; } fork(f2);"));
    EXPECT_EQ(Var("late"), "<none>");
    PassAt(200);
    EXPECT_EQ(Var("late"), "GundefinedP") << output.errors;
    {
        PLXScriptParser& parser = Parse("var g3 = 'G', h3 = 'H'; function f3() { mine = this.tag + g3 + h3; } fork(f3, this);");
        auto* o = new RKScriptStandardObjectInstance;
        RKScriptValue keep(o);
        o->Put("tag", RKScriptValue("T"));
        auto* thread = new PLXScriptThread(&parser, page, o);
        thread->SetOutput(&output);
        EXPECT_TRUE(thread->Execute());
        thread->RKReferenceClass::Release();
        EXPECT_EQ(Var("mine"), "TGH") << output.errors;
    }
    page->ClearProperties();
    page->SetParentScope(nullptr);
    publication->ClearProperties();
    delete publication;
}
