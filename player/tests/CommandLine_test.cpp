#include <gtest/gtest.h>

#include <fstream>

#include "player/PLXPlayerCommandLine.h"
#include "testsupport/RKTestTempDir.h"

namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* path;
    std::vector<std::string> options;
};

TEST(PlayerCommandLine, SplitsPathAndOptions)
{
    const LineCase cases[] = {
        {"path and two options, the second quoted", {"pub.plx", "/alpha", "/\"two words\""}, "pub.plx",
         {"alpha", "\"two words\""}},
        {"leading slash that names no file", {"/alpha", "/beta"}, "", {"alpha", "beta"}},
        {"path with a trailing space is kept whole", {"pub.plx ", "/alpha"}, "pub.plx ", {"alpha"}},
        {"two spaces end the options", {"pub.plx", "/a  /b"}, "pub.plx", {"a"}},
        {"a word without slash ends the options", {"pub.plx", "/a", "b", "/c"}, "pub.plx", {"a"}},
        {"no slash at all: the path only", {"my pub.plx", "x", "\"y\""}, "my pub.plx", {}},
        {"space inside quotes stays in the option", {"p", "/k=\"a b\" /z"}, "p", {"k=\"a b\"", "z"}},
        {"empty option", {"p", "/", "/x"}, "p", {"", "x"}},
        {"no arguments", {}, "", {}},
    };
    for (const LineCase& c : cases) {
        std::string path;
        std::vector<std::string> options;
        PLXPlayerCommandLine::Split(c.arguments, path, options);
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(options, c.options) << c.name;
    }
}

TEST(PlayerCommandLine, AbsolutePathOfAFileIsThePath)
{
    RKTestTempDir dir;
    std::string file = dir.Path() + "/pub.plx";
    std::ofstream(file) << "x";
    std::string path;
    std::vector<std::string> options;
    PLXPlayerCommandLine::Split({file, "/opt"}, path, options);
    EXPECT_EQ(path, file);
    EXPECT_EQ(options, std::vector<std::string>{"opt"});
    // A folder is no publication file: its name is an option.
    PLXPlayerCommandLine::Split({dir.Path()}, path, options);
    EXPECT_EQ(path, "");
    EXPECT_EQ(options, std::vector<std::string>{dir.Path().substr(1)});
}

TEST(PlayerCommandLine, DefaultPublicationBesideTheProgram)
{
    RKTestTempDir dir;
    const std::string base = dir.Path() + "/";
    std::ofstream(base + "player") << "p";
    std::ofstream(base + "viewer.bin") << "p";
    std::ofstream(base + "viewer.plx") << "x";
    // No extension: ".plx" is added; with none beside it, the program itself.
    EXPECT_EQ(PLXPlayerCommandLine::DefaultPublication(base + "player"), base + "player");
    std::ofstream(base + "player.plx") << "x";
    EXPECT_EQ(PLXPlayerCommandLine::DefaultPublication(base + "player"), base + "player.plx");
    EXPECT_EQ(PLXPlayerCommandLine::DefaultPublication(base + "viewer.bin"), base + "viewer.plx");
    // A dot in a folder name is no extension.
    EXPECT_EQ(PLXPlayerCommandLine::DefaultPublication("/no.such/prog"), "/no.such/prog");
    EXPECT_FALSE(PLXPlayerCommandLine::GetProgramPath().empty());
}

} // namespace
