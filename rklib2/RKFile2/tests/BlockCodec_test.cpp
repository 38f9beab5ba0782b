#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKBlockCodec.h"
#include "BlockBits.h"

namespace {

using Bytes = std::vector<uint8_t>;

using RKBlockBitsTest::Bits;

Bytes Unpack(const Bytes& packed, uint32_t* result = nullptr, size_t capacity = SIZE_MAX)
{
    uint32_t u = RKBlockUnpackedLength(packed.data(), packed.size());
    Bytes out(capacity == SIZE_MAX ? u : capacity);
    uint32_t r = RKBlockUnpack(packed.data(), packed.size(), out.data(), out.size());
    if (result)
        *result = r;
    out.resize(r);
    return out;
}

Bytes Pack(const Bytes& src, uint32_t window = 0x8001)
{
    Bytes out(RKBlockPackBound(uint32_t(src.size())) + 10);
    uint32_t r = RKBlockPack(src.data(), uint32_t(src.size()), out.data(), window);
    out.resize(r);
    return out;
}

Bytes Text(size_t n, unsigned seed = 1)
{
    static const char* words[] = {"the", "chapter", "page", "of", "a", "publication", "reader", "button", "and",
                                  "sound", "image", "opens", "with", "to", "is", "in", "Quickly,", "script", "text."};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % (sizeof(words) / sizeof(*words))];
        s += (rng() % 11 == 0) ? "\r\n" : " ";
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

Bytes Random(size_t n, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

// A 24-bit picture: gradients, flat areas and a few edges, as bitmaps have.
Bytes Bitmap(int w, int h)
{
    Bytes b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool box = x > w / 4 && x < w / 2 && y > h / 3 && y < 2 * h / 3;
            b.push_back(box ? 0x20 : uint8_t(x * 255 / w));
            b.push_back(box ? 0xC0 : uint8_t(y * 255 / h));
            b.push_back(uint8_t((x / 16 + y / 16) % 2 ? 0xFF : 0x80));
        }
    return b;
}

} // namespace

TEST(BlockCodec, RoundTripsTypicalData)
{
    struct Case {
        const char* name;
        Bytes data;
        uint32_t window;
    } cases[] = {
        {"text", Text(200000), 0x80001},
        {"short text", Text(1500, 3), 0x80001},
        {"bitmap", Bitmap(320, 200), 0x80001},
        {"zeros", Bytes(70000, 0), 0x8001},
        {"one run", Bytes(5000, 0xAB), 0x8001},
        {"text beyond 64K window", Text(300000, 5), 0x100001},
        {"small window", Text(50000, 9), 1024},
        {"mixed", [] {
             Bytes b = Text(20000);
             Bytes r = Random(3000);
             b.insert(b.end(), r.begin(), r.end());
             Bytes t = Text(20000, 2);
             b.insert(b.end(), t.begin(), t.end());
             Bytes z(5000, 0);
             b.insert(b.end(), z.begin(), z.end());
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }(), 0x10001},
        {"high bytes", [] {
             // Bytes in a narrow high band, with a few low outliers that the
             // band's literal mode cannot hold.
             Bytes b;
             std::mt19937 rng(4);
             for (int i = 0; i < 30000; ++i)
                 b.push_back(i % 1000 < 3 ? uint8_t(rng() % 0x40) : uint8_t(0xC0 + rng() % 40));
             EXPECT_EQ(std::count_if(b.begin(), b.end(), [](uint8_t v) { return v < 0xC0; }), 90);
             return b;
         }(), 0x8001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packed = Pack(c.data, c.window);
        ASSERT_GT(packed.size(), 6u);
        EXPECT_LT(packed.size(), c.data.size());
        EXPECT_EQ(RKBlockUnpackedLength(packed.data(), packed.size()), c.data.size());
        EXPECT_EQ(RKBlockCheck(packed.data(), packed.size()), c.data.size());
        EXPECT_EQ(Unpack(packed), c.data);
    }
}

TEST(BlockCodec, RoundTripsEverySmallSizeOrGivesUp)
{
    for (size_t n = 1; n < 300; ++n) {
        for (int kind = 0; kind < 3; ++kind) {
            Bytes src = kind == 0 ? Text(n, unsigned(n)) : kind == 1 ? Bytes(n, uint8_t(n)) : Bitmap(int(n), 1);
            Bytes packed = Pack(src);
            if (packed.empty())
                continue; // did not shrink: stored by the stream instead
            ASSERT_LE(packed.size(), src.size()) << n;
            ASSERT_EQ(Unpack(packed), src) << "size " << n << " kind " << kind;
        }
    }
}

TEST(BlockCodec, IncompressibleDataGivesZero)
{
    Bytes r = Random(100000);
    Bytes out(r.size() + 14);
    EXPECT_EQ(RKBlockPack(r.data(), uint32_t(r.size()), out.data(), 0x8001), 0u);
    Bytes tiny = {1, 2, 3};
    Bytes out2(tiny.size() + 14);
    EXPECT_EQ(RKBlockPack(tiny.data(), 3, out2.data(), 0x8001), 0u);
    EXPECT_EQ(RKBlockPack(nullptr, 0, out2.data(), 0x8001), 0u);
}

TEST(BlockCodec, ThousandEqualBytesAreOneLiteralAndOneRepeatMatch)
{
    Bytes src(1000, 0x41);
    Bits expected;
    expected.LiteralMode(8).Literal(0x41, 8).Put(0b01, 2).Gamma(2).Gamma(999).End();
    EXPECT_EQ(Pack(src), expected.Block(1000));
}

TEST(BlockCodec, HandBuiltStreamsDecodeByTheCommandTable)
{
    struct Case {
        const char* name;
        Bits bits;
        uint32_t unpacked;
        Bytes expected;
    };
    std::vector<Case> cases;
    cases.push_back({"zero byte in both widths, first byte included",
                     Bits().LiteralMode(8).Put(0b0010001, 7).Literal(5, 8).LiteralMode(7, 0x60).Put(0b0010001, 7).Literal(3, 7).End(),
                     4, {0, 5, 0, 0x63}});
    cases.push_back({"literal base wraps modulo 256",
                     Bits().LiteralMode(7, 0xF0).Literal(0x20, 7).End(), 1, {0x10}});
    cases.push_back({"near byte copies one byte from distance v - 1 and keeps the last distance",
                     Bits().LiteralMode(8).Literal('a', 8).Literal('b', 8).Literal('c', 8).Put(0b001, 3).Put(4, 4)
                         .Put(0b01, 2).Gamma(2).Gamma(2).End(),
                     6, {'a', 'b', 'c', 'a', 'a', 'a'}});
    cases.push_back({"short match sets the last distance",
                     Bits().LiteralMode(8).Literal('x', 8).Literal('y', 8).Put(0, 3).Put(2, 7).Put(3, 2)
                         .Put(0b01, 2).Gamma(2).Gamma(3).End(),
                     10, {'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y'}});
    cases.push_back({"end command stops even when words remain",
                     Bits().LiteralMode(8).Literal('q', 8).End().Literal('r', 8).Literal('s', 8).Put(0xFFFFFFFF, 32), 1, {'q'}});
    {
        // K command with n = 2 reads 5 bits; K = 10 gives gamma matches 10 low bits.
        Bytes expected;
        Bits b;
        b.LiteralMode(8);
        for (int i = 0; i < 1100; ++i) {
            uint8_t v = uint8_t(i * 7 + i / 256);
            expected.push_back(v);
            b.Literal(v, 8);
        }
        b.Put(0, 3).Put(0, 7).Put(2, 2).Put(10, 5);
        uint32_t distance = 0x403; // (1 << 10) | 3
        b.Put(0b01, 2).Gamma((distance >> 10) + 3).Put(distance & 0x3FF, 10).Gamma(5);
        for (int i = 0; i < 5 + 1; ++i) // length bonus 1 at this distance
            expected.push_back(expected[expected.size() - distance]);
        b.End();
        cases.push_back({"K command", b, uint32_t(expected.size()), expected});
    }
    {
        // Distance 0x7F as a gamma match carries a length bonus of 4.
        Bytes expected;
        Bits b;
        b.LiteralMode(8);
        for (int i = 0; i < 0x7F; ++i) {
            expected.push_back(uint8_t(i + 1));
            b.Literal(uint8_t(i + 1), 8);
        }
        b.Put(0b01, 2).Gamma((0x7F >> 8) + 3).Put(0x7F, 8).Gamma(2);
        for (int i = 0; i < 6; ++i)
            expected.push_back(expected[expected.size() - 0x7F]);
        b.End();
        cases.push_back({"gamma match at distance 0x7F", b, uint32_t(expected.size()), expected});
    }
    {
        // Two raw runs in a row, then back to commands.
        Bytes expected;
        Bits b;
        b.LiteralMode(7, 0x40).Put(0b0010000, 7).Put(1, 1);
        for (int i = 0; i < 512; ++i) {
            expected.push_back(uint8_t(i * 13));
            b.Put(uint8_t(i * 13), 8);
            if (i == 255)
                b.Put(1, 1);
        }
        b.Put(0, 1).Literal(0x05, 7).End();
        expected.push_back(0x45);
        cases.push_back({"raw runs", b, uint32_t(expected.size()), expected});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t r = 0;
        Bytes out = Unpack(c.bits.Block(c.unpacked), &r);
        EXPECT_EQ(r, c.expected.size());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(BlockCodec, InconsistentStreamsFail)
{
    struct Case {
        const char* name;
        Bytes block;
        size_t capacity;
    };
    std::vector<Case> cases = {
        {"header and end only", Bits().LiteralMode(8).End().Block(0), 0},
        {"wrong tag", [] { Bytes b = Bits().LiteralMode(8).Literal(1, 8).End().Block(1); b[0] = 'N'; return b; }(), 1},
        {"shorter than the header", {0x4A, 0x43, 1, 0}, 16},
        {"U above the buffer", Bits().LiteralMode(8).Literal(1, 8).End().Block(2), 1},
        {"more bytes than U", Bits().LiteralMode(8).Literal(1, 8).Literal(2, 8).End().Block(1), 1},
        {"copy from before the first byte", Bits().LiteralMode(8).Literal(1, 8).Put(0, 3).Put(2, 7).Put(0, 2).End().Block(3), 3},
        {"repeat match before any byte", Bits().LiteralMode(8).Put(0b01, 2).Gamma(2).Gamma(2).End().Block(2), 2},
        {"near byte before any byte", Bits().LiteralMode(8).Put(0b001, 3).Put(2, 4).End().Block(1), 1},
        {"K of 0", Bits().LiteralMode(8).Literal(1, 8).Put(0, 3).Put(0, 7).Put(1, 2).Put(0, 4).End().Block(1), 1},
        {"runs off the end without an end command", Bits().LiteralMode(8).Literal(1, 8).Literal(2, 8).Block(100), 100},
        {"huge K", Bits().LiteralMode(8).Literal(1, 8).Put(0, 3).Put(0, 7).Put(3, 2).Put(63, 6).Put(0b01, 2).Gamma(4).Put(0, 32).Put(0, 31).Gamma(2).End().Block(40), 40},
        {"huge gamma", [] { Bits b; b.LiteralMode(8).Literal(1, 8).Put(0b01, 2); for (int i = 0; i < 40; ++i) b.Put(3, 2); return b.End().Block(9); }(), 9},
        {"raw run past U", Bits().LiteralMode(8).Put(0b0010000, 7).Put(1, 1).Put(0, 32).End().Block(10), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.capacity + 1);
        EXPECT_EQ(RKBlockUnpack(c.block.data(), c.block.size(), out.data(), c.capacity), 0u);
        // The check without output fails the same streams (given room for U).
        if (RKBlockUnpackedLength(c.block.data(), c.block.size()) <= c.capacity) {
            EXPECT_EQ(RKBlockCheck(c.block.data(), c.block.size()), 0u);
        }
    }
    // A length that the bit stream does not bear out: the check tells what
    // the bits give.
    Bytes claim = Bits().LiteralMode(8).Literal(1, 8).Put(0b01, 2).Gamma(2).Gamma(9).End().Block(0x10000000);
    EXPECT_EQ(RKBlockCheck(claim.data(), claim.size()), 10u);
    EXPECT_EQ(RKBlockUnpackedLength(nullptr, 10), 0u);
    EXPECT_EQ(RKBlockUnpack(nullptr, 10, nullptr, 0), 0u);
}

TEST(BlockCodec, TruncatedOrFlippedBlocksNeverOverrun)
{
    Bytes src = Text(20000);
    Bytes packed = Pack(src);
    ASSERT_FALSE(packed.empty());
    for (size_t len = 0; len < packed.size(); len += 7) {
        Bytes cut(packed.begin(), packed.begin() + len);
        Bytes out(src.size());
        uint32_t r = RKBlockUnpack(cut.data(), cut.size(), out.data(), out.size());
        EXPECT_EQ(r, 0u) << len;
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 2000; ++i) {
        Bytes bad = packed;
        bad[6 + rng() % (bad.size() - 6)] ^= uint8_t(1u << (rng() % 8));
        Bytes out(src.size());
        EXPECT_LE(RKBlockUnpack(bad.data(), bad.size(), out.data(), out.size()), src.size());
    }
}

namespace {
struct ProgressLog {
    int calls = 0;
    int stopAt = -1;
    uint32_t lastIn = 0;
};
bool OnProgress(void* context, uint32_t in, uint32_t)
{
    auto* log = static_cast<ProgressLog*>(context);
    ++log->calls;
    log->lastIn = in;
    return log->calls != log->stopAt;
}
int g_allocations = 0; // live blocks
int g_calls = 0;
int g_failAllocation = -1;
void* CountingAlloc(size_t bytes)
{
    if (g_calls++ == g_failAllocation)
        return nullptr;
    ++g_allocations;
    return std::malloc(bytes);
}
void CountingFree(void* p)
{
    --g_allocations;
    std::free(p);
}
} // namespace

TEST(BlockCodec, ProgressIsReportedAndCanStopPacking)
{
    Bytes src = Text(100000);
    Bytes out(src.size() + 14);
    ProgressLog log;
    uint32_t r = RKBlockPack(src.data(), uint32_t(src.size()), out.data(), 0x20001, nullptr, nullptr, OnProgress, &log);
    EXPECT_GT(r, 0u);
    EXPECT_GT(log.calls, 10);
    EXPECT_EQ(log.lastIn, src.size()); // the final report

    ProgressLog stop;
    stop.stopAt = 3;
    EXPECT_EQ(RKBlockPack(src.data(), uint32_t(src.size()), out.data(), 0x20001, nullptr, nullptr, OnProgress, &stop), 0u);
    EXPECT_EQ(stop.calls, 3);
}

TEST(BlockCodec, MissingMemoryGivesZeroAndFreesWhatWasGot)
{
    Bytes src = Text(5000);
    Bytes out(src.size() + 14);
    for (int fail = 0; fail < 1; ++fail) {
        g_allocations = 0;
        g_calls = 0;
        g_failAllocation = fail;
        EXPECT_EQ(RKBlockPack(src.data(), uint32_t(src.size()), out.data(), 0x8001, CountingAlloc, CountingFree), 0u);
        EXPECT_EQ(g_allocations, 0) << "allocations left over";
    }
    g_failAllocation = -1;
    g_allocations = 0;
    g_calls = 0;
    EXPECT_GT(RKBlockPack(src.data(), uint32_t(src.size()), out.data(), 0x8001, CountingAlloc, CountingFree), 0u);
    EXPECT_EQ(g_allocations, 0);
}
