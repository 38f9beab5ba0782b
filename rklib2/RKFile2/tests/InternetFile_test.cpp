#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/RKSysFileInfo.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "rklib2/RKFile2/RKSlaveInternetFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestTempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Body(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

// Waits until the condition holds (or a few seconds pass).
template <class F>
bool Eventually(F f, int ms = 8000)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!f()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

RKInterfacePtr<RKIEInternetFile> Download(const std::string& url, RKInternetFileNotify* notify = nullptr)
{
    RKInterfacePtr<RKIEInternetFile> f;
    f.Attach(new RKIEInternetFile(url.c_str(), nullptr, notify));
    return f;
}

std::string ReadAll(IRKFileRead& f, uint32_t chunk = 4096)
{
    std::string s;
    std::string buf(chunk, '\0');
    uint32_t n = 0;
    while (f.Read(buf.data(), chunk, &n) && n)
        s.append(buf.data(), n);
    return s;
}

RKTestHttpServer::Response Page(int status, const std::string& body)
{
    RKTestHttpServer::Response r;
    r.status = status;
    r.body = body;
    return r;
}

bool Exists(const std::string& path)
{
    RKSysFileInfo info;
    return RKSysGetFileInfo(path, info);
}

class Notify : public RKInternetFileNotify {
public:
    void OnDownloadStarted(IRKFile*) override { ++started; }
    void OnDownloadEnded(IRKFile*, bool success) override
    {
        ended = true;
        ok = success;
    }
    bool OnDownloadProgress(IRKFile*, uint32_t done, uint32_t) override
    {
        last = done;
        return !stop;
    }
    void Release() override { --refs; }
    void AddRef() override { ++refs; }
    std::atomic<int> started{0}, refs{0};
    std::atomic<bool> ended{false}, ok{false}, stop{false};
    std::atomic<uint32_t> last{0};
};

} // namespace

TEST(InternetFile, DownloadsIntoATemporaryFileAndReads)
{
    RKTestHttpServer server;
    const std::string body = Body(200000);
    server.Serve("/pub/book.plx", Page(200, body));
    Notify notify;
    std::string temp;
    {
        auto f = Download(server.Url("/pub/book.plx"), &notify);
        temp = f->GetTemporaryPath();
        EXPECT_NE(temp.find("/PLD"), std::string::npos);
        ASSERT_TRUE(f->Open(RK_OPEN_READ));
        EXPECT_EQ(ReadAll(*f.Get()), body);
        EXPECT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FINISHED; }));
        EXPECT_EQ(f->GetAvailable(), body.size());
        EXPECT_EQ(f->Tell(), 0u);
        EXPECT_EQ(f->GetSize(0), 0u);
        EXPECT_TRUE(Eventually([&] { return notify.ended.load(); }));
        EXPECT_TRUE(notify.ok);
        EXPECT_EQ(notify.started, 1);
        EXPECT_EQ(notify.refs, 1);
        f->Close();
    }
    EXPECT_EQ(notify.refs, 0);
    EXPECT_FALSE(Exists(temp)) << "the temporary file goes with the file";
}

TEST(InternetFile, FollowsRedirects)
{
    RKTestHttpServer server;
    server.Serve("/new", Page(200, "moved here"));
    RKTestHttpServer::Response redirect;
    redirect.status = 302;
    redirect.location = server.Url("/new");
    server.Serve("/old", redirect);
    auto f = Download(server.Url("/old"));
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    EXPECT_EQ(ReadAll(*f.Get()), "moved here");
}

TEST(InternetFile, MissingResourceFailsAfterFiveAttempts)
{
    RKTestHttpServer server;
    auto f = Download(server.Url("/none"));
    EXPECT_FALSE(f->Open(RK_OPEN_READ)); // waits for the end, then fails
    EXPECT_EQ(f->GetState(), RK_DOWNLOAD_FAILED);
    EXPECT_EQ(server.RequestCount("/none"), 5);
    EXPECT_FALSE(Exists(f->GetTemporaryPath()));
    char b;
    uint32_t n;
    EXPECT_FALSE(f->Read(&b, 1, &n));
    EXPECT_FALSE(f->ReadAvailable(&b, 1, &n));
}

TEST(InternetFile, FourFailuresThenSuccess)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, "fifth time lucky");
    r.failFirst = 4;
    server.Serve("/flaky", r);
    auto start = Clock::now();
    auto f = Download(server.Url("/flaky"));
    ASSERT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FINISHED; }));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 4 * 250 - 50);
    EXPECT_EQ(server.RequestCount("/flaky"), 5);
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    EXPECT_EQ(ReadAll(*f.Get()), "fifth time lucky");
}

TEST(InternetFile, ADroppedTransferStartsAgainFromTheFirstByte)
{
    RKTestHttpServer server;
    const std::string body = Body(50000);
    RKTestHttpServer::Response r = Page(200, body);
    r.dropAfter = 20000;
    r.dropTimes = 1;
    r.chunkSize = 5000;
    server.Serve("/drop", r);
    auto f = Download(server.Url("/drop"));
    ASSERT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FINISHED; }));
    EXPECT_EQ(server.RequestCount("/drop"), 2);
    EXPECT_EQ(f->GetAvailable(), body.size());
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    EXPECT_EQ(ReadAll(*f.Get()), body);
}

// A download the test feeds by hand, so that a reader can meet its
// temporary file in any state a transfer passes through.
class HandFedDownload : public RKInternetFile {
public:
    HandFedDownload() : RKInternetFile(false)
    {
        PrepareTemporaryFile(m_writer);
        m_state = RK_DOWNLOAD_RECEIVING;
    }
    ~HandFedDownload() override { m_writer.Close(); }
    bool Open(uint32_t) override { return OpenReader(); }
    void Close() override { CloseReader(); }
    void Arrive(const std::string& bytes)
    {
        uint32_t n = 0;
        m_writer.Write(bytes.data(), uint32_t(bytes.size()), &n);
        m_available += n;
        Signal();
    }
    // The file as a new attempt leaves it, its count not lowered yet.
    void Cut()
    {
        m_writer.Seek(0, RK_FILE_BEGIN);
        m_writer.SetEndOfFile();
    }
    void Lower() { m_available = 0; }

private:
    RKSysFile m_writer;
};

TEST(InternetFile, AReadMeetingAFileCutByANewAttemptWaitsForTheBytesAgain)
{
    const std::string body = Body(1000);
    RKInterfacePtr<HandFedDownload> f;
    f.Attach(new HandFedDownload);
    f->Arrive(body);
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    std::string head(400, '\0');
    uint32_t n = 0;
    ASSERT_TRUE(f->Read(head.data(), 400, &n));
    ASSERT_EQ(n, 400u);
    // The bytes were announced, then cut away before the read reached them.
    f->Cut();
    std::string rest(600, '\0');
    uint32_t got = 0;
    std::atomic<bool> answered{false};
    std::thread reader([&] {
        f->Read(rest.data(), 600, &got);
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered) << "a read short of the announced bytes came back with " << got;
    f->Lower();
    f->Arrive(body);
    reader.join();
    EXPECT_EQ(got, 600u);
    EXPECT_TRUE(rest == body.substr(400));
    f->Close();
}

TEST(InternetFile, ReadersWaitForDataAndSlavesShareTheDownload)
{
    RKTestHttpServer server;
    const std::string body = Body(30000);
    RKTestHttpServer::Response r = Page(200, body);
    r.holdAfter = 10000;
    server.Serve("/slow", r);
    auto f = Download(server.Url("/slow"));

    RKInterfacePtr<IRKFile> early;
    early.Attach(f->Clone());
    ASSERT_TRUE(server.WaitUntilHeld("/slow"));
    ASSERT_TRUE(Eventually([&] { return f->GetAvailable() == 10000; }));
    EXPECT_EQ(f->GetState(), RK_DOWNLOAD_RECEIVING);

    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    RKInterfacePtr<IRKFile> slaveFile;
    slaveFile.Attach(f->Clone());
    auto* slave = dynamic_cast<RKSlaveInternetFile*>(slaveFile.Get());
    ASSERT_NE(slave, nullptr);
    ASSERT_TRUE(slave->Open(RK_OPEN_READ));
    std::string a(4000, '\0'), b(6000, '\0');
    uint32_t n = 0;
    ASSERT_TRUE(f->Read(a.data(), 4000, &n));
    ASSERT_TRUE(slave->Read(b.data(), 6000, &n));
    EXPECT_EQ(a, body.substr(0, 4000));
    EXPECT_EQ(b, body.substr(0, 6000));
    EXPECT_EQ(slave->GetPosition(), 6000u);
    EXPECT_EQ(slave->GetState(), RK_DOWNLOAD_RECEIVING);

    // Streaming reads never wait.
    EXPECT_TRUE(slave->ReadAvailable(b.data(), 6000, &n));
    EXPECT_EQ(n, 4000u);
    EXPECT_TRUE(slave->ReadAvailable(b.data(), 6000, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(slave->SeekAvailable(10001, RK_SEEK_SET));
    EXPECT_TRUE(slave->SeekAvailable(-10, RK_SEEK_CUR));

    // A blocking read past what has arrived waits for the rest.
    std::atomic<bool> done{false};
    std::string big(30000, '\0');
    uint32_t got = 0;
    std::thread reader([&] {
        f->Seek(0, RK_SEEK_SET);
        f->Read(big.data(), 30000, &got);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    server.Release("/slow");
    reader.join();
    EXPECT_EQ(got, 30000u);
    EXPECT_EQ(big, body);
    EXPECT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FINISHED; }));
    EXPECT_FALSE(f->Seek(30001, RK_SEEK_SET));
    slave->Close();
    f->Close();
}

TEST(InternetFile, OpenWaitsForTheFirstDataUnlessToldNotTo)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, "late data");
    r.holdAfter = 0;
    server.Serve("/late", r);
    auto f = Download(server.Url("/late"));
    ASSERT_TRUE(server.WaitUntilHeld("/late"));
    EXPECT_EQ(f->GetState(), RK_DOWNLOAD_STARTED);
    EXPECT_FALSE(f->Open(RK_OPEN_READ | RK_OPEN_NO_WAIT));
    RKInterfacePtr<IRKFile> slave;
    slave.Attach(f->Clone());
    EXPECT_FALSE(slave->Open(RK_OPEN_READ)); // a slave never waits
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.Release("/late");
    });
    EXPECT_TRUE(f->Open(RK_OPEN_READ));
    later.join();
    EXPECT_EQ(ReadAll(*f.Get()), "late data");
    f->Close();
}

TEST(InternetFile, AShortResourceEndsAWaitingRead)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, Body(5000));
    r.holdAfter = 1000;
    server.Serve("/short", r);
    auto f = Download(server.Url("/short"));
    ASSERT_TRUE(server.WaitUntilHeld("/short"));
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    std::string buf(9000, '\0');
    uint32_t n = 0;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        server.Release("/short");
    });
    EXPECT_TRUE(f->Read(buf.data(), 9000, &n));
    later.join();
    EXPECT_EQ(n, 5000u);
    f->Close();
}

TEST(InternetFile, CancelWakesEveryWaitingReader)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, Body(20000));
    r.holdAfter = 100;
    server.Serve("/stuck", r);
    auto f = Download(server.Url("/stuck"));
    ASSERT_TRUE(server.WaitUntilHeld("/stuck"));
    ASSERT_TRUE(Eventually([&] { return f->GetAvailable() == 100; }));
    ASSERT_TRUE(f->Open(RK_OPEN_READ));
    RKInterfacePtr<IRKFile> slaveFile;
    slaveFile.Attach(f->Clone());
    ASSERT_TRUE(slaveFile->Open(RK_OPEN_READ));
    auto* slave = dynamic_cast<RKInternetFile*>(slaveFile.Get());
    std::atomic<int> failed{0};
    auto wait = [&](RKInternetFile* file) {
        std::string buf(1000, '\0');
        uint32_t n = 0;
        if (!file->Read(buf.data(), 1000, &n))
            ++failed;
    };
    std::thread t1(wait, f.Get()), t2(wait, slave);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(f->IsTransferring());
    // The server holds the rest for ever: the cancel returning at all shows
    // it did not wait for the transfer.
    f->Cancel();
    t1.join();
    t2.join();
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(f->GetState(), RK_DOWNLOAD_FAILED);
    // The download thread removes its temporary file as it ends.
    EXPECT_TRUE(Eventually([&] { return !Exists(f->GetTemporaryPath()); }));
    slaveFile->Close();
    f->Close();
}

TEST(InternetFile, NotifyCanAbortAndFilesAreFoundByTheirWholeUrl)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, Body(100000));
    r.chunkSize = 1000;
    r.chunkDelayMs = 2;
    server.Serve("/a/file.plx", r);
    Notify notify;
    notify.stop = true;
    std::string url = server.Url("/a/file.plx");
    auto f = Download(url, &notify);
    ASSERT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FAILED; }));
    EXPECT_TRUE(Eventually([&] { return notify.ended.load(); }));
    EXPECT_FALSE(notify.ok);

    EXPECT_EQ(RKInternetFile::FindByUrl(url.c_str()), f.Get());
    std::string upper = url;
    for (char& c : upper)
        c = char(toupper(c));
    EXPECT_EQ(RKInternetFile::FindByUrl(upper.c_str()), f.Get());
    // Another host's file of the same name is another resource.
    EXPECT_EQ(RKInternetFile::FindByUrl("http://example.invalid/a/file.plx"), nullptr);
    EXPECT_EQ(RKInternetFile::FindByUrl("http://127.0.0.1/b/file.plx"), nullptr);
    EXPECT_TRUE(f->Exists());
}

TEST(InternetFile, CancelAllReachesEveryDownload)
{
    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, Body(1000));
    r.holdAfter = 10;
    server.Serve("/one", r);
    server.Serve("/two", r);
    auto a = Download(server.Url("/one"));
    auto b = Download(server.Url("/two"));
    ASSERT_TRUE(server.WaitUntilHeld("/one"));
    ASSERT_TRUE(server.WaitUntilHeld("/two"));
    RKInternetFile::CancelAll();
    EXPECT_EQ(a->GetState(), RK_DOWNLOAD_FAILED);
    EXPECT_EQ(b->GetState(), RK_DOWNLOAD_FAILED);
    EXPECT_FALSE(a->IsTransferring());
    EXPECT_FALSE(Exists(a->GetTemporaryPath()));
}

TEST(InternetFile, ANotifyMayLetTheFileGoWhenTheDownloadEnds)
{
    RKTestHttpServer server;
    // Held until the test has what it needs of the file: the download may
    // end, and the file go, at any time after that.
    RKTestHttpServer::Response r = Page(200, Body(3000));
    r.holdAfter = 1000;
    server.Serve("/gone", r);
    // The last reference goes on the download thread, inside the notify.
    struct LetGo : Notify {
        void OnDownloadEnded(IRKFile* file, bool success) override
        {
            Notify::OnDownloadEnded(file, success);
            file->Release();
        }
    } notify;
    auto* f = new RKIEInternetFile(server.Url("/gone").c_str(), nullptr, &notify);
    const std::string temp = f->GetTemporaryPath();
    ASSERT_TRUE(server.WaitUntilHeld("/gone"));
    server.Release("/gone");
    EXPECT_TRUE(Eventually([&] { return notify.ended && notify.refs == 0; }));
    EXPECT_TRUE(notify.ok);
    EXPECT_FALSE(Exists(temp));
}

TEST(InternetFile, AContainerReadsWhileItArrivesSlowly)
{
    // A committed container, served in small chunks with pauses and no length.
    RKTestTempDir dir;
    const std::string target = dir / "remote.plx", working = dir / "remote.work";
    const std::string big = Body(30000);
    {
        RKInterfacePtr<IRKFile> disk;
        disk.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(disk.Get(), 3, RKFileSignature("plxc")));
        ASSERT_TRUE(c->Open(true, true));
        for (uint32_t number : {0u, 1u, 2u}) {
            c->OpenFolder(&number, 4, true, false, false);
            c->OpenFolder("PAGE", 4, true, false, false);
            c->Write(big.data() + number * 10000, 10000);
            c->CloseFolder();
            c->CloseFolder();
        }
        c->Close();
        ASSERT_TRUE(c->Commit(target.c_str(), working.c_str(), nullptr, nullptr));
    }
    std::ifstream in(target, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    RKTestHttpServer server;
    RKTestHttpServer::Response r = Page(200, bytes);
    r.chunkSize = 2000;
    r.chunkDelayMs = 5;
    r.sendLength = false;
    server.Serve("/remote.plx", r);
    auto f = Download(server.Url("/remote.plx"));
    ASSERT_TRUE(Eventually([&] { return f->GetState() != RK_DOWNLOAD_STARTED; }));

    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(static_cast<IRKFile*>(static_cast<RKInternetFile*>(f.Get())), 0, RKFileSignature("plxc")));
    ASSERT_TRUE(c->Open(false, false, true));
    EXPECT_EQ(c->GetVersion(), 3u);
    bool finished = true;
    c->GetDownloadState(&finished);
    EXPECT_FALSE(finished) << "the container opens before the download ends";
    for (uint32_t number : {0u, 1u, 2u}) {
        SCOPED_TRACE(number);
        // Reads wait for the bytes they need.
        c->OpenFolder(&number, 4, false, false, false);
        c->OpenFolder("PAGE", 4, false, false, true);
        std::string page(10000, '\0');
        c->Read(page.data(), 10000);
        EXPECT_EQ(page, big.substr(number * 10000, 10000));
        EXPECT_TRUE(c->IsFolderAvailable(number));
        c->CloseFolder();
        c->CloseFolder();
    }
    ASSERT_TRUE(Eventually([&] { return f->GetState() == RK_DOWNLOAD_FINISHED; }));
    EXPECT_GE(c->GetDownloadState(&finished), int32_t(bytes.size()));
    EXPECT_TRUE(finished);
    c->Close();
}
