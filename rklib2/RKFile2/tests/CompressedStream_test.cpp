#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKBlockCodec.h"
#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKCompressedFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "BlockBits.h"
#include "TestMemoryFile.h"
#include "TestBytes.h"

namespace {

using RKFileTest::Get32;
using RKFileTest::Put32;

using Bytes = std::vector<uint8_t>;


Bytes TextBytes(size_t n)
{
    static const char* words[] = {"page ", "chapter ", "button ", "the ", "of ", "sound\r\n", "image ", "a "};
    std::mt19937 rng(3);
    std::string s;
    while (s.size() < n)
        s += words[rng() % 8];
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

Bytes RandomBytes(size_t n)
{
    std::mt19937 rng(5);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

struct Block {
    std::string tag;
    uint32_t size; // B
    size_t at;     // offset of B in the stream
};

// The blocks of a stored stream, as the tables lay them out.
std::vector<Block> Blocks(const Bytes& stream)
{
    std::vector<Block> blocks;
    for (size_t at = 4; at + 4 <= stream.size();) {
        uint32_t b = Get32(stream, at);
        blocks.push_back({std::string(stream.begin() + at + 4, stream.begin() + at + 6), b, at});
        at += 4 + b;
    }
    return blocks;
}

// Writes a compressed stream into memory; answers the stored bytes.
Bytes WriteStream(const Bytes& data, int level, bool blocked, size_t chunk = SIZE_MAX, int64_t reserve = -1)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    auto* target = new RKFileStreamSlave(&main);
    RKCompressedFileStreamWrite writer(target, true, level, nullptr, blocked);
    if (reserve >= 0)
        writer.ReserveIndex(uint32_t(reserve));
    for (size_t at = 0; at < data.size();) {
        size_t n = std::min(chunk, data.size() - at);
        uint32_t written = 0;
        EXPECT_TRUE(writer.Write(data.data() + at, uint32_t(n), &written));
        at += n;
    }
    writer.Flush();
    EXPECT_EQ(writer.GetExtent(), file->data.size());
    return file->data;
}

// Reads a stored stream back: everything, or from a position.
Bytes ReadStream(const Bytes& stream, uint32_t from = 0, uint32_t count = UINT32_MAX, bool* ok = nullptr)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(stream));
    RKFileStream main(file.Get());
    RKCompressedFileStreamRead reader(new RKFileStreamSlave(&main), true, uint32_t(stream.size()));
    if (count == UINT32_MAX)
        count = reader.GetTotalLength() - from;
    Bytes out(count);
    uint32_t n = 0;
    reader.Seek(from, 0);
    bool r = reader.Read(out.data(), count, &n);
    if (ok)
        *ok = r;
    out.resize(n);
    return out;
}

// A reader over a stream of one block with the total given.
struct OneBlockReader {
    OneBlockReader(uint32_t total, const Bytes& block)
    {
        Bytes stream;
        Put32(stream, total);
        Put32(stream, uint32_t(block.size()));
        stream.insert(stream.end(), block.begin(), block.end());
        file.Attach(new TestMemoryFile(stream));
        main = std::make_unique<RKFileStream>(file.Get());
        reader = std::make_unique<RKCompressedFileStreamRead>(new RKFileStreamSlave(main.get()), true,
                                                              uint32_t(stream.size()));
    }
    RKInterfacePtr<TestMemoryFile> file;
    std::unique_ptr<RKFileStream> main;
    std::unique_ptr<RKCompressedFileStreamRead> reader;
};

} // namespace

TEST(CompressedStream, RoundTripsAtEveryLevelBlockedOrNot)
{
    const Bytes text = TextBytes(300000);
    const Bytes r = RandomBytes(20000);
    for (int level = 0; level <= 9; ++level) {
        // Three blocks or more where the level's blocks are smaller than the
        // text (the random part in the first), one block where they are not.
        const uint32_t blockSize = RKCompressedFileStreamWrite::BlockSizeOfLevel(level);
        Bytes data(text.begin(), text.begin() + std::min<size_t>(text.size(), blockSize < text.size() ? 2 * blockSize + 3000 : 60000));
        data.insert(data.begin() + 1000, r.begin(), r.end());
        for (bool blocked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (blocked ? " blocked" : ""));
            Bytes stream = WriteStream(data, level, blocked, 7777);
            EXPECT_EQ(Get32(stream, 0), data.size()); // T
            if (level > 0) {
                EXPECT_LT(stream.size(), data.size());
            }
            EXPECT_EQ(ReadStream(stream), data);
            auto blocks = Blocks(stream);
            if (!blocked) {
                EXPECT_EQ(blocks.size(), 1u);
            } else {
                EXPECT_EQ(blocks.size(), (data.size() + RKCompressedFileStreamWrite::BlockSizeOfLevel(level) - 1) /
                                             RKCompressedFileStreamWrite::BlockSizeOfLevel(level));
            }
            for (const Block& b : blocks)
                EXPECT_EQ(b.tag, level == 0 ? "NC" : "JC");
        }
    }
}

TEST(CompressedStream, StoresWhatDoesNotShrink)
{
    Bytes data = RandomBytes(5000);
    Bytes stream = WriteStream(data, 6, false);
    auto blocks = Blocks(stream);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].tag, "NC");
    EXPECT_EQ(blocks[0].size, data.size() + 2);
    EXPECT_EQ(stream.size(), 4 + 4 + 2 + data.size());
    EXPECT_EQ(ReadStream(stream), data);

    Bytes ten = {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'};
    stream = WriteStream(ten, 6, false);
    EXPECT_EQ(Get32(stream, 0), 10u);
    EXPECT_EQ(Blocks(stream).size(), 1u);
    EXPECT_EQ(ReadStream(stream), ten);
}

TEST(CompressedStream, RewritesInsideTheBufferCountOnceInTheTotal)
{
    // A folder writer goes back to patch entry words: T stays the data length.
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKCompressedFileStreamWrite writer(new RKFileStreamSlave(&main), true, 6, nullptr, false);
    uint32_t n;
    ASSERT_TRUE(writer.Write("0000abcdefgh", 12, &n));
    ASSERT_TRUE(writer.Seek(0, 0));
    ASSERT_TRUE(writer.Write("WXYZ", 4, &n));
    writer.Flush();
    EXPECT_EQ(Get32(file->data, 0), 12u);
    Bytes back = ReadStream(file->data);
    EXPECT_EQ(std::string(back.begin(), back.end()), "WXYZabcdefgh");
}

TEST(CompressedStream, BlockedWritesCannotGoBackToCommittedBlocks)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKCompressedFileStreamWrite writer(new RKFileStreamSlave(&main), true, 1, nullptr, true);
    Bytes data = TextBytes(0x4000 + 10);
    uint32_t n;
    ASSERT_TRUE(writer.Write(data.data(), uint32_t(data.size()), &n));
    ASSERT_TRUE(writer.Seek(0x4000 + 2, 0));
    EXPECT_TRUE(writer.Write("zz", 2, &n)); // inside the block being filled
    ASSERT_TRUE(writer.Seek(5, 0));
    EXPECT_THROW(writer.Write("zz", 2, &n), RKFileNotSupportedException); // in the committed first block
}

TEST(CompressedStream, ReadingBackwardsRestartsFromTheFirstBlock)
{
    Bytes data = TextBytes(100000);
    Bytes stream = WriteStream(data, 1, true);
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(stream));
    RKFileStream main(file.Get());
    RKCompressedFileStreamRead reader(new RKFileStreamSlave(&main), true, uint32_t(stream.size()));
    Bytes out(16);
    uint32_t n;
    for (uint32_t at : {90000u, 20000u, 70000u, 5u, 99990u}) {
        ASSERT_TRUE(reader.Seek(at, 0));
        ASSERT_TRUE(reader.Read(out.data(), 10, &n));
        ASSERT_EQ(n, 10u);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10, data.begin() + at)) << at;
    }
    ASSERT_TRUE(reader.Seek(99995, 0));
    EXPECT_TRUE(reader.Read(out.data(), 16, &n)); // part of it is there
    EXPECT_EQ(n, 5u);
}

TEST(CompressedStream, TheIndexJumpsStraightToTheBlock)
{
    const uint32_t s = RKCompressedFileStreamWrite::BlockSizeOfLevel(1);
    Bytes data = TextBytes(5 * s + 100);
    Bytes stream = WriteStream(data, 1, true, SIZE_MAX, int64_t(data.size()));
    auto blocks = Blocks(stream);
    ASSERT_EQ(blocks[0].tag, "ID");
    ASSERT_EQ(blocks.size(), 7u);
    EXPECT_EQ(Get32(stream, blocks[0].at + 6), s);
    // Entry k is the offset of block k from the T field.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Get32(stream, blocks[0].at + 10 + 4 * k), blocks[k + 1].at);
    // Blocks 0 to 2 damaged: reading in block 3 never looks at them.
    Bytes damaged = stream;
    for (int k = 1; k <= 3; ++k)
        damaged[blocks[k].at + 10] ^= 0xFF;
    Bytes part = ReadStream(damaged, 3 * s + 5, 100);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 3 * s + 5));
    EXPECT_EQ(part.size(), 100u);
    EXPECT_EQ(ReadStream(stream), data);
}

TEST(CompressedStream, HandBuiltStreamWithEveryBlockKind)
{
    // T, a stored block, a block of another tag, a packed block, an index
    // with S = 0 (describes nothing).
    Bytes text = TextBytes(3000);
    Bytes packed(text.size() + 14);
    uint32_t r = RKBlockPack(text.data(), uint32_t(text.size()), packed.data(), 0x8001);
    ASSERT_GT(r, 0u);
    packed.resize(r);
    Bytes stream;
    Put32(stream, uint32_t(5 + text.size()));
    Put32(stream, 7);
    stream.insert(stream.end(), {'N', 'C', 'h', 'e', 'l', 'l', 'o'});
    Put32(stream, 5);
    stream.insert(stream.end(), {'Z', 'Z', 1, 2, 3});
    Put32(stream, r);
    stream.insert(stream.end(), packed.begin(), packed.end());
    Put32(stream, 10);
    stream.insert(stream.end(), {'I', 'D', 0, 0, 0, 0, 9, 0, 0, 0});
    Bytes expected = {'h', 'e', 'l', 'l', 'o'};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(ReadStream(stream), expected);
}

TEST(CompressedStream, DamagedStreamsEndReadingWithoutCrashing)
{
    Bytes good;
    Put32(good, 4);
    Put32(good, 6);
    good.insert(good.end(), {'N', 'C', 'a', 'b', 'c', 'd'});
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"block length past the stream", [](Bytes& b) { b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0x7F; }},
        {"block length 1", [](Bytes& b) { b[4] = 1; }},
        {"truncated", [](Bytes& b) { b.resize(9); }},
        {"T of 0", [](Bytes& b) { b[0] = 0; }},
        {"packed block claiming 4 GB", [](Bytes& b) {
             b.resize(8);
             b[4] = 10;
             b.insert(b.end(), {'J', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
         }},
        {"index pointing at T", [](Bytes& b) {
             Bytes head(b.begin(), b.begin() + 4);
             Bytes rest(b.begin() + 4, b.end());
             Bytes idx;
             Put32(idx, 14);
             idx.insert(idx.end(), {'I', 'D', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             b = head;
             b.insert(b.end(), idx.begin(), idx.end());
             b.insert(b.end(), rest.begin(), rest.end());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b);
        bool ok = true;
        Bytes out = ReadStream(b, 0, 4, &ok);
        EXPECT_LE(out.size(), 4u);
        if (out.size() == 4) {
            EXPECT_EQ(std::string(out.begin(), out.end()), "abcd");
        }
    }
}

TEST(CompressedStream, ClaimedLengthsCostNoMemoryUntilTheBitsBearThemOut)
{
    // T and U both claim 256 MB; the bit stream holds one literal and a
    // repeat match of 9.
    const uint32_t claim = 0x10000000;
    const Bytes block = RKBlockBitsTest::Bits().LiteralMode(8).Literal(1, 8).Put(0b01, 2).Gamma(2).Gamma(9).End().Block(claim);
    ASSERT_EQ(RKBlockCheck(block.data(), block.size()), 10u);
    OneBlockReader one(claim, block);
    RKCompressedFileStreamRead& reader = *one.reader;
    EXPECT_EQ(reader.GetTotalLength(), claim);
    uint8_t b[16];
    uint32_t n = 0;
    EXPECT_FALSE(reader.Read(b, sizeof b, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_LT(reader.GetBufferCapacity(), size_t(1) << 20);

    // A block may not hold more than the stream's total either.
    Bytes small;
    Put32(small, 5);
    Bytes packed = Bytes(block.begin(), block.end());
    packed[2] = 10, packed[3] = packed[4] = packed[5] = 0; // U = 10, as the bits say
    Put32(small, uint32_t(packed.size()));
    small.insert(small.end(), packed.begin(), packed.end());
    bool ok = true;
    EXPECT_TRUE(ReadStream(small, 0, 5, &ok).empty());
    EXPECT_FALSE(ok);

    // Real blocks that shrink a great deal are checked and read.
    Bytes zeros(3 << 20, 0);
    zeros[12345] = 7;
    Bytes stored = WriteStream(zeros, 9, false);
    EXPECT_LT(stored.size(), zeros.size() / 100);
    EXPECT_EQ(ReadStream(stored), zeros);
}

TEST(CompressedStream, RealRunsAreUnpackedOnlyAsFarAsTheyAreRead)
{
    // A true bomb: a dozen bytes of bits that do unpack to 496 MB (one
    // literal and one repeat match), with a total that allows them.
    const uint32_t claim = 0x1F000000;
    const Bytes block =
        RKBlockBitsTest::Bits().LiteralMode(8).Literal(7, 8).Put(0b01, 2).Gamma(2).Gamma(claim - 1).End().Block(claim);
    ASSERT_EQ(RKBlockCheck(block.data(), block.size()), claim);
    OneBlockReader one(claim, block);
    RKCompressedFileStreamRead& reader = *one.reader;
    Bytes b(512);
    uint32_t n = 0;
    ASSERT_TRUE(reader.Read(b.data(), 512, &n));
    EXPECT_EQ(n, 512u);
    EXPECT_EQ(b, Bytes(512, 7));
    EXPECT_LT(reader.GetBufferCapacity(), size_t(2) << 20);
    // Further on, what is held follows what was asked for.
    reader.Seek(0x300000, 0);
    ASSERT_TRUE(reader.Read(b.data(), 512, &n));
    EXPECT_EQ(b, Bytes(512, 7));
    EXPECT_LT(reader.GetBufferCapacity(), size_t(6) << 20);
    EXPECT_FALSE(reader.IsDamaged());
}

TEST(CompressedStream, AnIndexBoundsItsBlocksAndMustHaveABlockSize)
{
    const Bytes data = TextBytes(64);
    const Bytes packed = [&] {
        Bytes out(RKBlockPackBound(64) + 10);
        out.resize(RKBlockPack(data.data(), 64, out.data(), 65));
        return out;
    }();
    ASSERT_FALSE(packed.empty());
    for (uint32_t blockSize : {0u, 32u, 64u}) {
        SCOPED_TRACE(blockSize);
        Bytes stream;
        Put32(stream, 64);
        Put32(stream, 10); // "ID", S, one entry
        stream.insert(stream.end(), {'I', 'D'});
        Put32(stream, blockSize);
        Put32(stream, 18);
        Put32(stream, uint32_t(packed.size()));
        stream.insert(stream.end(), packed.begin(), packed.end());
        bool ok = true;
        Bytes got = ReadStream(stream, 0, UINT32_MAX, &ok);
        if (blockSize == 64) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(got, data);
        } else {
            // S = 0 describes no block, and a block longer than S is damage.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST(CompressedStream, ProgressHandlerCanCancelPacking)
{
    struct Stop : RKFileProgressHandler {
        void OnStreamProgress(uint32_t done, uint32_t) override
        {
            ++calls;
            if (done > 1000)
                throw RKUserExitException();
        }
        int calls = 0;
    } stop;
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKCompressedFileStreamWrite writer(new RKFileStreamSlave(&main), true, 6, nullptr, false);
    writer.SetProgress(&stop, 100000);
    Bytes data = TextBytes(100000);
    uint32_t n;
    ASSERT_TRUE(writer.Write(data.data(), uint32_t(data.size()), &n));
    EXPECT_THROW(writer.Flush(), RKUserExitException);
    EXPECT_GT(stop.calls, 0);
}

TEST(CompressedStream, FailedTargetWritesThrowFileExceptions)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    file->failWritesAfter = 10;
    RKFileStream main(file.Get());
    RKCompressedFileStreamWrite writer(new RKFileStreamSlave(&main), true, 0, nullptr, false);
    uint32_t n;
    Bytes data = TextBytes(100);
    ASSERT_TRUE(writer.Write(data.data(), uint32_t(data.size()), &n));
    EXPECT_THROW(writer.Flush(), RKFileException);
}
