#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/RKSysError.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysHFile.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {
constexpr uint32_t kError = static_cast<uint32_t>(RK_HFILE_ERROR);
}

TEST(HandleFile, CreatesWritesSeeksReadsAndCloses)
{
    RKTestTempDir dir;
    size_t openBefore = RKSysOpenHFileCount();
    RKSysHFILE f = RKSys_lcreat(dir / "Out.bin", 0);
    ASSERT_GT(f, 0);
    EXPECT_EQ(RKSysOpenHFileCount(), openBefore + 1);
    EXPECT_EQ(RKSys_lwrite(f, "0123456789", 10), 10u);
    EXPECT_EQ(RKSys_llseek(f, 0, 2), 10);
    EXPECT_EQ(RKSys_llseek(f, -4, 1), 6);
    char buffer[16] = {};
    EXPECT_EQ(RKSys_lread(f, buffer, 16), 4u); // short at the end
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(RKSys_lread(f, buffer, 16), 0u);
    EXPECT_EQ(RKSys_llseek(f, 2, 0), 2);
    EXPECT_EQ(RKSys_hread(f, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(RKSys_llseek(f, -1, 0), RK_HFILE_ERROR);
    EXPECT_EQ(RKSys_llseek(f, 0, 3), RK_HFILE_ERROR);
    EXPECT_EQ(RKSys_lclose(f), 0);
    EXPECT_EQ(RKSysOpenHFileCount(), openBefore);
    EXPECT_EQ(ReadWhole(dir / "Out.bin"), "0123456789");

    // A closed handle is never valid again.
    EXPECT_EQ(RKSys_lread(f, buffer, 1), kError);
    EXPECT_EQ(RKSysGetLastError(), EBADF);
    EXPECT_EQ(RKSys_lclose(f), RK_HFILE_ERROR);
    EXPECT_EQ(RKSys_lwrite(0, "x", 1), kError);
    EXPECT_EQ(RKSys_llseek(12345678, 0, 0), RK_HFILE_ERROR);
}

TEST(HandleFile, OpensWindowsPathsIgnoringCaseAndRefusesWhatIsNotThere)
{
    RKTestTempDir dir;
    dir.Write("Pics/Photo.JPG", "abc");
    std::string windows = dir.Path() + "\\pics\\PHOTO.jpg";
    RKSysHFILE f = RKSys_lopen(windows, RK_OF_READ | RK_OF_SHARE_DENY_WRITE);
    ASSERT_GT(f, 0);
    char buffer[4] = {};
    EXPECT_EQ(RKSys_lread(f, buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(RKSys_lwrite(f, "x", 1), kError); // opened for reading
    EXPECT_EQ(RKSys_lclose(f), 0);

    EXPECT_EQ(RKSys_lopen(dir / "missing.pcx", RK_OF_READ), RK_HFILE_ERROR);
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_EQ(RKSys_lopen(dir.Path(), RK_OF_READ), RK_HFILE_ERROR); // a folder
    EXPECT_EQ(RKSys_lopen(windows, 3), RK_HFILE_ERROR);
    EXPECT_EQ(RKSys_lopen(windows, 0x100), RK_HFILE_ERROR);
    EXPECT_EQ(RKSysGetLastError(), EINVAL);

    RKSysHFILE w = RKSys_lopen(windows, RK_OF_WRITE);
    ASSERT_GT(w, 0);
    EXPECT_EQ(RKSys_lwrite(w, "X", 1), 1u);
    EXPECT_EQ(RKSys_lread(w, buffer, 1), kError); // opened for writing
    EXPECT_EQ(RKSys_lclose(w), 0);
    EXPECT_EQ(ReadWhole(dir / "Pics/Photo.JPG"), "Xbc");
}

TEST(HandleFile, CreateTruncatesAndDeleteRemoves)
{
    RKTestTempDir dir;
    std::string path = dir.Write("Old.tga", "old contents");
    RKSysHFILE f = RKSys_lcreat(path, 0);
    ASSERT_GT(f, 0);
    EXPECT_EQ(RKSys_llseek(f, 0, 2), 0);
    EXPECT_EQ(RKSys_lclose(f), 0);
    EXPECT_TRUE(RKSysDeleteFile(path));
    EXPECT_FALSE(RKSysFileExists(path));
    EXPECT_EQ(RKSys_lcreat(dir / "no/such/folder/x.tga", 0), RK_HFILE_ERROR);

    // A read-only new file stays writable through the handle that made it.
    RKSysHFILE r = RKSys_lcreat(dir / "ro.bin", 1);
    ASSERT_GT(r, 0);
    EXPECT_EQ(RKSys_lwrite(r, "ab", 2), 2u);
    EXPECT_EQ(RKSys_lclose(r), 0);
    struct stat info {};
    ASSERT_EQ(stat((dir / "ro.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
}

TEST(HandleFile, BufferedStreamsFollowThePathRules)
{
    RKTestTempDir dir;
    dir.Write("Sub/Image.Jpeg", "jpeg");
    FILE* stream = RKSysFopen(dir.Path() + "\\SUB\\image.jpeg", "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, 8, stream), 4u);
    EXPECT_STREQ(buffer, "jpeg");
    std::fclose(stream);
    EXPECT_EQ(RKSysFopen(dir / "none.jpg", "rb"), nullptr);
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_EQ(RKSysFopen(dir.Path(), "rb"), nullptr);
    EXPECT_EQ(RKSysGetLastError(), EISDIR);
    EXPECT_EQ(RKSysFopen(dir / "x.jpg", nullptr), nullptr);
    FILE* out = RKSysFopen(dir.Path() + "\\sub\\New.jpg", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(RKSysFileExists(dir / "Sub/New.jpg"));
}

TEST(GlobalMemory, CountsLiveBlocks)
{
    size_t before = RKSysGlobalCount();
    RKSysHGLOBAL a = RKSysGlobalAlloc(RK_GHND, 10);
    RKSysHGLOBAL b = RKSysGlobalAlloc(RK_GPTR, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RKSysGlobalCount(), before + 2);
    EXPECT_EQ(RKSysGlobalFree(a), nullptr);
    EXPECT_EQ(RKSysGlobalFree(a), a); // not counted twice
    EXPECT_EQ(RKSysGlobalCount(), before + 1);
    EXPECT_EQ(RKSysGlobalFree(b), nullptr);
    EXPECT_EQ(RKSysGlobalCount(), before);
}
