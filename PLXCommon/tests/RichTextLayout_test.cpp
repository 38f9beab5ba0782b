// The engine's paragraphs, lines and items built from the runs: the items of
// words, tabs and masks, paragraph attributes, shared colour fills, device
// items, incremental updates that keep the paragraphs they do not touch,
// re-filled lines and rescaled items; lines, points, rectangles and vertical
// moves on the laid-out text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/tests/RKTestEngineDescription.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKPaginatedText.h"

namespace RichTextLayoutTest {

class ModeText : public RKRichText {
public:
    int32_t GetTextDrawingMode() override { return mode; }
    int32_t mode = 2;
};

RKTestEngineDescription::TextWorld& World()
{
    static RKTestEngineDescription::TextWorld world;
    return world;
}

struct LayoutDoc {
    LayoutDoc()
    {
        engine.Attach(new RKPaginatedText(World().fonts.Get()));
        const float width = 400.0f;
        engine->SetWrapWidth(&width);
        text.SetTextEngine(engine.Get());
    }
    void Load(const std::string& rtf) { text.LoadRTF(rtf.c_str(), false); }
    void Type(int32_t at, const std::u16string& t)
    {
        RKRichTextSelection(engine.Get()).SetAnchor(at);
        text.ReplaceSelection(t.data(), int32_t(t.size()));
    }
    void Remove(int32_t from, int32_t to)
    {
        RKRichTextSelection selection(engine.Get());
        selection.SetAnchor(from);
        selection.ExtendSelection(to);
        text.ReplaceSelection(u"", 0);
    }
    std::vector<IRKTextParagraphItem*> Paragraphs()
    {
        std::vector<IRKTextParagraphItem*> out;
        for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
            out.push_back(p);
        return out;
    }
    // The items of every line as "text|", lines as '/', paragraphs as '#'.
    std::string Items()
    {
        std::string out;
        for (IRKTextParagraphItem* p : Paragraphs()) {
            for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine()) {
                for (IRKTextItem2* item = l->GetFirstItem(); item; item = item->GetNextInLine())
                    out += std::string(item->GetText()) + std::string(size_t(item->GetTrailingSpaceCount()), ' ') +
                           (item->HasTab() ? ">" : "") + "|";
                out += l->GetNextLine() ? "/" : "";
            }
            out += "#";
        }
        return out;
    }
    // What a full build of the same runs makes; the engine is left rebuilt.
    std::string Rebuilt()
    {
        text.InvalidateLayout();
        text.RebuildLayout();
        return RKTestEngineDescription::Describe(engine.Get());
    }
    RKInterfacePtr<RKPaginatedText> engine;
    ModeText text;
};

uint32_t FillColour(IRKTextItem2* item)
{
    RKInterfacePtr<IRKGfxFill> fill;
    item->GetTextFill(fill);
    RKInterfacePtr<IRKGfxFillColour> colour;
    if (fill)
        fill.QueryInto(IID_IRKGfxFillColour, colour);
    return colour ? colour->GetColour() : 0xFFFFFFFFu;
}

TEST(RichTextLayout, ItemsOfWordsTabsAndMasks)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char* items;
    } cases[] = {
        {"only the final mark", "{\\rtf1 }", "|#"},
        {"words keep the spaces after them", "{\\rtf1 a bb  c}", "a |bb  |c|#"},
        {"a final tab marks the item", "{\\rtf1 ab\\tab cd}", "ab>|cd|#"},
        {"paragraph marks are not item text", "{\\rtf1 one\\par two}", "one|#two|#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDoc d;
        d.Load(c.rtf);
        EXPECT_EQ(d.Items(), c.items);
        EXPECT_EQ(d.engine->GetFirstParagraph()->GetLineCount(), 1);
    }
    // Five typed characters in a password show as one item of five masks.
    LayoutDoc d;
    d.text.SetEditMode(RKRichText::kPassword);
    d.Type(0, u"abcde");
    IRKTextItem2* item = d.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCharacterCount(), 5);
    EXPECT_EQ(std::string(item->GetText()), "\x95\x95\x95\x95\x95");
    EXPECT_EQ(item->GetNextInLine(), nullptr);
}

TEST(RichTextLayout, ParagraphAttributesAndBullets)
{
    LayoutDoc d;
    // Left 40 and first -20 under a bullet: margins (20, 7) and a hanging indent of 20;
    // 12 points before; centred.
    d.Load("{\\rtf1 {\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\li600\\fi-300\\ri105\\sb240\\qc one\\par}");
    IRKTextParagraphItem* p = d.engine->GetFirstParagraph();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetLeftIndent(), 20);
    EXPECT_EQ(p->GetRightIndent(), 7);
    EXPECT_EQ(p->GetOtherLinesIndent() - p->GetFirstLineIndent(), 20);
    EXPECT_GT(p->GetSpaceBefore(), 0.0f);
    EXPECT_EQ(p->GetAlignment(), 2);
    ASSERT_NE(p->GetBullet(), nullptr);
    // Without the bullet the indents stay as they are.
    LayoutDoc plain;
    plain.Load("{\\rtf1 \\li600\\fi-300 one\\par}");
    EXPECT_EQ(plain.engine->GetFirstParagraph()->GetLeftIndent(), 40);
    EXPECT_EQ(plain.engine->GetFirstParagraph()->GetBullet(), nullptr);
}

TEST(RichTextLayout, TextColoursShareFillsAndAnEvictedFillKeepsItsColour)
{
    // Eleven colours: the first one's fill leaves the ten-entry cache, and
    // the items that hold it keep their colour.
    std::string rtf = "{\\rtf1 {\\colortbl;";
    for (int i = 1; i <= 11; ++i)
        rtf += "\\red" + std::to_string(i) + "\\green0\\blue0;";
    rtf += "}";
    for (int i = 1; i <= 11; ++i)
        rtf += "{\\cf" + std::to_string(i) + " w" + std::to_string(i) + " x }";
    rtf += "{\\cf1 again}}";
    LayoutDoc d;
    d.Load(rtf);
    std::vector<IRKTextItem2*> items;
    for (IRKLineItem2* l = d.engine->GetFirstParagraph()->GetFirstLine(); l; l = l->GetNextLine())
        for (IRKTextItem2* item = l->GetFirstItem(); item; item = item->GetNextInLine())
            items.push_back(item);
    ASSERT_EQ(items.size(), size_t(23));
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(FillColour(items[size_t(2 * i)]), uint32_t(i + 1)) << i;
        // The words of a run share its fill.
        RKInterfacePtr<IRKGfxFill> a, b;
        items[size_t(2 * i)]->GetTextFill(a);
        items[size_t(2 * i + 1)]->GetTextFill(b);
        EXPECT_EQ(a.Get(), b.Get());
    }
    RKInterfacePtr<IRKGfxFill> first, again;
    items[0]->GetTextFill(first);
    items[22]->GetTextFill(again);
    EXPECT_NE(first.Get(), again.Get());
    EXPECT_EQ(FillColour(items[22]), 1u);
}

TEST(RichTextLayout, DeviceItemsBySizeModeAndOutline)
{
    struct Case {
        int32_t mode;
        const char* rtf;
        bool device;
    } cases[] = {
        {0, "{\\rtf1 \\fs48 a}", true},
        {1, "{\\rtf1 \\fs24 a}", true},
        {1, "{\\rtf1 \\fs28 a}", false},
        {1, "{\\rtf1 \\fs24\\outl a}", false},
        {2, "{\\rtf1 \\fs24 a}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf + std::to_string(c.mode));
        LayoutDoc d;
        d.text.mode = c.mode;
        d.Load(c.rtf);
        IRKTextItem2* item = d.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem();
        ASSERT_NE(item, nullptr);
        RKInterfacePtr<IRKTextFont> face;
        item->GetFont(face);
        const bool trueType = !face || face->GetFormat() == 3;
        EXPECT_EQ(dynamic_cast<RKGDITextItem*>(item) != nullptr, c.device && trueType);
    }
}

TEST(RichTextLayout, EditsRebuildOnlyTheParagraphsTheyTouch)
{
    struct Case {
        const char* name;
        int32_t from, to; // removed edge positions
        std::u16string typed;
        std::vector<int> kept; // old paragraph indices still there, in order
    } cases[] = {
        {"typing inside the second", 6, 6, u"x", {0, 2, 3}},
        {"a new paragraph mark splits the second", 6, 6, u"\n", {0, 2, 3}},
        {"two marks make three of the second", 6, 6, u"a\nb\nc", {0, 2, 3}},
        {"joining the second and the third", 10, 12, u"", {0, 3}},
        {"removing across three paragraphs", 2, 14, u"", {3}},
        {"typing into the last", 22, 22, u"z", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDoc d;
        d.Load("{\\rtf1 ab\\par {\\b cd}\\par ef\\par gh}");
        ASSERT_EQ(d.Items(), "ab|#cd|#ef|#gh|#");
        const std::vector<IRKTextParagraphItem*> before = d.Paragraphs();
        if (c.from != c.to)
            d.Remove(c.from, c.to);
        if (!c.typed.empty())
            d.Type(c.from, c.typed);
        const std::vector<IRKTextParagraphItem*> after = d.Paragraphs();
        std::vector<int> kept;
        for (IRKTextParagraphItem* p : after)
            for (size_t k = 0; k < before.size(); ++k)
                if (before[k] == p)
                    kept.push_back(int(k));
        EXPECT_EQ(kept, c.kept);
        const std::string updated = RKTestEngineDescription::Describe(d.engine.Get());
        EXPECT_EQ(updated, d.Rebuilt());
    }
}

TEST(RichTextLayout, AWidthChangeRefillsTheLinesAsAFullBuildWould)
{
    LayoutDoc d;
    d.Load("{\\rtf1 one two three four five six seven eight nine ten\\par short}");
    ASSERT_EQ(d.engine->GetFirstParagraph()->GetLineCount(), 1);
    IRKTextItem2* firstItem = d.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem();
    const float narrow = 60.0f;
    d.engine->SetWrapWidth(&narrow);
    d.text.InvalidateLayout();
    d.text.ReflowLayout();
    EXPECT_TRUE(d.text.IsLayoutValid());
    // The items are kept, spread over more lines.
    EXPECT_EQ(d.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem(), firstItem);
    EXPECT_GT(d.engine->GetFirstParagraph()->GetLineCount(), 2);
    const std::string reflowed = RKTestEngineDescription::Describe(d.engine.Get());
    EXPECT_EQ(reflowed, d.Rebuilt());
    // And back to one line when the width grows again.
    const float wide = 2000.0f;
    d.engine->SetWrapWidth(&wide);
    d.text.InvalidateLayout();
    d.text.ReflowLayout();
    EXPECT_EQ(d.engine->GetFirstParagraph()->GetLineCount(), 1);
    EXPECT_EQ(RKTestEngineDescription::Describe(d.engine.Get()), d.Rebuilt());
}

TEST(RichTextLayout, ScaledItemsTakeWholeSizes)
{
    LayoutDoc d;
    d.Load("{\\rtf1 {\\fs24 a }{\\fs26 b}}");
    d.text.ScaleItems(1.5f);
    IRKTextItem2* a = d.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetNextInLine(), nullptr);
    EXPECT_FLOAT_EQ(a->GetScale(), 18.0f / 12.0f);
    EXPECT_FLOAT_EQ(a->GetNextInLine()->GetScale(), 19.0f / 13.0f);
    // A zero size (from "\fs0") builds as 12 points and scales as such.
    LayoutDoc zero;
    zero.Load("{\\rtf1 \\fs0 a}");
    zero.text.ScaleItems(2.0f);
    IRKTextItem2* z = zero.engine->GetFirstParagraph()->GetFirstLine()->GetFirstItem();
    EXPECT_FLOAT_EQ(z->GetPointSize(), 12.0f);
    EXPECT_FLOAT_EQ(z->GetScale(), 2.0f);
}

// The character counts of every engine line, in order.
std::vector<int32_t> LineCounts(IRKPaginatedText* engine)
{
    std::vector<int32_t> out;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine())
            out.push_back(l->GetCharacterCount());
    return out;
}

TEST(RichTextLayout, LinesOfTheLaidOutText)
{
    LayoutDoc d;
    const float narrow = 90.0f;
    d.engine->SetWrapWidth(&narrow);
    d.Load("{\\rtf1 one two three four five six\\par seven}");
    const std::vector<int32_t> counts = LineCounts(d.engine.Get());
    ASSERT_GE(counts.size(), size_t(3));
    EXPECT_EQ(d.text.GetLineCount(), int32_t(counts.size()));
    // Each line's start and end from any position inside it; its line index.
    int64_t chars = 0;
    const int32_t firstParagraphLines = d.engine->GetFirstParagraph()->GetLineCount();
    for (size_t k = 0; k < counts.size(); ++k) {
        SCOPED_TRACE(k);
        const int32_t start = int32_t(2 * chars), last = int32_t(2 * (chars + counts[k]) - 1);
        for (int32_t inside : {start, start + 3, last - 2}) {
            int32_t p = inside;
            ASSERT_TRUE(d.text.LineStart(&p));
            EXPECT_EQ(p, start);
            p = inside;
            ASSERT_TRUE(d.text.LineEnd(&p));
            EXPECT_EQ(p, last);
            EXPECT_EQ(d.text.LineFromPosition(inside + 1), int32_t(k));
        }
        chars += counts[k];
        if (int32_t(k) + 1 == firstParagraphLines)
            ++chars; // the paragraph's newline belongs to no line
    }
    EXPECT_EQ(d.text.LineFromPosition(2 * d.text.GetTextLength() + 4), -1);
    // A point below the text is on its last line; an empty text has one line.
    EXPECT_EQ(d.text.LineFromPosition(d.text.PositionFromCoordinates(5.0f, 5000.0f)), int32_t(counts.size()) - 1);
    LayoutDoc empty;
    empty.Load("{\\rtf1 }");
    EXPECT_EQ(empty.text.GetLineCount(), 1);
    EXPECT_EQ(empty.text.PositionFromCoordinates(5.0f, 5000.0f), 0);
}

TEST(RichTextLayout, PointsPositionsAndRectangles)
{
    LayoutDoc d;
    d.engine->SetFrameRect(RKRect(0, 0, 400, 300));
    d.Load("{\\rtf1 abcdef\\par ghijkl}");
    RKFloatRect a, aWide, d3;
    d.text.GetCharacterRect(&a, 0, false, false);
    d.text.GetCharacterRect(&aWide, 0, false, true);
    d.text.GetCharacterRect(&d3, 6, false, false);
    EXPECT_EQ(a.left, a.right);
    EXPECT_GT(aWide.right, aWide.left);
    EXPECT_GT(d3.left, a.left);
    // The point inside a character's box gives that character's edge.
    const float middle = (a.top + a.bottom) * 0.5f;
    EXPECT_EQ(d.text.PositionFromCoordinates(d3.left + 1.0f, middle) / 2, 3);
    bool onText = false;
    int32_t result = 0;
    EXPECT_EQ(d.text.HitTestPoint(int32_t(d3.left + 1.0f), int32_t(middle), &onText, &result) / 2, 3);
    EXPECT_TRUE(onText);
    // Anchor and extension by points, which forget the remembered caret point.
    int32_t p = 0;
    ASSERT_TRUE(d.text.MoveLineDown(&p));
    EXPECT_TRUE(d.text.HasRememberedCaretPoint());
    EXPECT_EQ(d.text.SetAnchorAtPoint(int32_t(a.left), int32_t(middle)), 0);
    EXPECT_FALSE(d.text.HasRememberedCaretPoint());
    const int32_t end = d.text.ExtendSelectionToPoint(int32_t(d3.left + 1.0f), int32_t(middle));
    int32_t s = -1, e = -1;
    ASSERT_TRUE(d.text.GetSelection(&s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, end - (end % 2 == 0 ? 1 : 0));
    // The paragraphs' boxes: the second lies below the first.
    RKFloatRect first, second;
    d.text.GetParagraphRect(0, &first);
    d.text.GetParagraphRect(1, &second);
    EXPECT_GT(first.right, first.left);
    EXPECT_GE(second.top, first.bottom - 0.5f);
    RKFloatRect untouched(1, 2, 3, 4);
    d.text.GetParagraphRect(9, &untouched);
    EXPECT_EQ(untouched.left, 1.0f);
    // The height, rebuilt first when the layout is not valid.
    const float height = d.text.GetLayoutHeight();
    EXPECT_GT(height, 0.0f);
    d.text.InvalidateLayout();
    EXPECT_EQ(d.text.GetLayoutHeight(), height);
    EXPECT_TRUE(d.text.IsLayoutValid());
}

TEST(RichTextLayout, VerticalMovesKeepTheHorizontalPlace)
{
    LayoutDoc d;
    d.Load("{\\rtf1 abcdefghij\\par ab\\par abcdefghij}");
    const int32_t start = 2 * 8; // before the ninth character of the first line
    int32_t p = start;
    ASSERT_TRUE(d.text.MoveLineDown(&p));
    // The short line: at or after its last character.
    EXPECT_GE(p, 2 * 11 + 3);
    EXPECT_LE(p, 2 * 13);
    ASSERT_TRUE(d.text.MoveLineDown(&p));
    EXPECT_EQ(p / 2, 14 + 8);
    EXPECT_FALSE(d.text.MoveLineDown(&p));
    ASSERT_TRUE(d.text.MoveLineUp(&p));
    ASSERT_TRUE(d.text.MoveLineUp(&p));
    EXPECT_EQ(p / 2, 8);
    EXPECT_FALSE(d.text.MoveLineUp(&p));
    // An offset of one line's height from the caret lands on the next line.
    d.text.ForgetCaretPoint();
    d.text.SetCaret(start);
    RKFloatRect r;
    d.text.GetCharacterRect(&r, start, false, false);
    float top = 0, lineHeight = 0;
    ASSERT_TRUE(d.engine->GetLineExtent(0, &top, &lineHeight));
    const int32_t below = d.text.MoveByOffset(RKFloatPoint{0.0f, -0.5f * lineHeight - (r.bottom - r.top) * 0.5f});
    EXPECT_EQ(below / 2, 8);
    EXPECT_TRUE(d.text.HasRememberedCaretPoint());
}

// Numbered bullets count each run of numbered paragraphs from 1, in the
// bullet's style, when the layout is built and again after every edit that
// adds or removes one of them: the numbers an edit leaves equal a full build's.
TEST(RichTextLayout, NumberedBulletsCountTheirParagraphs)
{
    struct Case {
        const char* name;
        int32_t from, to; // removed, in caret positions
        std::u16string typed;
        const char* bullets;
    } cases[] = {
        {"as loaded", 0, 0, u"", "- (i) (ii) (iii) -"},
        {"deleting the second item", 24, 32, u"", "- (i) (ii) -"},
        {"a paragraph mark inside the first", 20, 20, u"\n", "- (i) (ii) (iii) (iv) -"},
        {"typing inside an item", 26, 26, u"x", "- (i) (ii) (iii) -"},
        {"joining the last item to the end", 42, 44, u"", "- (i) (ii) (iii)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDoc d;
        d.Load("{\\rtf1 Heading\\par one\\par two\\par three\\par End}");
        RKRichText::BulletInfo info;
        info.SetKind(RKRichText::BulletInfo::kNumbered);
        info.SetNumberFormat(2);
        info.SetText("(");
        info.SetTextAfter(")");
        RKRichText::TextStyle numbered;
        numbered.SetBullet(true, d.text.AddBullet(info));
        RKRichTextSelection selection(d.engine.Get());
        selection.SetAnchor(2 * 8);
        selection.ExtendSelection(2 * 20);
        ASSERT_TRUE(d.text.ApplyParagraphStyle(numbered, true));
        if (c.from != c.to)
            d.Remove(c.from, c.to);
        if (!c.typed.empty())
            d.Type(c.from, c.typed);
        std::string bullets;
        for (IRKTextParagraphItem* p : d.Paragraphs()) {
            IRKTextItem2* bullet = p->GetBullet();
            bullets += std::string(bullets.empty() ? "" : " ") + (bullet ? bullet->GetText() : "-");
        }
        EXPECT_EQ(bullets, c.bullets);
        const std::string updated = RKTestEngineDescription::Describe(d.engine.Get());
        EXPECT_EQ(updated, d.Rebuilt());
    }
}

} // namespace RichTextLayoutTest
