// Publication updates run headless: the installed publication traces its
// edition and updates itself from a folder holding the next edition. Only
// after the reader says Yes is the newer file copied; the player then closes
// and runs itself again, and the new run shows the new edition. Copies that
// fail are tried again by the new run, and a restart that would only fail
// again is not made. A newer file fetched from a web server into a download
// folder reaches the installed publication the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace PublicationUpdateRunTest {

std::string UpdateRunFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void UpdateRunSetTime(const std::string& path, time_t when)
{
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// An edition that traces its number, then updates itself.
std::string Edition(int number, const std::string& update)
{
    const auto text = [](const std::string& t) { return RKTestDescriptionText(t); };
    return "container plain version 0x05000110\n"
           "publication\n  properties\n    title \"Update\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Update\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"update\"\n"
           "            scriptaction 3/48/1 text \"" +
           text("Debug.trace('edition " + std::to_string(number) + "\\n');") + "\"\n"
           "            pubupdate 3/126/1 " + update + "\n"
           "            trigger 3/22/1\n";
}

// A publication that shows its news file and, while it has none, fetches
// the news into a download folder and updates itself from there.
std::string NewsEdition(const std::string& installed, const std::string& download, const std::string& url)
{
    const auto text = [](const std::string& t) { return RKTestDescriptionText(t); };
    const std::string script = "var now = GetINIFileData('" + installed + "/news.ini', 'news', 'text');"
                               "Debug.trace('news ' + now + '\\n');"
                               "if (!now) SetINIFileData('" + download + "/news.ini', 'news', 'text', "
                               "InternetGetData('" + url + "'));";
    return "container plain version 0x05000110\n"
           "publication\n  properties\n    title \"News\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"News\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"update\"\n"
           "            scriptaction 3/48/1 text \"" + text(script) + "\"\n"
           "            pubupdate 3/126/1 source \"" + text(download + "/") + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace PublicationUpdateRunTest

TEST(PublicationUpdateRun, TheRestartedPlayerShowsTheNewEditionOnlyAfterYes)
{
    using namespace PublicationUpdateRunTest;
    const struct {
        const char* name;
        bool browse;      // the source left empty: the reader picks it
        const char* mode;
        const char* keys; // {folder} stands for the new edition's folder
        bool updated;
    } cases[] = {
        {"yes", false, "0", "200 key 0x59\n", true},
        {"no", false, "0", "200 key 0x4E\n", false},
        {"return takes no", false, "0", "200 key 13\n", false},
        {"select only", false, "1", "200 key 0x59\n", false},
        {"picked folder", true, "0", "200 char {folder}\n300 key 13\n500 key 0x59\n", true},
        {"browser cancelled", true, "0", "200 key 27\n500 key 0x59\n", false},
        // Escape answers No; closing the window while the browser or the
        // question is open ends the dialog first, and the player normally.
        {"escape takes no", false, "0", "200 key 27\n", false},
        {"closed during the question", false, "0", "", false},
        {"closed during the browser", true, "0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestTempDir installed, next;
        const std::string folder = next.Path() + "/";
        const std::string update = std::string("mode ") + c.mode + " source \"" +
                                   (c.browse ? std::string() : RKTestDescriptionText(folder)) + "\"";
        const std::string pub = RKTestWritePublication(installed, Edition(1, update));
        const std::string newer = RKTestWritePublication(next, Edition(2, update));
        ASSERT_FALSE(pub.empty());
        ASSERT_FALSE(newer.empty());
        UpdateRunSetTime(pub, 1000000000);
        UpdateRunSetTime(newer, 1100000000);
        const std::string before = UpdateRunFileText(pub);
        std::string keys = c.keys;
        const size_t at = keys.find("{folder}");
        if (at != std::string::npos)
            keys.replace(at, 8, next.Path());
        RKTestPlayerOptions options;
        options.arguments = {pub};
        options.input = keys + "1500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayer(options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.updated ? "edition 1\nedition 2\n" : "edition 1\n") << run.err;
        EXPECT_EQ(UpdateRunFileText(pub), c.updated ? UpdateRunFileText(newer) : before);
    }
}

TEST(PublicationUpdateRun, ACopyThatFailsIsTriedAgainByTheNextRunAndRestartsNoFurther)
{
    using namespace PublicationUpdateRunTest;
    RKTestTempDir installed, next;
    const std::string update = "source \"" + RKTestDescriptionText(next.Path() + "/") + "\"";
    const std::string pub = RKTestWritePublication(installed, Edition(1, update));
    const std::string newer = RKTestWritePublication(next, Edition(2, update));
    ASSERT_FALSE(pub.empty());
    UpdateRunSetTime(pub, 1000000000);
    UpdateRunSetTime(newer, 1100000000);
    // The installed notes are read-only, so they cannot be replaced.
    const std::string notes = installed.Write("notes.txt", "old notes");
    UpdateRunSetTime(notes, 1000000000);
    chmod(notes.c_str(), 0444);
    UpdateRunSetTime(next.Write("notes.txt", "new notes"), 1100000000);
    RKTestPlayerOptions options;
    options.arguments = {pub};
    // Both runs agree: the second is asked about the notes again.
    options.input = "200 key 0x59\n1500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // One restart only: the second run tried the notes again first, so its
    // own failing copy of them does not start a third.
    EXPECT_EQ(run.trace, "edition 1\nedition 2\n") << run.err;
    EXPECT_EQ(UpdateRunFileText(pub), UpdateRunFileText(newer));
    EXPECT_EQ(UpdateRunFileText(notes), "old notes");
    chmod(notes.c_str(), 0644);
}

TEST(PublicationUpdateRun, NewsFetchedFromAWebServerIsShownByTheRestartedPlayer)
{
    using namespace PublicationUpdateRunTest;
    RKTestTempDir temp, installed;
    RKTestHttpServer server;
    RKTestHttpServer::Response news;
    news.body = "second edition";
    server.Serve("/news", news);
    const std::string download = temp.Path() + "/download";
    temp.Write("download/.keep", "");
    const std::string pub =
        RKTestWritePublication(installed, NewsEdition(installed.Path(), download, server.Url("/news")));
    ASSERT_FALSE(pub.empty());
    RKTestPlayerOptions options;
    options.arguments = {pub};
    options.input = "200 key 0x59\n1500 quit\n";
    // The download folder is a temporary one, where scripts write freely.
    options.environment = {"TMPDIR=" + temp.Path()};
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "news \nnews second edition\n") << run.err;
    // The restarted run had its news and fetched nothing.
    EXPECT_EQ(server.RequestCount("/news"), 1);
    EXPECT_EQ(UpdateRunFileText(installed / "news.ini"), UpdateRunFileText(download + "/news.ini"));
}
