// The text engine's layout beside Pango on the same paragraphs: 60 words
// each, Liberation Serif at 12 points (16 px), a 400-px wrap, hinting and
// hint metrics off, kerning and ligatures off, word wrapping. Laying out
// 10 to 10,000 paragraphs, re-flowing them after a wrap change, and drawing
// a 1024 x 768 page against pango_cairo_show_layout of the same lines. The
// first run also counts the paragraphs whose breaks differ from Pango's
// (counter "break_differences"; lines ending within 0.5 px of the width are
// allowed to differ, "near_width" counts them). Then typing a character
// into documents of 10 to 1,000 paragraphs, hit tests and caret rectangles,
// and scrolling a page by a line, each beside Pango's counterpart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "RKBenchCompare.h"
#include "RKBenchDrawLibraries.h"
#include "draw/RKDraw.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextParagraphItem.h"

namespace TextLayoutBench {

const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr float kWrap = 400.0f;

class Session : public RKUnknown, public virtual IRKGfxSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format.SetDepth(32, false); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

struct Engine {
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> font;
    RKInterfacePtr<RKTextFontMan> fonts;
    RKInterfacePtr<RKGfxFillColour> ink;
    RKInterfacePtr<Session> session;
    Engine()
    {
        RKBench::DrawLibraries();
        draw.Attach(new RKDraw);
        const int32_t value = 650000;
        draw->Open(&value, nullptr);
        font.Attach(new RKTextFont(draw.Get()));
        const int16_t option = 2;
        font->LoadFromFile(kSerif, &option);
        fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
        ink.Attach(new RKGfxFillColour);
        ink->SetColour(0);
        session.Attach(new Session);
    }
};

Engine& TheEngine()
{
    static Engine* engine = new Engine;
    return *engine;
}

// Paragraphs of 60 words from a fixed list, the same for every run.
const std::vector<std::string>& Paragraphs(size_t count)
{
    static std::vector<std::string> texts;
    if (texts.size() < count) {
        static const char* const words[] = {"the",  "quick", "brown",    "fox",     "jumps",  "over", "lazy",
                                            "dog",  "text",  "engine",   "breaks",  "lines",  "at",   "words",
                                            "page", "of",    "paragraph", "spacing", "wrap",  "and",  "a"};
        std::mt19937 rng(49);
        while (texts.size() < count) {
            std::string text;
            for (int w = 0; w < 60; ++w) {
                if (w)
                    text += ' ';
                text += words[rng() % (sizeof words / sizeof words[0])];
            }
            texts.push_back(text);
        }
    }
    return texts;
}

RKInterfacePtr<RKPaginatedText> Layout(size_t count)
{
    Engine& e = TheEngine();
    RKInterfacePtr<RKPaginatedText> document;
    document.Attach(new RKPaginatedText(e.fonts.Get()));
    float wrap = kWrap;
    document->SetWrapWidth(&wrap);
    document->SetFrameRect(RKRect(0, 0, 1024, 768));
    document->SetUpdateLock(1);
    RKTextParagraphItem* last = nullptr;
    const auto& texts = Paragraphs(count);
    for (size_t p = 0; p < count; ++p) {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(document->CreateParagraph());
        if (last)
            last->InsertAfter(paragraph.Get());
        else
            document->SetFirstParagraph(paragraph.Get());
        last = RKTextParagraphItem::From(paragraph.Get());
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        paragraph->SetLines(line.Get());
        auto* run = new RKTextItem2;
        run->SetFont(e.font.Get());
        const float points = 12.0f;
        const int32_t dpi = 96;
        run->SetPointSize(&points);
        run->SetResolution(&dpi);
        run->SetText(texts[p].c_str());
        run->SetTextFill(e.ink.Get());
        document->LayoutItems(line.Get(), run, nullptr);
    }
    document->SetUpdateLock(0);
    return document;
}

// After a wrap change an owner lays each paragraph's runs out again (the
// document's own re-flow only pulls runs up after an edit and stops at the
// first line that gives nothing): the runs are taken off their lines, the
// paragraph gets one new line, and LayoutItems flows them (and re-flows).
void Reflow(RKPaginatedText* document, float width)
{
    document->SetUpdateLock(1);
    document->SetWrapWidth(&width);
    for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph()) {
        IRKTextItem2* head = nullptr;
        IRKTextItem2* tail = nullptr;
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine()) {
            IRKTextItem2* items = line->GetFirstItem();
            if (!items)
                continue;
            items->AddRef();
            line->SetItems(nullptr);
            if (!head) {
                head = items;
            } else {
                tail->InsertAfter(items);
                items->Release();
            }
            for (tail = items; tail->GetNextInLine(); tail = tail->GetNextInLine()) {
            }
        }
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        p->SetLines(line.Get());
        document->LayoutItems(line.Get(), head, nullptr);
    }
    document->SetUpdateLock(0);
}

struct Pango {
    PangoFontMap* map;
    PangoContext* context;
    PangoFontDescription* face;
    PangoAttrList* attributes;
    Pango()
    {
        map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        pango_context_set_round_glyph_positions(context, FALSE); // fractional advances, as ours
        cairo_font_options_destroy(options);
        face = pango_font_description_from_string("Liberation Serif");
        pango_font_description_set_absolute_size(face, 16.0 * PANGO_SCALE);
        attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0"));
    }
    PangoLayout* Make(const std::string& text, float width)
    {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, face);
        pango_layout_set_attributes(layout, attributes);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        return layout;
    }
};

Pango& ThePango()
{
    static Pango* pango = new Pango;
    return *pango;
}

// Paragraphs whose breaks differ from Pango's, and lines within 0.5 px of
// the width (where either may take the next word).
void CompareBreaks(benchmark::State& state, RKPaginatedText* document, size_t count)
{
    int64_t differences = 0, near = 0;
    RKTextParagraphItem* p = document->FirstParagraph();
    for (size_t i = 0; i < count && p; ++i, p = p->NextParagraph()) {
        std::vector<int> ours;
        int start = 0;
        bool nearWidth = false;
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine()) {
            ours.push_back(start);
            start += line->GetCharacterCount();
            if (line->NextLine() && std::fabs(line->GetContentWidth() - kWrap) < 0.5f)
                nearWidth = true;
        }
        PangoLayout* layout = ThePango().Make(Paragraphs(count)[i], kWrap);
        std::vector<int> theirs;
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
            theirs.push_back(static_cast<PangoLayoutLine*>(l->data)->start_index);
        g_object_unref(layout);
        if (ours != theirs && std::getenv("RK_BENCH_SHOW_BREAKS")) {
            std::string line = "ours";
            for (int o : ours)
                line += " " + std::to_string(o);
            line += " | pango";
            for (int t : theirs)
                line += " " + std::to_string(t);
            std::fprintf(stderr, "%s\n%s\n", line.c_str(), Paragraphs(count)[i].c_str());
        }
        if (ours != theirs) {
            if (nearWidth)
                ++near;
            else
                ++differences;
        }
    }
    state.counters["break_differences"] = benchmark::Counter(double(differences));
    state.counters["near_width"] = benchmark::Counter(double(near));
}

// After a narrower and a wider re-flow the breaks are Pango's again.
void CheckReflow(benchmark::State& state, size_t count)
{
    auto document = Layout(count);
    Reflow(document.Get(), 300.0f);
    Reflow(document.Get(), kWrap);
    CompareBreaks(state, document.Get(), count);
}

void LayoutParagraphs(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    Paragraphs(count);
    {
        auto document = Layout(count);
        CompareBreaks(state, document.Get(), count);
    }
    std::vector<PangoLayout*> layouts;
    RKBench::Compare(
        state, [&] { Layout(count); },
        [&] {
            for (size_t i = 0; i < count; ++i) {
                PangoLayout* layout = ThePango().Make(Paragraphs(count)[i], kWrap);
                benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
                g_object_unref(layout);
            }
        },
        1.0);
    state.SetComplexityN(int64_t(count));
}

void ReflowParagraphs(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    CheckReflow(state, count);
    auto document = Layout(count);
    std::vector<PangoLayout*> layouts;
    for (size_t i = 0; i < count; ++i)
        layouts.push_back(ThePango().Make(Paragraphs(count)[i], kWrap));
    bool narrow = false;
    RKBench::Compare(
        state,
        [&] {
            narrow = !narrow;
            Reflow(document.Get(), narrow ? 300.0f : kWrap);
        },
        [&] {
            for (PangoLayout* layout : layouts) {
                pango_layout_set_width(layout, int((narrow ? 300.0f : kWrap) * PANGO_SCALE));
                benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
            }
        },
        1.0);
    for (PangoLayout* layout : layouts)
        g_object_unref(layout);
    state.SetComplexityN(int64_t(count));
}

// A page of `count` paragraphs on both sides: the document and its 1024 x
// 768 target, Pango's layouts and their cairo image.
struct Page {
    explicit Page(size_t count) : document(Layout(count))
    {
        target.Attach(new RKDIBSurface(nullptr, TheEngine().session.Get()));
        target->CreateWithDepth(page, 32);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
        cr = cairo_create(surface);
        for (size_t i = 0; i < count; ++i)
            layouts.push_back(ThePango().Make(Paragraphs(count)[i], kWrap));
    }
    ~Page()
    {
        for (PangoLayout* layout : layouts)
            g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        target->Close();
    }
    const RKRect page{0, 0, 1024, 768};
    RKInterfacePtr<RKPaginatedText> document;
    RKInterfacePtr<RKDIBSurface> target;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<PangoLayout*> layouts;
};

// Pango's side of a page: the paragraphs that show in a 768-px view scrolled
// down by `scroll`, one under the other.
void ShowPage(cairo_t* cr, cairo_surface_t* surface, const std::vector<PangoLayout*>& layouts, double scroll)
{
    double y = -scroll;
    for (PangoLayout* layout : layouts) {
        if (y > 768)
            break;
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        if (y + double(h) / PANGO_SCALE >= 0) {
            cairo_move_to(cr, 0, y);
            pango_cairo_show_layout(cr, layout);
        }
        y += double(h) / PANGO_SCALE;
    }
    cairo_surface_flush(surface);
}

void DrawPage(benchmark::State& state)
{
    Page p(40); // more than a 768-px page holds
    auto& document = p.document;
    auto& target = p.target;
    const RKRect& page = p.page;
    RKBench::Compare(
        state,
        [&] {
            document->Refresh(false);
            document->Prepare(nullptr, page, 0);
            document->DrawContent(target.Get(), nullptr, nullptr, page);
        },
        [&] { ShowPage(p.cr, p.surface, p.layouts, 0.0); },
        1.0);
}

// Typing one character into the middle paragraph and drawing the page again,
// beside Pango laying out that paragraph's new text: the engine cuts the
// line at the caret, flows the new run back and redraws what changed.
void TypeCharacter(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    auto document = Layout(count);
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, TheEngine().session.Get()));
    target->CreateWithDepth(RKRect(0, 0, 1024, 768), 32);
    const RKRect page(0, 0, 1024, 768);
    document->Prepare(nullptr, page, 0);
    document->DrawContent(target.Get(), nullptr, nullptr, page);
    RKTextParagraphItem* middle = document->FirstParagraph();
    int32_t start = 0;
    for (size_t i = 0; i < count / 2; ++i) {
        start += middle->GetCharacterCount();
        middle = middle->NextParagraph();
    }
    std::string text = Paragraphs(count)[count / 2];
    PangoLayout* layout = ThePango().Make(text, kWrap);
    int32_t typed = 0;
    RKBench::Compare(
        state,
        [&] {
            // Alternately type an 'x' after the tenth character and delete it.
            int32_t position = 2 * (start + 10);
            IRKTextItem2* item = nullptr;
            document->FindItemAndOffset(&item, &position);
            RKLineItem2* line = RKLineItem2::From(item->GetLine());
            IRKLineItem2* following = nullptr;
            IRKTextItem2* pending = nullptr;
            if (typed % 2 == 0) {
                pending = document->DeleteCharacters(&following, item, position, 0);
                auto* run = new RKTextItem2(item, false);
                run->SetText("x");
                if (pending) {
                    run->InsertAfter(pending);
                    pending->Release();
                }
                pending = run;
            } else {
                pending = document->DeleteCharacters(&following, item, position, 1);
            }
            document->LayoutItems(line, pending, following);
            ++typed;
            RKFloatRect dirty;
            document->GetUpdateRect(&dirty, RKFloatRect(0, 0, 1024, 768));
            RKRect update;
            dirty.GetRect(update);
            document->Prepare(nullptr, page, 0);
            document->DrawContent(target.Get(), nullptr, nullptr, update);
        },
        [&] {
            text.insert(10, "x");
            pango_layout_set_text(layout, text.c_str(), int(text.size()));
            benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
            text.erase(10, 1);
        },
        1.0);
    g_object_unref(layout);
    target->Close();
    state.SetComplexityN(int64_t(count));
}

// 10,000 hit tests and caret rectangles over one paragraph beside Pango's
// point-to-index and index-to-position on the same paragraph.
void HitTests(benchmark::State& state)
{
    auto document = Layout(1);
    PangoLayout* layout = ThePango().Make(Paragraphs(1)[0], kWrap);
    const int32_t characters = document->GetCharacterCount();
    RKBench::Compare(
        state,
        [&] {
            int32_t position = 0, second = 0;
            for (int i = 0; i < 5000; ++i) {
                RKTextHitTest hit;
                hit.x = float((i * 37) % 400);
                hit.y = float((i * 13) % 120);
                hit.position = &position;
                hit.second = &second;
                document->HitTest(&hit);
                RKFloatRect caret;
                document->GetCaretRect(2 * ((i * 7) % characters), &caret, false, false);
                benchmark::DoNotOptimize(caret);
            }
        },
        [&] {
            int index = 0, trailing = 0;
            for (int i = 0; i < 5000; ++i) {
                pango_layout_xy_to_index(layout, ((i * 37) % 400) * PANGO_SCALE, ((i * 13) % 120) * PANGO_SCALE,
                                         &index, &trailing);
                PangoRectangle rect;
                pango_layout_index_to_pos(layout, (i * 7) % characters, &rect);
                benchmark::DoNotOptimize(rect);
            }
        },
        1.0);
    g_object_unref(layout);
}

// Scrolling a 1024 x 768 view down by a line and drawing it, beside
// pango_cairo_show_layout of the visible paragraphs.
void ScrollByLine(benchmark::State& state)
{
    Page p(200);
    auto& document = p.document;
    auto& target = p.target;
    const RKRect& page = p.page;
    // Pango's side moves by its own line spacing too, and back to the top
    // past the last page as the document does: moving by whole pixels only,
    // and on past the text's end, it met the same glyph places every frame
    // and in long runs drew nothing at all.
    double line = 0, total = 0;
    {
        PangoLayoutIter* it = pango_layout_get_iter(p.layouts[0]);
        const int first = pango_layout_iter_get_baseline(it);
        pango_layout_iter_next_line(it);
        line = double(pango_layout_iter_get_baseline(it) - first) / PANGO_SCALE;
        pango_layout_iter_free(it);
        for (PangoLayout* layout : p.layouts) {
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            total += double(h) / PANGO_SCALE;
        }
    }
    double scroll = 0;
    RKBench::Compare(
        state,
        [&] {
            if (!document->ScrollDownLines(1, 768.0f))
                document->SetScrollPosition(RKFloatPoint(0.0f, 0.0f));
            document->Prepare(nullptr, page, 0);
            document->DrawContent(target.Get(), nullptr, nullptr, page);
        },
        [&] {
            scroll = scroll + line + 768.0 > total ? 0.0 : scroll + line;
            ShowPage(p.cr, p.surface, p.layouts, scroll);
        },
        1.0);
    state.counters["their_line_px"] = line;
}

BENCHMARK(LayoutParagraphs)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ReflowParagraphs)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(DrawPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypeCharacter)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(HitTests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollByLine)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace TextLayoutBench
