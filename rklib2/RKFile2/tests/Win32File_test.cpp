#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/RKSysError.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysFileInfo.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"
#include "TestBytes.h"

namespace {

using RKFileTest::ReadAll;

// A file of bytes that repeat only far apart, written at path; its bytes.
std::vector<uint8_t> WritePattern(const std::string& path, size_t size, size_t step, size_t period)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * step + i / period);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}


// Says yes a set number of times, and counts what it was told.
class CountingHandler : public RKFileWriteHandler {
public:
    explicit CountingHandler(int yes) : m_yes(yes) {}
    bool OnWriteProblem(int32_t kind, int32_t code) override
    {
        kinds.push_back(kind);
        codes.push_back(code);
        return m_yes-- > 0;
    }
    std::vector<int32_t> kinds, codes;

private:
    int m_yes;
};

} // namespace

TEST(Win32File, OpensOnlyWithAPathAndAnExistingFileUnlessCreating)
{
    RKTestTempDir dir;
    RKInterfacePtr<RKWin32File> none(new RKWin32File());
    none->Release(); // the construction reference
    EXPECT_FALSE(none->Open(RK_OPEN_READ));

    RKWin32File missing((dir / "missing.bin").c_str());
    EXPECT_FALSE(missing.Open(RK_OPEN_READ));
    EXPECT_EQ(missing.GetOpenCount(), 0u);

    EXPECT_TRUE(missing.Open(RK_OPEN_WRITE | RK_OPEN_CREATE));
    EXPECT_TRUE(RKSysFileExists((dir / "missing.bin").c_str()));
    missing.Close();
    EXPECT_EQ(missing.Tell(), RK_FILE_NO_POSITION);
}

TEST(Win32File, WindowsStylePathsResolveIgnoringCase)
{
    RKTestTempDir dir;
    dir.Write("Pub/Data.BIN", "hello");
    std::string windows = dir.Path() + "\\pub\\DATA.bin";
    RKWin32File file(windows.c_str());
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    char buf[8] = {};
    EXPECT_TRUE(file.ReadExact(buf, 5));
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(file.GetSize(0), 5u);
    file.Close();
}

TEST(Win32File, OpensNestAndOnlyTheOutermostCloseCloses)
{
    RKTestTempDir dir;
    std::string path = dir.Write("a.bin", "0123456789");
    RKWin32File file(path.c_str());
    ASSERT_TRUE(file.Open(RK_OPEN_WRITE));
    EXPECT_TRUE(file.Open(RK_OPEN_READ)); // nested: flags not looked at
    file.Close();
    EXPECT_NE(file.Tell(), RK_FILE_NO_POSITION);
    file.Close();
    EXPECT_EQ(file.Tell(), RK_FILE_NO_POSITION);
    file.Close(); // nothing left to close
    EXPECT_EQ(file.GetOpenCount(), 0u);
    EXPECT_THROW(
        {
            file.Open(RK_OPEN_READ);
            file.SetPath("other");
        },
        RKFileErrorException);
    RKString p;
    file.GetPath(p);
    EXPECT_EQ(std::string(p.GetText()), path);
    file.Close();
}

TEST(Win32File, ReadSeekTellAndSize)
{
    RKTestTempDir dir;
    std::string path = dir.Write("a.bin", "0123456789");
    RKWin32File file(path.c_str());
    EXPECT_EQ(file.GetSize(0), 10u); // learnt by opening and closing once
    EXPECT_EQ(file.GetOpenCount(), 0u);
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    char b[4] = {};
    EXPECT_TRUE(file.Seek(-3, RK_SEEK_END));
    EXPECT_EQ(file.Tell(), 7u);
    uint32_t n = 0;
    EXPECT_TRUE(file.Read(b, 4, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(b, 3), "789");
    EXPECT_TRUE(file.Read(b, 4, &n)); // end of file: true with 0
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(file.ReadExact(b, 1));
    EXPECT_TRUE(file.Seek(2, RK_SEEK_SET));
    EXPECT_TRUE(file.Seek(3, RK_SEEK_CUR));
    EXPECT_EQ(file.Tell(), 5u);
    EXPECT_FALSE(file.Seek(-6, RK_SEEK_CUR));
    file.Close();
}

// A read window handed from a closed file to the next one opened holds
// nothing of the first: reads of the same places give the new file's bytes,
// also for a file rewritten between a close and the next open.
TEST(Win32File, WindowsPassedOnHoldNothingOfTheLastFile)
{
    RKTestTempDir dir;
    const std::string a = dir.Write("a.bin", "AAAAAAAAAAAAAAAA"), b = dir.Write("b.bin", "bbbbbbbb");
    auto readAt = [](const std::string& path, int32_t at, uint32_t count) {
        RKWin32File file(path.c_str());
        EXPECT_TRUE(file.Open(RK_OPEN_READ));
        std::string got(count, '\0');
        uint32_t n = 0;
        EXPECT_TRUE(file.Seek(at, RK_SEEK_SET));
        EXPECT_TRUE(file.Read(got.data(), count, &n));
        got.resize(n);
        file.Close();
        return got;
    };
    EXPECT_EQ(readAt(a, 2, 8), "AAAAAAAA");
    EXPECT_EQ(readAt(b, 2, 8), "bbbbbb"); // shorter: no bytes of a past its end
    EXPECT_EQ(readAt(a, 12, 8), "AAAA");
    dir.Write("a.bin", "cc");
    EXPECT_EQ(readAt(a, 0, 8), "cc");
}

TEST(Win32File, SizeRecordedAtOpenIsKept)
{
    RKTestTempDir dir;
    std::string path = dir.Write("a.bin", "abc");
    RKWin32File file(path.c_str());
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    file.Close();
    dir.Write("a.bin", "abcdef");
    EXPECT_EQ(file.GetSize(0), 3u); // not 0: the disk is not asked again
}

TEST(Win32File, WritesWithAndWithoutAHandler)
{
    RKTestTempDir dir;
    std::string path = dir / "w.bin";
    RKWin32File file(path.c_str());
    CountingHandler handler(0);
    file.SetWriteHandler(&handler);
    ASSERT_TRUE(file.Open(RK_OPEN_WRITE | RK_OPEN_CREATE));
    uint32_t n = 99;
    EXPECT_TRUE(file.Write("", 0, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(file.Write("abcdef", 6, &n));
    EXPECT_EQ(n, 6u);
    EXPECT_TRUE(handler.kinds.empty());
    file.Close();
    EXPECT_EQ(ReadAll(path), "abcdef");

    // A file opened for reading only cannot be written: the handler hears
    // of the failure with the system's error code.
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    EXPECT_FALSE(file.Write("xyz", 3, &n));
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(handler.kinds.size(), 1u);
    EXPECT_EQ(handler.kinds[0], RK_WRITE_PROBLEM_FAILED);
    EXPECT_NE(handler.codes[0], 0);
    file.Close();
}

TEST(Win32File, ShortWritesAskTheHandler)
{
    // /dev/full fails every write; a full disk is the same case.
    RKWin32File full("/dev/full");
    if (!full.Open(RK_OPEN_WRITE))
        GTEST_SKIP() << "no /dev/full";
    uint32_t n = 0;
    EXPECT_FALSE(full.Write("abc", 3, &n));
    CountingHandler twice(2);
    full.SetWriteHandler(&twice);
    EXPECT_FALSE(full.Write("abc", 3, &n));
    EXPECT_EQ(twice.kinds.size(), 3u); // two retries, then it gave up
    full.Close();
}

TEST(Win32File, SharingFollowsTheFlags)
{
    RKTestTempDir dir;
    std::string path = dir.Write("s.bin", "x");
    RKWin32File a(path.c_str()), b(path.c_str());
    ASSERT_TRUE(a.Open(RK_OPEN_READ | RK_OPEN_SHARE_READ | RK_OPEN_SHARE_WRITE)); // no sharing
    EXPECT_FALSE(b.Open(RK_OPEN_READ));
    a.Close();
    ASSERT_TRUE(a.Open(RK_OPEN_READ | RK_OPEN_SHARE_READ)); // readers only
    EXPECT_TRUE(b.Open(RK_OPEN_READ));
    b.Close();
    EXPECT_FALSE(b.Open(RK_OPEN_WRITE));
    a.Close();
}

TEST(Win32File, IsSameFileAndCloneAndQueries)
{
    RKTestTempDir dir;
    std::string path = dir.Write("c.bin", "12345");
    RKInterfacePtr<IRKFile> a;
    a.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<IRKFile> b;
    b.Attach(a->Clone());
    ASSERT_TRUE(b);
    RKInterfacePtr<IRKFileExternal> ea;
    ASSERT_TRUE(a.QueryInto(IID_IRKFileExternal, ea));
    EXPECT_TRUE(ea->IsSameFile(b.Get()));
    EXPECT_TRUE(ea->Exists());
    EXPECT_NE(ea->GetModificationTime(), 0u);
    RKInterfacePtr<IRKFileRead> r;
    EXPECT_TRUE(b.QueryInto(IID_IRKFileRead, r));
    RKInterfacePtr<IRKFileStreamWrite> w;
    EXPECT_TRUE(b.QueryInto(IID_IRKFileStreamWrite, w));
    RKInterfacePtr<IRKFileSeek> s;
    EXPECT_TRUE(b.QueryInto(IID_IRKFileSeek, s));
    RKInterfacePtr<IRKStreamingFile> none;
    EXPECT_FALSE(b.QueryInto(IID_IRKStreamingFile, none));

    RKWin32File gone((dir / "gone.bin").c_str());
    RKWin32File gone2((dir / "gone.bin").c_str());
    EXPECT_FALSE(gone.IsSameFile(&gone2));
    EXPECT_EQ(gone.GetModificationTime(), 0u);
    EXPECT_EQ(gone.SetPath(""), 0u);
    RKString p;
    gone.GetPath(p);
    EXPECT_TRUE(p.IsEmpty());
}

TEST(Win32File, CreatorTakesAStringPath)
{
    RKTestTempDir dir;
    std::string path = dir.Write("m.bin", "abc");
    RKString s(path.c_str());
    IRKUnknown* made = RKWin32File::Create(&s);
    ASSERT_NE(made, nullptr);
    RKInterfacePtr<IRKFileExternal> ext;
    void* p = nullptr;
    ASSERT_TRUE(made->QueryInterface(IID_IRKFileExternal, &p));
    ext.Attach(static_cast<IRKFileExternal*>(p));
    made->Release();
    EXPECT_EQ(ext->GetSize(0), 3u);
}

TEST(Win32File, SizesBeyondThe32BitFieldsAreRefused)
{
    RKTestTempDir dir;
    std::string path = dir / "huge.bin";
    {
        std::ofstream out(path, std::ios::binary);
    }
    // A sparse file: no disk space is used.
    if (truncate(path.c_str(), 0x140000000LL) != 0)
        GTEST_SKIP() << "no sparse files here";
    RKWin32File huge(path.c_str());
    EXPECT_FALSE(huge.Open(RK_OPEN_READ));
    EXPECT_EQ(RKSysGetLastError(), EFBIG);
    EXPECT_EQ(huge.GetOpenCount(), 0u);
    EXPECT_EQ(huge.Tell(), RK_FILE_NO_POSITION);
    // The refused open holds nothing: a writer that shares nothing gets in.
    {
        RKSysFile only;
        ASSERT_TRUE(only.Create(path, RK_GENERIC_READ | RK_GENERIC_WRITE, 0, RK_OPEN_EXISTING));
    }
    RKWin32File folder(dir.Path().c_str());
    EXPECT_FALSE(folder.Open(RK_OPEN_READ));
    EXPECT_EQ(folder.GetOpenCount(), 0u);

    ASSERT_EQ(truncate(path.c_str(), 0xFFFFFFF0LL), 0);
    RKWin32File edge(path.c_str());
    ASSERT_TRUE(edge.Open(RK_OPEN_READ | RK_OPEN_WRITE));
    EXPECT_EQ(edge.GetSize(0), 0xFFFFFFF0u);
    EXPECT_TRUE(edge.Seek(int32_t(0xFFFFFFF0u), RK_SEEK_SET)); // from the start the distance is unsigned
    EXPECT_EQ(edge.Tell(), 0xFFFFFFF0u);
    uint32_t n = 0;
    EXPECT_TRUE(edge.Write("0123456789", 10, &n));
    EXPECT_FALSE(edge.Write("0123456789", 10, &n)); // would pass 4 GB
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(edge.Seek(0x10, RK_SEEK_CUR));
    edge.Close();
}

// Read-only opens read through a window: reads that straddle it, large reads,
// seeks from every origin and reads at the end give the file's own bytes; a
// file that grows after a short read is read on.
TEST(Win32File, ReadOnlyReadsMatchTheFileAcrossTheWindow)
{
    RKTestTempDir dir;
    const std::string path = (dir / "big.bin").c_str();
    const std::vector<uint8_t> bytes = WritePattern(path, 200000, 7, 251);

    RKWin32File file(path.c_str());
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    struct Case {
        int32_t seek;
        uint32_t origin, count;
        uint32_t expectAt, expectCount;
    } cases[] = {
        {0, RK_SEEK_SET, 10, 0, 10},
        {65530, RK_SEEK_SET, 20, 65530, 20},        // straddles the first window
        {5, RK_SEEK_CUR, 3, 65555, 3},
        {1000, RK_SEEK_SET, 150000, 1000, 150000},  // larger than a window
        {-100, RK_SEEK_END, 300, 199900, 100},      // runs past the end
        {0, RK_SEEK_CUR, 10, 200000, 0},
        {300000, RK_SEEK_SET, 4, 300000, 0},        // past the end
        {131072, RK_SEEK_SET, 1, 131072, 1},
        {-1, RK_SEEK_CUR, 2, 131072, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectAt);
        ASSERT_TRUE(file.Seek(c.seek, c.origin));
        EXPECT_EQ(file.Tell(), c.expectAt);
        std::vector<uint8_t> got(c.count, 0xEE);
        uint32_t n = 99;
        ASSERT_TRUE(file.Read(got.data(), c.count, &n));
        ASSERT_EQ(n, c.expectCount);
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + c.expectAt, n));
        EXPECT_EQ(file.Tell(), c.expectAt + n);
    }
    EXPECT_FALSE(file.Seek(-300001, RK_SEEK_END));
    uint32_t w = 5;
    EXPECT_FALSE(file.Write("x", 1, &w));
    EXPECT_EQ(w, 0u);

    // The file grows: bytes past the old end are read once they are there.
    std::vector<uint8_t> last(100);
    uint32_t got = 0;
    ASSERT_TRUE(file.Seek(-100, RK_SEEK_END) && file.Read(last.data(), 100, &got));
    std::ofstream(path, std::ios::binary | std::ios::app).write("tail", 4);
    ASSERT_TRUE(file.Seek(199998, RK_SEEK_SET));
    char tail[6] = {};
    uint32_t n = 0;
    ASSERT_TRUE(file.Read(tail, 6, &n));
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(0, std::memcmp(tail + 2, "tail", 4));
    file.Close();
}

TEST(Win32File, ReadsInAnyOrderMatchTheFile)
{
    // Small records read on, jumps both ways, reads across and beyond the
    // window and past the end, as the container's readers make them.
    RKTestTempDir dir;
    const std::string path = (dir / "walk.bin").c_str();
    const std::vector<uint8_t> bytes = WritePattern(path, 300000, 13, 509);
    RKWin32File file(path.c_str());
    ASSERT_TRUE(file.Open(RK_OPEN_READ));
    std::mt19937 rng(79);
    uint32_t at = 0;
    for (int step = 0; step < 3000; ++step) {
        const uint32_t kind = rng() % 8;
        if (kind == 0)
            at = rng() % 310000; // anywhere, past the end too
        else if (kind == 1)
            at = at > 70000 ? at - rng() % 70000 : 0; // back
        else if (kind == 2)
            at += rng() % 90000; // on, past a window
        const uint32_t count = kind == 3 ? rng() % 140000 : kind == 4 ? 4096 + rng() % 64 : rng() % 40;
        SCOPED_TRACE(std::to_string(step) + ": " + std::to_string(count) + " at " + std::to_string(at));
        std::vector<uint8_t> got(count + 1, 0xEE);
        uint32_t n = 99;
        // Every other read as the container's streams make theirs.
        if (step % 2) {
            ASSERT_TRUE(file.ReadAt(at, got.data(), count, &n));
        } else {
            ASSERT_TRUE(file.Seek(int32_t(at), RK_SEEK_SET));
            ASSERT_TRUE(file.Read(got.data(), count, &n));
        }
        const uint32_t expect = at >= bytes.size() ? 0 : std::min<uint32_t>(count, uint32_t(bytes.size()) - at);
        ASSERT_EQ(n, expect);
        ASSERT_EQ(0, std::memcmp(got.data(), bytes.data() + std::min<size_t>(at, bytes.size()), n));
        ASSERT_EQ(got[n], 0xEE);
        at += n;
        ASSERT_EQ(file.Tell(), at);
    }
    file.Close();
}

TEST(Win32File, AFileChangedOrGoneBehindItsObjectIsNoLongerTheSame)
{
    RKTestTempDir dir;
    const std::string path = dir.Write("r.bin", "12345");
    RKWin32File first(path.c_str());
    ASSERT_EQ(first.GetSize(0), 5u); // recorded as a reader would
    auto now = [&] { return RKWin32File(path.c_str()); };
    {
        RKWin32File again = now();
        EXPECT_TRUE(first.IsSameFile(&again));
        RKWin32File otherPath((dir / "R.BIN").c_str()); // resolves to the file, yet another path
        EXPECT_FALSE(first.IsSameFile(&otherPath));
    }
    dir.Write("r.bin", "123456");
    {
        RKWin32File grown = now();
        EXPECT_FALSE(first.IsSameFile(&grown));
    }
    dir.Write("r.bin", "abcde"); // another content of the same size: the same by the rule
    {
        RKWin32File same = now();
        EXPECT_TRUE(first.IsSameFile(&same));
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
    {
        RKWin32File gone = now();
        EXPECT_FALSE(first.IsSameFile(&gone));
    }
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0); // a folder in its place has no size of a file
    {
        RKWin32File folder = now();
        EXPECT_FALSE(first.IsSameFile(&folder));
    }
    ASSERT_EQ(rmdir(path.c_str()), 0);
    dir.Write("r.bin", "12345");
    {
        // One that is open answers with the size it has.
        RKWin32File open = now();
        ASSERT_TRUE(open.Open(RK_OPEN_READ));
        EXPECT_TRUE(first.IsSameFile(&open));
        dir.Write("r.bin", "1234");
        EXPECT_TRUE(first.IsSameFile(&open));
        RKWin32File shrunk = now();
        EXPECT_FALSE(first.IsSameFile(&shrunk));
        open.Close();
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
    // Against another kind of file object the answer is the common rule's.
    struct Derived : RKWin32File {
        using RKWin32File::RKWin32File;
        bool Exists() override { return true; }
    };
    dir.Write("r.bin", "12345");
    Derived kin(path.c_str());
    EXPECT_TRUE(first.IsSameFile(&kin));
    EXPECT_TRUE(kin.IsSameFile(&first));
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_FALSE(first.IsSameFile(&kin));
}

TEST(Win32File, AFileReadOftenIsMappedAndReadAsItIsNowWhenChanged)
{
    // Jumps make the reads that map the file; then the file changes behind
    // the mapping in each way, and every read answers what a read of the file
    // as it is now would (past the end: nothing), never a fault.
    RKTestTempDir dir;
    const std::string path = (dir / "mapped.bin").c_str();
    struct Case {
        const char* name;
        size_t newSize; // 0: the same size, other bytes
        bool rewrite;
    } cases[] = {{"cut short", 70000, false}, {"emptied", 1, false}, {"rewritten", 0, true}, {"grown", 250000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = WritePattern(path, 200000, 7, 251);
        RKWin32File file(path.c_str());
        ASSERT_TRUE(file.Open(RK_OPEN_READ));
        auto readAt = [&](uint32_t at, uint32_t count) {
            std::vector<uint8_t> got(count, 0xEE);
            uint32_t n = 99;
            EXPECT_TRUE(file.Seek(int32_t(at), RK_SEEK_SET) && file.Read(got.data(), count, &n));
            got.resize(n);
            return got;
        };
        auto expect = [&](uint32_t at, uint32_t count) {
            size_t from = std::min<size_t>(at, bytes.size());
            size_t to = std::min<size_t>(size_t(at) + count, bytes.size());
            return std::vector<uint8_t>(bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(to));
        };
        for (uint32_t k = 0; k < 12 && !file.IsMapped(); ++k) {
            const uint32_t at = k % 2 ? 150000 + k * 100 : k * 100; // far apart: a fill each
            ASSERT_EQ(readAt(at, 100), expect(at, 100));
        }
        ASSERT_TRUE(file.IsMapped());
        EXPECT_EQ(readAt(1000, 150000), expect(1000, 150000));
        if (c.rewrite) {
            bytes = WritePattern(path, c.newSize ? c.newSize : bytes.size(), 11, 127);
        } else {
            ASSERT_EQ(truncate(path.c_str(), off_t(c.newSize)), 0);
            bytes.resize(c.newSize);
            // Whole pages past the new end fault in the mapping: the read
            // comes back from the file with nothing, and the process lives.
            EXPECT_EQ(readAt(196608, 100).size(), 0u);
            EXPECT_EQ(readAt(0, 1), expect(0, 1));
        }
        // The next reader to open it sees it as it is now.
        ASSERT_TRUE(file.Open(RK_OPEN_READ));
        for (uint32_t at : {0u, 60000u, 69990u, 100000u, 150750u, 199990u, 210000u}) {
            for (uint32_t count : {1u, 20u, 9000u, 120000u}) {
                ASSERT_EQ(readAt(at, count), expect(at, count)) << at << " " << count;
                // The record walk's own read, which looks at the window first.
                std::vector<uint8_t> walked(count, 0xEE);
                uint32_t n = 0;
                ASSERT_TRUE(file.ReadAt(at, walked.data(), count, &n));
                walked.resize(n);
                ASSERT_EQ(walked, expect(at, count)) << at << " " << count;
            }
        }
        file.Close();
        file.Close();
        EXPECT_FALSE(file.IsMapped());
    }
}
