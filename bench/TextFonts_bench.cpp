// The text engine's fonts beside FreeType on the same font files: a line's
// advances measured through the font manager against unhinted
// FT_Get_Advance summed at the same size, and the configured fonts
// registered against opening each file once with FT_New_Face and reading
// its names (registration reads the name text and three name records, each
// through its own open of the file).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_ADVANCES_H

#include "RKBenchCompare.h"
#include "draw/RKDraw.h"
#include "platform/RKSysFontConfig.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKTextFontMan.h"

namespace TextFontsBench {

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kLine = "The quick brown fox jumps over the lazy dog, 0123456789 times.";

RKDraw* Drawing()
{
    static RKDraw* draw = [] {
        auto* d = new RKDraw;
        int32_t value = 650000;
        d->Open(&value, nullptr);
        return d;
    }();
    return draw;
}

void LineAdvances(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    RKInterfacePtr<RKTextFontMan> manager;
    manager.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(Drawing())));
    RKInterfacePtr<IRKTextFont> font = manager->AddFontFile(kSans);
    if (!font || !manager->AcquireFont(font.Get())) {
        state.SkipWithError("no Liberation Sans");
        return;
    }
    RKInterfacePtr<IRKDrawObject> family;
    family.Attach(manager->FindFamily(font->GetFamilyName()));
    manager->SelectCurrent(family->GetId());
    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    const float points = 12.0f;
    const int16_t weight = 0, dpi = 96;
    RKInterfacePtr<IRKTextTransform> t;
    t.Attach(transforms->CreateTransform(&points, &weight, &dpi));
    RKInterfacePtr<IRKDrawObjectMan> transformMan;
    transforms.QueryInto(IID_IRKDrawObjectMan, transformMan);
    RKInterfacePtr<IRKDrawObject> asObject;
    t.QueryInto(IID_IRKDrawObject, asObject);
    transformMan->Add(asObject.Get());

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kSans, 0, &face);
    FT_Set_Char_Size(face, 0, 12 * 64, 96, 96);
    int64_t sink = 0;
    RKBench::Compare(
        state,
        [&] {
            RKRect r;
            for (int64_t i = 0; i < lines; ++i)
                sink += manager->MeasureText(kLine, r, 0);
        },
        [&] {
            for (int64_t i = 0; i < lines; ++i) {
                FT_Pos sum = 0;
                for (const char* c = kLine; *c; ++c) {
                    FT_Fixed advance = 0;
                    FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(uint8_t(*c))), FT_LOAD_NO_HINTING, &advance);
                    sum += advance;
                }
                sink += sum >> 16;
            }
        },
        1.5);
    benchmark::DoNotOptimize(sink);
    state.SetComplexityN(lines);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void SystemFonts(benchmark::State& state)
{
    const std::vector<std::string> files = RKSysFontConfig::Get().GetFontFiles();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    int64_t sink = 0;
    RKBench::Compare(
        state,
        [&] {
            RKInterfacePtr<RKTextFontMan> manager;
            manager.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(Drawing())));
            sink += manager->AddSystemFonts();
        },
        [&] {
            for (const std::string& file : files) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
                    continue;
                FT_SfntName name;
                const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
                for (FT_UInt i = 0; i < count; ++i)
                    if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.name_id <= 4)
                        sink += name.string_len;
                FT_Done_Face(face);
            }
        },
        1.5);
    benchmark::DoNotOptimize(sink);
    FT_Done_FreeType(library);
}

} // namespace TextFontsBench

BENCHMARK(TextFontsBench::LineAdvances)->UseManualTime()->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextFontsBench::SystemFonts)->UseManualTime()->Unit(benchmark::kMillisecond);
