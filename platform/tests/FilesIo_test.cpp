#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysError.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFileInfo.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

constexpr uint32_t kRead = RK_GENERIC_READ;
constexpr uint32_t kWrite = RK_GENERIC_WRITE;
constexpr uint32_t kReadWrite = RK_GENERIC_READ | RK_GENERIC_WRITE;
constexpr uint32_t kShareAll = RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE;

bool WriteAll(RKSysFile& f, const std::string& bytes)
{
    uint32_t written = 0;
    return f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written) && written == bytes.size();
}

std::string ReadSome(RKSysFile& f, uint32_t count)
{
    std::string buffer(count, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(f.Read(buffer.data(), count, &got));
    buffer.resize(got);
    return buffer;
}

} // namespace

TEST(File, ReadsWritesSeeksAndTruncatesWith64BitPositions)
{
    RKTestTempDir dir;
    RKSysFile f;
    EXPECT_EQ(f.Tell(), -1);
    ASSERT_TRUE(f.Create(dir / "Data.bin", kReadWrite, kShareAll, RK_CREATE_NEW));
    EXPECT_EQ(RKSysGetLastError(), 0);
    ASSERT_TRUE(WriteAll(f, "hello, world"));
    EXPECT_EQ(f.Tell(), 12);
    EXPECT_EQ(f.GetSize(), 12);

    int64_t pos = -1;
    ASSERT_TRUE(f.Seek(-5, RK_FILE_END, &pos));
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(ReadSome(f, 100), "world");
    EXPECT_EQ(ReadSome(f, 100), ""); // the end: true with nothing
    ASSERT_TRUE(f.Seek(-6, RK_FILE_CURRENT, &pos));
    EXPECT_EQ(pos, 6);
    EXPECT_FALSE(f.Seek(-1, RK_FILE_BEGIN));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
    EXPECT_EQ(f.Tell(), 6);

    // Past 4 GB: the positions and sizes are 64-bit (the file is sparse).
    const int64_t far = 5LL << 30;
    ASSERT_TRUE(f.Seek(far, RK_FILE_BEGIN, &pos));
    EXPECT_EQ(pos, far);
    ASSERT_TRUE(WriteAll(f, "!"));
    EXPECT_EQ(f.GetSize(), far + 1);
    ASSERT_TRUE(f.Seek(5, RK_FILE_BEGIN));
    ASSERT_TRUE(f.SetEndOfFile());
    EXPECT_EQ(f.GetSize(), 5);
    EXPECT_TRUE(f.Flush());
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadWhole(dir / "Data.bin"), "hello");

    // Found again through a Windows-style path in another case.
    ASSERT_TRUE(f.Create(dir.Path() + "\\DATA.BIN", kRead, kShareAll, RK_OPEN_EXISTING));
    EXPECT_EQ(f.GetNativePath(), dir / "Data.bin");
    EXPECT_EQ(ReadSome(f, 3), "hel");
}

TEST(File, ReadAtReadsFromItsOffsetAndLeavesThePosition)
{
    RKTestTempDir dir;
    RKSysFile f;
    std::string got(8, '\0');
    uint32_t n = 99;
    EXPECT_FALSE(f.ReadAt(0, got.data(), 1, &n)); // not open
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(f.Create(dir / "At.bin", kReadWrite, kShareAll, RK_CREATE_NEW));
    ASSERT_TRUE(WriteAll(f, "0123456789"));
    ASSERT_TRUE(f.Seek(2, RK_FILE_BEGIN));
    struct Case {
        uint64_t at;
        uint32_t count;
        const char* expect;
    } cases[] = {{0, 4, "0123"}, {7, 8, "789"}, {10, 3, ""}, {400, 2, ""}, {5, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        n = 99;
        ASSERT_TRUE(f.ReadAt(c.at, got.data(), c.count, &n));
        EXPECT_EQ(std::string(got.data(), n), c.expect);
        EXPECT_EQ(f.Tell(), 2);
    }
    EXPECT_FALSE(f.ReadAt(uint64_t(INT64_MAX), got.data(), 2, &n));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
    EXPECT_EQ(ReadSome(f, 3), "234");
    RKSysFile writeOnly;
    ASSERT_TRUE(writeOnly.Create(dir / "At.bin", kWrite, kShareAll, RK_OPEN_EXISTING));
    EXPECT_FALSE(writeOnly.ReadAt(0, got.data(), 1, &n));
    EXPECT_EQ(RKSysGetLastError(), EBADF);
}

// A kept descriptor taken back starts at the file's start for every call
// that goes by the position, however its last reader left it, and a read
// by offset leaves that start in place.
TEST(File, KeptDescriptorsTakenBackStartAtTheStart)
{
    RKTestTempDir dir;
    {
        RKSysFile w;
        ASSERT_TRUE(w.Create(dir / "Kept.bin", kReadWrite, kShareAll, RK_CREATE_NEW));
        ASSERT_TRUE(WriteAll(w, "0123456789"));
    }
    const std::string path = dir / "Kept.bin";
    auto leaveAt = [&](int64_t at) {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        ASSERT_TRUE(f.Seek(at, RK_FILE_BEGIN));
        ASSERT_TRUE(f.Close());
    };
    std::string got(4, '\0');
    uint32_t n = 0;
    leaveAt(7);
    {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        EXPECT_EQ(f.Tell(), 0);
        EXPECT_EQ(ReadSome(f, 3), "012");
    }
    leaveAt(7);
    {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        int64_t at = -1;
        ASSERT_TRUE(f.Seek(2, RK_FILE_CURRENT, &at));
        EXPECT_EQ(at, 2);
        EXPECT_EQ(ReadSome(f, 2), "23");
    }
    leaveAt(7);
    {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        ASSERT_TRUE(f.ReadAt(5, got.data(), 2, &n));
        EXPECT_EQ(std::string(got.data(), n), "56");
        EXPECT_EQ(f.Tell(), 0);
        EXPECT_EQ(ReadSome(f, 1), "0");
    }
    leaveAt(7);
    {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        ASSERT_TRUE(f.Seek(-3, RK_FILE_END, nullptr));
        EXPECT_EQ(ReadSome(f, 3), "789");
        RKSysFile moved(std::move(f));
        ASSERT_TRUE(moved.Close());
    }
    leaveAt(4);
    {
        RKSysFile f;
        ASSERT_TRUE(f.OpenToReadKept(path));
        RKSysFile moved(std::move(f));
        EXPECT_EQ(ReadSome(moved, 2), "01");
    }
}

TEST(File, CreationDispositions)
{
    RKTestTempDir dir;
    const std::string existing = dir.Write("existing.txt", "old contents");
    const std::string missing = dir / "missing.txt";
    struct Case {
        const char* what;
        bool fileThere;
        uint32_t access;
        uint32_t disposition;
        bool ok;
        int error; // the last error after the call
        const char* contents; // afterwards; null: no file
    };
    const Case cases[] = {
        {"new over existing", true, kWrite, RK_CREATE_NEW, false, EEXIST, "old contents"},
        {"new", false, kWrite, RK_CREATE_NEW, true, 0, ""},
        {"always over existing", true, kWrite, RK_CREATE_ALWAYS, true, EEXIST, ""},
        {"always", false, kWrite, RK_CREATE_ALWAYS, true, 0, ""},
        {"existing", true, kRead, RK_OPEN_EXISTING, true, 0, "old contents"},
        {"existing, missing", false, kRead, RK_OPEN_EXISTING, false, ENOENT, nullptr},
        {"open always, there", true, kReadWrite, RK_OPEN_ALWAYS, true, EEXIST, "old contents"},
        {"open always, missing", false, kReadWrite, RK_OPEN_ALWAYS, true, 0, ""},
        {"truncate", true, kWrite, RK_TRUNCATE_EXISTING, true, 0, ""},
        {"truncate, missing", false, kWrite, RK_TRUNCATE_EXISTING, false, ENOENT, nullptr},
        {"truncate without write", true, kRead, RK_TRUNCATE_EXISTING, false, EINVAL, "old contents"},
        {"bad disposition", true, kRead, 9, false, EINVAL, "old contents"},
    };
    for (const Case& c : cases) {
        const std::string& path = c.fileThere ? existing : missing;
        dir.Write("existing.txt", "old contents");
        unlink(missing.c_str());
        RKSysFile f;
        EXPECT_EQ(f.Create(path, c.access, kShareAll, c.disposition), c.ok) << c.what;
        EXPECT_EQ(RKSysGetLastError(), c.error) << c.what;
        f.Close();
        if (c.contents) {
            EXPECT_EQ(ReadWhole(path), c.contents) << c.what;
        } else {
            EXPECT_FALSE(PathExists(path)) << c.what;
        }
    }
}

TEST(File, AccessAndKindAreChecked)
{
    RKTestTempDir dir;
    const std::string path = dir.Write("a.txt", "abc");
    RKSysFile f;
    ASSERT_TRUE(f.Create(path, kWrite, kShareAll, RK_OPEN_EXISTING));
    char c;
    uint32_t n = 7;
    EXPECT_FALSE(f.Read(&c, 1, &n));
    EXPECT_EQ(RKSysGetLastError(), EBADF);
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(f.Create(path, kRead, kShareAll, RK_OPEN_EXISTING));
    EXPECT_FALSE(f.Write("x", 1, &n));
    EXPECT_EQ(RKSysGetLastError(), EBADF);
    EXPECT_FALSE(f.SetEndOfFile());
    // Read-only access with CREATE_ALWAYS still truncates, and still cannot write.
    ASSERT_TRUE(f.Create(path, kRead, kShareAll, RK_CREATE_ALWAYS));
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_FALSE(f.Write("x", 1, &n));
    f.Close();

    EXPECT_FALSE(f.Create(dir.Path(), kRead, kShareAll, RK_OPEN_EXISTING));
    EXPECT_EQ(RKSysGetLastError(), EISDIR);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Create(dir / "no/such/folder/x.txt", kWrite, kShareAll, RK_CREATE_ALWAYS));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);

    ASSERT_TRUE(f.Create(dir / "ro.txt", kWrite, kShareAll, RK_CREATE_NEW, RK_FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(WriteAll(f, "written once"));
    f.Close();
    EXPECT_EQ(ModeOf(dir / "ro.txt") & 0222, 0u);
    EXPECT_TRUE(RKSysGetFileAttributes(dir / "ro.txt") & RK_FILE_ATTRIBUTE_READONLY);
}

TEST(File, ShareModesHoldBetweenHandles)
{
    RKTestTempDir dir;
    const std::string path = dir.Write("shared.dat", "keep me");
    constexpr uint32_t R = RK_FILE_SHARE_READ, W = RK_FILE_SHARE_WRITE;
    struct Case {
        uint32_t access1, share1, access2, share2;
        bool second;
    };
    const Case cases[] = {
        {kRead, R | W, kReadWrite, R | W, true},
        {kRead, R, kRead, R, true},
        {kRead, R, kWrite, R | W, false}, // the first refuses writers
        {kWrite, R, kRead, R, false},     // the second refuses the first's writing
        {kWrite, R, kRead, R | W, true},
        {kRead, 0, kRead, R | W, false},
        {kRead, R | W, kRead, 0, false},
        {kWrite, W, kWrite, W, true},
        {kReadWrite, W, kRead, R | W, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RKSysFile first, second;
        ASSERT_TRUE(first.Create(path, c.access1, c.share1, RK_OPEN_EXISTING)) << i;
        EXPECT_EQ(second.Create(path, c.access2, c.share2, RK_OPEN_EXISTING), c.second) << i;
        if (!c.second) {
            EXPECT_EQ(RKSysGetLastError(), EBUSY) << i;
        }
        first.Close();
        // Once the first handle is gone the second open is allowed.
        EXPECT_TRUE(second.IsOpen() || second.Create(path, c.access2, c.share2, RK_OPEN_EXISTING)) << i;
    }

    // A refused CREATE_ALWAYS leaves the data alone.
    RKSysFile holder, intruder;
    ASSERT_TRUE(holder.Create(path, kRead, R, RK_OPEN_EXISTING));
    EXPECT_FALSE(intruder.Create(path, kWrite, R | W, RK_CREATE_ALWAYS));
    EXPECT_EQ(RKSysGetLastError(), EBUSY);
    EXPECT_EQ(ReadWhole(path), "keep me");

    // Moving a handle moves its share entry.
    RKSysFile moved(std::move(holder));
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_FALSE(intruder.Create(path, kWrite, R | W, RK_OPEN_EXISTING));
    moved.Close();
    EXPECT_TRUE(intruder.Create(path, kWrite, R | W, RK_OPEN_EXISTING));
}

TEST(File, ExclusiveOpenIsSeenByAnotherProcess)
{
    RKTestTempDir dir;
    const std::string path = dir.Write("locked.dat", "x");
    RKSysFile holder;
    ASSERT_TRUE(holder.Create(path, kReadWrite, 0, RK_OPEN_EXISTING));
    auto childOpen = [&](uint32_t access, uint32_t share) {
        pid_t pid = fork();
        if (pid == 0) {
            RKSysFile f;
            bool ok = f.Create(path, access, share, RK_OPEN_EXISTING);
            _exit(ok ? 0 : (RKSysGetLastError() == EBUSY ? 1 : 2));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childOpen(kRead, RK_FILE_SHARE_READ), 1);
    EXPECT_EQ(childOpen(kRead, 0), 1);
    holder.Close();
    EXPECT_EQ(childOpen(kRead, RK_FILE_SHARE_READ), 0);
}

TEST(File, TimesAreFileTimes)
{
    // 1 January 1970 in FILETIME units, and back.
    EXPECT_EQ(RKSysUnixTimeToFileTime(0), 116444736000000000ULL);
    EXPECT_EQ(RKSysUnixTimeToFileTime(1, 500), 116444736010000005ULL);
    EXPECT_EQ(RKSysFileTimeToUnixTime(116444736000000000ULL + 12345678901ULL), 1234);
    EXPECT_EQ(RKSysUnixTimeToFileTime(-11644473601LL), 0u);

    RKTestTempDir dir;
    const std::string path = dir.Write("t.txt", "t");
    const uint64_t when = RKSysUnixTimeToFileTime(1000000000, 123456700);
    ASSERT_TRUE(RKSysSetLastWriteTime(path, when));
    RKSysFileInfo info;
    ASSERT_TRUE(RKSysGetFileInfo(path, info));
    EXPECT_EQ(info.lastWriteTime, when);
    RKSysFile f;
    ASSERT_TRUE(f.Create(path, kReadWrite, kShareAll, RK_OPEN_EXISTING));
    uint64_t got = 0;
    ASSERT_TRUE(f.GetLastWriteTime(got));
    EXPECT_EQ(got, when);
    ASSERT_TRUE(f.SetLastWriteTime(when + 10000000));
    ASSERT_TRUE(f.GetLastWriteTime(got));
    EXPECT_EQ(got, when + 10000000);
}

TEST(FileInfo, AttributesOfFilesFoldersAndLinks)
{
    RKTestTempDir dir;
    dir.Write("Plain.txt", "12345");
    dir.Write(".hidden", "");
    dir.Write("Folder/inner.txt", "");
    ASSERT_EQ(symlink((dir / "Folder").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

    EXPECT_EQ(RKSysGetFileAttributes(dir.Path() + "\\PLAIN.TXT"), RK_FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(RKSysGetFileAttributes(dir.Path() + "\\folder"), RK_FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(RKSysGetFileAttributes(dir / ".hidden"), RK_FILE_ATTRIBUTE_ARCHIVE | RK_FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(RKSysGetFileAttributes(dir / "link"), RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(RKSysGetFileAttributes(dir / "dangling"), RK_INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RKSysGetFileAttributes(dir / "missing"), RK_INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_TRUE(RKSysFileExists(dir / "plain.TXT"));
    EXPECT_FALSE(RKSysIsFolder(dir / "plain.TXT"));
    EXPECT_TRUE(RKSysIsFolder(dir / "FOLDER"));

    RKSysFileInfo info;
    ASSERT_TRUE(RKSysGetFileInfo(dir / "plain.txt", info));
    EXPECT_EQ(info.size, 5u);
    EXPECT_GT(info.lastWriteTime, RKSysUnixTimeToFileTime(1500000000));

    ASSERT_TRUE(RKSysSetFileAttributes(dir / "plain.txt", RK_FILE_ATTRIBUTE_READONLY | RK_FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(RKSysGetFileAttributes(dir / "plain.txt"), RK_FILE_ATTRIBUTE_ARCHIVE | RK_FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(RKSysSetFileAttributes(dir / "plain.txt", RK_FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(RKSysGetFileAttributes(dir / "plain.txt"), RK_FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(ModeOf(dir / "Plain.txt") & 0200, 0u);
}

TEST(FileInfo, DeleteRefusesFoldersAndReadOnlyFilesAndRemovesLinksOnly)
{
    RKTestTempDir dir;
    dir.Write("a.txt", "a");
    dir.Write("ro.txt", "ro");
    dir.Write("Target/keep.txt", "keep");
    ASSERT_EQ(symlink((dir / "Target/keep.txt").c_str(), (dir / "link.txt").c_str()), 0);
    ASSERT_TRUE(RKSysSetFileAttributes(dir / "ro.txt", RK_FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(RKSysDeleteFile(dir.Path() + "\\A.TXT"));
    EXPECT_FALSE(PathExists(dir / "a.txt"));
    EXPECT_FALSE(RKSysDeleteFile(dir / "a.txt"));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_FALSE(RKSysDeleteFile(dir / "Target"));
    EXPECT_EQ(RKSysGetLastError(), EISDIR);
    EXPECT_FALSE(RKSysDeleteFile(dir / "ro.txt"));
    EXPECT_EQ(RKSysGetLastError(), EACCES);
    EXPECT_EQ(ReadWhole(dir / "ro.txt"), "ro");
    EXPECT_TRUE(RKSysDeleteFile(dir / "link.txt"));
    EXPECT_FALSE(PathExists(dir / "link.txt"));
    EXPECT_EQ(ReadWhole(dir / "Target/keep.txt"), "keep");
}

TEST(FileInfo, MoveRenamesAtomicallyAndReplacesOnlyWhenAsked)
{
    RKTestTempDir dir;
    dir.Write("from.txt", "new");
    dir.Write("to.txt", "old");

    EXPECT_FALSE(RKSysMoveFile(dir / "from.txt", dir / "to.txt", 0));
    EXPECT_EQ(RKSysGetLastError(), EEXIST);
    EXPECT_EQ(ReadWhole(dir / "from.txt"), "new");
    EXPECT_EQ(ReadWhole(dir / "to.txt"), "old");

    ASSERT_TRUE(RKSysMoveFile(dir.Path() + "\\FROM.txt", dir.Path() + "\\TO.TXT", RK_MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(PathExists(dir / "from.txt"));
    EXPECT_EQ(ReadWhole(dir / "to.txt"), "new");

    ASSERT_TRUE(RKSysMoveFile(dir / "to.txt", dir / "Moved.txt", 0));
    EXPECT_EQ(ReadWhole(dir / "Moved.txt"), "new");

    // Only the letter case changes.
    ASSERT_TRUE(RKSysMoveFile(dir / "moved.txt", dir / "MOVED.TXT", 0));
    EXPECT_EQ(ReadWhole(dir / "MOVED.TXT"), "new");
    EXPECT_FALSE(PathExists(dir / "Moved.txt"));

    // A read-only target is not replaced.
    dir.Write("ro.txt", "protected");
    ASSERT_TRUE(RKSysSetFileAttributes(dir / "ro.txt", RK_FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(RKSysMoveFile(dir / "MOVED.TXT", dir / "ro.txt", RK_MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(RKSysGetLastError(), EACCES);
    EXPECT_EQ(ReadWhole(dir / "ro.txt"), "protected");

    // Folders move with what they hold.
    dir.Write("Old/inner.txt", "inner");
    ASSERT_TRUE(RKSysMoveFile(dir / "old", dir / "New", 0));
    EXPECT_EQ(ReadWhole(dir / "New/inner.txt"), "inner");

    EXPECT_FALSE(RKSysMoveFile(dir / "missing", dir / "x", 0));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
}

TEST(FileInfo, CopyKeepsDataAndTimeAndNeverLosesTheTarget)
{
    RKTestTempDir dir;
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    dir.Write("Source.bin", big);
    const uint64_t when = RKSysUnixTimeToFileTime(1200000000);
    ASSERT_TRUE(RKSysSetLastWriteTime(dir / "Source.bin", when));
    dir.Write("existing.bin", "existing");

    ASSERT_TRUE(RKSysCopyFile(dir.Path() + "\\SOURCE.BIN", dir / "Copy.bin", true));
    EXPECT_EQ(ReadWhole(dir / "Copy.bin"), big);
    RKSysFileInfo info;
    ASSERT_TRUE(RKSysGetFileInfo(dir / "Copy.bin", info));
    EXPECT_EQ(info.lastWriteTime, when);

    EXPECT_FALSE(RKSysCopyFile(dir / "source.bin", dir / "existing.bin", true));
    EXPECT_EQ(RKSysGetLastError(), EEXIST);
    EXPECT_EQ(ReadWhole(dir / "existing.bin"), "existing");
    ASSERT_TRUE(RKSysCopyFile(dir / "source.bin", dir / "existing.bin", false));
    EXPECT_EQ(ReadWhole(dir / "existing.bin"), big);

    EXPECT_FALSE(RKSysCopyFile(dir / "source.bin", dir / "SOURCE.bin", false));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
    EXPECT_EQ(ReadWhole(dir / "Source.bin"), big);

    dir.Write("ro.bin", "ro");
    ASSERT_TRUE(RKSysSetFileAttributes(dir / "ro.bin", RK_FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(RKSysCopyFile(dir / "source.bin", dir / "ro.bin", false));
    EXPECT_EQ(RKSysGetLastError(), EACCES);
    EXPECT_EQ(ReadWhole(dir / "ro.bin"), "ro");

    EXPECT_FALSE(RKSysCopyFile(dir / "missing.bin", dir / "existing.bin", false));
    EXPECT_EQ(ReadWhole(dir / "existing.bin"), big);
    EXPECT_FALSE(RKSysCopyFile(dir / "source.bin", dir / "no/folder/x.bin", false));

    // No temporary copy is left behind.
    RKSysFileFind find;
    RKSysFindData data;
    std::vector<std::string> names;
    for (bool ok = find.First(dir / "*", data); ok; ok = find.Next(data))
        names.push_back(data.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Copy.bin", "existing.bin", "ro.bin", "Source.bin"}));
}

// A file that reports no size but holds data is copied whole; a copy to a
// native path tells whether it came out read-only.
TEST(FileInfo, CopyOfAFileWithoutASizeAndOfAReadOnlyOne)
{
    RKTestTempDir dir;
    const std::string version = ReadWhole("/proc/version");
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(RKSysCopyFile("/proc/version", dir / "version.txt", true));
    EXPECT_EQ(ReadWhole(dir / "version.txt"), version);

    dir.Write("empty.bin", "");
    dir.Write("locked.bin", "locked");
    ASSERT_TRUE(RKSysSetFileAttributes(dir / "locked.bin", RK_FILE_ATTRIBUTE_READONLY));
    bool readOnly = true;
    ASSERT_TRUE(RKSysCopyFileToNative(dir / "empty.bin", dir / "empty copy.bin", true, &readOnly));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(ReadWhole(dir / "empty copy.bin"), "");
    ASSERT_TRUE(RKSysCopyFileToNative(dir / "locked.bin", dir / "locked copy.bin", true, &readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(ReadWhole(dir / "locked copy.bin"), "locked");
    EXPECT_TRUE(RKSysGetFileAttributes(dir / "locked copy.bin") & RK_FILE_ATTRIBUTE_READONLY);
}
