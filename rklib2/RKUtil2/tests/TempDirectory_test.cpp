#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/RKSysFolder.h"
#include "platform/RKSysTempFile.h"
#include "rklib2/RKUtil2/RKDirectoryBuilder.h"
#include "rklib2/RKUtil2/RKNameValuePair.h"
#include "rklib2/RKUtil2/RKTempDirectory.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestTempDir.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& text = "x")
{
    std::ofstream(p) << text;
}

struct TraceLog {
    std::vector<std::string> lines;
    TraceLog()
    {
        RKSetTraceCapture([this](const std::string& t) { lines.push_back(t); });
    }
    ~TraceLog() { RKSetTraceCapture({}); }
    bool Has(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST(TempDirectory, TwoFoldersHaveDifferentNamesUnderTheTemporaryFolder)
{
    std::string temp = RKSysGetTempPath();
    std::string a, b;
    {
        RKTempDirectory first("PLT"), second("PLT");
        a = first.GetPath();
        b = second.GetPath();
        EXPECT_NE(a, b);
        for (const std::string& p : {a, b}) {
            EXPECT_EQ(p.rfind(temp, 0), 0u) << p;
            EXPECT_EQ(fs::path(p).filename().string().rfind("PLT", 0), 0u) << p;
            EXPECT_TRUE(fs::is_directory(p));
            EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << "private to the user";
        }
        RKTempDirectory plain;
        EXPECT_EQ(fs::path(plain.GetPath()).filename().string().rfind("RKT", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

TEST(TempDirectory, DestructionRemovesEverythingButFollowsNoLink)
{
    RKTestTempDir scratch;
    fs::path outside = fs::path(scratch.Path()) / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "keep.txt");
    std::string cwdBefore = fs::current_path().string();
    std::string path;
    {
        RKTempDirectory t("RKX", scratch.Path().c_str());
        path = t.GetPath();
        ASSERT_EQ(fs::path(path).parent_path(), fs::path(scratch.Path()));
        fs::create_directories(fs::path(path) / "a" / "b" / "c");
        WriteFile(fs::path(path) / "top.txt");
        WriteFile(fs::path(path) / "a" / "b" / "c" / "deep.bin");
        fs::create_directories(fs::path(path) / ".hidden" / "..more");
        WriteFile(fs::path(path) / ".hidden" / "..more" / ".dot");
        fs::create_directory_symlink(outside, fs::path(path) / "link");
        fs::create_symlink(outside / "keep.txt", fs::path(path) / "a" / "filelink");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "everything, dot folders included, is gone";
    EXPECT_TRUE(fs::exists(outside / "keep.txt")) << "the link was removed, not followed";
    EXPECT_EQ(fs::current_path().string(), cwdBefore) << "the current directory is left alone";
}

TEST(TempDirectory, AFolderThatCannotBeMadeIsTracedAndHarmless)
{
    TraceLog log;
    {
        RKTempDirectory t("RKT", "/nonexistent-parent-for-test/deeper");
        EXPECT_FALSE(t.IsValid());
        EXPECT_STREQ(t.GetPath(), "");
    }
    EXPECT_TRUE(log.Has("RKTempDirectory: Could not create dir /nonexistent-parent-for-test/deeper/RKT"));
    EXPECT_TRUE(log.Has("rklib2/RKUtil2/RKTempDirectory"));
    EXPECT_FALSE(RKTempDirectory::RemoveTree(nullptr));
    EXPECT_FALSE(RKTempDirectory::RemoveTree("/nonexistent-parent-for-test"));
}

TEST(TempDirectory, WhatCannotBeDeletedStaysAndIsTraced)
{
    RKTestTempDir scratch;
    fs::path root = fs::path(scratch.Path()) / "tree";
    fs::path locked = root / "locked";
    fs::create_directories(locked);
    WriteFile(locked / "stays.txt");
    WriteFile(root / "goes.txt");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(locked.c_str(), W_OK) == 0) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "this user may delete from read-only folders (root)";
    }
    TraceLog log;
    EXPECT_FALSE(RKTempDirectory::RemoveTree(root.c_str()));
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(locked / "stays.txt"));
    EXPECT_FALSE(fs::exists(root / "goes.txt")) << "the rest is removed all the same";
    EXPECT_TRUE(log.Has("RKTempDirectory: Could not delete file " + (locked / "stays.txt").string()));
    EXPECT_TRUE(log.Has("RKTempDirectory: Could not remove dir " + locked.string()));
    EXPECT_TRUE(log.Has("RKTempDirectory: Could not remove dir " + root.string()));
}

TEST(DirectoryBuilder, MakesTheMissingFolders)
{
    RKTestTempDir scratch;
    std::string base = scratch.Path();
    bool created = false;
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders((base + "/a/b/c/file.txt").c_str(), &created));
    EXPECT_TRUE(created);
    EXPECT_TRUE(fs::is_directory(base + "/a/b/c"));
    EXPECT_FALSE(fs::exists(base + "/a/b/c/file.txt")) << "the file name is not a folder";

    created = false;
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders((base + "/a/b/c/other.txt").c_str(), &created));
    EXPECT_FALSE(created) << "all there: the flag is left alone";
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders((base + "/a/b/c/other.txt").c_str()));

    // Windows form: drive letter, backslashes, doubled backslashes.
    std::string windows = "C:" + base;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders((windows + "\\\\x\\\\\\y\\z.dat").c_str(), &created));
    EXPECT_TRUE(fs::is_directory(base + "/x/y"));
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders((windows + "\\p\\q\\").c_str()));
    EXPECT_TRUE(fs::is_directory(base + "/p/q")) << "a path ending in a separator names folders only";

    WriteFile(base + "/afile");
    EXPECT_FALSE(RKDirectoryBuilder::CreateFolders((base + "/afile/sub/f.txt").c_str()));
    EXPECT_FALSE(fs::exists(base + "/afile/sub"));
    EXPECT_FALSE(RKDirectoryBuilder::CreateFolders("\\\\server\\f.txt")) << "a network path without a share";
    EXPECT_TRUE(RKDirectoryBuilder::CreateFolders(nullptr)) << "nothing to make";
}

TEST(NameValuePair, SplitsAtTheFirstSeparator)
{
    struct {
        const char* text;
        const char* separator;
        bool found;
        const char* name;
        const char* value;
    } cases[] = {
        {"name = value", "=", true, "name", "value"},
        {"name=value", "=", true, "name", "value"},
        {"  name  =  value  ", "=", true, " name ", " value "},
        {"a=b=c", "=", true, "a", "b=c"},
        {"=value", "=", false, "", ""},
        {"novalue", "=", false, "", ""},
        {"key: value", ": ", true, "key", "value"},
        {"key:", ":", true, "key", ""},
        {"", "=", false, "", ""},
    };
    for (const auto& c : cases) {
        RKNameValuePair p(c.text, c.separator);
        EXPECT_EQ(p.IsFound(), c.found) << c.text;
        EXPECT_STREQ(p.GetName().GetText(), c.name) << c.text;
        EXPECT_STREQ(p.GetValue().GetText(), c.value) << c.text;
    }
    EXPECT_FALSE(RKNameValuePair(nullptr, "=").IsFound());
    EXPECT_FALSE(RKNameValuePair("a=b", nullptr).IsFound());
}

} // namespace
