#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "testsupport/RKTestTempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kMarker = {0x80, 0x3A, 0x72, 0xED, 0xF3, 0xBF, 0xD2, 0x11, 0x80, 0x8B, 0, 0, 0, 0, 0, 0};

Bytes Host(const std::string& program, const std::string& data, size_t tail)
{
    Bytes b(program.begin(), program.end());
    b.insert(b.end(), data.begin(), data.end());
    uint32_t n = uint32_t(data.size());
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(n >> (8 * i)));
    b.insert(b.end(), kMarker.begin(), kMarker.end());
    b.insert(b.end(), tail, 0x5A);
    return b;
}

std::string Save(const RKTestTempDir& dir, const Bytes& b, const char* name = "player.exe")
{
    return dir.Write(name, std::string(b.begin(), b.end()));
}

std::string ReadAll(RKEmbeddedFile& f)
{
    std::string s;
    char buf[64];
    uint32_t n = 0;
    while (f.Read(buf, sizeof buf, &n) && n)
        s.append(buf, n);
    return s;
}

} // namespace

TEST(EmbeddedFile, FindsTheTrailerWithinTheLast10255Bytes)
{
    RKTestTempDir dir;
    for (size_t tail : {size_t(0), size_t(17), size_t(10239)}) {
        SCOPED_TRACE(tail);
        RKEmbeddedFile f;
        f.SetPath(Save(dir, Host("MZ program bytes", "publication!", tail)).c_str());
        ASSERT_TRUE(f.Open(RK_OPEN_READ));
        EXPECT_EQ(f.GetDataStart(), 16u);
        EXPECT_EQ(f.Tell(), 0u);
        EXPECT_EQ(ReadAll(f), "publication!");
        EXPECT_EQ(f.Tell(), 12u);
        EXPECT_EQ(f.GetSize(0), 16 + 12 + 20 + tail); // the host's size
        f.Close();
    }
    RKEmbeddedFile far;
    far.SetPath(Save(dir, Host("MZ", "data", 10240)).c_str());
    EXPECT_FALSE(far.Open(RK_OPEN_READ));
    EXPECT_EQ(far.GetOpenCount(), 0u);
}

TEST(EmbeddedFile, ShortOrDamagedHostsDoNotOpen)
{
    RKTestTempDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"shorter than a marker", Bytes(10, 1)},
        {"no marker", Bytes(5000, 2)},
        {"marker without a length", kMarker},
        {"length beyond the host", [] {
             Bytes b = Host("", "abc", 0);
             b[3] = 0x7F;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RKEmbeddedFile f;
        f.SetPath(Save(dir, c.bytes).c_str());
        EXPECT_FALSE(f.Open(RK_OPEN_READ));
    }
    RKEmbeddedFile missing;
    missing.SetPath((dir / "none.exe").c_str());
    EXPECT_FALSE(missing.Open(RK_OPEN_READ));
    EXPECT_FALSE(missing.Open(RK_OPEN_WRITE));
    RKEmbeddedFile none;
    EXPECT_FALSE(none.Open(RK_OPEN_READ));
}

TEST(EmbeddedFile, SeeksAndReadsStayInsideTheData)
{
    RKTestTempDir dir;
    RKEmbeddedFile f;
    f.SetPath(Save(dir, Host("HOST", "0123456789", 3)).c_str());
    ASSERT_TRUE(f.Open(RK_OPEN_READ));
    EXPECT_TRUE(f.Seek(0, RK_SEEK_END));
    EXPECT_EQ(f.Tell(), 10u);
    char b[32];
    uint32_t n = 7;
    EXPECT_FALSE(f.Read(b, 1, &n));
    EXPECT_TRUE(f.Seek(0, RK_SEEK_SET));
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_TRUE(f.Seek(-3, RK_SEEK_END));
    EXPECT_TRUE(f.Read(b, 32, &n));
    EXPECT_EQ(std::string(b, n), "789");
    EXPECT_TRUE(f.Seek(-5, RK_SEEK_CUR));
    EXPECT_TRUE(f.ReadExact(b, 2));
    EXPECT_EQ(std::string(b, 2), "56");
    // A negative distance from the start reaches back into the host.
    EXPECT_TRUE(f.Seek(-2, RK_SEEK_SET));
    EXPECT_EQ(f.Tell(), uint32_t(-2));
    EXPECT_TRUE(f.ReadExact(b, 3));
    EXPECT_EQ(std::string(b, 3), "ST0");
    EXPECT_FALSE(f.Seek(-5, RK_SEEK_SET));
    f.Close();
    EXPECT_EQ(f.Tell(), RK_FILE_NO_POSITION);
}

TEST(EmbeddedFile, WritingAppendsNewDataAndTrailer)
{
    RKTestTempDir dir;
    std::string path = Save(dir, Host("PROGRAM", "old data", 0));
    const size_t before = 7 + 8 + 20;
    RKEmbeddedFile w;
    w.SetPath(path.c_str());
    ASSERT_TRUE(w.Open(RK_OPEN_WRITE));
    std::string data(100, 'n');
    uint32_t n = 0;
    ASSERT_TRUE(w.Write(data.data(), 100, &n));
    EXPECT_EQ(w.Tell(), 100u);
    w.Close();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(size_t(in.tellg()), before + 104);

    RKEmbeddedFile r;
    r.SetPath(path.c_str());
    ASSERT_TRUE(r.Open(RK_OPEN_READ));
    EXPECT_EQ(r.GetDataLength(), 100u);
    EXPECT_EQ(ReadAll(r), data);
    r.Close();

    // Create-anew is not honoured: the host program stays, only new data
    // and a trailer follow it.
    RKEmbeddedFile again;
    again.SetPath(path.c_str());
    ASSERT_TRUE(again.Open(RK_OPEN_WRITE | RK_OPEN_CREATE));
    ASSERT_TRUE(again.Write("xyz", 3, &n));
    again.Close();
    std::ifstream host(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(host)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.substr(0, 7), "PROGRAM");
    EXPECT_EQ(all.size(), before + 104 + 3 + 4);
    ASSERT_TRUE(r.Open(RK_OPEN_READ));
    EXPECT_EQ(ReadAll(r), "xyz");
    r.Close();
}

TEST(EmbeddedFile, TrailerFinderChecksTheLengthAgainstTheHost)
{
    Bytes b = Host("xx", "abcd", 5);
    uint64_t start = 0;
    uint32_t length = 0;
    ASSERT_TRUE(RKEmbeddedFile::FindTrailer(b.data(), b.size(), b.size(), start, length));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(length, 4u);
    // Only part of a large host in view: the start is counted in the host.
    Bytes tail(b.begin() + 3, b.end());
    ASSERT_TRUE(RKEmbeddedFile::FindTrailer(tail.data(), tail.size(), 1000 + b.size(), start, length));
    EXPECT_EQ(start, 1002u);
    b[2 + 4] = 0xFF; // length byte
    b[2 + 4 + 3] = 0xFF;
    EXPECT_FALSE(RKEmbeddedFile::FindTrailer(b.data(), b.size(), b.size(), start, length));
}
