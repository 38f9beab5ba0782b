// The compiled help file reader on files Free Pascal's chmcmd makes: the
// title, the default topic, the map of context numbers (through the map's
// aliases) and the contents when there is no index; and every cut of such a
// file, and one with bytes changed, read without a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/RKSysHtmlHelp.h"
#include "platform/RKSysWebView.h"
#include "platform/tests/DisplayTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A help file with two topics in a subfolder, a map and a contents file only.
std::string MakeHelpFile(const std::string& dir)
{
    const std::string topics = dir + "/topics";
    std::system(("mkdir -p '" + topics + "'").c_str());
    WriteFile(topics + "/a.htm", "<html><head><title>A</title></head><body>first</body></html>");
    WriteFile(topics + "/b.htm", "<html><head><title>B</title></head><body>second</body></html>");
    WriteFile(dir + "/map.h", "#define IDH_A 7\n#define IDH_B 65536\n");
    WriteFile(dir + "/toc.hhc", "<HTML><BODY><UL>\n"
                                "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Alpha &amp; one\">"
                                "<param name=\"Local\" value=\"topics\\a.htm\"></OBJECT>\n"
                                "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Beta\">"
                                "<param name=\"Local\" value=\"topics/b.htm#part\"></OBJECT>\n"
                                "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Heading\"></OBJECT>\n"
                                "</UL></BODY></HTML>\n");
    // (chmcmd takes forward slashes in the project; the contents above
    // name a topic with a backslash, as Windows projects do.)
    WriteFile(dir + "/h.hhp", "[OPTIONS]\nCompiled file=h.chm\nContents file=toc.hhc\nDefault topic=topics/a.htm\n"
                              "Title=Reader Test\n\n[FILES]\ntopics/a.htm\ntopics/b.htm\n\n[ALIAS]\n"
                              "IDH_A=topics/a.htm\nIDH_B=topics/b.htm\n\n[MAP]\n#include map.h\n");
    if (std::system(("cd '" + dir + "' && chmcmd h.hhp > chmcmd.log 2>&1").c_str()) != 0)
        return std::string();
    return dir + "/h.chm";
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(HtmlHelpFile, TheMapTitleDefaultTopicAndContentsAreRead)
{
    RKTestTempDir dir;
    const std::string file = MakeHelpFile(dir.Path());
    ASSERT_FALSE(file.empty()) << "chmcmd (Debian's fp-utils) did not compile the help file";
    RKSysHelpFile help;
    std::string why;
    ASSERT_TRUE(RKSysReadHelpFile(file, help, why)) << why;
    EXPECT_EQ(help.title, "Reader Test");
    EXPECT_EQ(help.defaultTopic, "/topics/a.htm");
    EXPECT_EQ(RKSysHelpTopic(help, 7), "/topics/a.htm");
    EXPECT_EQ(RKSysHelpTopic(help, 65536), "/topics/b.htm");
    EXPECT_EQ(RKSysHelpTopic(help, 8), "");
    EXPECT_TRUE(help.indexFile.empty());
    ASSERT_EQ(help.entries.size(), 3u);
    EXPECT_EQ(help.entries[0], std::make_pair(std::string("Alpha &amp; one"), std::string("/topics/a.htm")));
    EXPECT_EQ(help.entries[1].second, "/topics/b.htm") << "the anchor is not part of the file";
    EXPECT_EQ(help.entries[2], std::make_pair(std::string("Heading"), std::string()));
    EXPECT_FALSE(RKSysReadHelpFile(dir.Path() + "/no-such.chm", help, why));
    EXPECT_NE(why.find("no-such.chm"), std::string::npos);
}

TEST(HtmlHelpFile, CutAndDamagedFilesAreReadWithoutACrash)
{
    RKTestTempDir dir;
    const std::string file = MakeHelpFile(dir.Path());
    ASSERT_FALSE(file.empty());
    const std::string bytes = Slurp(file);
    ASSERT_GT(bytes.size(), 1000u);
    const std::string damaged = dir.Path() + "/damaged.chm";
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        WriteFile(damaged, bytes.substr(0, cut));
        RKSysHelpFile help;
        std::string why;
        RKSysReadHelpFile(damaged, help, why);
    }
    // Every 64th byte changed in turn, a few at a time.
    for (size_t start = 0; start < 64; start += 8) {
        std::string changed = bytes;
        for (size_t i = start; i < changed.size(); i += 64)
            changed[i] = char(changed[i] ^ 0x5A);
        WriteFile(damaged, changed);
        RKSysHelpFile help;
        std::string why;
        RKSysReadHelpFile(damaged, help, why);
    }
    SUCCEED();
}

TEST(HtmlHelpFile, TopicsUnpackInsideTheirFolderOnly)
{
    RKTestTempDir dir;
    const std::string file = MakeHelpFile(dir.Path());
    ASSERT_FALSE(file.empty());
    // The same file with one topic's name turned into one that climbs out
    // of the folder (same length, so the directory stays sound).
    std::string bytes = Slurp(file);
    const size_t at = bytes.find("/topics/a.htm");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 13, "/../../ab.htm");
    const std::string hostile = dir.Path() + "/deep/er/hostile.chm";
    std::system(("mkdir -p '" + dir.Path() + "/deep/er'").c_str());
    WriteFile(hostile, bytes);
    for (const std::string& path : {file, hostile}) {
        SCOPED_TRACE(path);
        std::string folder, why;
        ASSERT_TRUE(RKSysUnpackHelpFile(path, folder, why)) << why;
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(Slurp(folder + "/topics/b.htm"), "<html><head><title>B</title></head><body>second</body></html>");
        // Asked again, the same folder.
        std::string again;
        ASSERT_TRUE(RKSysUnpackHelpFile(path, again, why));
        EXPECT_EQ(again, folder);
    }
    std::string folder, why;
    RKSysUnpackHelpFile(hostile, folder, why);
    struct stat st;
    for (const std::string& outside : {folder + "/../ab.htm", folder + "/../../ab.htm", folder + "/ab.htm"})
        EXPECT_NE(stat(outside.c_str(), &st), 0) << outside << " was written";
}

namespace {

// Dispatches until no settling holds the clock (the engine bounds each).
void DrainUntilSettled()
{
    for (;;) {
        DisplayFixture::Drain();
        if (!RKSysIsVirtualClockHeld())
            break;
        RKSysWaitMessage();
    }
    DisplayFixture::Drain();
}

struct HtmlHelpWindow : DisplayFixture {};

} // namespace

TEST_F(HtmlHelpWindow, ATopicNumberOpensItsTopicAndAClickedLinkTheNextOne)
{
    if (!RKSysWebView::EngineProblem().empty())
        GTEST_FAIL() << RKSysWebView::EngineProblem();
    RKTestTempDir dir;
    const std::string topics = dir.Path() + "/topics";
    std::system(("mkdir -p '" + topics + "'").c_str());
    // The whole top left of the first topic is a link to the second.
    WriteFile(topics + "/a.htm", "<html><body style=\"margin:0\"><a href=\"b.htm\" style=\"display:block;"
                                 "width:300px;height:200px;background:#ff0000\"></a></body></html>");
    WriteFile(topics + "/b.htm", "<html><body style=\"margin:0;background:#0000ff\">second</body></html>");
    WriteFile(dir.Path() + "/map.h", "#define IDH_A 7\n");
    WriteFile(dir.Path() + "/h.hhp", "[OPTIONS]\nCompiled file=h.chm\nDefault topic=topics/a.htm\nTitle=Window Test\n\n"
                                     "[FILES]\ntopics/a.htm\ntopics/b.htm\n\n[ALIAS]\nIDH_A=topics/a.htm\n\n[MAP]\n"
                                     "#include map.h\n");
    ASSERT_EQ(std::system(("cd '" + dir.Path() + "' && chmcmd h.hhp > chmcmd.log 2>&1").c_str()), 0);
    const RKSysHWND owner = MakeTop();
    std::string why;
    ASSERT_TRUE(RKSysHtmlHelp(owner, dir.Path() + "/h.chm", RK_HH_HELP_CONTEXT, 7, why)) << why;
    DrainUntilSettled();
    const RKSysHWND help = RKSysGetHelpWindow();
    ASSERT_NE(help, 0u);
    EXPECT_EQ(RKSysGetWindowText(help), "Window Test");
    const std::string first = RKSysGetHelpAddress();
    EXPECT_EQ(first.substr(first.size() - 13), "/topics/a.htm") << first;
    // A click on the link inside the help window's page.
    const RKSysHWND page = RKSysGetWindow(help, RK_GW_CHILD);
    ASSERT_NE(page, 0u);
    const RKSysLPARAM point = RKSysLPARAM(40 | (30 << 16));
    RKSysSendMessage(page, RK_WM_LBUTTONDOWN, RK_MK_LBUTTON, point);
    RKSysSendMessage(page, RK_WM_LBUTTONUP, 0, point);
    DrainUntilSettled();
    const std::string second = RKSysGetHelpAddress();
    EXPECT_EQ(second.substr(second.size() - 13), "/topics/b.htm") << second;
    // A number the map does not hold shows nothing new.
    EXPECT_FALSE(RKSysHtmlHelp(owner, dir.Path() + "/h.chm", RK_HH_HELP_CONTEXT, 8, why));
    EXPECT_NE(why.find("8"), std::string::npos) << why;
    RKSysDestroyWindow(help);
    Drain();
    EXPECT_EQ(RKSysGetHelpWindow(), 0u);
}
