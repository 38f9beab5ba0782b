#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"

using namespace PLXTestBytes;

namespace {

// A disk file that can pretend its download has not finished: a no-wait
// open fails until it has.
class SlowFile : public RKWin32File {
public:
    SlowFile(const std::string& path, std::shared_ptr<std::atomic<bool>> finished)
        : RKWin32File(path.c_str()), m_path(path), m_finished(std::move(finished))
    {
    }
    bool Open(uint32_t flags) override
    {
        if ((flags & RK_OPEN_NO_WAIT) && !*m_finished)
            return false;
        return RKWin32File::Open(flags);
    }
    IRKFile* Clone() override { return static_cast<IRKFile*>(new SlowFile(m_path, m_finished)); }

private:
    std::string m_path;
    std::shared_ptr<std::atomic<bool>> m_finished;
};

class DiskFiles : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier& id) override
    {
        ++asked;
        std::string name = id.GetName().GetText();
        if (name.rfind("file://", 0) == 0)
            name = name.substr(7);
        names.push_back(name);
        if (FILE* f = std::fopen(name.c_str(), "rb")) {
            std::fclose(f);
            return static_cast<IRKFile*>(new SlowFile(name, finished));
        }
        return nullptr;
    }
    int asked = 0;
    std::vector<std::string> names;
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(true);
};

void WriteContainer(const std::string& path, uint32_t marker)
{
    std::string working = path + ".work";
    RKInterfacePtr<IRKFile> w, t;
    w.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(w.Get(), 0x5000100, RKFileSignature("plxc")));
    c->Open(true, true);
    uint8_t key[4] = {0, 0, 0, 0};
    c->OpenFolder(key, 4, true, false, false);
    for (int u : {1, 2}) {
        uint8_t code[8];
        PLXObjectCode(3, 1, u).ToBytes(code);
        c->OpenFolder(code, 8, true, false, false);
        W32(*c.Get(), marker + uint32_t(u));
        c->CloseFolder();
    }
    c->CloseFolder();
    c->Close();
    c->Commit(path.c_str(), working.c_str(), nullptr, nullptr);
}

PLXResourceIdentifier Publication(const std::string& path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    return id;
}

} // namespace

TEST(FilePool, PartNames)
{
    PLXCompiledFilePool pool(Publication("C:\\Pubs\\Guide.plx"));
    EXPECT_STREQ(pool.GetPartName(0).GetText(), "C:\\Pubs\\Guide.plx");
    EXPECT_STREQ(pool.GetPartName(1).GetText(), "file://C:\\Pubs\\Guide_00000001.plx");
    EXPECT_STREQ(pool.GetPartName(26).GetText(), "file://C:\\Pubs\\Guide_0000001a.plx");
    EXPECT_STREQ(pool.GetPartName(255).GetText(), "file://C:\\Pubs\\Guide_000000ff.plx");
}

TEST(FilePool, FirstHandleSlotsAndUnpooledHandles)
{
    RKTestTempDir dir;
    WriteContainer(dir / "Guide.plx", 100);
    DiskFiles files;
    PLXCompiledFilePool pool(Publication(dir / "Guide.plx"), &files);
    std::vector<PLXCompiledFile*> open;
    for (int i = 0; i < 7; ++i) {
        PLXCompiledFile* h = pool.Open(0, true);
        ASSERT_NE(h, nullptr) << i;
        open.push_back(h);
        auto s = pool.GetPartState(0);
        EXPECT_TRUE(s.firstHandle);
        EXPECT_EQ(s.openCount, i + 1);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(s.slotBusy[size_t(k)], k < i) << i << " " << k;
    }
    EXPECT_EQ(files.asked, 1);
    // Every handle reads at a position of its own.
    uint8_t b[4];
    for (PLXCompiledFile* h : open) {
        uint8_t key[4] = {0, 0, 0, 0};
        h->OpenFolder(key, 4, false, false, true);
    }
    for (PLXCompiledFile* h : open) {
        PLXFolderScope scope(h->GetFile());
        scope.OpenObjectChunk(PLXObjectCode(3, 1, 1));
        h->Read(b, 4);
        EXPECT_EQ(RKFileBytes::Get32(b), 101u);
    }
    // The unpooled seventh goes back without touching a slot.
    pool.Release(open[6], 0);
    open[6]->Release();
    auto s = pool.GetPartState(0);
    EXPECT_EQ(s.openCount, 6);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(s.slotBusy[size_t(k)]);
    pool.Release(open[2], 0); // slot 1
    open[2]->Release();
    s = pool.GetPartState(0);
    EXPECT_FALSE(s.slotBusy[1]);
    EXPECT_TRUE(s.slotFile[1]); // the duplicate stays open for the next
    PLXCompiledFile* again = pool.Open(0, true);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(pool.GetPartState(0).slotBusy[1]);
    open[2] = again;
    for (size_t i = 0; i < 6; ++i) {
        pool.Release(open[i], 0);
        open[i]->Release();
    }
    s = pool.GetPartState(0);
    EXPECT_EQ(s.openCount, 0);
    EXPECT_FALSE(s.firstHandle);
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(s.slotFile[size_t(k)]);
    // Reopened on the same part file without asking again.
    PLXCompiledFile* fresh = pool.Open(0, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(files.asked, 1);
    EXPECT_TRUE(pool.GetPartState(0).firstHandle);
    pool.Release(fresh, 0);
    fresh->Release();
}

// The part file's descriptor stays open between a last release and the
// next open; a file replaced on disk meanwhile, or changed in place, is read
// as it is now, and no descriptor of the replaced file is left behind.
TEST(FilePool, APartReopenedAfterItsLastReleaseReadsTheFileAsItIsNow)
{
    RKTestTempDir dir;
    const std::string path = dir / "Guide.plx";
    WriteContainer(path, 100);
    DiskFiles files;
    PLXCompiledFilePool pool(Publication(path), &files);
    // The descriptors this process holds on the path, and on files deleted since.
    auto held = [&](bool deleted) {
        int n = 0;
        if (DIR* fds = opendir("/proc/self/fd")) {
            while (dirent* e = readdir(fds)) {
                char target[4096];
                const std::string link = std::string("/proc/self/fd/") + e->d_name;
                const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
                if (len <= 0)
                    continue;
                const std::string to(target, size_t(len));
                n += deleted ? to.find(" (deleted)") != std::string::npos && to.rfind(path, 0) == 0 : to == path;
            }
            closedir(fds);
        }
        return n;
    };
    auto readMarker = [&]() -> uint32_t {
        PLXCompiledFile* h = pool.Open(0, true);
        if (!h)
            return 0;
        uint8_t key[4] = {0, 0, 0, 0};
        uint8_t b[4] = {};
        h->OpenFolder(key, 4, false, false, true);
        {
            PLXFolderScope scope(h->GetFile());
            scope.OpenObjectChunk(PLXObjectCode(3, 1, 2));
            h->Read(b, 4);
        }
        pool.Release(h, 0);
        h->Release();
        return RKFileBytes::Get32(b);
    };
    EXPECT_EQ(readMarker(), 102u);
    EXPECT_EQ(held(false), 1) << "kept after the last release";
    EXPECT_EQ(readMarker(), 102u);
    EXPECT_EQ(held(false), 1) << "the kept descriptor taken again, no second one";

    WriteContainer(path, 0x7E3C1A00); // a new file renamed over the old
    EXPECT_EQ(readMarker(), 0x7E3C1A02u);
    EXPECT_EQ(held(true), 0) << "the replaced file's descriptor is closed";
    EXPECT_EQ(held(false), 1);

    // Changed in place: the same bytes but the marker.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    uint8_t marker[4];
    RKFileBytes::Put32(marker, 0x7E3C1A02);
    const size_t at = bytes.find(std::string(reinterpret_cast<char*>(marker), 4));
    ASSERT_NE(at, std::string::npos);
    RKFileBytes::Put32(marker, 0x7E3C1A99);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(at));
        out.write(reinterpret_cast<char*>(marker), 4);
    }
    EXPECT_EQ(readMarker(), 0x7E3C1A99u);
    EXPECT_EQ(files.asked, 1);
}

TEST(FilePool, MissingPartsAndUnfinishedDownloads)
{
    RKTestTempDir dir;
    WriteContainer(dir / "Guide.plx", 100);
    WriteContainer(dir / "Guide_00000001.plx", 200);
    DiskFiles files;
    PLXCompiledFilePool pool(Publication(dir / "Guide.plx"), &files);
    EXPECT_EQ(pool.Open(2, true), nullptr);
    EXPECT_EQ(pool.Open(2, true), nullptr);
    EXPECT_EQ(files.asked, 2); // asked again each time

    PLXCompiledFile* part1 = pool.Open(1, true);
    ASSERT_NE(part1, nullptr);
    EXPECT_EQ(files.names.back(), dir / "Guide_00000001.plx");
    *files.finished = false;
    EXPECT_EQ(pool.Open(1, false), nullptr);
    auto s = pool.GetPartState(1);
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(s.slotBusy[size_t(k)]);
    EXPECT_EQ(s.openCount, 1);
    PLXCompiledFile* waited = pool.Open(1, true); // waiting works
    ASSERT_NE(waited, nullptr);
    pool.Release(waited, 1);
    waited->Release();
    pool.Release(part1, 1);
    part1->Release();
    EXPECT_EQ(pool.Open(1, false), nullptr); // the first handle itself cannot open yet
    EXPECT_FALSE(pool.GetPartState(1).firstHandle);
}

TEST(FilePool, ManyThreadsOpenReadAndRelease)
{
    RKTestTempDir dir;
    WriteContainer(dir / "Guide.plx", 100);
    DiskFiles files;
    PLXCompiledFilePool pool(Publication(dir / "Guide.plx"), &files);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                PLXCompiledFile* h = pool.Open(0, true);
                if (!h) {
                    ++failures;
                    continue;
                }
                try {
                    uint8_t key[4] = {0, 0, 0, 0};
                    h->OpenFolder(key, 4, false, false, true);
                    PLXFolderScope scope(h->GetFile());
                    scope.OpenObjectChunk(PLXObjectCode(3, 1, 2));
                    uint8_t b[4];
                    h->Read(b, 4);
                    if (RKFileBytes::Get32(b) != 102u)
                        ++failures;
                    scope.Close();
                    h->CloseFolder();
                } catch (const RKFileException&) {
                    ++failures;
                }
                pool.Release(h, 0);
                h->Release();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool.GetPartState(0).openCount, 0);
    EXPECT_EQ(files.asked, 1);
}

TEST(FolderScope, ObjectChunksByFourOrEightKeyBytes)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        uint8_t action[8];
        PLXObjectCode(3, 1, 0).ToBytes(action);
        c.OpenFolder(action, 4, true, false, false); // keyed by kind and class only
        W32(c, 4);
        c.CloseFolder();
        for (int u : {7, 8}) {
            uint8_t key[8];
            PLXObjectCode(3, 1, u).ToBytes(key);
            c.OpenFolder(key, 8, true, false, false);
            W32(c, uint32_t(u));
            c.CloseFolder();
        }
    });
    ASSERT_TRUE(box.IsReady());
    uint8_t b[4];
    {
        PLXFolderScope scope(box.File());
        scope.OpenObjectChunk(PLXObjectCode(3, 1, 55), 4); // any unique number
        box.File().Read(b, 4);
        EXPECT_EQ(RKFileBytes::Get32(b), 4u);
    }
    {
        PLXFolderScope scope(box.File());
        EXPECT_THROW(scope.OpenObjectChunk(PLXObjectCode(3, 1, 9), 8), RKFileFolderNotFoundException);
        EXPECT_FALSE(scope.IsOpen());
    }
    PLXFolderScope scope(box.File());
    scope.OpenObjectChunk(PLXObjectCode(3, 1, 8), 8);
    box.File().Read(b, 4);
    EXPECT_EQ(RKFileBytes::Get32(b), 8u);
}
