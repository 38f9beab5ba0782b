#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysCDDisc.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKImageFile.h"
#include "rklib2/RKFile2/RKInternetFile.h"
#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestWritePublication.h"

namespace FileManagerTests {

std::string ReadAllBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Open descriptors and the entries of a folder, to show that nothing is left
// behind.
size_t CountEntries(const std::string& folder)
{
    size_t n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

size_t OpenDescriptors()
{
    return CountEntries("/proc/self/fd");
}

bool IsInside(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find("/..", folder.size()) == std::string::npos;
}

PLXResourceIdentifier Resource(int32_t number, int32_t part = 0, const char* description = nullptr,
                               uint32_t type = PLXResourceType::File)
{
    PLXResourceIdentifier id;
    id.SetResource(number, part, description);
    id.SetType(type);
    return id;
}

// A publication with internal resources in the main file and in part 1,
// reached through the application's pool as the player reaches it.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = RKTestWritePublication(dir,
                                      "container plain version 0x5000100\n"
                                      "resource 7 chars \"hello world\"\n"
                                      "resource 8 zeros 70000 chars \"tail\"\n"
                                      "resource 9 chars \"x\"\n"
                                      "part 1\n"
                                      "  resource 12 chars \"in the part\"\n");
        ASSERT_FALSE(path.empty());
        PLXResourceIdentifier pub;
        pub.SetFileName(path.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(pub, &files);
        app.SetCompiledFile(pool.get());
        app.SetFileManager(&files);
    }
    void TearDown() override { app.SetCompiledFile(nullptr); }

    RKTestTempDir dir;
    std::string path;
    PLXTestApp app;
    PLXFileManager files;
    std::unique_ptr<PLXCompiledFilePool> pool;
};

} // namespace FileManagerTests

using namespace FileManagerTests;

TEST_F(FileManagerTest, ExtractsOnceIntoThePlayerFolderAndDeletesAtTheEnd)
{
    const std::string player = PLXTempFileName::GetPlayerFolder();
    ASSERT_FALSE(player.empty());
    struct Case {
        PLXResourceIdentifier id;
        std::string bytes;
        std::string ending;
    } cases[] = {
        {Resource(7, 0, nullptr, PLXResourceType::Text), "hello world", ".txt"},
        {Resource(7, 0, ".dat"), "hello world", ".dat"},
        {Resource(8, 0, "bin"), std::string(70000, '\0') + "tail", ".bin"},
        {Resource(12, 1, nullptr, PLXResourceType::Wave), "in the part", ".wav"},
        {Resource(9, 0, "e"), "x", ".e"},
    };
    PLXFileManager manager;
    for (const Case& c : cases) {
        RKString first, second;
        ASSERT_TRUE(manager.ExtractResource(c.id, first)) << c.ending;
        std::string p = first.GetText();
        EXPECT_EQ(ReadAllBytes(p), c.bytes) << c.ending;
        EXPECT_TRUE(IsInside(p, player)) << p;
        EXPECT_EQ(p.substr(p.size() - c.ending.size()), c.ending);
        EXPECT_NE(p.find(PLXFileManager::kResourcePrefix), std::string::npos);
        // The second ask answers from the cache: same path, no new copy.
        std::remove(p.c_str());
        ASSERT_TRUE(manager.ResolvePath(c.id, second));
        EXPECT_STREQ(first.GetText(), second.GetText());
        EXPECT_FALSE(FileExists(p));
    }
    // Missing records and part files give false and leave neither a file
    // nor an open descriptor; a copy leaves no descriptor either.
    const size_t descriptors = OpenDescriptors(), entries = CountEntries(player);
    RKString out;
    EXPECT_FALSE(manager.ExtractResource(Resource(99), out));
    EXPECT_FALSE(manager.ExtractResource(Resource(7, 5), out));
    EXPECT_EQ(CountEntries(player), entries);
    {
        PLXFileManager other;
        ASSERT_TRUE(other.ExtractResource(Resource(8, 0, "bin"), out));
        EXPECT_EQ(ReadAllBytes(out.GetText()), std::string(70000, '\0') + "tail");
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // What a manager extracted goes with it.
    std::string made;
    {
        PLXFileManager other;
        RKString p;
        ASSERT_TRUE(other.ExtractResource(Resource(7), p));
        made = p.GetText();
        EXPECT_TRUE(FileExists(made));
    }
    EXPECT_FALSE(FileExists(made));
}

TEST_F(FileManagerTest, NamedExtractionKeepsOnlyTheLastPartOfTheName)
{
    PLXFileManager manager;
    struct Case {
        int32_t number;
        const char* name;
        const char* expected; // file name inside the private folder, null: refused
    } cases[] = {
        {7, "readme.txt", "readme.txt"},
        {8, "..\\..\\..\\evil.exe", "evil.exe"},
        {9, "/etc/passwd", "passwd"},
        {12, "C:setup.ini", "setup.ini"},
        {7, "..", nullptr},
        {7, "sub/", nullptr},
        {7, ".profile", "_profile"},
    };
    for (const Case& c : cases) {
        PLXResourceIdentifier id = Resource(c.number, c.number == 12 ? 1 : 0, c.name); // distinct identifiers
        RKString out;
        bool ok = manager.ExtractResourceAs(id, out, c.name);
        EXPECT_EQ(ok, c.expected != nullptr) << c.name;
        if (!ok)
            continue;
        std::string folder = manager.GetPrivateFolder();
        EXPECT_EQ(std::string(out.GetText()), folder + "/" + c.expected) << c.name;
        EXPECT_TRUE(IsInside(out.GetText(), PLXTempFileName::GetPlayerFolder()));
        EXPECT_TRUE(FileExists(out.GetText()));
    }
    EXPECT_FALSE(FileExists(dir / "evil.exe"));
}

TEST(FileManager, ResolvesNamesAgainstThePublicationFolder)
{
    PLXFileManager manager;
    manager.SetPublicationFolder("/data/pubs/");
    struct Case {
        const char* name;
        int32_t part;
        const char* expected;
    } cases[] = {
        {"media/intro.wav", -2, "/data/pubs/media/intro.wav"},
        {"/abs/file.txt", -1, "/abs/file.txt"},
        {"file:///abs/file.txt", -1, "/abs/file.txt"},
        {"http://example.com/a%20b.png", -1, "http://example.com/a%20b.png"},
        {"file:///C:/pubs/a.txt", -1, "C:\\pubs\\a.txt"},
        {"ftp://example.com/x.bin", -1, "ftp://example.com/x.bin"},
    };
    for (const Case& c : cases) {
        PLXResourceIdentifier id;
        id.SetFileName(c.name, c.part);
        RKString out;
        ASSERT_TRUE(manager.ResolvePath(id, out));
        EXPECT_STREQ(out.GetText(), c.expected) << c.name;
    }
}

// Names asked again, in a seeded order, with the publication folder moving
// and more names than are remembered in between, resolve and open as a
// manager asked for the first time resolves and opens them.
TEST(FileManager, NamesAskedAgainResolveAsWhenFirstAsked)
{
    const char* names[] = {"media/intro.wav", "a%20b.txt", "/abs/file.txt", "file:///abs/x%41.txt",
                           "file:///C:/pubs/a.txt", "sub\\back.txt", "host.exe", "Saver.SCR", "../up.bin",
                           "http://example.com/a%20b.png", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"};
    const char* folders[] = {"/data/pubs/", "/other/place/"};
    PLXFileManager kept;
    uint32_t seed = 7;
    for (int round = 0; round < 400; ++round) {
        seed = seed * 1103515245u + 12345u;
        const char* folder = folders[(seed >> 20) % 7 == 0 ? 1 : 0];
        const char* name = names[(seed >> 16) % std::size(names)];
        const int32_t part = (seed >> 8) % 2 ? -2 : -1;
        kept.SetPublicationFolder(folder);
        PLXFileManager fresh;
        fresh.SetPublicationFolder(folder);
        PLXResourceIdentifier id;
        id.SetFileName(name, part);
        RKString a, b;
        ASSERT_TRUE(kept.ResolvePath(id, a));
        ASSERT_TRUE(fresh.ResolvePath(id, b));
        ASSERT_STREQ(a.GetText(), b.GetText()) << round << ": " << name;
        if (std::string(name).rfind("http", 0) == 0)
            continue;
        RKInterfacePtr<IRKFile> f, g;
        f.Attach(kept.OpenFile(id));
        g.Attach(fresh.OpenFile(id));
        ASSERT_TRUE(f.IsValid() && g.IsValid()) << name;
        IRKFile& fo = *f.Get();
        IRKFile& go = *g.Get();
        ASSERT_EQ(typeid(fo), typeid(go)) << name;
        RKInterfacePtr<IRKFileExternal> fe, ge;
        ASSERT_TRUE(f.QueryInto(IID_IRKFileExternal, fe) && g.QueryInto(IID_IRKFileExternal, ge));
        RKString pf, pg;
        fe->GetPath(pf);
        ge->GetPath(pg);
        ASSERT_STREQ(pf.GetText(), pg.GetText()) << round << ": " << name;
    }
}

TEST(FileManager, PercentDecode)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%20b", "a b"},       {"%41%4a%4A", "AJJ"}, {"100%", "100%"}, {"x%4", "x%4"},
        {"%4z", "@"},           {"%00rest", "%00rest"}, {"%zz", "%zz"}, {"", ""},
        {"%25%32%30", "%20"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PLXFileManager::PercentDecode(c.in).GetText(), c.out) << c.in;
}

TEST(FileManager, OpensLocalEmbeddedAndInternetFiles)
{
    RKTestTempDir dir;
    dir.Write("my file.txt", "spaced");
    PLXFileManager manager;
    PLXTestApp app;
    app.SetFileManager(&manager);

    auto open = [&](const std::string& name) {
        PLXResourceIdentifier id;
        id.SetFileName(name.c_str(), -1);
        RKInterfacePtr<IRKFile> f;
        f.Attach(manager.OpenFile(id));
        return f;
    };
    // A local "%20" names the file with a space.
    {
        RKInterfacePtr<IRKFile> f = open(dir / "my%20file.txt");
        ASSERT_TRUE(f.IsValid());
        ASSERT_TRUE(f->Open(RK_OPEN_READ));
        EXPECT_EQ(f->GetSize(), 6u);
        f->Close();
    }
    // Image files open decoded: their bytes are the packed bitmap.
    {
        std::string bmp(14 + 40 + 8 + 4, '\0');
        bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 14 + 40 + 8, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1,
        bmp[28] = 1;
        dir.Write("dot.BMP", bmp);
        PLXResourceIdentifier id;
        id.SetFileName((dir / "dot.BMP").c_str(), -1);
        EXPECT_TRUE(id.GetType().Is(PLXResourceType::Bitmap));
        RKInterfacePtr<IRKFile> f;
        f.Attach(manager.OpenFile(id));
        ASSERT_TRUE(f.IsValid());
        EXPECT_NE(dynamic_cast<RKImageFile*>(f.Get()), nullptr);
        EXPECT_EQ(f->GetSize(), 40u + 8u + 4u);
    }
    // Program and screen-saver hosts open as embedded files in any letter case.
    for (const char* name : {"host.exe", "Host.EXE", "saver.Scr"}) {
        RKInterfacePtr<IRKFile> f = open(dir / name);
        ASSERT_TRUE(f.IsValid());
        EXPECT_NE(dynamic_cast<RKEmbeddedFile*>(f.Get()), nullptr) << name;
    }
    for (const char* name : {"host.exe.bak", "host.exe1", "plain.txt"}) {
        RKInterfacePtr<IRKFile> f = open(dir / name);
        ASSERT_TRUE(f.IsValid());
        EXPECT_EQ(dynamic_cast<RKEmbeddedFile*>(f.Get()), nullptr) << name;
        EXPECT_EQ(dynamic_cast<RKInternetFile*>(f.Get()), nullptr) << name;
    }
    // A URL goes to the server as written, never decoded; a second open of
    // the same URL shares the download.
    RKTestHttpServer server;
    RKTestHttpServer::Response r;
    r.body = "over the wire";
    server.Serve("/a%20b.txt", r);
    {
        RKInterfacePtr<IRKFile> f = open(server.Url("/a%20b.txt"));
        ASSERT_TRUE(f.IsValid());
        ASSERT_NE(dynamic_cast<RKInternetFile*>(f.Get()), nullptr);
        ASSERT_TRUE(f->Open(RK_OPEN_READ));
        RKInterfacePtr<IRKFile> again = open(server.Url("/a%20b.txt"));
        EXPECT_EQ(again.Get(), f.Get());
        f->Close();
    }
    EXPECT_EQ(server.RequestCount("/a%20b.txt"), 1);
    EXPECT_EQ(server.RequestCount("/a b.txt"), 0);
}

TEST(FileManager, FindsTheFirstCdDrive)
{
    RKTestTempDir dir;
    dir.Write("cd", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/STICK vfat rw 0 0\n"
                    "/dev/sr0 /media/u/DISC iso9660 ro 0 0\n/dev/sr1 /media/u/DISC2 udf ro 0 0\n");
    dir.Write("none", "/dev/sda1 / ext4 rw 0 0\n");
    const char* old = std::getenv("RK_MOUNTS_FILE");
    std::string saved = old ? old : "";
    setenv("RK_MOUNTS_FILE", (dir / "cd").c_str(), 1);
    {
        PLXFileManager m;
        EXPECT_STREQ(m.GetCDDrive().GetText(), "E:");
    }
    setenv("RK_MOUNTS_FILE", (dir / "none").c_str(), 1);
    {
        PLXFileManager m;
        EXPECT_TRUE(m.GetCDDrive().IsEmpty());
    }
    if (old)
        setenv("RK_MOUNTS_FILE", saved.c_str(), 1);
    else
        unsetenv("RK_MOUNTS_FILE");
}

// A publication named from the current folder, through a link: its "CD"
// folder is found by the disc look-up made after the current folder changed.
TEST(FileManager, ThePublicationsCdFolderOutlivesAChangeOfTheCurrentFolder)
{
    RKTestTempDir dir;
    ASSERT_EQ(mkdir((dir / "pub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "pub/CD").c_str(), 0755), 0);
    ASSERT_TRUE(RKSysWriteWaveFile(dir / "pub/CD/track01.wav", std::vector<int16_t>(4410 * 2, 8000)));
    ASSERT_EQ(symlink("pub", (dir / "link").c_str()), 0);
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"RK_CD_DEVICE", "RK_CD_TRACKS"})
        if (const char* value = std::getenv(name)) {
            saved.emplace_back(name, value);
            unsetenv(name);
        }
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    {
        PLXFileManager manager;
        manager.SetPublicationFolder("link");
        ASSERT_EQ(chdir("/"), 0);
        EXPECT_TRUE(RKSysFindCDAudioDisc()) << "the tracks of " << dir.Path() << "/pub/CD";
    }
    EXPECT_EQ(chdir(before), 0);
    std::free(before);
    RKSysSetCDTracksHome("");
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
}

TEST(TempFileName, UniqueHeldAndDeleted)
{
    std::string a, b, kept;
    {
        PLXTempFileName x(nullptr, "TTF"), y("ABC");
        PLXTempFileName z("K/..", "e/x");
        ASSERT_TRUE(x.IsValid() && y.IsValid() && z.IsValid());
        a = x.GetPath();
        b = y.GetPath();
        kept = z.GetPath();
        z.Keep();
        EXPECT_NE(a, b);
        EXPECT_EQ(a.substr(a.size() - 4), ".TTF");
        EXPECT_NE(a.find("/RKT"), std::string::npos);
        EXPECT_EQ(b.substr(b.size() - 4), ".tmp");
        // The name is held by an empty file of the owner's only.
        struct stat st;
        ASSERT_EQ(stat(a.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(IsInside(kept, PLXTempFileName::GetPlayerFolder())) << kept;
        // Its descriptor writes to it, once handed over.
        const int fd = y.TakeDescriptor();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(y.TakeDescriptor(), -1);
        EXPECT_EQ(write(fd, "abc", 3), 3);
        close(fd);
        EXPECT_EQ(ReadAllBytes(b), "abc");
        EXPECT_EQ(kept.find('/', std::string(PLXTempFileName::GetPlayerFolder()).size() + 1), std::string::npos);
    }
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    EXPECT_TRUE(FileExists(kept));
    std::remove(kept.c_str());
}
