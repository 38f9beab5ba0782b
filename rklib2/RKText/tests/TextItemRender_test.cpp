// Runs placed and rendered into their masks, GDI runs on the platform's
// fonts, and variable runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKVariableItem.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

namespace {

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Cover (255 - value) summed per row of the mask.
std::vector<int> RowInk(IRKAlphaSurface* mask)
{
    std::vector<int> rows;
    const RKRect rect = mask->GetRect();
    RKGfxSurfaceLock lock(mask, rect, 0, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return rows;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const auto* line = static_cast<const uint8_t*>(bits->GetPixelAddress(rect.left, y));
        int sum = 0;
        for (int32_t x = 0; x < rect.Width(); ++x)
            sum += 255 - line[x];
        rows.push_back(sum);
    }
    return rows;
}

class TextItemRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        draw = TextTestDraw();
        sans = LoadTextTestFont(draw.Get(), kLiberationSans);
    }
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> sans;
};

} // namespace

TEST_F(TextItemRender, WholePixelMovesKeepTheMaskHalfPixelMovesRenderAgain)
{
    auto run = NewTextRun(sans.Get(), 24.0f);
    run->SetText("Hello");
    RKRect clip(0, 0, 1000, 1000);
    RKFloatRect crop;
    float pen = 10.0f;
    run->Prepare(&pen, 40.0f, clip, crop, nullptr, 0.0f, 0);
    ASSERT_NE(run->GetMask(), nullptr);
    EXPECT_EQ(run->GetRenderCount(), 1);
    const RKPoint first = run->GetMaskOrigin();
    std::vector<int> ink = RowInk(run->GetMask());
    int total = 0;
    for (int v : ink)
        total += v;
    EXPECT_GT(total, 255 * 50);
    struct Move {
        float x;
        int renders;
    } moves[] = {{13.0f, 1}, {13.5f, 2}, {20.5f, 2}, {20.25f, 3}};
    for (const Move& m : moves) {
        run->InvalidatePrepared();
        pen = m.x;
        run->Prepare(&pen, 40.0f, clip, crop, nullptr, 0.0f, 0);
        EXPECT_EQ(run->GetRenderCount(), m.renders) << m.x;
        EXPECT_FLOAT_EQ(pen, m.x + run->GetWidth());
    }
    EXPECT_EQ(run->GetMaskOrigin().x, first.x + 10);
    // A run of only spaces without underline draws nothing and drops its mask.
    run->SetText("   ");
    run->InvalidatePrepared();
    run->Prepare(&pen, 40.0f, clip, crop, nullptr, 0.0f, 0);
    EXPECT_EQ(run->GetMask(), nullptr);
}

TEST_F(TextItemRender, UnderlineStylesDashAndExportOrder)
{
    FakeTextLine line;
    line.underlineOffset = 3.0f;
    line.underlineThickness = 2.0f;
    auto run = NewTextRun(sans.Get(), 24.0f);
    run->SetText("Ab  ");
    run->SetUnderline(1);
    line.SetItems(run.Get());
    RKRect clip(0, 0, 1000, 1000);
    RKFloatRect crop;
    float pen = 0.0f;
    run->Prepare(&pen, 30.0f, clip, crop, nullptr, 0.0f, 0);
    ASSERT_NE(run->GetMask(), nullptr);
    const std::vector<int> solid = RowInk(run->GetMask());
    const int row = int(run->GetUnderlineStart().y);
    // The solid underline covers its two rows across the whole span.
    const float span = run->GetUnderlineEnd().x - run->GetUnderlineStart().x;
    EXPECT_NEAR(solid[size_t(row)] + solid[size_t(row - 1)], int(span * 255.0f * 2.0f), 255 * 3);
    // Dashes of 4 x thickness on and off cover about half.
    run->SetUnderline(3);
    run->InvalidatePrepared();
    pen = 0.5f;
    run->Prepare(&pen, 30.0f, clip, crop, nullptr, 0.0f, 0);
    const std::vector<int> dashed = RowInk(run->GetMask());
    const int r = int(run->GetUnderlineStart().y);
    EXPECT_LT(dashed[size_t(r)] + dashed[size_t(r - 1)], (solid[size_t(row)] + solid[size_t(row - 1)]) * 3 / 4);

    // Exported: glyphs, then the underline, then the background box.
    RKInterfacePtr<IRKUnknown> fillMade;
    RKNamedPolygonArray exports;
    run->InvalidatePrepared();
    pen = 0.0f;
    run->Prepare(&pen, 30.0f, clip, crop, &exports, 0.0f, 0);
    ASSERT_EQ(exports.GetCount(), 3);
    EXPECT_STREQ(exports[0].name.GetText(), "A");
    EXPECT_STREQ(exports[1].name.GetText(), "b");
    EXPECT_STREQ(exports[2].name.GetText(), "Underline");
    line.SetItems(nullptr);
    run->SetLine(nullptr);
}

TEST_F(TextItemRender, OversizedMasksAreSkipped)
{
    auto run = NewTextRun(sans.Get(), 30000.0f);
    run->SetText("W");
    RKRect clip(0, 0, 100, 100);
    RKFloatRect crop;
    float pen = 0.0f;
    run->Prepare(&pen, 0.0f, clip, crop, nullptr, 0.0f, 0);
    EXPECT_EQ(run->GetMask(), nullptr);
}

TEST_F(TextItemRender, GdiRunsOnThePlatformFonts)
{
    RKInterfacePtr<RKGDITextItem> run;
    run.Attach(new RKGDITextItem);
    run->SetFont(sans.Get());
    float points = 12.0f;
    int32_t dpi = 96;
    run->SetPointSize(&points);
    run->SetResolution(&dpi);
    run->SetText("abc def");
    run->UpdateFont(false);
    EXPECT_EQ(run->GetLogFont().lfHeight, -16);
    EXPECT_STREQ(run->GetLogFont().lfFaceName, "Liberation Sans");
    EXPECT_EQ(run->GetLogFont().lfWeight, 400);
    EXPECT_EQ(run->GetLogFont().lfQuality, 3);
    run->SetBaselineMode(1);
    run->UpdateFont(false);
    EXPECT_EQ(run->GetLogFont().lfHeight, -10);
    run->SetBaselineMode(0);
    run->Measure();
    EXPECT_GT(run->GetTextMetrics().tmAscent, 0);
    EXPECT_GT(run->GetTextWidth(), 0.0f);
    // Five characters fit: at words the break walks back to the space.
    const float five = run->GetCharacterX(5);
    EXPECT_EQ(run->FindBreak(five, false), 4);
    EXPECT_EQ(run->FindBreak(five, true), 2);
    RKInterfacePtr<RKGDITextItem> one;
    one.Attach(new RKGDITextItem);
    one->SetFont(sans.Get());
    one->SetText("a");
    EXPECT_EQ(one->FindBreak(100.0f, false), -1);
    // Drawn with TextOutW into the mask.
    RKRect clip(0, 0, 500, 500);
    RKFloatRect crop;
    float pen = 0.0f;
    run->Prepare(&pen, 20.0f, clip, crop, nullptr, 0.0f, 0);
    ASSERT_NE(run->GetMask(), nullptr);
    int total = 0;
    for (int v : RowInk(run->GetMask()))
        total += v;
    EXPECT_GT(total, 255 * 20);
    // A name of 32 bytes or more is cut to 31 and a NUL.
    RKSysLogFontA font{};
    std::strncpy(font.lfFaceName, std::string(40, 'x').c_str(), RKSYS_LF_FACESIZE - 1);
    EXPECT_EQ(std::strlen(font.lfFaceName), 31u);
}

TEST_F(TextItemRender, VariableRunsKeepTheirIdAndNeverMerge)
{
    RKInterfacePtr<RKVariableItem> a;
    a.Attach(new RKVariableItem);
    a->SetFont(sans.Get());
    a->SetText("12");
    a->SetVariableId(7);
    RKInterfacePtr<IRKTextItem2> clone;
    clone.Attach(a->Clone(true));
    void* raw = nullptr;
    ASSERT_TRUE(clone->QueryInterface(IID_IRKVariableItem, &raw));
    auto* variable = static_cast<IRKVariableItem*>(raw);
    EXPECT_EQ(variable->GetVariableId(), 7);
    variable->Release();
    EXPECT_FALSE(a->MergeWith(clone.Get()));
    EXPECT_EQ(a->GetLength(), 2);
    // A plain run merges into nothing of a variable.
    auto plain = NewTextRun(sans.Get());
    plain->SetText("3");
    EXPECT_FALSE(plain->MergeWith(a.Get()));
    RKVariableItem copied(plain.Get());
    EXPECT_EQ(copied.GetVariableId(), 0);
    RKInterfacePtr<RKGDIVariableItem> g;
    g.Attach(new RKGDIVariableItem);
    g->SetVariableId(3);
    RKInterfacePtr<IRKTextItem2> gclone;
    gclone.Attach(g->Clone(false));
    EXPECT_NE(dynamic_cast<RKGDIVariableItem*>(gclone.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<RKGDIVariableItem*>(gclone.Get())->GetVariableId(), 3);
}

// The masks against FreeType's glyphs and cairo's underline at the
// measuring model's positions (text_render_oracle.py, a fixture).
TEST(TextItemRenderOracle, MasksMatchFreeTypeAndCairo)
{
    const char* folder = std::getenv("RK_TEXT_RENDER_ORACLE");
    if (!folder)
        GTEST_SKIP() << "RK_TEXT_RENDER_ORACLE is set by ctest's render fixture";
    auto draw = TextTestDraw();
    std::ifstream cases(std::string(folder) + "/cases.txt");
    std::string line;
    int checked = 0;
    while (std::getline(cases, line)) {
        const std::vector<std::string> f = TextTestFields(line);
        ASSERT_EQ(f.size(), 10u);
        SCOPED_TRACE(f[0]);
        auto font = LoadTextTestFont(draw.Get(), f[1]);
        auto run = NewTextRun(font.Get(), std::stof(f[2]), std::stoi(f[3]));
        std::u16string text;
        for (size_t i = 0; i + 3 < f[9].size(); i += 4)
            text.push_back(char16_t(std::stoul(f[9].substr(i, 2), nullptr, 16) |
                                    std::stoul(f[9].substr(i + 2, 2), nullptr, 16) << 8));
        run->SetTextW(text.c_str());
        FakeTextLine fakeLine;
        fakeLine.underlineOffset = std::stof(f[7]);
        fakeLine.underlineThickness = std::stof(f[8]);
        if (std::stoi(f[6])) {
            run->SetUnderline(std::stoi(f[6]));
            fakeLine.SetItems(run.Get());
        }
        float pen = std::stof(f[4]);
        run->Prepare(&pen, std::stof(f[5]), RKRect(0, 0, 1000, 1000), RKFloatRect(), nullptr, 0.0f, 0);
        ASSERT_NE(run->GetMask(), nullptr);
        std::ifstream pgm(std::string(folder) + "/" + f[0] + ".pgm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, max = 0;
        pgm >> magic >> width >> height >> max;
        pgm.get();
        std::vector<uint8_t> expected(size_t(width) * size_t(height));
        pgm.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size()));
        ASSERT_EQ(magic, "P5");
        IRKAlphaSurface* mask = run->GetMask();
        const RKRect rect = mask->GetRect();
        RKGfxSurfaceLock lock(mask, rect, 0, 0);
        RKGfxPixelBuffer* bits = lock.GetBits();
        ASSERT_NE(bits, nullptr);
        int worst = 0, inked = 0, off = 0, worstOurs = 0, worstTheirs = 0;
        RKPoint worstAt;
        double oursTotal = 0, theirsTotal = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int ours = 0;
                if (x < rect.Width() && y < rect.Height())
                    ours = 255 - static_cast<const uint8_t*>(bits->GetPixelAddress(rect.left, rect.top + y))[x];
                const int theirs = expected[size_t(y) * size_t(width) + size_t(x)];
                if (std::abs(ours - theirs) > worst) {
                    worst = std::abs(ours - theirs);
                    worstAt = RKPoint(x, y);
                    worstOurs = ours;
                    worstTheirs = theirs;
                }
                off += std::abs(ours - theirs) > 1;
                oursTotal += ours;
                theirsTotal += theirs;
                inked += theirs > 0;
            }
        EXPECT_LE(worst, 1) << off << " of " << inked << " pixels off; worst at " << worstAt.x << "," << worstAt.y
                            << ": " << worstOurs << " against " << worstTheirs;
        EXPECT_NEAR(oursTotal, theirsTotal, theirsTotal * 0.005);
        EXPECT_GT(inked, 100);
        fakeLine.SetItems(nullptr);
        run->SetLine(nullptr);
        ++checked;
    }
    EXPECT_EQ(checked, 9);
}

// GDI runs' metrics against OS/2 and hhea by Windows' rules, and their
// extents against FreeType's advances at the same size and load flags.
TEST(TextItemRenderOracle, GdiMetricsAndExtents)
{
    const char* folder = std::getenv("RK_TEXT_RENDER_ORACLE");
    if (!folder)
        GTEST_SKIP() << "RK_TEXT_RENDER_ORACLE is set by ctest's render fixture";
    auto draw = TextTestDraw();
    std::ifstream cases(std::string(folder) + "/gdi.txt");
    std::string line;
    int checked = 0;
    while (std::getline(cases, line)) {
        const std::vector<std::string> f = TextTestFields(line);
        ASSERT_EQ(f.size(), 9u);
        SCOPED_TRACE(line);
        auto font = LoadTextTestFont(draw.Get(), f[1]);
        RKInterfacePtr<RKGDITextItem> run;
        run.Attach(new RKGDITextItem);
        run->SetFont(font.Get());
        // At 72 dpi the point size is the character height.
        const float points = std::stof(f[2]);
        const int32_t dpi = 72;
        run->SetPointSize(&points);
        run->SetResolution(&dpi);
        run->SetText(f[8].c_str());
        run->Measure();
        EXPECT_EQ(run->GetLogFont().lfHeight, -std::stoi(f[2]));
        EXPECT_EQ(run->GetTextMetrics().tmAscent, std::stoi(f[3]));
        EXPECT_EQ(run->GetTextMetrics().tmDescent, std::stoi(f[4]));
        EXPECT_EQ(run->GetTextMetrics().tmExternalLeading, std::stoi(f[5]));
        EXPECT_EQ(run->GetTextMetrics().tmAveCharWidth, std::stoi(f[6]));
        EXPECT_EQ(run->GetTextWidth(), std::stof(f[7]));
        EXPECT_EQ(run->GetAscent(), float(std::stoi(f[3]) + std::stoi(f[5])));
        ++checked;
    }
    EXPECT_EQ(checked, 9);
}
