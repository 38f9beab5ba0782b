// Rich text in and out beside Pango: reading RTF of 1, 10 and 100 styled
// 1 KB paragraphs beside pango_layout_set_markup with extents of the same
// text, writing it back, and a typed character at any paragraph count
// beside Pango laying the whole text out again. Both sides lay the text out
// at 600 pixels in the system's fonts; ours through the engine document.
#include <benchmark/benchmark.h>

#include <string>

#include <pango/pangocairo.h>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "RKBenchCompare.h"
#include "RKBenchDrawLibraries.h"
#include "draw/RKDraw.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKUtil2/RKString.h"

namespace {

// One paragraph of about 1 KB with bold, italic and coloured stretches.
void RichTextBenchParagraph(std::string& rtf, std::string& markup, int index)
{
    for (int i = 0; i < 20; ++i) {
        const std::string word = "word" + std::to_string(index) + "x" + std::to_string(i);
        switch (i % 4) {
        case 0:
            rtf += "{\\b " + word + "} ";
            markup += "<b>" + word + "</b> ";
            break;
        case 1:
            rtf += "{\\i " + word + "} ";
            markup += "<i>" + word + "</i> ";
            break;
        case 2:
            rtf += "{\\cf1 " + word + "} ";
            markup += "<span foreground=\"red\">" + word + "</span> ";
            break;
        default:
            rtf += word + " plain text between the styled words ";
            markup += word + " plain text between the styled words ";
        }
    }
    rtf += "\\par\n";
    markup += "\n";
}

struct RichTextBenchText {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 ";
    std::string markup;
    explicit RichTextBenchText(int paragraphs)
    {
        for (int i = 0; i < paragraphs; ++i)
            RichTextBenchParagraph(rtf, markup, i);
        rtf += "}";
    }
};

PangoContext* RichTextBenchPango()
{
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
        return pango_font_map_create_context(map);
    }();
    return context;
}

void PangoLayoutOf(const std::string& markup)
{
    PangoLayout* layout = pango_layout_new(RichTextBenchPango());
    pango_layout_set_width(layout, 600 * PANGO_SCALE);
    pango_layout_set_markup(layout, markup.c_str(), int(markup.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    benchmark::DoNotOptimize(logical.height);
    g_object_unref(layout);
}

// The system's fonts, loaded once, and the application that makes the fills.
RKTextFontMan* RichTextBenchFonts()
{
    static struct Fonts {
        RKInterfacePtr<RKDraw> draw;
        RKInterfacePtr<RKTextFontMan> fonts;
        Fonts()
        {
            RKBench::DrawLibraries();
            draw.Attach(new RKDraw);
            const int32_t value = 650000;
            draw->Open(&value, nullptr);
            fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
            fonts->AddSystemFonts();
        }
    } world;
    return world.fonts.Get();
}

struct RichTextBenchDoc {
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
    RichTextBenchDoc()
    {
        engine.Attach(new RKPaginatedText(RichTextBenchFonts()));
        const float width = 600.0f;
        engine->SetWrapWidth(&width);
        text.SetTextEngine(engine.Get());
    }
};

void LoadRTF(benchmark::State& state)
{
    const RichTextBenchText source(int(state.range(0)));
    RKBench::Compare(
        state,
        [&] {
            RichTextBenchDoc doc;
            doc.text.LoadRTF(source.rtf.c_str(), false);
        },
        [&] { PangoLayoutOf(source.markup); }, 1.0);
    state.SetComplexityN(state.range(0));
}

void WriteRTF(benchmark::State& state)
{
    const RichTextBenchText source(int(state.range(0)));
    RichTextBenchDoc doc;
    doc.text.LoadRTF(source.rtf.c_str(), false);
    for (auto _ : state) {
        RKString out;
        doc.text.WriteRTF(out, false, false, false);
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetComplexityN(state.range(0));
}

// One character typed into the first paragraph and taken out again.
void TypedCharacter(benchmark::State& state)
{
    const RichTextBenchText source(int(state.range(0)));
    RichTextBenchDoc doc;
    doc.text.LoadRTF(source.rtf.c_str(), false);
    RKRichTextSelection selection(doc.engine.Get());
    const char16_t x = u'x';
    RKBench::Compare(
        state,
        [&] {
            selection.SetAnchor(10);
            doc.text.ReplaceSelection(&x, 1);
            selection.SetAnchor(10);
            selection.ExtendSelection(11);
            doc.text.ReplaceSelection(u"", 0);
        },
        [&] { PangoLayoutOf(source.markup); }, 1.0);
}

}

BENCHMARK(LoadRTF)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(WriteRTF)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(TypedCharacter)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
