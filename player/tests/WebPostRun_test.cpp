// Pages and scripts post to loopback servers (plain, and HTTPS with a
// certificate made at test time) and take the answers back; the traces and
// the requests the server saw are compared exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestHttpsServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace WebPostRunTest {

std::string Publication(const std::string& address)
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Post\"\n"
           "publication\n  properties\n    title \"Post\"\n    size 320 240\n    window 0x4E\n"
           "    variables\n      var \"x\" 1\n      var \"y\" \"two words\"\n      var \"okay\" \"\"\n"
           "      var \"message\" \"unchanged\"\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Post\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"post\"\n"
           "            webpost 3/93/1 address \"" + address + "\" sendmode 2 receivemode 2\n"
           "              send \"a\" \"x\"\n              send \"b\" \"y\"\n"
           "              receive \"ok\" \"okay\"\n              receive \"msg\" \"message\"\n"
           "            scriptaction 3/48/1 text \"Debug.trace('ok ' + okay + ' msg ' + message + '\\\\n');\"\n"
           "            trigger 3/22/1\n";
}

} // namespace WebPostRunTest

TEST(WebPostRun, APagePostsItsVariablesAndTakesTheAnswersPairs)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response answer;
    answer.body = "ok=1&msg=hello%20there";
    server.Serve("/form.asp", answer);
    // Written without a scheme: the action puts "http://" in front.
    const std::string address = "127.0.0.1:" + std::to_string(server.Port()) + "/form.asp";
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(WebPostRunTest::Publication(address), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "ok 1 msg hello there\n") << run.err;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/form.asp");
    EXPECT_EQ(requests[0].body, "a=1&b=two+words");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quelo Publication");
}

namespace WebPostRunTest {

std::string ScriptPublication(const std::string& base)
{
    const std::string script = "var o = new Object(); o.a = 1; o.b = 'x y'; o.inner = new Object();"
                               "var r = InternetPostData('" + base + "/pairs', o, true);"
                               "Debug.trace('ok ' + r.ok + ' msg ' + r.msg + '\\\\n');"
                               "var t = InternetGetData('" + base + "/text');"
                               "Debug.trace('got ' + t + '\\\\n');"
                               "Debug.trace('none ' + InternetPostData('" + base + "/text') + '\\\\n');";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Post\"\n"
           "publication\n  properties\n    title \"Post\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Post\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"post\"\n"
           "            scriptaction 3/48/1 text \"" + script + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace WebPostRunTest

TEST(WebPostRun, AScriptWaitsForTheAnswerAsAnObjectOrAsText)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response pairs;
    pairs.body = "ok=1&msg=hello%20there";
    server.Serve("/pairs", pairs);
    RKTestHttpServer::Response text;
    text.body = "plain%20answer";
    server.Serve("/text", text);
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(WebPostRunTest::ScriptPublication(base), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // One argument is too few for a post: nothing is sent, nothing answered.
    EXPECT_EQ(run.trace, "ok 1 msg hello there\ngot plain answer\nnone undefined\n") << run.err;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The object's own values, unencoded; an object value left out.
    EXPECT_EQ(requests[0].body, "a=1&b=x y");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/text");
    EXPECT_EQ(requests[1].body, "");
}

namespace WebPostRunTest {

std::string SecurePublication(int port)
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Post\"\n"
           "publication\n  properties\n    title \"Post\"\n    size 320 240\n    window 0x4E\n"
           "    variables\n      var \"x\" 1\n      var \"s\" \"none\"\n      var \"g\" \"none\"\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Post\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"post\"\n"
           "            webpost 3/93/1 address \"https://127.0.0.1:" + std::to_string(port) +
           "/s\" sendmode 2 receivemode 2\n"
           "              send \"a\" \"x\"\n              receive \"secure\" \"s\"\n              receive \"got\" \"g\"\n"
           "            scriptaction 3/48/1 text \"Debug.trace(s + ' ' + g + '\\\\n');\"\n"
           "            trigger 3/22/1\n";
}

} // namespace WebPostRunTest

TEST(WebPostRun, SecurePostsTrustOnlyTheAuthoritiesGiven)
{
    RKTestTempDir dir;
    RKTestHttpsServer server(dir.Path());
    ASSERT_GT(server.Port(), 0);
    const std::string description = WebPostRunTest::SecurePublication(server.Port());
    // Its certificate is its own: refused, the variables keep their values.
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    RKTestPlayerResult refused = RKTestRunPlayerOnDescription(description, options);
    ASSERT_FALSE(refused.timedOut);
    EXPECT_EQ(refused.trace, "none none\n") << refused.err;
    // Named as an authority, the same server is trusted.
    options.environment = {"RK_CA_FILE=" + server.Certificate()};
    RKTestPlayerResult trusted = RKTestRunPlayerOnDescription(description, options);
    ASSERT_FALSE(trusted.timedOut);
    EXPECT_EQ(trusted.trace, "yes a=1\n") << trusted.err;
}
