// A page's script walks the publication's keyword index through the search
// plug-in beside the player, then goes to the page a keyword names. The
// trace is compared with what a model of the index works out from the
// dictionary alone. A player without the plug-in beside it answers a search
// object whose queries are undefined.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace SearchRunTest {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

const char* kWalk = "var s = OpenSearch(); var t = OpenSearch();"
                    "Debug.trace(s + '\\n');"
                    "var k = s.GetFirstKeyword();"
                    "while (k != undefined) {"
                    "  var line = k + ':'; var p = s.GetFirstPage(k);"
                    "  while (p != null) { line += ' ' + p; p = s.GetNextPage(k); }"
                    "  Debug.trace(line + '\\n'); k = s.GetNextKeyword();"
                    "}"
                    "Debug.trace('shared ' + s.GetFirstKeyword() + ' ' + t.GetNextKeyword() + '\\n');"
                    "Debug.trace('none ' + s.GetFirstPage('kiwi') + '\\n');"
                    "GotoPage(t.GetFirstPage('pear'));";

std::string Description(const std::string& dictionaryHex)
{
    auto page = [](const std::string& code, const std::string& name, const std::string& script) {
        return "    page 0/4/" + code + " name \"" + name + "\" content 1" + code + "\n"
               "      properties rect 0 0 320 240 name \"" + name + "\" colour 0x00336699\n"
               "        events\n          event 3/0/1 name \"start\"\n"
               "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(script) + "\"\n"
               "            trigger 3/22/1\n";
    };
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Search\"\n"
           "publication\n  search " + dictionaryHex + "\n"
           "  properties\n    title \"Search\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Search\"\n" +
           page("1", "First", kWalk) + page("2", "Second", "Debug.trace('arrived Second\\n');") +
           page("3", "Orchard", "Debug.trace('arrived Orchard\\n');");
}

} // namespace SearchRunTest

using namespace SearchRunTest;

TEST(SearchRun, APageWalksTheIndexAndGoesWhereAKeywordLeads)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string dictionary = Hex("index 1\napple=First,Orchard\npear=Orchard,Second\nquince=\n"
                                       "plum=Second,First,Orchard\n");
    RKTestPlayerOptions options;
    options.input = "1500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(dictionary), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::string expected;
    ASSERT_EQ(RKTestRunOracle(run, "/usr/bin/python3 " + std::string(source) + "/player/tests/search_walk_oracle.py " +
                                       dictionary + " pear",
                              expected),
              0)
        << expected;
    EXPECT_EQ(run.trace, expected) << run.err;
    EXPECT_NE(expected.find("plum: Second First Orchard\n"), std::string::npos) << "the model reads the index";
}

TEST(SearchRun, WithoutThePluginBesideThePlayerTheQueriesAreUndefined)
{
    // The same program from a folder of its own, where no plug-in lies.
    RKTestTempDir dir;
    const std::string program = dir.Path() + "/player";
    const char* binary = std::getenv("RK_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    std::filesystem::copy_file(std::string(binary) + "/player/player", program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string script = "var s = OpenSearch(); Debug.trace(s + ' ' + s.GetFirstKeyword() + ' ' +"
                               " s.GetNextKeyword() + ' ' + s.GetFirstPage('apple') + ' ' + s.GetNextPage() + '\\n');";
    std::string description = Description(Hex("apple=First\n"));
    description.replace(description.find(RKTestDescriptionText(kWalk)), RKTestDescriptionText(kWalk).size(),
                        RKTestDescriptionText(script));
    RKTestPlayerOptions options;
    options.program = program;
    options.input = "1000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "[Search] undefined undefined undefined undefined\n") << run.err;
}

TEST(SearchRun, TheDemosLastPageListsItsIndexWhenFIsPressed)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tools/demo/demo.plxd");
    std::stringstream demo;
    demo << in.rdbuf();
    // The dictionary as the description gives it, for the model.
    const std::string text = demo.str();
    const size_t line = text.find("\n  search \"");
    ASSERT_NE(line, std::string::npos);
    const size_t open = text.find('"', line) + 1;
    std::string dictionary = text.substr(open, text.find('"', open) - open);
    for (size_t at; (at = dictionary.find("\\n")) != std::string::npos;)
        dictionary.replace(at, 2, "\n");
    RKTestPlayerOptions options;
    options.input = "300 key 39\n600 key 39\n3000 key 70\n3600 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(text, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::string index;
    ASSERT_EQ(RKTestRunOracle(run, "/usr/bin/python3 " + std::string(source) + "/player/tests/search_walk_oracle.py " +
                                       Hex(dictionary) + " --index",
                              index),
              0)
        << index;
    EXPECT_EQ(run.trace, "Start\nMiddle\nEnd\n" + index) << run.err;
    EXPECT_NE(index.find("star: Middle End\n"), std::string::npos);
    // The box at the right shows the list: white letters on its colour.
    auto lettersIn = [](const RKTestPlayerFrame* frame) {
        int32_t width = 0, height = 0;
        std::vector<uint32_t> rgb;
        if (!frame || !RKTestReadPng(frame->file, width, height, rgb))
            return -1;
        int letters = 0;
        for (int32_t y = 280; y < 440 && y < height; ++y)
            for (int32_t x = 280; x < 600 && x < width; ++x)
                letters += (rgb[size_t(y * width + x)] & 0xFF) > 0xC0 ? 1 : 0;
        return letters;
    };
    EXPECT_EQ(lettersIn(RKTestLastFrameBefore(run, 3000)), 0);
    EXPECT_GT(lettersIn(RKTestLastFrameBefore(run, 3600)), 50);
}
