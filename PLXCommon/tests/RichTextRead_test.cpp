// The RTF reader: control words, code pages, spacing conversion, tables,
// bullets and pictures, what the writer writes read back, and RTF made by
// pandoc read to the text and emphasis pandoc and unrtf read from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKUtil2/RKString.h"

namespace {

using Style = RKRichText::TextStyle;
using TextRun = RKRichText::Run;

struct ReadDoc {
    ReadDoc()
    {
        engine.Attach(new RKPaginatedText(nullptr));
        text.SetTextEngine(engine.Get());
        text.GetDefaultStyleRecord()->fontName = "Arial";
    }
    int32_t Load(const std::string& rtf, bool convert = false) { return text.LoadRTF(rtf.c_str(), convert); }
    std::u16string Plain()
    {
        std::u16string out;
        text.GetPlainText(out);
        return out;
    }
    // The run holding character index k.
    TextRun* RunAt(int32_t k)
    {
        int32_t chars = 0;
        for (TextRun* r = text.GetFirstRun(); r; r = r->next) {
            if (k < chars + r->length)
                return r;
            chars += r->length;
        }
        return nullptr;
    }
    // "text" with bold as **..** and italic as *..*, paragraphs joined by '|'.
    std::string Emphasis()
    {
        std::string out;
        for (TextRun* r = text.GetFirstRun(); r; r = r->next) {
            bool b = false, i = false;
            r->style->GetBold(b);
            r->style->GetItalic(i);
            std::string piece;
            for (int32_t k = 0; k < r->length; ++k) {
                const char16_t c = r->text[k];
                if (c == u'\n')
                    piece += '|';
                else if (c < 0x80)
                    piece += char(c);
                else
                    piece += '?';
            }
            std::string lead, trail;
            while (!piece.empty() && piece.back() == '|') {
                trail += '|';
                piece.pop_back();
            }
            if (!piece.empty())
                out += (b ? "**" : "") + std::string(i ? "*" : "") + piece + (i ? "*" : "") + (b ? "**" : "");
            out += trail;
        }
        while (!out.empty() && out.back() == '|')
            out.pop_back();
        return out;
    }
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
};

TEST(RichTextRead, WordsCharactersAndCodePages)
{
    ReadDoc d;
    EXPECT_EQ(d.Load("not rtf"), 0);
    EXPECT_EQ(d.Load(""), 0);
    ASSERT_EQ(d.Load("{\\rtf1 a\\u-3913?b\\u8364?c\\u8364\\'80d\\'e9\\line e\\-f}"), 1);
    EXPECT_EQ(d.Plain(), std::u16string(u"a\uF0B7b\u20ACc\u20ACd\u00E9ef\n"));

    ReadDoc cyr;
    // The character set stays for the entries after it; 1251's E9 is й,
    // given as its composite form.
    cyr.Load("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Arial;}{\\f2 Arial;}}"
             "\\f1\\'e9\\f0\\'e9\\'f9\\f2\\'f9}");
    EXPECT_EQ(cyr.Plain(), std::u16string(u"\u00E9\u0438\u0306\u0449\u00F9\n"));

    // Bold by parameter and by the apply mask.
    ReadDoc b;
    b.Load("{\\rtf1 {\\b x}{\\b1 y}{\\b0 z}}");
    bool on = false;
    EXPECT_TRUE(b.RunAt(0)->style->GetBold(on) && on);
    EXPECT_TRUE(b.RunAt(1)->style->GetBold(on) && on);
    b.RunAt(2)->style->GetBold(on);
    EXPECT_FALSE(on);
    ReadDoc masked;
    masked.text.InsertRTF("{\\rtf1 {\\b x}}", false, false, Style::kAllAttributes & ~Style::kBold);
    masked.RunAt(0)->style->GetBold(on);
    EXPECT_FALSE(on);

    // One word and a closing par before the final mark: no extra paragraph.
    ReadDoc one;
    one.Load("{\\rtf1 word\\par}");
    EXPECT_EQ(one.Plain(), std::u16string(u"word\n"));

    // lang chooses the code page of later 8-bit text.
    ReadDoc lang;
    lang.Load("{\\rtf1\\lang1049 \\'e9}");
    EXPECT_EQ(lang.Plain(), std::u16string(u"\u0439\n"));
    EXPECT_EQ(lang.text.GetCodePage(), 1251u);
}

TEST(RichTextRead, ParagraphWordsAndSpacing)
{
    ReadDoc d;
    d.Load("{\\rtf1\\pard\\qc\\li1440\\fi-720\\sb120\\tqr\\tx2880\\sl-360 x\\par}", true);
    const Style* s = d.RunAt(0)->style;
    int32_t v = 0;
    bool multiple = true;
    EXPECT_TRUE(s->GetAlignment(v));
    EXPECT_EQ(v, 2);
    s->GetLeftIndent(v);
    EXPECT_EQ(v, 96);
    s->GetFirstIndent(v);
    EXPECT_EQ(v, -48);
    s->GetSpaceBefore(v);
    EXPECT_EQ(v, 120);
    s->GetLineSpacing(v, multiple);
    EXPECT_EQ(v, -480);
    EXPECT_FALSE(multiple);
    RKRichText::TabList tabs;
    s->GetTabs(tabs);
    ASSERT_EQ(tabs.GetCount(), 1);
    EXPECT_EQ(tabs.GetAt(0).kind, 1);
    EXPECT_EQ(tabs.GetAt(0).position, 192);

    ReadDoc m;
    m.Load("{\\rtf1\\fs24\\sl360 x}", true);
    m.RunAt(0)->style->GetLineSpacing(v, multiple);
    EXPECT_EQ(v, 300);
    ReadDoc plain;
    plain.Load("{\\rtf1\\fs24\\sl360 x}", false);
    plain.RunAt(0)->style->GetLineSpacing(v, multiple);
    EXPECT_EQ(v, 360);
}

TEST(RichTextRead, TablesStylesheetBulletsAndPictures)
{
    ReadDoc d;
    d.Load("{\\rtf1{\\fonttbl{\\f0 Symbol;}}{\\colortbl;\\red255\\green0\\blue0;}"
           "{\\stylesheet{\\s1\\i Heading;}{\\s2\\i Heading;}{\\s3\\sbasedon1\\b Sub;}}"
           "\\pard\\s1{\\*\\pn\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\'B7}} {\\cf1 red}b"
           "\\par{\\b {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pibName}"
           "{\\sv C:\\'5cdot.bmp}}{\\sp{\\sn fIsBullet}{\\sv 1}}}}}\\tab after}plain\\par}");
    EXPECT_EQ(d.Plain(), std::u16string(u"redb\nafterplain\n"));
    // The stylesheet: Heading once (the equal second entry maps to it), Sub based on it.
    ASSERT_EQ(d.text.GetNamedStyleCount(), 3);
    const Style* heading = d.text.GetNamedStyle(1);
    EXPECT_EQ(heading->GetName(), "Heading");
    EXPECT_EQ(heading->fontName.IsEmpty() ? RKString("Times New Roman") : heading->fontName, "Times New Roman");
    EXPECT_EQ(d.text.GetNamedStyle(2)->GetBasedOn(), heading);
    uint32_t c = 0;
    EXPECT_TRUE(d.RunAt(0)->style->GetColour(c));
    EXPECT_EQ(c, 0x0000FFu);
    bool on = false;
    const RKRichText::BulletInfo* bullet = nullptr;
    EXPECT_TRUE(d.RunAt(3)->style->GetBullet(on) && on);
    d.RunAt(3)->style->GetBulletInfo(bullet);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetText(), "\xB7");
    EXPECT_EQ(bullet->GetIndent(), 24);
    // The picture bullet in a bold group: the tab after it swallowed, and
    // the formatting after the group plain again.
    TextRun* after = d.RunAt(5);
    after->style->GetBulletInfo(bullet);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetKind(), RKRichText::BulletInfo::kPicture);
    EXPECT_EQ(bullet->GetText(), "C:\\dot.bmp");
    EXPECT_TRUE(after->style->GetBold(on) && on);
    d.RunAt(10)->style->GetBold(on);
    EXPECT_FALSE(on);
}

TEST(RichTextRead, DamagedInputKeepsWhatWasRead)
{
    for (const char* rtf : {"{\\rtf1 abc", "{\\rtf1 a}}}}}b", "{\\rtf1 x\\", "{\\rtf1 x\\'e", "{\\rtf1 x\\fs999999999999999 y}",
                            "{\\rtf1 {\\s2000000000 z}\\cs-5 q}", "{\\rtf1{\\fonttbl{\\f0 A", "{\\rtf1{\\*\\pn"}) {
        SCOPED_TRACE(rtf);
        ReadDoc d;
        d.Load(rtf);
        const std::u16string plain = d.Plain();
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain.back(), u'\n');
    }
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < 5000; ++i)
        deep += "{\\b ";
    deep += "deep";
    ReadDoc d;
    d.Load(deep);
    EXPECT_EQ(d.Plain(), std::u16string(u"deep\n"));
}

std::string Dump(const Style& s)
{
    char line[512];
    char* out = line;
    s.Dump(out, line + sizeof line);
    return line + 10;
}

TEST(RichTextRead, WhatTheWriterWritesReadsBack)
{
    ReadDoc a;
    a.Load("{\\rtf1{\\colortbl;\\red0\\green128\\blue255;}\\pard\\qc plain {\\b bold} {\\i\\cf1 blue \\'e9}\\par"
           "\\pard\\li720 {\\ul under}{\\shad1\\shadoffx2 shadow}\\par}");
    RKString rtf;
    ASSERT_EQ(a.text.WriteRTF(rtf, false, false, false), 1);
    ReadDoc b;
    ASSERT_EQ(b.Load(rtf.GetText()), 1);
    EXPECT_EQ(b.Plain(), a.Plain());
    EXPECT_EQ(b.Emphasis(), a.Emphasis());
    // Written again and read again: the same runs and styles exactly.
    RKString again;
    ASSERT_EQ(b.text.WriteRTF(again, false, false, false), 1);
    ReadDoc c;
    ASSERT_EQ(c.Load(again.GetText()), 1);
    TextRun* ra = b.text.GetFirstRun();
    TextRun* rb = c.text.GetFirstRun();
    for (; ra && rb; ra = ra->next, rb = rb->next) {
        EXPECT_EQ(std::u16string(ra->text, size_t(ra->length)), std::u16string(rb->text, size_t(rb->length)));
        EXPECT_TRUE(ra->style->CharEquals(*rb->style)) << Dump(*ra->style) << Dump(*rb->style);
        EXPECT_TRUE(ra->style->ParaEquals(*rb->style));
    }
    RKString third;
    c.text.WriteRTF(third, false, false, false);
    EXPECT_STREQ(third.GetText(), again.GetText());
    uint32_t colour = 0;
    b.RunAt(int32_t(a.Plain().find(u"blue")))->style->GetColour(colour);
    EXPECT_EQ(colour, 0xFF8000u);
    EXPECT_EQ(ra, nullptr);
    EXPECT_EQ(rb, nullptr);
}

TEST(RichTextRead, PandocFilesReadAsPandocAndUnrtfReadThem)
{
    const char* folder = std::getenv("RK_RTF_CORPUS");
    if (!folder)
        GTEST_SKIP() << "RK_RTF_CORPUS is not set (run through CTest)";
    // Known differences: "line" is a line break to them and nothing here;
    // unrtf shows curly quotes as straight ones; pandoc's own reader loses
    // the characters after a \u word of its own writing; unrtf prints a
    // numbered list's numbers as lines of their own, where here numbering is
    // the paragraph's; table cells and rows are no breaks here.
    struct Difference {
        const char* file;
        const char* theirs;
        const char* ours;
    } const known[] = {
        {"lines.rtf", "First line|second", "First linesecond"},
        {"characters.rtf", "\"quoted\"", "?quoted?"},
        {"lo-lists.rtf", "|1.|One|2.|Two", "|One|Two"},
        {"lo-table.rtf", "North South|East West|After", "NorthSouthEastWestAfter"},
    };
    // pandoc's tables are no paragraphs.
    const char* const noPandoc[] = {"characters.rtf", "lo-table.rtf"};
    std::ifstream list(std::string(folder) + "/expected.txt");
    ASSERT_TRUE(list.good());
    std::string line;
    int files = 0;
    while (std::getline(list, line)) {
        std::istringstream f(line);
        std::string name, unrtf, pandoc, codes;
        std::getline(f, name, '\t');
        std::getline(f, unrtf, '\t');
        std::getline(f, pandoc, '\t');
        std::getline(f, codes, '\t');
        for (const Difference& k : known)
            if (name == k.file) {
                for (std::string* s : {&unrtf, &pandoc}) {
                    const size_t at = s->find(k.theirs);
                    if (at == std::string::npos)
                        continue;
                    s->replace(at, std::strlen(k.theirs), k.ours);
                    const size_t fewer = std::strlen(k.theirs) - std::strlen(k.ours);
                    if (s == &pandoc && fewer > 0 && at + fewer <= codes.size())
                        codes.erase(at, fewer);
                }
            }
        std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ReadDoc d;
        SCOPED_TRACE(name);
        ASSERT_EQ(d.Load(bytes.str()), 1);
        std::string plain, ourCodes;
        for (TextRun* r = d.text.GetFirstRun(); r; r = r->next) {
            bool b = false, i = false;
            r->style->GetBold(b);
            r->style->GetItalic(i);
            for (int32_t k = 0; k < r->length; ++k) {
                const char16_t c = r->text[k];
                plain += c == u'\n' ? '|' : c == u'\t' ? ' ' : c < 0x80 ? char(c) : '?';
                ourCodes += c == u'\n' ? '0' : char('0' + int(b) + 2 * int(i));
            }
        }
        while (!plain.empty() && plain.back() == '|') {
            plain.pop_back();
            ourCodes.pop_back();
        }
        EXPECT_EQ(plain, unrtf);
        if (std::find(std::begin(noPandoc), std::end(noPandoc), name) == std::end(noPandoc)) {
            EXPECT_EQ(plain, pandoc);
            EXPECT_EQ(ourCodes, codes);
        }
        ++files;
    }
    EXPECT_GE(files, 10) << "the pandoc files and the committed LibreOffice ones";
}

} // namespace

#include "PLXCommon/RichText/PLXRTFContent.h"

namespace {

TEST(RichTextRead, ContentHolderLoadsOnceAndStores)
{
    ReadDoc d;
    PLXRTFContent content;
    EXPECT_EQ(content.loaded, 1);
    content.SetText("{\\rtf1 stored}xx", 13);
    EXPECT_EQ(content.loaded, 0);
    content.convertSpacing = 1;
    content.Apply(d.text, false);
    EXPECT_EQ(d.Plain(), std::u16string(u"stored\n"));
    EXPECT_EQ(content.loaded, 1);
    EXPECT_EQ(content.convertSpacing, 0);
    d.text.LoadRTF("{\\rtf1 other}", false);
    content.Apply(d.text, false); // loaded: nothing
    EXPECT_EQ(d.Plain(), std::u16string(u"other\n"));
    content.Store(d.text, false);
    EXPECT_NE(std::string(content.GetText().GetText()).find("other"), std::string::npos);
    EXPECT_EQ(content.loaded, 0);
    PLXRTFContent copy(content);
    EXPECT_EQ(copy.GetText(), content.GetText());
}

} // namespace
