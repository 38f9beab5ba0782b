// Bullets, numbered bullets and picture bullets on the fixed-advance test
// face: the box, the numbering styles as tables (roman numerals against
// python3-roman), the document's numbering and the picture's fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/RKTemplateVector.h"

namespace {

// A picture that draws nothing and remembers how it was asked to.
class TestBulletPicture : public RKUnknown, public virtual IRKGfxImage {
public:
    explicit TestBulletPicture(RKRect rect, bool loads = true) : m_rect(rect), m_loads(loads) {}
    void Draw(IRKGfxDrawTarget*, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest&) override
    {
        ++draws;
        drawnSource = source;
        chain.GetCombinedMatrix(drawnMatrix);
    }
    void GetRect(RKRect& out) override { out = m_rect; }
    void GetOpaqueRegion(RKGfxRegion&) override {}
    bool IsLoaded() override { return loaded > 0; }
    int32_t GetFlag() override { return 0; }
    void AddListener(IRKGfxImageObject*) override {}
    void RemoveListener(IRKGfxImageObject*) override {}
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }
    void Close() override {}
    void AddUser() override { ++users; }
    void RemoveUser() override { --users; }
    bool HasUsers() override { return users > 0; }
    bool Load() override
    {
        if (m_loads)
            ++loaded;
        return m_loads;
    }
    void Unload() override { --loaded; }
    void Reload() override {}

    int users = 0, loaded = 0, draws = 0;
    RKRect drawnSource;
    RKMatrix4x4 drawnMatrix;

private:
    RKRect m_rect;
    bool m_loads;
};

class TextBullets : public TextLayoutTest {
protected:
    // A paragraph of one run with a bullet, laid out.
    RKTextParagraphItem* Bulleted(IRKTextItem2* bullet, const std::string& text, float points = 8.0f)
    {
        RKInterfacePtr<IRKTextParagraphItem> p;
        p.Attach(document->CreateParagraph());
        RKTextParagraphItem* last = document->FirstParagraph();
        while (last && last->NextParagraph())
            last = last->NextParagraph();
        if (last)
            last->InsertAfter(p.Get());
        else
            document->SetFirstParagraph(p.Get());
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        p->SetLines(line.Get());
        if (bullet)
            p->SetBullet(bullet);
        document->LayoutItems(line.Get(), Run(text, points).Detach(), nullptr);
        return RKTextParagraphItem::From(p.Get());
    }

    template <class T> RKInterfacePtr<T> Own(T* raw)
    {
        RKInterfacePtr<T> held;
        held.Attach(raw);
        return held;
    }
};

} // namespace

TEST_F(TextBullets, BoxOffsetAndCaret)
{
    auto bullet = Own(new RKBulletItem());
    EXPECT_EQ(bullet->GetBoxWidth(), 30);
    EXPECT_EQ(bullet->GetBulletOffset(), 10);
    EXPECT_FLOAT_EQ(bullet->GetOffset().x, 10.0f);
    bullet->SetBulletWidth(24.9f);
    EXPECT_EQ(bullet->GetBoxWidth(), 24);
    EXPECT_FLOAT_EQ(bullet->GetWidth(), 24.0f);
    EXPECT_FLOAT_EQ(bullet->GetTextWidth(), 24.0f);
    bullet->SetBulletOffset(6.7f);
    EXPECT_FLOAT_EQ(bullet->GetOffset().x, 6.0f);
    EXPECT_EQ(bullet->GetCharacterCount(), 0);
    EXPECT_FALSE(bullet->CanBreak());
    float pen = 3.0f;
    int32_t position = 0, offset = 0;
    EXPECT_EQ(bullet->HitTest(50.0f, &position, &offset, &pen), nullptr);
    EXPECT_FLOAT_EQ(pen, 27.0f);
    // A bullet after a bullet is absorbed; text stays apart.
    auto other = Own(new RKNumberedBulletItem());
    EXPECT_TRUE(bullet->MergeWith(other.Get()));
    EXPECT_FALSE(bullet->MergeWith(Run("ab").Get()));
    EXPECT_FALSE(Run("ab")->MergeWith(bullet.Get()));
    // A clone is a default bullet without text or attributes.
    bullet->SetFont(mono.Get());
    bullet->SetText("*");
    RKInterfacePtr<IRKTextItem2> clone;
    clone.Attach(bullet->Clone(true));
    auto* copy = dynamic_cast<RKBulletItem*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBoxWidth(), 30);
    EXPECT_EQ(copy->GetLength(), 0);
    RKInterfacePtr<IRKTextFont> font;
    copy->GetFont(font);
    EXPECT_FALSE(font);
    RKInterfacePtr<IRKTextItem2> plain;
    plain.Attach(other->Clone(true));
    EXPECT_EQ(dynamic_cast<RKNumberedBulletItem*>(plain.Get()), nullptr);
    // The factory makes the three kinds.
    RKInterfacePtr<IRKBulletItem> a;
    a.Attach(document->CreateBullet());
    RKInterfacePtr<IRKNumberedBulletItem> b;
    b.Attach(document->CreateNumberedBullet());
    RKInterfacePtr<IRKGraphicalBulletItem> c;
    c.Attach(document->CreateGraphicalBullet());
    EXPECT_TRUE(a && b && c);
}

TEST_F(TextBullets, TheFirstLineMakesRoomAndAWideGlyphReachesATab)
{
    auto bullet = Own(new RKBulletItem());
    bullet->SetFont(mono.Get());
    bullet->SetPointSize(std::make_unique<float>(8.0f).get());
    bullet->SetText("*");
    RKTextParagraphItem* p = Bulleted(bullet.Get(), "abcdefghijk");
    // Box 30 in a wrap of 100: 70 are left, eight letters of 8.
    ASSERT_EQ(p->GetLineCount(), 2);
    EXPECT_EQ(p->FirstLine()->GetCharacterCount(), 8);
    RKFloatRect caret;
    document->GetCaretRect(0, &caret, true, false);
    EXPECT_FLOAT_EQ(caret.left, 30.0f);

    document->ClearParagraphs();
    auto wide = Own(new RKBulletItem());
    wide->SetFont(mono.Get());
    wide->SetPointSize(std::make_unique<float>(8.0f).get());
    wide->SetText("abcde");
    wide->SetBulletOffset(0.0f);
    p = Bulleted(wide.Get(), "ab");
    wide->Measure();
    const int32_t ink = wide->GetInkRight();
    ASSERT_GE(ink, 30);
    // Default stops every 30: the box grows by the next stop past the overflow.
    const int32_t stop = int32_t(p->GetNextTabStop(float(ink - 30)));
    EXPECT_EQ(wide->GetBoxWidth(), 30 + stop);
    EXPECT_EQ(stop % 30, 0);
}

TEST(TextNumberedBullets, StylesAsTheTablesGiveThem)
{
    struct Case {
        uint32_t style;
        int32_t n;
        const char* text;
    } cases[] = {
        {0, 7, "7"}, {0, -5, "-5"}, {0, 0, "0"}, {1, 1, "1st"}, {1, 2, "2nd"}, {1, 3, "3rd"}, {1, 4, "4th"},
        {1, 11, "11th"}, {1, 12, "12th"}, {1, 13, "13th"}, {1, 21, "21st"}, {1, 22, "22nd"}, {1, 111, "111th"},
        {1, 0, "0th"}, {2, 4, "iv"}, {2, 14, "xiv"}, {2, 49, "xlix"}, {2, 1994, "mcmxciv"}, {2, 3999, "mmmcmxcix"},
        {2, 4000, ""}, {2, 0, ""}, {3, 49, "XLIX"}, {4, 1, "a"}, {4, 26, "z"}, {4, 27, "aa"}, {4, 28, "bb"},
        {4, 52, "zz"}, {4, 53, "aaa"}, {4, 0, ""}, {4, -3, ""}, {5, 27, "AA"}, {6, 7, "Seven"}, {6, 15, "Fifteen"},
        {6, 19, "Nineteen"}, {6, 20, "Twenty"}, {6, 21, "Twenty-One"}, {6, 40, "Fourty"},
        {6, 115, "One hundred Fifteen"}, {6, 2305, "Two thousand Three hundred Five"}, {6, 1000, "One thousand "},
        {6, 0, ""}, {6, -21, ""}, {6, 12345, "Two thousand Three hundred Fourty-Five"}, {7, 1, "First"},
        {7, 12, "Twelfth"}, {7, 19, "Nineteenth"}, {7, 20, "Twentieth"}, {7, 21, "Twenty-First"},
        {7, 30, "Thirtieth"}, {7, 33, "Thirty-Third"}, {7, 40, "Fourtieth"}, {7, 99, "Ninety-Ninth"},
        {7, 101, "One hundred First"}, {7, 100, "One hundred th"}, {7, 2000, "Two thousand th"}, {8, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKNumberedBulletItem::NumberText(c.style, c.n), c.text) << c.style << " " << c.n;
    // Letters repeat with the number, up to a bound.
    EXPECT_EQ(RKNumberedBulletItem::NumberText(4, 2600).size(), 100u);
    EXPECT_EQ(RKNumberedBulletItem::NumberText(4, INT32_MAX).size(), size_t(RKNumberedBulletItem::kMaxLetterRepeat));
}

TEST(TextNumberedBullets, RomanNumeralsMatchTheOracle)
{
    const char* cases = std::getenv("RK_TEXT_ROMAN_CASES");
    if (!cases)
        GTEST_SKIP() << "RK_TEXT_ROMAN_CASES is set by ctest's oracle fixture";
    std::ifstream in(cases);
    ASSERT_TRUE(in) << cases;
    int32_t n = 0;
    std::string numeral;
    int32_t checked = 0;
    while (in >> n >> numeral) {
        ASSERT_EQ(RKNumberedBulletItem::NumberText(2, n), numeral) << n;
        ++checked;
    }
    EXPECT_EQ(checked, 3999);
}

TEST_F(TextBullets, NumberedTextBetweenPrefixAndSuffix)
{
    auto bullet = Own(new RKNumberedBulletItem());
    bullet->SetFont(mono.Get());
    bullet->SetNumber(3);
    EXPECT_STREQ(bullet->GetText(), "3.");
    bullet->SetNumberStyle(1, "", ")");
    bullet->SetNumber(22);
    EXPECT_STREQ(bullet->GetText(), "22nd)");
    // Percent signs are text, never a format.
    bullet->SetNumberStyle(0, "%s%d", "%n%%");
    bullet->SetNumber(7);
    EXPECT_STREQ(bullet->GetText(), "%s%d7%n%%");
    // A style above 7 keeps the old prefix and suffix but shows nothing.
    bullet->SetNumberStyle(8, "x", "y");
    bullet->SetNumber(5);
    EXPECT_STREQ(bullet->GetText(), "");
    bullet->SetNumberStyle(4, "(", ")");
    bullet->SetNumber(-1);
    EXPECT_STREQ(bullet->GetText(), "()");
}

TEST_F(TextBullets, TheDocumentNumbersRunsOfNumberedBullets)
{
    std::vector<RKInterfacePtr<RKNumberedBulletItem>> numbered;
    // Paragraphs 1, 2, 4 and 5 numbered, 3 without a bullet, 6 with a plain one, 7 numbered.
    const int kinds[] = {1, 1, 0, 1, 1, 2, 1};
    for (int kind : kinds) {
        if (kind == 1) {
            numbered.push_back(Own(new RKNumberedBulletItem()));
            numbered.back()->SetFont(mono.Get());
            Bulleted(numbered.back().Get(), "ab");
        } else if (kind == 2) {
            Bulleted(Own(new RKBulletItem()).Get(), "ab");
        } else {
            Bulleted(nullptr, "ab");
        }
    }
    document->NumberBullets();
    std::vector<std::string> texts;
    for (auto& b : numbered)
        texts.push_back(b->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"1.", "2.", "1.", "2.", "1."}));
}

TEST_F(TextBullets, PictureFitsTheFirstLine)
{
    struct Case {
        int32_t width, height;
        float scale;
        int32_t box;
        float raise; // of the picture's top above the baseline
    } cases[] = {
        // 0.68 x 20 = 13.6; 14.6 < 40: scaled 0.34 and raised 0.64 x 20.
        {30, 40, 0.34f, 30, 12.8f},
        // A small picture keeps its size and is raised by its height.
        {10, 10, 1.0f, 30, 10.0f},
        // 100 x 0.34 = 34 does not fit the box of 30: the next stop, 60.
        {100, 40, 0.34f, 60, 12.8f},
    };
    // A size whose ascent is 20 on the test face.
    RKInterfacePtr<RKTextItem2> probe = Run("a", 8.0f);
    const float points = 8.0f * 20.0f / probe->GetAscent();
    for (const Case& c : cases) {
        document->ClearParagraphs();
        auto picture = Own(new TestBulletPicture(RKRect(0, 0, c.width, c.height)));
        auto bullet = Own(new RKGraphicalBulletItem());
        bullet->SetPicture(picture.Get());
        EXPECT_EQ(picture->users, 1);
        EXPECT_EQ(picture->loaded, 1);
        RKTextParagraphItem* p = Bulleted(bullet.Get(), "ab", points);
        ASSERT_NEAR(p->FirstLine()->GetFirstItem()->GetAscent(), 20.0f, 1e-3);
        bullet->Measure();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(bullet->GetPictureScale(), c.scale, 1e-4);
        EXPECT_EQ(bullet->GetBoxWidth(), c.box);
        RKRect ink;
        EXPECT_FLOAT_EQ(bullet->GetInkRect(ink), float(c.box));
        EXPECT_EQ(ink.right - ink.left, int32_t(float(c.width) * bullet->GetPictureScale()));
        // Placed on the baseline of the first line, in document coordinates.
        document->SetReferencePoint(RKFloatPoint(100.0f, 50.0f));
        float pen = 4.0f;
        const float baseline = 30.0f;
        bullet->Prepare(&pen, baseline, RKRect(0, 0, 400, 300), RKFloatRect(), nullptr, 0.0f, 0);
        EXPECT_FLOAT_EQ(pen, 4.0f + float(c.box));
        EXPECT_NEAR(bullet->GetPosition().x, 104.0f, 1e-4);
        EXPECT_NEAR(bullet->GetPosition().y, 50.0f + baseline - c.raise, 1e-4);
        // Through a chain that only moves, as the text drawable passes it,
        // the picture moves with the line's items.
        RKGfxTransform move;
        move.TranslateMatrix(160.0f, 110.0f, 0.0f);
        RKGfxTransformChain moved;
        move.GetChain(moved);
        pen = 4.0f;
        bullet->PrepareTransformed(&pen, baseline, &moved, RKRect(0, 0, 400, 300), RKFloatRect(), 0.0f, 0);
        EXPECT_NEAR(bullet->GetPosition().x, 264.0f, 1e-4);
        EXPECT_NEAR(bullet->GetPosition().y, 160.0f + baseline - c.raise, 1e-4);
        pen = 4.0f;
        bullet->Prepare(&pen, baseline, RKRect(0, 0, 400, 300), RKFloatRect(), nullptr, 0.0f, 0);
        // Drawn scaled, then moved to the position.
        auto surface = Make(RKRect(0, 0, 400, 300), 32);
        bullet->DrawText(static_cast<IRKGfxDrawTarget*>(surface.Get()), nullptr, 0, RKRect(0, 0, 400, 300));
        ASSERT_EQ(picture->draws, 1);
        float x = float(c.width), y = float(c.height), z = 0.0f;
        picture->drawnMatrix.ProjectPoint(x, y, z, nullptr, 0.0f);
        EXPECT_NEAR(x, bullet->GetPosition().x + float(c.width) * bullet->GetPictureScale(), 1e-3);
        EXPECT_NEAR(y, bullet->GetPosition().y + float(c.height) * bullet->GetPictureScale(), 1e-3);
        EXPECT_EQ(picture->users, 1); // the draw's own use ended
    }
    // A picture that cannot load is dropped; a new one ends the old one's use.
    auto bullet = Own(new RKGraphicalBulletItem());
    auto broken = Own(new TestBulletPicture(RKRect(0, 0, 5, 5), false));
    bullet->SetPicture(broken.Get());
    EXPECT_EQ(broken->users, 0);
    auto first = Own(new TestBulletPicture(RKRect(0, 0, 5, 5)));
    auto second = Own(new TestBulletPicture(RKRect(0, 0, 5, 5)));
    bullet->SetPicture(first.Get());
    bullet->SetPicture(second.Get());
    EXPECT_EQ(first->users, 0);
    EXPECT_EQ(first->loaded, 0);
    bullet = nullptr;
    EXPECT_EQ(second->users, 0);
    EXPECT_EQ(second->loaded, 0);
}

TEST_F(TextBullets, ShapeBoundsGiveTheInnerRectangle)
{
    auto shape = Own(new RKTemplateVector());
    shape->SetBounds(RKFloatRect(-10.3f, -5.2f, 10.3f, 5.7f));
    auto bullet = Own(new RKGraphicalBulletItem());
    bullet->SetShape(shape.Get());
    const RKRect& r = bullet->GetPictureRect();
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 5);
    // Outside a line the bullet stays unmeasured and keeps its box.
    bullet->Measure();
    EXPECT_FALSE(bullet->IsMeasured());
    EXPECT_EQ(bullet->GetBoxWidth(), 30);
}

namespace {

// A library shape that remembers the chain it was drawn through.
class TestBulletShape : public RKTemplateVector {
public:
    void Draw(const RKInterfacePtr<IRKGfxDrawTarget>&, const RKGfxTransformChain* chain, const RKGfxDrawRequest*,
              const uint32_t*, int32_t) override
    {
        ++draws;
        if (chain)
            chain->GetCombinedMatrix(drawnMatrix);
    }
    int draws = 0;
    RKMatrix4x4 drawnMatrix;
};

RKFloatPoint BulletMapped(const RKMatrix4x4& m, float x, float y)
{
    float z = 0.0f;
    m.ProjectPoint(x, y, z, nullptr, 0.0f);
    return RKFloatPoint(x, y);
}

} // namespace

// Under a chain that scales or turns, as a page zoomed to fit a larger window
// passes it, the picture and the shape are drawn where the chain maps their
// plain placement, at the chain's scale and angle.
TEST_F(TextBullets, PictureAndShapeFollowAScalingOrTurningChain)
{
    struct Chain {
        const char* name;
        float scale, angle, dx, dy;
    } chains[] = {
        {"scale 2", 2.0f, 0.0f, 30.0f, 20.0f},
        {"scale 1.5, turned 30 degrees", 1.5f, 0.5235988f, -12.0f, 44.0f},
    };
    RKInterfacePtr<RKTextItem2> probe = Run("a", 8.0f);
    const float points = 8.0f * 20.0f / probe->GetAscent();
    const RKRect clip(0, 0, 800, 600);
    auto surface = Make(clip, 32);
    auto* target = static_cast<IRKGfxDrawTarget*>(surface.Get());
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.name);
        const RKGfxTransformChain chain = TextTestChain(c.scale, c.angle, c.dx, c.dy);
        ASSERT_GT(chain.GetKindFlags(), 1u);

        document->ClearParagraphs();
        document->SetReferencePoint(RKFloatPoint(100.0f, 50.0f));
        auto picture = Own(new TestBulletPicture(RKRect(0, 0, 30, 40)));
        auto pictured = Own(new RKGraphicalBulletItem());
        pictured->SetPicture(picture.Get());
        Bulleted(pictured.Get(), "ab", points);
        auto shape = Own(new TestBulletShape());
        shape->SetBounds(RKFloatRect(-15.0f, -20.0f, 15.0f, 20.0f));
        auto shaped = Own(new RKGraphicalBulletItem());
        shaped->SetShape(shape.Get());
        Bulleted(shaped.Get(), "cd", points);

        const float baseline = 30.0f;
        struct Probe {
            RKGraphicalBulletItem* bullet;
            const RKMatrix4x4& drawn;
            RKRect box;
        } probes[] = {{pictured.Get(), picture->drawnMatrix, RKRect(0, 0, 30, 40)},
                      {shaped.Get(), shape->drawnMatrix, RKRect(-15, -20, 15, 20)}};
        for (const Probe& p : probes) {
            p.bullet->Measure();
            float pen = 4.0f;
            p.bullet->Prepare(&pen, baseline, clip, RKFloatRect(), nullptr, 0.0f, 0);
            const RKFloatPoint plainPosition = p.bullet->GetPosition();
            p.bullet->DrawText(target, nullptr, 0, clip);
            const RKMatrix4x4 plain = p.drawn;
            pen = 4.0f;
            p.bullet->PrepareTransformed(&pen, baseline, &chain, clip, RKFloatRect(), 0.0f, 0);
            // The pen moves in document units, as the line's runs do.
            EXPECT_FLOAT_EQ(pen, 4.0f + float(p.bullet->GetBoxWidth()));
            float at[2] = {plainPosition.x, plainPosition.y};
            chain.TransformPoints(at, 1);
            EXPECT_NEAR(p.bullet->GetPosition().x, at[0], 1e-3);
            EXPECT_NEAR(p.bullet->GetPosition().y, at[1], 1e-3);
            p.bullet->DrawText(target, nullptr, 0, clip);
            const float corners[3][2] = {{float(p.box.left), float(p.box.top)},
                                         {float(p.box.right), float(p.box.bottom)},
                                         {float(p.box.right), float(p.box.top)}};
            for (const auto& corner : corners) {
                const RKFloatPoint once = BulletMapped(plain, corner[0], corner[1]);
                float expected[2] = {once.x, once.y};
                chain.TransformPoints(expected, 1);
                const RKFloatPoint drawn = BulletMapped(p.drawn, corner[0], corner[1]);
                EXPECT_NEAR(drawn.x, expected[0], 1e-2);
                EXPECT_NEAR(drawn.y, expected[1], 1e-2);
            }
            // Prepared plainly again, the picture leaves the chain behind.
            pen = 4.0f;
            p.bullet->Prepare(&pen, baseline, clip, RKFloatRect(), nullptr, 0.0f, 0);
            p.bullet->DrawText(target, nullptr, 0, clip);
            const RKFloatPoint back = BulletMapped(p.drawn, float(p.box.right), float(p.box.bottom));
            const RKFloatPoint first = BulletMapped(plain, float(p.box.right), float(p.box.bottom));
            EXPECT_NEAR(back.x, first.x, 1e-3);
            EXPECT_NEAR(back.y, first.y, 1e-3);
        }
        EXPECT_EQ(picture->draws, 3);
        EXPECT_EQ(shape->draws, 3);
    }
}
