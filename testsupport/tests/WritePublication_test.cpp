// The writer helper: descriptions become files that the container reads.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

RKInterfacePtr<RKCompiledFile> OpenContainer(const std::string& path)
{
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    EXPECT_TRUE(c->Open(false, false));
    return c;
}

std::string ReadData(RKCompiledFile& c)
{
    uint32_t length = 0;
    c.GetDataLength(&length);
    std::string data(length, '\0');
    c.Read(data.data(), length);
    return data;
}

const char kDescription[] =
    "container plain version 0x05000110\n"
    "translations\n"
    "  text 555 \"Wrong password.\"\n"
    "folder 3\n"
    "  entry \"PROP\"\n"
    "    data u32 7\n"
    "  entry 0/4/1\n"
    "    data str \"page\"\n";

void CheckDescription(RKCompiledFile& c)
{
    EXPECT_EQ(c.GetVersion(), 0x05000110u);
    uint8_t five[4] = {5, 0, 0, 0};
    c.OpenFolder(five, 4, false, false, true);
    EXPECT_EQ(ReadData(c), std::string("\x01\0\0\0\x2B\x02\0\0\x0F\0\0\0Wrong password.", 27));
    c.CloseFolder();
    uint8_t three[4] = {3, 0, 0, 0};
    c.OpenFolder(three, 4, false, false, false);
    c.OpenFolder("PROP", 4, false, false, true);
    EXPECT_EQ(ReadData(c), std::string("\x07\0\0\0", 4));
    c.CloseFolder();
    const uint8_t page[8] = {0, 0, 4, 0, 1, 0, 0, 0};
    c.OpenFolder(page, 8, false, false, true);
    EXPECT_EQ(ReadData(c), std::string("\x04\0\0\0page", 8));
    c.CloseFolder();
    c.CloseFolder();
}

TEST(WritePublication, PlainAndCompressedFilesRead)
{
    std::string path = RKTestWritePublication(kDescription);
    ASSERT_FALSE(path.empty());
    CheckDescription(*OpenContainer(path).Get());

    RKTestTempDir dir;
    for (const char* level : {"0", "6"}) {
        std::string packed = RKTestWritePublication(dir, kDescription, std::string("pub") + level + ".plx",
                                                    {"--compressed", level});
        ASSERT_FALSE(packed.empty());
        CheckDescription(*OpenContainer(packed).Get());
    }
}

TEST(WritePublication, CountersFromTheCommandLine)
{
    RKTestTempDir dir;
    std::string path = RKTestWritePublication(dir, "repeat ${N}\n  folder ${i + 1}\n    data u8 ${i}\n", "n.plx",
                                              {"-D", "N=3"});
    ASSERT_FALSE(path.empty());
    auto c = OpenContainer(path);
    EXPECT_EQ(c->GetTableCount(), 5u);
    uint8_t key[4] = {3, 0, 0, 0};
    c->OpenFolder(key, 4, false, false, true);
    EXPECT_EQ(ReadData(*c.Get()), std::string("\x02", 1));
}

TEST(WritePublication, WriterErrorsFailTheTest)
{
    std::string path;
    EXPECT_NONFATAL_FAILURE(path = RKTestWritePublication("folder 1\nfolder 1\n"), "folder 1 is used twice");
    EXPECT_TRUE(path.empty());
}

} // namespace
