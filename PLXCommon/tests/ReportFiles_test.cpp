// Report files: names, numbers, text-mode and scrambled lines, the last
// checked against python's own scrambling.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "PLXCommon/Player/PLXReportFiles.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReportFiles, ScrambledLinesKnownAnswers)
{
    EXPECT_EQ(PLXReportFiles::Scramble("Hi", "ab"), std::string("\x22\x29\x0B\x22\r\n"));
    EXPECT_EQ(PLXReportFiles::Scramble("C", "ab"), std::string("\x22\x22\x22\x22\r\n"));
    EXPECT_EQ(PLXReportFiles::Scramble("", "key"), std::string("\"\"\r\n"));
}

TEST(ReportFiles, NumbersNamesAndModes)
{
    RKTestTempDir dir;
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    PLXReportFiles r;
    const std::string reports = dir.Path() + "/Reports";
    std::filesystem::create_directories(reports);

    ASSERT_TRUE(r.SetFile(0, (reports + "/result.txt").c_str(), false, nullptr));
    RKString name;
    r.GetFilename(0, name);
    EXPECT_EQ(std::string(name.GetText()), reports + "/result.log");
    EXPECT_STREQ(PLXReportFiles::BuildName("C:\\Reports\\result.txt").GetText(), "C:\\Reports\\result.log");
    EXPECT_STREQ(PLXReportFiles::BuildName("result").GetText(), "result.log");
    // One file is never open under two numbers, whatever the case; number
    // 0 is closed first, so it may take it again.
    EXPECT_FALSE(r.SetFile(1, (reports + "/Result.LOG").c_str(), false, nullptr));
    EXPECT_FALSE(r.IsOpen(1));
    EXPECT_TRUE(r.SetFile(0, (reports + "/RESULT.txt").c_str(), false, nullptr));
    r.WriteString(0, "line one\nline two\n");
    // A bare name opens in the current folder.
    ASSERT_TRUE(r.SetFile(2, "bare", false, nullptr));
    r.WriteString(2, "x");
    // A one-character key writes the text unchanged (binary); a longer one scrambles.
    ASSERT_TRUE(r.SetFile(3, (reports + "/k1.txt").c_str(), false, "k"));
    r.WriteString(3, "a\nb");
    ASSERT_TRUE(r.SetFile(4, (reports + "/k2.txt").c_str(), false, "Secret"));
    r.WriteString(4, "Score: 10\n\"quoted\"");
    r.WriteString(9, "nobody"); // no file: nothing
    EXPECT_FALSE(r.SetFile(5, "", false, nullptr));
    EXPECT_FALSE(r.SetFile(5, (dir.Path() + "/no/such/folder/x").c_str(), false, nullptr));
    r.Close(7); // unknown: nothing
    EXPECT_TRUE(r.IsOpen(0));
    r.Close(-1);
    EXPECT_FALSE(r.IsOpen(0) || r.IsOpen(2) || r.IsOpen(3) || r.IsOpen(4));

    // Appending keeps what was there.
    ASSERT_TRUE(r.SetFile(0, (reports + "/result.txt").c_str(), true, nullptr));
    r.WriteString(0, "three\n");
    r.CloseAll();
    std::filesystem::current_path(cwd);

    // "RESULT" found the existing file, as names are found without regard to case.
    EXPECT_FALSE(std::filesystem::exists(reports + "/RESULT.log"));
    EXPECT_EQ(Slurp(reports + "/result.log"), "line one\r\nline two\r\nthree\r\n");
    EXPECT_EQ(Slurp(dir.Path() + "/bare.log"), "x");
    EXPECT_EQ(Slurp(reports + "/k1.log"), "a\nb");

    // python computes the scrambled line on its own.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; k=b'Secret'; t=b'Score: 10\\n\\\"quoted\\\"'; "
        "b=bytes(c ^ k[i % len(k)] for i, c in enumerate(t)); "
        "sys.stdout.buffer.write(b'\\\"' + b.replace(b'\\\"', b'\\\"\\\"') + b'\\\"\\r\\n')\"";
    const std::string expected = RKTestCommandOutput(command);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Slurp(reports + "/k2.log"), expected);
}

} // namespace
