// Letters of animated text beside FreeType on the same face and size: 1,000
// letters drawn into a 1024 x 768 page with a new matrix each frame (every
// mask rendered again) against FreeType rendering each glyph under
// FT_Set_Transform; and with unchanged matrices (the masks only painted)
// against the same FreeType work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "RKBenchCompare.h"
#include "RKBenchDrawLibraries.h"
#include "RKBenchSession.h"
#include "draw/RKDraw.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKLetterRenderItem.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextStyle2.h"

namespace TextLettersBench {

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kLetters = 1000;
constexpr float kPoints = 24.0f; // 32 px at 96 dpi

struct World {
    World()
    {
        RKBench::DrawLibraries();
        draw.Attach(new RKDraw);
        const int32_t value = 650000;
        draw->Open(&value, nullptr);
        font.Attach(new RKTextFont(draw.Get()));
        const int16_t option = 2;
        loaded = font->LoadFromFile(kSans, &option);
        style.Attach(new RKTextStyle2);
        style->SetValues(font.Get(), kPoints, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
        session.Attach(new BenchSession);
        target.Attach(new RKDIBSurface(nullptr, session.Get()));
        target->CreateWithDepth(RKRect(0, 0, 1024, 768), 32);
        ink.Attach(new RKGfxFillColour);
        ink->SetColour(0);
        const std::u16string words = u"Thequickbrownfoxjumpsoverthelazydog";
        for (int i = 0; i < kLetters; ++i) {
            codes.push_back(words[size_t(i) % words.size()]);
            RKInterfacePtr<RKLetterRenderItem> letter;
            letter.Attach(new RKLetterRenderItem);
            const int16_t code = int16_t(codes.back());
            letter->SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
            letter->SetFill(RKInterfacePtr<IRKGfxFill>(ink.Get()));
            letters.push_back(letter);
        }
        FT_Init_FreeType(&library);
        FT_New_Face(library, kSans, 0, &face);
    }
    ~World()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // Letter i's place and turn in a frame: a grid of 40 by 25 cells, each
    // letter turned by its own angle, advanced by the frame.
    static void Place(int i, int frame, double* angle, float* x, float* y)
    {
        *angle = 0.37 * i + 0.05 * frame;
        *x = 14.0f + float(i % 40) * 25.0f + 0.3f;
        *y = 16.0f + float(i / 40) * 30.0f + 0.6f;
    }

    void DrawOurs(int frame)
    {
        for (int i = 0; i < kLetters; ++i) {
            double angle;
            float x, y;
            Place(i, frame, &angle, &x, &y);
            RKMatrix4x4 m;
            const float c = float(std::cos(angle)), s = float(std::sin(angle));
            m[0] = c;
            m[1] = -s;
            m[4] = s;
            m[5] = c;
            m[3] = x;
            m[7] = y;
            letters[size_t(i)]->Draw(target.Get(), &m, nullptr, RKInterfacePtr<IRKPolygon>());
        }
    }

    void DrawTheirs(int frame)
    {
        FT_Set_Char_Size(face, 0, FT_F26Dot6(kPoints * 64), 96, 96);
        for (int i = 0; i < kLetters; ++i) {
            double angle;
            float x, y;
            Place(i, frame, &angle, &x, &y);
            const FT_Fixed c = FT_Fixed(std::lround(std::cos(angle) * 65536.0));
            const FT_Fixed s = FT_Fixed(std::lround(std::sin(angle) * 65536.0));
            FT_Matrix matrix{c, -s, s, c};
            FT_Vector delta{FT_Pos(std::lround((x - std::floor(x)) * 64.0)),
                            FT_Pos(std::lround((y - std::floor(y)) * 64.0))};
            FT_Set_Transform(face, &matrix, &delta);
            if (FT_Load_Char(face, codes[size_t(i)], FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0)
                sink += face->glyph->bitmap.rows;
        }
        FT_Set_Transform(face, nullptr, nullptr);
    }

    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> font;
    RKInterfacePtr<RKTextStyle2> style;
    RKInterfacePtr<BenchSession> session;
    RKInterfacePtr<RKDIBSurface> target;
    RKInterfacePtr<RKGfxFillColour> ink;
    std::vector<RKInterfacePtr<RKLetterRenderItem>> letters;
    std::vector<char16_t> codes;
    bool loaded = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int64_t sink = 0;
};

World& Get()
{
    static World* world = new World;
    return *world;
}

void NewMatrices(benchmark::State& state)
{
    World& w = Get();
    if (!w.loaded) {
        state.SkipWithError("no Liberation Sans");
        return;
    }
    int ours = 0, theirs = 0;
    RKBench::Compare(
        state, [&] { w.DrawOurs(++ours); }, [&] { w.DrawTheirs(++theirs); }, 1.0);
    benchmark::DoNotOptimize(w.sink);
}

void UnchangedMatrices(benchmark::State& state)
{
    World& w = Get();
    if (!w.loaded) {
        state.SkipWithError("no Liberation Sans");
        return;
    }
    int theirs = 0;
    w.DrawOurs(0);
    RKBench::Compare(
        state, [&] { w.DrawOurs(0); }, [&] { w.DrawTheirs(++theirs); }, 0.1);
    benchmark::DoNotOptimize(w.sink);
}

} // namespace TextLettersBench

BENCHMARK(TextLettersBench::NewMatrices)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextLettersBench::UnchangedMatrices)->UseManualTime()->Unit(benchmark::kMillisecond);
