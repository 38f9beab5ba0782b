// A file a page offers, allowed by the reader, when the view goes before the
// file has come: its download ends with the view, nothing of it reaches the
// freed view, no file is left where the reader's file would have gone, the
// clock is not held for it, and the engine serves the next view.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/RKSysWebView.h"
#include "platform/tests/DisplayTestSupport.h"
#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestTempDir.h"

namespace {

struct WebViewDownload : DisplayFixture {
    // Dispatches until DONE; a held clock means a settling the engine
    // reports (or gives up) within its bound, so waiting for messages ends.
    static bool DispatchUntil(const std::function<bool()>& done)
    {
        for (;;) {
            Drain();
            if (done())
                return true;
            if (!RKSysIsVirtualClockHeld())
                return false;
            RKSysWaitMessage();
        }
    }
};

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

TEST_F(WebViewDownload, AViewDestroyedWhileAnAllowedFileIsOnItsWayTakesTheDownloadWithIt)
{
    if (!RKSysWebView::EngineProblem().empty())
        GTEST_FAIL() << RKSysWebView::EngineProblem();
    RKTestTempDir downloads;
    RKTestHttpServer server;
    RKTestHttpServer::Response page;
    page.body = "<!DOCTYPE html><html><body style=\"margin:0;background:#00ffff\">offer</body></html>";
    page.headers = "Content-Type: text/html\r\n";
    server.Serve("/page.htm", page);
    RKTestHttpServer::Response file;
    file.body = "bytes of a file to save\n";
    file.headers = "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"data.bin\"\r\n";
    // The page's own request (the question comes from its answer) goes
    // through; the download after Yes waits before its answer.
    file.holdHead = true;
    file.holdFrom = 2;
    server.Serve("/data.bin", file);

    const RKSysHWND owner = MakeTop();
    std::string why;
    std::unique_ptr<RKSysWebView> view = RKSysWebView::Create(owner, RKSysRect{0, 0, 200, 100}, why);
    ASSERT_TRUE(view) << why;
    const std::string destination = downloads.Path() + "/data.bin";
    int asked = 0;
    view->SetDownloadAsker([&](const std::string& address, const std::string& name) {
        ++asked;
        EXPECT_EQ(address, server.Url("/data.bin"));
        EXPECT_EQ(name, "data.bin");
        return destination;
    });
    view->Navigate(server.Url("/page.htm"));
    ASSERT_TRUE(DispatchUntil([] { return !RKSysIsVirtualClockHeld(); }));
    view->RunScript("location.href = '/data.bin';");
    ASSERT_TRUE(DispatchUntil([&] { return asked > 0; })) << "the reader was not asked";
    ASSERT_TRUE(server.WaitUntilHeld("/data.bin", 20000)) << "the download after Yes never asked for the file";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(server.RequestCount("/data.bin"), 2);
    EXPECT_TRUE(RKSysIsVirtualClockHeld()) << "the clock does not wait for the allowed file";

    view.reset();
    EXPECT_FALSE(RKSysIsVirtualClockHeld()) << "the view's settlings still hold the clock";
    server.Release("/data.bin");

    // The next view loads and settles: the engine has not tripped over the
    // download it ended, and its end reached nothing of the old view.
    std::unique_ptr<RKSysWebView> next = RKSysWebView::Create(owner, RKSysRect{0, 0, 200, 100}, why);
    ASSERT_TRUE(next) << why;
    next->Navigate(server.Url("/page.htm"));
    ASSERT_TRUE(DispatchUntil([] { return !RKSysIsVirtualClockHeld(); }));
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(next->GetPicture(pixels, w, h));
    EXPECT_EQ(pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)], 0x00FFFFu);
    EXPECT_FALSE(Exists(destination)) << "the ended download left a file";
    next.reset();
    Drain();
}
