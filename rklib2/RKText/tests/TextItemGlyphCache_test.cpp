// A run's mask is the same whether its glyphs come from the font engine's
// kept coverages or are rasterised afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/RKSysFontEngine.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

namespace TextItemGlyphCacheTest {

struct MaskBytes {
    RKPoint origin;
    RKRect rect;
    std::vector<uint8_t> bytes;
    bool operator==(const MaskBytes& o) const
    {
        return origin.x == o.origin.x && origin.y == o.origin.y && rect == o.rect && bytes == o.bytes;
    }
};

MaskBytes ReadMask(RKTextItem2& run)
{
    MaskBytes out;
    out.origin = run.GetMaskOrigin();
    IRKAlphaSurface* mask = run.GetMask();
    if (!mask)
        return out;
    out.rect = mask->GetRect();
    RKGfxSurfaceLock lock(mask, out.rect, 0, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return out;
    for (int32_t y = out.rect.top; y < out.rect.bottom; ++y) {
        const auto* line = static_cast<const uint8_t*>(bits->GetPixelAddress(out.rect.left, y));
        out.bytes.insert(out.bytes.end(), line, line + out.rect.Width());
    }
    return out;
}

struct RunCase {
    int face;
    float points;
    bool bold, italic, outline;
    std::string text;
    float penX, penY;
    float angle; // radians; not 0: placed through a rotating chain
};

TEST(TextItemGlyphCache, MasksMatchWithTheCacheOnAndOff)
{
    const char* const faces[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                 "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"};
    const float sizes[] = {8.0f, 11.5f, 16.0f, 27.0f, 48.0f};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.;!?'";
    std::mt19937 random(51);
    std::vector<RunCase> cases;
    for (int i = 0; i < 90; ++i) {
        RunCase c;
        c.face = int(random() % 3);
        c.points = sizes[random() % 5];
        c.bold = random() % 3 == 0;
        c.italic = random() % 3 == 0;
        c.outline = random() % 5 == 0;
        for (uint32_t n = 1 + random() % 12; n > 0; --n)
            c.text += letters[random() % letters.size()];
        // Quarter and odd fractions of a pixel, so that phases recur.
        c.penX = float(random() % 300) + float(random() % 8) * 0.125f;
        c.penY = float(20 + random() % 200) + float(random() % 4) * 0.25f;
        const float angles[] = {0.0f, 0.0f, 0.0f, 0.3f, -1.1f};
        c.angle = angles[random() % 5];
        cases.push_back(c);
    }
    RKInterfacePtr<RKDraw> draw = TextTestDraw();
    ASSERT_TRUE(draw->GetEngine());
    std::vector<RKInterfacePtr<RKTextFont>> fonts;
    for (const char* face : faces)
        fonts.push_back(LoadTextTestFont(draw.Get(), face));
    auto render = [&](const RunCase& c) {
        auto run = NewTextRun(fonts[size_t(c.face)].Get(), c.points);
        run->SetBold(&c.bold);
        run->SetItalic(&c.italic);
        run->SetOutline(&c.outline);
        run->SetText(c.text.c_str());
        RKRect clip(0, 0, 2000, 2000);
        RKFloatRect crop;
        float pen = c.penX;
        if (c.angle == 0.0f) {
            run->Prepare(&pen, c.penY, clip, crop, nullptr, 0.0f, 0);
        } else {
            RKGfxTransform turn;
            turn.Rotate(0.0f, 0.0f, c.angle, false);
            turn.Offset(300.0f, 200.0f, 0.0f);
            RKGfxTransformChain chain;
            turn.GetChain(chain);
            run->PrepareTransformed(&pen, c.penY, &chain, clip, crop, 0.0f, 0);
        }
        return ReadMask(*run.Get());
    };
    std::vector<MaskBytes> cold, warm, plain;
    for (const RunCase& c : cases)
        cold.push_back(render(c));
    const size_t kept = draw->GetEngine()->GetCoverageCache().GetCount();
    EXPECT_GT(kept, 0u);
    for (const RunCase& c : cases)
        warm.push_back(render(c));
    draw->GetEngine()->SetCoverageCacheEnabled(false);
    for (const RunCase& c : cases)
        plain.push_back(render(c));
    EXPECT_EQ(draw->GetEngine()->GetCoverageCache().GetCount(), 0u);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " \"" + cases[i].text + "\" " + std::to_string(cases[i].points) +
                     " turned " + std::to_string(cases[i].angle));
        ASSERT_FALSE(plain[i].bytes.empty());
        EXPECT_TRUE(cold[i] == plain[i]);
        EXPECT_TRUE(warm[i] == plain[i]);
    }
}

} // namespace TextItemGlyphCacheTest
