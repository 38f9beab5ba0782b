#include <gtest/gtest.h>

#include <vector>

#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

// A fill of no kind: the base alone.
class BaseFill : public RKGfxFill {
public:
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override { out.Release(); }
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill*, double) override { out.Release(); }
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override { out.Release(); }
};

RKInterfacePtr<RKGfxFillColour> NewFill()
{
    RKInterfacePtr<RKGfxFillColour> f;
    f.Attach(new RKGfxFillColour());
    return f;
}

std::vector<uint8_t> Written(RKGfxFillColour* f)
{
    std::vector<uint8_t> out(size_t(f->GetSize()) + 8, 0xEE);
    RKByteCursor cursor(out.data(), out.size());
    EXPECT_TRUE(f->Write(cursor));
    out.resize(size_t(cursor.GetPosition() - out.data()));
    return out;
}

} // namespace

TEST(FillBase, SevenByteRecordAndComparisons)
{
    RKInterfacePtr<RKGfxFill> base;
    base.Attach(new BaseFill());
    base->SetOpacity(128);
    base->SetInvert(1);
    int32_t five = 5;
    base->SetStoredValue(five);
    std::vector<uint8_t> out(7);
    RKByteCursor cursor(out.data(), out.size());
    EXPECT_EQ(base->GetSize(), 7);
    ASSERT_TRUE(base->Write(cursor));
    EXPECT_EQ(out, (std::vector<uint8_t>{0x80, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00}));
    EXPECT_EQ(cursor.GetRemaining(), 0u);

    RKInterfacePtr<RKGfxFill> other;
    other.Attach(new BaseFill());
    RKByteCursor in(static_cast<const uint8_t*>(out.data()), out.size());
    ASSERT_TRUE(other->Read(in));
    other->SetInvert(0);
    other->SetPolygonPreTransformed(1);
    int32_t nine = 9;
    other->SetModeValue(nine);
    EXPECT_TRUE(base->IsEqual(other.Get()));

    other->SetOpacityLock(1);
    other->SetOpacity(3);
    EXPECT_EQ(other->GetOpacity(), 128);
    EXPECT_FALSE(other->ReservedQuery());
}

TEST(FillColour, FileFormRoundTripKeepsAllButTheModeValue)
{
    auto f = NewFill();
    f->SetColour(0x00112233);
    f->SetSchemeRef(0x50 | 3);
    f->SetAlphaPolicy(2);
    f->SetOpacity(200);
    int32_t mode = 3, stored = -7;
    f->SetModeValue(mode);
    f->SetStoredValue(stored);
    auto bytes = Written(f.Get());
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes[0], 25);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 3);
    EXPECT_EQ(bytes[6], 200);

    auto g = NewFill();
    RKByteCursor in(static_cast<const uint8_t*>(bytes.data() + 5), bytes.size() - 5);
    ASSERT_TRUE(g->Read(in));
    EXPECT_EQ(g->GetColour(), 0x00112233u);
    EXPECT_EQ(g->GetSchemeRef(), 0x53);
    EXPECT_EQ(g->GetAlphaPolicy(), 2);
    EXPECT_EQ(g->GetOpacity(), 200);
    EXPECT_EQ(g->GetStoredValue(), -7);
    EXPECT_EQ(g->GetModeValue(), 0);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(FillColour, CompactFormKeepsTheModeValueButNotTheSchemeReference)
{
    auto f = NewFill();
    f->SetCompactForm(1);
    f->SetColour(0x00ABCDEF);
    f->SetSchemeRef(0x40);
    int32_t mode = 1;
    f->SetModeValue(mode);
    f->SetAlphaPolicy(1);
    auto bytes = Written(f.Get());
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 24);
    auto g = NewFill();
    g->SetCompactForm(1);
    RKByteCursor in(static_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(g->Read(in));
    EXPECT_EQ(g->GetColour(), 0x00ABCDEFu);
    EXPECT_EQ(g->GetModeValue(), 1);
    EXPECT_EQ(g->GetAlphaPolicy(), 1);
    EXPECT_EQ(g->GetSchemeRef(), 0);
}

TEST(FillColour, OlderVersionsAndDamagedRecords)
{
    // Version 1: opacity, invert, pre-transformed, a spare byte, colour,
    // mode value, policy.
    const uint8_t v1[] = {1, 90, 1, 0, 0, 0x33, 0x22, 0x11, 0, 4, 0, 0, 0, 2, 0, 0, 0};
    auto f = NewFill();
    RKByteCursor c1(v1, sizeof v1);
    ASSERT_TRUE(f->Read(c1));
    EXPECT_EQ(f->GetOpacity(), 90);
    EXPECT_EQ(f->GetColour(), 0x112233u);
    EXPECT_EQ(f->GetModeValue(), 4);
    EXPECT_EQ(f->GetAlphaPolicy(), 2);

    const uint8_t v2[] = {2, 10, 0, 0, 1, 0, 0, 0, 0x44, 0, 0, 0, 1, 0, 0, 0};
    auto g = NewFill();
    RKByteCursor c2(v2, sizeof v2);
    ASSERT_TRUE(g->Read(c2));
    EXPECT_EQ(g->GetColour(), 0x44u);
    EXPECT_EQ(g->GetAlphaPolicy(), 1);
    EXPECT_EQ(g->GetStoredValue(), 1);

    const uint8_t v9[] = {9, 1, 2, 3};
    auto h = NewFill();
    RKByteCursor c9(v9, sizeof v9);
    EXPECT_TRUE(h->Read(c9));
    EXPECT_EQ(c9.GetRemaining(), 3u);

    // Every cut of a version-3 record leaves the defaults and says so.
    auto src = NewFill();
    src->SetColour(0xFF);
    src->SetOpacity(7);
    auto bytes = Written(src.Get());
    for (size_t cut = 5; cut < bytes.size(); ++cut) {
        auto d = NewFill();
        d->SetColour(0x123456);
        RKByteCursor in(static_cast<const uint8_t*>(bytes.data() + 5), cut - 5);
        EXPECT_FALSE(d->Read(in)) << cut;
        EXPECT_EQ(d->GetColour(), 0u) << cut;
        EXPECT_EQ(d->GetOpacity(), 255) << cut;
    }
    auto d = NewFill();
    d->SetCompactForm(1);
    RKByteCursor shortCompact(static_cast<const uint8_t*>(bytes.data()), 23);
    EXPECT_FALSE(d->Read(shortCompact));

    // A write with no room writes nothing past the block.
    std::vector<uint8_t> small(10, 0xEE);
    RKByteCursor out(small.data(), small.size());
    EXPECT_FALSE(src->Write(out));
    EXPECT_EQ(small, std::vector<uint8_t>(10, 0xEE));
}

TEST(FillColour, InterpolateCopyAndEquality)
{
    auto red = NewFill();
    red->SetColour(0x0000FF);
    auto blue = NewFill();
    blue->SetColour(0xFF0000);
    blue->SetOpacity(55);
    RKInterfacePtr<IRKGfxFill> mid;
    red->Interpolate(mid, blue.Get(), 0.5);
    auto* m = dynamic_cast<RKGfxFillColour*>(mid.Get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetColour(), 0x7F007Fu);
    EXPECT_EQ(m->GetOpacity(), 155);

    RKInterfacePtr<RKGfxFill> plain;
    plain.Attach(new BaseFill());
    RKInterfacePtr<IRKGfxFill> clone;
    red->Interpolate(clone, plain.Get(), 0.5);
    EXPECT_TRUE(red->IsEqual(clone.Get()));

    auto copy = NewFill();
    copy->CopyFrom(blue.Get());
    EXPECT_TRUE(copy->IsEqual(blue.Get()));
    copy->SetSchemeRef(16);
    EXPECT_FALSE(copy->IsEqual(blue.Get()));
    EXPECT_FALSE(red->IsEqual(plain.Get()));
}

TEST(ColourSelection, TableEntriesFollowModeDepthAndProcessor)
{
    RKInterfacePtr<RKGfxBrushColour> brush;
    brush.Attach(new RKGfxBrushColour());
    const RKGfxColourSpanRoutine* table = RKGfxBrushColour::GetTable();
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(table[i], table[48 + i]);
    RKGfxPixelFormat f;
    f.SetDepth(16, false);
    RKGfxPixelBuffer b(f, RKRect(0, 0, 1, 1), 2, nullptr);
    int32_t zero = 0, three = 3;
    int path = RKCpuHasMMX() ? 1 : 0;
    EXPECT_EQ(brush->SelectColourRoutine(&b, false, false, false, &zero), table[path * 24 + 0]);
    EXPECT_EQ(brush->SelectColourRoutine(&b, true, true, true, &three), table[48 + path * 24 + 5 * 4 + 0]);
    EXPECT_EQ(brush->SelectColourRoutine(&b, false, true, false, &zero), table[path * 24 + 0]);
    f.SetDepth(24, false);
    RKGfxPixelBuffer b24(f, RKRect(0, 0, 1, 1), 4, nullptr);
    EXPECT_EQ(brush->SelectColourRoutine(&b24, true, false, true, &zero), table[path * 24 + 4 * 4 + 2]);
    f.SetDepth(8, false);
    RKGfxPixelBuffer b8(f, RKRect(0, 0, 1, 1), 4, nullptr);
    EXPECT_EQ(brush->SelectColourRoutine(&b8, false, false, false, &zero), nullptr);
}

// From a graduated fill a colour fill takes the first stop's colour and
// scheme reference; its alpha-plane policy stays its own.
TEST(FillColour, CopyFromAGraduatedFillTakesTheFirstStop)
{
    RKInterfacePtr<RKGfxFillGraduated> ramp;
    ramp.Attach(new RKGfxFillGraduated());
    const uint32_t colours[] = {0x00112233, 0x00445566};
    ramp->SetColours(colours, 2);
    ramp->SetOpacity(77);
    auto copy = NewFill();
    copy->SetColour(0x00ABCDEF);
    copy->SetSchemeRef(32);
    copy->SetAlphaPolicy(RK_ALPHA_POLICY_IGNORE);
    copy->CopyFrom(ramp.Get());
    EXPECT_EQ(copy->GetColour(), 0x00112233u);
    EXPECT_EQ(copy->GetSchemeRef(), 0); // the ramp has no scheme references
    EXPECT_EQ(copy->GetAlphaPolicy(), RK_ALPHA_POLICY_IGNORE);
    EXPECT_EQ(copy->GetOpacity(), 77);
    ramp->SetUseSchemeRefs(1);
    if (int32_t* refs = ramp->GetSchemeRefs()) {
        refs[0] = 48;
        copy->CopyFrom(ramp.Get());
        EXPECT_EQ(copy->GetSchemeRef(), 48);
    }
    RKInterfacePtr<RKGfxFillGraduated> empty;
    empty.Attach(new RKGfxFillGraduated());
    empty->SetColours(colours, 0);
    copy->CopyFrom(empty.Get());
    EXPECT_EQ(copy->GetColour(), 0u);
}
