// plxdump on containers written by the container writer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKSanitizer.h"
#include "testsupport/RKTestTempDir.h"
#include "TestBytes.h"

#ifdef RK_PLXDUMP_IN_BUILD

namespace {

using RKFileTest::ReadAll;

struct ToolRun {
    std::string out;
    int status = -1;
};

// memoryKB: run under that limit of address space (0: none); without
// keepOutput only the messages are kept.
ToolRun Plxdump(const std::string& args, unsigned memoryKB = 0, bool keepOutput = true)
{
    ToolRun r;
    std::string command = RKTestInBuild(RK_PLXDUMP_IN_BUILD) + " " + args + (keepOutput ? " 2>&1" : " 2>&1 >/dev/null");
    if (memoryKB)
        command = "ulimit -v " + std::to_string(memoryKB) + "; " + command;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string WriteContainer(const RKTestTempDir& dir, const char* name, bool compressed)
{
    std::string target = dir / name, working = dir / (std::string(name) + ".work");
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0x01000000, RKFileSignature("STAT")));
    if (compressed)
        c->SetCompression(6, false);
    EXPECT_TRUE(c->Open(true, true));
    uint8_t zero[4] = {0, 0, 0, 0};
    c->OpenFolder(zero, 4, true, false, false);
    c->Write("top data", 8);
    c->OpenFolder("PAGE", 4, true, false, false);
    c->Write("page bytes!", 11);
    c->OpenFolder("\x01\x02\x03\x04", 4, true, false, false);
    c->Write("x", 1);
    c->CloseFolder();
    c->CloseFolder();
    c->CloseFolder();
    c->Close();
    EXPECT_TRUE(c->Commit(target.c_str(), working.c_str(), nullptr, nullptr));
    return target;
}

} // namespace

TEST(Plxdump, ShowsHeaderTableAndTree)
{
    RKTestTempDir dir;
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        std::string path = WriteContainer(dir, compressed ? "c.state" : "p.state", compressed);
        ToolRun r = Plxdump(path);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(compressed ? "format: {2C97E018-26C6-4F4A-B884-56D19C68D2E3}"
                                        : "format: {CC61D9D0-F52F-4FD8-90A6-78A813FF9E07}"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("signature: \"STAT\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("version: 0x01000000"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("folder table: 2 entries"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("folder 0: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("key 50414745 \"PAGE\", 32 bytes, data block 11 bytes"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("    entry 0x00000009 key 01020304, 9 bytes, data block 1 bytes"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("entry 0x80000008 data block, 8 bytes"), std::string::npos) << r.out;

        ToolRun x = Plxdump(path + " -x 0/PAGE");
        EXPECT_EQ(x.status, 0);
        EXPECT_EQ(x.out, "page bytes!");
        x = Plxdump(path + " -x 0/PAGE/0x04030201");
        EXPECT_EQ(x.out, "x");
        x = Plxdump(path + " -x 0");
        EXPECT_EQ(x.out, "top data");
        x = Plxdump(path + " -x 0/NONE");
        EXPECT_EQ(x.status, 1);
        EXPECT_NE(x.out.find("RKFileFolderNotFoundException"), std::string::npos) << x.out;
    }
}

TEST(Plxdump, DamagedFilesGiveTheFileExceptionAndStatus1)
{
    RKTestTempDir dir;
    std::string path = WriteContainer(dir, "d.state", false);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The first entry of folder 0 claims far more than the folder holds.
    size_t entry = 28 + 4 * 2 + 8;
    bytes[entry + 2] = char(0x30);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ToolRun r = Plxdump(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("RKFileCorruptFileException"), std::string::npos) << r.out;

    // A compressed folder whose block length runs past its record.
    std::string packedPath = WriteContainer(dir, "e.state", true);
    {
        std::fstream f(packedPath, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(28 + 4 * 2 + 8 + 4 + 3); // after L, the key and T: the top byte of B
        f.put(char(0x7F));
    }
    r = Plxdump(packedPath);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("RKFileCorruptFileException"), std::string::npos) << r.out;

    std::ofstream(dir / "junk.plx", std::ios::binary) << "not a container at all";
    r = Plxdump(dir / "junk.plx");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("format id"), std::string::npos) << r.out;
}

namespace {

std::string Corpus(const char* name)
{
    return RKTestSourceDir() + "/rklib2/RKFile2/fuzz/corpus/ContainerRead/" + name;
}


} // namespace

TEST(Plxdump, ListsTheCorpusContainersAsValid)
{
    for (const char* name : {"plain", "compressed0", "compressed6", "blocked-index"}) {
        SCOPED_TRACE(name);
        ToolRun r = Plxdump(Corpus(name));
        EXPECT_EQ(r.status, 0) << r.out;
        // Keyless entries, 4-byte tags and 8-byte codes in one tree.
        EXPECT_NE(r.out.find("  entry 0x0000001E key 4B49440102030405, 30 bytes, data block 18 bytes\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("  entry 0x4000000D (no key), 13 bytes, data block none\n"
                             "    entry 0x00000009 key 44454550 \"DEEP\", 9 bytes, data block 1 bytes\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("  entry 0x80000004 data block, 4 bytes\n"), std::string::npos) << r.out;
        ToolRun x = Plxdump(Corpus(name) + " -x 0/KID\x01\x02\x03\x04\x05");
        EXPECT_EQ(x.status, 0) << x.out;
        EXPECT_EQ(x.out.size(), 18u);
        // A forced key length applies to every entry: here it cannot fit.
        ToolRun forced = Plxdump(Corpus(name) + " --key 4");
        EXPECT_EQ(forced.status, 1) << forced.out;
        EXPECT_NE(forced.out.find("key 50524F50 \"PROP\", 13 bytes"), std::string::npos) << forced.out;
        EXPECT_EQ(forced.out.find("4B49440102030405"), std::string::npos) << forced.out;
    }
}

TEST(Plxdump, WorksOutEachKeyLengthAndOpensAppendedContainers)
{
    RKTestTempDir dir;
    std::string target = dir / "mixed.plx", working = dir / "mixed.work";
    {
        RKInterfacePtr<IRKFile> file;
        file.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
        c->SetCompression(6, false);
        ASSERT_TRUE(c->Open(true, true));
        uint8_t zero[4] = {0, 0, 0, 0};
        c->OpenFolder(zero, 4, true, false, false);
        c->OpenFolder("ABCDEFGHIJKLMNOP", 16, true, false, false); // a text code
        c->OpenFolder("\x10\x00\x00\x00\x02\x00\x00\x00", 8, true, false, false); // an object code
        c->OpenFolder("TAG1", 4, true, false, false);
        c->Write("deep", 4);
        c->CloseFolder();
        c->CloseFolder();
        c->Write("text code data", 14);
        c->CloseFolder();
        c->OpenFolder("\x07\x00\x00\x00\x00\x00\x00\x00", 8, true, false, false); // a code with no content
        c->CloseFolder();
        c->OpenFolder("0123456789abcdef", 16, true, false, false);
        c->CloseFolder();
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(target.c_str(), working.c_str(), nullptr, nullptr));
    }
    const char* expected = "  entry 0x0000003E key 4142434445464748494A4B4C4D4E4F50 \"ABCDEFGHIJKLMNOP\", 62 bytes, "
                           "data block 14 bytes\n"
                           "    entry 0x00000018 key 1000000002000000, 24 bytes, data block none\n"
                           "      entry 0x0000000C key 54414731 \"TAG1\", 12 bytes, data block 4 bytes\n"
                           "        entry 0x80000004 data block, 4 bytes\n"
                           "    entry 0x8000000E data block, 14 bytes\n"
                           "  entry 0x00000008 key 0700000000000000, 8 bytes, data block none\n"
                           "  entry 0x00000010 key 30313233343536373839616263646566 \"0123456789abcdef\", 16 bytes, "
                           "data block none\n";
    ToolRun r = Plxdump(target);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    ToolRun x = Plxdump(target + " -x 0/ABCDEFGHIJKLMNOP/0x0000000200000010/TAG1");
    EXPECT_EQ(x.status, 0) << x.out;
    EXPECT_EQ(x.out, "deep");

    // The same container carried at the end of a host program, with a tail.
    std::string host = "MZ host program bytes";
    std::string container = ReadAll(target);
    std::string trailer(4, '\0');
    for (int i = 0; i < 4; ++i)
        trailer[i] = char(uint32_t(container.size()) >> (8 * i));
    uint8_t marker[16];
    RKGUIDToBytes(RK_EMBEDDED_MARKER, marker);
    std::string carried = host + container + trailer + std::string(reinterpret_cast<char*>(marker), 16) + "tail";
    std::string hostPath = dir / "player.bin";
    std::ofstream(hostPath, std::ios::binary) << carried;
    r = Plxdump(hostPath);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    x = Plxdump(hostPath + " -x 0/ABCDEFGHIJKLMNOP");
    EXPECT_EQ(x.status, 0) << x.out;
    EXPECT_EQ(x.out, "text code data");
}

TEST(Plxdump, BombsAndSizeZeroIndexesAreDamageNotMemory)
{
    // An index whose block size is 0 describes nothing: reading is damage.
    ToolRun x = Plxdump(Corpus("index-size0") + " -x 0");
    EXPECT_EQ(x.status, 1) << x.out;
    EXPECT_NE(x.out.find("RKFileCorruptFileException"), std::string::npos) << x.out;
    {
        RKInterfacePtr<IRKFile> file;
        file.Attach(static_cast<IRKFile*>(new RKWin32File(Corpus("index-size0").c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("STAT")));
        ASSERT_TRUE(c->Open(false, false));
        uint8_t zero[4] = {0, 0, 0, 0};
        uint8_t b[8];
        EXPECT_THROW(
            {
                c->OpenFolder(zero, 4, false, false, true);
                c->Read(b, 6);
            },
            RKFileException);
        c->Close();
    }
#if !RK_ASAN
    // 74 bytes that truly unpack to 496 MB. Listed, its data is never
    // gathered; read whole within too little memory, it is damage, not a
    // crash. (The sanitizers' own reservations rule out a memory limit.)
    ToolRun r = Plxdump(Corpus("bomb"), 300000);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("entry 0x9EFFFFFC data block, 520093692 bytes"), std::string::npos) << r.out;
    r = Plxdump(Corpus("bomb") + " -x 0", 300000, false);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("plxdump: "), std::string::npos) << r.out;
#endif
}

#endif
