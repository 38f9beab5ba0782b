#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "PLXCommon/Actions/PLXPublicationUpdateAction.h"
#include "PLXCommon/Player/PLXPublicationUpdate.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysShell.h"
#include "testsupport/RKTestTempDir.h"

namespace PublicationUpdateTest {

std::string UpdBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void UpdSetWritten(const std::string& path, time_t when)
{
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

time_t UpdWritten(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

std::vector<std::string> UpdDotFiles(const std::string& folder)
{
    std::vector<std::string> found;
    const std::string names = RKTestCommandOutput("ls -A '" + folder + "'");
    for (size_t at = 0; at < names.size();) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos)
            end = names.size();
        if (names[at] == '.')
            found.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    return found;
}

using UpdEntry = std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)>;

UpdEntry UpdOwned(PLXActionListEntry* e)
{
    return UpdEntry(e, [](PLXActionListEntry* p) { p->Release(); });
}

// A source folder beside an installed one, with files of every kind an
// update meets.
struct UpdFolders {
    UpdFolders()
    {
        const time_t old = 1000000000, recent = 1100000000;
        for (const char* name : {"new.dat", "old.dat", "same.dat", "missing.dat", "blocked.dat", ".hidden", "ro.dat"})
            dir.Write(std::string("src/") + name, std::string("new ") + name);
        for (const char* name : {"new.dat", "old.dat", "same.dat", ".hidden"})
            dir.Write(std::string("pub/") + name, std::string("installed ") + name);
        dir.Write("pub/blocked.dat/inside", "a folder where the file would go");
        dir.Write("src/sub/x", "a folder");
        for (const char* name : {"new.dat", "same.dat", "missing.dat", "blocked.dat", "ro.dat", ".hidden"})
            UpdSetWritten(dir / ("src/" + std::string(name)), recent);
        UpdSetWritten(dir / "src/old.dat", old);
        UpdSetWritten(dir / "pub/new.dat", old);
        UpdSetWritten(dir / "pub/old.dat", recent);
        UpdSetWritten(dir / "pub/same.dat", recent);
        chmod((dir / "src/ro.dat").c_str(), 0444);
        symlink((dir / "src/new.dat").c_str(), (dir / "src/link.dat").c_str());
        mkfifo((dir / "src/pipe.dat").c_str(), 0600);
        source = dir / "src/";
        installed = dir / "pub/";
    }
    RKTestTempDir dir;
    std::string source, installed;
};

} // namespace PublicationUpdateTest

using PublicationUpdateTest::UpdBytes;
using PublicationUpdateTest::UpdDotFiles;
using PublicationUpdateTest::UpdEntry;
using PublicationUpdateTest::UpdFolders;
using PublicationUpdateTest::UpdOwned;
using PublicationUpdateTest::UpdWritten;

TEST(PublicationUpdateRecord, FieldsInOrderEachMissingOneKeptAtItsDefault)
{
    const struct {
        const char* record;
        uint32_t mode;
        const char* source;
    } cases[] = {
        {"mode 1 source \"D:\\\\Updates\\\\<edition>\\\\\"", 1, "D:\\Updates\\<edition>\\"},
        {"mode 0 source \"/media/disc/\"", 0, "/media/disc/"},
        {"mode 1 end", 1, ""},
        {"end", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        PLXWrittenFolder folder(0x5000110, std::string("  pubupdate 3/126/0 ") + c.record + "\n");
        PLXPublicationUpdateAction a;
        a.SetSource("left over");
        a.Read(folder.File());
        EXPECT_EQ(a.GetMode(), c.mode);
        EXPECT_STREQ(a.GetSource().GetText(), c.source);
        UpdEntry copy = UpdOwned(a.Clone());
        EXPECT_TRUE(a.Equals(copy.get()));
    }
    PLXPublicationUpdateAction a, b;
    a.SetSource("/x/");
    b.SetSource("/x/");
    EXPECT_TRUE(a.Equals(&b));
    b.SetMode(1);
    EXPECT_FALSE(a.Equals(&b));
    b.SetMode(0);
    b.SetSource("/y/");
    EXPECT_FALSE(a.Equals(&b));
    // Without a host the action is busy and touches nothing.
    EXPECT_EQ(a.Execute(nullptr, 0), 2);
}

TEST(PublicationUpdateFiles, OnlyPlainFilesNewerThanTheirInstalledCopyAreKept)
{
    UpdFolders f;
    const std::vector<std::string> listed = PLXPublicationUpdate::ListCandidates(f.source);
    EXPECT_EQ(listed, (std::vector<std::string>{"blocked.dat", "missing.dat", "new.dat", "old.dat", "same.dat"}));
    const struct {
        const char* name;
        bool copied;
    } cases[] = {
        {"new.dat", true},      // installed earlier
        {"old.dat", false},     // installed later
        {"same.dat", false},    // installed at the same time
        {"missing.dat", true},  // not installed
        {"blocked.dat", true},  // cannot be opened for reading
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLXPublicationUpdate::NeedsCopy(f.source + c.name, f.installed + c.name), c.copied) << c.name;
    EXPECT_TRUE(PLXPublicationUpdate::ListCandidates(f.dir / "nowhere/").empty());
    EXPECT_TRUE(PLXPublicationUpdate::ListCandidates("").empty());
}

TEST(PublicationUpdateFiles, CopiesKeepTheirTimeAndAFailureLeavesTheInstalledFileWhole)
{
    UpdFolders f;
    size_t copied = 0;
    const std::vector<std::string> failed = PLXPublicationUpdate::CopyInto(
        {f.source + "new.dat", f.source + "missing.dat", f.source + "blocked.dat", f.source + "pipe.dat"},
        f.installed, copied);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(failed, (std::vector<std::string>{f.source + "blocked.dat", f.source + "pipe.dat"}));
    EXPECT_EQ(UpdBytes(f.installed + "new.dat"), "new new.dat");
    EXPECT_EQ(UpdBytes(f.installed + "missing.dat"), "new missing.dat");
    EXPECT_EQ(UpdWritten(f.installed + "new.dat"), UpdWritten(f.source + "new.dat"));
    EXPECT_EQ(UpdBytes(f.installed + "blocked.dat/inside"), "a folder where the file would go");
    // The temporary names are gone; only the installed hidden file is left.
    EXPECT_EQ(UpdDotFiles(f.installed), (std::vector<std::string>{".hidden"}));
    // Copied now, the file is no longer newer than its installed copy.
    EXPECT_FALSE(PLXPublicationUpdate::NeedsCopy(f.source + "new.dat", f.installed + "new.dat"));
}

TEST(PublicationUpdateFiles, ThePlayersOwnProgramIsKnownByItsFileNotItsName)
{
    char own[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", own, sizeof own - 1), 0);
    EXPECT_TRUE(RKSysIsOwnProgram(own));
    RKTestTempDir dir;
    const std::string other = dir.Write("player", "not this program");
    EXPECT_FALSE(RKSysIsOwnProgram(other.c_str()));
    EXPECT_FALSE(RKSysIsOwnProgram(""));
    EXPECT_FALSE(RKSysIsOwnProgram(nullptr));
}

TEST(PublicationUpdateRetry, TheNextRunCopiesAgainWhatFailedAndClearsTheSetting)
{
    UpdFolders f;
    const std::string text =
        PLXPublicationUpdate::RetryText(f.installed, {f.source + "new.dat", "bad\nname", f.source + "blocked.dat"});
    EXPECT_EQ(text, f.installed + "\n" + f.source + "new.dat\n" + f.source + "blocked.dat");
    std::string folder;
    std::vector<std::string> sources;
    ASSERT_TRUE(PLXPublicationUpdate::ParseRetryText(text, folder, sources));
    EXPECT_EQ(folder, f.installed);
    EXPECT_EQ(sources, (std::vector<std::string>{f.source + "new.dat", f.source + "blocked.dat"}));
    EXPECT_FALSE(PLXPublicationUpdate::ParseRetryText("", folder, sources));

    PLXPublicationUpdate::CancelRestart();
    setenv(PLXPublicationUpdate::kRetrySetting, text.c_str(), 1);
    EXPECT_EQ(PLXPublicationUpdate::RetryPendingCopies(), 1u);
    EXPECT_EQ(std::getenv(PLXPublicationUpdate::kRetrySetting), nullptr);
    EXPECT_EQ(UpdBytes(f.installed + "new.dat"), "new new.dat");
    // Restarting for the copy that failed again would only fail again.
    EXPECT_TRUE(PLXPublicationUpdate::WouldRepeat(0, {f.source + "blocked.dat"}));
    EXPECT_FALSE(PLXPublicationUpdate::WouldRepeat(1, {f.source + "blocked.dat"}));
    EXPECT_FALSE(PLXPublicationUpdate::WouldRepeat(0, {f.source + "missing.dat"}));
    EXPECT_FALSE(PLXPublicationUpdate::WouldRepeat(0, {}));
    // Nothing is copied into a folder that is not there.
    setenv(PLXPublicationUpdate::kRetrySetting, (f.dir / "gone/\n" + f.source + "missing.dat").c_str(), 1);
    EXPECT_EQ(PLXPublicationUpdate::RetryPendingCopies(), 0u);
    EXPECT_EQ(std::getenv(PLXPublicationUpdate::kRetrySetting), nullptr);
    PLXPublicationUpdate::CancelRestart();
    EXPECT_FALSE(PLXPublicationUpdate::WouldRepeat(0, {f.source + "blocked.dat"}));
    EXPECT_FALSE(PLXPublicationUpdate::IsRestartRequested());
    // Two updates in one run: the restart carries both one's failures.
    PLXPublicationUpdate::RequestRestart(f.installed, {"/a/x"});
    PLXPublicationUpdate::RequestRestart(f.installed, {"/a/y", "/a/x"});
    EXPECT_TRUE(PLXPublicationUpdate::IsRestartRequested());
    EXPECT_EQ(PLXPublicationUpdate::PendingRetryText(), f.installed + "\n/a/x\n/a/y");
    PLXPublicationUpdate::CancelRestart();
    EXPECT_FALSE(PLXPublicationUpdate::IsRestartRequested());
}

TEST(PublicationUpdateQuestion, NamesTheFoldersAndTheFiles)
{
    EXPECT_EQ(PLXPublicationUpdateAction::QuestionText("/media/disc/", "/home/a/pub/", {"a.plx", "b.txt"}),
              "This publication wants to update its files in\n\n/home/a/pub/\n\nfrom\n\n/media/disc/\n\n"
              "with the files\n\na.plx\nb.txt\n\nThe player closes and starts again afterwards. Update?");
    std::vector<std::string> many;
    for (int i = 0; i < 23; ++i)
        many.push_back("f" + std::to_string(i));
    const std::string text = PLXPublicationUpdateAction::QuestionText("s", "d", many);
    EXPECT_NE(text.find("f19\nand 3 more\n"), std::string::npos);
    EXPECT_EQ(text.find("f20"), std::string::npos);
}
