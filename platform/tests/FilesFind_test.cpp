#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/RKSysError.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysTempFile.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::vector<std::string> FindNames(const std::string& pattern, bool withDots = false)
{
    std::vector<std::string> names;
    RKSysFileFind find;
    RKSysFindData data;
    for (bool ok = find.First(pattern, data, withDots); ok; ok = find.Next(data))
        names.push_back(data.name);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(FileFind, WildcardsMatchAsTheOriginalSystemDoes)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.at.all", true},
        {"*", ".hidden", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "Notes.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "txt", false},
        {"*.", "README", true},
        {"*.", "readme.txt", false},
        {"abc.", "ABC", true},
        {"abc.*", "abc", true},
        {"abc.*", "abc.def", true},
        {"abc.*", "abcd", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"file?.txt", "file.txt", true}, // '?' may match nothing before a dot
        {"file?.txt", "file1.txt", true},
        {"file??", "file", true},
        {"file?", "file12", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXcYYb", false},
        {"*a*", "BANANA", true},
        {"CAF\xC9*", "caf\xE9 au lait", true}, // letters of the code page ignore case too
        {"exact.name", "EXACT.NAME", true},
        {"exact.name", "exact.nam", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKSysMatchFileName(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

// Patterns of every shape, the usual ones ("*", "*.ttf", "*.f*") among
// them, answer as the full table does, on names of the same few letters.
TEST(FileFind, ShortcutsMatchAsTheFullTable)
{
    std::mt19937 random(20261230);
    const char letters[] = {'a', 'B', '.', '*', '?'};
    auto make = [&](size_t most, size_t kinds) {
        std::string s(random() % (most + 1), ' ');
        for (char& c : s)
            c = letters[random() % kinds];
        return s;
    };
    int shortcut = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = make(5, 5), name = make(6, 3);
        if (round % 3 == 0)
            pattern = "*" + make(3, 3) + (round % 2 ? "*" : "");
        const bool plain = pattern.find('?') == std::string::npos && !pattern.empty() && pattern[0] == '*';
        shortcut += plain;
        ASSERT_EQ(RKSysMatchFileName(pattern, name), RKSysMatchFileNameByTable(pattern, name))
            << "'" << pattern << "' ~ '" << name << "'";
    }
    EXPECT_GT(shortcut, 5000);
}

TEST(FileFind, ListsOneFolderSortedWithAttributesAndSizes)
{
    RKTestTempDir dir;
    dir.Write("Data/b.TXT", "bb");
    dir.Write("Data/a.txt", "a");
    dir.Write("Data/c.doc", "ccc");
    dir.Write("Data/README", "readme");
    dir.Write("Data/.hidden", "");
    dir.Write("Data/Sub/deep.txt", "not listed");
    const std::string data = dir.Path() + "\\DATA\\";

    EXPECT_EQ(FindNames(data + "*.txt"), (Names{"a.txt", "b.TXT"}));
    EXPECT_EQ(FindNames(data + "*.*"), (Names{".hidden", "a.txt", "b.TXT", "c.doc", "README", "Sub"}));
    EXPECT_EQ(FindNames(data + "*"), FindNames(data + "*.*"));
    EXPECT_EQ(FindNames(data + "*."), (Names{"README", "Sub"}));
    EXPECT_EQ(FindNames(data + "?.DOC"), (Names{"c.doc"}));
    EXPECT_EQ(FindNames(data + "readme"), (Names{"README"}));
    EXPECT_EQ(FindNames(data + "*", true), (Names{".", "..", ".hidden", "a.txt", "b.TXT", "c.doc", "README", "Sub"}));

    RKSysFileFind find;
    RKSysFindData entry;
    ASSERT_TRUE(find.First(data + "s*", entry));
    EXPECT_EQ(entry.name, "Sub");
    EXPECT_EQ(entry.attributes & RK_FILE_ATTRIBUTE_DIRECTORY, RK_FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(find.Next(entry));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    ASSERT_TRUE(find.First(data + "c.*", entry));
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(entry.attributes, RK_FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(entry.lastWriteTime, 0u);
    ASSERT_TRUE(find.First(data + ".h*", entry));
    EXPECT_TRUE(entry.attributes & RK_FILE_ATTRIBUTE_HIDDEN);

    // The current directory when the pattern has no folder.
    ScopedCwd keep;
    ASSERT_EQ(chdir((dir / "Data").c_str()), 0);
    EXPECT_EQ(FindNames("*.TXT"), (Names{"a.txt", "b.TXT"}));
}

TEST(FileFind, ANamesOnlySearchListsTheSameNamesAndKinds)
{
    RKTestTempDir dir;
    dir.Write("Data/b.TXT", "bb");
    dir.Write("Data/.hidden", "");
    dir.Write("Data/Sub/deep.txt", "x");
    ASSERT_EQ(symlink((dir / "Data/Sub").c_str(), (dir / "Data/link").c_str()), 0);
    const std::string pattern = dir.Path() + "/Data/*.*";
    const struct {
        const char* name;
        uint32_t attributes;
    } expected[] = {
        {".hidden", RK_FILE_ATTRIBUTE_ARCHIVE | RK_FILE_ATTRIBUTE_HIDDEN},
        {"b.TXT", RK_FILE_ATTRIBUTE_ARCHIVE},
        {"link", RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_REPARSE_POINT}, // asked about as usual
        {"Sub", RK_FILE_ATTRIBUTE_DIRECTORY},
    };
    RKSysFileFind full, names;
    names.SetNamesOnly(true);
    RKSysFindData a, b;
    bool more = full.First(pattern, a);
    ASSERT_EQ(names.First(pattern, b), more);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(more);
        EXPECT_EQ(b.name, e.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(b.attributes & e.attributes, e.attributes);
        EXPECT_EQ(a.attributes & e.attributes, e.attributes);
        more = full.Next(a);
        ASSERT_EQ(names.Next(b), more);
    }
    EXPECT_FALSE(more);
}

TEST(FileFind, NothingFoundIsAnErrorNotAnEmptySuccess)
{
    RKTestTempDir dir;
    dir.Write("only.txt", "");
    RKSysFileFind find;
    RKSysFindData data;
    EXPECT_FALSE(find.First(dir / "*.wav", data));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_FALSE(find.First(dir / "missing/*", data));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_FALSE(find.First(dir / "only.txt/*", data));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_FALSE(find.First(dir.Path() + "\\", data));
    EXPECT_FALSE(find.First(std::string_view("*\0.txt", 6), data));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
    EXPECT_FALSE(find.Next(data));
}

TEST(TempFile, TempPathFollowsTmpdir)
{
    RKTestTempDir dir;
    {
        ScopedEnv tmp("TMPDIR", dir.Path().c_str());
        EXPECT_EQ(RKSysGetTempPath(), dir.Path() + "/");
    }
    {
        ScopedEnv tmp("TMPDIR", (dir / "not-there").c_str());
        EXPECT_EQ(RKSysGetTempPath(), "/tmp/");
    }
}

TEST(TempFile, NamesAreMadeWithTheFileAndArePrivate)
{
    RKTestTempDir dir;
    std::string path;
    ASSERT_TRUE(RKSysGetTempFileName(dir.Path(), "PLD", path));
    EXPECT_EQ(path.compare(0, dir.Path().size() + 4, dir.Path() + "/PLD"), 0) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadWhole(path), "");

    // The default folder is the temporary folder.
    {
        ScopedEnv tmp("TMPDIR", dir.Path().c_str());
        std::string other;
        ASSERT_TRUE(RKSysGetTempFileName(nullptr, "RKT", other));
        EXPECT_EQ(other.compare(0, dir.Path().size() + 4, dir.Path() + "/RKT"), 0) << other;
        EXPECT_NE(other, path);
    }

    RKSysFile file;
    std::string open;
    ASSERT_TRUE(RKSysCreateTempFile(dir.Path(), "PLD", file, open));
    uint32_t written = 0;
    ASSERT_TRUE(file.Write("download", 8, &written));
    file.Close();
    EXPECT_EQ(ReadWhole(open), "download");

    std::string folder;
    ASSERT_TRUE(RKSysCreateTempFolder(dir.Path(), "RKT", folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(RKSysIsFolder(folder));

    // A prefix may not lead elsewhere.
    for (const char* prefix : {"../x", "..\\x", "a/b"}) {
        std::string bad = "unchanged";
        EXPECT_FALSE(RKSysGetTempFileName(dir.Path(), prefix, bad)) << prefix;
        EXPECT_EQ(RKSysGetLastError(), EINVAL);
        EXPECT_EQ(bad, "unchanged");
        EXPECT_FALSE(RKSysCreateTempFolder(dir.Path(), prefix, bad)) << prefix;
    }
    EXPECT_FALSE(RKSysGetTempFileName(dir / "missing", "PLD", path));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
}

TEST(TempFile, NamesStayUniqueUnderEightThreads)
{
    RKTestTempDir dir;
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string path;
                if (i % 2 ? RKSysGetTempFileName(dir.Path(), "PLD", path)
                          : RKSysCreateTempFolder(dir.Path(), "PLD", path))
                    made[t].push_back(path);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& list : made) {
        EXPECT_EQ(list.size(), static_cast<size_t>(kEach));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(FindNames(dir / "PLD*").size(), static_cast<size_t>(kThreads * kEach));
}

TEST(Folder, CreatesSingleAndNestedFolders)
{
    RKTestTempDir dir;
    EXPECT_TRUE(RKSysCreateFolder(dir / "One"));
    EXPECT_FALSE(RKSysCreateFolder(dir / "one"));
    EXPECT_EQ(RKSysGetLastError(), EEXIST);

    bool created = false;
    ASSERT_TRUE(RKSysCreateFolders(dir.Path() + "\\ONE\\Two\\\\Three", &created));
    EXPECT_TRUE(created);
    EXPECT_TRUE(RKSysIsFolder(dir / "One/Two/Three"));
    EXPECT_FALSE(PathExists(dir / "ONE"));

    created = false;
    EXPECT_TRUE(RKSysCreateFolders(dir / "one/two/three", &created));
    EXPECT_FALSE(created);
    EXPECT_TRUE(RKSysCreateFolders(dir / "One/Two/Three"));

    dir.Write("One/file", "x");
    EXPECT_FALSE(RKSysCreateFolders(dir / "One/file/Four", &created));
    EXPECT_EQ(RKSysGetLastError(), ENOTDIR);
    EXPECT_EQ(ReadWhole(dir / "One/file"), "x");

    EXPECT_FALSE(RKSysRemoveFolder(dir / "One"));
    EXPECT_EQ(RKSysGetLastError(), ENOTEMPTY);
    EXPECT_TRUE(RKSysRemoveFolder(dir / "one/TWO/three"));
    EXPECT_FALSE(PathExists(dir / "One/Two/Three"));
}

TEST(Folder, RemoveTreeNeverFollowsLinksNorMovesTheCurrentDirectory)
{
    RKTestTempDir outside;
    outside.Write("precious.txt", "keep");
    RKTestTempDir dir;
    dir.Write("Tree/a.txt", "a");
    dir.Write("Tree/.dotfolder/b.txt", "b");
    dir.Write("Tree/Sub/Deeper/c.txt", "c");
    dir.Write("Tree/ro.txt", "ro");
    chmod((dir / "Tree/ro.txt").c_str(), 0444);
    ASSERT_EQ(symlink(outside.Path().c_str(), (dir / "Tree/Sub/to-outside").c_str()), 0);
    ASSERT_EQ(symlink((outside / "precious.txt").c_str(), (dir / "Tree/file-link").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (dir / "TopLink").c_str()), 0);

    ScopedCwd keep;
    ASSERT_EQ(chdir((dir / "Tree/Sub").c_str()), 0);
    std::string before;
    ASSERT_TRUE(RKSysGetCurrentDirectory(before));

    std::vector<std::string> failures;
    auto onFailure = [&](const std::string& path, bool, int) { failures.push_back(path); };
    EXPECT_TRUE(RKSysRemoveTree(dir.Path() + "\\TREE", onFailure));
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(PathExists(dir / "Tree"));
    EXPECT_EQ(ReadWhole(outside / "precious.txt"), "keep");
    char buffer[4096];
    EXPECT_EQ(getcwd(buffer, sizeof buffer), nullptr); // the folder it was in is gone, it did not move
    EXPECT_EQ(errno, ENOENT);

    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    // A link named as the tree is removed itself.
    EXPECT_TRUE(RKSysRemoveTree(dir / "TopLink"));
    EXPECT_FALSE(PathExists(dir / "TopLink"));
    EXPECT_EQ(ReadWhole(outside / "precious.txt"), "keep");

    dir.Write("plain.txt", "p");
    EXPECT_FALSE(RKSysRemoveTree(dir / "plain.txt"));
    EXPECT_EQ(RKSysGetLastError(), ENOTDIR);
    EXPECT_TRUE(PathExists(dir / "plain.txt"));
    EXPECT_FALSE(RKSysRemoveTree(dir / "missing"));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
}

TEST(Folder, RemoveTreeReportsWhatStaysAndRemovesTheRest)
{
    RKTestTempDir dir;
    dir.Write("Tree/Locked/inside.txt", "stays");
    dir.Write("Tree/free.txt", "goes");
    // Permissions do not stop the superuser: then the removal runs in a
    // child that has become an ordinary user owning the tree.
    const bool root = geteuid() == 0;
    if (root) {
        for (const char* p : {"", "/Tree", "/Tree/Locked", "/Tree/Locked/inside.txt", "/Tree/free.txt"})
            ASSERT_EQ(chown((dir.Path() + p).c_str(), 65534, 65534), 0) << p;
    }
    ASSERT_EQ(chmod((dir / "Tree/Locked").c_str(), 0500), 0);
    auto body = [&]() -> bool {
        std::vector<std::string> failures;
        bool removed = RKSysRemoveTree(dir / "Tree", [&](const std::string& p, bool, int) { failures.push_back(p); });
        return !removed && failures == std::vector<std::string>{dir / "Tree/Locked/inside.txt"} &&
               !PathExists(dir / "Tree/free.txt") && PathExists(dir / "Tree/Locked/inside.txt");
    };
    if (!root) {
        EXPECT_TRUE(body());
    } else {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0 || access(dir.Path().c_str(), W_OK | X_OK) != 0)
                _exit(77);
            _exit(body() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "no ordinary user can reach the temporary folder";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(PathExists(dir / "Tree/Locked/inside.txt"));
    EXPECT_FALSE(PathExists(dir / "Tree/free.txt"));
    chmod((dir / "Tree/Locked").c_str(), 0700);
}

TEST(Folder, CurrentDirectoryGetAndSet)
{
    RKTestTempDir dir;
    dir.Write("Work/Here/x.txt", "");
    ScopedCwd keep;
    ASSERT_TRUE(RKSysSetCurrentDirectory(dir.Path() + "\\work\\HERE"));
    std::string cwd;
    ASSERT_TRUE(RKSysGetCurrentDirectory(cwd));
    EXPECT_EQ(cwd, dir / "Work/Here");
    ASSERT_TRUE(RKSysSetCurrentDirectory(".."));
    ASSERT_TRUE(RKSysGetCurrentDirectory(cwd));
    EXPECT_EQ(cwd, dir / "Work");
    EXPECT_FALSE(RKSysSetCurrentDirectory(dir / "missing"));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    ASSERT_TRUE(RKSysGetCurrentDirectory(cwd));
    EXPECT_EQ(cwd, dir / "Work");
}
