#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "rklib2/RKUtil2/RKSplitPath.h"

namespace {

// Built by appending: g++ 12 warns falsely on operator+ of long strings.
std::string Joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text.append(part);
    return text;
}

struct SplitCase {
    const char* path;
    const char* drive;
    const char* directory;
    const char* fileName;
    const char* extension;
    const char* folder;
};

const SplitCase kSplitCases[] = {
    {"C:\\Program\\Sub\\a.txt", "C:", "\\Program\\Sub\\", "a", ".txt", "C:\\Program\\Sub\\"},
    {"C:\\a.txt", "C:", "\\", "a", ".txt", "C:\\"},
    {"C:a.txt", "C:", "", "a", ".txt", "C:"},
    {"C:", "C:", "", "", "", "C:"},
    {"\\\\host\\share\\f", "", "\\\\host\\share\\", "f", "", "\\\\host\\share\\"},
    {"dir/sub/name.tar.gz", "", "dir/sub/", "name.tar", ".gz", "dir/sub/"},
    {"C:\\dir.d\\noext", "C:", "\\dir.d\\", "noext", "", "C:\\dir.d\\"},
    {"C:\\P\\", "C:", "\\P\\", "", "", "C:\\P\\"},
    {".profile", "", "", "", ".profile", ""},
    {"", "", "", "", "", ""},
    {"C:\\Caf\xe9\\\xe0.txt", "C:", "\\Caf\xe9\\", "\xe0", ".txt", "C:\\Caf\xe9\\"},
};

} // namespace

TEST(SplitPath, FieldsAndFolder)
{
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.path);
        RKSplitPath split;
        EXPECT_TRUE(split.Split(c.path));
        EXPECT_STREQ(split.drive, c.drive);
        EXPECT_STREQ(split.directory, c.directory);
        EXPECT_STREQ(split.fileName, c.fileName);
        EXPECT_STREQ(split.extension, c.extension);
        EXPECT_STREQ(static_cast<const char*>(split.GetFolder()), c.folder);
    }
}

TEST(SplitPath, NullAndRepeatedSplitsStartEmpty)
{
    RKSplitPath split;
    ASSERT_TRUE(split.Split("C:\\x\\y.z"));
    EXPECT_TRUE(split.Split(nullptr));
    EXPECT_STREQ(split.drive, "");
    EXPECT_STREQ(split.directory, "");
    EXPECT_STREQ(split.fileName, "");
    EXPECT_STREQ(split.extension, "");
    ASSERT_TRUE(split.Split("name"));
    EXPECT_STREQ(split.drive, "");
    EXPECT_STREQ(split.fileName, "name");
    EXPECT_STREQ(static_cast<const char*>(split.GetFolder()), "");
}

TEST(SplitPath, PartsAtTheFieldLimits)
{
    // 255 characters fit a field; 256 do not, and nothing is kept then.
    const std::string dir255 = Joined({"\\", std::string(253, 'd'), "\\"});
    RKSplitPath split;
    ASSERT_TRUE(split.Split(Joined({"C:", dir255, "f"}).c_str()));
    EXPECT_EQ(std::string(split.directory), dir255);

    const std::string dir256 = Joined({"\\", std::string(254, 'd'), "\\"});
    EXPECT_FALSE(split.Split(Joined({"C:", dir256, "f"}).c_str()));
    EXPECT_STREQ(split.drive, "");
    EXPECT_STREQ(split.directory, "");
    EXPECT_STREQ(split.fileName, "");
    EXPECT_STREQ(static_cast<const char*>(split.GetFolder()), "");

    EXPECT_TRUE(split.Split(Joined({"C:\\", std::string(255, 'n')}).c_str()));
    EXPECT_FALSE(split.Split(Joined({"C:\\", std::string(256, 'n')}).c_str()));
    EXPECT_TRUE(split.Split(Joined({"C:\\a.", std::string(254, 'e')}).c_str()));
    EXPECT_FALSE(split.Split(Joined({"C:\\a.", std::string(255, 'e')}).c_str()));
}
