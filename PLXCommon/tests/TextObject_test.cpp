// The text object's pieces that stand alone: its stored properties at each
// gate (writer-made records), the border inset, external text's line breaks,
// the field's character filter, pasted text and the justification names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKPaginatedText.h"

namespace TextObjectTest {

using Properties = PLXText::PLXTextProperties;

// A properties record written by the writer (its text block given) and read back.
void ReadProperties(uint32_t version, const std::string& textFields, Properties& p)
{
    // Older records keep the text part in the properties' own block.
    std::string fields = textFields;
    if (version < PLXText::kListVersion)
        for (size_t at = 0; (at = fields.find("        ", at)) != std::string::npos; at += 6)
            fields.erase(at, 2);
    const std::string head = version < PLXText::kListVersion ? "" : "      text\n";
    PLXWrittenFolder f(version, "  textproperties\n    properties\n" + head + fields);
    uint8_t key[8] = {};
    f.File().OpenFolder(key, 8, false, false, true);
    p.Read(f.File());
    f.File().CloseFolder();
}

TEST(TextObject, ANewRecordAndADefaultStoredRecordHoldTheSameDefaults)
{
    Properties fresh;
    EXPECT_EQ(fresh.inputFlags, 0xBEu);
    EXPECT_EQ(fresh.answerIndex, -1);
    EXPECT_EQ(fresh.showMode, -1);
    EXPECT_EQ(fresh.drawingMode, 2);
    EXPECT_EQ(fresh.layoutOption2, 1);
    uint32_t c = 0;
    EXPECT_TRUE(fresh.linkStyles[0].GetColour(c));
    EXPECT_EQ(c, 0x6464C8u);
    EXPECT_TRUE(fresh.linkStyles[1].GetColour(c));
    EXPECT_EQ(c, 0x64C864u);
    EXPECT_FALSE(fresh.linkStyles[2].GetColour(c));
    EXPECT_TRUE(fresh.linkStyles[3].GetColour(c));
    EXPECT_EQ(c, 0xC86464u);
    EXPECT_TRUE(fresh.narrationStyle.GetColour(c));
    EXPECT_EQ(c, 0x6464FFu);
    uint32_t back = 0;
    int32_t transparency = 255;
    EXPECT_TRUE(fresh.listStyle.GetBackground(back, transparency));
    EXPECT_EQ(back, 0xFF0000u);
    EXPECT_EQ(transparency, 0);

    Properties stored;
    ReadProperties(0x05000110, "", stored);
    EXPECT_EQ(stored.inputFlags, 0xBEu);
    EXPECT_EQ(stored.showMode, -1);
    EXPECT_EQ(stored.hideMode, -1);
    EXPECT_EQ(stored.margins[0], 4);
    EXPECT_EQ(stored.margins[3], 4);
    EXPECT_EQ(stored.drawingMode, 2);
    EXPECT_EQ(stored.answerIndex, -1);
    EXPECT_EQ(stored.arrayIndex, -1);
    EXPECT_TRUE(stored.variableName.IsEmpty());
    EXPECT_TRUE(stored.links.empty());
}

TEST(TextObject, StoredFieldsAtTheirGates)
{
    {
        SCOPED_TRACE("input field, links, cues, modes");
        Properties p;
        ReadProperties(0x05000110,
                       "        inputflags 0x95\n        variable \"answer\"\n        maxlength 6\n"
                       "        cue 4 1000\n        cue 9 2500\n        link 3\n        link 7\n"
                       "        showmode 2\n        hidemode 7\n        arrayindex 2\n        answerindex 1\n"
                       "        margins 1 2 3 5\n        keyboardline 1\n",
                       p);
        EXPECT_EQ(p.inputFlags, 0x95u);
        EXPECT_STREQ(p.variableName.GetText(), "answer");
        EXPECT_EQ(p.maxLength, 6);
        ASSERT_EQ(p.cueIds.size(), size_t(2));
        EXPECT_EQ(p.cueIds[1], 9);
        EXPECT_EQ(p.cueTimes[0], 1000);
        ASSERT_EQ(p.links.size(), size_t(2));
        EXPECT_EQ(p.links[0]->id, 3);
        EXPECT_EQ(p.links[1]->id, 7);
        EXPECT_EQ(p.showMode, 2);
        EXPECT_EQ(p.hideMode, -1); // outside -1 .. 3
        EXPECT_EQ(p.arrayIndex, 2);
        EXPECT_EQ(p.answerIndex, 1);
        EXPECT_EQ(p.margins[1], 2);
        EXPECT_EQ(p.margins[3], 5);
        EXPECT_EQ(p.keyboardLineMode, 1);
        // A copy is deep: its links are its own.
        std::unique_ptr<PLXObjectProperties> copy(p.Clone());
        auto* c = dynamic_cast<Properties*>(copy.get());
        ASSERT_TRUE(c);
        ASSERT_EQ(c->links.size(), size_t(2));
        EXPECT_NE(c->links[0].get(), p.links[0].get());
        EXPECT_EQ(c->links[1]->id, 7);
    }
    {
        SCOPED_TRACE("no input flag: no variable, no length");
        Properties p;
        ReadProperties(0x05000110, "        inputflags 0x0\n        variable \"x\"\n", p);
        EXPECT_TRUE(p.variableName.IsEmpty());
    }
    {
        SCOPED_TRACE("a record ending after the drawing mode");
        Properties p;
        ReadProperties(0x05000110, "        drawingmode 1\n        end drawingmode\n", p);
        EXPECT_EQ(p.drawingMode, 1);
        EXPECT_EQ(p.layoutOption2, 0);
        EXPECT_EQ(p.reservedByte3, 1);
        EXPECT_EQ(p.answerIndex, -1);
    }
    {
        SCOPED_TRACE("a picture count beyond the entries stored");
        Properties p;
        ReadProperties(0x05000110,
                       "        picturecount 2000000000\n        picture \"dot\" \"dot.bmp\"\n"
                       "        drawingmode 3\n",
                       p);
        ASSERT_EQ(p.pictures.size(), size_t(1));
        EXPECT_STREQ(p.pictures[0].name.GetText(), "dot");
        EXPECT_STREQ(p.pictures[0].resource.GetName().GetText(), "dot.bmp");
        EXPECT_EQ(p.drawingMode, 3); // the fields after the entries are kept
    }
    {
        SCOPED_TRACE("before the list fields");
        Properties p;
        ReadProperties(0x05000030, "        drawingmode 3\n", p);
        EXPECT_EQ(p.drawingMode, 3);
        EXPECT_EQ(p.margins[0], 4);
        EXPECT_EQ(p.arrayIndex, -1);
    }
}

TEST(TextObject, BorderInsetWorkedValues)
{
    // (40 - 3) / 2 * 50 / 100 + 3 = 12, clamped to 3 .. 20.
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kPlain, -50, 0, 60, 40).x, 12);
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kPlain, -100, 0, 400, 400).x, 20);
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kPlain, -1, 0, 10, 10).x, 3);
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kNone, 5, 0, 60, 40).x, 0);
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kMask, 5, 0, 60, 40).x, 0);
    // A corner radius of 10 adds 10 - 7 on each side.
    EXPECT_EQ(PLXText::BorderInset(PLXBorderAppearance::kPlain, 2, 10, 60, 40).x, 5);
    // An ellipse on 61 x 41: radii 31 and 21.
    const RKPoint e = PLXText::BorderInset(PLXBorderAppearance::kEllipse, 1, 0, 61, 41);
    EXPECT_EQ(e.x, 1 + 31 - 31 * 707 / 1000);
    EXPECT_EQ(e.y, 1 + 21 - 21 * 707 / 1000);
}

TEST(TextObject, ExternalTextLineBreaks)
{
    const std::string in = "a\r\nb\n\rc\rd\n\ne";
    const RKString out = PLXText::NormalizeLineBreaks(in.data(), in.size());
    EXPECT_STREQ(out.GetText(), "a\nb\nc\nd\n\ne");
}

TEST(TextObject, TheFieldsCharacterFilter)
{
    struct Case {
        uint32_t flags;
        const char* typed;
        const char* kept;
    } cases[] = {
        {0x1 | 0x4, "12.5", "12.5"}, {0x1 | 0x4, "1.2.3", "1.23"},    {0x1 | 0x4, "a1", "1"},
        {0x1 | 0x2, "aB1.", "aB"},   {0x1 | 0x8, "a1.-", ".-"},       {0x1 | 0x4 | 0x8, "1.2.3", "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string kept;
        for (const char* p = c.typed; *p; ++p)
            if (PLXText::Accepts(c.flags, *p, kept.find('.') != std::string::npos))
                kept.push_back(*p);
        EXPECT_EQ(kept, c.kept);
    }
    EXPECT_EQ(PLXText::Fold(0x100, 'a'), 'A');
    EXPECT_EQ(PLXText::Fold(0x200, 'A'), 'a');
    EXPECT_EQ(PLXText::Fold(0x300, 'a'), 'A');
    EXPECT_EQ(PLXText::Fold(0, 'a'), 'a');
}

TEST(TextObject, PastedText)
{
    // The decimal-point rule is the typist's only.
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0x4, "1.2.3"), "123");
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0x4 | 0x8, "1.2.3"), "1.2.3");
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0xE, "a\r\nb"), "ab");
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0xE | 0x40, "a\r\nb"), "a\nb");
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0x2 | 0x100, "ab1c"), "ABC");
    EXPECT_EQ(PLXText::FilterPaste(0x1 | 0xE, ""), "");
}

TEST(TextObject, JustificationNames)
{
    const char* names[] = {"Left", "Right", "Centre", "Aspect", "Density", "Full"};
    for (int32_t v = 0; v <= 5; ++v) {
        RKString name;
        PLXText::JustificationName(v, name);
        EXPECT_STREQ(name.GetText(), names[v]);
        EXPECT_EQ(PLXText::ParseJustification(names[v]), v);
    }
    RKString none("x");
    PLXText::JustificationName(6, none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(PLXText::ParseJustification("CENTRE"), 2);
    EXPECT_EQ(PLXText::ParseJustification("center"), 0);
    EXPECT_EQ(PLXText::ParseJustification(nullptr), 0);
}

} // namespace TextObjectTest

namespace TextObjectTest {

// The engine's paragraphs as the texts of their items.
std::vector<std::string> EngineTexts(IRKPaginatedText* engine)
{
    std::vector<std::string> out;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext()) {
        std::string line;
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine())
            for (IRKTextItem2* item = l->GetFirstItem(); item; item = item->GetNextInLine())
                line += std::string(item->GetText()) + "|";
        out.push_back(line);
    }
    return out;
}

TEST(TextObject, TypingRebuildsOnlyItsParagraphAndEndsAsAFullBuildWould)
{
    RKInterfacePtr<RKPaginatedText> engine;
    engine.Attach(new RKPaginatedText(nullptr));
    RKRichText text;
    text.SetTextEngine(engine.Get());
    const char* start = "one two\nthree four\nfive\n";
    text.SetCaret(0);
    text.InsertText(start, int32_t(std::strlen(start)));
    ASSERT_EQ(EngineTexts(engine.Get()).size(), size_t(4)) << text.GetTextLength();
    IRKTextParagraphItem* first = engine->GetFirstParagraph();
    IRKTextParagraphItem* third = first->GetNext()->GetNext();
    // Into "three four": after "three".
    text.SetCaret(2 * 13);
    text.InsertText("x y", 3);
    EXPECT_EQ(engine->GetFirstParagraph(), first);
    EXPECT_EQ(engine->GetFirstParagraph()->GetNext()->GetNext(), third);
    const std::vector<std::string> typed = EngineTexts(engine.Get());
    ASSERT_EQ(typed.size(), size_t(4));
    EXPECT_EQ(typed[1], "threex|y|four|");
    text.InvalidateLayout();
    text.RebuildLayout();
    EXPECT_EQ(EngineTexts(engine.Get()), typed);
    // A new paragraph mark makes the engine's paragraphs again.
    text.SetCaret(2 * 2);
    text.InsertText("\n", 1);
    EXPECT_EQ(EngineTexts(engine.Get()).size(), size_t(5));
}

} // namespace TextObjectTest
