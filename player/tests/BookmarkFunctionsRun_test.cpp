// The bookmark functions of scripts, headless: the first page bookmarks
// itself and moves on, the second goes back to the bookmark, the first then
// clears the bookmarks, and going to the bookmark from the second stays.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace BookmarkFunctionsRunTest {

std::string Page(const char* code, const char* name, const char* content, const char* colour,
                 const std::string& script)
{
    return std::string("    page ") + code + " name \"" + name + "\" content " + content + "\n"
           "      properties rect 0 0 320 240 name \"" + name + "\" colour " + colour + "\n"
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(script) + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace BookmarkFunctionsRunTest

TEST(BookmarkFunctionsRun, SetGotoAndClearBookmarkFromScripts)
{
    using BookmarkFunctionsRunTest::Page;
    std::string description = RKTestOneChapterHead();
    description.insert(description.find("  chapter"), "    variables\n      var \"n\" 0\n");
    description += Page("0/4/1", "One", "10", "0x000000FF",
                        "Debug.trace('one\\n'); if (n == 0) { n = 1; SetBookmark(); GotoNextPage(); }"
                        " else if (n == 2) { n = 3; ClearBookmark(); GotoNextPage(); }");
    description += Page("0/4/2", "Two", "11", "0x0000FF00",
                        "Debug.trace('two\\n'); if (n == 1) { n = 2; GotoBookmark(); }"
                        " else if (n == 3) { n = 4; GotoBookmark(); }");
    RKTestPlayerOptions options;
    options.input = "3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "one\ntwo\none\ntwo\n");
}
