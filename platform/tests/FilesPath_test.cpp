#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "platform/RKSysDrive.h"
#include "platform/RKSysError.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// "C:\..." form of a native absolute path.
std::string ToWindows(const std::string& native)
{
    std::string out = "C:" + native;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

std::string Resolved(const std::string& windows)
{
    std::string native;
    EXPECT_TRUE(RKSysResolvePath(windows.c_str(), native)) << windows << " error " << RKSysGetLastError();
    return native;
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("Pub/Data/Image.PNG", "png");
        dir.Write("Pub/Sounds/Intro.wav", "wav");
        dir.Write("Pub/Caf\xC3\xA9.txt", "utf-8 name");
    }
    RKTestTempDir dir;
};

} // namespace

TEST_F(PathTest, FindsEachExistingComponentIgnoringCase)
{
    const std::string root = dir.Path();
    std::string expected = root + "/Pub/Data/Image.PNG";
    EXPECT_EQ(Resolved(ToWindows(root) + "\\PUB\\data\\image.png"), expected);
    EXPECT_EQ(Resolved(Upper(ToWindows(root)) + "\\pub\\DATA\\iMaGe.PnG"), expected);
    EXPECT_EQ(Resolved(root + "/pub\\data/IMAGE.png"), expected);
    // "." and ".." apply to the text, doubled separators count once.
    EXPECT_EQ(Resolved(ToWindows(root) + "\\pub\\.\\sounds\\..\\\\Data\\\\image.png"), expected);
    // Components that do not exist yet keep the name given, after the real names.
    EXPECT_EQ(Resolved(ToWindows(root) + "\\pub\\NewDir\\New File.TXT"), root + "/Pub/NewDir/New File.TXT");
    // A trailing separator is dropped.
    EXPECT_EQ(Resolved(ToWindows(root) + "\\PUB\\DATA\\"), root + "/Pub/Data");
}

TEST_F(PathTest, PrefersTheExactNameAndChoosesStablyAmongCaseTwins)
{
    dir.Write("Twins/a.txt", "lower");
    dir.Write("Twins/A.TXT", "upper");
    const std::string twins = dir.Path() + "/Twins/";
    EXPECT_EQ(Resolved(twins + "a.txt"), twins + "a.txt");
    EXPECT_EQ(Resolved(twins + "A.TXT"), twins + "A.TXT");
    EXPECT_EQ(Resolved(twins + "a.Txt"), twins + "A.TXT");
    EXPECT_EQ(Resolved(twins + "A.txT"), twins + "A.TXT");
}

TEST_F(PathTest, AnsiNamesMeetUtf8NamesOnDisk)
{
    const std::string root = dir.Path();
    // "CAFÉ.TXT" in code page 1252 finds "Café.txt" written in UTF-8.
    EXPECT_EQ(Resolved(root + "\\pub\\CAF\xC9.TXT"), root + "/Pub/Caf\xC3\xA9.txt");
    // A new ANSI name becomes UTF-8 on the disk.
    EXPECT_EQ(Resolved(root + "\\pub\\\xE9t\xE9.txt"), root + "/Pub/\xC3\xA9t\xC3\xA9.txt");
    // A native UTF-8 path handed over as it is still finds its file.
    EXPECT_EQ(Resolved(root + "/Pub/Caf\xC3\xA9.txt"), root + "/Pub/Caf\xC3\xA9.txt");

    // A name the code page cannot hold comes back to the same folder.
    dir.Write("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/x.txt", "cyrillic");
    std::string ansi = RKSysNativeToAnsi(root + "/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/x.txt");
    EXPECT_EQ(ansi, root + "/" + std::string(4, '?') + "/x.txt");
    EXPECT_EQ(Resolved(ansi), root + "/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/x.txt");
}

TEST_F(PathTest, RelativePathsStayRelativeToTheCurrentDirectory)
{
    ScopedCwd keep;
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_EQ(Resolved("pub\\DATA\\image.png"), "Pub/Data/Image.PNG");
    EXPECT_EQ(Resolved(".\\PUB\\sounds"), "Pub/Sounds");
    EXPECT_EQ(Resolved("C:pub"), "Pub");
    EXPECT_EQ(Resolved("pub\\.."), ".");
    ASSERT_EQ(chdir("Pub/Data"), 0);
    EXPECT_EQ(Resolved("..\\SOUNDS\\intro.WAV"), "../Sounds/Intro.wav");

    std::string full;
    ASSERT_TRUE(RKSysGetFullPathName("..\\sounds\\INTRO.wav", full));
    EXPECT_EQ(full, dir.Path() + "/Pub/Sounds/Intro.wav");
}

TEST_F(PathTest, DriveLettersNameTheirFolders)
{
    const std::string root = dir.Path();
    EXPECT_EQ(Resolved("C:\\"), "/");
    EXPECT_EQ(Resolved("c:/"), "/");
    EXPECT_EQ(Resolved("\\"), "/");

    ASSERT_TRUE(RKSysSetDriveFolder('q', (root + "/Pub").c_str()));
    EXPECT_EQ(Resolved("Q:\\data\\IMAGE.png"), root + "/Pub/Data/Image.PNG");
    EXPECT_EQ(Resolved("q:\\..\\..\\Sounds"), root + "/Pub/Sounds"); // ".." stops at the drive's root
    ASSERT_TRUE(RKSysSetDriveFolder('Q', nullptr));

    {
        ScopedEnv drive("RK_DRIVE_R", (root + "/Pub/Sounds").c_str());
        EXPECT_EQ(Resolved("r:\\intro.wav"), root + "/Pub/Sounds/Intro.wav");
    }
    ScopedEnv noMedia("RK_MOUNTS_FILE", "/nonexistent/mounts");
    std::string native = "unchanged";
    EXPECT_FALSE(RKSysResolvePath("R:\\intro.wav", native));
    EXPECT_EQ(RKSysGetLastError(), ENOENT);
    EXPECT_EQ(native, "unchanged");
}

TEST(Path, BadInputGetsAClearError)
{
    std::string longName(NAME_MAX + 1, 'n');
    std::string longPath;
    while (longPath.size() < PATH_MAX)
        longPath += "\\" + std::string(200, 'p');
    const std::string withNul("C:\\data\\a.txt\0.exe", 18);

    struct Case {
        const char* what;
        std::optional<std::string> path; // none: a null pointer
        int error;
    };
    const Case cases[] = {
        {"no path", std::nullopt, EINVAL},
        {"NUL inside", withNul, EINVAL},
        {"empty", std::string(), ENOENT},
        {"name over NAME_MAX", "C:\\tmp\\" + longName, ENAMETOOLONG},
        {"path over PATH_MAX", longPath, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        std::string native = "unchanged";
        RKSysSetLastError(0);
        RKSysPathArg arg = c.path ? RKSysPathArg(*c.path) : RKSysPathArg(static_cast<const char*>(nullptr));
        EXPECT_FALSE(RKSysResolvePath(arg, native)) << c.what;
        EXPECT_EQ(RKSysGetLastError(), c.error) << c.what;
        EXPECT_EQ(native, "unchanged") << c.what;
    }
    std::string native;
    EXPECT_FALSE(RKSysResolvePath(static_cast<const char*>(nullptr), native));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
    // A name of exactly NAME_MAX bytes is fine.
    EXPECT_TRUE(RKSysResolvePath("C:\\tmp\\" + std::string(NAME_MAX, 'n'), native));
}

TEST_F(PathTest, UnderARootRefusesToClimbOut)
{
    const std::string root = dir.Path() + "/Pub";
    dir.Write("PubSibling/secret.txt", "secret");
    struct Case {
        std::string path;
        std::string expected; // empty: refused with EACCES
    };
    const Case cases[] = {
        {"data\\image.png", root + "/Data/Image.PNG"},
        {"SOUNDS\\..\\Data\\IMAGE.PNG", root + "/Data/Image.PNG"},
        {".\\new\\file.txt", root + "/new/file.txt"},
        {"", root},
        {"..\\PubSibling\\secret.txt", ""},
        {"data\\..\\..\\Pub\\Data", ""},
        {"data\\..\\..\\..\\etc\\passwd", ""},
        {ToWindows(root) + "\\Data", root + "/Data"},
        {ToWindows(root) + "\\..\\PubSibling\\secret.txt", ""},
        {ToWindows(dir.Path()) + "\\PubSibling\\secret.txt", ""}, // shares the root's name as a prefix
        {"C:\\etc\\passwd", ""},
        {"\\etc\\passwd", ""},
    };
    for (const Case& c : cases) {
        std::string native = "unchanged";
        bool ok = c.path.empty() ? RKSysResolvePathUnder(root, ".", native)
                                 : RKSysResolvePathUnder(root, c.path, native);
        if (c.expected.empty()) {
            EXPECT_FALSE(ok) << c.path << " gave " << native;
            EXPECT_EQ(RKSysGetLastError(), EACCES) << c.path;
            EXPECT_EQ(native, "unchanged") << c.path;
        } else {
            EXPECT_TRUE(ok) << c.path;
            EXPECT_EQ(native, c.expected) << c.path;
        }
    }
    // The root itself may be given the Windows way and in another case.
    std::string native;
    ASSERT_TRUE(RKSysResolvePathUnder(Upper(ToWindows(root)), "data", native));
    EXPECT_EQ(native, root + "/Data");
    EXPECT_FALSE(RKSysResolvePathUnder(root, std::string_view("a\0b", 3), native));
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
}

// Opening and asking about a path first try it as written; what they find must
// be what the lookup finds, whether the name is exact, differs in case, has a
// case twin, is missing or is a link to nothing.
TEST_F(PathTest, OpensAndFileInfoFindWhatTheLookupFinds)
{
    dir.Write("Twins/a.txt", "lower");
    dir.Write("Twins/A.TXT", "upper");
    const std::string root = dir.Path();
    ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/Pub/dangling").c_str()), 0);
    const std::string paths[] = {
        root + "/Pub/Data/Image.PNG",    ToWindows(root) + "\\PUB\\data\\image.png",
        root + "/Twins/a.txt",           root + "/Twins/A.TXT",
        root + "/Twins/a.Txt",           root + "\\pub\\CAF\xC9.TXT",
        root + "/Pub/Caf\xC3\xA9.txt",   root + "/Pub/missing.txt",
        root + "/Pub/dangling",          root + "/PUB/Dangling",
        root + "/Pub/Data",              root + "/Pub/Data/Image.PNG/below",
        root + "/Nothing/at/all.txt",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string native;
        ASSERT_TRUE(RKSysResolvePath(path, native));
        RKSysFileInfo expected;
        bool infoExpected = RKSysGetNativeFileInfo(native.c_str(), expected);
        uint32_t infoError = RKSysGetLastError();
        RKSysFileInfo info;
        ASSERT_EQ(RKSysGetFileInfo(path, info), infoExpected);
        if (infoExpected) {
            EXPECT_EQ(info.attributes, expected.attributes);
            EXPECT_EQ(info.size, expected.size);
            EXPECT_EQ(info.lastWriteTime, expected.lastWriteTime);
        } else {
            EXPECT_EQ(RKSysGetLastError(), infoError);
        }

        RKSysFile byNative, byPath;
        bool opened = byNative.Create(native, RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING);
        uint32_t openError = RKSysGetLastError();
        byNative.Close();
        ASSERT_EQ(byPath.Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING), opened);
        if (opened)
            EXPECT_EQ(byPath.GetNativePath(), native);
        else
            EXPECT_EQ(RKSysGetLastError(), openError);
    }
}

// The one-pass exact path answers as the route of parts for seeded paths of
// separators, dots, drive letters, long and non-ASCII parts and NULs.
TEST(Path, ExactPathInOnePassMatchesTheRouteOfParts)
{
    ASSERT_TRUE(RKSysSetDriveFolder('q', "/tmp"));
    const std::string fragments[] = {"\\", "/", ".", "..", "a", "Bc", "C:", "q:", "z:", ":", "\\\\?\\",
                                  "\xE9t\xE9", std::string(1, '\0'), std::string(NAME_MAX, 'n'), "x.txt"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string path;
        const uint32_t count = next() % 9;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string& fragment = fragments[next() % std::size(fragments)];
            // Long parts rarely, and sometimes enough of them to pass PATH_MAX.
            if (fragment.size() == NAME_MAX && next() % 4 != 0)
                continue;
            path += fragment;
            if (fragment.size() == NAME_MAX && next() % 2)
                path += "n";
        }
        if (next() % 50 == 0)
            while (path.size() < PATH_MAX)
                path += "\\" + std::string(200, 'p');
        std::string quick = "unset", parts = "unset";
        const bool a = RKSysExactPath(path, quick), b = RKSysExactPathByParts(path, parts);
        ASSERT_EQ(a, b) << round << ": " << path;
        if (a)
            ASSERT_EQ(quick, parts) << round << ": " << path;
    }
    ASSERT_TRUE(RKSysSetDriveFolder('Q', nullptr));
}
