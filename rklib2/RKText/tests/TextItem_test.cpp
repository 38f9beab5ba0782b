// Text runs: text storage, attributes, the chain, measuring, breaking,
// splitting and merging, on the fixture fonts and a recording line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

namespace {

class TextItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TextTestFontFolder().empty())
            GTEST_SKIP() << "RK_TEXT_TEST_FONTS is set by ctest's font fixture";
        draw = TextTestDraw();
        sans = LoadTextTestFont(draw.Get(), TextTestFont("RKTestSans-Regular.ttf"));
        symbol = LoadTextTestFont(draw.Get(), TextTestFont("RKTestSymbol.ttf"));
    }
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> sans, symbol;
};

class ItemApp : public RKApp {
public:
    ItemApp() { RegisterThread(); }
    ~ItemApp() override { UnregisterThread(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
};

// 12 points at 96 dpi on 2048 units per em.
constexpr float kScale12 = 12.0f * 96.0f / (72.0f * 2048.0f);

} // namespace

TEST_F(TextItem, CountsTrailingSpacesAndTabs)
{
    struct Case {
        const char* text;
        bool tab;
        int32_t length, trailing, count;
    } cases[] = {
        {"ab  ", false, 2, 2, 4}, {"ab  ", true, 2, 2, 5}, {"\n\n", false, 0, 0, 0},
        {"   ", false, 0, 3, 3},  {"a b\n", false, 3, 0, 3}, {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto run = NewTextRun(sans.Get());
        run->SetText(c.text);
        run->SetTab(c.tab);
        EXPECT_EQ(run->GetLength(), c.length) << c.text;
        EXPECT_EQ(run->GetTrailingSpaceCount(), c.trailing) << c.text;
        EXPECT_EQ(run->GetCharacterCount(), c.count) << c.text;
    }
    // Before a font is set nothing is stored.
    RKInterfacePtr<RKTextItem2> bare;
    bare.Attach(new RKTextItem2);
    bare->SetText("ab");
    EXPECT_EQ(bare->GetLength(), 0);
    EXPECT_EQ(bare->GetCharacters(), nullptr);
    // The text reads back in the font's code page, not capped in length.
    auto run = NewTextRun(sans.Get());
    std::string long_text(3000, 'a');
    long_text += "\xE9";
    run->SetText(long_text.c_str());
    EXPECT_EQ(run->GetLength(), 3001);
    EXPECT_EQ(run->GetCharacters()[3000], u'\u00E9');
    EXPECT_EQ(std::string(run->GetText()), long_text);
}

TEST_F(TextItem, SymbolFontsMoveLettersIntoThePrivateArea)
{
    auto run = NewTextRun(symbol.Get());
    run->SetTextW(u"A B");
    ASSERT_EQ(run->GetLength(), 3);
    EXPECT_EQ(run->GetCharacters()[0], char16_t(0xF041));
    EXPECT_EQ(run->GetCharacters()[1], u' ');
    EXPECT_EQ(run->GetCharacters()[2], char16_t(0xF042));
    // 8-bit text goes through the symbol page; its space is U+F020.
    run->SetText("AB ");
    ASSERT_EQ(run->GetLength(), 2);
    EXPECT_EQ(run->GetCharacters()[0], char16_t(0xF041));
    EXPECT_EQ(run->GetTrailingSpaceCount(), 1);
    EXPECT_EQ(run->GetSpaceCharacter()[0], char16_t(0xF020));
    EXPECT_STREQ(run->GetText(), "AB");
    run->Measure();
    ASSERT_EQ(run->GetCharacterPositions().size(), 2u);
    EXPECT_EQ(run->GetCharacterPositions()[1], 631 + 549);
}

TEST_F(TextItem, KerningTrackingAndSpacing)
{
    ItemApp app;
    IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();
    RKInterfacePtr<IRKTextKern> kern;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true));
    kern->SetPair("Halves", 'A' | ('B' << 16), 50);

    struct Case {
        bool kerning;
        int32_t tracking;
        int32_t first, second;
    } cases[] = {{false, 100, 1200, 2300}, {true, 100, 600, 1700}, {false, 200, 2400, 4600}, {true, 200, 1200, 3400}};
    for (const Case& c : cases) {
        auto run = NewTextRun(sans.Get());
        run->SetText("AB");
        run->SetKerning(c.kerning, "Halves");
        run->SetTracking(c.tracking);
        run->Measure();
        ASSERT_EQ(run->GetCharacterPositions().size(), 2u);
        EXPECT_EQ(run->GetCharacterPositions()[0], c.first) << c.kerning << " " << c.tracking;
        EXPECT_EQ(run->GetCharacterPositions()[1], c.second);
        EXPECT_FLOAT_EQ(run->GetTextWidth(), float(c.second) * kScale12);
    }
    // Letter spacing after every character, word spacing after spaces, both
    // in font units from output pixels.
    auto run = NewTextRun(sans.Get());
    run->SetText("A A");
    run->SetLetterSpacing(1.0f);
    run->SetWordSpacing(2.0f);
    run->Measure();
    const int32_t letter = int32_t(1.0f / kScale12), word = int32_t(2.0f / kScale12);
    EXPECT_EQ(run->GetLetterSpacingUnits(), letter);
    EXPECT_EQ(run->GetCharacterPositions()[2], 1200 + 512 + 1200 + 3 * letter + word);
    EXPECT_FLOAT_EQ(run->GetWidth(), run->GetTextWidth() + run->GetSpacingTotal());
    run->ResetSpacing();
    run->Measure();
    EXPECT_EQ(run->GetCharacterPositions()[2], 1200 + 512 + 1200);
}

TEST_F(TextItem, OutlineWeightFollowsTheSize)
{
    struct Case {
        float points;
        int16_t weight;
    } cases[] = {{10.0f, 50}, {24.0f, 100}, {48.0f, 200}};
    for (const Case& c : cases) {
        auto run = NewTextRun(sans.Get(), c.points);
        const bool on = true;
        run->SetOutline(&on);
        run->SetText("A");
        run->Measure();
        ASSERT_NE(run->GetTransform(), nullptr);
        EXPECT_EQ(run->GetTransform()->GetWeight(), c.weight) << c.points;
    }
    // Bold adds its stroke weight and stays stable across updates.
    auto run = NewTextRun(sans.Get(), 24.0f);
    const bool on = true;
    run->SetOutline(&on);
    run->SetBold(&on);
    run->SetText("A");
    run->Measure();
    const int16_t weight = run->GetTransform()->GetWeight();
    EXPECT_GT(weight, 100);
    for (int i = 0; i < 3; ++i)
        run->UpdateFont(false);
    EXPECT_EQ(run->GetTransform()->GetWeight(), weight);
}

TEST_F(TextItem, SuperscriptShrinksAndRaises)
{
    auto plain = NewTextRun(sans.Get());
    plain->SetText("A");
    plain->Measure();
    auto super = NewTextRun(sans.Get());
    super->SetText("A");
    super->SetBaselineMode(2);
    super->Measure();
    EXPECT_NEAR(super->GetTextWidth(), plain->GetTextWidth() * 0.66f, 1e-4);
    EXPECT_NEAR(super->GetAscent(), plain->GetAscent() * 0.66f * 1.5f, 1e-4);
    EXPECT_NEAR(super->GetOffset().y, -super->GetAscent() * 0.5f, 1e-5);
    auto sub = NewTextRun(sans.Get());
    sub->SetText("A");
    sub->SetBaselineMode(1);
    sub->Measure();
    EXPECT_NEAR(sub->GetOffset().y, -sub->GetDescent() * 0.5f, 1e-5);
    EXPECT_GT(sub->GetOffset().y, 0.0f);
}

TEST_F(TextItem, HitTestHalves)
{
    auto run = NewTextRun(sans.Get());
    run->SetText("AaB  ");
    run->Measure();
    // Boundaries after each character: 1200, 2200, 3300 units from x = -1.
    struct Case {
        float x;
        int32_t offset;
    } cases[] = {{-0.5f, 1}, {5.0f, 2}, {18.0f, 5}, {24.0f, 6}, {26.0f, 7}, {32.0f, 10}};
    for (const Case& c : cases) {
        int32_t position = 10, offset = 0;
        float pen = 0.0f;
        EXPECT_EQ(run->HitTest(c.x, &position, &offset, &pen), static_cast<IRKTextItem2*>(run.Get())) << c.x;
        EXPECT_EQ(offset, c.offset) << c.x;
        EXPECT_EQ(position, 10 + c.offset);
    }
    int32_t position = 0, offset = 0;
    float pen = 0.0f;
    EXPECT_EQ(run->HitTest(100.0f, &position, &offset, &pen), nullptr);
    EXPECT_EQ(position, 2 * 5);
    EXPECT_FLOAT_EQ(pen, run->GetWidth());
}

TEST_F(TextItem, BreaksAndSplits)
{
    auto run = NewTextRun(sans.Get());
    run->SetText("AAA AAA");
    run->Measure();
    // 1200 units a letter at 12 points: 9.375 px; the space 4 px.
    EXPECT_EQ(run->FindBreak(5 * 9.375f, false), 4);
    EXPECT_EQ(run->FindBreak(5 * 9.375f, true), 3);
    EXPECT_EQ(run->FindBreak(1000.0f, true), 3); // at words: the last space, even when all fits
    EXPECT_EQ(run->FindBreak(1000.0f, false), 6);
    auto single = NewTextRun(sans.Get());
    single->SetText("A");
    EXPECT_EQ(single->FindBreak(0.0f, false), -1);
    auto word = NewTextRun(sans.Get());
    word->SetText("AAAA");
    EXPECT_EQ(word->FindBreak(12.0f, true), -1);
    // Force still moves one character.
    auto head = NewTextRun(sans.Get());
    EXPECT_EQ(word->SplitHead(head.Get(), 1.0f, true, true), 1);
    EXPECT_EQ(head->GetLength(), 1);
    EXPECT_EQ(word->GetLength(), 3);
    EXPECT_EQ(word->SplitHead(head.Get(), 1.0f, true, false), -1);
    EXPECT_EQ(word->GetLength(), 3);
    // At words the head takes the space with it.
    EXPECT_EQ(run->SplitHead(head.Get(), 5 * 9.375f, true, false), 4);
    EXPECT_EQ(head->GetLength(), 3);
    EXPECT_EQ(head->GetTrailingSpaceCount(), 1);
    EXPECT_EQ(run->GetLength(), 3);
}

TEST_F(TextItem, TruncateAndRemoveHead)
{
    FakeTextLine line;
    auto run = NewTextRun(sans.Get());
    run->SetText("ab cd  ");
    run->SetLine(&line);
    line.characters = 7;
    run->Truncate(3, true);
    EXPECT_EQ(run->GetLength(), 2);
    EXPECT_EQ(run->GetTrailingSpaceCount(), 1);
    EXPECT_EQ(line.characters, 3);
    run->Truncate(0, false);
    EXPECT_EQ(run->GetCharacterCount(), 0);
    EXPECT_EQ(line.characters, 0);
    run->SetLine(nullptr);

    auto rest = NewTextRun(sans.Get());
    rest->SetText("abc  ");
    rest->RemoveHead(1);
    EXPECT_EQ(std::u16string(rest->GetCharacters()), u"bc");
    rest->RemoveHead(3);
    EXPECT_EQ(rest->GetLength(), 0);
    EXPECT_EQ(rest->GetTrailingSpaceCount(), 1);
    rest->RemoveHead(5);
    EXPECT_EQ(rest->GetCharacterCount(), 0);
}

TEST_F(TextItem, MergeWithEqualAttributesOnly)
{
    auto spaces = NewTextRun(sans.Get());
    spaces->SetText("   ");
    auto run = NewTextRun(sans.Get());
    run->SetText("ab  ");
    auto letters = NewTextRun(sans.Get());
    letters->SetText("cd");
    EXPECT_FALSE(run->MergeWith(letters.Get()));
    EXPECT_TRUE(run->MergeWith(spaces.Get()));
    EXPECT_EQ(run->GetTrailingSpaceCount(), 5);
    EXPECT_EQ(run->GetLength(), 2);

    auto head = NewTextRun(sans.Get());
    head->SetText("ab");
    EXPECT_TRUE(head->MergeWith(letters.Get()));
    EXPECT_EQ(std::u16string(head->GetCharacters()), u"abcd");
    // Each attribute that differs refuses.
    auto bigger = NewTextRun(sans.Get(), 14.0f);
    bigger->SetText("x");
    EXPECT_FALSE(head->MergeWith(bigger.Get()));
    auto tracked = NewTextRun(sans.Get());
    tracked->SetText("x");
    tracked->SetTracking(150);
    EXPECT_FALSE(head->MergeWith(tracked.Get()));
    auto other = NewTextRun(symbol.Get());
    other->SetText("x");
    EXPECT_FALSE(head->MergeWith(other.Get()));
    auto underlined = NewTextRun(sans.Get());
    underlined->SetText("x");
    underlined->SetUnderline(1);
    EXPECT_FALSE(head->MergeWith(underlined.Get()));
    head->SetTab(true);
    auto plain = NewTextRun(sans.Get());
    plain->SetText("x");
    EXPECT_FALSE(head->MergeWith(plain.Get()));
    EXPECT_EQ(head->GetLength(), 4);
}

TEST_F(TextItem, CloneAndCopy)
{
    auto run = NewTextRun(sans.Get(), 18.0f);
    const bool on = true;
    run->SetItalic(&on);
    run->SetText("ab  ");
    run->SetTab(true);
    run->SetTabWidth(7.0f);
    run->SetTracking(150);
    run->SetLetterSpacing(2.0f);
    run->SetBaselineMode(1);
    RKInterfacePtr<IRKTextItem2> bare;
    bare.Attach(run->Clone(false));
    EXPECT_EQ(bare->GetLength(), 0);
    EXPECT_FALSE(bare->HasTab());
    EXPECT_EQ(bare->GetPointSize(), 18.0f);
    EXPECT_EQ(bare->GetTracking(), 150);
    EXPECT_EQ(bare->GetBaselineMode(), 1);
    EXPECT_EQ(dynamic_cast<RKTextItem2*>(bare.Get())->GetLetterSpacingUnits(), 0);
    RKInterfacePtr<IRKTextItem2> full;
    full.Attach(run->Clone(true));
    EXPECT_EQ(full->GetLength(), 2);
    EXPECT_EQ(full->GetTrailingSpaceCount(), 2);
    EXPECT_TRUE(full->HasTab());
    EXPECT_EQ(full->GetTabWidth(), 7.0f);
    RKTextItem2 copy(run.Get());
    EXPECT_EQ(copy.GetLength(), 2);
    EXPECT_EQ(copy.GetBaselineMode(), 0);
    // The run, both clones and the copy use the font.
    EXPECT_EQ(sans->GetUseCount(), 4);
}

TEST_F(TextItem, ChainInsertsUnlinksAndFreesWithoutRecursion)
{
    FakeTextLine line;
    auto a = NewTextRun(sans.Get());
    a->SetText("a");
    line.SetItems(a.Get());
    auto b = NewTextRun(sans.Get());
    b->SetText("b");
    auto c = NewTextRun(sans.Get());
    c->SetText("c");
    // c after a, then b before c: a, b, c.
    a->InsertAfter(c.Get());
    c->InsertBefore(b.Get());
    EXPECT_EQ(a->GetNextInLine(), static_cast<IRKTextItem2*>(b.Get()));
    EXPECT_EQ(b->GetPreviousInLine(), static_cast<IRKTextItem2*>(a.Get()));
    EXPECT_EQ(b->GetNextInLine(), static_cast<IRKTextItem2*>(c.Get()));
    EXPECT_EQ(c->GetPreviousInLine(), static_cast<IRKTextItem2*>(b.Get()));
    EXPECT_EQ(c->GetLine(), &line);
    EXPECT_EQ(b->GetLine(), &line);
    EXPECT_GT(line.ascent, 0.0f);
    EXPECT_EQ(line.includes, 2);
    b->Unlink();
    EXPECT_EQ(a->GetNextInLine(), static_cast<IRKTextItem2*>(c.Get()));
    EXPECT_EQ(c->GetPreviousInLine(), static_cast<IRKTextItem2*>(a.Get()));
    EXPECT_EQ(b->GetLine(), nullptr);
    EXPECT_EQ(line.contentMeasures, 1);
    // The previous run reaches across lines.
    FakeTextLine second;
    line.next = &second;
    second.previous = &line;
    auto d = NewTextRun(sans.Get());
    second.SetItems(d.Get());
    EXPECT_EQ(d->GetPrevious(), static_cast<IRKTextItem2*>(c.Get()));
    EXPECT_EQ(c->GetNext(), static_cast<IRKTextItem2*>(d.Get()));

    // A long chain held only by itself goes without deep recursion; an item
    // held elsewhere survives and ends the walk.
    RKTextItem2* first = new RKTextItem2;
    RKTextItem2* last = first;
    RKTextItem2* kept = nullptr;
    for (int i = 0; i < 200000; ++i) {
        auto* item = new RKTextItem2;
        last->InsertAfter(item);
        item->Release();
        if (i == 150000) {
            kept = item;
            kept->AddRef();
        }
        last = item;
    }
    first->Release();
    EXPECT_EQ(kept->GetPreviousInLine(), nullptr);
    EXPECT_NE(kept->GetNextInLine(), nullptr);
    kept->Release();
}

TEST_F(TextItem, NextTokenAndSpaces)
{
    auto run = NewTextRun(sans.Get());
    run->SetText("ab cd e ");
    EXPECT_EQ(run->CountSpaces(), 3);
    EXPECT_TRUE(run->HasSpaces());
    EXPECT_TRUE(run->ContainsCharacter(u'c'));
    EXPECT_FALSE(run->ContainsCharacter(u'z'));
    int32_t position = 0;
    char16_t* token = run->NextToken(&position, nullptr);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(std::u16string(token), u"ab ");
    delete[] token;
    EXPECT_EQ(position, 3);
    position = 7;
    EXPECT_EQ(run->NextToken(&position, nullptr), nullptr);
    EXPECT_EQ(position, 8);
}

TEST_F(TextItem, EmptyAndBrokenSizesMeasureNothing)
{
    struct Case {
        float points;
        int32_t dpi;
    } cases[] = {{0.0f, 96}, {std::numeric_limits<float>::quiet_NaN(), 96}, {-5.0f, 96}, {12.0f, 0}, {1e30f, 96}};
    for (const Case& c : cases) {
        auto run = NewTextRun(sans.Get(), c.points, c.dpi);
        run->SetText("AB A");
        run->SetLetterSpacing(3.0f);
        run->Measure();
        EXPECT_TRUE(std::isfinite(run->GetWidth())) << c.points;
        EXPECT_EQ(run->FindBreak(10.0f, false) >= -1, true);
        int32_t position = 0, offset = 0;
        float pen = 0.0f;
        run->HitTest(1.0f, &position, &offset, &pen);
    }
    // A font that failed to load has no units per em: nothing is measured.
    RKInterfacePtr<RKTextFont> damaged;
    damaged.Attach(new RKTextFont(draw.Get()));
    const int16_t option = 2;
    damaged->LoadFromFile(TextTestFont("RKTestDamaged.ttf").c_str(), &option);
    auto run = NewTextRun(damaged.Get());
    run->SetText("AB");
    run->Measure();
    EXPECT_EQ(run->GetWidth(), 0.0f);
    EXPECT_EQ(run->FindBreak(1.0f, false), -1);
}

TEST_F(TextItem, ClassTableMakesRuns)
{
    const RKClassTableEntry* table = RKTextModule::GetClassTable();
    ASSERT_TRUE(IsEqualGUID(*table[3].classId, CLSID_RKTextItem2));
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(table[3].creator(nullptr));
    ASSERT_TRUE(made);
    RKInterfacePtr<IRKTextItem2> item;
    EXPECT_TRUE(made.QueryInto(IID_IRKTextItem2, item));
}

// In a real document: what a run marks dirty on its line, nothing while the
// document is locked, and the document's reference point under the mask.
TEST_F(TextItem, DirtySpansInADocument)
{
    // The document is made with a font manager.
    RKInterfacePtr<RKTextFontMan> fonts;
    fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
    const RKClassTableEntry* table = RKTextModule::GetClassTable();
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(table[1].creator(static_cast<IRKUnknown*>(static_cast<IRKTextFontMan*>(fonts.Get()))));
    RKInterfacePtr<IRKPaginatedText> document;
    ASSERT_TRUE(made.QueryInto(IID_IRKPaginatedText, document));
    RKInterfacePtr<IRKTextParagraphItem> paragraph;
    paragraph.Attach(document->CreateParagraph());
    document->SetFirstParagraph(paragraph.Get());
    RKInterfacePtr<IRKLineItem2> line;
    line.Attach(document->CreateLine());
    paragraph->SetLines(line.Get());
    auto a = NewTextRun(sans.Get());
    a->SetText("AB ");
    auto b = NewTextRun(sans.Get());
    b->SetText("AAA");
    line->SetItems(a.Get());
    a->InsertAfter(b.Get());
    auto* dirty = dynamic_cast<RKInvalidRect*>(line.Get());
    ASSERT_NE(dirty, nullptr);
    ASSERT_EQ(b->GetLine(), line.Get());
    ASSERT_NE(line->GetParagraph(), nullptr);
    ASSERT_EQ(line->GetParagraph()->GetDocument(), document.Get());
    ASSERT_FALSE(document->IsUpdateLocked());
    dirty->ClearDirty();
    b->InvalidateFrom(1);
    RKFloatRect rect;
    ASSERT_TRUE(dirty->GetDirtyRect(rect));
    EXPECT_NEAR(rect.left, a->GetWidth() + 1200 * kScale12, 1e-3);
    EXPECT_NEAR(rect.right, a->GetWidth() + b->GetWidth(), 1e-3);
    dirty->ClearDirty();
    b->SetDocumentFlag(true);
    EXPECT_TRUE(b->GetDocumentFlag());
    b->InvalidateFrom(0);
    EXPECT_FALSE(dirty->GetDirtyRect(rect));
    b->SetDocumentFlag(false);
    // The mask sits at the reference point plus the pen position.
    document->SetReferencePoint(RKFloatPoint(100.0f, 50.0f));
    float pen = 0.0f;
    a->Prepare(&pen, 20.0f, RKRect(0, 0, 1000, 1000), RKFloatRect(), nullptr, 0.0f, 0);
    const RKPoint at = a->GetMaskOrigin();
    EXPECT_EQ(at.x, 100 - 1);
    EXPECT_LT(at.y, 70);
    EXPECT_GT(at.y, 40);
    line->SetItems(nullptr);
    paragraph->SetLines(nullptr);
    document->SetFirstParagraph(nullptr);
}
