// Every run that a bad publication or setting ends says why: the player's
// own box text where it has one, and one line on standard error with the
// file and what was wrong, with status 1. The damaged files are the demo
// cut or changed here, and two fuzzed publications whose reading failed
// inside the first page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string LoadMessagesRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void LoadMessagesWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of standard error that start with "player: ".
std::vector<std::string> PlayerLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("player: "))
            lines.push_back(line);
    return lines;
}

TEST(LoadMessages, EachBadInputSaysWhatWasWrong)
{
    RKTestTempDir dir;
    const std::string demoPath = RKTestInBuild(RK_DEMO_IN_BUILD);
    const std::string demo = LoadMessagesRead(demoPath);
    ASSERT_GT(demo.size(), 1000u);
    const std::string at = dir.Path() + "/";
    LoadMessagesWrite(at + "empty.plx", "");
    LoadMessagesWrite(at + "text.plx", "Just some words, not a publication.\n");
    std::string signature = demo;
    signature[16] = 'Q'; // "plxc" becomes "Qlxc"
    LoadMessagesWrite(at + "signature.plx", signature);
    LoadMessagesWrite(at + "head.plx", demo.substr(0, 30));
    LoadMessagesWrite(at + "record.plx", demo.substr(0, 400));
    LoadMessagesWrite(at + "half.plx", demo.substr(0, demo.size() / 2));
    std::filesystem::create_directory(at + "folder.plx");
    // A relative name is taken from the folder the player runs in.
    const std::string relativeFolder =
        std::filesystem::relative(at + "folder.plx", std::filesystem::current_path()).string();
    const std::string damaged = RKTestSourceDir() + "/player/tests/damaged/";
    const std::string quit = "3000 quit\n";

    struct Case {
        const char* what;
        std::string file;
        std::string input;       // "" for none
        std::string setting;     // one more NAME=value, or ""
        std::string box;         // the box's text on standard error, or "" for none
        std::string line;        // the player's one line, or its start
    } cases[] = {
        {"no such file", "no-such-folder/none.plx", quit, "", "PLX: Cannot find publication file!!",
         "player: no-such-folder/none.plx: no such file"},
        {"a folder", relativeFolder, quit, "", "PLX: Cannot find publication file!!",
         "player: " + relativeFolder + ": a folder, not a publication file"},
        {"an empty file", at + "empty.plx", quit, "", "PLX: Cannot find publication file!!",
         "player: " + at + "empty.plx: the file is empty"},
        {"not a publication", at + "text.plx", quit, "", "PLX: Cannot find publication file!!",
         "player: " + at + "text.plx: not a publication (no container format id at its start)"},
        {"a damaged header", at + "signature.plx", quit, "", "PLX: Cannot find publication file!!",
         "player: " + at + "signature.plx: damaged header (its signature is not \"plxc\")"},
        {"cut inside the folder table", at + "head.plx", quit, "", "PLX: Cannot find publication file!!",
         "player: " + at + "head.plx: cut short at byte 30 (its folder table of "},
        {"cut inside the publication's record", at + "record.plx", quit, "", "PLX: Cannot load: " + at + "record.plx",
         "player: " + at + "record.plx: cut short at byte 400 (folder 0 runs to byte "},
        {"a picture cut inside the first page", damaged + "cut-picture.plx", LoadMessagesRead(damaged + "cut-picture.input"),
         "", "PLX: The publication's first page cannot be shown: it could not be opened.",
         "player: " + damaged + "cut-picture.plx: page \"Page 1\" (0/4/2) cannot be read and is not shown: "
                                "a folder runs past the end of the file"},
        {"a sound changed inside the first page", damaged + "changed-sound.plx",
         LoadMessagesRead(damaged + "changed-sound.input"), "",
         "PLX: The publication's first page cannot be shown: it could not be opened.",
         "player: " + damaged + "changed-sound.plx: page \"Only page\" (0/4/2) cannot be read and is not shown: "},
        // Two pages play; the third one's folder lies past the cut.
        {"a later page cut off", at + "half.plx", "2000 key 0x27\n4000 key 0x27\n6000 quit\n", "", "",
         "player: " + at + "half.plx: page \"End\" (0/4/3) cannot be read and is not shown: "},
        {"an unknown display", demoPath, quit, "RK_DISPLAY=vga", "",
         "player: RK_DISPLAY=vga is not a known display; the known ones are headless and sdl"},
    };
    for (const Case& c : cases) {
        RKTestPlayerOptions options;
        options.arguments = {c.file};
        options.input = c.input;
        if (!c.setting.empty())
            options.environment = {c.setting};
        RKTestPlayerResult run = RKTestRunPlayer(options);
        SCOPED_TRACE(std::string(c.what) + "\n" + run.err);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = PlayerLines(run.err);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
        if (!c.box.empty())
            EXPECT_NE(run.err.find(c.box + "\n"), std::string::npos);
        EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos);
    }
}

TEST(LoadMessages, AnAbsoluteNameOfNoFileIsReadAsAnOptionAndSaysSo)
{
    RKTestPlayerOptions options;
    options.arguments = {"/no/such/publication.plx"};
    options.input = "1000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("; the first argument, /no/such/publication.plx, names no publication file and was read as "
                           "an option\n"),
              std::string::npos)
        << run.err;
}

TEST(LoadMessages, AHeadlessRunWithoutAnInputScriptSaysHowToEndIt)
{
    RKTestPlayerOptions options;
    options.arguments = {"no-such-folder/none.plx"};
    RKTestPlayerResult run = RKTestRunPlayer(options);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("player: a headless run without RK_INPUT runs until the publication ends; RK_INPUT=FILE "
                           "with a line such as \"5000 quit\" ends it"),
              std::string::npos)
        << run.err;
}

} // namespace
