// The inflater against streams Python's zlib made at every level, strategy
// and window, fed in pieces from one byte up, and hand-made streams for the
// header, block and code rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefilters/Inflater.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"

namespace InflaterTest {

using ImageFilterTest::Fixture;
using ImageFilterTest::ReadFile;

struct Outcome {
    int last = 0;            // the last result
    std::string output;
    std::vector<int> results; // every result in order
};

// Feeds the stream in pieces of `piece` bytes with `room` bytes of output a
// call, until the end, an error, or the input is used up.
Outcome Inflate(const std::string& data, size_t piece, size_t room, size_t maxCalls = 50000000)
{
    Outcome outcome;
    InflateStream stream{};
    EXPECT_EQ(InflateStart(&stream), 0);
    std::vector<uint8_t> out(room);
    size_t at = 0;
    static const uint8_t none = 0;
    stream.nextIn = &none;
    for (size_t calls = 0; calls < maxCalls; ++calls) {
        if (stream.availIn == 0 && at < data.size()) {
            size_t take = std::min(piece, data.size() - at);
            stream.nextIn = reinterpret_cast<const uint8_t*>(data.data()) + at;
            stream.availIn = static_cast<uint16_t>(take);
            at += take;
        }
        stream.nextOut = out.data();
        stream.availOut = static_cast<uint16_t>(room);
        uint16_t inBefore = stream.availIn;
        int result = InflateData(&stream);
        outcome.output.append(reinterpret_cast<char*>(out.data()), room - stream.availOut);
        outcome.results.push_back(result);
        outcome.last = result;
        bool stuck = stream.availIn == inBefore && stream.availOut == room && at >= data.size();
        if (result == kInflateStreamEnd || result == kInflateBadData || result == kInflateNoMemory || stuck)
            break;
    }
    EXPECT_EQ(InflateEnd(&stream), 0);
    EXPECT_EQ(stream.window, nullptr);
    return outcome;
}

TEST(Inflater, EqualsZlibInputForEveryLevelStrategyAndWindowInPieces)
{
    namespace fs = std::filesystem;
    size_t blocks = RKSysGlobalCount();
    std::vector<fs::path> streams;
    for (const auto& entry : fs::directory_iterator(Fixture("zlib")))
        if (entry.path().extension() == ".z")
            streams.push_back(entry.path());
    std::sort(streams.begin(), streams.end());
    ASSERT_GT(streams.size(), 300u);
    const size_t pieces[][2] = {{32767, 32767}, {1, 32767}, {7, 13}, {1000, 1}, {32767, 300}, {3, 65535}};
    size_t n = 0;
    for (const auto& path : streams) {
        std::string name = path.filename().string();
        std::string raw = ReadFile(Fixture("zlib/" + name.substr(0, name.find('-')) + ".raw"));
        std::string data = ReadFile(path.string());
        // Every stream whole and in 1-byte pieces; the other shapes in turn.
        for (size_t shape : {size_t(0), size_t(1), 2 + n % 4}) {
            size_t piece = pieces[shape][0], room = pieces[shape][1];
            if (room == 1 && raw.size() > 20000)
                room = 2;
            Outcome got = Inflate(data, piece, room);
            ASSERT_EQ(got.last, kInflateStreamEnd) << name << " piece " << piece << " room " << room;
            ASSERT_EQ(got.output.size(), raw.size()) << name << " piece " << piece;
            ASSERT_TRUE(got.output == raw) << name << " piece " << piece << " room " << room;
        }
        ++n;
    }
    EXPECT_EQ(RKSysGlobalCount(), blocks);
}

TEST(Inflater, OneBytePiecesReportProgressInsideTheDataAndNeedByteAtTheEdges)
{
    std::string data = ReadFile(Fixture("zlib/text-l6-default-w15.z"));
    Outcome got = Inflate(data, 1, 32767);
    ASSERT_EQ(got.last, kInflateStreamEnd);
    // The two header bytes, the deflate data, the four check bytes.
    ASSERT_GE(got.results.size(), data.size());
    EXPECT_EQ(got.results[0], kInflateNeedByte); // method byte taken, flags wanted
    EXPECT_EQ(got.results[1], kInflateProgress); // flags taken, inside the data
    size_t end = got.results.size();
    EXPECT_EQ(got.results[end - 1], kInflateStreamEnd);
    for (size_t i = end - 4; i < end - 1; ++i)
        EXPECT_EQ(got.results[i], kInflateNeedByte) << i;
    for (size_t i = 1; i < end - 5; ++i)
        EXPECT_EQ(got.results[i], kInflateProgress) << i;
}

// Deflate data written bit by bit, least significant bit first.
class BitWriter {
public:
    void Bits(uint32_t value, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (m_count == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << m_count));
            m_count = (m_count + 1) % 8;
        }
    }
    // A Huffman code, most significant bit first.
    void Code(uint32_t code, uint32_t length)
    {
        for (uint32_t i = length; i-- > 0;)
            Bits((code >> i) & 1, 1);
    }
    void Align() { m_count = 0; }
    void Byte(uint8_t b)
    {
        Align();
        m_bytes.push_back(static_cast<char>(b));
    }
    std::string Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    uint32_t m_count = 0;
};

// Fixed literal codes of RFC 1951.
void FixedLiteral(BitWriter& w, uint32_t symbol)
{
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xC0 + symbol - 280, 8);
}

std::string Wrap(const std::string& deflate, bool check = true)
{
    return std::string("\x78\x9C", 2) + deflate + (check ? std::string("\0\0\0\0", 4) : std::string());
}

// Two fixed blocks: "abcabcabc" (a back reference of length 6, distance 3)
// and "xyxyxy" (length 4, distance 2).
std::string TwoFixedBlocks(uint32_t lastDistanceSymbol = 1)
{
    BitWriter w;
    w.Bits(0, 1);
    w.Bits(1, 2);
    for (char c : std::string("abc"))
        FixedLiteral(w, uint8_t(c));
    FixedLiteral(w, 260); // length 6
    w.Code(2, 5);         // distance 3
    FixedLiteral(w, 256);
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 'x');
    FixedLiteral(w, 'y');
    FixedLiteral(w, 258); // length 4
    w.Code(lastDistanceSymbol, 5);
    FixedLiteral(w, 256);
    return w.Bytes();
}

TEST(Inflater, HandMadeStreams)
{
    BitWriter emptyStored;
    emptyStored.Bits(1, 1);
    emptyStored.Bits(0, 2);
    emptyStored.Align();
    std::string storedEnd = emptyStored.Bytes() + std::string("\0\0\xFF\xFF", 4);

    BitWriter badStored;
    badStored.Bits(1, 3);
    badStored.Align();
    std::string storedBad = badStored.Bytes() + std::string("\x05\0\xFA\xFE", 4) + "hello";

    BitWriter type3;
    type3.Bits(7, 3);

    // A dynamic block whose literal/length lengths leave the code incomplete:
    // HLIT 257, HDIST 1, HCLEN 18; the code-length code gives lengths 1 and 2
    // (symbols 1 and 2 of the code-length alphabet get 1-bit and 2-bit...).
    BitWriter incomplete;
    incomplete.Bits(1, 1);
    incomplete.Bits(2, 2);
    incomplete.Bits(0, 5);  // HLIT 257
    incomplete.Bits(0, 5);  // HDIST 1
    incomplete.Bits(15, 4); // HCLEN 19
    // Code-length code: symbols 1 and 2 of length 1 (a complete code).
    const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (uint8_t symbol : order)
        incomplete.Bits(symbol == 1 || symbol == 2 ? 1 : 0, 3);
    // Symbol 1 is code 0, symbol 2 code 1: 258 lengths, all 2 except one 1.
    incomplete.Code(0, 1); // length 1 for literal 0
    for (int i = 1; i < 258; ++i)
        incomplete.Code(1, 1); // length 2 for the rest: over-subscribed? (1 + 256 x 0.25 > 1)
    std::string overSubscribed = incomplete.Bytes();

    BitWriter sparse;
    sparse.Bits(1, 1);
    sparse.Bits(2, 2);
    sparse.Bits(0, 5);
    sparse.Bits(0, 5);
    sparse.Bits(15, 4);
    for (uint8_t symbol : order)
        sparse.Bits(symbol == 0 || symbol == 2 ? 1 : 0, 3);
    // Symbol 0 is code 0, symbol 2 code 1: literal 'A' and 256 of length 2,
    // everything else 0: two codes of four, an incomplete code.
    for (int i = 0; i < 258; ++i)
        sparse.Code(i == 'A' || i == 256 ? 1 : 0, 1);
    std::string incompleteCode = sparse.Bytes();

    struct Case {
        const char* name;
        std::string stream;
        int result;
        std::string output;
    } cases[] = {
        {"78 9C passes", Wrap(storedEnd), kInflateStreamEnd, ""},
        {"78 9D fails the multiple of 31", std::string("\x78\x9D", 2) + storedEnd, kInflateBadData, ""},
        {"preset dictionary", std::string("\x78\xBB", 2) + storedEnd, kInflateBadData, ""},
        {"method 7", std::string("\x77\x9C", 2), kInflateBadData, ""},
        {"window above 32 KB", std::string("\x88\x98", 2), kInflateBadData, ""},
        {"empty stored last block", Wrap(storedEnd), kInflateStreamEnd, ""},
        {"stored LEN and NLEN not complements", Wrap(storedBad), kInflateBadData, ""},
        {"block type 3", Wrap(type3.Bytes()), kInflateBadData, ""},
        {"two fixed blocks with back references", Wrap(TwoFixedBlocks()), kInflateStreamEnd, "abcabcabcxyxyxy"},
        {"fixed distance symbol 30", Wrap(TwoFixedBlocks(30)), kInflateBadData, "abcabcabcxy"},
        {"over-subscribed lengths", Wrap(overSubscribed), kInflateBadData, ""},
        {"incomplete literal/length code", Wrap(incompleteCode), kInflateBadData, ""},
        {"check value cut short", Wrap(TwoFixedBlocks(), false) + std::string("\0\0", 2), kInflateNeedByte,
         "abcabcabcxyxyxy"},
        {"header cut short", std::string("\x78", 1), kInflateNeedByte, ""},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t(1), size_t(32767)}) {
            Outcome got = Inflate(c.stream, piece, 32767);
            EXPECT_EQ(got.last, c.result) << c.name << " piece " << piece;
            EXPECT_EQ(got.output, c.output) << c.name << " piece " << piece;
        }
    }
}

TEST(Inflater, ResultsAfterTheEndAndWithoutInput)
{
    InflateStream stream{};
    EXPECT_EQ(InflateStart(&stream), 0);
    EXPECT_EQ(InflateData(&stream), kInflateNoInput);
    std::string data = Wrap(TwoFixedBlocks()) + "zz";
    uint8_t out[64];
    stream.nextIn = reinterpret_cast<const uint8_t*>(data.data());
    stream.availIn = static_cast<uint16_t>(data.size() - 2);
    stream.nextOut = out;
    stream.availOut = sizeof out;
    EXPECT_EQ(InflateData(&stream), kInflateStreamEnd);
    EXPECT_EQ(stream.totalOut, 15u);
    EXPECT_EQ(stream.totalIn, data.size() - 2);
    // Each further call takes one byte, if any, and ends again.
    stream.availIn = 2;
    EXPECT_EQ(InflateData(&stream), kInflateStreamEnd);
    EXPECT_EQ(stream.availIn, 1);
    EXPECT_EQ(InflateData(&stream), kInflateStreamEnd);
    EXPECT_EQ(stream.availIn, 0);
    EXPECT_EQ(InflateData(&stream), kInflateStreamEnd);
    EXPECT_EQ(InflateEnd(&stream), 0);

    // Bad data stays bad.
    InflateStream bad{};
    ASSERT_EQ(InflateStart(&bad), 0);
    std::string type3 = Wrap(std::string("\x07", 1));
    bad.nextIn = reinterpret_cast<const uint8_t*>(type3.data());
    bad.availIn = static_cast<uint16_t>(type3.size());
    bad.nextOut = out;
    bad.availOut = sizeof out;
    EXPECT_EQ(InflateData(&bad), kInflateBadData);
    EXPECT_EQ(InflateData(&bad), kInflateBadData);
    InflateEnd(&bad);
}

TEST(Inflater, OneByteOfRoomACallYieldsTheWholeOutput)
{
    std::string raw = ReadFile(Fixture("zlib/text.raw"));
    std::string data = ReadFile(Fixture("zlib/text-l9-default-w15.z"));
    Outcome got = Inflate(data, 32767, 1);
    ASSERT_EQ(got.last, kInflateStreamEnd);
    EXPECT_TRUE(got.output == raw);
    for (size_t i = 0; i + 1 < got.results.size(); ++i)
        ASSERT_EQ(got.results[i], kInflateProgress) << i;
}

} // namespace InflaterTest
