// What a publication names outside its own folders, played headless: a
// saved state, a report file and a script's text file are written there only
// after the reader says Yes in the box that names the file, a link planted
// where a report goes is not followed, and a link action that opens a local
// file asks first while a web address opens at once. The reader's keys are scripted;
// the fake opener on PATH writes its arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace OutsideWritesRunTest {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A page whose script runs at once, traces its answer and waits.
std::string ScriptPage(const std::string& script, const std::string& events = "")
{
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n" +
           events +
           "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
           "\"\n        name \"Logic\"\n";
}

// The player's temporary and data folders are the test's own, so that
// "outside" is outside every folder the publication may write to freely.
RKTestPlayerOptions Options(const RKTestTempDir& dir, const std::string& keys)
{
    RKTestPlayerOptions options;
    options.input = keys + "1500 quit\n";
    for (const char* folder : {"tmp", "data", "other"})
        ::mkdir((dir / folder).c_str(), 0700);
    options.environment = {"TMPDIR=" + dir / "tmp", "RK_FOLDER_APPDATA=" + dir / "data"};
    return options;
}

TEST(OutsideWritesRun, ASavedStateOutsideThePublicationIsWrittenOnlyAfterYes)
{
    struct Case {
        const char* keys;
        bool written;
    } cases[] = {{"300 key 0x4E\n", false}, {"300 key 13\n", false}, {"300 key 0x59\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RKTestTempDir dir;
        RKTestPlayerOptions options = Options(dir, c.keys);
        const std::string target = dir / "other/victim.state";
        std::ofstream(target) << "keep";
        ::chmod(target.c_str(), 0644);
        const std::string script = "Debug.trace('saved ' + GetPublication().SavePublicationState('" + target + "') + '\\n');";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(ScriptPage(script), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.written ? "saved true\n" : "saved false\n");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        if (c.written) {
            EXPECT_NE(FileText(target), "keep");
        } else {
            EXPECT_EQ(FileText(target), "keep");
            EXPECT_EQ(st.st_mode & 0777, 0644u);
        }
    }
}

TEST(OutsideWritesRun, AReportFileOutsideIsOpenedOnlyAfterYesAndNeverThroughALink)
{
    struct Case {
        const char* name;
        const char* keys;
        bool planted;  // the name is a link inside the temporary folder to a file outside
        bool opened;
    } cases[] = {
        {"outside, No", "300 key 0x4E\n", false, false},
        {"outside, Yes", "300 key 0x59\n", false, true},
        {"a planted link", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestTempDir dir;
        RKTestPlayerOptions options = Options(dir, c.keys);
        const std::string victim = dir / "other/victim.log";
        std::string report = dir / "other/report.log";
        if (c.planted) {
            report = dir / "tmp/report.log";
            std::ofstream(victim) << "keep";
            ASSERT_EQ(::symlink(victim.c_str(), report.c_str()), 0);
        }
        const std::string script = "var ok = ReportSetFilename('" + report + "', false, 1); if (ok) "
                                   "{ ReportWriteString('line', 1); ReportClose(1); } Debug.trace('report ' + ok + '\\n');";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(ScriptPage(script), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.opened ? "report true\n" : "report false\n");
        if (c.planted) {
            EXPECT_EQ(FileText(victim), "keep");
        } else if (c.opened) {
            EXPECT_EQ(FileText(report), "line");
        } else {
            EXPECT_FALSE(Exists(report));
        }
    }
}

TEST(OutsideWritesRun, ALinkActionAsksBeforeTheOpenerGetsALocalFile)
{
    struct Case {
        const char* name;
        const char* address;
        const char* keys;
        bool opened;
    } cases[] = {
        {"a local file, No", "notes.txt", "300 key 0x4E\n", false},
        {"a local file, Yes", "notes.txt", "300 key 0x59\n", true},
        {"a file address, No", "file:///etc/hostname", "300 key 13\n", false},
        {"a web address, no question", "http://example.org/a", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestTempDir dir;
        RKTestWriteArgvRecorder(dir, "path/xdg-open", dir / "opener.log", true);
        RKTestPlayerOptions options;
        options.input = std::string(c.keys) + "1500 quit\n";
        const char* path = std::getenv("PATH");
        options.environment = {"PATH=" + dir.Path() + "/path:" + (path ? path : "/usr/bin:/bin")};
        const std::string d =
            ScriptPage("", std::string("        events\n          event 3/0/1 name \"open\"\n"
                                       "            launch 3/21/1 target 0/0/1 action 107 address \"") +
                               c.address + "\"\n            trigger 3/22/1\n");
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        const std::string log = FileText(dir / "opener.log");
        if (!c.opened) {
            EXPECT_EQ(log, "");
        } else if (std::string(c.address).rfind("http", 0) == 0) {
            EXPECT_EQ(log, std::string("1\n") + c.address + "\n");
        } else {
            // The publication's folder and the name.
            EXPECT_NE(log.find("/notes.txt\n"), std::string::npos) << log;
        }
    }
}

} // namespace OutsideWritesRunTest

TEST(OutsideWritesRun, AScriptsTextFileOutsideIsWrittenOnlyAfterYesInTheBox)
{
    using namespace OutsideWritesRunTest;
    struct Case {
        const char* name;
        const char* keys;
        bool written;
    } cases[] = {
        {"No", "300 key 0x4E\n", false},
        {"Yes", "300 key 0x59\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestTempDir dir;
        RKTestPlayerOptions options = Options(dir, c.keys);
        const std::string target = dir / "other/notes.txt";
        const std::string script = "var f = OpenFile('" + target + "', true); if (f) { f.WriteLine('line'); f.Close(); }"
                                   " Debug.trace('done\\n');";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(ScriptPage(script), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, "done\n");
        if (c.written)
            EXPECT_NE(FileText(target).find("line"), std::string::npos);
        else
            EXPECT_FALSE(Exists(target) && !FileText(target).empty());
    }
}
