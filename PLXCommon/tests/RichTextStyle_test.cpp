// Rich-text styles: resolution along the based-on chain, copying and
// reducing, the stored record at each version gate (from writer-made
// records), the dump line, fonts by name, bullets and the two small lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextLibrary.h"

namespace {

using Style = RKRichText::TextStyle;

// A style record written by the writer and read back.
Style ReadStyle(uint32_t version, const std::string& line)
{
    PLXWrittenFolder f(version, "  textstyle " + line + "\n");
    uint8_t key[8] = {};
    f.File().OpenFolder(key, 8, false, false, true);
    Style s;
    s.Read(f.File());
    f.File().CloseFolder();
    return s;
}

std::string Tabs(const RKRichText::TabList& list)
{
    std::string out;
    for (const auto& t : list.Stops())
        out += std::to_string(t.kind) + "@" + std::to_string(t.position) + " ";
    return out;
}

std::string Ids(const RKRichText::IdList& list)
{
    std::string out;
    for (int32_t id : list.Ids())
        out += std::to_string(id) + " ";
    return out;
}

TEST(RichTextStyle, UnsetAttributesAnswerTheirOwnFields)
{
    Style s;
    int32_t points = 0, scale = 0;
    uint32_t colour = 1;
    bool bold = true;
    EXPECT_FALSE(s.GetSize(points));
    EXPECT_EQ(points, 12);
    EXPECT_FALSE(s.GetColour(colour));
    EXPECT_EQ(colour, 0u);
    EXPECT_FALSE(s.GetBold(bold));
    EXPECT_FALSE(bold);
    EXPECT_FALSE(s.IsFullySpecified());
    int32_t spacing = 7;
    EXPECT_FALSE(s.GetCharacterSpacing(spacing));
    EXPECT_EQ(spacing, 7); // written only when set

    Style parent, child;
    parent.SetScale(50);
    child.SetSize(10);
    child.SetBasedOn(&parent);
    EXPECT_TRUE(child.GetScale(scale));
    EXPECT_EQ(scale, 50);
    EXPECT_TRUE(child.GetSize(points));
    EXPECT_EQ(points, 10);

    Style def(true);
    EXPECT_EQ(def.GetName(), "<default>");
    EXPECT_EQ(def.setMask, 0x1FFFFFFu);
    child.ClearBasedOn();
    parent.SetBasedOn(&def);
    child.SetBasedOn(&parent);
    EXPECT_TRUE(child.IsFullySpecified());
    EXPECT_EQ(child.GetStyleName(), "<default>");
    parent.SetName("Heading");
    EXPECT_EQ(child.GetStyleName(), "Heading");
}

TEST(RichTextStyle, SizesFromRealNumbers)
{
    Style s;
    s.SetSizeFloat(12.5f);
    EXPECT_EQ(s.halfPoints, 24);
    EXPECT_FLOAT_EQ(s.sizeFraction, 0.5f);
    float points = 0, fraction = 0;
    EXPECT_TRUE(s.GetSizeFloat(points));
    EXPECT_FLOAT_EQ(points, 12.0f);
    EXPECT_TRUE(s.GetSizeFraction(fraction));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    s.SetSize(7);
    EXPECT_EQ(s.halfPoints, 14);
    EXPECT_EQ(s.sizeFraction, 0.0f);
}

TEST(RichTextStyle, LinkIdsAccumulateUnlessHiddenOrOwnOnly)
{
    Style root, mid, leaf;
    RKRichText::IdList a, b, c;
    a.Add(1);
    b.Add(2);
    b.Add(1);
    c.Add(3);
    root.SetLinkIds(a);
    mid.SetLinkIds(b);
    mid.SetBasedOn(&root);
    leaf.SetBasedOn(&mid);
    RKRichText::IdList out;
    EXPECT_TRUE(leaf.GetLinkIds(out));
    EXPECT_EQ(out.GetCount(), 2); // union: 1 and 2 once each
    EXPECT_TRUE(out.Contains(1) && out.Contains(2));

    leaf.SetLinkIds(RKRichText::IdList());
    EXPECT_TRUE(leaf.GetLinkIds(out));
    EXPECT_TRUE(out.IsEmpty()); // an empty own list hides the ancestors

    leaf.SetLinkIds(c);
    leaf.SetOwnLinkIdsOnly(true);
    EXPECT_TRUE(leaf.GetLinkIds(out));
    EXPECT_EQ(Ids(out), "3 ");
    leaf.SetOwnLinkIdsOnly(false);
    EXPECT_TRUE(leaf.GetLinkIds(out));
    EXPECT_EQ(out.GetCount(), 3);

    // Copies reverse; equality ignores order but not length.
    RKRichText::IdList d;
    d.Add(5);
    d.Add(6);
    EXPECT_EQ(Ids(d), "6 5 ");
    RKRichText::IdList copy(d);
    EXPECT_EQ(Ids(copy), "5 6 ");
    EXPECT_TRUE(copy == d);
    copy.Add(5);
    EXPECT_FALSE(copy == d);
}

TEST(RichTextStyle, AssignKeepsTheFirstNamedAncestor)
{
    Style named, unnamed, src;
    named.SetName("Body");
    named.SetItalic(true);
    unnamed.SetBold(true);
    unnamed.SetBasedOn(&named);
    src.SetColour(0xFF);
    src.SetBasedOn(&unnamed);
    src.SetCharset(204);
    Style copy(src);
    bool on = false;
    EXPECT_EQ(copy.GetBasedOn(), &named);
    EXPECT_TRUE(copy.setMask & Style::kBold);      // the unnamed parent's, copied
    EXPECT_FALSE(copy.setMask & Style::kItalic);    // still inherited from Body
    EXPECT_TRUE(copy.GetItalic(on) && on);
    EXPECT_EQ(copy.colour, 0xFFu);
    EXPECT_EQ(copy.GetCharset(), 204);
    EXPECT_TRUE(copy == src || copy.GetBasedOn() != src.GetBasedOn());

    // Flatten: every resolved attribute, based on the named root.
    Style flat;
    flat.Flatten(src);
    EXPECT_TRUE(flat.setMask & Style::kItalic);
    EXPECT_EQ(flat.GetBasedOn(), &named);
}

TEST(RichTextStyle, RemoveInheritedAndKeepCommon)
{
    Style parent, child;
    parent.SetBold(true);
    parent.SetSize(12);
    parent.SetAlignment(2);
    child.SetBasedOn(&parent);
    child.SetBold(false); // an explicit off stays
    child.SetSize(12);
    child.SetAlignment(1);
    child.RemoveInherited();
    EXPECT_TRUE(child.setMask & Style::kBold);
    EXPECT_FALSE(child.setMask & Style::kSize);
    EXPECT_TRUE(child.setMask & Style::kAlignment);
    child.SetBold(true);
    child.RemoveInherited();
    EXPECT_FALSE(child.setMask & Style::kBold);

    Style a, b;
    a.SetLineSpacing(240, true);
    b.SetLineSpacing(240, false);
    a.SetLeftIndent(5);
    b.SetLeftIndent(5);
    a.KeepCommonPara(b);
    EXPECT_FALSE(a.setMask & Style::kLineSpacing);
    EXPECT_TRUE(a.setMask & Style::kLeftIndent);

    Style x, y;
    RKRichText::IdList one, two;
    one.Add(1);
    two.Add(2);
    x.SetLinkIds(one);
    y.SetLinkIds(two);
    x.SetColour(1);
    y.SetColour(2);
    x.SetItalic(true);
    y.SetItalic(true);
    x.KeepCommonChar(y);
    EXPECT_FALSE(x.setMask & Style::kColour);
    EXPECT_TRUE(x.setMask & Style::kItalic);
    EXPECT_FALSE(x.setMask & Style::kLinkIds);
    EXPECT_EQ(x.linkIds.GetCount(), 2);
}

TEST(RichTextStyle, EqualityPlainAndDefaults)
{
    Style def(true), a, b;
    a.SetBasedOn(&def);
    b.SetBasedOn(&def);
    EXPECT_TRUE(a == b);
    a.SetBold(true);
    EXPECT_FALSE(a.CharEquals(b));
    EXPECT_TRUE(a.ParaEquals(b));
    b.SetBold(true);
    a.SetKerning("None");
    b.SetKerning("NONE");
    EXPECT_TRUE(a.CharEquals(b)); // kerning names ignore case here
    a.SetFirstIndent(3);
    EXPECT_FALSE(a.ParaEquals(b));
    Style lone;
    EXPECT_FALSE(lone.ParaEquals(lone)); // space before and after must be set

    bool plain = false;
    Style p;
    EXPECT_FALSE(p.IsPlain(plain));
    p.SetPlain();
    EXPECT_TRUE(p.IsPlain(plain));
    EXPECT_TRUE(plain);
    p.charFlags |= Style::kFlagUnderline;
    p.IsPlain(plain);
    EXPECT_FALSE(plain);

    Style c;
    c.scale = 70;
    c.SetColour(0x123456);
    c.halfPoints = 40;
    c.CompleteWithDefaults();
    EXPECT_EQ(c.setMask, 0x1FFFFFFu);
    EXPECT_EQ(c.colour, 0x123456u);
    EXPECT_EQ(c.halfPoints, 24);
    EXPECT_EQ(c.scale, 70);
    EXPECT_EQ(c.lineSpacing, 240);
}

TEST(RichTextStyle, BulletsAndTabs)
{
    RKRichText::BulletInfo a, b;
    EXPECT_TRUE(a == b);
    a.SetKind(RKRichText::BulletInfo::kPicture);
    b.SetKind(RKRichText::BulletInfo::kPicture);
    a.SetSize(30); // a picture's size is not compared
    EXPECT_TRUE(a == b);
    a.SetText("pic.bmp");
    EXPECT_FALSE(a == b);
    RKRichText::BulletInfo n1, n2;
    n1.SetKind(RKRichText::BulletInfo::kNumbered);
    n2.SetKind(RKRichText::BulletInfo::kNumbered);
    n1.SetTextAfter(".");
    EXPECT_FALSE(n1 == n2);
    n2.SetTextAfter(".");
    n2.SetNumberFormat(2);
    EXPECT_FALSE(n1 == n2);
    EXPECT_EQ(n1.GetColour(), -1);

    Style s;
    s.SetBullet(true, &a);
    const RKRichText::BulletInfo* info = nullptr;
    bool on = false;
    EXPECT_TRUE(s.GetBullet(on) && on);
    EXPECT_TRUE(s.GetBulletInfo(info));
    EXPECT_EQ(info, &a);

    RKRichText::TabList t;
    t.Add(0, 50);
    t.Add(1, 10);
    t.Add(2, 50); // before the stop already at 50
    EXPECT_EQ(Tabs(t), "1@10 2@50 0@50 ");
}

TEST(RichTextStyle, ReadsEachVersionGate)
{
    const std::string all =
        "mask 0x7DFFFFF flags 0x1003 font \"NoSuchFace\" halfpoints 30 colour 0xFF backcolour 0xAA "
        "shadowcolour 0xBB alignment 5 linespacing 360 first -20 left 40 right 7 underline 2 "
        "backtransparency 10 shadowtransparency 20 kerning \"Pairs\" spacing 120\n"
        "    linkid 4\n    linkid -2\n    tab 1 90\n    tab 3 30";
    struct Case {
        uint32_t version;
        int32_t underline, backTransparency;
        const char* kerning;
        int32_t spacing;
    } cases[] = {
        {0x5000040, 0, 255, "", 100},
        {0x5000041, 2, 255, "", 100},
        {0x5000043, 2, 10, "", 100},
        {0x5000052, 2, 10, "Pairs", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Style s = ReadStyle(c.version, all);
        if (c.version < 0x5000051)
            EXPECT_EQ(s.setMask, (0x7DFFFFFu & 0x2FFF) | ((0x7DFFFFFu & 0x7FC000) << 2));
        else
            EXPECT_EQ(s.setMask, 0x7DFFFFFu);
        EXPECT_EQ(s.charFlags, 0x1003u);
        EXPECT_EQ(s.fontName, "NoSuchFace");
        EXPECT_EQ(s.halfPoints, 30);
        EXPECT_EQ(s.colour, 0xFFu);
        EXPECT_EQ(s.backColour, 0xAAu);
        EXPECT_EQ(s.shadowColour, 0xBBu);
        EXPECT_EQ(Ids(s.linkIds), "-2 4 ");
        EXPECT_EQ(s.alignment, 5);
        EXPECT_EQ(s.lineSpacing, 360);
        EXPECT_EQ(s.firstIndent, -20);
        EXPECT_EQ(s.leftIndent, 40);
        EXPECT_EQ(s.rightIndent, 7);
        EXPECT_EQ(Tabs(s.tabs), "3@30 1@90 ");
        EXPECT_EQ(s.underline, c.underline);
        EXPECT_EQ(s.backTransparency, c.backTransparency);
        EXPECT_EQ(s.shadowTransparency, c.backTransparency == 10 ? 20 : 255);
        EXPECT_EQ(s.kerning, c.kerning);
        EXPECT_EQ(s.characterSpacing, c.spacing);
    }

    // An old mask: 0x4000 moves to alignment; the legacy underline flag stays.
    Style old = ReadStyle(0x5000040, "mask 0x4004 flags 4 alignment 2");
    EXPECT_EQ(old.setMask, 0x10004u);
    EXPECT_EQ(old.alignment, 2);
    EXPECT_EQ(old.underline, 0);
    EXPECT_EQ(old.charFlags, 4u);

    // A record cut short keeps what was read, the rest its defaults.
    Style cut = ReadStyle(0x5000052, "mask 0xC0 flags 1 halfpoints 40 end halfpoints");
    EXPECT_EQ(cut.halfPoints, 40);
    EXPECT_EQ(cut.colour, 0u);
    // A count far beyond the record is capped by its bytes.
    Style lie = ReadStyle(0x5000052, "mask 0x400 ids 2000000000\n    linkid 9");
    EXPECT_EQ(Ids(lie.linkIds), "9 ");
}

TEST(RichTextStyle, DumpLine)
{
    Style s;
    s.SetFont(nullptr, "ignored");
    s.fontName = "Arial";
    s.setMask |= Style::kFont;
    s.SetSize(14);
    s.SetBold(true);
    s.SetUnderline(1);
    s.SetSuperscript(true);
    s.SetColour(0x0000FF);
    s.SetBackground(0x00FF00, 0);
    s.SetAlignment(2);
    s.SetLineSpacing(360, true);
    s.SetLeftIndent(4);
    s.SetFirstIndent(-2);
    RKRichText::TabList t;
    t.Add(3, 12);
    s.SetTabs(t);
    RKRichText::IdList ids;
    ids.Add(7);
    s.SetLinkIds(ids);
    char buffer[256];
    char* out = buffer;
    s.Dump(out, buffer + sizeof buffer);
    ASSERT_GT(out - buffer, 10);
    EXPECT_EQ(std::string(buffer + 10),
              "          Arial 14 B_U_+ FF0000 00FF00 None   C 0.351562 _ L 4R 0I-2 [D12]# 7]\n");
    // A short buffer is never overrun and stays terminated.
    char small[16];
    char* at = small;
    s.Dump(at, small + sizeof small);
    EXPECT_EQ(std::strlen(small), 15u);
}

TEST(RichTextStyle, FontsByNameThroughTheFontManager)
{
    PLXTestPlayer player;
    for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetTextLibraryEntryPoint()}) {
        player.RegisterLibrary(e);
        e->Release();
    }
    ASSERT_TRUE(player.CreateDrawingObject(650000));
    RKInterfacePtr<IRKUnknown> drawing = player.GetDrawingObject();
    ASSERT_TRUE(player.CreateFontManager(drawing.Get(), 1.0, 1.0));
    RKInterfacePtr<IRKTextFontMan> manager;
    ASSERT_TRUE(player.GetFontManager().QueryInto(IID_IRKTextFontMan, manager));
    ASSERT_GT(manager->AddSystemFonts(), 0);

    Style s;
    s.SetFontByName("Times New Roman");
    ASSERT_TRUE(s.font);
    EXPECT_STREQ(s.font->GetName(), "Liberation Serif");
    RKString name;
    EXPECT_TRUE(s.GetFontName(name));
    EXPECT_EQ(name, "Times New Roman");
    s.SetFontByName("No Such Face At All");
    ASSERT_TRUE(s.font); // the default font, the name kept
    EXPECT_EQ(s.fontName, "No Such Face At All");

    Style def(true);
    ASSERT_TRUE(def.font);
    EXPECT_EQ(def.fontName, def.font->GetName());

    Style read = ReadStyle(0x5000052, "mask 0x20 font \"Arial\"");
    ASSERT_TRUE(read.font);
    EXPECT_STREQ(read.font->GetName(), "Liberation Sans");
    read.GetFontName(name);
    EXPECT_EQ(name, "Arial");

    RKRichText::BulletInfo bullet;
    bullet.SetFontByName("Courier New");
    ASSERT_NE(bullet.GetFont(), nullptr);
    IRKTextFontFamilyMan* kept = bullet.GetFont();
    bullet.SetFontByName("No Such Face At All");
    EXPECT_EQ(bullet.GetFont(), kept);
}

} // namespace
