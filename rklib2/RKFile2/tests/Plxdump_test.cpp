// plxdump on containers written by the container writer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"

#ifdef RK_PLXDUMP_PATH

namespace {

struct ToolRun {
    std::string out;
    int status = -1;
};

ToolRun Plxdump(const std::string& args)
{
    ToolRun r;
    std::string command = std::string(RK_PLXDUMP_PATH) + " " + args + " 2>&1";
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

#endif
