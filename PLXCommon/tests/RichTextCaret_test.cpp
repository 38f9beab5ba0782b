// Caret and selection through the document: range checks, steps, words
// and paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKText/RKPaginatedText.h"

namespace {

struct CaretDoc {
    explicit CaretDoc(const std::u16string& t)
    {
        engine.Attach(new RKPaginatedText(nullptr));
        text.SetTextEngine(engine.Get());
        text.SetAnchor(0);
        text.ReplaceSelection(t.data(), int32_t(t.size()));
    }
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
};

TEST(RichTextCaret, SelectionRangesAndCaret)
{
    CaretDoc d(u"abcdef");
    EXPECT_FALSE(d.text.SetAnchor(-1));
    EXPECT_FALSE(d.text.SetAnchor(13));
    EXPECT_TRUE(d.text.SetAnchor(5));
    EXPECT_TRUE(d.text.ExtendSelection(6)); // the same gap: a caret
    EXPECT_FALSE(d.text.HasSelection());
    EXPECT_TRUE(d.text.HasCaret());
    EXPECT_EQ(d.text.SetCaret(-1), 12);
    EXPECT_EQ(d.text.SetCaret(14), -1);
    d.text.SelectAll();
    int32_t s = 0, e = 0;
    EXPECT_TRUE(d.text.GetSelection(&s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 11);
    RKRichText::SelectionState state;
    d.text.SaveSelectionState(state, false);
    d.text.SetCaret(4);
    d.text.RestoreSelectionState(state);
    EXPECT_TRUE(d.text.GetSelection(&s, &e));
    EXPECT_EQ(e, 11);
}

TEST(RichTextCaret, StepsAndWords)
{
    CaretDoc d(u"ab\ncd ef");
    int32_t p = 3;
    EXPECT_TRUE(d.text.StepForward(&p));
    EXPECT_EQ(p, 6); // over the newline's trailing edge to the next paragraph
    p = 0;
    EXPECT_FALSE(d.text.StepBack(&p));
    p = 5;
    d.text.StepBack(&p);
    EXPECT_EQ(p, 4);
    p = 16;
    EXPECT_FALSE(d.text.StepForward(&p)); // the end
    p = 16;
    EXPECT_TRUE(d.text.WordLeft(&p, false));
    EXPECT_EQ(p, 12);
    p = 6;
    EXPECT_TRUE(d.text.WordRight(&p, false, false));
    EXPECT_EQ(p, 11); // the trailing edge before e: the gap in front of it
    EXPECT_EQ(d.text.GetWordCount(), 3);

    struct Case {
        const char16_t* text;
        int32_t caret, start, end;
    } cases[] = {
        {u"a well-known word", 6, 4, 23},
        {u"x -abc y", 8, 4, 11},
        {u"one two", 1, 0, 5},
    };
    for (const Case& c : cases) {
        CaretDoc w(c.text);
        w.text.SetCaret(c.caret);
        ASSERT_TRUE(w.text.SelectWordAtCaret()) << c.caret;
        int32_t s = 0, e = 0;
        w.text.GetSelection(&s, &e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
}

TEST(RichTextCaret, Paragraphs)
{
    CaretDoc d(u"one\ntwo\nthree");
    EXPECT_EQ(d.text.GetParagraphCount(), 3);
    EXPECT_EQ(d.text.ParagraphFromCharacter(5), 1);
    EXPECT_EQ(d.text.ParagraphFromCharacter(99), 2);
    int32_t s = 0, e = 0;
    EXPECT_TRUE(d.text.GetParagraphRange(1, &s, &e));
    EXPECT_EQ(s, 8);
    EXPECT_EQ(e, 13);
    d.text.SelectParagraph(99); // the last paragraph
    d.text.GetSelection(&s, &e);
    EXPECT_EQ(s, 16);
    EXPECT_EQ(e, 25);
    EXPECT_FALSE(d.text.GetParagraphRange(-1, &s, &e));
    EXPECT_EQ(e, -3);
}

} // namespace
