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
