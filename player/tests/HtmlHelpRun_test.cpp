// HTML Help run headless: a help file compiled at test time by Free
// Pascal's chmcmd (topics, a map of context numbers and an index) is opened
// by a publication's scripts at topic numbers and at its index, in the
// player's own help window on the web engine. A WinHelp file shows nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The help project: two topics (red and blue) linked to each other, context
// numbers 100 and 200 through the map and its aliases, and an index.
void WriteHelpProject(const std::string& folder)
{
    WriteFile(folder + "/one.htm", "<html><head><title>One</title></head><body style=\"margin:0;background:#ff0000\">"
                                   "First topic <a href=\"two.htm\">to two</a></body></html>");
    WriteFile(folder + "/two.htm", "<html><head><title>Two</title></head><body style=\"margin:0;background:#0000ff\">"
                                   "Second topic <a href=\"one.htm\">to one</a></body></html>");
    WriteFile(folder + "/help.h", "#define IDH_ONE 100\n#define IDH_TWO 200\n");
    WriteFile(folder + "/index.hhk",
              "<HTML><BODY><UL>\n"
              "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"First entry\">"
              "<param name=\"Local\" value=\"one.htm\"></OBJECT>\n"
              "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Second entry\">"
              "<param name=\"Local\" value=\"two.htm\"></OBJECT>\n</UL></BODY></HTML>\n");
    WriteFile(folder + "/help.hhp", "[OPTIONS]\nCompiled file=help.chm\nDefault topic=one.htm\nIndex file=index.hhk\n"
                                    "Title=Test Help\n\n[FILES]\none.htm\ntwo.htm\n\n[ALIAS]\nIDH_ONE=one.htm\n"
                                    "IDH_TWO=two.htm\n\n[MAP]\n#include help.h\n");
}

std::string HelpPublication()
{
    const auto text = [](const std::string& t) { return RKTestDescriptionText(t); };
    const auto at = [&](int n, int ms, const std::string& script) {
        return "          event 3/0/" + std::to_string(n) + " name \"e" + std::to_string(n) + "\"\n" +
               "            delay 3/49/" + std::to_string(n) + " delay " + std::to_string(ms) + "\n" +
               "            scriptaction 3/48/" + std::to_string(n) + " text \"" + text(script) + "\"\n" +
               "            trigger 3/22/" + std::to_string(n) + "\n";
    };
    return std::string("container plain version 0x05000110\n"
                       "publication\n  properties\n    title \"Help\"\n    size 320 240\n    window 0x4E\n"
                       "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                       "      minimum 320 240\n      title \"Help\"\n"
                       "    page 0/4/1 name \"First\" content 10\n"
                       "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
                       "        events\n") +
           at(1, 100, "WinHelp('old.hlp', 3); HtmlHelp('help.chm', 200);") + at(2, 1000, "HtmlHelp('help.chm', 100);") +
           at(3, 2000, "HtmlHelp('help.chm', 999);") + at(4, 3000, "HtmlHelp('help.chm');");
}

struct Frame {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
};

// The help window's last frame before the time.
Frame HelpFrameBefore(const RKTestPlayerResult& run, uint64_t ms)
{
    Frame f;
    const RKTestPlayerFrame* found = nullptr;
    for (const RKTestPlayerFrame& frame : run.frames)
        if (frame.timeMs < ms && frame.title == "Test Help")
            found = &frame;
    if (found)
        RKTestReadPng(found->file, f.w, f.h, f.rgb);
    return f;
}

} // namespace

TEST(HtmlHelpRun, TopicNumbersOpenTheirTopicsAndTheIndexListsTheEntries)
{
    const std::string path = RKTestWritePublication(HelpPublication());
    ASSERT_FALSE(path.empty());
    const std::string folder = path.substr(0, path.rfind('/'));
    WriteHelpProject(folder);
    const std::string compile = "cd '" + folder + "' && chmcmd help.hhp > chmcmd.log 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "chmcmd (Debian's fp-utils) did not compile the help file";

    RKTestPlayerOptions options;
    options.arguments.push_back(path);
    options.input = "4000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_EQ(run.status, 0) << run.err;

    // No frame of the WinHelp file's: the first help frame is topic 200's.
    const Frame second = HelpFrameBefore(run, 1000);
    ASSERT_GT(second.w, 100) << "no help window";
    EXPECT_EQ(second.rgb[size_t(second.h / 2 * second.w + second.w / 2)], 0x0000FFu) << "topic 200 is the blue one";

    const Frame first = HelpFrameBefore(run, 2000);
    ASSERT_GT(first.w, 100);
    EXPECT_EQ(first.rgb[size_t(first.h / 2 * first.w + first.w / 2)], 0xFF0000u) << "topic 100 is the red one";

    // A number the map does not hold leaves the topic shown.
    const Frame unknown = HelpFrameBefore(run, 3000);
    EXPECT_EQ(unknown.rgb, first.rgb);

    // The index: a white page with the two entries' text.
    const Frame index = HelpFrameBefore(run, 4000);
    ASSERT_GT(index.w, 100);
    int dark = 0, white = 0, other = 0;
    for (uint32_t p : index.rgb) {
        if (p == 0xFFFFFFu)
            ++white;
        else if ((p & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60)
            ++dark;
        else
            ++other;
    }
    EXPECT_GT(white, int(index.rgb.size()) * 3 / 4) << "the index is a page of its own";
    EXPECT_GT(dark + other, 200) << "no entries in the index";
    EXPECT_EQ(index.rgb[size_t(index.h / 2 * index.w + index.w / 2)], 0xFFFFFFu);
}
