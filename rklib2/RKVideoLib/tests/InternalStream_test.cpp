// The byte stream over a folder of the publication file and the reader the
// media layer reads it through: bounds, short reads, open counts, and
// reads from several threads at once landing at their own offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"
#include "rklib2/RKVideoLib/tests/VideoTestContainer.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t((i * 7 + i / 251) & 0xFF);
    return b;
}

class InternalStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir / "media.plx";
        ASSERT_TRUE(VideoTestContainer::Write(path, {Pattern(1000), Pattern(300000)}));
        file = VideoTestContainer::Open(path);
        ASSERT_TRUE(file);
    }
    RKTestTempDir dir;
    std::string path;
    RKInterfacePtr<RKCompiledFile> file;
};

TEST_F(InternalStreamTest, OpensOnceAndReadsToTheEnd)
{
    RKInternalStream s(file.Get(), 1);
    EXPECT_EQ(s.Size(), -1);
    EXPECT_EQ(s.Close(), 0) << "closing a closed stream";
    EXPECT_EQ(s.Open(), 1);
    EXPECT_EQ(s.Open(), 0) << "open already";
    int64_t available = 0;
    EXPECT_EQ(s.Size(&available), 1000);
    EXPECT_EQ(available, 1000);
    EXPECT_EQ(s.Alignment(), 1);

    const auto want = Pattern(1000);
    std::vector<uint8_t> got(600);
    int32_t read = -1;
    EXPECT_EQ(s.SetPointer(0), RKInternalStream::kOk);
    EXPECT_EQ(s.Read(got.data(), 600, false, &read), RKInternalStream::kOk);
    EXPECT_EQ(read, 600);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    EXPECT_EQ(s.Read(got.data(), 600, false, &read), RKInternalStream::kOk) << "a short read at the end is fine";
    EXPECT_EQ(read, 400);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 400, want.begin() + 600));
    EXPECT_EQ(s.GetPosition(), 1000);
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Size(), -1);
}

TEST_F(InternalStreamTest, PointerBoundsAndSeeksSaved)
{
    RKInternalStream s(file.Get(), 1);
    ASSERT_EQ(s.Open(), 1);
    struct {
        int64_t to;
        int32_t answer;
    } cases[] = {{1000, RKInternalStream::kOk}, {1001, RKInternalStream::kFalse}, {-1, RKInternalStream::kFalse},
                 {10, RKInternalStream::kOk}};
    for (auto c : cases)
        EXPECT_EQ(s.SetPointer(c.to), c.answer) << c.to;
    EXPECT_EQ(s.GetPosition(), 10) << "a refused position leaves it";
    const uint32_t seeks = s.GetSeekCount();
    EXPECT_EQ(s.SetPointer(10), RKInternalStream::kOk);
    EXPECT_EQ(s.GetSeekCount(), seeks) << "the current position does not touch the file";
}

TEST_F(InternalStreamTest, MissingFolderThrowsFromOpen)
{
    RKInternalStream s(file.Get(), 77);
    EXPECT_ANY_THROW(s.Open());
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(InternalStreamTest, ReaderReadsAtOffsetsFromManyThreads)
{
    RKInternalStream s(file.Get(), 2);
    int32_t result = -1;
    RKMediaType type;
    RKInternalReader reader(&s, &type, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(s.Open(), 1);
    EXPECT_EQ(reader.GetSize(), 300000);
    EXPECT_STREQ(reader.GetFormatHint(), "avi");
    const auto want = Pattern(300000);
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> buf(4096);
            for (int64_t at = t * 1000; at < 300000; at += 37 * 1024) {
                const int32_t n = reader.ReadAt(at, buf.data(), 4096);
                const int32_t expect = int32_t(std::min<int64_t>(4096, 300000 - at));
                if (n != expect || !std::equal(buf.begin(), buf.begin() + n, want.begin() + at))
                    ++bad[size_t(t)];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(bad[size_t(t)], 0) << "thread " << t;
    std::vector<uint8_t> buf(10);
    EXPECT_EQ(reader.ReadAt(300000, buf.data(), 10), 0) << "at the end";
    EXPECT_EQ(reader.ReadAt(299995, buf.data(), 10), 5);
}

// Reads as the media layer makes them, small and large, in order and
// jumping about, through the reader and through the pointer: every answer
// holds the stored bytes at its offset, up to the end and no further.
TEST_F(InternalStreamTest, SeededReadsAnywhereGiveTheStoredBytes)
{
    const auto want = Pattern(300000);
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        RKInternalStream s(file.Get(), 2);
        RKInternalReader reader(&s, nullptr, nullptr);
        ASSERT_EQ(s.Open(), 1);
        std::mt19937 random(seed);
        std::vector<uint8_t> buf(200000);
        for (int i = 0; i < 300; ++i) {
            const int64_t at = random() % 300001;
            const int32_t sizes[] = {1, 17, 4096, 32768, 65536, 200000};
            const int32_t count = random() % 3 ? int32_t(random() % 70000) : sizes[random() % 6];
            const int32_t expect = int32_t(std::min<int64_t>(count, 300000 - at));
            int32_t n = -1;
            if (random() % 2) {
                n = reader.ReadAt(at, buf.data(), count);
            } else {
                ASSERT_EQ(s.SetPointer(at), RKInternalStream::kOk);
                ASSERT_EQ(s.Read(buf.data(), count, false, &n), RKInternalStream::kOk);
                EXPECT_EQ(s.GetPosition(), at + n);
            }
            ASSERT_EQ(n, expect) << "at " << at << ", " << count << " bytes";
            ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + n, want.begin() + at)) << "at " << at;
        }
    }
}

TEST(InternalReader, SubtypesNameTheirContainers)
{
    RKInternalReader reader(nullptr, nullptr, nullptr);
    struct {
        const RKGUID* subtype;
        const char* name;
    } rows[] = {{&RKMediaSubtypeAvi, "avi"},       {&RKMediaSubtypeMPEG1System, "mpeg"},
                {&RKMediaSubtypeMPEG1Video, "mpegvideo"}, {&RKMediaSubtypeAsf, "asf"},
                {&RKMediaSubtypeMPEG1Audio, "mp3"}, {&RKMediaSubtypeWave, "wav"}};
    for (auto r : rows) {
        reader.SetMediaType(nullptr, r.subtype);
        EXPECT_STREQ(reader.GetFormatHint(), r.name);
        EXPECT_EQ(reader.GetMediaType().majorType, RKMediaTypeStream) << "a null major type leaves it";
    }
    EXPECT_EQ(reader.Register(), 0);
    EXPECT_EQ(reader.ReadAt(0, nullptr, 1), -1) << "no stream";
}

} // namespace
