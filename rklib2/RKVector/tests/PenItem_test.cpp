#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"
#include "testsupport/RKTestTempDir.h"

namespace RKPenItemTest {

using RKVectorTestFixture::P;
using RKVectorTestFixture::Shape;
using RKVectorTestFixture::Make;
using RKVectorTestFixture::Read;
using RKVectorTestFixture::WriteBlock;
using RKVectorTestFixture::Hex;
using RKVectorTestFixture::Unhex;

// A closed polygon of n points around the origin.
Shape Ring(int n, float r = 1.0f)
{
    std::vector<P> c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        c.push_back({float(r * std::cos(a)), float(r * std::sin(a)), uint8_t(i == 0 ? 0x10 : 0x14)});
    }
    return {c};
}

using App = RKVectorTestFixture::TestApp;

struct Item {
    RKVectorPenItemPolygon* raw = new RKVectorPenItemPolygon();
    RKInterfacePtr<IRKVectorPenItemPolygon> item;
    RKInterfacePtr<IRKPolygon> output;
    Item()
    {
        item.Attach(raw);
        output.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
        item->SetOutputPolygon(output);
    }
    void Add(const Shape& s)
    {
        RKInterfacePtr<IRKPolygon> p = Make(s);
        item->AddPolygon(p);
    }
};

TEST(PenItem, PlacesPolygonsInTurn)
{
    App app;
    Item it;
    it.Add(Ring(3));
    it.Add(Ring(4));
    it.Add(Ring(5));
    EXPECT_EQ(it.raw->GetPolygonCount(), 3u);
    it.item->Restart();
    for (int i = 0; i < 5; ++i)
        it.item->PlaceAt(0.0f, 0.0f, 0.0f);
    Shape out = Read(it.output.Get());
    ASSERT_EQ(out.size(), 5u);
    const size_t expect[] = {3, 4, 5, 3, 4};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(out[i].size(), expect[i]) << i;
}

TEST(PenItem, TurnsScalesSpinsAndMoves)
{
    App app;
    Item it;
    it.Add({{{1, 0, 0x10}, {1, 1, 0x14}, {0, 1, 0x14}}});
    float start = 0.5f, step = 0.25f;
    it.item->SetSpin(start, step);
    EXPECT_TRUE(it.raw->GetSpinFlag());
    it.item->Restart();
    EXPECT_EQ(it.raw->GetCurrentSpin(), 0.5f);
    it.item->PlaceAt(0.0f, 0.0f, 0.0f);
    it.item->PlaceAt(0.0f, 0.0f, 0.0f);
    Shape out = Read(it.output.Get());
    ASSERT_EQ(out.size(), 2u);
    // The point (1, 0) turned by 0.75 + pi, then by 1.0 + pi.
    const double turns[] = {0.75 + M_PI, 1.0 + M_PI};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(out[size_t(i)][0].x, std::cos(turns[i]), 1e-5) << i;
        EXPECT_NEAR(std::fabs(out[size_t(i)][0].y), std::fabs(std::sin(turns[i])), 1e-5) << i;
        // Turning keeps the distance from the origin.
        const P& q = out[size_t(i)][1];
        EXPECT_NEAR(q.x * q.x + q.y * q.y, 2.0, 1e-5);
    }
    EXPECT_FLOAT_EQ(it.raw->GetCurrentSpin(), 1.0f);

    // Without spin, scaled by 3 and moved to (10, 20), turned by pi.
    Item plain;
    plain.Add({{{0, 0, 0x10}, {1, 0, 0x14}, {0, 2, 0x14}}});
    float s = 3.0f;
    plain.item->Scale(s);
    plain.item->Restart();
    plain.item->PlaceAt(10.0f, 20.0f, 0.0f);
    Shape moved = Read(plain.output.Get());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0][0].x, 10.0, 1e-4);
    EXPECT_NEAR(moved[0][0].y, 20.0, 1e-4);
    EXPECT_NEAR(moved[0][1].x, 7.0, 1e-4);
    EXPECT_NEAR(moved[0][1].y, 20.0, 1e-4);
    EXPECT_NEAR(moved[0][2].x, 10.0, 1e-4);
    EXPECT_NEAR(moved[0][2].y, 14.0, 1e-4);
    // The item's own polygons are not moved.
    RKInterfacePtr<IRKUnknown> first;
    plain.item->GetPolygon(first, 0);
    RKInterfacePtr<IRKPolygon> fp;
    first.QueryInto(IID_IRKPolygon, fp);
    EXPECT_EQ(Read(fp.Get())[0][1].x, 1.0f);
}

TEST(PenItem, SpinWithZeroStepOnlyClearsTheFlag)
{
    App app;
    Item it;
    float start = 0.5f, step = 0.25f, zero = 0.0f, other = 9.0f;
    it.item->SetSpin(start, step);
    it.item->SetSpin(other, zero);
    EXPECT_FALSE(it.raw->GetSpinFlag());
    EXPECT_EQ(it.raw->GetSpinStart(), 0.5f);
    EXPECT_EQ(it.raw->GetSpinStep(), 0.25f);
}

TEST(PenItem, ExtentAndFitToWidth)
{
    App app;
    Item it;
    EXPECT_EQ(it.raw->GetExtent(), 1.0f);
    it.Add({{{-3, -4, 0x10}, {3, -4, 0x14}, {3, 4, 0x14}, {-3, 4, 0x14}}});
    EXPECT_EQ(it.raw->GetExtent(), 10.0f);
    float w = 5.0f;
    it.item->FitToWidth(w);
    EXPECT_EQ(it.raw->GetScaleX(), 0.5f);
    EXPECT_EQ(it.raw->GetScaleY(), 0.5f);
    // A smaller polygon leaves the extent.
    it.Add(Ring(4, 0.1f));
    EXPECT_EQ(it.raw->GetExtent(), 10.0f);
    float size = 2.0f;
    it.item->SetItemSize(size);
    it.item->FitToWidth(w);
    EXPECT_EQ(it.raw->GetScaleX(), 1.0f);
}

TEST(PenItem, EmptyItemWritesTwentyThreeBytes)
{
    App app;
    Item it;
    auto block = WriteBlock(it.item.Get());
    const std::vector<uint8_t> expect = {23, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0};
    EXPECT_EQ(block, expect);
}

TEST(PenItem, RecordsAreStoredLastFirstAndReadBack)
{
    App app;
    Item it;
    Shape a = Ring(3, 2.0f), b = Ring(6, 1.5f);
    it.Add(a);
    it.Add(b);
    float start = 0.125f, step = -0.5f, size = 1.75f;
    it.item->SetSpin(start, step);
    it.item->SetItemSize(size);
    auto block = WriteBlock(it.item.Get());
    ASSERT_GE(block.size(), 23u + 2 * 24);
    EXPECT_EQ(block[4], 1);
    EXPECT_EQ(block[19], 2);
    // B's record first: its point count at the record's offset 20.
    EXPECT_EQ(block[23 + 20], 6);

    Item back;
    RKByteCursor c(block.data(), block.size());
    c.Skip(5);
    ASSERT_TRUE(back.item->Read(c));
    EXPECT_EQ(c.GetRemaining(), 0u);
    ASSERT_EQ(back.raw->GetPolygonCount(), 2u);
    EXPECT_TRUE(back.raw->GetSpinFlag());
    EXPECT_EQ(back.raw->GetSpinStart(), 0.125f);
    EXPECT_EQ(back.raw->GetSpinStep(), -0.5f);
    EXPECT_EQ(back.item->GetItemSize(), 1.75f);
    RKInterfacePtr<IRKUnknown> p0, p1;
    back.item->GetPolygon(p0, 0);
    back.item->GetPolygon(p1, 1);
    RKInterfacePtr<IRKPolygon> q0, q1;
    p0.QueryInto(IID_IRKPolygon, q0);
    p1.QueryInto(IID_IRKPolygon, q1);
    EXPECT_EQ(Read(q0.Get())[0].size(), 6u);
    EXPECT_EQ(Read(q1.Get())[0].size(), 3u);
    // A second write of the same item gives the same bytes: the exporter's
    // records were released and made again.
    EXPECT_EQ(WriteBlock(it.item.Get()), block);
}

TEST(PenItem, DamagedBlocksKeepWhatWasRead)
{
    App app;
    Item it;
    it.Add(Ring(3));
    it.Add(Ring(5));
    auto block = WriteBlock(it.item.Get());
    const uint32_t first = block[23] | block[24] << 8;
    for (size_t n = 5; n < block.size(); ++n) {
        Item back;
        RKByteCursor c(block.data(), n);
        c.Skip(5);
        const bool ok = back.item->Read(c);
        EXPECT_FALSE(ok) << n;
        EXPECT_EQ(back.raw->GetPolygonCount(), n >= 23 + first ? 1u : 0u) << n;
    }
    // A count beyond the records stops at the end of the data.
    std::vector<uint8_t> more = block;
    more[19] = 200;
    Item back;
    RKByteCursor c(more.data(), more.size());
    c.Skip(5);
    EXPECT_FALSE(back.item->Read(c));
    EXPECT_EQ(back.raw->GetPolygonCount(), 2u);
}

TEST(PenItem, ListEditing)
{
    App app;
    Item it;
    it.Add(Ring(3));
    it.Add(Ring(4));
    RKInterfacePtr<IRKUnknown> poly;
    poly.Attach(RKCreatePolygon(nullptr));
    RKInterfacePtr<IRKUnknown> contour;
    contour.Attach(RKCreateContour(nullptr));
    // Out of range or no polygon: nothing changes.
    EXPECT_EQ(it.item->RemovePolygon(2), 2u);
    it.item->SetPolygon(2, poly);
    EXPECT_EQ(it.raw->GetPolygonCount(), 2u);
    EXPECT_EQ(it.item->InsertPolygon(3, poly), 2u);
    EXPECT_EQ(it.item->InsertPolygon(0, contour), 0u);
    EXPECT_EQ(it.raw->GetPolygonCount(), 2u);
    // Inserting at the count appends.
    EXPECT_EQ(it.item->InsertPolygon(2, poly), 3u);
    RKInterfacePtr<IRKUnknown> got;
    it.item->GetPolygon(got, 2);
    EXPECT_EQ(got.Get(), poly.Get());
    it.item->SetPolygon(0, poly);
    it.item->GetPolygon(got, 0);
    EXPECT_EQ(got.Get(), poly.Get());
    EXPECT_EQ(it.item->RemovePolygon(0), 2u);
    it.item->GetPolygon(got, 0);
    RKInterfacePtr<IRKPolygon> gp;
    got.QueryInto(IID_IRKPolygon, gp);
    EXPECT_EQ(Read(gp.Get())[0].size(), 4u);
    it.item->GetPolygon(got, 5);
    EXPECT_FALSE(got);
    // Never equal, even to itself.
    EXPECT_FALSE(it.item->IsEqual(it.item.Get()));
}

TEST(PenItem, CopyAppendsCopiesAndParameters)
{
    App app;
    Item a;
    a.Add(Ring(3));
    float start = 1.0f, step = 0.5f, size = 3.0f;
    a.item->SetSpin(start, step);
    a.item->SetItemSize(size);
    Item b;
    b.Add(Ring(7));
    b.item->CopyFrom(a.item.Get());
    EXPECT_EQ(b.raw->GetPolygonCount(), 2u);
    EXPECT_EQ(b.item->GetItemSize(), 3.0f);
    EXPECT_TRUE(b.raw->GetSpinFlag());
    RKInterfacePtr<IRKUnknown> mine, theirs;
    b.item->GetPolygon(mine, 1);
    a.item->GetPolygon(theirs, 0);
    EXPECT_NE(mine.Get(), theirs.Get());

    RKInterfacePtr<IRKVectorPenItem> clone;
    a.item->Clone(clone);
    auto* c = dynamic_cast<RKVectorPenItemPolygon*>(clone.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetPolygonCount(), 1u);
    EXPECT_EQ(c->GetSpinStep(), 0.5f);

    // Another kind changes nothing.
    RKInterfacePtr<IRKVectorPenItem> dot;
    dot.Attach(static_cast<IRKVectorPenItem*>(new RKVectorPenItemSingleContour()));
    b.item->CopyFrom(dot.Get());
    EXPECT_EQ(b.raw->GetPolygonCount(), 2u);
}

TEST(PenItem, SingleContourItem)
{
    App app;
    auto* raw = new RKVectorPenItemSingleContour();
    RKInterfacePtr<IRKVectorPenItemSingleContour> item;
    item.Attach(raw);
    RKInterfacePtr<IRKPolygon> output;
    output.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    item->SetOutputPolygon(output);
    RKInterfacePtr<IRKContour> dot;
    dot.Attach(dynamic_cast<IRKContour*>(RKCreateContour(nullptr)));
    dot->AddPoint(1.0f, 0.0f, 0x10);
    dot->AddPoint(0.0f, 1.0f, 0x14);
    dot->AddPoint(-1.0f, 0.0f, 0x14);
    item->SetContour(dot);
    float s = 4.0f;
    item->Scale(s); // not used by this kind
    item->Restart();
    item->PlaceAt(5.0f, 6.0f, 1.0f);
    Shape out = Read(output.Get());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][0].x, 6.0f);
    EXPECT_EQ(out[0][0].y, 6.0f);
    EXPECT_EQ(out[0][1].x, 5.0f);
    EXPECT_EQ(out[0][1].y, 7.0f);

    RKInterfacePtr<IRKUnknown> got;
    item->GetPolygon(got, 9);
    RKInterfacePtr<IRKUnknown> dotUnknown;
    dot.QueryInto(IID_IRKUnknown, dotUnknown);
    EXPECT_EQ(got.Get(), dotUnknown.Get());
    EXPECT_EQ(item->InsertPolygon(0, got), 0u);

    // Copy: the contour is cloned, the parameters stay.
    auto* other = new RKVectorPenItemSingleContour();
    RKInterfacePtr<IRKVectorPenItem> copy;
    copy.Attach(other);
    float size = 2.0f;
    item->SetItemSize(size);
    copy->CopyFrom(item.Get());
    ASSERT_TRUE(other->GetContourReference());
    EXPECT_NE(other->GetContourReference().Get(), dot.Get());
    EXPECT_EQ(other->GetContourReference()->GetPointCount(), 3);
    EXPECT_EQ(copy->GetItemSize(), 1.0f);

    // Index 0 empties; other indexes do nothing.
    item->RemovePolygon(1);
    EXPECT_TRUE(item->GetContourReference());
    item->RemovePolygon(0);
    EXPECT_FALSE(item->GetContourReference());
    item->SetPolygon(1, dotUnknown);
    EXPECT_FALSE(item->GetContourReference());
    item->SetPolygon(0, dotUnknown);
    EXPECT_EQ(item->GetContourReference().Get(), dot.Get());

    // Stored as a whole block: size 19, kind 2, version 1, the parameters.
    float start = 0.25f, step = 0.5f;
    item->SetSpin(start, step);
    auto block = WriteBlock(item.Get());
    ASSERT_EQ(block.size(), 19u);
    EXPECT_EQ(block[0], 19);
    EXPECT_EQ(block[4], 2);
    EXPECT_EQ(block[5], 1);
    EXPECT_EQ(block[6], 1);
    auto* back = new RKVectorPenItemSingleContour();
    RKInterfacePtr<IRKVectorPenItem> b;
    b.Attach(back);
    RKByteCursor c(block.data(), block.size());
    c.Skip(5);
    EXPECT_TRUE(b->Read(c));
    EXPECT_EQ(back->GetSpinStart(), 0.25f);
    EXPECT_EQ(back->GetItemSize(), 2.0f);
    EXPECT_TRUE(back->GetSpinFlag());
    EXPECT_FALSE(item->IsEqual(item.Get()));
}

TEST(PenItem, CreatedByClassId)
{
    App app;
    RKInterfacePtr<IRKVectorPenItem> p, s;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorPenItemPolygon, IID_IRKVectorPenItem, p));
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKVectorPenItemSingleContour, IID_IRKVectorPenItem, s));
    RKInterfacePtr<IRKVectorPenItemPolygon> pp;
    EXPECT_TRUE(p.QueryInto(IID_IRKVectorPenItemPolygon, pp));
    RKInterfacePtr<IRKVectorPenItemSingleContour> ss;
    EXPECT_TRUE(s.QueryInto(IID_IRKVectorPenItemSingleContour, ss));
    EXPECT_FALSE(s.QueryInto(IID_IRKVectorPenItemPolygon, pp));
}

// Python's item writer and reader agree with these blocks byte for byte.
TEST(PenItem, MatchesPythonWriter)
{
    App app;
    RKTestTempDir dir;
    const std::vector<std::vector<Shape>> cases = {
        {},
        {Ring(3)},
        {Ring(4, 2.5f), {{{0, 0, 0x10}, {3, 0, 0x14}, {3, 3, 0x18}, {0, 3, 0x18}}}, Ring(9, 0.75f)},
    };
    std::vector<std::vector<uint8_t>> ours;
    {
        std::ofstream f(dir / "cases.txt");
        for (const auto& polygons : cases) {
            Item it;
            for (const Shape& s : polygons) {
                f << "C";
                for (const P& p : s[0])
                    f << " " << p.x << " " << p.y << " " << int(p.type);
                f << "\nE\n";
                it.Add(s);
            }
            ours.push_back(WriteBlock(it.item.Get()));
            f << "I " << Hex(ours.back()) << "\n";
        }
    }
    const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKVector/tests/item_oracle.py " + dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, hex, verdict;
        s >> tag >> hex >> verdict;
        ASSERT_LT(i, cases.size());
        EXPECT_EQ(Unhex(hex), ours[i]) << i;
        EXPECT_EQ(verdict, "same") << i;
        ++i;
    }
    EXPECT_EQ(i, cases.size());
}

} // namespace RKPenItemTest
