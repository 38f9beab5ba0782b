// Launch actions run headless: a mail address and a script's web name
// reach the desktop's opener completed, a script's message the composer, and a program starts with its parameters only after the reader
// says Yes in the box that names it. The fake opener and program on PATH
// write their arguments; those are compared exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace LaunchRunTest {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The program's log appears once it has run; it is written whole, then renamed.
std::string WaitFor(const std::string& path)
{
    struct stat st;
    for (int i = 0; i < 1000 && stat(path.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FileText(path);
}

std::string LaunchPublication(const std::string& bin)
{
    const auto text = [](const std::string& t) { return RKTestDescriptionText(t); };
    return "container plain version 0x05000110\n"
           "publication\n  properties\n    title \"Launch\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Launch\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"launch\"\n"
           "            launch 3/21/1 target 0/0/1 action 1000 address \"tool\" folder \"" + text(bin + "/") +
           "\" parameters \"" + text("one \"two three\" ;$(x)") + "\"\n"
           "            launch 3/21/2 target 0/0/1 action 107 address \"someone@example.com\"\n"
           "            scriptaction 3/48/1 text \"" + text("LaunchURL('www.x.com'); LaunchURL('javascript:x()'); "
                                                   "Debug.trace('mail ' + SendEmail('ann@x.org', '', 'boss@x.org', 'Hi', 'Body') + '\\n');") + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace LaunchRunTest

using namespace LaunchRunTest;

TEST(LaunchRun, AProgramRunsOnlyAfterYesAndAWebNameOpensCompleted)
{
    const struct {
        const char* keys;
        bool runs;
    } cases[] = {{"200 key 0x59\n", true}, {"200 key 0x4E\n", false}, {"200 key 13\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        RKTestTempDir dir;
        RKTestWriteArgvRecorder(dir, "bin/tool", dir / "tool.log", false);
        RKTestWriteArgvRecorder(dir, "path/xdg-open", dir / "opener.log", true);
        RKTestWriteArgvRecorder(dir, "path/xdg-email", dir / "composer.log", true);
        RKTestPlayerOptions options;
        options.input = std::string(c.keys) + "1000 quit\n";
        const char* path = std::getenv("PATH");
        options.environment = {"PATH=" + dir.Path() + "/path:" + (path ? path : "/usr/bin:/bin")};
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(LaunchPublication(dir.Path() + "/bin"), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        // The opener has ended before the player goes on, so its log is
        // whole; the script link never reaches it.
        EXPECT_EQ(FileText(dir / "opener.log"), "1\nmailto:someone@example.com\n1\nhttp://www.x.com\n");
        EXPECT_EQ(run.trace, "mail 0\n");
        EXPECT_EQ(FileText(dir / "composer.log"), "8\n--utf8\n--bcc\nboss@x.org\n--subject\nHi\n--body\nBody\nann@x.org\n");
        if (c.runs) {
            EXPECT_EQ(WaitFor(dir / "tool.log"), "3\none\ntwo three\n;$(x)\n") << run.err;
        } else {
            struct stat st;
            EXPECT_NE(stat((dir / "tool.log").c_str(), &st), 0);
        }
    }
}
