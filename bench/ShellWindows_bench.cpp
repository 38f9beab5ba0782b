// A remote page arriving through the download wait (dialog shown, polled,
// pumped) beside the same file layer download waited for alone, from a
// local HTTP server, for pages of 64 KB, 1 MB and 8 MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "PLXCommon/Publication/PLXApp.h"
#include "platform/RKSysClock.h"
#include "player/PLXPageDownloadWait.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerDialogs.h"
#include "player/RKDownloadProgressDialog.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "testsupport/RKTestHttpServer.h"
#include "RKBenchCompare.h"

namespace {

const bool g_headless = [] {
    setenv("RK_DISPLAY", "headless", 0);
    return true;
}();

class Page : public PLXPageDownloadSource {
public:
    Page(const std::string& url, uint32_t size) : total(size)
    {
        file.Attach(new RKIEInternetFile(url.c_str(), nullptr, nullptr));
    }
    uint32_t GetDownloadTotal() override { return total; }
    int32_t GetDownloadPosition(bool& done) override
    {
        uint32_t state = file->GetState();
        done = state == RK_DOWNLOAD_FINISHED || state == RK_DOWNLOAD_FAILED;
        return int32_t(file->GetAvailable());
    }
    bool IsDownloaded() override { return file->GetState() == RK_DOWNLOAD_FINISHED && file->GetAvailable() >= total; }
    uint32_t total;
    RKInterfacePtr<RKIEInternetFile> file;
};

class Host : public PLXPageDownloadHost {
public:
    RKSysHWND GetDownloadOwner() override { return 0; }
    // Long after the cover's time: the dialog goes when the page is there.
    uint32_t GetLoadStartTime() override { return RKSysTimeGetTime() - 10000; }
    std::unique_ptr<RKDownloadProgressDialog>& GetDownloadDialog() override { return dialog; }
    void SetModalDialogShown(bool) override {}
    RKString GetText(int32_t) override { return RKString("x"); }
    std::unique_ptr<RKDownloadProgressDialog> dialog;
};

void PageWait(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    auto* app = new PLXPlayerApp(nullptr);
    app->RegisterThread();
    PLXRegisterPlayerDialogs(app->GetResourceInstance());
    RKTestHttpServer server;
    RKTestHttpServer::Response r;
    r.body.assign(size, 'b');
    r.chunkSize = 64 * 1024;
    server.Serve("/page", r);
    bool ok = true;
    RKBench::Compare(
        state,
        [&] {
            Host host;
            Page page(server.Url("/page"), size);
            ok = PLXPageDownloadWait::Wait(host, page) && ok;
        },
        [&] {
            Page page(server.Url("/page"), size);
            while (!page.IsDownloaded() && page.file->GetState() != RK_DOWNLOAD_FAILED)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        1.5);
    if (!ok)
        state.SkipWithError("a page did not arrive");
    app->UnregisterThread();
    app->Release();
}

BENCHMARK(PageWait)->Arg(64 * 1024)->Arg(1024 * 1024)->Arg(8 * 1024 * 1024)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
