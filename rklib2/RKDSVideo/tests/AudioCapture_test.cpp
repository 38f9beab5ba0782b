// The export stream's sound renderer: what it accepts, how blocks are split
// between reads, conversion, and readers woken by the end, a stop or an
// interruption while samples arrive on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"

namespace {

std::vector<uint8_t> WaveFormatBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t align = uint16_t(channels * bits / 8);
    const uint32_t avg = rate * align;
    std::vector<uint8_t> b(18, 0);
    auto put16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put16(0, tag);
    put16(2, channels);
    put32(4, rate);
    put32(8, avg);
    put16(12, align);
    put16(14, bits);
    return b;
}

std::vector<uint8_t> Counting(size_t n, uint8_t from)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(from + i);
    return v;
}

class Target : public IRKCaptureOutputTarget {
public:
    const RKSysWaveFormatEx* GetOutputFormat() override { return &format; }
    RKSysWaveFormatEx format{1, 2, 44100, 176400, 4, 16, 0};
};

TEST(AudioCapture, AcceptsPcmOnly)
{
    RKAudioCaptureFilter filter;
    const auto pcm = WaveFormatBytes(1, 2, 44100, 16);
    const auto mp3 = WaveFormatBytes(0x55, 2, 44100, 0);
    EXPECT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, mp3.data(), 18), RKAudioCaptureFilter::kFalse);
    EXPECT_EQ(filter.CheckMediaType(RKMakeGUID("{05589F80-C356-11CE-BF01-00AA0055595A}"), pcm.data(), 18),
              RKAudioCaptureFilter::kFalse);
    EXPECT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, pcm.data(), 14), RKAudioCaptureFilter::kFalse);
    EXPECT_FALSE(filter.HasFormat());
    EXPECT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, pcm.data(), 18), RKAudioCaptureFilter::kOk);
    EXPECT_TRUE(filter.HasFormat());
    // Levels are kept apart.
    filter.SetLevelLeft(30);
    int32_t l = 0, r = 0;
    filter.GetLevels(&l, &r);
    EXPECT_EQ(l, 30);
    EXPECT_EQ(r, 100);
    filter.SetLevelRight(70);
    filter.GetLevels(&l, &r);
    EXPECT_EQ(l, 30);
    EXPECT_EQ(r, 70);
}

TEST(AudioCapture, ReadsSplitBlocksAndEndWithWhatIsQueued)
{
    RKAudioCaptureFilter filter;
    const auto pcm = WaveFormatBytes(1, 2, 44100, 16);
    ASSERT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, pcm.data(), 18), 0);
    const auto a = Counting(1000, 0), b = Counting(3000, 100);
    filter.DoRenderSample(a.data(), 1000);
    filter.DoRenderSample(b.data(), 3000);
    EXPECT_TRUE(filter.IsActive());
    const uint8_t* data = nullptr;
    const RKSysWaveFormatEx* format = nullptr;
    uint32_t count = 2500;
    filter.ReadData(nullptr, &data, &count, &format);
    ASSERT_EQ(count, 2500u);
    EXPECT_EQ(std::memcmp(data, a.data(), 1000), 0);
    EXPECT_EQ(std::memcmp(data + 1000, b.data(), 1500), 0);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(filter.GetQueuedBlockCount(), 1u);
    // The rest of the split block first; past the end, what there is.
    filter.EndOfStream();
    count = 10000;
    filter.ReadData(nullptr, &data, &count, nullptr);
    ASSERT_EQ(count, 1500u);
    EXPECT_EQ(std::memcmp(data, b.data() + 1500, 1500), 0);
    count = 100;
    filter.ReadData(nullptr, &data, &count, nullptr);
    EXPECT_EQ(count, 0u);
    // A stop empties the queue.
    filter.DoRenderSample(a.data(), 1000);
    filter.Stop();
    EXPECT_EQ(filter.GetQueuedBlockCount(), 0u);
    EXPECT_FALSE(filter.IsActive());
}

TEST(AudioCapture, ReaderWaitsForSamplesFromAnotherThread)
{
    RKAudioCaptureFilter filter;
    const auto pcm = WaveFormatBytes(1, 1, 22050, 16);
    ASSERT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, pcm.data(), 18), 0);
    std::atomic<int> blocks{0};
    filter.SetCallbacks([](void* u) { ++*static_cast<std::atomic<int>*>(u); }, nullptr, &blocks);
    filter.SetTimeOffset(500);
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.GetTimeOffset(), 5000000);
    std::vector<uint8_t> sent;
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            const auto block = Counting(441, uint8_t(i));
            filter.DoRenderSample(block.data(), 441);
            if (i % 20 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        filter.EndOfStream();
    });
    for (int i = 0; i < 200; ++i) {
        const auto block = Counting(441, uint8_t(i));
        sent.insert(sent.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> got;
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t count = 1000;
        filter.ReadData(nullptr, &data, &count, nullptr);
        if (count == 0)
            break;
        got.insert(got.end(), data, data + count);
    }
    writer.join();
    EXPECT_EQ(got, sent);

    // A reader waiting on an active filter is woken by an interruption.
    filter.SetTimeOffset(0);
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        uint32_t count = 1000;
        const uint8_t* data = nullptr;
        filter.ReadData(nullptr, &data, &count, nullptr);
        EXPECT_EQ(count, 0u);
        returned = true;
    });
    while (!filter.IsBlocked() && !returned)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    filter.Interrupt();
    reader.join();
    EXPECT_TRUE(returned);
    EXPECT_GE(blocks.load(), 1);
}

TEST(AudioCapture, ConvertsToTheTargetFormat)
{
    RKAudioCaptureFilter filter;
    Target target;
    EXPECT_EQ(filter.SetOutputTarget(&target), 0); // no input format yet
    const auto pcm = WaveFormatBytes(1, 1, 22050, 16);
    ASSERT_EQ(filter.CheckMediaType(RKFormatWaveFormatEx, pcm.data(), 18), 0);
    EXPECT_EQ(filter.SetOutputTarget(nullptr), 0);
    ASSERT_GT(filter.SetOutputTarget(&target), 0);
    // A second of 22,050 Hz mono becomes about a second of 44.1 kHz stereo.
    std::vector<uint8_t> mono(44100);
    for (size_t i = 0; i < mono.size(); i += 2) {
        const int16_t v = int16_t(8000 * ((i / 2) % 50 < 25 ? 1 : -1));
        mono[i] = uint8_t(v);
        mono[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    filter.DoRenderSample(mono.data(), uint32_t(mono.size()));
    filter.EndOfStream();
    const uint8_t* data = nullptr;
    uint32_t count = 400000;
    const RKSysWaveFormatEx* format = nullptr;
    filter.ReadData(nullptr, &data, &count, &format);
    EXPECT_NEAR(double(count), 176400.0, 176400.0 * 0.02);
    EXPECT_EQ(count % 4, 0u);
}

} // namespace
