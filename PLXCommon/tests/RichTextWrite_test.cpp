// The RTF writer's exact text and the plain-text export, on documents made
// through the editing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKUtil2/RKString.h"

namespace {

using Style = RKRichText::TextStyle;

struct WrittenDoc {
    WrittenDoc()
    {
        engine.Attach(new RKPaginatedText(nullptr));
        text.SetTextEngine(engine.Get());
        text.GetDefaultStyleRecord()->fontName = "Arial";
        Sel().SetAnchor(0);
    }
    RKRichTextSelection Sel() { return RKRichTextSelection(engine.Get()); }
    void Type(const std::u16string& t) { text.ReplaceSelection(t.data(), int32_t(t.size())); }
    void Apply(const Style& s, int32_t from, int32_t to)
    {
        Sel().SetAnchor(from);
        Sel().ExtendSelection(to);
        text.ApplyCharacterStyle(s, false);
    }
    std::string Rtf()
    {
        RKString out;
        EXPECT_EQ(text.WriteRTF(out, false, false, false), 1);
        return out.GetText();
    }
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
};

const std::string kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl\\red0\\green0\\blue0;}\\deftab450";
const std::string kPara = "\\pard\\ql\\sl240\\slmult1\\sb0\\sa0\\li0\\ri0\\fi0 ";
const std::string kChar = "\\plain\\f0\\fs24\\quelospace100 ";

TEST(RichTextWrite, OneParagraphInTheDefaultStyle)
{
    WrittenDoc d;
    d.Type(u"Hello");
    EXPECT_EQ(d.Rtf(), kHead + kPara + kChar + "Hello" + kChar + "\\par}");
    // Without an engine nothing is written.
    RKRichText bare;
    RKString out("kept");
    EXPECT_EQ(bare.WriteRTF(out, false, false, false), 0);
    EXPECT_EQ(out, "kept");
}

TEST(RichTextWrite, CharactersColoursAndFonts)
{
    WrittenDoc d;
    d.Type(u"a\u00E9\u20AC{\\}b");
    Style red, back, clear;
    red.SetColour(0x0000FF);
    d.Apply(red, 0, 1);
    back.SetBackground(0x00FF00, 0);
    d.Apply(back, 2, 3);
    clear.SetBackground(0x00FF00, 255);
    d.Apply(clear, 4, 5);
    const std::string rtf = d.Rtf();
    EXPECT_NE(rtf.find("{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\cf1\\f0\\fs24\\quelospace100 a"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cb2\\f0"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("bgtransp"), std::string::npos); // transparency 0 writes none
    EXPECT_NE(rtf.find("\\'e9"), std::string::npos);
    EXPECT_NE(rtf.find("\\u8364?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\{\\\\\\}b"), std::string::npos) << rtf;

    // Under a code page where byte E9 is another letter, é goes as \u.
    d.text.SetCodePage(1251);
    EXPECT_NE(d.Rtf().find("\\u233?"), std::string::npos);

    // Three fonts: listed newest first.
    WrittenDoc f;
    f.Type(u"xyz");
    Style one, two;
    one.SetFont(nullptr, "");
    one.fontName = "Courier New";
    one.setMask |= Style::kFont;
    two.fontName = "Symbol";
    two.setMask |= Style::kFont;
    f.Apply(one, 0, 1);
    f.Apply(two, 2, 3);
    const std::string fonts = f.Rtf();
    // Newest style first: the last font set is entry 0.
    EXPECT_NE(fonts.find("{\\fonttbl{\\f2 Arial;}{\\f1 Courier New;}{\\f0 Symbol;}}"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("\\f1\\fs24\\quelospace100 x"), std::string::npos) << fonts;
}

TEST(RichTextWrite, APageBreakReadFromRtfIsWrittenBack)
{
    // The mark's run joins the text before it when their styles are equal;
    // the joined run still ends with a page break.
    WrittenDoc d;
    ASSERT_GT(d.text.LoadRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\page Two\\par Three\\par}", false), 0);
    const std::string rtf = d.Rtf();
    EXPECT_NE(rtf.find("One\\page"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Two\\par"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("Two\\page"), std::string::npos) << rtf;
}

TEST(RichTextWrite, ParagraphsPageBreaksBulletsAndSelections)
{
    WrittenDoc d;
    d.Type(u"one\ntwo");
    d.text.GetFirstRun()->pageBreak = 1;
    RKRichText::BulletInfo picture;
    picture.SetKind(RKRichText::BulletInfo::kPicture);
    picture.SetText("C:\\pics\\dot.bmp");
    Style bullet;
    bullet.SetBullet(true, d.text.AddBullet(picture));
    d.Sel().SetAnchor(4);
    d.text.ApplyParagraphStyle(bullet, true);
    const std::string rtf = d.Rtf();
    EXPECT_NE(rtf.find("one\\page"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\sp{\\sn pibName}{\\sv C:\\'5cpics\\'5cdot.bmp}}"), std::string::npos) << rtf;

    // A selection inside a run: only the selected characters; no \par before the end.
    d.Sel().SetAnchor(4);
    d.Sel().ExtendSelection(7);
    RKString part;
    d.text.WriteSelectionRTF(part, false, false, false, Style::kAllAttributes);
    const std::string p = part.GetText();
    EXPECT_NE(p.find(" e\\page"), std::string::npos) << p;
    EXPECT_EQ(p.find("one"), std::string::npos);
    EXPECT_EQ(p.substr(p.size() - 5), "\\par}");

    RKString plain;
    d.text.GetPlainText(plain);
    EXPECT_EQ(plain, "one\ntwo\n");
    d.Sel().SetAnchor(2);
    d.Sel().ExtendSelection(9);
    std::u16string selected;
    d.text.GetSelectedPlainText(selected);
    EXPECT_EQ(selected, std::u16string(u"ne\nt"));
}

} // namespace

namespace {

// unrtf's and pandoc's reading of RTF that we wrote.
std::pair<std::string, std::string> ReadByOthers(const std::string& rtf)
{
    const char* oracle = std::getenv("RK_RTF_ORACLE");
    std::string path = testing::TempDir() + "rk-writer-oracle.rtf";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(rtf.data(), 1, rtf.size(), f);
    std::fclose(f);
    std::string command = std::string(oracle) + " " + path;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    if (p)
        pclose(p);
    std::pair<std::string, std::string> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("unrtf ", 0) == 0)
            result.first = line.substr(6);
        else if (line.rfind("pandoc ", 0) == 0)
            result.second = line.substr(7);
    }
    return result;
}

TEST(RichTextWrite, UnrtfAndPandocReadWhatWeWrite)
{
    if (!std::getenv("RK_RTF_ORACLE"))
        GTEST_SKIP() << "RK_RTF_ORACLE is not set (run through CTest)";
    WrittenDoc d;
    d.Type(u"Plain bold and italic\nSecond {para} \u00E9 \u20AC\n\nlast");
    Style bold, italic;
    bold.SetBold(true);
    d.Apply(bold, 12, 21); // "bold "
    italic.SetItalic(true);
    d.Apply(italic, 30, 41); // "italic"
    std::u16string plain;
    d.text.GetPlainText(plain);
    const auto [unrtf, pandoc] = ReadByOthers(d.Rtf());
    // Known differences: unrtf shows a \u character as its replacement '?',
    // and an empty paragraph as an empty line; pandoc leaves empty paragraphs out.
    std::string expected;
    for (char16_t c : plain.substr(0, plain.size() - 1))
        expected += c == u'\n' ? "|" : c == u'\u20AC' ? "?" : c == u'\u00E9' ? "\xC3\xA9" : std::string(1, char(c));
    const std::string& got = unrtf;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pandoc, "Plain **bold **and *italic*|Second {para} \xC3\xA9 \xE2\x82\xAC|last");
}

} // namespace
