// The learning-management manager's queue and handshake; the action and the
// publication's functions against a manager that records what it is asked:
// the requests made, when the waiting caller hears 1 or 2, copies and
// comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXClockAction.h"
#include "PLXCommon/Actions/PLXSCORMAction.h"
#include "PLXCommon/Player/PLXSCORMManager.h"
#include "PLXCommon/Script/PLXScriptLMSFunctions.h"
#include "PLXCommon/tests/PLXServicesPlayer.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace SCORMTest {

class Callback : public IPLXSCORMManagerCallback {
public:
    Callback(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void OnComplete(const RKScriptValue& value, int32_t code) override
    {
        RKString t;
        value.ToString(t);
        m_log.push_back(m_name + ":" + t.GetText() + ":" + std::to_string(code));
    }
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    int refs = 1;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

std::string Ready(PLXPublication& p)
{
    RKScriptValue v;
    p.GetVariable("JSREADY", v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

} // namespace SCORMTest

using namespace SCORMTest;

TEST(SCORM, CallTexts)
{
    struct Case {
        int32_t kind;
        const char* element;
        RKScriptValue value;
        const char* text;
        const char* call;
    } cases[] = {
        {0, "", RKScriptValue(), "", "LMSInitialize()"},
        {1, "", RKScriptValue(), "", "LMSCommit()"},
        {2, "", RKScriptValue(), "", "LMSFinish()"},
        {3, "cmi.core.lesson_status", RKScriptValue(), "status", "LMSGetValue(\"cmi.core.lesson_status\",\"status\")"},
        {4, "cmi.core.score.raw", RKScriptValue(85), "", "LMSSetValue(\"cmi.core.score.raw\",\"85\")"},
        {4, "cmi.suspend_data", RKScriptValue("say \"hi\""), "", "LMSSetValue(\"cmi.suspend_data\",\"say \\\"hi\\\"\")"},
        {4, "a", RKScriptValue::MakeBoolean(true), "", "LMSSetValue(\"a\",\"true\")"},
        // Element and text cannot end the string they are put in.
        {3, "x\");alert(1);(\"", RKScriptValue(), "a\\\"b\n</script>",
         "LMSGetValue(\"x\\\");alert(1);(\\\"\",\"a\\\\\\\"b\\n\\x3C/script>\")"},
    };
    for (const Case& c : cases) {
        PLXSCORMRequest r(c.kind, nullptr);
        r.element = c.element;
        r.value = c.value;
        r.text = c.text;
        EXPECT_STREQ(r.GetCallText().GetText(), c.call);
    }
}

TEST(SCORM, StandAloneCompletesInOrderOnTheNextTick)
{
    PLXServicesPlayer player;
    PLXServicesPublication publication;
    player.publication = &publication;
    PLXSCORMManager lms(player);
    std::vector<std::string> log;
    Callback a(log, "a"), b(log, "b");
    lms.Initialize(&a);
    lms.Commit(&b);
    lms.GetValue("cmi.x", "", nullptr); // script calls pass no callback
    EXPECT_EQ(a.refs, 2);
    EXPECT_TRUE(log.empty());
    uint32_t next = 0;
    EXPECT_TRUE(lms.UpdateScheduled(5, next));
    EXPECT_EQ(log, (std::vector<std::string>{"a:0:0", "b:0:0"}));
    EXPECT_EQ(next, 0xFFFFFFFFu);
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 1);
    EXPECT_TRUE(player.scriptLinks.empty());
    EXPECT_FALSE(publication.HasVariable("JSREADY"));
    // Through the dispatch as well.
    lms.Finish(&a);
    player.SetCurrentTime(10);
    player.GetUpdateTargetRegistry()->Dispatch(10, false);
    EXPECT_EQ(log.back(), "a:0:0");
    EXPECT_EQ(lms.GetWaitingCount(), 0u);
}

TEST(SCORM, HostedCallsGoOneAtATimeThroughTheHandshake)
{
    PLXServicesPlayer player;
    player.hostMode = 3;
    PLXServicesPublication publication;
    player.publication = &publication;
    PLXSCORMManager lms(player);
    std::vector<std::string> log;
    Callback a(log, "a"), b(log, "b"), c(log, "c");
    uint32_t next = 0;

    lms.Initialize(&a); // JSREADY is defined "true", so it goes at once
    ASSERT_EQ(player.scriptLinks.size(), 1u);
    EXPECT_EQ(player.scriptLinks[0], "LMSInitialize()");
    EXPECT_EQ(Ready(publication), "false");
    lms.SetValue("cmi.core.score.raw", RKScriptValue(85), &b); // waits behind the first
    EXPECT_EQ(player.scriptLinks.size(), 1u);
    lms.UpdateScheduled(1, next);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(next, 2u);

    publication.SetVariable("JSREADY", RKScriptValue("true"));
    lms.Commit(&c); // the page is ready, but another call is still outstanding
    EXPECT_EQ(player.scriptLinks.size(), 1u);
    lms.UpdateScheduled(2, next); // completes the first, sends the second
    EXPECT_EQ(log, std::vector<std::string>{"a:0:0"});
    ASSERT_EQ(player.scriptLinks.size(), 2u);
    EXPECT_EQ(player.scriptLinks[1], "LMSSetValue(\"cmi.core.score.raw\",\"85\")");
    publication.SetVariable("JSREADY", RKScriptValue("true"));
    lms.UpdateScheduled(3, next);
    publication.SetVariable("JSREADY", RKScriptValue("true"));
    lms.UpdateScheduled(4, next);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0:0", "b:0:0", "c:0:0"}));
    EXPECT_EQ(player.scriptLinks, (std::vector<std::string>{"LMSInitialize()",
                                                            "LMSSetValue(\"cmi.core.score.raw\",\"85\")",
                                                            "LMSCommit()"}));
    EXPECT_EQ(next, 0xFFFFFFFFu);
    // Without a publication requests complete as stand-alone.
    player.publication = nullptr;
    lms.Finish(&a);
    lms.UpdateScheduled(5, next);
    EXPECT_EQ(log.back(), "a:0:0");
    EXPECT_EQ(player.scriptLinks.size(), 3u);
}

namespace SCORMActionTest {

std::string ValueText(const RKScriptValue& v)
{
    if (v.IsUndefined())
        return "undefined";
    RKString t;
    v.ToString(t);
    return t.GetText();
}

// Each request as "kind element value text callback?".
class RecordingManager : public PLXSCORMManager {
public:
    using PLXSCORMManager::PLXSCORMManager;
    void Enqueue(const PLXSCORMRequest& r) override
    {
        log.push_back(std::to_string(r.kind) + " " + r.element.GetText() + " " + ValueText(r.value) + " " +
                      r.text.GetText() + (r.callback ? " cb" : " -"));
        PLXSCORMManager::Enqueue(r);
    }
    std::vector<std::string> log;
};

class LMSPlayer : public PLXServicesPlayer {
public:
    PLXSCORMManager* GetSCORMManager() override { return manager.get(); }
    std::unique_ptr<RecordingManager> manager = std::make_unique<RecordingManager>(*this);

    void Tick()
    {
        uint32_t next = 0;
        manager->UpdateScheduled(1, next);
    }
    std::vector<std::string>& Log() { return manager->log; }
};

class Waiter : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t result) override { heard.push_back(result); }
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    std::vector<int32_t> heard;
};

class PageHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return &page; }
    PLXObjectCode GetHostObjectCode() override { return page.GetObjectCode(); }
    void FireTrigger(PLXTrigger*) override {}
    PLXTestPage page{1};
};

} // namespace SCORMActionTest

using namespace SCORMActionTest;

TEST(SCORMAction, EachCommandMakesItsRequestAndFinishesWhenTheManagerReports)
{
    LMSPlayer player;
    PageHost host;
    host.page.DefineVariable("score", RKScriptValue(72));
    const struct {
        int32_t command;
        const char* element;
        const char* variable;
        RKScriptValue value;
        int32_t source;
        const char* request;
    } cases[] = {
        {2901, "cmi.core.score", "", RKScriptValue(), 0, "0  undefined  cb"},
        {2902, "cmi.core.score", "", RKScriptValue(), 0, "2  undefined  cb"},
        {2903, "cmi.core.score", "", RKScriptValue(), 0, "1  undefined  cb"},
        // The stored value under sources 0 and 1; the variable under 2; others nothing.
        {2904, "cmi.core.score", "", RKScriptValue(80), 0, "4 cmi.core.score 80  cb"},
        {2904, "cmi.core.score", "score", RKScriptValue("x"), 1, "4 cmi.core.score x  cb"},
        {2904, "cmi.core.score.raw", "score", RKScriptValue(5), 2, "4 cmi.core.score.raw 72  cb"},
        {2904, "cmi.core.score.raw", "ghost", RKScriptValue(5), 2, "4 cmi.core.score.raw undefined  cb"},
        {2904, "cmi.core.score", "", RKScriptValue(5), 7, "4 cmi.core.score undefined  cb"},
        {2905, "cmi.core.lesson_status", "status", RKScriptValue(), 0, "3 cmi.core.lesson_status undefined status cb"},
    };
    for (const auto& c : cases) {
        player.Log().clear();
        PLXSCORMAction a;
        a.SetCommand(c.command);
        a.SetElement(c.element);
        a.SetVariable(c.variable);
        a.SetValue(c.value, c.source);
        a.Attach(&host);
        Waiter w;
        EXPECT_EQ(a.Execute(&w, 0), 0) << c.request;
        EXPECT_EQ(player.Log(), std::vector<std::string>{c.request});
        EXPECT_TRUE(w.heard.empty());
        player.Tick();
        EXPECT_EQ(w.heard, std::vector<int32_t>{1}) << c.request;
        EXPECT_EQ(w.GetReferenceCount(), 1);
        EXPECT_EQ(a.GetReferenceCount(), 1); // the request's reference is gone
        a.Detach(&host);
        EXPECT_EQ(w.heard.size(), 1u); // told once
    }
}

TEST(SCORMAction, UnknownCommandsAndAMissingManagerFinishAtOnce)
{
    LMSPlayer player;
    PLXSCORMAction fresh; // 1400
    Waiter w;
    EXPECT_EQ(fresh.Execute(&w, 0), 1);
    fresh.SetCommand(2906);
    EXPECT_EQ(fresh.Execute(&w, 0), 1);
    EXPECT_TRUE(player.Log().empty());
    player.manager.reset();
    fresh.SetCommand(2901);
    EXPECT_EQ(fresh.Execute(&w, 0), 1);
    EXPECT_TRUE(w.heard.empty());
    EXPECT_EQ(w.GetReferenceCount(), 1);
}

TEST(SCORMAction, LeavingThePageOrDestroyingTellsTheWaiterTwoAndTheLateReportNothing)
{
    LMSPlayer player;
    PageHost host;
    Waiter w;
    auto* a = new PLXSCORMAction;
    a->SetCommand(2903);
    a->Attach(&host);
    EXPECT_EQ(a->Execute(&w, 0), 0);
    a->Detach(nullptr); // no host given: nothing
    EXPECT_TRUE(w.heard.empty());
    a->Detach(&host);
    EXPECT_EQ(w.heard, std::vector<int32_t>{2});
    a->Release(); // the queued request keeps it alive
    player.Tick();
    EXPECT_EQ(w.heard, std::vector<int32_t>{2});
    EXPECT_EQ(w.GetReferenceCount(), 1);

    // A second run lets the first waiter go untold.
    Waiter first, second;
    auto* b = new PLXSCORMAction;
    b->SetCommand(2901);
    b->Attach(&host);
    b->Execute(&first, 0);
    b->Execute(&second, 0);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    b->Release();
    // A manager that goes away with the requests still queued lets the
    // action go, which tells its waiter 2.
    player.manager.reset();
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, std::vector<int32_t>{2});
    EXPECT_EQ(second.GetReferenceCount(), 1);
}

TEST(SCORMAction, CopiesKeepEveryFieldButNoWaiterAndAllCompareEqual)
{
    LMSPlayer player;
    PLXSCORMAction a;
    a.SetCommand(2904);
    a.SetElement("cmi.suspend_data");
    a.SetVariable("v");
    a.SetValue(RKScriptValue("abc"), 1);
    Waiter w;
    a.Execute(&w, 0);
    auto* copy = dynamic_cast<PLXSCORMAction*>(a.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetCommand(), 2904);
    EXPECT_STREQ(copy->GetElement().GetText(), "cmi.suspend_data");
    EXPECT_STREQ(copy->GetVariable().GetText(), "v");
    EXPECT_EQ(ValueText(copy->GetValue()), "abc");
    EXPECT_EQ(copy->GetValueSource(), 1);
    copy->Completed(); // the copy holds no waiter
    EXPECT_TRUE(w.heard.empty());
    PLXSCORMAction other;
    other.SetCommand(2901);
    EXPECT_TRUE(a.Equals(&other));
    EXPECT_TRUE(other.Equals(copy));
    PLXClockAction clock;
    EXPECT_FALSE(a.Equals(&clock));
    copy->Release();
    player.Tick();
    EXPECT_EQ(w.heard, std::vector<int32_t>{1});
    const PLXSCORMAction fresh;
    EXPECT_EQ(fresh.GetCommand(), 1400);
    EXPECT_EQ(fresh.GetSpare(), 0);
    EXPECT_STREQ(fresh.GetElement().GetText(), "cmi.core.score");
    EXPECT_TRUE(fresh.GetValue().IsUndefined());
}

TEST(LMSFunctions, NineRowsAndEachRequestOrHostCall)
{
    const struct {
        const char* name;
        int32_t number;
    } rows[] = {{"LMSStart", -1},      {"SetLMSValue", -1},  {"GetLMSValue", -1},
                {"LMSEnd", -1},        {"LMSInitialize", 1034}, {"LMSCommit", 1034},
                {"LMSFinish", 1034},   {"LMSSetValue", 1034}, {"LMSGetValue", 1034}};
    const PLXScriptMethodEntry* table = PLXScriptLMSFunctions::MethodTable;
    for (size_t i = 0; i < std::size(rows); ++i) {
        ASSERT_TRUE(table[i].name);
        EXPECT_STREQ(table[i].name, rows[i].name);
        EXPECT_EQ(table[i].methodNumber, rows[i].number);
        EXPECT_EQ(table[i].expressionSafe, 1);
    }
    EXPECT_EQ(table[std::size(rows)].name, nullptr);

    LMSPlayer player;
    player.hostMode = 1;
    auto call = [&](const char* name, std::vector<RKScriptValue> args) {
        for (const PLXScriptMethodEntry* e = table; e->name; ++e)
            if (std::strcmp(e->name, name) == 0) {
                RKScriptStatus status;
                e->callback(status, nullptr, args.data(), int32_t(args.size()), RKScriptValue());
                EXPECT_EQ(status.Get(), RKScriptStatusNormal) << name;
            }
    };
    call("LMSInitialize", {});
    call("LMSCommit", {});
    call("LMSFinish", {});
    call("LMSSetValue", {RKScriptValue("cmi.core.score.raw"), RKScriptValue(80)});
    call("SetLMSValue", {RKScriptValue("a"), RKScriptValue::MakeBoolean(true)});
    call("LMSSetValue", {RKScriptValue("only")}); // needs two
    call("LMSGetValue", {RKScriptValue("cmi.core.lesson_status"), RKScriptValue("status")});
    call("GetLMSValue", {RKScriptValue(7), RKScriptValue(8)});
    call("GetLMSValue", {});
    EXPECT_EQ(player.Log(), (std::vector<std::string>{
                                      "0  undefined  -", "1  undefined  -", "2  undefined  -",
                                      "4 cmi.core.score.raw 80  -", "4 a true  -",
                                      "3 cmi.core.lesson_status undefined status -", "3 7 undefined 8 -"}));
    // The host calls go to the hosting page only; the stand-alone player's
    // link answer does nothing with them.
    call("LMSStart", {});
    call("LMSEnd", {});
    EXPECT_EQ(player.scriptLinks, (std::vector<std::string>{"PLXInitialise()", "PLXEnd()"}));
    player.manager.reset();
    call("LMSInitialize", {}); // nothing to ask
}
