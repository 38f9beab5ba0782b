// Tab stops, lines, paragraphs and the document on runs of the fixed-advance
// test face: the worked values and the edge cases as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKVariableItem.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

using TextLayout = TextLayoutTest;

} // namespace

TEST(TextTabs, FindNextTab)
{
    struct Case {
        std::vector<std::pair<float, int32_t>> stops;
        float x, expected;
        bool found;
    } cases[] = {
        {{}, 0.0f, 30.0f, false},
        {{}, 29.98f, 30.0f, false},
        {{}, 29.995f, 60.0f, false},
        {{}, 30.0f, 60.0f, false},
        {{{50.0f, 0}}, 49.5f, 60.0f, false}, // 50 is not past 50.499
        {{{50.0f, 0}}, 49.0f, 50.0f, true},
        {{{50.0f, 1}}, 50.0f, 50.0f, true},
        {{{50.0f, 2}}, 50.0f, 50.0f, true},
        {{{50.0f, 3}}, 49.0f, 50.0f, true},
        {{{100.0f, 0}, {50.0f, 0}}, 10.0f, 100.0f, true}, // list order, not sorted
    };
    for (const Case& c : cases) {
        RKTextTabManager tabs;
        for (auto [position, kind] : c.stops) {
            auto* tab = new RKTextTab;
            tab->SetPosition(position);
            tab->SetKind(kind);
            tabs.AddTab(&tab);
            EXPECT_EQ(tab, nullptr);
        }
        float x = c.x;
        RKTextTab* found = tabs.FindNextTab(&x);
        EXPECT_EQ(found != nullptr, c.found) << c.x;
        EXPECT_FLOAT_EQ(x, c.expected) << c.x;
    }
}

TEST(TextTabs, ReplacingRemovingAndTheDefaultWidth)
{
    RKTextTabManager tabs;
    auto* first = new RKTextTab;
    first->SetPosition(40.0f);
    int32_t firstId = first->GetId();
    tabs.AddTab(&first);
    auto* second = new RKTextTab;
    second->SetPosition(40.0f);
    second->SetKind(RKTextTab::kRight);
    EXPECT_GT(second->GetId(), firstId);
    tabs.AddTab(&second);
    EXPECT_EQ(tabs.GetTabCount(), 1); // the stop at 40 was replaced
    float x = 40.0f;
    ASSERT_NE(tabs.FindNextTab(&x), nullptr);
    EXPECT_EQ(tabs.FindNextTab(&x)->GetKind(), RKTextTab::kRight);
    RKTextTab copy(*tabs.FindNextTab(&x));
    EXPECT_NE(copy.GetId(), firstId);
    tabs.RemoveTabById(firstId + 1);
    EXPECT_EQ(tabs.GetTabCount(), 0);

    // Widths of 0 or less, or not numbers, would give NaN stops: ignored.
    for (float bad : {0.0f, -5.0f, std::nanf("")}) {
        tabs.SetDefaultWidth(bad);
        EXPECT_FLOAT_EQ(tabs.GetDefaultWidth(), 30.0f);
    }
    tabs.SetDefaultWidth(25.0f);
    x = 26.0f;
    tabs.FindNextTab(&x);
    EXPECT_FLOAT_EQ(x, 50.0f);
}

TEST(TextLine, UnderlineMetricsInSinglePrecision)
{
    struct Case {
        float ascent, descent, thickness, offset;
    } cases[] = {{30, 5, 2.0f, 2.5f}, {28, 4, 1.0f, 2.0f}, {14, 1, 14 * 0.0714285f, 0.5f}};
    for (const Case& c : cases) {
        RKInterfacePtr<RKLineItem2> line;
        line.Attach(new RKLineItem2);
        line->IncludeExtents(c.ascent, -c.descent);
        EXPECT_EQ(line->GetUnderlineThickness(), c.thickness) << c.ascent;
        EXPECT_EQ(line->GetUnderlineOffset(), c.offset) << c.ascent;
    }
    EXPECT_EQ(14 * 0.0714285f, 0.999999f);
}

TEST_F(TextLayout, ExtentsResizeTheParagraph)
{
    RKTextParagraphItem* paragraph = AddParagraph({"ab"});
    RKLineItem2* line = paragraph->FirstLine();
    float before = paragraph->GetHeight();
    line->IncludeExtents(12.0f, -3.0f);
    EXPECT_EQ(line->GetAscent(), 12.0f);
    EXPECT_EQ(line->GetDescent(), 3.0f);
    EXPECT_FLOAT_EQ(paragraph->GetHeight(), 15.0f);
    EXPECT_GT(paragraph->GetHeight(), before);
    line->IncludeExtents(10.0f, -2.0f);
    EXPECT_FLOAT_EQ(paragraph->GetHeight(), 15.0f);
    // Without items the extents fall back to 0.
    line->SetItems(nullptr);
    EXPECT_EQ(line->GetContentWidth(), 0.0f);
    EXPECT_EQ(line->GetAscent(), 0.0f);
    EXPECT_FLOAT_EQ(paragraph->GetHeight(), 0.0f);
}

TEST_F(TextLayout, LineBreaking)
{
    struct Case {
        float wrap;
        std::vector<std::string> runs;
        std::vector<std::string> lines;
    } cases[] = {
        // Two 40-unit words with a 5-unit space fit 100; a third stays pending.
        {100.0f, {"abcde ", "fghij ", "klmno"}, {"abcde |fghij ", "klmno"}},
        {100.0f, {"abcde ", "fghij "}, {"abcde |fghij "}},
        // A break inside a run at its last space that fits.
        {100.0f, {"abcde fghij klmno"}, {"abcde fghij ", "klmno"}},
        // A word wider than the line keeps what fits, at least a character.
        {20.0f, {"abcdefgh"}, {"ab", "cd", "ef", "gh"}},
        {5.0f, {"abc"}, {"a", "b", "c"}},
        // Looking back: the break moves to an earlier run.
        {100.0f, {"abc de", "fghijklmn"}, {"abc ", "defghijklmn"}},
        // Unwrapped: one line however long.
        {-1.0f, {"abcde fghij ", "klmno pqrst ", "uvwxy"}, {"abcde fghij |klmno pqrst |uvwxy"}},
        {-2.0f, {"abcde fghij klmno pqrst uvwxy"}, {"abcde fghij klmno pqrst uvwxy"}},
    };
    for (const Case& c : cases) {
        document->ClearParagraphs();
        float wrap = c.wrap;
        document->SetWrapWidth(&wrap);
        RKTextParagraphItem* paragraph = AddParagraph(c.runs);
        std::vector<std::string> got;
        for (RKLineItem2* line : Lines(paragraph))
            got.push_back(Texts(line));
        EXPECT_EQ(got, c.lines) << c.wrap << " " << c.runs[0];
    }
    document->ClearParagraphs();
    float wrap = 100.0f;
    document->SetWrapWidth(&wrap);
    RKTextParagraphItem* paragraph = AddParagraph({"abcde ", "fghij ", "klmno"});
    RKLineItem2* first = paragraph->FirstLine();
    EXPECT_FLOAT_EQ(first->GetContentWidth(), 85.0f); // the last run's trailing space is left out
    EXPECT_EQ(first->GetCharacterCount(), 12);
    EXPECT_FLOAT_EQ(first->GetFullWidth(), 90.0f);
    EXPECT_EQ(paragraph->GetCharacterCount(), 18);
}

TEST_F(TextLayout, TabsTakeTheirStops)
{
    struct Case {
        std::vector<std::pair<float, int32_t>> stops;
        float expectedTab; // width of the first run's tab
    } cases[] = {
        {{}, 30.0f - 16.0f},                  // "ab" is 16 wide: the default stop 30
        {{{50.0f, 0}}, 50.0f - 16.0f},        // left stop
        {{{70.0f, 1}}, 70.0f - 16.0f - 24.0f}, // right stop: the following "cde" ends there
        {{{70.0f, 2}}, 70.0f - 16.0f - 12.0f}, // centre stop: half of it
    };
    for (const Case& c : cases) {
        document->ClearParagraphs();
        float wrap = 400.0f;
        document->SetWrapWidth(&wrap);
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(document->CreateParagraph());
        for (auto [position, kind] : c.stops)
            paragraph->AddTab(position, kind);
        document->SetFirstParagraph(paragraph.Get());
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        paragraph->SetLines(line.Get());
        document->LayoutItems(line.Get(), Chain({"ab\t", "cde"}), nullptr);
        IRKTextItem2* tabbed = line->GetFirstItem();
        ASSERT_TRUE(tabbed && tabbed->HasTab());
        EXPECT_FLOAT_EQ(tabbed->GetTabWidth(), c.expectedTab);
    }
}

TEST_F(TextLayout, Alignment)
{
    // Wrap 50: "ab cd efghij" breaks after "ab cd " (37 wide), then "efghij" (48).
    float wrap = 50.0f;
    document->SetWrapWidth(&wrap);
    for (int32_t alignment = 0; alignment <= 5; ++alignment) {
        document->ClearParagraphs();
        RKTextParagraphItem* paragraph = AddParagraph({"ab cd efghij"}, alignment);
        auto lines = Lines(paragraph);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(Texts(lines[0]), "ab cd ");
        EXPECT_FLOAT_EQ(lines[0]->GetContentWidth(), 37.0f);
        EXPECT_FLOAT_EQ(lines[1]->GetContentWidth(), 48.0f);
        float offsets[2];
        for (int i = 0; i < 2; ++i) {
            IRKTextItem2* item = lines[i]->GetFirstItem();
            RKRect ink;
            item->GetInkRect(ink);
            // Right alignment ends at the whole-pixel ink edge.
            float content = lines[i]->GetContentWidth();
            float inkContent = content + float(ink.right - ink.left) - item->GetNominalWidth();
            offsets[i] = alignment == 1 ? 50.0f - inkContent : alignment == 2 ? (50.0f - content) * 0.5f : 0.0f;
            EXPECT_NEAR(lines[i]->GetAlignOffset(), offsets[i], 1e-4) << alignment << " line " << i;
        }
        IRKTextItem2* first = lines[0]->GetFirstItem();
        first->Measure();
        if (alignment == 3)
            EXPECT_FLOAT_EQ(first->GetWidthScale(), 50.0f / 37.0f);
        if (alignment >= 4) // spread: the line reaches past its content
            EXPECT_GT(first->GetWidth(), 37.0f + 5.0f + 5.0f) << alignment;
        // The paragraph's last line is never justified.
        IRKTextItem2* last = lines[1]->GetFirstItem();
        last->Measure();
        EXPECT_FLOAT_EQ(last->GetWidth(), alignment == 3 ? 50.0f : 48.0f) << alignment;
    }
}

TEST_F(TextLayout, JustificationGuards)
{
    // One letter (code 4), no space (code 5), nothing to fit (code 3): the
    // line stays left-aligned and its runs are reset.
    struct Case {
        int32_t alignment;
        std::vector<std::string> runs;
    } cases[] = {{4, {"a"}}, {5, {"abc"}}, {3, {" "}}};
    for (const Case& c : cases) {
        document->ClearParagraphs();
        RKTextParagraphItem* p = AddParagraph(c.runs, c.alignment);
        RKLineItem2* line = p->FirstLine();
        line->Align(true);
        EXPECT_EQ(line->GetAlignOffset(), 0.0f) << c.alignment;
        IRKTextItem2* item = line->GetFirstItem();
        item->Measure();
        EXPECT_TRUE(std::isfinite(item->GetWidth())) << c.alignment;
        EXPECT_EQ(item->GetWidthScale(), 1.0f) << c.alignment;
    }
}

TEST_F(TextLayout, LineSpacing)
{
    RKTextParagraphItem* paragraph = AddParagraph({"ab"});
    struct Case {
        int32_t value, divisor;
        bool multiple;
        float ascent, descent, above, below;
    } cases[] = {
        {1, 1, true, 10, 5, 9, 4},
        {2, 1, true, 10, 5, 8, 16},
        {0, 1, false, 10, 5, 10, 5},
        // Exact: -12 points at 96 dpi are 16 px, whatever the line holds.
        {-12, 1, false, 30, 9, 12.8f, 3.2f},
        // At least 12 points leaves a taller line alone.
        {12, 1, false, 30, 9, 30, 9},
        {12, 1, false, 4, 1, 16 * 0.8f, 16 * 0.2f},
        {24, 2, false, 4, 1, 16 * 0.8f, 16 * 0.2f},
    };
    for (const Case& c : cases) {
        paragraph->SetLineSpacing(c.value, c.divisor, c.multiple);
        float above = c.ascent, below = c.descent;
        paragraph->ApplyLineSpacing(&above, &below);
        EXPECT_FLOAT_EQ(above, c.above) << c.value;
        EXPECT_FLOAT_EQ(below, c.below) << c.value;
    }
    // The paragraph's height follows its lines' spaced extents at once.
    paragraph->SetLineSpacing(2, 1, true);
    RKLineItem2* line = paragraph->FirstLine();
    EXPECT_FLOAT_EQ(paragraph->GetHeight(), line->SpacedHeight());
    float a = line->GetAscent(), d = line->GetDescent();
    paragraph->ApplyLineSpacing(&a, &d);
    EXPECT_FLOAT_EQ(line->SpacedHeight(), a + d);
}

TEST_F(TextLayout, IndentsAndAvailableWidth)
{
    float wrap = 200.0f;
    document->SetWrapWidth(&wrap);
    document->SetMargins(10, 20, 0, 0, 0, 0);
    RKTextParagraphItem* paragraph = AddParagraph({"aaaa aaaa aaaa aaaa aaaa aaaa aaaa"});
    paragraph->SetIndents(5, 7);
    paragraph->SetHangingIndent(20); // what rich text makes of a first-line indent of -20
    auto lines = Lines(paragraph);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FLOAT_EQ(paragraph->GetAvailableWidth(lines[0], false), 200 - 30 - 12);
    EXPECT_FLOAT_EQ(paragraph->GetAvailableWidth(lines[1], false), 200 - 30 - 12 - 20);
    EXPECT_FLOAT_EQ(lines[0]->GetStartX(), 5.0f);
    EXPECT_FLOAT_EQ(lines[1]->GetStartX(), 25.0f);
    paragraph->SetFirstLineIndent(20);
    EXPECT_FLOAT_EQ(lines[0]->GetStartX(), 25.0f);
    EXPECT_FLOAT_EQ(lines[1]->GetStartX(), 5.0f);

    wrap = -1.0f;
    document->SetWrapWidth(&wrap);
    EXPECT_EQ(paragraph->GetAvailableWidth(lines[1], false), -1.0f);
    EXPECT_FLOAT_EQ(paragraph->GetAvailableWidth(lines[1], true), 400 - 30 - 12);
}

TEST_F(TextLayout, ParagraphSpacingAndVerticalAlignment)
{
    AddParagraph({"ab"})->SetSpaceAfter(12.0f);
    AddParagraph({"cd"})->SetSpaceBefore(8.0f);
    AddParagraph({"ef"})->SetSpaceBefore(12.0f);
    RKTextParagraphItem* first = document->FirstParagraph();
    first->NextParagraph()->SetSpaceAfter(8.0f);
    float h = first->FirstLine()->SpacedHeight();
    float top[3], height;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(document->GetLineExtent(i, &top[i], &height));
    EXPECT_FLOAT_EQ(top[1] - top[0], h + 12.0f); // after 12, before 8: 12
    EXPECT_FLOAT_EQ(top[2] - top[1], h + 12.0f); // after 8, before 12: 12
    first->SetSpaceBefore(3.0f);
    ASSERT_TRUE(document->GetLineExtent(0, &top[0], &height));
    EXPECT_FLOAT_EQ(top[0], 3.0f); // the first space before counts in full

    // Setting the same space again moves nothing, not even the extent.
    float extent = document->GetVerticalExtent();
    first->SetSpaceBefore(3.0f);
    EXPECT_EQ(document->GetVerticalExtent(), extent);
    // Space after 6 for 8 on the last paragraph moves the extent by -2... and
    // back up by 2 from 4 to 6.
    RKTextParagraphItem* last = first->NextParagraph()->NextParagraph();
    last->SetSpaceAfter(4.0f);
    extent = document->GetVerticalExtent();
    last->SetSpaceAfter(6.0f);
    EXPECT_FLOAT_EQ(document->GetVerticalExtent() - extent, 2.0f);

    // Text height: margins plus outer heights, the last line ending at its
    // raw descent.
    float expected = 3.0f + 3 * h + 12.0f + 12.0f + 6.0f;
    EXPECT_FLOAT_EQ(document->GetTextHeight(), expected);

    document->ClearParagraphs();
    document->SetMargins(0, 0, 25, 25, 0, 0); // an empty text 50 high
    document->SetFrameRect(RKRect(0, 0, 100, 101));
    document->SetVerticalAlignment(2);
    EXPECT_EQ(document->TextOrigin().y, 25.0f + 25.0f); // floor of 25.5
    document->SetFrameRect(RKRect(0, 0, 100, 20));
    document->SetVerticalAlignment(1);
    EXPECT_EQ(document->VerticalOffset(), -30.0f);
    document->SetChanged(0);
    document->SetVerticalAlignment(1);
    EXPECT_EQ(document->IsChanged(), 0); // unchanged alignment: no refresh
    // Top and bottom margins ask for a new layout only when not top-aligned.
    EXPECT_TRUE(document->SetMargins(0, 0, 5, 5, 0, 0));
    document->SetVerticalAlignment(0);
    EXPECT_FALSE(document->SetMargins(0, 0, 7, 7, 0, 0));
    EXPECT_TRUE(document->SetMargins(1, 0, 7, 7, 0, 0));
}

TEST(TextDocument, MadeThroughTheClassTableWithTheFontManager)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    const RKClassTableEntry* row = RKTextModule::GetClassTable() + 1;
    ASSERT_TRUE(IsEqualGUID(*row->classId, CLSID_RKPaginatedText));
    EXPECT_EQ(row->creator(nullptr), nullptr);
    RKSetTraceCapture({});
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("rklib2/RKText/RKPaginatedText"), std::string::npos) << traces.back();
    EXPECT_NE(traces.back().find("Need to pass in the font manager!\n"), std::string::npos);

    auto draw = TextTestDraw();
    RKInterfacePtr<RKTextFontMan> fonts;
    fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
    IRKUnknown* unknown = row->creator(static_cast<IRKUnknown*>(static_cast<IRKTextFontMan*>(fonts.Get())));
    ASSERT_NE(unknown, nullptr);
    RKInterfacePtr<IRKPaginatedText> document;
    ASSERT_TRUE(RKQueryInterface(unknown, IID_IRKPaginatedText, document.GetAddressOf()));
    unknown->Release();
    RKInterfacePtr<IRKTextFontMan> back;
    back.Attach(document->GetFontManager());
    EXPECT_EQ(back.Get(), static_cast<IRKTextFontMan*>(fonts.Get()));
    EXPECT_EQ(document->GetExtent().y, -1.0f);
    EXPECT_EQ(document->GetDrawPartialLines(), 1);
    EXPECT_EQ(document->IsChanged(), 1);
    EXPECT_FLOAT_EQ(document->GetTextHeight(), 0.0f);
}

TEST(TextDocument, LongChainsAreReleasedWithoutRecursion)
{
    // A paragraph of 100,000 lines and a document of 10,000 paragraphs,
    // built under the update lock as bulk changes are.
    RKInterfacePtr<RKPaginatedText> owner;
    owner.Attach(new RKPaginatedText(nullptr));
    owner->SetUpdateLock(1);
    RKInterfacePtr<RKTextParagraphItem> paragraph;
    paragraph.Attach(RKTextParagraphItem::From(owner->CreateParagraph()));
    RKInterfacePtr<RKLineItem2> first;
    first.Attach(new RKLineItem2);
    paragraph->SetLines(first.Get());
    RKLineItem2* last = first.Get();
    for (int i = 1; i < 100000; ++i) {
        auto* line = new RKLineItem2;
        last->InsertAfter(line);
        line->Release();
        last = line;
    }
    EXPECT_EQ(paragraph->GetLineCount(), 100000);
    // A line held elsewhere survives and ends the walk.
    RKInterfacePtr<RKLineItem2> kept(first->NextLine()->NextLine());
    first.Release();
    paragraph.Release();
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    EXPECT_EQ(kept->PreviousLine(), nullptr);
    kept.Release();

    RKInterfacePtr<RKPaginatedText> document;
    document.Attach(new RKPaginatedText(nullptr));
    RKInterfacePtr<IRKTextParagraphItem> head;
    head.Attach(document->CreateParagraph());
    document->SetFirstParagraph(head.Get());
    RKTextParagraphItem* tail = RKTextParagraphItem::From(head.Get());
    for (int i = 1; i < 10000; ++i) {
        IRKTextParagraphItem* p = document->CreateParagraph();
        tail->InsertAfter(p);
        p->Release();
        tail = tail->NextParagraph();
    }
    EXPECT_EQ(document->GetParagraphCount(false), 10000);
    head.Release();
    document.Release();
}

TEST_F(TextLayout, MultipleSpacingOnTheLine)
{
    RKTextParagraphItem* paragraph = AddParagraph({"ab"});
    paragraph->SetLineSpacing(2, 1, true);
    RKLineItem2* line = paragraph->FirstLine();
    float a = line->GetAscent(), d = line->GetDescent();
    float above = 0, below = 0;
    line->GetSpacedExtents(&above, &below);
    float b1 = d * 2.0f;
    float ea = a - b1 * 0.2f;
    EXPECT_FLOAT_EQ(above, ea);
    EXPECT_FLOAT_EQ(below, b1 * 0.8f + ea);
}

TEST(TextParagraph, ZigZagUnderline)
{
    auto points = RKTextParagraphItem::ZigZagPoints(RKPoint(10, 20), RKPoint(20, 20));
    std::vector<RKPoint> expected = {{10, 20}, {12, 21}, {14, 19}, {16, 21}, {18, 19}, {20, 21}, {20, 20}};
    EXPECT_EQ(points, expected);
    // Drawn right to left, the same points.
    EXPECT_EQ(RKTextParagraphItem::ZigZagPoints(RKPoint(20, 20), RKPoint(10, 20)), expected);
    // Vertical, upwards: the side sign turns.
    std::vector<RKPoint> up = {{5, 0}, {4, 2}, {6, 4}, {5, 5}};
    EXPECT_EQ(RKTextParagraphItem::ZigZagPoints(RKPoint(5, 5), RKPoint(5, 0)), up);
    // A slanted one stays within a unit of the segment.
    auto slanted = RKTextParagraphItem::ZigZagPoints(RKPoint(0, 0), RKPoint(30, 40));
    EXPECT_EQ(slanted.size(), 2u + 25u);
    EXPECT_EQ(slanted.back(), RKPoint(30, 40));
}

TEST_F(TextLayout, FactoryMakesTheRunKinds)
{
    auto source = Run("abc  ");
    source->SetTab(true);
    struct Case {
        IRKTextItem2* source;
        bool withText, gdi;
        int32_t length;
    } cases[] = {{nullptr, false, false, 0}, {nullptr, false, true, 0}, {source.Get(), true, false, 3},
                 {source.Get(), false, false, 0}, {source.Get(), true, true, 3}};
    for (const Case& c : cases) {
        RKInterfacePtr<IRKTextItem2> item;
        item.Attach(document->CreateTextItem(c.source, c.withText, c.gdi));
        ASSERT_TRUE(item) << c.gdi;
        EXPECT_EQ(item->GetLength(), c.length);
        EXPECT_EQ(dynamic_cast<RKGDITextItem*>(item.Get()) != nullptr, c.gdi);
        RKInterfacePtr<IRKVariableItem> variable;
        variable.Attach(document->CreateVariableItem(c.source, c.withText, c.gdi));
        ASSERT_TRUE(variable);
        EXPECT_EQ(dynamic_cast<RKGDIVariableItem*>(variable.Get()) != nullptr, c.gdi);
        EXPECT_EQ(dynamic_cast<RKVariableItem*>(variable.Get()) != nullptr, !c.gdi);
        RKInterfacePtr<IRKTextItem2> asRun;
        EXPECT_TRUE(variable.QueryInto(IID_IRKTextItem2, asRun));
        EXPECT_EQ(asRun->GetLength(), c.length);
    }
    // A variable run in the text is found by its id, without a reference.
    RKTextParagraphItem* paragraph = AddParagraph({"ab "});
    RKInterfacePtr<IRKVariableItem> variable;
    variable.Attach(document->CreateVariableItem(source.Get(), true, false));
    variable->SetVariableId(7);
    RKInterfacePtr<IRKTextItem2> run;
    variable.QueryInto(IID_IRKTextItem2, run);
    paragraph->FirstLine()->GetFirstItem()->InsertAfter(run.Get());
    EXPECT_EQ(document->FindVariableItem(7), variable.Get());
    EXPECT_EQ(document->FindVariableItem(8), nullptr);
}

TEST_F(TextLayout, ReflowStopsAtTheFirstLineThatGivesNothing)
{
    // Laid out at 60, then re-flowed at 100: the first line takes the second
    // line's runs, the emptied line goes, and the walk ends at the first line
    // that gives nothing to the one before it.
    const std::vector<std::string> runs = {"ab cd efg hi ", "jklm no ", "pq rs tuv"};
    float wide = 100.0f, narrow = 60.0f;
    document->SetWrapWidth(&narrow);
    RKTextParagraphItem* paragraph = AddParagraph(runs);
    std::vector<std::string> before;
    for (RKLineItem2* line : Lines(paragraph))
        before.push_back(Texts(line));
    EXPECT_EQ(before, (std::vector<std::string>{"ab cd ", "efg hi ", "jklm no ", "pq rs ", "tuv"}));
    document->SetWrapWidth(&wide);
    document->LayoutItems(paragraph->FirstLine(), nullptr, nullptr);
    std::vector<std::string> got;
    int32_t characters = 0;
    float height = 0;
    for (RKLineItem2* line : Lines(paragraph)) {
        got.push_back(Texts(line));
        characters += line->GetCharacterCount();
        height += line->SpacedHeight();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ab cd |efg hi ", "jklm no ", "pq rs ", "tuv"}));
    EXPECT_EQ(characters, 13 + 8 + 9);
    EXPECT_FLOAT_EQ(paragraph->GetHeight(), height);
    // The runs taken out of a line no longer point back at it.
    RKInterfacePtr<IRKTextItem2> kept(paragraph->FirstLine()->GetFirstItem());
    paragraph->FirstLine()->SetItems(nullptr);
    EXPECT_EQ(kept->GetLine(), nullptr);
}

TEST_F(TextLayout, SelectionLockNeverGoesBelowZero)
{
    // An unlock or restore too many would otherwise keep the selection
    // locked for good.
    document->UnlockSelection();
    EXPECT_FALSE(document->IsSelectionLocked());
    document->RestoreSelection(0, -1, -1, false);
    EXPECT_FALSE(document->IsSelectionLocked());
    int32_t caret = 0, first = 0, second = 0;
    document->SetCaret(4);
    document->SaveSelection(&caret, &first, &second, false);
    EXPECT_TRUE(document->IsSelectionLocked());
    EXPECT_EQ(caret, 4);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, -1);
    document->RestoreSelection(caret, first, second, false);
    EXPECT_FALSE(document->IsSelectionLocked());
    document->LockSelection();
    document->UnlockSelection();
    document->UnlockSelection();
    document->LockSelection();
    EXPECT_TRUE(document->IsSelectionLocked());

    // Selection ends: 4..9, 9..4, 5..9 gives 6..9, 5..6 a lone caret at 6.
    struct Case {
        int32_t anchor, to;
        bool selection;
        int32_t start, end;
    } cases[] = {{4, 9, true, 4, 9}, {9, 4, true, 4, 9}, {5, 9, true, 6, 9}, {5, 6, false, 0, 0}};
    for (const Case& c : cases) {
        document->SetCaret(c.anchor);
        document->ExtendSelection(c.to);
        int32_t start = 0, end = 0;
        EXPECT_EQ(document->GetSelection(&start, &end) != 0, c.selection) << c.anchor << "->" << c.to;
        if (c.selection) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        } else {
            int32_t at = 0;
            EXPECT_TRUE(document->GetInsertionPoint(&at));
            EXPECT_EQ(at, 6);
        }
    }
}
