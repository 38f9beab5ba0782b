// Where the engine breaks paragraphs beside Pango on the same font file: a
// private fontconfig that knows only that file, hinting and hint metrics
// off, fractional positions, kerning and ligatures off, word wrapping, the
// same pixel size and width. Breaks must be the same words, except in
// paragraphs where a line ends within 0.5 px of the width (either side may
// then take the next word on a rounding); those are listed.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"

namespace {

struct PangoBreaksFace {
    const char* file;
    const char* family;
};

const PangoBreaksFace kPangoBreaksFaces[] = {
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "Liberation Serif"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans"},
};

class PangoBreaks : public TextLayoutTest {
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        if (IsSkipped())
            return;
        ink.Attach(new RKGfxFillColour);
    }
    void TearDown() override
    {
        if (context)
            g_object_unref(context);
        if (map)
            g_object_unref(map);
    }

    // Pango over a fontconfig of its own holding the one file.
    bool OpenPango(const char* file)
    {
        FcConfig* config = FcConfigCreate();
        if (!config || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file))) {
            if (config)
                FcConfigDestroy(config);
            return false;
        }
        FcConfigBuildFonts(config);
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!map) {
            FcConfigDestroy(config);
            return false;
        }
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        FcConfigDestroy(config); // the map holds its own reference
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        return true;
    }

    // Pango's line starts (byte indices: the texts are ASCII), and whether a
    // line but the last ends within 0.5 px of the width.
    std::vector<int> PangoStarts(const char* family, const std::string& text, float width, bool& nearWidth)
    {
        PangoLayout* layout = PangoLayoutOf(family, text, width);
        std::vector<int> starts;
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            auto* line = static_cast<PangoLayoutLine*>(l->data);
            starts.push_back(line->start_index);
            if (l->next) {
                PangoRectangle logical;
                pango_layout_line_get_extents(line, nullptr, &logical);
                if (std::fabs(float(logical.width) / PANGO_SCALE - width) < 0.5f)
                    nearWidth = true;
            }
        }
        g_object_unref(layout);
        return starts;
    }

    // Pango's layout of the text, as PangoStarts lays it out; the caller unrefs it.
    PangoLayout* PangoLayoutOf(const char* family, const std::string& text, float width)
    {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* face = pango_font_description_from_string(family);
        pango_font_description_set_absolute_size(face, 16.0 * PANGO_SCALE);
        pango_layout_set_font_description(layout, face);
        pango_font_description_free(face);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0"));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        return layout;
    }

    std::vector<int> EngineStarts(RKTextFont* font, const std::string& text, float width, bool& nearWidth)
    {
        RKInterfacePtr<RKPaginatedText> doc = EngineDocument(font, text, width);
        std::vector<int> starts;
        int start = 0;
        for (RKLineItem2* l = doc->FirstParagraph()->FirstLine(); l; l = l->NextLine()) {
            starts.push_back(start);
            start += l->GetCharacterCount();
            if (l->NextLine() && std::fabs(l->GetContentWidth() - width) < 0.5f)
                nearWidth = true;
        }
        return starts;
    }

    RKInterfacePtr<RKPaginatedText> EngineDocument(RKTextFont* font, const std::string& text, float width)
    {
        RKInterfacePtr<RKPaginatedText> doc;
        doc.Attach(new RKPaginatedText(fonts.Get()));
        doc->SetWrapWidth(&width);
        doc->SetFrameRect(RKRect(0, 0, 1000, 1000));
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(doc->CreateParagraph());
        doc->SetFirstParagraph(paragraph.Get());
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(doc->CreateLine());
        paragraph->SetLines(line.Get());
        auto run = NewTextRun(font, 12.0f, 96);
        run->SetText(text.c_str());
        run->SetTextFill(ink.Get());
        doc->LayoutItems(line.Get(), run.Detach(), nullptr);
        return doc;
    }

    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    RKInterfacePtr<RKGfxFillColour> ink;
};

std::vector<std::string> PangoBreaksParagraphs(uint32_t seed, int count)
{
    static const char* const words[] = {"the",   "quick",     "brown",   "fox",       "jumps",   "over",  "lazy",
                                        "dog",   "text",      "engine",  "breaks",    "lines",   "at",    "words",
                                        "page",  "of",        "a",       "paragraph", "spacing", "wrap",  "and",
                                        "Wavy",  "AVATAR",    "office",  "fluffy",    "ij",      "mmmm",  "i"};
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int p = 0; p < count; ++p) {
        std::string text;
        const int n = 20 + int(rng() % 50);
        for (int w = 0; w < n; ++w) {
            if (w)
                text += ' ';
            text += words[rng() % (sizeof words / sizeof words[0])];
        }
        out.push_back(text);
    }
    return out;
}

} // namespace

TEST_F(PangoBreaks, SameWordsStartEveryLine)
{
    const std::vector<std::string> texts = PangoBreaksParagraphs(49, 40);
    for (const PangoBreaksFace& face : kPangoBreaksFaces) {
        SCOPED_TRACE(face.family);
        ASSERT_TRUE(OpenPango(face.file));
        auto font = LoadTextTestFont(draw.Get(), face.file);
        ASSERT_TRUE(font);
        int compared = 0, near = 0;
        for (float width : {150.0f, 233.5f, 400.0f}) {
            for (const std::string& text : texts) {
                bool nearWidth = false;
                std::vector<int> ours = EngineStarts(font.Get(), text, width, nearWidth);
                std::vector<int> theirs = PangoStarts(face.family, text, width, nearWidth);
                ASSERT_GT(theirs.size(), 1u) << "every paragraph wraps at " << width;
                ++compared;
                if (ours == theirs)
                    continue;
                if (nearWidth) {
                    ++near;
                    std::string listed;
                    for (int o : ours)
                        listed += " " + std::to_string(o);
                    listed += " | Pango";
                    for (int t : theirs)
                        listed += " " + std::to_string(t);
                    RecordProperty(std::string(face.family) + " near width " + std::to_string(near), listed);
                    continue;
                }
                ADD_FAILURE() << "width " << width << ": " << text;
            }
        }
        // Lines ending within half a pixel of the width are rare.
        EXPECT_LE(near * 20, compared) << near << " of " << compared;
        g_object_unref(context);
        g_object_unref(map);
        context = nullptr;
        map = nullptr;
    }
}

TEST_F(PangoBreaks, HitTestsAndCaretsAgreeAwayFromLineEnds)
{
    const std::vector<std::string> texts = PangoBreaksParagraphs(65, 12);
    const PangoBreaksFace& face = kPangoBreaksFaces[1];
    ASSERT_TRUE(OpenPango(face.file));
    auto font = LoadTextTestFont(draw.Get(), face.file);
    int checked = 0;
    for (const std::string& text : texts) {
        const float width = 233.5f;
        bool nearWidth = false;
        if (EngineStarts(font.Get(), text, width, nearWidth) != PangoStarts(face.family, text, width, nearWidth))
            continue; // only where the lines hold the same words
        RKInterfacePtr<RKPaginatedText> doc = EngineDocument(font.Get(), text, width);
        PangoLayout* layout = PangoLayoutOf(face.family, text, width);
        int lineStart = 0;
        float top = 0.0f;
        for (RKLineItem2* line = doc->FirstParagraph()->FirstLine(); line; line = line->NextLine()) {
            const int count = line->GetCharacterCount();
            // Characters away from the line's ends, spaces too.
            for (int k = lineStart + 1; k + 2 < lineStart + count; ++k) {
                PangoRectangle pos;
                pango_layout_index_to_pos(layout, k, &pos);
                RKFloatRect caret;
                doc->GetCaretRect(2 * k, &caret, false, false);
                ASSERT_NEAR(caret.left, float(pos.x) / PANGO_SCALE, 0.5f) << k << " in " << text;
                // Into each half of the character, at mid-line. The engine's
                // character cells start a pixel left of the caret: the points
                // lie where both sides split the character alike.
                RKFloatRect next;
                doc->GetCaretRect(2 * (k + 1), &next, false, false);
                const float w = next.left - caret.left;
                if (w <= 3.0f)
                    continue;
                const float inset = (w * 0.5f - 1.0f) * 0.5f;
                for (float x : {caret.left + inset, caret.left + w * 0.5f + inset}) {
                    const float part = (x - caret.left) / w;
                    int32_t position = -1, second = -1;
                    RKTextHitTest hit;
                    hit.x = x;
                    hit.y = top + line->SpacedHeight() * 0.5f;
                    hit.position = &position;
                    hit.second = &second;
                    doc->HitTest(&hit);
                    int index = 0, trailing = 0;
                    const float px = float(pos.x) / PANGO_SCALE + float(pos.width) / PANGO_SCALE * part;
                    pango_layout_xy_to_index(layout, int(px * PANGO_SCALE), pos.y + pos.height / 2, &index, &trailing);
                    // The half-character position names the boundary the caret goes to.
                    ASSERT_EQ((position + 1) / 2, index + trailing) << k << " at " << part << " in " << text;
                    ++checked;
                }
            }
            lineStart += count;
            top += line->SpacedHeight();
        }
        g_object_unref(layout);
    }
    EXPECT_GT(checked, 200);
}
