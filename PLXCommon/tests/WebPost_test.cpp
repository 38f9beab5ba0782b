// Web posts against a loopback server that records what it was sent, and
// the web post action's bodies, answers and cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "PLXCommon/Actions/PLXWebPostAction.h"
#include "PLXCommon/Script/PLXWebPost.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysClock.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestHttpServer.h"

namespace WebPostTest {

class Listener : public PLXWebPost::PLXWebPostCallback {
public:
    void OnWebPostFinished(int32_t status) override
    {
        heard = status;
        ++calls;
    }
    std::atomic<int32_t> heard{-1};
    std::atomic<int32_t> calls{0};
};

// Runs one post to the end; the post is given back finished.
PLXWebPost* Post(const std::string& url, const std::string& data, int32_t post, Listener& listener)
{
    auto* web = new PLXWebPost;
    EXPECT_TRUE(web->LoadInternetLibrary());
    web->Start(url.c_str(), data.c_str(), &listener, post, 0);
    for (int i = 0; i < 2000 && !web->IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 200 && listener.calls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return web;
}

// A port nothing listens on: a bound socket that never listens.
uint16_t DeadPort()
{
    RKTestHttpServer probe;
    return probe.Port();
}

} // namespace WebPostTest

TEST(WebPost, PostsAndGetsSendTheFormToTheObjectNamed)
{
    using namespace WebPostTest;
    RKTestHttpServer server;
    RKTestHttpServer::Response form;
    form.body = "thanks";
    server.Serve("/form.asp", form);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        int32_t post;
        const char* method;
        const char* target;
        const char* body;
    } cases[] = {{1, "POST", "/form.asp", "a=1&b=2"}, {0, "GET", "/form.asp?a=1&b=2", ""}};
    for (const Case& c : cases) {
        Listener listener;
        PLXWebPost* web = Post(base + "/form.asp", "a=1&b=2", c.post, listener);
        EXPECT_EQ(web->GetStatus(), PLXWebPost::kFinished);
        EXPECT_EQ(listener.heard, PLXWebPost::kFinished);
        EXPECT_EQ(listener.calls, 1);
        EXPECT_STREQ(web->GetResponse().GetText(), "thanks");
        web->Release();
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, cases[i].method);
        EXPECT_EQ(requests[i].target, cases[i].target);
        EXPECT_EQ(requests[i].body, cases[i].body);
        // The form's type goes with a GET too.
        EXPECT_EQ(requests[i].headers.at("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests[i].headers.at("user-agent"), "Quelo Publication");
        EXPECT_EQ(requests[i].headers.at("accept"), "*/*");
    }
}

TEST(WebPost, FailuresErrorPagesAndLongOrZeroBearingReplies)
{
    using namespace WebPostTest;
    RKTestHttpServer server;
    std::string longReply;
    for (int i = 0; longReply.size() < 20000; ++i)
        longReply += std::to_string(i) + ",";
    RKTestHttpServer::Response big;
    big.body = longReply;
    big.chunkSize = 1500;
    server.Serve("/big", big);
    RKTestHttpServer::Response zeros;
    zeros.body = std::string("ab\0cd", 5);
    server.Serve("/zeros", zeros);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        std::string url;
        int32_t status;
        std::string reply;
    } cases[] = {
        {base + "/big", PLXWebPost::kFinished, longReply},
        // A chunk counts up to its first zero byte.
        {base + "/zeros", PLXWebPost::kFinished, "ab"},
        // A missing page is an answer: the server's error page.
        {base + "/missing", PLXWebPost::kFinished, "not found"},
        // A server that cannot be reached fails with nothing.
        {"http://127.0.0.1:" + std::to_string(DeadPort()) + "/x", PLXWebPost::kFailed, ""},
        // A host part ending in a slash is reached without it.
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "//big", PLXWebPost::kFinished, longReply},
    };
    for (const Case& c : cases) {
        Listener listener;
        PLXWebPost* web = Post(c.url, "", 1, listener);
        EXPECT_EQ(web->GetStatus(), c.status) << c.url;
        EXPECT_EQ(listener.heard, c.status) << c.url;
        EXPECT_EQ(std::string(web->GetResponse().GetText()), c.reply) << c.url;
        web->Release();
    }
}

TEST(WebPost, HostsPortsAndObjectsOfAddresses)
{
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        uint16_t port;
        const char* object;
    } cases[] = {
        {"http://example/form.asp", false, "example", 80, "form.asp"},
        {"http://example/form.asp", true, "example", 443, "form.asp"},
        {"https://example:8443/a/b.cgi", true, "example", 8443, "a/b.cgi"},
        {"http://127.0.0.1:8080/", false, "127.0.0.1", 8080, ""},
        {"http://[::1]:81/x", false, "[::1]", 81, "x"},
        {"http://[::1]/x", false, "[::1]", 80, "x"},
        // Not a port: kept in the name.
        {"http://host:99999/x", false, "host:99999", 80, "x"},
    };
    for (const Case& c : cases) {
        RKString host, object;
        uint16_t port = 0;
        PLXWebPost::SplitHost(c.url, c.secure, host, port, object);
        EXPECT_STREQ(host.GetText(), c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_STREQ(object.GetText(), c.object) << c.url;
    }
}

// Posts run on kept threads; more posts than are kept, all held by the
// server at once, must still all be under way together, and kept threads
// carry the next posts to the end.
TEST(WebPost, PostsRunTogetherWhenMoreAreUnderWayThanThreadsAreKept)
{
    using namespace WebPostTest;
    RKTestHttpServer server;
    RKTestHttpServer::Response held;
    held.body = "together";
    held.holdHead = true;
    server.Serve("/held", held);
    RKTestHttpServer::Response plain;
    plain.body = "after";
    server.Serve("/plain", plain);
    constexpr int kPosts = 9;
    Listener listeners[kPosts];
    PLXWebPost* posts[kPosts];
    for (int i = 0; i < kPosts; ++i) {
        posts[i] = new PLXWebPost;
        ASSERT_TRUE(posts[i]->LoadInternetLibrary());
        posts[i]->Start(server.Url("/held").c_str(), "x=1", &listeners[i], 1, 0);
    }
    for (int i = 0; i < 2000 && server.RequestCount("/held") < kPosts; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.RequestCount("/held"), kPosts);
    server.Release("/held");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kPosts; ++i) {
            for (int n = 0; n < 2000 && listeners[i].calls == 0; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(listeners[i].heard, PLXWebPost::kFinished);
            EXPECT_STREQ(posts[i]->GetResponse().GetText(), round == 0 ? "together" : "after");
            posts[i]->Release();
        }
        if (round == 1)
            break;
        for (int i = 0; i < kPosts; ++i) {
            listeners[i].calls = 0;
            posts[i] = new PLXWebPost;
            ASSERT_TRUE(posts[i]->LoadInternetLibrary());
            posts[i]->Start(server.Url("/plain").c_str(), "", &listeners[i], 1, 0);
        }
    }
}

TEST(WebPost, ARemovedCallbackIsNeverCalled)
{
    using namespace WebPostTest;
    RKTestHttpServer server;
    RKTestHttpServer::Response held;
    held.body = "late answer";
    held.holdAfter = 2;
    server.Serve("/slow", held);
    Listener listener;
    auto* web = new PLXWebPost;
    ASSERT_TRUE(web->LoadInternetLibrary());
    web->Start(("http://127.0.0.1:" + std::to_string(server.Port()) + "/slow").c_str(), "", &listener, 1, 0);
    ASSERT_TRUE(server.WaitUntilHeld("/slow"));
    web->RemoveCallback(&listener);
    // The owner lets go first: the thread's reference keeps the post.
    web->AddRef();
    web->Release();
    server.Release("/slow");
    for (int i = 0; i < 2000 && !web->IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(web->GetStatus(), PLXWebPost::kFinished);
    // The thread lets the clock go after it would have called back.
    for (int i = 0; i < 2000 && RKSysIsVirtualClockHeld(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(RKSysIsVirtualClockHeld());
    EXPECT_EQ(listener.calls, 0);
    web->Release();
}

TEST(WebPostAction, BodiesAddressesAndComparisons)
{
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("x", RKScriptValue(1));
    page.DefineVariable("y", RKScriptValue("two words"));
    PLXWebPostAction pairs;
    pairs.SetSendMode(2);
    pairs.AddSend("a", "x");
    pairs.AddSend("b", "y");
    pairs.Attach(&page);
    EXPECT_STREQ(pairs.BuildBody(&page).GetText(), "a=1&b=two+words");
    PLXWebPostAction missing;
    missing.SetSendMode(2);
    missing.AddSend("a", "nothing");
    missing.AddSend("b", "y");
    EXPECT_STREQ(missing.BuildBody(&page).GetText(), "b=two+words");
    PLXWebPostAction one;
    one.SetSendMode(1);
    one.AddSend("data", "nothing");
    EXPECT_STREQ(one.BuildBody(&page).GetText(), "data=");
    one.AddReceive("data", "y");
    PLXWebPostAction whole;
    whole.SetSendMode(3);
    whole.AddSend("q=%41 as given", "");
    EXPECT_STREQ(whole.BuildBody(&page).GetText(), "q=%41 as given");

    struct Address {
        const char* written;
        const char* posted;
        bool secure;
    } addresses[] = {{"www.x.com/f", "http://www.x.com/f", false},
                     {"HTTP://www.x.com/f", "HTTP://www.x.com/f", false},
                     {"https://www.x.com/f", "https://www.x.com/f", true}};
    for (const Address& a : addresses) {
        PLXWebPostAction action;
        action.SetAddress(a.written);
        EXPECT_STREQ(action.CompleteAddress().GetText(), a.posted);
        EXPECT_EQ(action.IsSecure(), a.secure) << a.written;
    }

    // A clone keeps the lists in order and compares equal; the secure flag
    // does not count, the lists do.
    pairs.SetAddress("www.x.com");
    pairs.SetReceiveMode(2);
    pairs.AddReceive("ok", "x");
    auto* copy = static_cast<PLXWebPostAction*>(pairs.Clone());
    EXPECT_TRUE(pairs.Equals(copy));
    ASSERT_EQ(copy->GetSendList().size(), 2u);
    EXPECT_STREQ(copy->GetSendList()[1].first.GetText(), "b");
    copy->SetSecure(true);
    EXPECT_TRUE(pairs.Equals(copy));
    copy->AddReceive("msg", "y");
    EXPECT_FALSE(pairs.Equals(copy));
    copy->Release();
    pairs.Detach(&page);
}

TEST(WebPostAction, TheAnswerFillsVariablesAndADetachDropsIt)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response answer;
    answer.body = "ok=1&msg=hello%20there&=skipped&loose";
    server.Serve("/form", answer);
    RKTestHttpServer::Response held = answer;
    held.holdAfter = 1;
    server.Serve("/held", held);
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("okay", RKScriptValue(""));
    page.DefineVariable("message", RKScriptValue("unchanged"));
    const std::string base = "127.0.0.1:" + std::to_string(server.Port());
    const auto make = [&](const std::string& path) {
        auto* action = new PLXWebPostAction;
        action->SetAddress((base + path).c_str());
        action->SetReceiveMode(2);
        action->AddReceive("ok", "okay");
        action->AddReceive("msg", "message");
        action->AddReceive("", "message"); // an empty name never matches
        action->Attach(&page);
        return action;
    };
    const auto passUntil = [&](auto done) {
        uint32_t now = 0;
        for (int i = 0; i < 2000 && !done(); ++i) {
            app.Pass(now += 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    {
        PLXWebPostAction* action = make("/form");
        PLXTestCallback cb;
        EXPECT_EQ(action->Execute(&cb, 0), 0);
        EXPECT_TRUE(cb.results.empty());
        passUntil([&] { return !cb.results.empty(); });
        EXPECT_EQ(cb.results, std::vector<int32_t>{1});
        RKScriptValue value;
        page.GetVariable("okay", value);
        RKString text;
        EXPECT_STREQ(value.ToString(text).GetText(), "1");
        page.GetVariable("message", value);
        EXPECT_STREQ(value.ToString(text).GetText(), "hello there");
        action->Detach(&page);
        action->Release();
    }
    page.DefineVariable("message", RKScriptValue("unchanged"));
    {
        PLXWebPostAction* action = make("/held");
        PLXTestCallback cb;
        EXPECT_EQ(action->Execute(&cb, 0), 0);
        ASSERT_TRUE(server.WaitUntilHeld("/held"));
        // Cancelled while the post runs: told 2 at once, the answer dropped.
        action->Detach(&page);
        EXPECT_EQ(cb.results, std::vector<int32_t>{2});
        EXPECT_FALSE(action->IsRunning());
        action->Release();
        server.Release("/held");
        passUntil([] { return !RKSysIsVirtualClockHeld(); });
        for (int i = 0; i < 5; ++i)
            app.Pass(100000 + i);
        RKScriptValue value;
        RKString text;
        page.GetVariable("message", value);
        EXPECT_STREQ(value.ToString(text).GetText(), "unchanged");
    }
}

TEST(WebPostAction, AnswersDecodeAndSplitIntoPairs)
{
    struct Case {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"hello%20there", "hello there"}, {"a+b", "a b"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz!", "%zz!"},
        {"a%00b", "ab"}, {"%41%42", "AB"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PLXWebPostAction::DecodeAnswer(c.encoded).GetText(), c.decoded) << c.encoded;
    std::string pairs;
    PLXWebPostAction::ForEachPair(RKString("ok=1& msg = hi+you &=skipped&loose&x=a=b&&"),
                                  [&](const RKString& name, const RKString& value) {
                                      pairs += std::string(name.GetText()) + "|" + value.GetText() + ";";
                                  });
    EXPECT_EQ(pairs, "ok|1;msg|hi you;x|a=b;");
}
