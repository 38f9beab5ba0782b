// The publication state file against an independent reader and writer of
// the format (testsupport/state_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Publication/PLXPublicationStateFile.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestTempDir.h"

namespace {

class StatePublication : public PLXPublication {
public:
    StatePublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        const uint8_t guid[16] = {0x10, 0x32, 0x54, 0x76, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        SetGuid(guid);
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
};

std::string Oracle(const std::string& arguments)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    return RKTestCommandOutput(std::string("/usr/bin/python3 ") + (source ? source : ".") +
                               "/testsupport/state_oracle.py " + arguments + " 2>&1");
}

RKScriptValue Bool(bool b)
{
    RKScriptValue v;
    v.SetBoolean(b);
    return v;
}

RKScriptValue Number(double d)
{
    RKScriptValue v;
    v.SetNumber(d);
    return v;
}

bool Save(PLXPublicationStateFile& file, PLXPublication& pub, const std::string& path)
{
    if (!file.Open(path.c_str(), true))
        return false;
    const bool written = file.Write(&pub);
    return file.Close() && written;
}

TEST(StateFile, WrittenAsTheIndependentReaderExpects)
{
    PLXTestApp app;
    RKTestTempDir dir;
    StatePublication pub;
    pub.DefineVariable(RKString("done"), Bool(true));
    PLXPublicationStateFile file;
    const std::string path = dir.Path() + "/course.state";
    ASSERT_TRUE(Save(file, pub, path));
    // {"done" = true}: count, name, attributes (any), kind 2, the byte.
    const std::string text = Oracle("state-read " + path);
    const std::string head = "publication-block 01000000" "04000000" "646f6e65";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + head.size() + 8, 11), "0200000001\n") << text;
    EXPECT_NE(text.find("version 01000000\nguid 10325476010203040506070809" "0a0b0c\nviews 0\n"), std::string::npos)
        << text;

    // Values of other kinds are left out and not counted; the values are
    // those of the snapshot the first save took.
    RKScriptValue name;
    name.SetString("Ann");
    pub.DefineVariable(RKString("who"), name);
    pub.DefineVariable(RKString("none"), RKScriptValue());
    pub.DefineVariable(RKString("score"), Number(12.5));
    ASSERT_TRUE(Save(file, pub, path));
    EXPECT_EQ(Oracle("state-read " + path).find("pub who"), std::string::npos);
    file.TakeSnapshot(&pub);
    pub.DefineVariable(RKString("score"), Number(99));
    ASSERT_TRUE(Save(file, pub, path));
    const std::string second = Oracle("state-read " + path);
    EXPECT_NE(second.find("pub who 4 \"Ann\""), std::string::npos) << second;
    EXPECT_NE(second.find("pub score 3 12.5"), std::string::npos) << second;
    EXPECT_EQ(second.find("pub none"), std::string::npos) << second;

    // A save that cannot be put in place answers false and leaves the old file.
    EXPECT_FALSE(Save(file, pub, dir.Path() + "/missing/folder/x.state"));
    EXPECT_EQ(Oracle("state-read " + path), second);
}

TEST(StateFile, ReadsWhatTheIndependentWriterWrote)
{
    PLXTestApp app;
    app.Pass(500000);
    RKTestTempDir dir;
    StatePublication pub;
    pub.DefineVariable(RKString("done"), Bool(false));
    pub.DefineVariable(RKString("score"), Number(0));
    pub.DefineVariable(RKString("PUBLICATION_TIME"), Number(0));
    const std::string content = dir.Path() + "/content.txt", path = dir.Path() + "/in.state";
    std::ofstream(content) << "guid 1032547601020304050607080" "90a0b0c\n"
                           "pub done bool true\npub score num 7.25\npub PUBLICATION_TIME num 120\n"
                           "pub elsewhere str lost\npage 0/4/99 gone num 1\n";
    ASSERT_EQ(Oracle("state-write " + path + " " + content), "");
    PLXPublicationStateFile file;
    ASSERT_TRUE(file.Open(path.c_str(), false));
    EXPECT_TRUE(file.Read(&pub));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(pub.Get(RKString("done"))->GetBoolean());
    EXPECT_EQ(pub.Get(RKString("score"))->GetNumber(), 7.25);
    EXPECT_FALSE(pub.HasProperty(RKString("elsewhere"))); // no such variable: not made
    EXPECT_EQ(pub.GetStartTime(), 500000u - 120000u);

    // Another publication's file changes nothing.
    std::ofstream(content) << "guid 00000000000000000000000000000000\npub score num 1\n";
    ASSERT_EQ(Oracle("state-write " + path + " " + content), "");
    ASSERT_TRUE(file.Open(path.c_str(), false));
    EXPECT_FALSE(file.Read(&pub));
    file.Close();
    EXPECT_EQ(pub.Get(RKString("score"))->GetNumber(), 7.25);

    // A file cut anywhere opens or not, reads or not, and never crashes.
    std::ofstream(content) << "guid 1032547601020304050607080" "90a0b0c\npub score num 3\npub done bool false\n";
    ASSERT_EQ(Oracle("state-write " + path + " " + content), "");
    const auto size = std::filesystem::file_size(path);
    for (uintmax_t n = 0; n < size; ++n) {
        const std::string cut = dir.Path() + "/cut.state";
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, n);
        if (file.Open(cut.c_str(), false)) {
            file.Read(&pub);
            file.Close();
        }
    }
    EXPECT_FALSE(file.Open((dir.Path() + "/nothing.state").c_str(), false));
}

TEST(StateFile, StoredTimeClampsAndWraps)
{
    EXPECT_EQ(PLXPublicationStateFile::StartTimeFor(500000, 120.9), 380000u);
    EXPECT_EQ(PLXPublicationStateFile::StartTimeFor(1000, std::nan("")), 1000u);
    EXPECT_EQ(PLXPublicationStateFile::StartTimeFor(0, 1.0), 0xFFFFFFFFu - 999u);
    EXPECT_EQ(PLXPublicationStateFile::StartTimeFor(0, 3.0e6), uint32_t(uint64_t(0) - 3000000000ull));
    EXPECT_EQ(PLXPublicationStateFile::StartTimeFor(7, 1e300), uint32_t(uint64_t(7) - uint64_t(9000000000000000ll) * 1000u));
}

} // namespace
