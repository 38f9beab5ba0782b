#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "rklib2/RKFile2/RKFileStream.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKFile2/RKMemoryFileStream.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "TestMemoryFile.h"

namespace {

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + i / 256);
    return v;
}

uint8_t At(size_t i)
{
    return uint8_t(i * 7 + i / 256);
}

} // namespace

TEST(FileStream, SlavesKeepPositionsOfTheirOwnAndLeaveTheMasterAlone)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(Counting(1000)));
    RKFileStream master(file.Get());
    ASSERT_TRUE(master.Seek(100, 0));
    RKFileStream *a = nullptr, *b = nullptr;
    ASSERT_TRUE(master.CreateSlave(&a));
    ASSERT_TRUE(master.CreateSlave(&b));
    std::unique_ptr<RKFileStream> ua(a), ub(b);
    // CreateSlave of a plain stream gives a stream over the file from here.
    uint8_t x[4];
    uint32_t n = 0;
    ASSERT_TRUE(a->Read(x, 4, &n));
    EXPECT_EQ(x[0], At(100));

    RKFileStreamSlave s1(&master), s2(&master);
    ASSERT_TRUE(master.Seek(500, 0));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(s1.Read(x, 2, &n));
        EXPECT_EQ(x[0], At(100 + round * 2));
        EXPECT_EQ(master.Tell(), 500u);
        ASSERT_TRUE(s2.Read(x, 3, &n));
        EXPECT_EQ(x[0], At(100 + round * 3));
        EXPECT_EQ(master.Tell(), 500u);
    }
    EXPECT_EQ(s1.GetExtent(), 6u);
}

TEST(FileStream, SlaveOfASlaveAddsBases)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(Counting(1000)));
    RKFileStream master(file.Get());
    RKFileStreamSlave slave(&master, 100);
    ASSERT_TRUE(slave.Seek(10, 0));
    RKFileStream* inner = nullptr;
    ASSERT_TRUE(slave.CreateSlave(&inner));
    std::unique_ptr<RKFileStream> owned(inner);
    ASSERT_TRUE(slave.Seek(50, 1)); // later moves of the parent do not move the child
    uint8_t x;
    uint32_t n = 0;
    ASSERT_TRUE(inner->Read(&x, 1, &n));
    EXPECT_EQ(x, At(110));
}

TEST(FileStream, ZeroReadsOriginsAndRange)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(Counting(10)));
    RKFileStream s(file.Get());
    uint32_t n = 5;
    EXPECT_TRUE(s.Read(nullptr, 0, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(file->reads, 0);
    EXPECT_FALSE(s.Seek(0, 2));
    RKFileStreamSlave slave(&s);
    EXPECT_FALSE(slave.Seek(0, 2));
    EXPECT_FALSE(s.Seek(-1, 0));
    EXPECT_FALSE(s.Seek(int64_t(0x100000000), 0)); // outside 32 bits
    RKFileStream none;
    uint8_t x;
    EXPECT_FALSE(none.Read(&x, 1, &n));
    EXPECT_FALSE(none.Write(&x, 1, &n));
}

TEST(FileStream, WritesRaiseTheExtentAndTellTheProgressHandler)
{
    struct Progress : RKFileProgressHandler {
        void OnStreamProgress(uint32_t done, uint32_t total) override
        {
            last = done;
            expected = total;
        }
        uint32_t last = 0, expected = 0;
    } progress;
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream s(file.Get());
    s.SetProgress(&progress, 77);
    uint32_t n = 0;
    ASSERT_TRUE(s.Write("abcdef", 6, &n));
    ASSERT_TRUE(s.Seek(2, 0));
    ASSERT_TRUE(s.Write("XY", 2, &n));
    EXPECT_EQ(s.GetExtent(), 6u);
    EXPECT_EQ(progress.last, 6u);
    EXPECT_EQ(progress.expected, 77u);
    EXPECT_EQ(std::string(file->data.begin(), file->data.end()), "abXYef");
}

TEST(MemoryFileStream, ServesTheRegionThroughItsCache)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(Counting(100000)));
    RKFileStream master(file.Get());
    ASSERT_TRUE(master.Seek(1000, 0));

    RKMemoryFileStream small(&master, 100);
    std::vector<uint8_t> buf(200);
    uint32_t n = 0;
    EXPECT_TRUE(small.Read(buf.data(), 200, &n));
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(buf[0], At(1000));
    EXPECT_EQ(buf[99], At(1099));
    EXPECT_FALSE(small.Write("x", 1, &n));

    const uint32_t region = 40 * 1024;
    RKMemoryFileStream big(&master, region);
    ASSERT_TRUE(big.Seek(region - 10, 0));
    ASSERT_TRUE(big.Read(buf.data(), 10, &n));
    ASSERT_EQ(n, 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buf[i], At(1000 + region - 10 + i));
    ASSERT_TRUE(big.Seek(0, 0));
    ASSERT_TRUE(big.Read(buf.data(), 20, &n));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(buf[i], At(1000 + i));

    // Clones read with positions of their own through the owner's cache.
    ASSERT_TRUE(big.Seek(0x8000 - 2, 0));
    RKFileStream* clone = nullptr;
    ASSERT_TRUE(big.CreateSlave(&clone));
    std::unique_ptr<RKFileStream> owned(clone);
    ASSERT_TRUE(clone->Read(buf.data(), 6, &n)); // across a cache refill
    ASSERT_EQ(n, 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buf[i], At(1000 + 0x8000 - 2 + i));
    EXPECT_EQ(big.Tell(), 0x8000u - 2);
}
