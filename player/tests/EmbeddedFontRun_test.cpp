// A publication that embeds its fonts, played headless: a good font under a
// family name nothing else has, a damaged one and a kerning record. A text
// object set in the embedded family draws through the text engine with the
// ink box FreeType (through Pillow) gives that font file; the run ends with
// status 0 whatever the damaged font does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace EmbeddedFontRunTest {

constexpr int32_t kWidth = 320, kHeight = 240;

// One text object of RTF in the given family at 18 points (24 pixels), its
// fonts the resources 30 (good) and 31 (damaged).
std::string Publication(const std::string& goodFont, const std::string& family, const std::string& words)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + family + ";}}\\f0\\fs36 " + words + "\\par}";
    return R"(container plain version 0x05000110
translations
  text 161 "T"
resource 30 u16 3 u16 3 file ")" +
           goodFont + R"("
resource 31 u16 3 u16 3 chars "\x00\x01\x00\x00\x00\x05 not the tables of a font"
publication
  properties
    title "T"
    size 320 240
    window 0x4E
  kern
    font "RKEmbedded Run Mono"
      pair 0x00560041 -120
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x00FFFFFF
      textobject 1/4/5
        properties
          properties
            active
              hotspot
                graphical rect 20 20 300 200
            text
              content ")" +
           RKTestDescriptionText(rtf) + R"("
          font number 30 part 0
          font number 31 part 0
)";
}

struct Box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Pixels darker than mid-grey on the white page.
Box Ink(const std::vector<uint32_t>& rgb)
{
    Box box;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = rgb[size_t(y) * kWidth + x];
            if (int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 128) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    return box;
}

TEST(EmbeddedFontRun, TextInTheEmbeddedFamilyHasTheInkBoxOfThatFontFile)
{
    RKTestTempDir dir;
    const std::string font = dir / "embedded.ttf";
    const std::string source = RKTestSourceDir();
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + source + "/testsupport/rename_font.py' "
                           "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf '" +
                           font + "' 'RKEmbedded Run Mono'")
                              .c_str()),
              0);
    // Narrow and wide letters: a monospaced face sets them at one pitch, the
    // proportional stand-in of an unknown family would not.
    const std::string words = "iiWWii";
    RKTestPlayerOptions options;
    options.input = "300 quit\n";
    RKTestPlayerResult run =
        RKTestRunPlayerOnDescription(Publication(font, "RKEmbedded Run Mono", words), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    int32_t w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, w, h, frame));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const Box box = Ink(frame);
    ASSERT_GE(box.right, box.left);
    // Inside the text area: the object's corner plus the four-pixel margins.
    EXPECT_GE(box.left, 24);
    EXPECT_LE(box.left, 30);
    EXPECT_GE(box.top, 24);

    std::string out;
    ASSERT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 '" + source + "/player/tests/text_oracle.py' --file '" + font +
                                  "' 24 " + words,
                              out),
              0)
        << out;
    int32_t ow = 0, oh = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &ow, &oh), 2) << out;
    EXPECT_NEAR(box.right - box.left, ow, 1);
    EXPECT_NEAR(box.bottom - box.top, oh, 1);
}

} // namespace EmbeddedFontRunTest
