// A reader's place kept between two headless runs of one writer-made
// publication: bookmark keys mark pages in the first run and lead back to
// them in the second (on the same registry); a saved state restores the
// variables and the page shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

// The colours shown (0x00RRGGBB at the middle) in order, repeats folded.
std::string Colours(const RKTestPlayerResult& run)
{
    std::string text;
    uint32_t last = 0xFFFFFFFFu;
    for (const RKTestPlayerFrame& f : run.frames) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(f.file, f.width / 2, f.height / 2, rgb) || rgb == last)
            continue;
        char item[12];
        std::snprintf(item, sizeof item, "%06X ", rgb);
        text += item;
        last = rgb;
    }
    return text;
}

std::string Events()
{
    auto script = [](int code, int key, const std::string& text) {
        return "          event 3/0/" + std::to_string(code) + " name \"s" + std::to_string(code) +
               "\"\n            scriptaction 3/48/" + std::to_string(code) + " text \"" +
               RKTestDescriptionText(text) + "\"\n            trigger 3/15/" + std::to_string(code) + " key " +
               std::to_string(key) + " modifiers 0xFFFF event 0x800401\n";
    };
    auto mark = [](int code, int key, int action) {
        return "          event 3/0/" + std::to_string(code) + " name \"b" + std::to_string(code) +
               "\"\n            action 3/24/" + std::to_string(code) + " target 0/0/14 action " +
               std::to_string(action) + "\n            trigger 3/15/" + std::to_string(code) + " key " +
               std::to_string(key) + " modifiers 0xFFFF event 0x800401\n";
    };
    return "        events\n"
           "          event 3/0/1 name \"next\"\n"
           "            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/0/8\n"
           "            trigger 3/15/1 key 0x27 modifiers 0xFFFF event 0x800401\n"
           "          event 3/0/2 name \"back\"\n"
           "            goto 3/3/2 target 0/0/1 action 101 second 0/0/5 destination 0/0/10\n"
           "            trigger 3/15/2 key 0x25 modifiers 0xFFFF event 0x800401\n"
           "          event 3/0/3 name \"home\"\n"
           "            goto 3/3/3 target 0/0/1 action 101 second 0/0/5 destination 0/4/1\n"
           "            trigger 3/15/3 key 72 modifiers 0xFFFF event 0x800401\n" +
           mark(4, 66, 950) + mark(5, 67, 954) + mark(6, 78, 952) + mark(7, 80, 953) +
           script(8, 83, "visits = visits + 1; Debug.trace('saved ' + GetPublication().SavePublicationState() + '\\n');") +
           script(9, 82, "Debug.trace('restored ' + GetPublication().RestorePublicationState() + ' visits=' + visits + '\\n');");
}

std::string SavedPlaceRunDescription()
{
    std::string d = "container plain version 0x05000110\n"
                    "translations\n  text 161 \"Place\"\n"
                    "publication\n  properties\n    title \"Place\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x110\n    bookmarks 2\n"
                    "    variables\n      var \"visits\" 0\n"
                    "  guid {6B1D4F72-3C8E-4A2B-8D55-8E3F26C1BA04}\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Place\"\n";
    const char* colours[] = {"0x000000FF", "0x0000FF00", "0x00FF0000"};
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "P" + std::to_string(n);
        d += "    page 0/4/" + std::to_string(n) + " name \"" + name + "\" content " + std::to_string(9 + n) + "\n";
        d += "      properties rect 0 0 320 240 name \"" + name + "\" colour " + colours[n - 1] + "\n";
        d += Events();
        d += "      definition 0/13/1\n        properties\n          text \"Debug.trace('" + name +
             "\\\\n');\"\n        name \"Name\"\n";
    }
    return d;
}

TEST(SavedPlaceRun, BookmarksAndSavedStateCarryOverToTheNextRun)
{
    RKTestTempDir dir;
    const std::string pub = RKTestWritePublication(dir, SavedPlaceRunDescription(), "place.plx");
    ASSERT_FALSE(pub.empty());
    RKTestPlayerOptions options;
    options.arguments = {pub};
    options.environment = {"RK_REGISTRY_USER=" + dir.Path() + "/registry.db", "TEMP=" + dir.Path()};

    // Marks the second and third pages, goes back to the second and saves.
    options.input = "500 key 0x27\n1000 key 66\n1500 key 0x27\n2000 key 66\n2500 key 0x25\n3000 key 83\n3500 quit\n";
    RKTestPlayerResult first = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(first));
    EXPECT_EQ(first.trace, "P1\nP2\nP3\nP2\nsaved true\n");
    EXPECT_EQ(Colours(first), "FF0000 00FF00 0000FF 00FF00 ");
    // The sqlite3 program reads the registry: one text value per bookmark,
    // without a terminating zero, under the publication's GUID.
    std::string values;
    ASSERT_EQ(RKTestRunOracle(first,
                              "sqlite3 '" + dir.Path() + "/registry.db' \"select cast(p.name as text), cast(v.name as "
                              "text), v.type, hex(v.data) from vals v join keys k on v.key = k.id join keys p on "
                              "k.parent = p.id where cast(k.name as text) = 'Bookmarks' order by v.id\"",
                              values),
              0);
    EXPECT_EQ(values, "6b1d4f72-3c8e-4a2b-8d55-8e3f26c1ba04|0|1|30303A30343A3032\n"
                      "6b1d4f72-3c8e-4a2b-8d55-8e3f26c1ba04|1|1|30303A30343A3033\n");

    // The current bookmark, the next and the previous; home, then the
    // restore brings back the variable and the page that was shown.
    options.input = "500 key 67\n1000 key 78\n1500 key 80\n2000 key 72\n2500 key 82\n3500 quit\n";
    RKTestPlayerResult second = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(second));
    EXPECT_EQ(second.trace, "P1\nP2\nP3\nP2\nP1\nrestored true visits=1\nP2\n");
    EXPECT_EQ(Colours(second), "FF0000 00FF00 0000FF 00FF00 FF0000 00FF00 ");
}

} // namespace
