// A page's starting list run headless: it writes and reads the registry
// through the registry action and the script functions, rounds and formats
// numbers, counts words, reads an INI file and saves the page as a PNG;
// copies a variable to the clipboard and pastes it into another;
// the trace is compared exactly and the PNG with the frame shown then.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RKSysRegistry.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string DataPublication(const std::string& ini, const std::string& png)
{
    const auto script = [](const std::string& text) { return RKTestDescriptionText(text); };
    const std::string report =
        "Debug.trace('read ' + got + '\\n');"
        "Debug.trace('round ' + n + ' format ' + s + '\\n');"
        "Debug.trace('words ' + count + ' ' + CountWords(sentence) + ' lines ' + CountLines('a\\nb') + '\\n');"
        "Debug.trace('replace ' + StringReplace('a-b-c', '-', '+') + ' rgb ' + RGB(1, 2, 3) + '\\n');"
        "Debug.trace('write ' + WriteRegistryValue('HKEY_CURRENT_USER\\\\Software\\\\Run', 'k', 41 + 1) + ' ' +"
        " WriteRegistryValue('HKEY_CURRENT_USER\\\\System\\\\Run', 'k', 1) + '\\n');"
        "Debug.trace('regread ' + ReadRegistryKey('HKEY_CURRENT_USER\\\\Software\\\\Run', 'k') + '\\n');"
        "Debug.trace('ini ' + GetINIFileData('" + ini + "', 'reader', 'NAME') + '\\n');"
        "Debug.trace('guid ' + GenerateGUID().length + '\\n');"
        "Debug.trace('pasted ' + pasted + '\\n');";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Run\"\n"
           "publication\n  guid {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\n  properties\n    title \"Run\"\n"
           "    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"got\" \"none\"\n      var \"n\" 2.5\n      var \"s\" \"\"\n"
           "      var \"count\" 0\n      var \"pasted\" \"\"\n      var \"sentence\" \"  the quick\\tbrown fox \"\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Run\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"data\"\n"
           "            registry 3/103/1 operation 1502 valuename \"Name\" text \"Ann\"\n"
           "            registry 3/103/2 operation 1503 variable \"got\" valuename \"Name\"\n"
           "            varmath 3/109/1 target \"n\" operation 1705\n"
           "            varmath 3/109/2 target \"n\" operation 1706 kind 1 operand \"s\" zerofill 1 width 8 "
           "precision 2\n"
           "            textinfo 3/113/1 operation 1900 result \"count\" kind 1 source \"sentence\"\n"
           "            clipboard 3/116/1 operation 2201 variable \"s\"\n"
           "            clipboard 3/116/2 operation 2203 variable \"pasted\"\n"
           "            scriptaction 3/48/1 text \"" + script(report) + "\"\n"
           "            delay 3/49/1 delay 100\n"
           "            snapshot 3/128/1 command 120 file \"" + RKTestDescriptionText(png) + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace

TEST(DataActionsRun, RegistryNumbersCountsIniAndASavedPage)
{
    RKTestTempDir dir;
    const std::string ini = dir.Write("reader.ini", "[Reader]\r\nName = Ann Lee\r\n");
    const std::string png = dir / "page.png";
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    // The saved page lies in the temporary folder, where writing needs no question.
    options.environment = {"TMPDIR=" + dir.Path()};
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(DataPublication(ini, png), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "read Ann\n"
                         "round 3 format 00003.00\n"
                         "words 4 4 lines 2\n"
                         "replace a+b+c rgb 197121\n"
                         "write true false\n"
                         "regread 42\n"
                         "ini Ann Lee\n"
                         "guid 36\n"
                         "pasted 00003.00\n");
    // The action's value lies under the publication's own key.
    RKSysRegCloseStores();
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER,
                              "Software\\Brenvale\\Quelo Publication Data\\0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
                              &key),
              RK_ERROR_SUCCESS);
    char value[16] = {};
    uint32_t size = sizeof value;
    EXPECT_EQ(RKSysRegQueryValueEx(key, "Name", nullptr, value, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(std::string(value, size), std::string("Ann\0", 4));
    RKSysRegCloseKey(key);
    // The saved page equals the last frame, pixel for pixel.
    ASSERT_FALSE(run.frames.empty());
    int32_t w = 0, h = 0, fw = 0, fh = 0;
    std::vector<uint32_t> saved, frame;
    ASSERT_TRUE(RKTestReadPng(png, w, h, saved));
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, fw, fh, frame));
    EXPECT_EQ(w, fw);
    EXPECT_EQ(h, fh);
    EXPECT_EQ(saved, frame);
    EXPECT_EQ(saved.empty() ? 0u : saved[0], 0x996633u);
}

namespace {

std::string DataRunFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : "<none>";
}

std::string FilePublication(const std::string& dir)
{
    const auto text = [](const std::string& t) { return RKTestDescriptionText(t); };
    const std::string csv = text(dir + "/out.csv");
    const std::string report = "Debug.trace('line ' + line + '\\n');"
                               "Debug.trace('saved ' + saved + '\\n');"
                               "Debug.trace('cancelled ' + (again === null) + '\\n');"
                               "Debug.trace('folder ' + folder + '\\n');"
                               "Debug.trace('opened ' + ReportSetFilename('" + dir + "/script.txt', false, 3) + '\\n');"
                               "ReportWriteString('first\\nsecond\\n', 3);"
                               "Debug.trace('named ' + ReportGetFilename(3) + '\\n');"
                               "ReportClose(-7);";
    return "container plain version 0x05000110\n"
           "publication\n  properties\n    title \"Files\"\n"
           "    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"who\" \"Ann\"\n      var \"score\" 7\n      var \"line\" \"\"\n"
           "      var \"saved\" \"" + text(dir + "/start") + "\"\n      var \"again\" \"x\"\n"
           "      var \"folder\" \"" + text(dir) + "\"\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Files\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
           "        events\n          event 3/0/1 name \"files\"\n"
           "            fileaction 3/102/1 operation 1509 file \"" + csv + "\" text \"name,<who>\"\n"
           "            fileaction 3/102/2 operation 1509 mode 2 newline 1 file \"" + csv + "\" text \"score,<score>\"\n"
           "            fileaction 3/102/3 operation 1510 file \"" + csv + "\"\n"
           "            fileaction 3/102/4 operation 1505 variable \"line\" file \"" + csv + "\"\n"
           "            report 3/125/1 command 2600 text \"" + text(dir + "/run-<who>") + "\" number 1\n"
           "            report 3/125/2 command 2601 text \"reader <who> scored <score>\" number 1\n"
           "            report 3/125/3 command 2601 text \"done\\n\" number 1\n"
           "            report 3/125/4 command 2602 number 1\n"
           "            filehandling 3/111/1 operation 1803 first \"Text|*.txt|\" variable \"saved\"\n"
           "            filehandling 3/111/2 operation 1800 first \"All|*.*|\" variable \"again\"\n"
           "            filehandling 3/111/4 operation 1804 first \"Pick <who>\" variable \"folder\"\n"
           "            filehandling 3/111/3 operation 1801 first \"" + csv + "\" destination \"" +
           text(dir + "/copy/") + "\"\n"
           "            scriptaction 3/48/1 text \"" + text(report) + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace

TEST(DataActionsRun, FilesReportsAndASaveDialogAnsweredByKeys)
{
    RKTestTempDir dir;
    RKTestPlayerOptions options;
    // The save dialog gets a name and Return; the open dialog Escape; the
    // folder dialog Return on the folder it starts in.
    options.input = "200 char notes\n300 key 13\n500 key 27\n700 key 13\n900 quit\n";
    options.environment = {"TMPDIR=" + dir.Path()};
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FilePublication(dir.Path()), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "line name,Ann\n"
                         "saved " + dir.Path() + "/notes.txt\n"
                         "cancelled true\n"
                         "folder " + dir.Path() + "\\\n"
                         "opened true\n"
                         "named " + dir.Path() + "/script.log\n");
    EXPECT_EQ(DataRunFileText(dir / "script.log"), "first\r\nsecond\r\n");
    EXPECT_EQ(DataRunFileText(dir / "out.csv"), "name,Ann\r\nscore,7");
    EXPECT_EQ(DataRunFileText(dir / "copy/out.csv"), "name,Ann\r\nscore,7");
    EXPECT_EQ(DataRunFileText(dir / "run-Ann.log"), "reader Ann scored 7\r\ndone\r\n");
}

TEST(DataActionsRun, TheDemosLastPageSavesItsPictureWhereTheSaveDialogSays)
{
    std::ifstream in(std::string(std::getenv("RK_SOURCE_DIR")) + "/tools/demo/demo.plxd");
    std::stringstream description;
    description << in.rdbuf();
    RKTestTempDir dir;
    RKTestPlayerOptions options;
    // Left arrow to the last page, S once its transition is over, a name and Return.
    options.input = "300 key 0x25\n1500 key 0x53\n1700 char " + dir.Path() + "/shot\n1800 key 13\n2500 quit\n";
    options.environment = {"TMPDIR=" + dir.Path()};
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description.str(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    int32_t w = 0, h = 0, fw = 0, fh = 0;
    std::vector<uint32_t> saved, frame;
    ASSERT_TRUE(RKTestReadPng(dir / "shot.png", w, h, saved)) << run.err;
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, fw, fh, frame));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(saved, frame);
}

TEST(DataActionsRun, ASavedPagesNameTakesItsVariablesAndTextExpressions)
{
    RKTestTempDir dir;
    // A variable, an expression, a name of no variable and an expression
    // that does not parse: the last two leave nothing.
    const std::string name = dir / "shot-<who>-<score * 2 + 1><nobody><(>.png";
    const std::string d =
        "container plain version 0x05000110\n"
        "publication\n  properties\n    title \"Shot\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
        "    variables\n      var \"who\" \"Ann\"\n      var \"score\" 7\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
        "      minimum 320 240\n      title \"Shot\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
        "        events\n          event 3/0/1 name \"shot\"\n"
        "            delay 3/49/1 delay 100\n"
        "            snapshot 3/128/1 command 120 file \"" + RKTestDescriptionText(name) + "\"\n"
        "            trigger 3/22/1\n";
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    options.environment = {"TMPDIR=" + dir.Path()};
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> saved;
    ASSERT_TRUE(RKTestReadPng(dir / "shot-Ann-15.png", w, h, saved));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(saved.empty() ? 0u : saved[0], 0x996633u);
}
