// The draw passes of a document into bitmap targets: the fixed-advance face
// draws every letter as a filled 8 x 8 pixel box standing on the baseline,
// so the picture is known without a rasteriser.
#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKText/RKDrawSessionScope.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace {

class TextPasses : public TextLayoutTest {
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        if (IsSkipped())
            return;
        float wrap = 200.0f;
        document->SetWrapWidth(&wrap);
        document->SetFrameRect(RKRect(0, 0, 200, 60));
        ink.Attach(new RKGfxFillColour);
        ink->SetColour(0x000000);
    }

    RKTextParagraphItem* Paragraph(const std::vector<std::string>& runs, int32_t alignment = 0)
    {
        RKTextParagraphItem* paragraph = AddParagraph(runs, alignment);
        for (RKLineItem2* line : Lines(paragraph))
            for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine())
                item->SetTextFill(ink.Get());
        return paragraph;
    }

    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        return lock.GetBuffer()->GetPixel(x, y);
    }

    void Draw(RKDIBSurface* target)
    {
        RKRect frame(0, 0, 200, 60);
        document->Prepare(nullptr, frame, 0);
        document->DrawContent(target, nullptr, nullptr, frame);
    }

    RKInterfacePtr<RKGfxFillColour> ink;
};

} // namespace

TEST_F(TextPasses, LettersLandOnTheirBoxesAtBothDepths)
{
    // Rows 0..7 hold the letters (ascent 6.4, descent 1.6): columns 0..39 and
    // 45..84 are the letters' boxes, 40..44 the space between them. The boxes
    // take the text colour; the gap and everything around keep the target's.
    ink->SetColour(0x3060C0);
    Paragraph({"abcde fghij"});
    for (int32_t depth : {32, 16}) {
        auto target = Make(RKRect(0, 0, 200, 60), depth);
        target->FillRect(target->GetRect(), 0xFFFFFF);
        uint32_t paper = Pixel(target.Get(), 0, 0);
        uint32_t colour;
        {
            RKDibLockScope lock(target.Get(), target->GetRect(), 1);
            const RKGfxPixelFormat& format = lock.GetBuffer()->format;
            colour = format.PixelToColour(format.ColourToPixel(0x3060C0));
        }
        Draw(target.Get());
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                bool letter = y < 8 && (x < 40 || (x >= 45 && x < 85));
                ASSERT_EQ(Pixel(target.Get(), x, y), letter ? colour : paper)
                    << depth << " at " << x << "," << y;
            }
        document->Refresh(false);
    }
}

TEST_F(TextPasses, SelectionInvertsAndRestores)
{
    Paragraph({"abcde fghij"});
    auto target = Make(RKRect(0, 0, 200, 60), 32);
    target->FillRect(target->GetRect(), 0xFFFFFF);
    Draw(target.Get());
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 60; ++x)
            before.push_back(Pixel(target.Get(), x, y));
    document->SetCaret(0);
    document->ExtendSelection(6); // characters 0..2
    int32_t start = 0, end = 0;
    ASSERT_TRUE(document->GetSelection(&start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    RKRect frame(0, 0, 200, 60);
    document->DrawSelection(target.Get(), nullptr, frame, frame);
    // From the line's start to the third character's x (24) plus 1, over the
    // line's height (6.4 + 1.6, the last line of the text ending at its
    // descent): the rectangle reaches x + 3 and one row below the line, its
    // polygon's corners one unit inside, and the polygon fills up to (not
    // including) its right and bottom corners.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            bool inverted = x <= 25 && y <= 7;
            uint32_t was = before[size_t(y * 60 + x)];
            ASSERT_EQ(Pixel(target.Get(), x, y), inverted ? (~was & 0xFFFFFFu) : was) << x << "," << y;
        }
    document->DrawSelection(target.Get(), nullptr, frame, frame);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(Pixel(target.Get(), x, y), before[size_t(y * 60 + x)]) << x << "," << y;
}

TEST_F(TextPasses, MarksDrawAZigZagInTheMarkColour)
{
    RKTextParagraphItem* paragraph = Paragraph({"abcde fghij"});
    paragraph->AddMarkedRange(0, 3);
    paragraph->AddMarkedRange(0, 5); // the same start: unchanged
    EXPECT_EQ(paragraph->GetMarkedRangeCount(), 1);
    auto target = Make(RKRect(0, 0, 200, 60), 32);
    target->FillRect(target->GetRect(), 0xFFFFFF);
    Draw(target.Get());
    RKRect frame(0, 0, 200, 60);
    document->DrawMarks(target.Get(), frame, nullptr, frame);
    // The underline runs at the line's baseline + descent (row 8), one row
    // to either side, from x 0 to 24; COLORREF 255 is pure red, as the
    // target's context writes it.
    auto probe = Make(RKRect(0, 0, 1, 1), 32);
    {
        RKDrawSessionScope scope(probe.Get(), 0);
        ASSERT_TRUE(scope.Get());
        scope.Get()->SetPixel(RKPoint(0, 0), RKSysRGB(255, 0, 0));
    }
    const uint32_t redPixel = Pixel(probe.Get(), 0, 0);
    EXPECT_NE(redPixel, 0xFFFFFFu);
    int32_t red = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (Pixel(target.Get(), x, y) == redPixel) {
                ++red;
                EXPECT_TRUE(y >= 7 && y <= 9 && x <= 24) << x << "," << y;
            }
    EXPECT_GE(red, 24);
}

TEST_F(TextPasses, UpdateRectangles)
{
    Paragraph({"abcde fghij"});
    Paragraph({"klm"})->SetSpaceBefore(4.0f);
    auto target = Make(RKRect(0, 0, 200, 60), 32);
    Draw(target.Get());
    RKFloatRect clip(0, 0, 200, 60);
    RKFloatRect r(1, 2, 3, 4);
    EXPECT_FALSE(document->GetUpdateRect(&r, clip)); // drawing cleared everything
    EXPECT_TRUE(r.IsZero());

    // A change of the second paragraph's spacing marks it and what follows.
    document->FirstParagraph()->NextParagraph()->SetSpaceBefore(10.0f);
    ASSERT_TRUE(document->GetUpdateRect(&r, clip));
    EXPECT_FLOAT_EQ(r.top, 12.0f); // where the second paragraph stood
    EXPECT_FLOAT_EQ(r.left, 0.0f);
    EXPECT_FLOAT_EQ(r.right, 200.0f);
    // A clip that misses it: nothing, all zeros.
    EXPECT_FALSE(document->GetUpdateRect(&r, RKFloatRect(0, 0, 200, 5)));
    EXPECT_TRUE(r.IsZero());
    Draw(target.Get());

    // Under the update lock nothing is recorded.
    document->SetUpdateLock(1);
    document->FirstParagraph()->SetSpaceBefore(3.0f);
    document->Refresh(true);
    EXPECT_FALSE(document->GetUpdateRect(&r, clip));
    document->SetUpdateLock(0);

    // A selection marks just its characters.
    document->SetCaret(2);
    document->ExtendSelection(6);
    ASSERT_TRUE(document->GetUpdateRect(&r, clip));
    EXPECT_NEAR(r.left, 8.0f - 0.5f, 1e-4);
    EXPECT_NEAR(r.right, 24.0f + 0.5f, 1e-4);
}

TEST_F(TextPasses, PartialLines)
{
    // A clip whose top lies less than 0.1 below the line's top does not make
    // the line partial; 0.5 below does, and such lines are then skipped.
    struct Case {
        float spaceBefore;
        bool prepared;
    } cases[] = {{0.95f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        document->ClearParagraphs();
        document->SetDrawPartialLines(0);
        Paragraph({"abc"})->SetSpaceBefore(c.spaceBefore);
        document->Prepare(nullptr, RKRect(0, 1, 200, 60), 0);
        EXPECT_EQ(document->FirstParagraph()->FirstLine()->GetFirstItem()->IsPrepared(), c.prepared)
            << c.spaceBefore;
    }
}

TEST_F(TextPasses, TypingAboveTheShownPageDrawsItAsAFreshPreparationDoes)
{
    // Paragraphs of two lines each, the view scrolled down and drawn (the
    // paragraphs there are prepared at their places); then a line's worth
    // is typed into the second paragraph, above the view, which moves every
    // paragraph below down. Drawn again where it stands, the page must be
    // what the document draws once everything is made again.
    float wrap = 100.0f;
    document->SetWrapWidth(&wrap);
    ink->SetColour(0x3060C0);
    for (int i = 0; i < 24; ++i)
        Paragraph({std::string(size_t(1 + i % 5), char('a' + i % 26)) + " bcd efg", " hij klm"});
    const RKRect frame(0, 0, 200, 60);
    auto draw = [&](RKDIBSurface* target) {
        document->Prepare(nullptr, frame, 0);
        target->FillRect(target->GetRect(), 0xFFFFFF);
        document->DrawContent(target, nullptr, nullptr, frame);
    };
    auto typed = Make(frame, 32);
    auto made = Make(frame, 32);
    document->SetScrollPosition(RKFloatPoint(0.0f, 120.0f));
    draw(typed.Get());

    RKTextParagraphItem* second = document->FirstParagraph()->NextParagraph();
    int32_t position = 2 * document->FirstParagraph()->GetCharacterCount();
    IRKTextItem2* item = nullptr;
    document->FindItemAndOffset(&item, &position);
    ASSERT_NE(item, nullptr);
    RKLineItem2* line = RKLineItem2::From(item->GetLine());
    ASSERT_EQ(line->Paragraph(), second);
    const float before = second->GetOuterHeight();
    IRKLineItem2* following = nullptr;
    IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, 0);
    auto run = Run("wxyz wxyz wxyz ");
    run->SetTextFill(ink.Get());
    if (pending) {
        run->InsertAfter(pending);
        pending->Release();
    }
    document->LayoutItems(line, run.Detach(), following);
    ASSERT_GT(second->GetOuterHeight(), before);

    draw(typed.Get());
    document->FirstParagraph()->RefreshFrom(true);
    draw(made.Get());
    const uint32_t paper = Pixel(made.Get(), 199, 59);
    int32_t inked = 0;
    for (int32_t y = 0; y < frame.bottom; ++y)
        for (int32_t x = 0; x < frame.right; ++x) {
            const uint32_t p = Pixel(made.Get(), x, y);
            ASSERT_EQ(Pixel(typed.Get(), x, y), p) << x << ", " << y;
            inked += p != paper ? 1 : 0;
        }
    EXPECT_GT(inked, 0); // the page shows text
}

namespace {

// A document of 24 paragraphs of two or three lines, edited as a reader
// types (the line cut at the caret, the new run flowed back), drawn again
// only inside the update area it reports, over what was shown before.
class TextEdits : public TextPasses {
protected:
    void SetUp() override
    {
        TextPasses::SetUp();
        if (IsSkipped())
            return;
        float wrap = 100.0f;
        document->SetWrapWidth(&wrap);
        ink->SetColour(0x3060C0);
        for (int i = 0; i < 24; ++i)
            Paragraph({std::string(size_t(1 + i % 5), char('a' + i % 26)) + " bcd efg", " hij klm"});
        shown = Make(frame, 32);
        made = Make(frame, 32);
    }

    int32_t Start(int32_t paragraph)
    {
        int32_t start = 0;
        RKTextParagraphItem* p = document->FirstParagraph();
        for (int32_t i = 0; i < paragraph; ++i, p = p->NextParagraph())
            start += p->GetCharacterCount();
        return start;
    }

    RKTextParagraphItem* At(int32_t paragraph)
    {
        RKTextParagraphItem* p = document->FirstParagraph();
        for (int32_t i = 0; i < paragraph; ++i)
            p = p->NextParagraph();
        return p;
    }

    // Types text before character `offset` of a paragraph (a negative
    // offset counts from its end), or deletes `count` characters there.
    void Edit(int32_t paragraph, int32_t offset, const std::string& text, int32_t count)
    {
        if (offset < 0)
            offset += At(paragraph)->GetCharacterCount();
        int32_t position = 2 * (Start(paragraph) + offset);
        IRKTextItem2* item = nullptr;
        document->FindItemAndOffset(&item, &position);
        ASSERT_NE(item, nullptr);
        RKLineItem2* line = RKLineItem2::From(item->GetLine());
        IRKLineItem2* following = nullptr;
        IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, text.empty() ? count : 0);
        if (!text.empty()) {
            auto run = Run(text);
            run->SetTextFill(ink.Get());
            if (pending) {
                run->InsertAfter(pending);
                pending->Release();
            }
            pending = run.Detach();
        }
        document->LayoutItems(line, pending, following);
    }

    void DrawAll(RKDIBSurface* target)
    {
        document->Prepare(nullptr, frame, 0);
        target->FillRect(target->GetRect(), 0xFFFFFF);
        document->DrawContent(target, nullptr, nullptr, frame);
    }

    // What an owner does after a change: the update area is cleared and
    // drawn again, the rest of the page left as it was.
    void DrawUpdate(RKDIBSurface* target)
    {
        RKFloatRect dirty;
        document->Prepare(nullptr, frame, 0);
        if (!document->GetUpdateRect(&dirty, RKFloatRect(0.0f, 0.0f, 200.0f, 60.0f)))
            return;
        RKRect update;
        dirty.GetRect(update);
        target->FillRect(update, 0xFFFFFF);
        document->DrawContent(target, nullptr, nullptr, update);
    }

    // The page drawn through update areas against the page drawn once
    // everything is made again.
    void ExpectFreshPage(const char* step)
    {
        DrawUpdate(shown.Get());
        document->FirstParagraph()->RefreshFrom(true);
        DrawAll(made.Get());
        for (int32_t y = 0; y < frame.bottom; ++y)
            for (int32_t x = 0; x < frame.right; ++x)
                ASSERT_EQ(Pixel(shown.Get(), x, y), Pixel(made.Get(), x, y)) << step << " at " << x << ", " << y;
        // Both draws leave nothing to update.
        RKFloatRect dirty;
        EXPECT_FALSE(document->GetUpdateRect(&dirty, RKFloatRect(0.0f, 0.0f, 200.0f, 60.0f))) << step;
    }

    // Every run is found at a position inside it, with its start.
    void ExpectRunsFoundAtTheirPositions(const char* step)
    {
        int32_t start = 0;
        for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph()) {
            for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
                for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
                    if (item->GetCharacterCount() > 0) {
                        int32_t found = -1;
                        EXPECT_EQ(document->FindItemAtPosition(2 * start + 1, &found), item) << step << " " << start;
                        EXPECT_EQ(found, 2 * start) << step;
                    }
                    start += item->GetCharacterCount();
                }
            start += 1;
        }
        EXPECT_EQ(document->FindItemAtPosition(2 * start + 2, nullptr), nullptr) << step;
    }

    const RKRect frame{0, 0, 200, 60};
    RKInterfacePtr<RKDIBSurface> shown;
    RKInterfacePtr<RKDIBSurface> made;
};

} // namespace

TEST_F(TextEdits, EditsDrawnThroughTheirUpdateAreaMatchAFreshPreparation)
{
    // Each case a list of steps from the same document: an edit (typing,
    // or deleting when the text is empty) or a scroll, each followed by
    // drawing the update area and comparing.
    struct Step {
        const char* name;
        int32_t paragraph; // -1: scroll to paragraph `offset`'s top (24: the text's end); -2: down a line
        int32_t offset;
        std::string text;
        int32_t count;
    };
    const std::vector<std::vector<Step>> cases = {
        {{"at the top", 0, 0, "wxyz wxyz wxyz ", 0}, {"and back", 0, 0, "", 15}},
        {{"in the middle of the page", 1, 3, "q", 0}, {"a line's worth there", 1, 3, "wxyz wxyz wxyz ", 0},
         {"and back", 1, 3, "", 16}},
        {{"a line goes", 2, 0, "", 6}},
        {{"a paragraph break deleted", 1, -1, "", 1}, {"typed into the joined paragraph", 1, 4, "wxyz wxyz ", 0}},
        {{"below the page", 20, 2, "wxyz wxyz wxyz ", 0}, {"again", 21, 0, "q", 0},
         {"scrolled to it", -1, 19, "", 0}, {"typed where it shows", 20, 2, "q", 0}},
        {{"scrolled down", -1, 5, "", 0}, {"above the page", 1, 2, "wxyz wxyz wxyz ", 0},
         {"on the page", 9, 1, "wxyz ", 0}, {"a line scrolled", -2, 0, "", 0}, {"on the page again", 9, 0, "", 3}},
        {{"scrolled to the end", -1, 24, "", 0}, {"at the end", 23, -1, "wxyz wxyz wxyz", 0},
         {"its break deleted", 22, -1, "", 1}},
    };
    for (const auto& steps : cases) {
        SetUp();
        DrawAll(shown.Get());
        for (const Step& s : steps) {
            if (s.paragraph == -1) {
                float top = document->GetTextHeight() - 60.0f, height = 0.0f;
                if (s.offset < 24)
                    document->GetParagraphExtent(s.offset, &top, &height);
                document->SetScrollPosition(RKFloatPoint(0.0f, top));
            }
            else if (s.paragraph == -2)
                document->ScrollDownLines(1, 60.0f);
            else
                Edit(s.paragraph, s.offset, s.text, s.count);
            ExpectRunsFoundAtTheirPositions(s.name);
            ExpectFreshPage(s.name);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(TextEdits, AParagraphMarkedAfterAnEditMarksFromWhereItNowStandsToTheTextsEnd)
{
    // Edits made under the update lock grow or shrink a paragraph by lines;
    // a paragraph below marked after the next draw marks from its new top
    // to the end of the text as it now is.
    struct Case {
        const char* name;
        int32_t paragraph, offset;
        std::string text;
        int32_t count;
    } cases[] = {{"two lines more", 3, 2, "wxyz wxyz wxyz wxyz wxyz wxyz ", 0},
                 {"a line less", 3, 0, "", 10},
                 {"a paragraph less", 3, -1, "", 1}};
    for (const Case& c : cases) {
        SetUp();
        DrawAll(shown.Get());
        document->SetUpdateLock(1);
        Edit(c.paragraph, c.offset, c.text, c.count);
        document->SetUpdateLock(0);
        DrawAll(made.Get()); // what the runs marked themselves is drawn
        At(8)->InvalidateToEnd();
        float top = 0.0f, height = 0.0f;
        document->GetParagraphExtent(8, &top, &height);
        RKFloatRect r;
        ASSERT_TRUE(document->GetUpdateRect(&r, RKFloatRect(0.0f, 0.0f, 200.0f, 10000.0f))) << c.name;
        EXPECT_FLOAT_EQ(r.top, top) << c.name;
        EXPECT_FLOAT_EQ(r.bottom, document->GetTextHeight()) << c.name;
    }
}
