#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonCreator.h"
#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKTemplateVectorManager.h"
#include "rklib2/RKVector/RKVectorDraw.h"
#include "rklib2/RKVector/RKVectorDrawBrush.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/IRKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"

namespace RKPenStyleTest {

using RKVectorTestFixture::WriteBlock;
using RKVectorTestFixture::Hex;

struct App : RKVectorTestFixture::TestApp {
    App() : TestApp({RKFileModuleGetter, RKGetGfxLibraryEntryPoint, RKGetVectorLibraryEntryPoint}) {}
};

struct Style {
    RKVectorPenStyle* raw = new RKVectorPenStyle();
    RKInterfacePtr<IRKVectorPenStyle> style;
    Style() { style.Attach(raw); }
    IRKVectorPenStyle* operator->() const { return style.Get(); }
};

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

void PutF(std::vector<uint8_t>& v, float f)
{
    Put32(v, std::bit_cast<uint32_t>(f));
}

bool ReadBlock(IRKFileBuffer* b, const std::vector<uint8_t>& block, size_t* left = nullptr)
{
    RKByteCursor c(block.data(), block.size());
    c.Skip(5);
    const bool ok = b->Read(c);
    if (left)
        *left = c.GetRemaining();
    return ok;
}

RKInterfacePtr<IRKPolygon> Triangle(float s)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    float *x, *y;
    uint8_t* t;
    p->AddSizedContour(&x, &y, &t, 3, true, false);
    const float xs[] = {0, s, 0}, ys[] = {0, 0, s};
    for (int i = 0; i < 3; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
        t[i] = i ? 0x14 : 0x10;
    }
    return p;
}

RKInterfacePtr<IRKVectorPenItem> PolygonItem(std::vector<float> sizes)
{
    auto* item = new RKVectorPenItemPolygon();
    RKInterfacePtr<IRKVectorPenItem> out;
    out.Attach(static_cast<IRKVectorPenItem*>(item));
    for (float s : sizes) {
        RKInterfacePtr<IRKPolygon> p = Triangle(s);
        item->AddPolygon(p);
    }
    return out;
}

TEST(PenStyle, NewStyleWritesFiftyEightBytes)
{
    App app;
    Style s;
    EXPECT_EQ(s->GetKind(), 1u);
    EXPECT_EQ(s->GetStampDivisor(), 1.0f);
    EXPECT_EQ(s->GetSize(), 58);
    std::vector<uint8_t> expect;
    Put32(expect, 58);
    expect.push_back(1);
    expect.push_back(3);
    Put32(expect, 0); // count
    Put32(expect, 0); // units
    PutF(expect, 0.0f);
    PutF(expect, 1.0f);
    Put32(expect, 1); // kind
    Put32(expect, 0);
    Put32(expect, 0); // flags
    Put32(expect, 0);
    Put32(expect, 0); // extra kind
    Put32(expect, 0);
    for (int i = 0; i < 3; ++i)
        Put32(expect, 0);
    EXPECT_EQ(WriteBlock(s.style.Get()), expect);
}

TEST(PenStyle, OlderVersionsLeaveMissingMembers)
{
    App app;
    for (uint8_t version : {1, 2}) {
        std::vector<uint8_t> v = {0, 0, 0, 0, 1, version};
        Put32(v, 2);
        PutF(v, 5.0f);
        PutF(v, -2.0f);
        Put32(v, 1); // units
        PutF(v, 0.5f);
        if (version == 2)
            PutF(v, 4.0f);
        Put32(v, 4);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        v[0] = uint8_t(v.size());
        Style s;
        float divisor = 9.0f;
        s->SetStampDivisor(divisor);
        s->SetPatternTag(11);
        s->SetStartTag(12);
        s->SetEndTag(13);
        size_t left = 99;
        EXPECT_TRUE(ReadBlock(s.style.Get(), v, &left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(s->GetStampDivisor(), version == 2 ? 4.0f : 9.0f);
        EXPECT_EQ(s->GetPatternTag(), 11);
        EXPECT_EQ(s->GetStartTag(), 12);
        EXPECT_EQ(s->GetEndTag(), 13);
        EXPECT_EQ(s->GetKind(), 4u);
        float* d = nullptr;
        uint32_t n = 0;
        s->GetDashes(&d, &n);
        ASSERT_EQ(n, 2u);
        EXPECT_EQ(d[0], 5.0f);
        EXPECT_EQ(d[1], -2.0f);
        EXPECT_EQ(s.raw->GetDashUnits(), 1u);
        EXPECT_EQ(s->GetNibValue(), 0.5f);
    }
}

TEST(PenStyle, DashesAndPatterns)
{
    App app;
    Style s;
    float three = 3.0f;
    s->SetSimpleDash(three, 0.0f, 0);
    float* d = nullptr;
    uint32_t n = 0;
    s->GetDashes(&d, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(d[0], 3.0f);
    EXPECT_EQ(d[1], -3.0f);

    const float rel[] = {2.0f, -1.0f};
    float off = 0.5f;
    s->SetDashes(rel, 2, off, 1);
    const float* out = nullptr;
    float o = 0;
    float four = 4.0f;
    s->GetDashPattern(&out, &n, &o, four, 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[1], -4.0f);
    EXPECT_EQ(o, 2.0f);
    const float abs[] = {8.0f, -4.0f};
    float off2 = 2.0f;
    s->SetDashes(abs, 2, off2, 0);
    s->GetDashPattern(&out, &n, &o, four, 1);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(o, 0.5f);
    // The stored units: the stored array itself.
    s->GetDashPattern(&out, &n, &o, four, 0);
    s->GetDashes(&d, &n);
    EXPECT_EQ(out, d);
    EXPECT_EQ(o, 2.0f);

    // Copying the pattern of a plain style empties the dashes.
    Style plain;
    plain->SetDashes(abs, 2, off2, 0);
    s->CopyPatternFrom(plain.style.Get());
    s->GetDashes(&d, &n);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(d, nullptr);
    uint32_t dashed = 4;
    plain->SetKind(dashed);
    s->CopyPatternFrom(plain.style.Get());
    s->GetDashes(&d, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(s->GetKind(), 4u);
}

TEST(PenStyle, DecorationAngles)
{
    App app;
    Style s;
    const float xs0[] = {0, 1}, ys0[] = {0, 0};
    EXPECT_EQ(s->GetDecorationAngle(xs0, ys0, 0, 2, 1), 0.0f); // flags 0
    uint32_t flags = 1;
    s->SetDecorationFlags(flags);
    EXPECT_EQ(s->GetDecorationAngle(xs0, ys0, 0, 2, 1), 1.5707964f);
    const float xs1[] = {0, 0}, ys1[] = {0, -1};
    EXPECT_EQ(s->GetDecorationAngle(xs1, ys1, 0, 2, 1), 3.1415927f);
    const float xs2[] = {0, -1}, ys2[] = {0, 0};
    EXPECT_EQ(s->GetDecorationAngle(xs2, ys2, 0, 2, 1), 4.712389f);
    const float xs3[] = {0, 1}, ys3[] = {0, 1};
    EXPECT_FLOAT_EQ(s->GetDecorationAngle(xs3, ys3, 0, 2, 1), 0.7853982f);
    const float xs4[] = {0, 0}, ys4[] = {0, 1};
    EXPECT_EQ(s->GetDecorationAngle(xs4, ys4, 0, 2, 1), 0.0f);
    // dx < 0, dy > 0: in the last quarter.
    const float xs5[] = {0, -1}, ys5[] = {0, 1};
    EXPECT_FLOAT_EQ(s->GetDecorationAngle(xs5, ys5, 0, 2, 1), 5.497787f);
    // Modes 2 and 3 look back, and across.
    const float xs6[] = {0, 1, 1}, ys6[] = {0, 0, -1};
    EXPECT_EQ(s->GetDecorationAngle(xs6, ys6, 1, 3, 2), 1.5707964f);
    EXPECT_FLOAT_EQ(s->GetDecorationAngle(xs6, ys6, 1, 3, 3), 1.5707964f + 0.7853982f);
    // Missing neighbours.
    EXPECT_EQ(s->GetDecorationAngle(xs6, ys6, 0, 3, 2), 0.0f);
    EXPECT_EQ(s->GetDecorationAngle(xs6, ys6, 2, 3, 1), 0.0f);
}

TEST(PenStyle, DecorationFigures)
{
    App app;
    // Other: start and end figures (polygons 0 and 1).
    Style other;
    auto deco = PolygonItem({1.0f, 2.0f});
    other->SetDecorationItem(deco);
    uint32_t both = 3;
    other->SetDecorationFlags(both);
    other->SetStartTag(5);
    other->SetEndTag(6);

    // A style with only a start figure gets the end figure as polygon 1.
    Style s;
    s->CopyStartDecorationFrom(other.style.Get());
    EXPECT_EQ(s->GetDecorationFlags(), 1u);
    EXPECT_EQ(s->GetStartTag(), 5);
    s->CopyEndDecorationFrom(other.style.Get());
    EXPECT_EQ(s->GetDecorationFlags(), 3u);
    EXPECT_EQ(s->GetEndTag(), 6);
    auto* item = dynamic_cast<RKVectorPenItemPolygon*>(s->GetDecorationItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetPolygonCount(), 2u);
    RKInterfacePtr<IRKUnknown> mine, theirs;
    item->GetPolygon(mine, 1);
    deco->GetPolygon(theirs, 1);
    EXPECT_EQ(mine.Get(), theirs.Get()); // shared, not copied

    // A style with only an end figure keeps it when the start copy finds
    // no figure.
    Style endOnly;
    Style onlyEnd;
    auto endDeco = PolygonItem({7.0f});
    onlyEnd->SetDecorationItem(endDeco);
    uint32_t two = 2;
    onlyEnd->SetDecorationFlags(two);
    endOnly->CopyEndDecorationFrom(onlyEnd.style.Get());
    EXPECT_EQ(endOnly->GetDecorationFlags(), 2u);
    Style none;
    endOnly->CopyStartDecorationFrom(none.style.Get());
    EXPECT_EQ(endOnly->GetDecorationFlags(), 2u);
    auto* e = dynamic_cast<RKVectorPenItemPolygon*>(endOnly->GetDecorationItem());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPolygonCount(), 1u);
    // Copying no end figure then releases the item.
    endOnly->CopyEndDecorationFrom(none.style.Get());
    EXPECT_EQ(endOnly->GetDecorationFlags(), 0u);
    EXPECT_EQ(endOnly->GetDecorationItem(), nullptr);

    // Removing the start figure of a style with both leaves the end one.
    s->CopyStartDecorationFrom(none.style.Get());
    EXPECT_EQ(s->GetDecorationFlags(), 2u);
    EXPECT_EQ(item->GetPolygonCount(), 1u);
    item->GetPolygon(mine, 0);
    EXPECT_EQ(mine.Get(), theirs.Get());
    // No style: the removal runs and no tag is copied.
    s->CopyEndDecorationFrom(nullptr);
    EXPECT_EQ(s->GetDecorationFlags(), 0u);
    EXPECT_EQ(s->GetEndTag(), 6);

    // Decoration size goes to the item while flags are set.
    EXPECT_EQ(other->GetDecorationSize(), 1.0f);
    float size = 2.5f;
    other->SetDecorationSize(size);
    EXPECT_EQ(deco->GetItemSize(), 2.5f);
    EXPECT_EQ(other->GetDecorationSize(), 2.5f);
}

TEST(PenStyle, EqualityCopyAndClone)
{
    App app;
    Style a;
    const float dashes[] = {1.0f, -2.0f, 3.0f};
    float off = 0.25f;
    uint32_t kind = 4;
    RKString name("Name");
    a->Initialise(name, kind, dashes, 3, off, 1);
    a->SetPatternTag(3);
    RKInterfacePtr<IRKVectorPenStyle> b;
    a->Clone(b);
    EXPECT_TRUE(a->IsEqual(b.Get()));
    EXPECT_TRUE(b->IsEqual(a.style.Get()));
    EXPECT_EQ(b->GetName(), RKString("Name"));
    b->GetName() = "Other"; // the name is not compared
    EXPECT_TRUE(a->IsEqual(b.Get()));
    b->SetEndTag(1);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    // A style with an item is never equal, even to itself.
    auto stamp = PolygonItem({1.0f});
    a->SetStampItem(stamp);
    EXPECT_FALSE(a->IsEqual(a.style.Get()));
    // Copies get their own items.
    Style c;
    c->CopyFrom(a.style.Get());
    ASSERT_NE(c->GetStampItem(), nullptr);
    EXPECT_NE(c->GetStampItem(), a->GetStampItem());
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(PenStyle, BlocksWithItemsRoundTrip)
{
    App app;
    Style s;
    uint32_t kind = kRKPenStyleStamped, flags = 3, extra = 8;
    s->SetKind(kind);
    const float dashes[] = {4.0f, -2.0f};
    float off = 1.0f, divisor = 2.0f;
    s->SetDashes(dashes, 2, off, 1);
    s->SetStampDivisor(divisor);
    auto stamp = PolygonItem({1.0f, 3.0f});
    auto deco = PolygonItem({2.0f});
    auto extraItem = PolygonItem({5.0f});
    s->SetStampItem(stamp);
    s->SetDecorationItem(deco);
    s->SetDecorationFlags(flags);
    s->SetExtraItemKind(extra);
    s->SetExtraItem(extraItem);
    s->SetPatternTag(-1);
    s->SetStartTag(2);
    s->SetEndTag(3);
    auto block = WriteBlock(s.style.Get());
    EXPECT_EQ(block[5], 3);
    Style back;
    size_t left = 1;
    EXPECT_TRUE(ReadBlock(back.style.Get(), block, &left));
    EXPECT_EQ(left, 0u);
    auto* st = dynamic_cast<RKVectorPenItemPolygon*>(back->GetStampItem());
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetPolygonCount(), 2u);
    ASSERT_NE(back->GetDecorationItem(), nullptr);
    ASSERT_NE(back->GetExtraItem(), nullptr);
    EXPECT_EQ(back->GetPatternTag(), -1);
    EXPECT_EQ(back->GetEndTag(), 3);
    EXPECT_EQ(back->GetStampDivisor(), 2.0f);
    // Read back, an item's polygons come last first, so a second write
    // stores them the other way round: the same size, the same fields.
    auto again = WriteBlock(back.style.Get());
    ASSERT_EQ(again.size(), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 30, again.begin()));

    // Items of kinds that are not stored here write 0.
    uint32_t plain = 1, noFlags = 0, otherExtra = 5;
    s->SetKind(plain);
    s->SetDecorationFlags(noFlags);
    s->SetExtraItemKind(otherExtra);
    EXPECT_EQ(s->GetSize(), 46 + 8 + 12);
    // A single-contour item is stored as a whole block and read back.
    RKInterfacePtr<IRKVectorPenItem> dot;
    dot.Attach(static_cast<IRKVectorPenItem*>(new RKVectorPenItemSingleContour()));
    float itemSize = 0.5f;
    dot->SetItemSize(itemSize);
    s->SetDecorationItem(dot);
    s->SetDecorationFlags(flags);
    Style dotBack;
    EXPECT_TRUE(ReadBlock(dotBack.style.Get(), WriteBlock(s.style.Get())));
    ASSERT_NE(dotBack->GetDecorationItem(), nullptr);
    EXPECT_EQ(dotBack->GetDecorationItem()->GetItemSize(), 0.5f);
}

TEST(PenStyle, ItemPartsOfUnknownKindsAreSkipped)
{
    App app;
    for (uint8_t kind : {3, 4, 9}) {
        std::vector<uint8_t> v = {0, 0, 0, 0, 1, 3};
        Put32(v, 0);
        Put32(v, 0);
        PutF(v, 0.0f);
        PutF(v, 1.0f);
        Put32(v, 8);
        Put32(v, 9); // part size
        v.push_back(kind);
        Put32(v, 0xEEEEEEEE);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 21);
        Put32(v, 22);
        Put32(v, 23);
        v[0] = uint8_t(v.size());
        Style s;
        size_t left = 1;
        EXPECT_TRUE(ReadBlock(s.style.Get(), v, &left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(s->GetStampItem(), nullptr);
        EXPECT_EQ(s->GetEndTag(), 23);
    }
}

TEST(PenStyle, DamagedBlocksStop)
{
    App app;
    Style s;
    uint32_t kind = 8;
    s->SetKind(kind);
    auto stamp = PolygonItem({1.0f, 2.0f});
    s->SetStampItem(stamp);
    const float dashes[] = {1.0f, -1.0f};
    float off = 0.0f;
    s->SetDashes(dashes, 2, off, 0);
    auto block = WriteBlock(s.style.Get());
    for (size_t n = 5; n < block.size(); ++n) {
        std::vector<uint8_t> cut(block.begin(), block.begin() + long(n));
        Style back;
        EXPECT_FALSE(ReadBlock(back.style.Get(), cut)) << n;
    }
    // A dash count beyond the data.
    std::vector<uint8_t> bad = block;
    bad[6] = 0xFF;
    bad[7] = 0xFF;
    Style back;
    EXPECT_FALSE(ReadBlock(back.style.Get(), bad));
    float* d = nullptr;
    uint32_t n = 7;
    back->GetDashes(&d, &n);
    EXPECT_EQ(n, 0u);
}

TEST(PenStyle, LegacyBlock)
{
    App app;
    std::vector<uint8_t> v;
    Put32(v, 1);
    Put32(v, 1234); // ignored
    Put32(v, 8);    // kind
    Put32(v, 2);
    PutF(v, 6.0f);
    PutF(v, -3.0f);
    Put32(v, 0);
    PutF(v, 1.5f);
    Put32(v, 1); // stamp item kind: polygon
    // The item's data from its version byte.
    auto item = PolygonItem({1.0f});
    auto itemBlock = WriteBlock(item.Get());
    v.insert(v.end(), itemBlock.begin() + 5, itemBlock.end());
    Style s;
    s->SetLegacyFormat(true);
    float divisor = 3.0f;
    s->SetStampDivisor(divisor);
    RKByteCursor c(v.data(), v.size());
    EXPECT_TRUE(s->Read(c));
    EXPECT_EQ(c.GetRemaining(), 0u);
    EXPECT_EQ(s->GetKind(), 8u);
    EXPECT_EQ(s->GetNibValue(), 1.5f);
    EXPECT_EQ(s->GetStampDivisor(), 3.0f); // not in the legacy layout
    auto* st = dynamic_cast<RKVectorPenItemPolygon*>(s->GetStampItem());
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetPolygonCount(), 1u);
    // Written again: the current layout.
    auto block = WriteBlock(s.style.Get());
    EXPECT_EQ(block[5], 3);

    // Inside a legacy pen description.
    std::vector<uint8_t> pen;
    Put32(pen, 0);
    Put32(pen, 1);
    PutF(pen, 2.0f);
    PutF(pen, 0.0f);
    Put32(pen, 1);
    Put32(pen, 0xFFFFFFFF); // no fill
    Put32(pen, 0);
    pen.insert(pen.end(), v.begin(), v.end());
    pen[0] = uint8_t(pen.size());
    pen[1] = uint8_t(pen.size() >> 8);
    RKInterfacePtr<IRKVectorPenProperties2> p;
    p.Attach(static_cast<IRKVectorPenProperties2*>(new RKVectorPenProperties2()));
    p->SetLegacyFormat(true);
    RKByteCursor pc(pen.data(), pen.size());
    EXPECT_TRUE(p->Read(pc));
    EXPECT_EQ(pc.GetRemaining(), 0u);
    ASSERT_NE(p->GetStyle(), nullptr);
    EXPECT_EQ(p->GetStyle()->GetKind(), 8u);
    ASSERT_NE(p->GetStyle()->GetStampItem(), nullptr);
    // Its half extent sees the style: no decoration flags.
    EXPECT_EQ(p->GetHalfExtent(), 1.0f);
}

TEST(PenStyle, StyleFiles)
{
    App app;
    RKTestTempDir dir;
    Style s;
    s->GetName() = "Dash";
    const float dashes[] = {1.0f, -2.0f, 3.0f};
    float off = 0.5f;
    s->SetDashes(dashes, 3, off, 1);
    uint32_t kind = 4;
    s->SetKind(kind);
    ASSERT_TRUE(s->WriteFile(dir.Path().c_str()));
    std::ifstream f(dir / "Dash.vps", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 4 + 4 * 3);

    Style back;
    float other = 7.0f;
    back->SetNibValue(other);
    const std::string path = dir / "Dash.vps";
    ASSERT_TRUE(back->ReadFile(path.c_str()));
    EXPECT_EQ(back->GetName(), RKString("Dash"));
    EXPECT_EQ(back->GetKind(), 4u);
    float* d = nullptr;
    uint32_t n = 0;
    back->GetDashes(&d, &n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(d[2], 3.0f);
    EXPECT_EQ(back->GetNibValue(), 7.0f); // not in the file
    EXPECT_EQ(back.raw->GetFilePath(), RKString(path.c_str()));

    // Rewriting a shorter style leaves no old bytes behind.
    s->SetDashes(dashes, 1, off, 1);
    ASSERT_TRUE(s->WriteFile(dir.Path().c_str()));
    std::ifstream g(dir / "Dash.vps", std::ios::binary);
    std::vector<char> again((std::istreambuf_iterator<char>(g)), {});
    EXPECT_EQ(again.size(), 24u);

    // Version 2: success, only the version and the path change.
    {
        std::ofstream w(dir / "v2.vps", std::ios::binary);
        const uint32_t words[] = {2, 4, 0x41414141};
        w.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    Style v2;
    v2->GetName() = "Keep";
    const std::string p2 = dir / "v2.vps";
    EXPECT_TRUE(v2->ReadFile(p2.c_str()));
    EXPECT_EQ(v2.raw->GetFileVersion(), 2u);
    EXPECT_EQ(v2->GetName(), RKString("Keep"));
    EXPECT_EQ(v2.raw->GetFilePath(), RKString(p2.c_str()));
    // A file of version 2 writes nothing but is made.
    v2->GetName() = "Empty";
    EXPECT_TRUE(v2->WriteFile(dir.Path().c_str()));

    // A name that would leave the folder is refused.
    for (const char* bad : {"..\\up", "a/b", "a\\b", "C:x", "..", "x..y"}) {
        Style named;
        named->GetName() = bad;
        EXPECT_FALSE(named->WriteFile(dir.Path().c_str())) << bad;
    }

    // Short files and missing files answer false.
    {
        std::ofstream w(dir / "short.vps", std::ios::binary);
        const uint32_t words[] = {1, 100};
        w.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    Style shortStyle;
    EXPECT_FALSE(shortStyle->ReadFile((dir / "short.vps").c_str()));
    EXPECT_FALSE(shortStyle->ReadFile((dir / "missing.vps").c_str()));
    EXPECT_FALSE(shortStyle->WriteFile((dir / "no-such-folder").c_str()));
}

TEST(PenStyle, ImportFromMissingFileTraces)
{
    App app;
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    Style s;
    s->ImportPolygonFile("/no/such/file.pol");
    RKSetTraceCapture({});
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "rklib2/RKVector/RKVectorPenStyle(487): Invalid File Handle in Polygon Pen Styles\n");
    EXPECT_EQ(s->GetStampItem(), nullptr);
}

// A vector file written by the file module comes back as a stamp polygon:
// two contours split at the mark, points in 16.16.
TEST(PenStyle, ImportPolygonFileAddsTheFilesPolygonToTheStamp)
{
    App app;
    RKTestTempDir dir;
    RKPolylineData data;
    const int32_t xs[] = {0, 40, 40, 0, 0, 10, 30, 30, 10, 0};
    const int32_t ys[] = {0, 0, 20, 20, 0, 5, 5, 15, 15, 0};
    for (int i = 0; i < 10; ++i)
        data.points.push_back({xs[i] * 65536, ys[i] * 65536 + (i == 7 ? 32768 : 0), uint8_t(i == 4 ? 2 : 0), 0});
    data.marks.push_back({4, 10});
    data.header.pointCount = 10;
    data.header.markCount = 1;
    const std::string path = dir / "stamp.pol";
    {
        RKVectorFile file;
        file.SetPath(path.c_str());
        ASSERT_TRUE(file.Open(RK_OPEN_WRITE));
        file.Write(&data, 0, nullptr);
        file.Close();
    }
    Style s;
    RKInterfacePtr<IRKVectorPenItem> item;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorPenItemPolygon, IID_IRKVectorPenItem, item));
    s->SetStampItem(item);
    s->ImportPolygonFile(path.c_str());
    RKInterfacePtr<IRKUnknown> added;
    item->GetPolygon(added, 0);
    RKInterfacePtr<IRKPolygon> polygon;
    ASSERT_TRUE(added.QueryInto(IID_IRKPolygon, polygon));
    EXPECT_EQ(polygon->GetContourCount(), 2);
    EXPECT_EQ(polygon->GetTotalPointCount(), 8);
    RKFloatRect b;
    polygon->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(0, 0, 40, 20));
    // The inner contour keeps the half unit of its third point.
    RKPolygonPosition pos = polygon->GetHeadPosition();
    RKInterfacePtr<IRKContour> c;
    polygon->GetNext(c, &pos);
    polygon->GetNext(c, &pos);
    c->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(10, 5, 30, 15.5f));
}

TEST(PenStyle, CreatedByClassIdInTableOrder)
{
    App app;
    RKInterfacePtr<IRKVectorPenStyle> s;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle, s));
    const RKClassTableEntry* t = RKGetVectorLibraryClassTable();
    const RKGUID* order[] = {&CLSID_RKVectorDraw,
                             &CLSID_RKVectorDrawPen,
                             &CLSID_RKVectorDrawBrush,
                             &CLSID_RKPolygon,
                             &CLSID_RKPolygonCreator,
                             &CLSID_RKVectorPenProperties2,
                             &CLSID_RKVectorBrushProperties,
                             &CLSID_RKVectorPenItemPolygon,
                             &CLSID_RKVectorPenItemSingleContour,
                             &CLSID_RKPolylineImporter,
                             &CLSID_RKEditorPolylineImporter,
                             &CLSID_RKPolygonExporter,
                             &CLSID_RKPolygonImporter,
                             &CLSID_RKVectorPenStyle,
                             &CLSID_RKContour,
                             &CLSID_RKTemplateVector,
                             &CLSID_RKTemplateVectorManager};
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(*t[i].classId, *order[i]) << i;
    EXPECT_EQ(t[std::size(order)].classId, nullptr);
}

// Python's style writer and reader agree with these blocks byte for byte.
TEST(PenStyle, MatchesPythonWriter)
{
    App app;
    RKTestTempDir dir;
    struct Case {
        uint32_t kind, units;
        float offset, divisor;
        uint32_t flags, extraKind;
        int32_t tags[3];
        std::vector<float> dashes;
        bool items;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, 1, 0, 0, {0, 0, 0}, {}, false},
        {4, 0, 1.5f, 1, 0, 0, {1, 2, 3}, {3, -3}, false},
        {8, 1, 0.25f, 2, 3, 8, {-1, 0, 7}, {2, -1, 0.5f}, true},
        {0x40, 1, 0, 0.5f, 1, 2, {0, 0, 0}, {1}, true},
    };
    {
        std::ofstream f(dir / "cases.txt");
        for (const Case& k : cases) {
            Style s;
            s->SetKind(k.kind);
            s->SetDashes(k.dashes.data(), uint32_t(k.dashes.size()), k.offset, k.units);
            s->SetStampDivisor(k.divisor);
            s->SetDecorationFlags(k.flags);
            s->SetExtraItemKind(k.extraKind);
            s->SetPatternTag(k.tags[0]);
            s->SetStartTag(k.tags[1]);
            s->SetEndTag(k.tags[2]);
            if (k.items) {
                auto a = PolygonItem({1.0f, 2.0f});
                auto b = PolygonItem({3.0f});
                auto c = PolygonItem({4.0f});
                s->SetStampItem(a);
                s->SetDecorationItem(b);
                s->SetExtraItem(c);
            }
            f << "S " << k.kind << " " << k.units << " " << std::bit_cast<uint32_t>(k.offset) << " "
              << std::bit_cast<uint32_t>(k.divisor) << " " << k.flags << " " << k.extraKind << " " << k.tags[0]
              << " " << k.tags[1] << " " << k.tags[2] << " " << k.dashes.size();
            for (float d : k.dashes)
                f << " " << std::bit_cast<uint32_t>(d);
            f << " " << Hex(WriteBlock(s.style.Get())) << "\n";
        }
    }
    const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKVector/tests/style_oracle.py " + dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line, "B same") << i;
        ++i;
    }
    EXPECT_EQ(i, cases.size());
}

} // namespace RKPenStyleTest
