// The Flash players' probe of a source, over heads written by python: plain
// and compressed movie headers (the bit-packed rectangle, the 8.8 rate and
// the frame count) at and around the sizes the probe reads, FLV files whose
// last tag gives the length, and addresses classified by their text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
