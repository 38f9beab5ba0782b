// Text runs beside their peers on the same font and text: measuring runs of
// 100, 1,000 and 10,000 characters against HarfBuzz shaping them with
// kerning off; the first Prepare (glyphs rendered into the mask) against
// FreeType rendering the same glyphs into an 8-bit buffer; a Prepare after
// a whole-pixel move against the first; and a GDI run's measure against
// FreeType's hinted advances summed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb-ft.h>
#include <hb.h>

#include "RKBenchCompare.h"
#include "draw/RKDraw.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextItem2.h"

namespace TextRunsBench {

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::u16string Text(int64_t length)
{
    const char16_t* words = u"The quick brown fox jumps over the lazy dog and keeps running ";
    std::u16string text;
    while (int64_t(text.size()) < length)
        text += words;
    text.resize(size_t(length));
    text.back() = u'x';
    return text;
}

struct Fixture {
    Fixture()
    {
        draw.Attach(new RKDraw);
        const int32_t value = 0;
        draw->Open(&value, nullptr);
        font.Attach(new RKTextFont(draw.Get()));
        const int16_t option = 2;
        loaded = font->LoadFromFile(kSans, &option);
        FT_Init_FreeType(&library);
        FT_New_Face(library, kSans, 0, &face);
    }
    ~Fixture()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    template <class Run>
    RKInterfacePtr<Run> MakeRun(const std::u16string& text)
    {
        RKInterfacePtr<Run> run;
        run.Attach(new Run);
        run->SetFont(font.Get());
        const float points = 12.0f;
        const int32_t dpi = 96;
        run->SetPointSize(&points);
        run->SetResolution(&dpi);
        run->SetTextW(text.c_str());
        return run;
    }
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> font;
    bool loaded = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

// Whether the fixture's font loaded; when it did not, the benchmark is skipped.
bool Loaded(benchmark::State& state)
{
    if (Get().loaded)
        return true;
    state.SkipWithError("no Liberation Sans");
    return false;
}

void MeasureRun(benchmark::State& state)
{
    if (!Loaded(state))
        return;
    Fixture& f = Get();
    const std::u16string text = Text(state.range(0));
    auto run = f.MakeRun<RKTextItem2>(text);
    hb_blob_t* blob = hb_blob_create_from_file(kSans);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(hbFace);
    hb_font_set_scale(hbFont, int(hb_face_get_upem(hbFace)), int(hb_face_get_upem(hbFace)));
    hb_buffer_t* buffer = hb_buffer_create();
    hb_feature_t kernOff;
    hb_feature_from_string("-kern", -1, &kernOff);
    int64_t sink = 0;
    RKBench::Compare(
        state,
        [&] {
            run->Invalidate();
            run->Measure();
            sink += int64_t(run->GetWidth());
        },
        [&] {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0,
                                int(text.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(hbFont, buffer, &kernOff, 1);
            unsigned count = 0;
            hb_glyph_position_t* p = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned i = 0; i < count; ++i)
                sink += p[i].x_advance;
        },
        1.0);
    benchmark::DoNotOptimize(sink);
    state.SetComplexityN(state.range(0));
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
}

// FreeType rendering each glyph of the text at 16 px into one 8-bit buffer.
void RenderWithFreeType(Fixture& f, const std::u16string& text, std::vector<uint8_t>& buffer, int width, int height)
{
    FT_Set_Char_Size(f.face, 0, 12 * 64, 96, 96);
    std::fill(buffer.begin(), buffer.end(), 0);
    int pen = 0;
    for (char16_t c : text) {
        if (FT_Load_Char(f.face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            continue;
        const FT_Bitmap& bm = f.face->glyph->bitmap;
        const int x0 = pen + f.face->glyph->bitmap_left, y0 = 20 - f.face->glyph->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const int tx = x0 + int(x), ty = y0 + int(y);
                if (tx >= 0 && tx < width && ty >= 0 && ty < height)
                    buffer[size_t(ty) * size_t(width) + size_t(tx)] |= bm.buffer[y * unsigned(bm.pitch) + x];
            }
        pen += int(f.face->glyph->advance.x >> 6);
    }
}

void FirstPrepare(benchmark::State& state)
{
    if (!Loaded(state))
        return;
    Fixture& f = Get();
    const std::u16string text = Text(state.range(0));
    auto run = f.MakeRun<RKTextItem2>(text);
    run->Measure();
    const int width = int(run->GetWidth()) + 40, height = 30;
    std::vector<uint8_t> buffer(size_t(width) * height);
    const RKRect clip(0, 0, width, height);
    const RKFloatRect crop;
    float shift = 0.0f;
    RKBench::Compare(
        state,
        [&] {
            // A new sub-pixel offset each time: the mask is rendered.
            shift = shift == 0.0f ? 0.5f : 0.0f;
            run->InvalidatePrepared();
            float pen = shift;
            run->Prepare(&pen, 20.0f, clip, crop, nullptr, 0.0f, 0);
        },
        [&] { RenderWithFreeType(f, text, buffer, width, height); }, 1.0);
    benchmark::DoNotOptimize(buffer.data());
}

void MovedPrepare(benchmark::State& state)
{
    if (!Loaded(state))
        return;
    Fixture& f = Get();
    const std::u16string text = Text(state.range(0));
    auto run = f.MakeRun<RKTextItem2>(text);
    auto fresh = f.MakeRun<RKTextItem2>(text);
    const RKRect clip(0, 0, 100000, 100);
    const RKFloatRect crop;
    float x = 0.0f, shift = 0.0f;
    RKBench::Compare(
        state,
        [&] {
            x += 1.0f;
            run->InvalidatePrepared();
            float pen = x;
            run->Prepare(&pen, 20.0f, clip, crop, nullptr, 0.0f, 0);
        },
        [&] {
            shift = shift == 0.0f ? 0.5f : 0.0f;
            fresh->InvalidatePrepared();
            float pen = shift;
            fresh->Prepare(&pen, 20.0f, clip, crop, nullptr, 0.0f, 0);
        },
        0.05);
}

void GdiMeasure(benchmark::State& state)
{
    if (!Loaded(state))
        return;
    Fixture& f = Get();
    const std::u16string text = Text(state.range(0));
    auto run = f.MakeRun<RKGDITextItem>(text);
    run->Measure();
    int64_t sink = 0;
    RKBench::Compare(
        state,
        [&] {
            run->Invalidate();
            run->Measure();
            sink += int64_t(run->GetWidth());
        },
        [&] {
            FT_Set_Pixel_Sizes(f.face, 0, 16);
            FT_Pos sum = 0;
            for (char16_t c : text) {
                FT_Fixed advance = 0;
                FT_Get_Advance(f.face, FT_Get_Char_Index(f.face, c), FT_LOAD_DEFAULT, &advance);
                sum += advance;
            }
            sink += sum >> 16;
        },
        1.2);
    benchmark::DoNotOptimize(sink);
}

} // namespace TextRunsBench

BENCHMARK(TextRunsBench::MeasureRun)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TextRunsBench::FirstPrepare)->UseManualTime()->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextRunsBench::MovedPrepare)->UseManualTime()->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextRunsBench::GdiMeasure)->UseManualTime()->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
