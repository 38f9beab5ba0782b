// The rich-text run model: the worked edits, styles at a caret and over
// expression runs, edit modes and links, the invariants after every edit,
// and seeded random edits against the per-character model in testsupport/,
// each edit's layout update checked against a full build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/tests/RKTestEngineDescription.h"
#include "rklib2/RKText/RKPaginatedText.h"

namespace {

using Style = RKRichText::TextStyle;
using TextRun = RKRichText::Run;

class RichTextDoc {
public:
    // With fonts, the lines wrap at width.
    explicit RichTextDoc(IRKTextFontMan* fonts = nullptr, float width = 0.0f)
    {
        engine.Attach(new RKPaginatedText(fonts));
        if (fonts)
            engine->SetWrapWidth(&width);
        text.SetTextEngine(engine.Get());
    }
    RKRichTextSelection Sel() { return RKRichTextSelection(engine.Get()); }
    void Caret(int32_t p) { Sel().SetAnchor(p); }
    void Select(int32_t s, int32_t e)
    {
        Sel().SetAnchor(s);
        Sel().ExtendSelection(e);
    }
    void Type(const std::u16string& t) { text.ReplaceSelection(t.data(), int32_t(t.size())); }
    int32_t CaretAt()
    {
        int32_t p = -1;
        EXPECT_TRUE(Sel().HasCaret());
        Sel().GetCaret(&p);
        return p;
    }
    // The runs as "text/text/...", newlines as '|'.
    std::string Runs()
    {
        std::string out;
        for (TextRun* r = text.GetFirstRun(); r; r = r->next) {
            for (int32_t i = 0; i < r->length; ++i)
                out += r->text[i] == u'\n' ? '|' : r->text[i] == u'\t' ? '>' : char(r->text[i]);
            out += r->next ? "/" : "";
        }
        return out;
    }
    // What every edit must leave behind.
    void CheckInvariants()
    {
        TextRun* r = text.GetFirstRun();
        ASSERT_NE(r, nullptr);
        TextRun* paragraphFirst = r;
        for (; r; r = r->next) {
            ASSERT_EQ(r->text[r->length], 0);
            for (int32_t i = 0; i + 1 < r->length; ++i) {
                EXPECT_NE(r->text[i], u'\n') << Runs();
                EXPECT_NE(r->text[i], u'\t') << Runs();
            }
            EXPECT_TRUE(r->style->ParaEquals(*paragraphFirst->style)) << Runs();
            if (r->next) {
                const bool ends = r->length > 0 && (r->text[r->length - 1] == u'\n' || r->text[r->length - 1] == u'\t');
                EXPECT_FALSE(r->style == r->next->style && !ends && r->next->next) << "mergeable: " << Runs();
                if (r->length > 0 && r->text[r->length - 1] == u'\n')
                    paragraphFirst = r->next;
            } else {
                EXPECT_EQ(r->length, 1);
                EXPECT_EQ(r->text[0], u'\n');
            }
        }
    }

    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
};

class RichTextModel : public ::testing::Test, public RichTextDoc {};

TEST_F(RichTextModel, WorkedInsertions)
{
    EXPECT_EQ(Runs(), "|");
    EXPECT_EQ(text.GetTextLength(), 0);
    Caret(0);
    Type(u"ab");
    EXPECT_EQ(CaretAt(), 3);
    EXPECT_EQ(Runs(), "ab/|");
    CheckInvariants();

    RichTextDoc other;
    other.Caret(0);
    other.Type(u"x\n");
    EXPECT_EQ(other.CaretAt(), 4);
    EXPECT_EQ(other.Runs(), "x|/|");

    // 150 characters with two newlines and a tab: runs end after each.
    std::u16string lots(150, u'a');
    lots[20] = u'\n';
    lots[60] = u'\t';
    lots[100] = u'\n';
    RichTextDoc big;
    big.Caret(0);
    big.Type(lots);
    std::string expected = std::string(20, 'a') + "|/" + std::string(39, 'a') + ">/" + std::string(39, 'a') + "|/" +
                           std::string(49, 'a') + "/|";
    EXPECT_EQ(big.Runs(), expected);
    EXPECT_EQ(big.text.GetTextLength(), 150);
    EXPECT_EQ(big.CaretAt(), 299);
    big.CheckInvariants();
}

TEST_F(RichTextModel, ReplacingSelections)
{
    Caret(0);
    Type(u"one\ntwo");
    Style centre;
    centre.SetAlignment(2);
    Select(0, 1);
    ASSERT_TRUE(text.ApplyParagraphStyle(centre, true));
    // "e\nt" joins the paragraphs; the first paragraph's alignment stays.
    Select(4, 9);
    Type(u"X");
    EXPECT_EQ(Runs(), "onXwo/|");
    int32_t a = -1;
    text.GetFirstRun()->style->GetAlignment(a);
    EXPECT_EQ(a, 2);
    CheckInvariants();
    // An empty text leaves the caret at the start.
    Select(2, 5);
    Type(u"");
    EXPECT_EQ(CaretAt(), 2);
    EXPECT_EQ(text.GetTextLength(), 3);
    CheckInvariants();
}

TEST_F(RichTextModel, CharacterStyleAtACaretWaitsForTyping)
{
    Caret(0);
    Type(u"abcd");
    Caret(4);
    Style bold;
    bold.SetBold(true);
    ASSERT_TRUE(text.ApplyCharacterStyle(bold, false));
    EXPECT_EQ(Runs(), "ab//cd/|");
    Type(u"X");
    EXPECT_EQ(Runs(), "ab/X/cd/|");
    bool on = false;
    EXPECT_TRUE(text.GetFirstRun()->next->style->GetBold(on) && on);
    text.GetFirstRun()->style->GetBold(on);
    EXPECT_FALSE(on);
    CheckInvariants();
    // At the start of a run followed by an empty one: split at the caret too.
    Caret(0);
    Style italic;
    italic.SetItalic(true);
    ASSERT_TRUE(text.ApplyCharacterStyle(italic, false));
    EXPECT_EQ(Runs(), "/ab/X/cd/|");
    Type(u"i");
    text.GetFirstRun()->style->GetItalic(on);
    EXPECT_TRUE(on);
    EXPECT_EQ(Runs(), "i/ab/X/cd/|");
}

TEST_F(RichTextModel, ExpressionRunsStayWhole)
{
    Caret(0);
    Type(u"aaXYZbb");
    Style expr;
    RKRichText::IdList ids;
    ids.Add(-1);
    expr.SetLinkIds(ids);
    Select(4, 9); // XYZ
    ASSERT_TRUE(text.ApplyCharacterStyle(expr, false));
    EXPECT_EQ(Runs(), "aa/XYZ/bb/|");
    ASSERT_TRUE(text.IsExpressionRun(text.GetFirstRun()->next));
    Style bold;
    bold.SetBold(true);
    Select(6, 11); // from inside the expression run
    EXPECT_FALSE(text.ApplyCharacterStyle(bold, false));
    // Ending inside it: the whole expression run takes the style, nothing after it.
    Select(2, 5);
    ASSERT_TRUE(text.ApplyCharacterStyle(bold, false));
    bool on = false;
    EXPECT_TRUE(text.GetFirstRun()->next->style->GetBold(on) && on);
    EXPECT_EQ(Runs(), "a/a/XYZ/bb/|");
    text.GetFirstRun()->next->next->next->style->GetBold(on);
    EXPECT_FALSE(on);
    // Typing inside the expression run puts the text beside it.
    Caret(8);
    Type(u"q");
    EXPECT_EQ(Runs(), "a/a/XYZ/q/bb/|"); // q takes the expression run's look, without its ids
    CheckInvariants();
}

TEST_F(RichTextModel, EditModesMaskAndLinks)
{
    text.SetEditMode(RKRichText::kPassword);
    Caret(0);
    Type(u"secret");
    text.SetEditMode(RKRichText::kPassword); // same mode: nothing
    EXPECT_EQ(text.GetTextLength(), 6);
    text.SetEditMode(RKRichText::kMultiLine);
    EXPECT_EQ(text.GetTextLength(), 0);
    EXPECT_EQ(CaretAt(), 0);
    CheckInvariants();

    text.SetMaskText(false);
    EXPECT_EQ(text.GetTextLength(), 8);
    EXPECT_EQ(Runs(), "********/|");
    text.SetMaskText(true);
    EXPECT_EQ(Runs(), "|");

    Caret(0);
    Type(u"go here now");
    Style link, linkBold, linkItalic;
    RKRichText::IdList ids;
    ids.Add(7);
    link.SetLinkIds(ids);
    Select(6, 17); // "here n"
    ASSERT_TRUE(text.ApplyCharacterStyle(link, false));
    linkBold.SetBold(true);
    Select(8, 9);
    text.ApplyCharacterStyle(linkBold, false);
    linkItalic.SetItalic(true);
    Select(12, 13);
    text.ApplyCharacterStyle(linkItalic, false);
    Caret(0);
    ASSERT_TRUE(text.SelectLinkRuns(7));
    int32_t s = 0, e = 0;
    ASSERT_TRUE(Sel().GetSelection(&s, &e));
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 17);
    RKRichText::IdList all;
    text.CollectLinkIds(all);
    EXPECT_TRUE(all.Contains(7));
    int32_t start = -1;
    EXPECT_NE(text.FindLinkRun(7, &start), nullptr);
    EXPECT_EQ(start, 6);
    EXPECT_FALSE(text.SelectLinkRuns(8));

    EXPECT_TRUE(text.SetLinkStyle(7, linkBold));
    EXPECT_FALSE(text.SetLinkStyle(7, linkBold));
    EXPECT_NE(text.GetLinkStyle(7), nullptr);
    text.RemoveAllLinkStyles();
    EXPECT_EQ(text.GetLinkStyle(7), nullptr);

    // A default style must set every attribute.
    Style partial;
    partial.SetSize(30);
    text.SetDefaultStyle(partial);
    int32_t points = 0;
    text.GetDefaultStyleRecord()->GetSize(points);
    EXPECT_EQ(points, 12);
    Style full(true);
    full.SetSize(30);
    text.SetDefaultStyle(full);
    text.GetDefaultStyleRecord()->GetSize(points);
    EXPECT_EQ(points, 30);
    EXPECT_EQ(text.GetDefaultBullet()->GetIndent(), 30);
    EXPECT_EQ(text.GetDefaultBullet(), text.GetDefaultBullet());
}

// The expected states come from the per-character model.
std::string ModelEscape(const std::u16string& t)
{
    std::string out;
    for (char16_t c : t)
        out += c == u'\n' ? '|' : c == u'\t' ? '>' : c == u' ' ? '_' : char(c);
    return out;
}

std::u16string ModelUnescape(const std::string& t)
{
    std::u16string out;
    for (char c : t)
        out += c == '|' ? u'\n' : c == '>' ? u'\t' : c == '_' ? u' ' : char16_t(c);
    return out;
}

TEST(RichTextRunModel, SeededEditsAgreeWithThePerCharacterModel)
{
    const char* path = std::getenv("RK_RICHTEXT_MODEL");
    if (!path)
        GTEST_SKIP() << "RK_RICHTEXT_MODEL is not set (run through CTest)";
    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    RKTestEngineDescription::TextWorld world;
    std::unique_ptr<RichTextDoc> doc;
    std::string line, ops;
    int steps = 0, seed = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string op;
        f >> op;
        if (op != "expect")
            ops += line.substr(0, 40) + "; ";
        if (op == "seed") {
            f >> seed;
            doc = std::make_unique<RichTextDoc>(world.fonts.Get(), 90.0f);
            continue;
        }
        ASSERT_TRUE(doc);
        if (op == "caret") {
            int32_t p;
            f >> p;
            doc->Caret(p);
        } else if (op == "select") {
            int32_t s, e;
            f >> s >> e;
            doc->Select(s, e);
        } else if (op == "insert") {
            std::string t;
            f >> t;
            doc->Type(ModelUnescape(t));
        } else if (op == "bold" || op == "italic" || op == "colour" || op == "align") {
            int32_t v;
            f >> v;
            Style st;
            if (op == "bold")
                st.SetBold(v != 0);
            else if (op == "italic")
                st.SetItalic(v != 0);
            else if (op == "colour")
                st.SetColour(uint32_t(v));
            else
                st.SetAlignment(v);
            if (op == "align")
                ASSERT_TRUE(doc->text.ApplyParagraphStyle(st, true));
            else
                ASSERT_TRUE(doc->text.ApplyCharacterStyle(st, false));
        } else if (op == "expect") {
            std::string text, codes, aligns, sel;
            f >> text >> codes >> aligns >> sel;
            std::u16string got;
            std::string gotCodes, gotAligns;
            bool lineStart = true;
            for (TextRun* r = doc->text.GetFirstRun(); r; r = r->next)
                for (int32_t i = 0; i < r->length; ++i) {
                    got += r->text[i];
                    bool b = false, it = false;
                    uint32_t c = 0;
                    int32_t a = 0;
                    r->style->GetBold(b);
                    r->style->GetItalic(it);
                    r->style->GetColour(c);
                    r->style->GetAlignment(a);
                    gotCodes += char('a' + int(b) + 2 * int(it) + 4 * int(c));
                    if (lineStart)
                        gotAligns += char('0' + a);
                    lineStart = r->text[i] == u'\n';
                }
            std::string gotSel;
            int32_t s = 0, e = 0;
            if (doc->Sel().HasSelection() && doc->Sel().GetSelection(&s, &e))
                gotSel = "s" + std::to_string(s) + "," + std::to_string(e);
            else if (doc->Sel().GetCaret(&s))
                gotSel = "c" + std::to_string(s);
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(steps) + " after " + ops);
            ops.clear();
            ASSERT_EQ(ModelEscape(got), text);
            ASSERT_EQ(gotCodes, codes);
            ASSERT_EQ(gotAligns, aligns);
            ASSERT_EQ(gotSel, sel);
            doc->CheckInvariants();
            // The engine after the edit's update holds what a full build makes.
            const std::string updated = RKTestEngineDescription::Describe(doc->engine.Get());
            doc->text.InvalidateLayout();
            doc->text.RebuildLayout();
            ASSERT_EQ(updated, RKTestEngineDescription::Describe(doc->engine.Get())) << doc->Runs();
            if (::testing::Test::HasFailure())
                return;
            ++steps;
        }
    }
    EXPECT_GT(steps, 1000);
}

} // namespace
