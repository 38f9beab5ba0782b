// Positions, the caret rectangle, selection, scrolling and the chain edits
// of the document, on runs of the fixed-advance test face (letters 8 px,
// spaces 5 px): the worked values as tables, then random edits checked
// against a fresh layout of the same text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"

namespace {

class TextEditing : public TextLayoutTest {
protected:
    // The characters of a line, items run together.
    static std::string LineText(RKLineItem2* line)
    {
        std::string out;
        for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
            out += item->GetText();
            out += std::string(size_t(item->GetTrailingSpaceCount()), ' ');
        }
        return out;
    }

    // Every line of the document; paragraphs end with '\n'.
    static std::vector<std::string> DocumentLines(RKPaginatedText* doc)
    {
        std::vector<std::string> out;
        for (RKTextParagraphItem* p = doc->FirstParagraph(); p; p = p->NextParagraph()) {
            for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
                out.push_back(LineText(line));
            if (!out.empty())
                out.back() += "\n";
        }
        return out;
    }

    std::vector<std::string> Lines() { return DocumentLines(document.Get()); }

    float LineHeight() { return document->FirstParagraph()->FirstLine()->SpacedHeight(); }

    RKTextParagraphItem* Paragraph(int32_t index)
    {
        RKTextParagraphItem* p = document->FirstParagraph();
        while (p && index-- > 0)
            p = p->NextParagraph();
        return p;
    }

    // Flows an edit's results back in from the line that held the edit.
    void Flow(RKLineItem2* line, IRKTextItem2* pending, IRKLineItem2* following)
    {
        document->LayoutItems(line, pending, following);
    }
};

} // namespace

TEST_F(TextEditing, PositionsBelongToLinesAndItems)
{
    RKTextParagraphItem* first = AddParagraph({"abcdefghi ", "abcde"});
    AddParagraph({"xy"});
    ASSERT_EQ(Lines(), (std::vector<std::string>{"abcdefghi ", "abcde\n", "xy\n"}));
    RKLineItem2* line1 = first->FirstLine();
    RKLineItem2* line2 = line1->NextLine();
    RKLineItem2* line3 = Paragraph(1)->FirstLine();
    struct Case {
        int32_t position;
        RKLineItem2* line;
        int32_t start;
        int32_t offset;
    } cases[] = {
        {-1, line1, 0, 0}, {0, line1, 0, 0},   {19, line1, 0, 10}, {20, line2, 20, 0},
        {25, line2, 20, 3}, {30, line2, 20, 5}, {31, line3, 32, 0}, {32, line3, 32, 0},
        {36, line3, 32, 2}, {37, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t start = 0;
        IRKTextItem2* item = document->FindItemAtPosition(c.position, &start);
        ASSERT_EQ(item ? item->GetLine() : nullptr, c.line ? static_cast<IRKLineItem2*>(c.line) : nullptr)
            << c.position;
        if (!item)
            continue;
        EXPECT_EQ(start, c.start) << c.position;
        int32_t offset = c.position;
        IRKTextItem2* found = nullptr;
        document->FindItemAndOffset(&found, &offset);
        EXPECT_EQ(found, item);
        EXPECT_EQ(offset, c.offset) << c.position;
    }
    EXPECT_EQ(document->GetCharacterCount(), 19);
    EXPECT_FLOAT_EQ(document->GetParagraphAscent(1), line3->SpacedAscent());
    EXPECT_EQ(document->GetParagraphAscent(2), 0.0f);
}

TEST_F(TextEditing, SelectionExtendsFromTheAnchor)
{
    AddParagraph({"abcdefgh"});
    struct Case {
        int32_t anchor, to;
        bool selection;
        int32_t start, end; // the selection, or the lone caret in start
    } cases[] = {
        {4, 9, true, 4, 9}, {9, 4, true, 4, 9}, {5, 9, true, 6, 9}, {5, 6, false, 6, 0},
        {4, 4, false, 4, 0}, {4, 10, true, 4, 9}, {3, 4, false, 4, 0},
    };
    for (const Case& c : cases) {
        document->SetCaret(c.anchor);
        document->ExtendSelection(c.to);
        int32_t start = -1, end = -1;
        ASSERT_EQ(document->GetSelection(&start, &end) != 0, c.selection) << c.anchor << "->" << c.to;
        if (c.selection) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
            EXPECT_FALSE(document->HasInsertionPoint());
        } else {
            int32_t caret = -1;
            ASSERT_TRUE(document->GetInsertionPoint(&caret));
            EXPECT_EQ(caret, c.start);
        }
        int32_t anchor = -1;
        document->GetCaret(&anchor);
        EXPECT_EQ(anchor, c.anchor);
    }
    // Saved and restored in the same encoding, the lock bracketing the pair.
    document->SetCaret(2);
    document->ExtendSelection(9);
    int32_t caret, a, b;
    document->SaveSelection(&caret, &a, &b, false);
    EXPECT_TRUE(document->IsSelectionLocked());
    document->SetCaret(0);
    document->RestoreSelection(caret, a, b, false);
    EXPECT_FALSE(document->IsSelectionLocked());
    int32_t start, end, active = -1;
    EXPECT_TRUE(document->GetSelection(&start, &end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);
    document->GetSelectionActiveEnd(&active);
    EXPECT_EQ(active, 9);
}

TEST_F(TextEditing, CaretRectangle)
{
    document->SetMargins(7, 0, 3, 0, 0, 0);
    AddParagraph({"abcdefghi ", "abcde"});
    AddParagraph({"xy"})->SetSpaceBefore(6.0f);
    RKLineItem2* line1 = Paragraph(0)->FirstLine();
    RKLineItem2* line3 = Paragraph(1)->FirstLine();
    IRKTextItem2* run = line1->GetFirstItem();
    const float a = run->GetAscent();
    const float d = run->GetDescent();
    ASSERT_GT(a, 0.0f);
    ASSERT_LT(d, 0.0f);
    const float base1 = 3.0f + line1->SpacedAscent();
    const float base2 = base1 + line1->SpacedHeight();
    const float base3 = 3.0f + Paragraph(0)->GetOuterHeight() + 6.0f + line3->SpacedAscent();
    struct Case {
        int32_t position;
        bool zeroDescent, withWidth;
        RKFloatRect rect;
    } cases[] = {
        {0, false, false, {7, base1 - d - 0.9f * (a - d), 7, base1 - d}},
        {4, false, false, {23, base1 - d - 0.9f * (a - d), 23, base1 - d}},
        {4, true, false, {23, base1 - a, 23, base1}},
        // The width reaches the next caret; the left edge is the plain caret's.
        {4, true, true, {23, base1 - a, 31, base1}},
        {18, true, true, {7 + 72, base1 - a, 7 + 77, base1}},
        {20, true, false, {7, base2 - a, 7, base2}},
        {34, true, false, {15, base3 - a, 15, base3}},
        {99, false, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RKFloatRect r(-5, -5, -5, -5);
        document->GetCaretRect(c.position, &r, c.zeroDescent, c.withWidth);
        EXPECT_NEAR(r.left, c.rect.left, 1e-3) << c.position;
        EXPECT_NEAR(r.right, c.rect.right, 1e-3) << c.position;
        EXPECT_NEAR(r.top, c.rect.top, 1e-3) << c.position;
        EXPECT_NEAR(r.bottom, c.rect.bottom, 1e-3) << c.position;
    }
    // Scrolled text moves the caret with it; superscript lifts the bottom.
    document->SetScrollPosition(RKFloatPoint(2.0f, 5.0f));
    RKFloatRect r;
    document->GetCaretRect(0, &r, true, false);
    EXPECT_NEAR(r.left, 5.0f, 1e-3);
    EXPECT_NEAR(r.bottom, base1 - 5.0f, 1e-3);
}

TEST_F(TextEditing, ScrollingByLinesAndPages)
{
    for (int i = 0; i < 6; ++i)
        AddParagraph({"ab"})->SetSpaceBefore(20.0f);
    const float h = LineHeight();
    const float visible = 2.5f * h;
    const float textHeight = document->GetTextHeight();
    const float bottom = textHeight - visible;
    // Lines step through the paragraph spacing.
    EXPECT_TRUE(document->ScrollDownLines(1, visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 40.0f + h);
    EXPECT_TRUE(document->ScrollUpLines(1));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 20.0f);
    EXPECT_FALSE(document->ScrollUpLines(1)); // at the first line already
    EXPECT_TRUE(document->ScrollDownLines(2, visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 60.0f + 2.0f * h);
    EXPECT_TRUE(document->ScrollUpLines(5)); // stops at the first line
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 20.0f);
    EXPECT_TRUE(document->ScrollDownLines(100, visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, bottom);
    EXPECT_FALSE(document->ScrollDownLines(100, visible));
    // Pages and line indices count line heights only.
    document->SetScrollPosition(RKFloatPoint(0.0f, 0.0f));
    EXPECT_TRUE(document->PageDown(visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 2.0f * h);
    uint8_t exact = 0;
    EXPECT_EQ(document->GetTopLineIndex(&exact), 2);
    EXPECT_EQ(exact, 1);
    EXPECT_TRUE(document->PageUp(visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 0.0f);
    EXPECT_FALSE(document->PageUp(visible));
    EXPECT_TRUE(document->ScrollToLine(3, visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 3.0f * h);
    EXPECT_FALSE(document->ScrollToLine(3, visible));
    document->SetParagraphPaging(1);
    EXPECT_FALSE(document->ScrollToLine(1, visible));
    document->SetParagraphPaging(0);
    document->SetScrollPosition(RKFloatPoint(0.0f, 2.5f * h));
    EXPECT_EQ(document->GetTopLineIndex(&exact), 3);
    EXPECT_EQ(exact, 0);
    // Moving invalidates the old area.
    RKFloatRect dirty;
    document->SetScrollPosition(RKFloatPoint(0.0f, 0.0f));
    document->GetUpdateRect(&dirty, RKFloatRect(0, 0, 400, 300));
    document->DrawContent(nullptr, nullptr, nullptr, RKRect(0, 0, 0, 0));
    EXPECT_TRUE(document->ScrollDownLines(0, visible));
    EXPECT_TRUE(document->GetUpdateRect(&dirty, RKFloatRect(0, 0, 400, 300)));
}

TEST_F(TextEditing, ScrollingByParagraphs)
{
    AddParagraph({"ab"});
    AddParagraph({"cd"});
    AddParagraph({"ef"});
    const float h = LineHeight();
    // At the third paragraph's start: back to the second's.
    document->SetScrollPosition(RKFloatPoint(0.0f, 2.0f * h));
    EXPECT_TRUE(document->ScrollToParagraphStart());
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, h);
    document->SetScrollPosition(RKFloatPoint(0.0f, 0.0f));
    EXPECT_TRUE(document->ScrollToParagraphStart());
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 0.0f);

    // Empty paragraphs are passed over, landing on the gap's top.
    document->ClearParagraphs();
    AddParagraph({"ab"});
    AddParagraph({""});
    AddParagraph({""});
    AddParagraph({"cd"})->SetSpaceBefore(10.0f);
    AddParagraph({"ef"});
    document->SetScrollPosition(RKFloatPoint(0.0f, 0.5f * h));
    EXPECT_TRUE(document->ScrollToNextParagraph(2.0f * h));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 3.0f * h);
    // Near the end the target is held at the last full view.
    const float visible = 3.0f * h;
    EXPECT_TRUE(document->ScrollToNextParagraph(visible));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, document->GetTextHeight() - visible);
    EXPECT_FALSE(document->ScrollToNextParagraph(visible));
    EXPECT_EQ(document->GetParagraphCount(true), 3);
}

TEST_F(TextEditing, ScrollingIntoView)
{
    for (int i = 0; i < 10; ++i)
        AddParagraph({"ab"});
    const float h = LineHeight();
    const float visible = 3.0f * h;
    EXPECT_TRUE(document->ScrollIntoView(6 * 6, visible, 400.0f)); // paragraph 6 at the bottom
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 4.0f * h);
    EXPECT_FALSE(document->ScrollIntoView(5 * 6, visible, 400.0f));
    EXPECT_TRUE(document->ScrollIntoView(0, visible, 400.0f)); // paragraph 0 at the top
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 0.0f);
    EXPECT_FALSE(document->ScrollIntoView(999, visible, 400.0f));

    // Unwrapped text scrolls sideways.
    document->ClearParagraphs();
    float unwrapped = -1.0f;
    document->SetWrapWidth(&unwrapped);
    AddParagraph({"abcdefghijklmnopqrst"});
    EXPECT_TRUE(document->ScrollIntoView(30, visible, 50.0f));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().x, 120.0f - 50.0f);
    EXPECT_TRUE(document->ScrollIntoView(2, visible, 50.0f));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().x, 0.0f);
}

TEST_F(TextEditing, SplittingAtAnOffset)
{
    struct Case {
        int32_t item, offset;
        std::string pending; // the pending chain's texts
        std::string line;    // what the line keeps
    } cases[] = {
        {0, 2, "cde |fghij", "ab"},
        // A split at 0 empties the item: removed unless it opens the paragraph.
        {1, 0, "fghij", "abcde "},
        {0, 0, "abcde |fghij", ""},
        {1, 5, "", "abcde |fghij"},
    };
    for (const Case& c : cases) {
        document->ClearParagraphs();
        RKTextParagraphItem* paragraph = AddParagraph({"abcde ", "fghij"});
        RKLineItem2* line = paragraph->FirstLine();
        IRKTextItem2* item = line->GetFirstItem();
        for (int i = 0; i < c.item; ++i)
            item = item->GetNextInLine();
        IRKLineItem2* following = nullptr;
        IRKTextItem2* pending = document->DeleteCharacters(&following, item, c.offset, 0);
        std::string got;
        for (IRKTextItem2* p = pending; p; p = p->GetNextInLine()) {
            if (!got.empty())
                got += "|";
            got += p->GetText() + std::string(size_t(p->GetTrailingSpaceCount()), ' ');
            EXPECT_EQ(p->GetLine(), nullptr);
        }
        EXPECT_EQ(got, c.pending) << c.item << "@" << c.offset;
        EXPECT_EQ(Texts(line), c.line) << c.item << "@" << c.offset;
        EXPECT_EQ(following, nullptr);
        EXPECT_EQ(line->GetCharacterCount(), int32_t(LineText(line).size()));
        // Flowed back, the text is whole again.
        Flow(line, pending, following);
        EXPECT_EQ(Lines(), std::vector<std::string>{"abcde fghij\n"});
    }
    // Lines after the cut are handed back.
    document->ClearParagraphs();
    RKTextParagraphItem* paragraph = AddParagraph({"abcdefghi ", "abcde ", "xyz"});
    ASSERT_EQ(paragraph->GetLineCount(), 2);
    IRKLineItem2* following = nullptr;
    IRKTextItem2* pending = document->DeleteCharacters(&following, paragraph->FirstLine()->GetFirstItem(), 4, 0);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(paragraph->GetLineCount(), 1);
    EXPECT_EQ(LineText(RKLineItem2::From(following)), "abcde xyz");
    Flow(paragraph->FirstLine(), pending, following);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcdefghi ", "abcde xyz\n"}));
}

TEST_F(TextEditing, DeletingAcrossItemsAndParagraphEnds)
{
    struct Case {
        int32_t offset, count;
        bool nextHasBullet;
        int32_t paragraphs;  // left after the deletion
        bool pending;        // the remains of the last item wait to flow back
        bool following;      // the next paragraph's lines come back
        const char* bullet;  // the first paragraph's bullet afterwards
    } cases[] = {
        {1, 2, true, 2, true, false, "#"},
        // The paragraph end only: no pending chain, the next lines come back.
        {4, 1, true, 1, false, true, "*"},
        {3, 2, false, 1, false, true, nullptr},
        // Beyond it the lines join and the rest of the item waits.
        {3, 3, true, 1, true, false, "*"},
        {3, 3, false, 1, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        document->ClearParagraphs();
        RKTextParagraphItem* first = AddParagraph({"abcd"});
        RKTextParagraphItem* second = AddParagraph({"efghi"});
        if (c.nextHasBullet)
            second->SetBullet(Run("*").Get());
        first->SetBullet(Run("#").Get());
        int32_t position = 2 * c.offset;
        IRKTextItem2* found = nullptr;
        document->FindItemAndOffset(&found, &position);
        ASSERT_NE(found, nullptr);
        IRKLineItem2* following = nullptr;
        IRKTextItem2* pending = document->DeleteCharacters(&following, found, position, c.count);
        EXPECT_EQ(document->GetParagraphCount(false), c.paragraphs);
        EXPECT_EQ(pending != nullptr, c.pending);
        EXPECT_EQ(following != nullptr, c.following);
        if (c.bullet)
            EXPECT_STREQ(first->GetBullet() ? first->GetBullet()->GetText() : "", c.bullet);
        else
            EXPECT_EQ(first->GetBullet(), nullptr);
        Flow(first->FirstLine(), pending, following);
        std::string all;
        for (const std::string& l : Lines())
            all += l;
        EXPECT_EQ(all, std::string("abcd\nefghi\n").erase(size_t(c.offset), size_t(c.count)));
        EXPECT_EQ(document->GetCharacterCount(), 11 - c.count);
    }
}

TEST_F(TextEditing, RandomEditsMatchAFreshLayout)
{
    std::mt19937 random(20260);
    const char* words[] = {"a", "bc", "def", "ghij", "klmno", "pq", "rstuvw", "xyz"};
    // Paragraphs of one run each, numbered bullets (the prefix names the
    // paragraph a bullet came from) set before the layout.
    auto build = [this](RKPaginatedText* doc, const std::vector<std::string>& texts,
                        const std::vector<std::string>& bullets) {
        doc->ClearParagraphs();
        RKTextParagraphItem* last = nullptr;
        for (size_t i = 0; i < texts.size(); ++i) {
            RKInterfacePtr<IRKTextParagraphItem> p;
            p.Attach(doc->CreateParagraph());
            if (last)
                last->InsertAfter(p.Get());
            else
                doc->SetFirstParagraph(p.Get());
            last = RKTextParagraphItem::From(p.Get());
            RKInterfacePtr<IRKLineItem2> line;
            line.Attach(doc->CreateLine());
            p->SetLines(line.Get());
            if (!bullets[i].empty()) {
                RKInterfacePtr<RKNumberedBulletItem> bullet;
                bullet.Attach(new RKNumberedBulletItem());
                bullet->SetFont(mono.Get());
                const float points = 8.0f;
                bullet->SetPointSize(&points);
                bullet->SetNumberStyle(0, bullets[i].c_str(), ".");
                p->SetBullet(bullet.Get());
            }
            doc->LayoutItems(line.Get(), Run(texts[i]).Detach(), nullptr);
        }
        doc->NumberBullets();
    };
    // Widths are whole pixels summed in floats: a wrap between them keeps
    // ties of rounding out of the comparison.
    float wrap = 100.5f;
    document->SetWrapWidth(&wrap);
    int32_t edits = 0;
    for (int trial = 0; trial < 120; ++trial) {
        std::vector<std::string> texts;
        std::vector<std::string> bullets;
        int paragraphs = 1 + int(random() % 5);
        const bool withBullets = trial % 2 == 1;
        for (int i = 0; i < paragraphs; ++i) {
            std::string t;
            int n = int(random() % 9);
            for (int w = 0; w < n; ++w)
                t += std::string(w ? " " : "") + words[random() % 8];
            texts.push_back(t);
            // Bullets of one width on every paragraph or on none: a join
            // then moves a bullet without changing the first line's room.
            bullets.push_back(withBullets ? std::string(1, char('a' + i)) : std::string());
        }
        build(document.Get(), texts, bullets);
        for (int step = 0; step < 12; ++step) {
            // The model: one string with '\n' at the paragraph ends.
            std::string all;
            for (size_t i = 0; i < texts.size(); ++i)
                all += texts[i] + "\n";
            ASSERT_EQ(document->GetCharacterCount(), int32_t(all.size()));
            int32_t k = int32_t(random() % all.size());
            int32_t n = int32_t(random() % 7);
            if (k + n >= int32_t(all.size()))
                n = int32_t(all.size()) - 1 - k; // the last paragraph end stays
            std::string typed = random() % 2 ? std::string(words[random() % 8]) : std::string();
            SCOPED_TRACE("trial " + std::to_string(trial) + " step " + std::to_string(step) + " at " +
                         std::to_string(k) + " delete " + std::to_string(n) + " type '" + typed + "'");
            int32_t position = 2 * k;
            IRKTextItem2* item = nullptr;
            document->FindItemAndOffset(&item, &position);
            ASSERT_NE(item, nullptr);
            RKInterfacePtr<RKLineItem2> line = RKLineItem2::From(item->GetLine());
            RKInterfacePtr<RKLineItem2> previous = line->PreviousLine();
            IRKLineItem2* following = nullptr;
            IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, n);
            if (!typed.empty()) {
                // Typing: the cut's pending chain gets the new run in front.
                auto run = Run(typed);
                if (pending) {
                    run->InsertAfter(pending);
                    pending->Release();
                }
                pending = run.Detach();
            }
            RKLineItem2* flowInto = line->Paragraph() ? line.Get() : previous.Get();
            ASSERT_NE(flowInto, nullptr);
            Flow(flowInto, pending, following);
            // The flow pulls a line up only when it holds a space; the
            // driver re-flows from the line before, as an editor would after
            // shortening a word.
            if (flowInto->Paragraph() && flowInto->PreviousLine())
                document->Reflow(flowInto->PreviousLine());
            // The model: a deleted paragraph end joins the next paragraph,
            // whose bullet the joined one takes.
            std::string next = all.substr(0, size_t(k)) + typed + all.substr(size_t(k + n));
            std::vector<std::string> model;
            std::vector<std::string> modelBullets;
            int32_t end = -1;
            for (size_t i = 0; i < texts.size(); ++i) {
                bool joined = i > 0 && end >= k && end < k + n;
                if (joined)
                    modelBullets.back() = bullets[i];
                else
                    modelBullets.push_back(bullets[i]);
                end += int32_t(texts[i].size()) + 1;
            }
            for (size_t at; (at = next.find('\n')) != std::string::npos; next.erase(0, at + 1))
                model.push_back(next.substr(0, at));
            ASSERT_EQ(model.size(), modelBullets.size());
            texts = model;
            bullets = modelBullets;
            RKInterfacePtr<RKPaginatedText> fresh;
            fresh.Attach(new RKPaginatedText(fonts.Get()));
            fresh->SetWrapWidth(&wrap);
            fresh->SetFrameRect(RKRect(0, 0, 400, 300));
            build(fresh.Get(), texts, bullets);
            // The joined paragraphs carry the bullets they took, renumbered.
            document->NumberBullets();
            int32_t p = 0;
            for (RKTextParagraphItem* para = document->FirstParagraph(); para; para = para->NextParagraph(), ++p) {
                IRKTextItem2* b = para->GetBullet();
                const std::string& prefix = bullets[size_t(p)];
                ASSERT_EQ(b ? std::string(b->GetText()) : std::string(),
                          prefix.empty() ? prefix : prefix + std::to_string(p + 1) + ".")
                    << p;
            }
            // A word wider than the line is cut where its runs meet, and a
            // run of spaces split where runs meet keeps them all trailing,
            // which a single run does not show: such texts are compared as
            // text only.
            bool longWord = false;
            for (const std::string& t : texts) {
                size_t run = 0;
                for (char ch : t)
                    longWord |= (run = ch == ' ' ? 0 : run + 1) > 12;
                longWord |= t.find("  ") != std::string::npos;
            }
            if (longWord) {
                std::string a, b;
                for (const std::string& l : Lines())
                    a += l;
                for (const std::string& l : DocumentLines(fresh.Get()))
                    b += l;
                ASSERT_EQ(a, b);
                ++edits;
                break;
            }
            ASSERT_EQ(Lines(), DocumentLines(fresh.Get()));
            // Every position's caret stands where the fresh layout puts it.
            const int32_t total = document->GetCharacterCount();
            ASSERT_EQ(total, fresh->GetCharacterCount());
            for (int32_t q = -1; q <= 2 * total; ++q) {
                RKFloatRect r1, r2;
                document->GetCaretRect(q, &r1, false, true);
                fresh->GetCaretRect(q, &r2, false, true);
                ASSERT_NEAR(r1.left, r2.left, 1e-3) << q;
                ASSERT_NEAR(r1.right, r2.right, 1e-3) << q;
                ASSERT_NEAR(r1.bottom, r2.bottom, 1e-3) << q;
            }
            ++edits;
        }
    }
    EXPECT_GT(edits, 120 * 6);
}

TEST_F(TextEditing, DeletingARunsTabKeepsTheLineCount)
{
    RKTextParagraphItem* paragraph = AddParagraph({"ab \t", "cd"});
    RKLineItem2* line = paragraph->FirstLine();
    IRKTextItem2* run = line->GetFirstItem();
    ASSERT_EQ(run->GetCharacterCount(), 4);
    IRKLineItem2* following = nullptr;
    IRKTextItem2* pending = document->DeleteCharacters(&following, run, 1, 3);
    int32_t items = 0;
    for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine())
        items += item->GetCharacterCount();
    EXPECT_EQ(line->GetCharacterCount(), items);
    Flow(line, pending, following);
    EXPECT_EQ(Lines(), std::vector<std::string>{"acd\n"});
    EXPECT_EQ(document->GetCharacterCount(), 4);
}

// The area marked from a paragraph to the end starts at the paragraph's top
// and reaches the least left indent of the text, through edits that change
// heights, spacing, indents and the chain above and below it, in any order
// of lookups: against the walk over the paragraphs summed afresh.
TEST_F(TextEditing, MarkedAreasFollowEveryChangeAboveTheParagraph)
{
    const char* words[] = {"a", "bc", "def", "ghij", "klmno", "pq", "rstuvw", "xyz"};
    std::mt19937 random(97);
    auto text = [&] {
        std::vector<std::string> runs;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i)
            runs.push_back(std::string(words[random() % 8]) + " ");
        return runs;
    };
    for (int i = 0; i < 8; ++i)
        AddParagraph(text());
    auto count = [&] {
        int n = 0;
        for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
            ++n;
        return n;
    };
    auto plainTop = [&](RKTextParagraphItem* of) {
        std::vector<RKTextParagraphItem*> above;
        for (RKTextParagraphItem* p = of; p; p = p->PreviousParagraph())
            above.push_back(p);
        float top = 0.0f;
        for (size_t k = 0; k + 1 < above.size(); ++k)
            top += std::max(above[k + 1]->GetSpaceAfter(), above[k]->GetSpaceBefore()) + above[k + 1]->GetHeight();
        return top + above.back()->GetSpaceBefore();
    };
    auto leastIndent = [&] {
        float least = 1e9f;
        for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
            least = std::min(least, float(p->GetLeftIndent()));
        return least;
    };
    int grew = 0;
    for (int step = 0; step < 400; ++step) {
        RKTextParagraphItem* edited = Paragraph(int32_t(random() % uint32_t(count())));
        RKTextParagraphItem* below = nullptr;
        switch (random() % 7) {
        case 6:
            // Looked up below, then above, then only the upper one grows.
            below = edited->NextParagraph() ? edited->NextParagraph()->NextParagraph() : nullptr;
            if (below) {
                below->InvalidateToEnd();
                edited->InvalidateToEnd();
                edited->AddHeight(float(1 + random() % 5));
            }
            break;
        case 0:
        case 1: {
            RKInterfacePtr<IRKLineItem2> line;
            line.Attach(document->CreateLine());
            edited->SetLines(line.Get());
            document->LayoutItems(line.Get(), Chain(text()), nullptr);
            break;
        }
        case 2:
            edited->SetSpaceBefore(float(random() % 7));
            break;
        case 3:
            edited->SetSpaceAfter(float(random() % 7));
            break;
        case 4:
            edited->SetIndents(int32_t(random() % 10), 0);
            break;
        default:
            if (count() < 14) {
                RKInterfacePtr<IRKTextParagraphItem> added;
                added.Attach(document->CreateParagraph());
                edited->InsertAfter(added.Get());
                RKInterfacePtr<IRKLineItem2> line;
                line.Attach(document->CreateLine());
                added->SetLines(line.Get());
                document->LayoutItems(line.Get(), Chain(text()), nullptr);
                ++grew;
            }
            break;
        }
        // Two lookups: the second often of a paragraph below the first.
        for (int look = 0; look < 2; ++look) {
            RKTextParagraphItem* p = look == 0 && below ? below : Paragraph(int32_t(random() % uint32_t(count())));
            document->ClearDirty();
            p->InvalidateToEnd();
            RKFloatRect area;
            ASSERT_TRUE(document->GetDirtyRect(area)) << step;
            ASSERT_EQ(area.top, plainTop(p)) << step;
            ASSERT_EQ(area.left, leastIndent()) << step;
        }
    }
    EXPECT_GT(grew, 0);
}
