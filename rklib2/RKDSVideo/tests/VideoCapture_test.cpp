// The export stream's picture renderer: the formats it takes, frames made
// into 24-bit surfaces with their times, and which frame a time gets.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKVideoCaptureFilter.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace {

std::vector<uint8_t> VideoFormat(size_t at, int32_t width, int32_t height, uint16_t bits, uint32_t compression)
{
    std::vector<uint8_t> f(at + 40, 0);
    auto put32 = [&](size_t o, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + o + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    f[at + 12] = 1;
    f[at + 14] = uint8_t(bits);
    put32(16, compression);
    return f;
}

class VideoCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        filter.SetApp(&app);
    }
    // A 4 × 2 bottom-up 24-bit picture whose bytes count from the value.
    static std::vector<uint8_t> Picture(uint8_t from)
    {
        std::vector<uint8_t> p(2 * 12);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = uint8_t(from + i);
        return p;
    }
    RKTestApp app;
    RKVideoCaptureFilter filter;
};

TEST_F(VideoCaptureTest, TakesUncompressedRgbOnly)
{
    const struct {
        RKGUID type;
        std::vector<uint8_t> format;
        size_t size;
        int32_t answer;
    } cases[] = {
        {RKFormatVideoInfo, VideoFormat(48, 4, 2, 24, 0), 88, 0},
        {RKFormatVideoInfo2, VideoFormat(72, 4, -2, 32, 0), 112, 0},
        {RKFormatVideoInfo, VideoFormat(48, 4, 2, 24, 0x32595559), 88, 1}, // YUY2
        {RKFormatVideoInfo, VideoFormat(48, 4, 2, 24, 0), 87, 1},          // header cut short
        {RKFormatVideoInfo2, VideoFormat(48, 4, 2, 24, 0), 88, 1},         // header at 72 is missing
        {RKMakeGUID("{05589F81-C356-11CE-BF01-00AA0055595A}"), VideoFormat(48, 4, 2, 24, 0), 88, 1},
        {RKFormatVideoInfo, VideoFormat(48, 0, 2, 24, 0), 88, 1},
        {RKFormatVideoInfo, VideoFormat(48, 4, 2, 8, 0), 88, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.CheckMediaType(c.type, c.format.data(), uint32_t(c.size)), c.answer) << c.size;
    EXPECT_EQ(filter.GetHeader()->biBitCount, 32);
    EXPECT_EQ(filter.GetHeader()->biHeight, -2);
}

TEST_F(VideoCaptureTest, FramesByTime)
{
    const auto format = VideoFormat(48, 4, 2, 24, 0);
    ASSERT_EQ(filter.CheckMediaType(RKFormatVideoInfo, format.data(), 88), 0);
    RKInterfacePtr<IRKDIBSurface> got;
    const int32_t zero = 0;
    filter.GetFrame(got, &zero, true);
    EXPECT_EQ(got.Get(), nullptr); // nothing yet
    filter.SetTimeOffset(1000);
    for (int i = 0; i < 3; ++i) {
        const auto p = Picture(uint8_t(10 * i));
        filter.DoRenderSample(p.data(), uint32_t(p.size()), int64_t(i) * 400000, int64_t(i + 1) * 400000);
    }
    // A sample shorter than its picture makes no frame.
    filter.DoRenderSample(Picture(0).data(), 10, 1200000, 1600000);
    EXPECT_EQ(filter.GetQueuedFrameCount(), 3u);
    EXPECT_EQ(filter.GetFrameRect()->right, 4);
    EXPECT_EQ(filter.GetFrameRect()->bottom, 2);
    // Before the first frame (its offset moves it to 1,000 ms): none, the queue kept.
    const int32_t early = 500;
    filter.GetFrame(got, &early, false);
    EXPECT_EQ(got.Get(), nullptr);
    EXPECT_EQ(filter.GetQueuedFrameCount(), 3u);
    // Past one frame: it is dropped, the next one covers the time.
    const int32_t t = 1050;
    filter.GetFrame(got, &t, false);
    ASSERT_NE(got.Get(), nullptr);
    EXPECT_EQ(filter.GetQueuedFrameCount(), 2u);
    // Rows are top-down in the surface: the picture's last row comes first.
    const auto* bits = static_cast<const uint8_t*>(got->GetBits());
    EXPECT_EQ(bits[0], 10 + 12);
    EXPECT_EQ(bits[16], 10 + 4); // second row, byte 4
    // Past the end of the stream: the last one handed out stays.
    filter.EndOfStream();
    const int32_t late = 9000;
    RKInterfacePtr<IRKDIBSurface> last;
    filter.GetFrame(last, &late, false);
    EXPECT_EQ(filter.GetQueuedFrameCount(), 0u);
    EXPECT_EQ(last.Get(), got.Get());
}

TEST_F(VideoCaptureTest, ReaderWaitsForAFrameFromAnotherThread)
{
    const auto format = VideoFormat(48, 4, -2, 32, 0);
    ASSERT_EQ(filter.CheckMediaType(RKFormatVideoInfo, format.data(), 88), 0);
    filter.SetTimeOffset(0);
    std::thread renderer([&] {
        while (!filter.IsBlocked())
            std::this_thread::yield();
        std::vector<uint8_t> p(4 * 4 * 2, 7);
        filter.DoRenderSample(p.data(), uint32_t(p.size()), 0, 400000);
    });
    RKInterfacePtr<IRKDIBSurface> got;
    const int32_t t = 10;
    filter.GetFrame(got, &t, false);
    renderer.join();
    ASSERT_NE(got.Get(), nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(got->GetBits())[0], 7);
    filter.Stop();
    EXPECT_EQ(filter.GetQueuedFrameCount(), 0u);
}

} // namespace
