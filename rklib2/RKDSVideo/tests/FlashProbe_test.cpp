// The Flash players' probe of a source, over heads written by python: plain
// and compressed movie headers (the bit-packed rectangle, the 8.8 rate and
// the frame count) at and around the sizes the probe reads, FLV files whose
// last tag gives the length, and addresses classified by their text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "rklib2/RKDSVideo/RKFlashProbe.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"

TEST(FlashProbe, FilesGiveWhatTheirHeadsSay)
{
    std::ifstream index(VideoFixture("flash/index.txt"));
    ASSERT_TRUE(index.good());
    std::string line;
    int32_t rows = 0;
    while (std::getline(index, line)) {
        std::istringstream in(line);
        std::string name;
        int32_t ok = 0, kind = 0, rate = 0, frames = 0, duration = 0, bytes = 0;
        RKRect r;
        in >> name >> ok >> kind >> r.left >> r.top >> r.right >> r.bottom >> rate >> frames >> duration >> bytes;
        SCOPED_TRACE(name);
        ++rows;
        RKFlashMovieInfo info;
        ASSERT_EQ(RKFlashProbeMovie(VideoFixture("flash/" + name).c_str(), info), ok != 0);
        if (!ok)
            continue;
        EXPECT_EQ(info.sourceKind, kind);
        EXPECT_EQ(info.movieRect, r);
        EXPECT_EQ(info.frameRate, rate);
        EXPECT_EQ(info.frameCount, frames);
        EXPECT_EQ(info.durationMs, duration);
        EXPECT_EQ(info.bytesTotal, bytes);
    }
    EXPECT_GE(rows, 14);
    RKFlashMovieInfo info;
    EXPECT_FALSE(RKFlashProbeMovie(VideoFixture("flash/none.flv").c_str(), info));
    EXPECT_FALSE(RKFlashProbeMovie(VideoFixture("flash").c_str(), info)) << "a folder";
    EXPECT_FALSE(RKFlashProbeMovie("", info));
    EXPECT_FALSE(RKFlashProbeMovie(nullptr, info));
}

TEST(FlashProbe, SeededHeadsReadAsABitByBitReadingOfThem)
{
    // Random bytes after a plain movie's 8: every width of the rectangle's
    // fields, read against a reading one bit at a time.
    std::mt19937 random(20261230);
    const std::string path = testing::TempDir() + "rk-probe-seeded-" + std::to_string(getpid()) + ".swf";
    for (int32_t round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(8 + 300);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        bytes[0] = 'F';
        bytes[1] = 'W';
        bytes[2] = 'S';
        // Every field width in turn, whatever the random bits say.
        bytes[8] = uint8_t((bytes[8] & 0x07) | ((round % 32) << 3));
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        const uint8_t* h = bytes.data() + 8;
        uint32_t bit = 0;
        auto take = [&](uint32_t count) {
            uint32_t v = 0;
            for (uint32_t i = 0; i < count; ++i, ++bit)
                v = (v << 1) | ((h[bit / 8] >> (7 - bit % 8)) & 1u);
            return v;
        };
        auto signedTake = [&](uint32_t count) {
            const uint32_t v = take(count);
            return count && (v >> (count - 1)) ? int32_t(int64_t(v) - (int64_t(1) << count)) : int32_t(v);
        };
        const uint32_t n = take(5);
        const int32_t x0 = signedTake(n), x1 = signedTake(n), y0 = signedTake(n), y1 = signedTake(n);
        const uint32_t at = (bit + 7) / 8;
        RKFlashMovieInfo info;
        ASSERT_TRUE(RKFlashProbeMovie(path.c_str(), info)) << round;
        ASSERT_EQ(info.movieRect, RKRect(x0 / 20, y0 / 20, x1 / 20, y1 / 20)) << round << " width " << n;
        ASSERT_EQ(info.frameRate, h[at + 1]) << round;
        ASSERT_EQ(info.frameCount, int32_t(h[at + 2] | h[at + 3] << 8)) << round;
    }
    std::remove(path.c_str());
}

TEST(FlashProbe, AddressesAreClassifiedByTheirText)
{
    setenv("RK_VIDEO_SITE", "http://video.example/", 1);
    const struct {
        const char* name;
        bool ok;
        int32_t kind, duration;
    } cases[] = {
        {"http://media.example/clips/Intro.FLV", true, RKFlashMovieInfo::kSourceFLV, 268435440},
        {"https://media.example/a.flv", true, RKFlashMovieInfo::kSourceFLV, 268435440},
        {"HTTP://VIDEO.EXAMPLE/watch?v=abc", true, RKFlashMovieInfo::kSourceVideoSite, 0},
        {"http://video.example/clip.flv", true, RKFlashMovieInfo::kSourceVideoSite, 0},
        {"http://media.example/page.html", false, RKFlashMovieInfo::kSourceNone, 0},
        {"ftp://media.example/a.swf", false, RKFlashMovieInfo::kSourceNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RKFlashMovieInfo info;
        EXPECT_EQ(RKFlashProbeMovie(c.name, info), c.ok);
        EXPECT_EQ(info.sourceKind, c.kind);
        EXPECT_EQ(info.bytesTotal, 268435200);
        EXPECT_EQ(info.durationMs, c.duration);
        EXPECT_EQ(info.movieRect, RKRect(0, 0, 320, 240));
        EXPECT_EQ(info.frameRate, 25);
    }
    unsetenv("RK_VIDEO_SITE");
    EXPECT_EQ(RKFlashVideoSitePrefix(), "http://www.youtube.com/");
}
