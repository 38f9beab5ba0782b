// Typing into a text and paging through it, on the rich text's side of the
// text object: a character typed into the middle paragraph of 1, 10 and 100
// paragraphs, scrolled into view, goes through the run model, the update of
// that paragraph's engine items and the redraw of the dirty area, beside
// Pango laying the same paragraph out again and cairo drawing it at the same
// size (Liberation Serif, 12 points at 96 dpi, a 400-px wrap). Then a page
// down and the redraw of the page at each length, against the same on a
// short text: the printed ratios should stay flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/tests/RKTestEngineDescription.h"
#include "RKBenchCompare.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "testsupport/RKTestPlainSession.h"

namespace TextObjectBench {

// The fonts made as the player makes them: its font manager over the
// registered drawing module, with the system's fonts.
struct Fonts {
    RKTestEngineDescription::TextWorld world;
    RKInterfacePtr<RKTestPlainSession> session;
    Fonts() { session.Attach(new RKTestPlainSession); }
    IRKTextFontMan* Manager() { return world.fonts.Get(); }
};

Fonts& TheFonts()
{
    static Fonts* fonts = new Fonts;
    return *fonts;
}

std::string Paragraph(int index)
{
    std::string text;
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "text"};
    for (int w = 0; w < 60; ++w)
        text += std::string(w ? " " : "") + words[(index * 7 + w * 3) % 9];
    return text;
}

// The rich text of n paragraphs on an engine over the fonts, with its target.
struct Document {
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
    RKInterfacePtr<RKDIBSurface> target;
    const RKRect page{0, 0, 400, 600};
    explicit Document(int n)
    {
        engine.Attach(new RKPaginatedText(TheFonts().Manager()));
        float wrap = 400.0f;
        engine->SetWrapWidth(&wrap);
        engine->SetFrameRect(page);
        text.SetTextEngine(engine.Get());
        // Loaded as rich text naming its face and size: plain text typed
        // into an empty one has no size, so nothing would be measured.
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 ";
        for (int i = 0; i < n; ++i)
            rtf += Paragraph(i) + (i + 1 < n ? "\\par " : "");
        rtf += "}";
        text.LoadRTF(rtf.c_str(), false);
        target.Attach(new RKDIBSurface(nullptr, TheFonts().session.Get()));
        target->CreateWithDepth(page, 32);
        engine->Prepare(nullptr, page, 0);
        engine->DrawContent(target.Get(), nullptr, nullptr, page);
    }
    ~Document() { target->Close(); }
    void Redraw(const RKRect& update)
    {
        engine->Prepare(nullptr, page, 0);
        engine->DrawContent(target.Get(), nullptr, nullptr, update);
    }
    // What the object's host does: the dirty part of the page, if any.
    void RedrawDirty()
    {
        RKFloatRect dirty;
        RKRect update;
        if (!engine->GetUpdateRect(&dirty, RKFloatRect(0.0f, 0.0f, 400.0f, 600.0f)))
            return;
        dirty.GetRect(update);
        Redraw(update);
    }
    // Scrolled so that paragraph index starts a third down the page, as a
    // reader types where they look.
    void ShowParagraph(int index)
    {
        float y = 0.0f;
        int k = 0;
        for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p && k < index; p = p->GetNext(), ++k)
            y += p->GetOuterHeight();
        engine->SetScrollPosition(RKFloatPoint(0.0f, std::max(0.0f, y - 200.0f)));
        Redraw(page);
    }
};

struct Cairo {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 600);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout;
    explicit Cairo(const std::string& text)
    {
        PangoFontMap* map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
        PangoContext* context = pango_font_map_create_context(map);
        layout = pango_layout_new(context);
        PangoFontDescription* face = pango_font_description_from_string("Liberation Serif 12");
        pango_layout_set_font_description(layout, face);
        pango_font_description_free(face);
        pango_layout_set_width(layout, 400 * PANGO_SCALE);
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        g_object_unref(context);
        g_object_unref(map);
    }
    ~Cairo()
    {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void TypedCharacter(benchmark::State& state)
{
    const int n = int(state.range(0));
    Document doc(n);
    int32_t middle = 0;
    for (int i = 0; i < n / 2; ++i)
        middle += int32_t(Paragraph(i).size()) + 1;
    doc.ShowParagraph(n / 2);
    std::string pango = Paragraph(n / 2);
    Cairo cairo(pango);
    const int32_t at = 2 * (middle + 10);
    RKBench::Compare(
        state,
        [&] {
            doc.text.SetCaret(at);
            doc.text.InsertText("x", 1);
            doc.RedrawDirty();
            doc.text.SetAnchor(at);
            doc.text.ExtendSelection(at + 1);
            doc.text.ReplaceSelection(u"", 0);
            doc.RedrawDirty();
        },
        [&] {
            for (int twice = 0; twice < 2; ++twice) {
                if (twice == 0)
                    pango.insert(10, "x");
                else
                    pango.erase(10, 1);
                pango_layout_set_text(cairo.layout, pango.c_str(), int(pango.size()));
                cairo_move_to(cairo.cr, 0, 0);
                pango_cairo_show_layout(cairo.cr, cairo.layout);
            }
        },
        2.0);
    state.SetComplexityN(n);
}

// A page down and up with the page redrawn each time, beside the same on a
// text of 16 paragraphs of 60 words (two and a half pages, so that both
// pages shown are full).
void PageDown(benchmark::State& state)
{
    Document base(16), doc(int(state.range(0)));
    RKBench::Compare(
        state,
        [&] {
            doc.engine->PageDown(600.0f);
            doc.Redraw(doc.page);
            doc.engine->PageUp(600.0f);
            doc.Redraw(doc.page);
        },
        [&] {
            base.engine->PageDown(600.0f);
            base.Redraw(base.page);
            base.engine->PageUp(600.0f);
            base.Redraw(base.page);
        },
        1.5);
    state.SetComplexityN(state.range(0));
}

} // namespace TextObjectBench

BENCHMARK(TextObjectBench::TypedCharacter)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TextObjectBench::PageDown)->Arg(16)->Arg(160)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
