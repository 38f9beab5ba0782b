#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"

namespace RKPenPropertiesTest {

using RKVectorTestFixture::WriteBlock;
using RKVectorTestFixture::Hex;
using RKVectorTestFixture::Unhex;

// A pen item that only knows its size.
class FakeItem : public RKUnknown, public virtual IRKVectorPenItem {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVectorPenItem)
            return Answer(static_cast<IRKVectorPenItem*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetSize() override { return 0; }
    bool Write(RKByteCursor&) override { return false; }
    bool Read(RKByteCursor&) override { return false; }
    bool IsEqual(IRKUnknown*) override { return false; }
    void CopyFrom(IRKUnknown*) override {}
    void Clone(RKInterfacePtr<IRKVectorPenItem>& out) override
    {
        auto* c = new FakeItem();
        c->size = size;
        out.Attach(c);
    }
    void CopyParameters(IRKVectorPenItem*) override {}
    void SetAuxiliaryValues(int32_t, int32_t) override {}
    void Reserved() override {}
    void SetSpin(const float&, const float&) override {}
    void FitToWidth(const float&) override {}
    void SetItemSize(const float& s) override { size = s; }
    float GetItemSize() override { return size; }
    void Scale(const float&) override {}
    void PlaceAt(const float&, const float&, const float&) override {}
    void Restart() override {}
    void GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t) override { out.Release(); }
    void SetPolygon(uint32_t, RKInterfacePtr<IRKUnknown>&) override {}
    uint32_t InsertPolygon(uint32_t, RKInterfacePtr<IRKUnknown>&) override { return 0; }
    uint32_t RemovePolygon(uint32_t) override { return 0; }

    float size = 1.0f;
};

// A pen style whose block is its tag: size 10, kind 1, version 3, tag.
class FakeStyle : public RKUnknown, public virtual IRKVectorPenStyle {
public:
    static inline int s_created = 0;
    FakeStyle() { ++s_created; }

    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVectorPenStyle)
            return Answer(static_cast<IRKVectorPenStyle*>(this), out);
        if (iid == IID_IRKFileBuffer)
            return Answer(static_cast<IRKFileBuffer*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetSize() override { return 10; }
    bool Write(RKByteCursor& c) override
    {
        c.Write32(10);
        c.Write8(1);
        c.Write8(3);
        return c.Write32(uint32_t(tag));
    }
    bool Read(RKByteCursor& c) override
    {
        readLegacy = legacy;
        if (legacy) {
            c.Skip(8);
            tag = c.ReadInt32();
            return true;
        }
        c.Read8();
        tag = c.ReadInt32();
        return !c.HasFailed();
    }
    void Initialise(RKString&, const uint32_t&, const float*, uint32_t, const float&, uint32_t) override {}
    void SetKind(const uint32_t&) override {}
    uint32_t GetKind() override { return 1; }
    void SetStampItem(RKInterfacePtr<IRKVectorPenItem>& item) override { stamp = item.Get(); }
    IRKVectorPenItem* GetStampItem() override { return stamp.Get(); }
    void SetStampDivisor(const float& d) override { divisor = d; }
    float GetStampDivisor() override { return divisor; }
    void SetNibValue(const float&) override {}
    const float& GetNibValue() override { return divisor; }
    void SetDecorationFlags(const uint32_t& f) override { flags = f; }
    uint32_t GetDecorationFlags() override { return flags; }
    void SetDecorationItem(RKInterfacePtr<IRKVectorPenItem>& item) override { decoration = item.Get(); }
    IRKVectorPenItem* GetDecorationItem() override { return decoration.Get(); }
    float GetDecorationAngle(const float*, const float*, int32_t, int32_t, int32_t) override { return 0; }
    void SetDecorationSize(const float&) override {}
    float GetDecorationSize() override { return 1; }
    void SetExtraItemKind(const uint32_t&) override {}
    uint32_t GetExtraItemKind() override { return 0; }
    void SetExtraItem(RKInterfacePtr<IRKVectorPenItem>&) override {}
    IRKVectorPenItem* GetExtraItem() override { return nullptr; }
    void GetDashes(float** l, uint32_t* n) override
    {
        *l = dash;
        *n = dashCount;
    }
    void SetSimpleDash(const float& length, float offset, uint32_t units) override
    {
        dash[0] = length;
        dash[1] = -length;
        dashCount = 2;
        dashOffset = offset;
        dashUnits = units;
    }
    void SetDashes(const float*, uint32_t, const float&, uint32_t) override {}
    void GetDashPattern(const float**, uint32_t*, float*, const float&, uint32_t) override {}
    bool IsEqual(IRKVectorPenStyle* other) override
    {
        auto* o = dynamic_cast<FakeStyle*>(other);
        return o && o->tag == tag;
    }
    void CopyFrom(IRKVectorPenStyle* other) override
    {
        if (auto* o = dynamic_cast<FakeStyle*>(other))
            tag = o->tag;
    }
    void Clone(RKInterfacePtr<IRKVectorPenStyle>& out) override
    {
        auto* c = new FakeStyle();
        c->tag = tag;
        out.Attach(c);
    }
    void CopyPatternFrom(IRKVectorPenStyle*) override {}
    void CopyStartDecorationFrom(IRKVectorPenStyle*) override {}
    void CopyEndDecorationFrom(IRKVectorPenStyle*) override {}
    bool ReadFile(const char*) override { return false; }
    bool WriteFile(const char*) override { return false; }
    void ImportPolygonFile(const char*) override {}
    int32_t GetPatternTag() override { return 0; }
    void SetPatternTag(int32_t) override {}
    int32_t GetStartTag() override { return 0; }
    void SetStartTag(int32_t) override {}
    int32_t GetEndTag() override { return 0; }
    void SetEndTag(int32_t) override {}
    RKString& GetName() override { return name; }
    void SetLegacyFormat(bool on) override { legacy = on; }

    int32_t tag = 0;
    bool legacy = false, readLegacy = false;
    uint32_t flags = 0;
    float divisor = 1.0f;
    float dash[2] = {};
    uint32_t dashCount = 0;
    float dashOffset = -1;
    uint32_t dashUnits = 99;
    RKInterfacePtr<IRKVectorPenItem> stamp, decoration;
    RKString name;
};

IRKUnknown* CreateFakeStyle(void*)
{
    return static_cast<IRKVectorPenStyle*>(new FakeStyle());
}

const RKClassTableEntry kFakeTable[] = {
    {&CLSID_RKVectorPenStyle, CreateFakeStyle},
    {nullptr, nullptr},
};
std::atomic<RKLibraryEntryPoint*> g_fakeEntry{nullptr};

// The graphics and vector modules, and with styles the fake pen style.
struct App {
    RKTestApp app;
    explicit App(bool styles = false)
    {
        app.RegisterThread();
        app.RegisterLibrary(RKGetGfxLibraryEntryPoint());
        app.RegisterLibrary(RKGetVectorLibraryEntryPoint());
        if (styles)
            app.RegisterLibrary(RKGetModuleEntryPoint(g_fakeEntry, kFakeTable));
    }
    ~App() { app.UnregisterThread(); }
};

RKInterfacePtr<IRKVectorPenProperties2> NewPen()
{
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    pen.Attach(static_cast<IRKVectorPenProperties2*>(new RKVectorPenProperties2()));
    return pen;
}

RKInterfacePtr<IRKVectorBrushProperties> NewBrush()
{
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    brush.Attach(static_cast<IRKVectorBrushProperties*>(new RKVectorBrushProperties()));
    return brush;
}

RKInterfacePtr<IRKGfxFill> ColourFill(uint32_t colour)
{
    RKInterfacePtr<IRKGfxFill> fill;
    EXPECT_TRUE(RKApp::GetCurrent()->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFill, fill));
    RKInterfacePtr<IRKGfxFillColour> c;
    fill.QueryInto(IID_IRKGfxFillColour, c);
    c->SetColour(colour);
    return fill;
}

uint32_t ColourOf(IRKGfxFill* fill)
{
    RKInterfacePtr<IRKGfxFillColour> c;
    RKInterfacePtr<IRKGfxFill>(fill).QueryInto(IID_IRKGfxFillColour, c);
    return c ? c->GetColour() : 0xDEADBEEF;
}

// Reads a block as a container does: size and kind first, then the pen.
RKInterfacePtr<IRKVectorPenProperties2> ReadBlock(const std::vector<uint8_t>& block, size_t* used = nullptr)
{
    RKInterfacePtr<IRKVectorPenProperties2> pen = NewPen();
    RKByteCursor c(block.data(), block.size());
    c.Skip(5);
    pen->Read(c);
    if (used)
        *used = block.size() - c.GetRemaining();
    return pen;
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

void PutF(std::vector<uint8_t>& v, float f)
{
    Put32(v, std::bit_cast<uint32_t>(f));
}

TEST(PenProperties, NewPenWritesTwentySixBytes)
{
    App app;
    auto pen = NewPen();
    EXPECT_EQ(pen->GetWidth(), 1.0f);
    EXPECT_EQ(pen->GetMitreExtra(), 0.0f);
    EXPECT_EQ(pen->GetJoinKind(), 2);
    EXPECT_EQ(pen->GetStyle(), nullptr);
    EXPECT_FALSE(pen->GetFill());
    EXPECT_EQ(pen->GetSize(), 26);
    const std::vector<uint8_t> expect = {0x1A, 0, 0, 0, 1, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 2, 0, 0, 0,
                                         0,    0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteBlock(pen.Get()), expect);
}

TEST(PenProperties, CornerKindOutsideRangeReadsAsRound)
{
    App app;
    for (int32_t join : {7, -1, 4}) {
        auto pen = NewPen();
        pen->SetJoinKind(join);
        EXPECT_EQ(pen->GetJoinKind(), join); // the setter takes any value
        auto back = ReadBlock(WriteBlock(pen.Get()));
        EXPECT_EQ(back->GetJoinKind(), 2) << join;
    }
    auto pen = NewPen();
    pen->SetJoinKind(kRKJoinMitre);
    EXPECT_EQ(ReadBlock(WriteBlock(pen.Get()))->GetJoinKind(), 3);
}

TEST(PenProperties, UnknownFillKindIsSteppedOverBySize)
{
    App app;
    std::vector<uint8_t> block;
    Put32(block, 0); // size, patched below
    block.push_back(1);
    block.push_back(1);
    PutF(block, 5.0f);
    PutF(block, 0.25f);
    Put32(block, 1);
    // Fill part of kind 4, size 12.
    Put32(block, 12);
    block.push_back(4);
    for (int i = 0; i < 7; ++i)
        block.push_back(0xEE);
    Put32(block, 0); // no style
    block[0] = uint8_t(block.size());
    size_t used = 0;
    auto pen = ReadBlock(block, &used);
    EXPECT_FALSE(pen->GetFill());
    EXPECT_EQ(pen->GetWidth(), 5.0f);
    EXPECT_EQ(pen->GetMitreExtra(), 0.25f);
    EXPECT_EQ(pen->GetJoinKind(), 1);
    EXPECT_EQ(used, block.size());
}

TEST(PenProperties, FillPartRoundTripsAndIsCopiedOnClone)
{
    App app;
    auto pen = NewPen();
    auto fill = ColourFill(0x112233);
    pen->SetFill(fill);
    float w = 3.5f;
    pen->SetWidth(w);
    EXPECT_EQ(pen->GetSize(), 18 + 25 + 4);
    auto block = WriteBlock(pen.Get());
    EXPECT_EQ(block[18 + 4], 1); // the fill's kind
    auto back = ReadBlock(block);
    ASSERT_TRUE(back->GetFill());
    EXPECT_EQ(ColourOf(back->GetFill().Get()), 0x112233u);
    EXPECT_TRUE(pen->IsEqual(back.Get()));
    EXPECT_FALSE(pen->IsDifferent(back.Get()));

    // Shared: a change through another holder shows in the pen.
    RKInterfacePtr<IRKGfxFillColour> holder;
    fill.QueryInto(IID_IRKGfxFillColour, holder);
    auto clone = pen->Clone();
    holder->SetColour(0x445566);
    EXPECT_EQ(ColourOf(pen->GetFill().Get()), 0x445566u);
    // The clone's fill is its own copy.
    EXPECT_NE(clone->GetFill().Get(), fill.Get());
    EXPECT_EQ(ColourOf(clone->GetFill().Get()), 0x112233u);
    EXPECT_EQ(clone->GetWidth(), 3.5f);
}

TEST(PenProperties, InterpolatesWidthAndFills)
{
    App app;
    auto a = NewPen();
    auto b = NewPen();
    float two = 2.0f, four = 4.0f;
    a->SetWidth(two);
    b->SetWidth(four);
    b->SetJoinKind(kRKJoinBevel);
    RKInterfacePtr<IRKVectorPenProperties> bp(b.Get());
    EXPECT_EQ(a->Interpolate(bp, 0.0)->GetWidth(), 2.0f);
    EXPECT_EQ(a->Interpolate(bp, 1.0)->GetWidth(), 4.0f);
    auto mid = a->Interpolate(bp, 0.5);
    EXPECT_EQ(mid->GetWidth(), 3.0f);
    EXPECT_EQ(mid->GetJoinKind(), 2); // this pen's
    EXPECT_FALSE(mid->GetFill());

    // Only one fill: the new pen keeps what it copied from this pen.
    a->SetFill(ColourFill(0x000000));
    auto one = a->Interpolate(bp, 0.5);
    ASSERT_TRUE(one->GetFill());
    EXPECT_EQ(ColourOf(one->GetFill().Get()), 0u);
    EXPECT_NE(one->GetFill().Get(), a->GetFill().Get());

    b->SetFill(ColourFill(0x0080FF));
    auto both = a->Interpolate(bp, 0.5);
    ASSERT_TRUE(both->GetFill());
    EXPECT_EQ(ColourOf(both->GetFill().Get()), 0x00407Fu);
}

TEST(PenProperties, EqualityAndDifference)
{
    App app;
    auto a = NewPen();
    auto b = NewPen();
    EXPECT_TRUE(a->IsEqual(b.Get()));
    EXPECT_TRUE(a->IsDifferent(nullptr));
    auto brush = NewBrush();
    EXPECT_FALSE(a->IsDifferent(brush.Get()));
    EXPECT_FALSE(a->IsEqual(brush.Get()));
    // An absent fill equals only an absent fill, either way round.
    b->SetFill(ColourFill(1));
    EXPECT_FALSE(a->IsEqual(b.Get()));
    EXPECT_FALSE(b->IsEqual(a.Get()));
    EXPECT_TRUE(a->IsDifferent(b.Get()));
    a->SetFill(ColourFill(1));
    EXPECT_TRUE(a->IsEqual(b.Get()));
    float w = 1.5f;
    a->SetWidth(w);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    b->SetWidth(w);
    float m = 0.5f;
    b->SetMitreExtra(m);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    a->SetMitreExtra(m);
    b->SetJoinKind(kRKJoinNone);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    a->SetJoinKind(kRKJoinNone);
    EXPECT_TRUE(a->IsEqual(b.Get()));
    // An absent style equals only an absent style.
    RKInterfacePtr<IRKVectorPenStyle> style;
    style.Attach(new FakeStyle());
    a->SetStyle(style);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    EXPECT_FALSE(b->IsEqual(a.Get()));
    // CopyFrom of something that is no pen changes nothing.
    a->CopyFrom(brush.Get());
    EXPECT_EQ(a->GetWidth(), 1.5f);
    b->CopyFrom(a.Get());
    EXPECT_TRUE(a->IsEqual(b.Get()));
    EXPECT_NE(b->GetStyle(), a->GetStyle()); // a clone of the style
}

TEST(PenProperties, HalfExtent)
{
    App app;
    auto pen = NewPen();
    float w = 4.0f, m = 2.0f;
    pen->SetWidth(w);
    pen->SetMitreExtra(m);
    pen->SetJoinKind(kRKJoinMitre);
    EXPECT_EQ(pen->GetHalfExtent(), 4.0f);
    pen->SetJoinKind(kRKJoinRound);
    EXPECT_EQ(pen->GetHalfExtent(), 2.0f);

    auto* raw = new FakeStyle();
    RKInterfacePtr<IRKVectorPenStyle> style;
    style.Attach(raw);
    pen->SetStyle(style);
    EXPECT_EQ(pen->GetHalfExtent(), 2.0f); // no decoration flags
    raw->flags = 3;
    EXPECT_EQ(pen->GetHalfExtent(), 2.0f); // no decoration item: b is 0
    auto* item = new FakeItem();
    item->size = 3.0f;
    raw->decoration.Attach(item);
    EXPECT_EQ(pen->GetHalfExtent(), 6.0f); // 3 * 4 / 2
    item->size = 0.5f;
    EXPECT_EQ(pen->GetHalfExtent(), 2.0f); // b 1 below r
    item->size = 3.0f;
    raw->stamp.Attach(new FakeItem());
    raw->divisor = 2.0f;
    EXPECT_EQ(pen->GetHalfExtent(), 3.0f); // width over the divisor
    raw->divisor = 0.0f;
    EXPECT_EQ(pen->GetHalfExtent(), 6.0f); // a divisor of 0 leaves the width
}

TEST(PenProperties, DashedStyleAndLegacySwitch)
{
    App app;
    auto pen = NewPen();
    pen->SetDashedStyle(); // no style: nothing
    auto* raw = new FakeStyle();
    RKInterfacePtr<IRKVectorPenStyle> style;
    style.Attach(raw);
    pen->SetStyle(style);
    float w = 3.0f;
    pen->SetWidth(w);
    pen->SetDashedStyle();
    EXPECT_EQ(raw->dashCount, 2u);
    EXPECT_EQ(raw->dash[0], 6.0f);
    EXPECT_EQ(raw->dash[1], -6.0f);
    EXPECT_EQ(raw->dashOffset, 0.0f);
    EXPECT_EQ(raw->dashUnits, 0u);
    pen->SetFill(ColourFill(7));
    pen->SetLegacyFormat(true);
    EXPECT_TRUE(raw->legacy);
    // Written in the current layout all the same, parts included.
    EXPECT_EQ(pen->GetSize(), 18 + 25 + 10);
    auto block = WriteBlock(pen.Get());
    EXPECT_EQ(block[4], 1);
    EXPECT_EQ(block[18 + 4], 1);
    EXPECT_EQ(block[18 + 5], 3); // the colour fill's current version
    EXPECT_FALSE(raw->legacy);
}

TEST(PenProperties, StylePartIsCreatedByClassIdAndRead)
{
    App app(true);
    auto pen = NewPen();
    auto* raw = new FakeStyle();
    raw->tag = 0x5151;
    RKInterfacePtr<IRKVectorPenStyle> style;
    style.Attach(raw);
    pen->SetStyle(style);
    auto block = WriteBlock(pen.Get());
    ASSERT_EQ(block.size(), 18u + 4 + 10);
    size_t used = 0;
    auto back = ReadBlock(block, &used);
    EXPECT_EQ(used, block.size());
    auto* read = dynamic_cast<FakeStyle*>(back->GetStyle());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->tag, 0x5151);
    EXPECT_TRUE(pen->IsEqual(back.Get()));
}

TEST(PenProperties, DamagedStylePartIsSkippedBySize)
{
    App app; // the module's own pen style reads the part
    std::vector<uint8_t> block = {0, 0, 0, 0, 1, 1};
    PutF(block, 2.0f);
    PutF(block, 0.0f);
    Put32(block, 2);
    Put32(block, 0);
    Put32(block, 10);
    block.push_back(1);
    block.push_back(3);
    Put32(block, 77);
    Put32(block, 0xA5A5A5A5); // what follows the pen
    size_t used = 0;
    auto pen = ReadBlock(block, &used);
    // A dash count of 77 runs past the part: the style keeps its defaults.
    ASSERT_NE(pen->GetStyle(), nullptr);
    EXPECT_EQ(pen->GetStyle()->GetKind(), 1u);
    EXPECT_EQ(pen->GetWidth(), 2.0f);
    EXPECT_EQ(used, block.size() - 4);
}

TEST(PenProperties, DamagedSizesStopTheReader)
{
    App app;
    std::vector<uint8_t> good = WriteBlock(NewPen().Get());
    // Truncated in the fixed fields: nothing beyond what was there.
    for (size_t n = 5; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        auto pen = ReadBlock(cut);
        EXPECT_TRUE(pen->GetWidth() == 1.0f) << n;
    }
    // A part size below its header, and one past the data.
    for (uint32_t bad : {1u, 4u, 1000u}) {
        std::vector<uint8_t> block(good.begin(), good.begin() + 18);
        Put32(block, bad);
        block.push_back(1);
        Put32(block, 0);
        auto pen = NewPen();
        RKByteCursor c(block.data(), block.size());
        c.Skip(5);
        EXPECT_FALSE(pen->Read(c)) << bad;
        EXPECT_FALSE(pen->GetFill());
        EXPECT_LE(c.GetPosition(), block.data() + block.size());
    }
}

// Legacy blocks: size, version word, width, mitre extra, corner kind, fill
// part from its kind word, style part.
std::vector<uint8_t> LegacyHead(float width, float mitre, int32_t join)
{
    std::vector<uint8_t> v;
    Put32(v, 0);
    Put32(v, 1);
    PutF(v, width);
    PutF(v, mitre);
    Put32(v, uint32_t(join));
    return v;
}

TEST(PenProperties, LegacyBlocks)
{
    App app(true);
    // A colour fill's legacy block, then a style's legacy block.
    std::vector<uint8_t> v = LegacyHead(2.5f, 1.0f, 9);
    RKInterfacePtr<IRKGfxFill> fill = ColourFill(0xABCDEF);
    fill->SetCompactForm(1);
    RKInterfacePtr<IRKFileBuffer> fb;
    fill.QueryInto(IID_IRKFileBuffer, fb);
    std::vector<uint8_t> fillBlock = WriteBlock(fb.Get());
    v.insert(v.end(), fillBlock.begin(), fillBlock.end());
    Put32(v, 1);
    Put32(v, 12);
    Put32(v, 0x77);
    Put32(v, 0xFFFFFFFF); // trailing bytes inside the block
    v[0] = uint8_t(v.size());
    v.push_back(0xEE); // after the block

    auto pen = NewPen();
    pen->SetLegacyFormat(true);
    RKByteCursor c(v.data(), v.size());
    EXPECT_TRUE(pen->Read(c));
    EXPECT_EQ(c.GetRemaining(), 1u);
    EXPECT_EQ(pen->GetWidth(), 2.5f);
    EXPECT_EQ(pen->GetMitreExtra(), 1.0f);
    EXPECT_EQ(pen->GetJoinKind(), 9); // any value is accepted
    ASSERT_TRUE(pen->GetFill());
    EXPECT_EQ(ColourOf(pen->GetFill().Get()), 0xABCDEFu);
    auto* style = dynamic_cast<FakeStyle*>(pen->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->readLegacy);
    EXPECT_EQ(style->tag, 0x77);

    // Written again: the current layout, which reads back the same.
    auto block = WriteBlock(pen.Get());
    EXPECT_EQ(block.size(), 18u + 25 + 10);
    auto back = ReadBlock(block);
    EXPECT_EQ(ColourOf(back->GetFill().Get()), 0xABCDEFu);
    EXPECT_EQ(back->GetWidth(), 2.5f);

    // Another fill kind is stepped over by the size word after it; the
    // older writers' "-1, 0" for no fill is the two words alone.
    for (uint32_t kind : {5u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> w = LegacyHead(1.0f, 0.0f, 2);
        Put32(w, kind);
        Put32(w, kind == 5 ? 12 : 0);
        if (kind == 5)
            Put32(w, 0xDDDDDDDD);
        Put32(w, 1);
        Put32(w, 12);
        Put32(w, 0x99);
        w[0] = uint8_t(w.size());
        auto p = NewPen();
        p->SetLegacyFormat(true);
        RKByteCursor wc(w.data(), w.size());
        EXPECT_TRUE(p->Read(wc));
        EXPECT_FALSE(p->GetFill());
        auto* s = dynamic_cast<FakeStyle*>(p->GetStyle());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->tag, 0x99) << kind;
        EXPECT_EQ(wc.GetRemaining(), 0u);
    }

    // A block size past the data, or below the fixed part, reads nothing.
    for (uint32_t size : {19u, 200u}) {
        std::vector<uint8_t> w = LegacyHead(7.0f, 0.0f, 2);
        Put32(w, 0xFFFFFFFF);
        Put32(w, 0);
        w[0] = uint8_t(size);
        auto p = NewPen();
        p->SetLegacyFormat(true);
        RKByteCursor wc(w.data(), w.size());
        EXPECT_FALSE(p->Read(wc));
        EXPECT_EQ(p->GetWidth(), 1.0f);
    }
}

TEST(BrushProperties, CopyCloneInterpolateEqual)
{
    App app;
    auto a = NewBrush();
    auto b = NewBrush();
    EXPECT_FALSE(a->GetFill());
    EXPECT_TRUE(a->IsEqual(b.Get()));
    auto pen = NewPen();
    // The other must be a brush description.
    EXPECT_FALSE(a->IsEqual(nullptr));

    auto fill = ColourFill(0x102030);
    a->SetFill(fill);
    EXPECT_EQ(a->GetFill().Get(), fill.Get()); // shared
    EXPECT_FALSE(a->IsEqual(b.Get()));
    EXPECT_FALSE(b->IsEqual(a.Get()));
    EXPECT_EQ(b->Interpolate(a, 0.5)->GetFill().Get(), nullptr);
    EXPECT_EQ(a->Interpolate(b, 0.5)->GetFill().Get(), nullptr);

    // Copy into a brush without fill: a clone.
    b->CopyFrom(a);
    ASSERT_TRUE(b->GetFill());
    EXPECT_NE(b->GetFill().Get(), fill.Get());
    EXPECT_TRUE(a->IsEqual(b.Get()));
    // Copy into a brush with a fill: its own fill takes the values, so a
    // holder of that fill sees them.
    auto c = NewBrush();
    auto own = ColourFill(0);
    c->SetFill(own);
    c->CopyFrom(a);
    EXPECT_EQ(c->GetFill().Get(), own.Get());
    EXPECT_EQ(ColourOf(own.Get()), 0x102030u);
    // Copy of a brush without fill empties.
    auto empty = NewBrush();
    c->CopyFrom(empty);
    EXPECT_FALSE(c->GetFill());

    auto clone = a->Clone();
    EXPECT_NE(clone->GetFill().Get(), fill.Get());
    EXPECT_EQ(ColourOf(clone->GetFill().Get()), 0x102030u);

    auto d = NewBrush();
    d->SetFill(ColourFill(0x30507F));
    auto mid = a->Interpolate(d, 0.5);
    EXPECT_EQ(ColourOf(mid->GetFill().Get()), 0x203857u);
}

TEST(PenProperties, CreatedByClassId)
{
    App app;
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties2, pen));
    RKInterfacePtr<IRKVectorPenProperties> one;
    EXPECT_TRUE(pen.QueryInto(IID_IRKVectorPenProperties, one));
    RKInterfacePtr<IRKFileBuffer> fb;
    EXPECT_TRUE(pen.QueryInto(IID_IRKFileBuffer, fb));
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties, brush));
    RKInterfacePtr<IRKFileBuffer> none;
    EXPECT_FALSE(brush.QueryInto(IID_IRKFileBuffer, none));
}

// The Python writer and reader in tools/plxwrite agree with these blocks
// byte for byte.
TEST(PenProperties, MatchesPythonWriter)
{
    App app;
    RKTestTempDir dir;
    struct Case {
        float width, mitre;
        int32_t join;
        int64_t colour; // -1: no fill
    };
    const Case cases[] = {{1, 0, 2, -1}, {2.5f, 0.75f, 3, 0x123456}, {0.125f, 4, 0, 0xFF00FF}, {7, 1, 1, -1}};
    {
        std::ofstream f(dir.Path() + "/cases.txt");
        for (const Case& k : cases) {
            auto pen = NewPen();
            pen->SetWidth(k.width);
            pen->SetMitreExtra(k.mitre);
            pen->SetJoinKind(k.join);
            if (k.colour >= 0)
                pen->SetFill(ColourFill(uint32_t(k.colour)));
            f << "P " << std::bit_cast<uint32_t>(k.width) << " " << std::bit_cast<uint32_t>(k.mitre) << " "
              << k.join << " " << k.colour << " " << Hex(WriteBlock(pen.Get())) << "\n";
        }
    }
    const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKVector/tests/pen_oracle.py " + dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir.Path() + "/out.txt");
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, python, verdict;
        s >> tag >> python >> verdict;
        ASSERT_LT(i, std::size(cases));
        EXPECT_EQ(verdict, "same") << i;
        auto back = ReadBlock(Unhex(python));
        EXPECT_EQ(back->GetWidth(), cases[i].width);
        EXPECT_EQ(back->GetMitreExtra(), cases[i].mitre);
        EXPECT_EQ(back->GetJoinKind(), cases[i].join);
        EXPECT_EQ(bool(back->GetFill()), cases[i].colour >= 0);
        if (cases[i].colour >= 0)
            EXPECT_EQ(ColourOf(back->GetFill().Get()), uint32_t(cases[i].colour));
        ++i;
    }
    EXPECT_EQ(i, std::size(cases));
}

} // namespace RKPenPropertiesTest
