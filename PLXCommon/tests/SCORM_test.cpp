#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Player/PLXSCORMManager.h"
#include "PLXServicesPlayer.h"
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
