// The pictures demo played headless with scripted page changes: each page's
// last frame is compared by a Python oracle with the page's picture as
// Pillow decodes it (the JPEG as djpeg does), placed over the page colour
// as the page says: at the top-left with its alpha, centred, tiled with a
// keyed colour, stretched, and a picture stored in the publication.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

TEST(PicturesRun, EveryPageShowsItsPictureAsPillowDecodesItPlaced)
{
    const std::string publication = RKTestInBuild(RK_PICTURES_IN_BUILD);
    RKTestPlayerOptions options;
    options.arguments = {publication};
    options.input = "500 key 0x27\n1000 key 0x27\n1500 key 0x27\n2000 key 0x27\n2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::string folder = publication.substr(0, publication.rfind('/'));
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/pictures_oracle.py' '" +
                                run.folder + "/frames' '" + folder + "' 0 500 1000 1500 2000";
    std::string text;
    EXPECT_EQ(RKTestRunOracle(run, command, text), 0) << text;
}
