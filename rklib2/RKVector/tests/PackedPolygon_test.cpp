#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKPackedBits.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"
#include "testsupport/RKTestTempDir.h"

namespace RKPackedPolygonTest {

using RKVectorTestFixture::P;
using RKVectorTestFixture::Shape;
using RKVectorTestFixture::Make;
using RKVectorTestFixture::Read;

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

struct Rig {
    RKPolygonExporter* exporter = new RKPolygonExporter();
    RKPolygonImporter* importer = new RKPolygonImporter();
    RKInterfacePtr<IRKPolygonExporter> e;
    RKInterfacePtr<IRKPolygonImporter> i;
    Rig()
    {
        e.Attach(exporter);
        i.Attach(importer);
    }
    std::vector<uint8_t> Export(const Shape& s, bool editable = false)
    {
        const uint8_t* r = e->ExportPolygon(Make(s, editable), 0, 0, RKPoint(0, 0));
        return r ? std::vector<uint8_t>(r, r + Get32(r)) : std::vector<uint8_t>();
    }
    Shape Import(const std::vector<uint8_t>& record)
    {
        RKInterfacePtr<IRKPolygon> out;
        RKFloatPoint origin;
        EXPECT_TRUE(i->ImportPolygonFrom(out, record.data(), uint32_t(record.size()), origin));
        return Read(out.Get());
    }
};

TEST(PackedPolygon, OnePointHasFiveByteStreams)
{
    Rig rig;
    const auto r = rig.Export({{{1.0f, 2.0f, 0x10}}});
    ASSERT_EQ(r.size(), 24u + 5 + 5 + 1 + 1);
    EXPECT_EQ(Get16(&r[20]), 1);
    EXPECT_EQ(Get32(&r[24]), 256u);
    EXPECT_EQ(r[28], 0); // the 5-bit width field 0 and 3 pad bits
    EXPECT_EQ(Get32(&r[29]), 512u);
}

TEST(PackedPolygon, DeltaWidths)
{
    // A delta of -1 among deltas of magnitude 1: w 2, the field 1.
    auto s = RKPolygonExporter::EncodeDeltas({0, 1, 0});
    ASSERT_EQ(s.size(), 5u + 1);
    EXPECT_EQ(s[4] >> 3, 1);            // w - 1
    EXPECT_EQ((s[4] >> 1) & 3, 3);      // +1 + 2
    EXPECT_EQ(((s[4] & 1) << 1) | (s[5] >> 7), 1); // -1 + 2
    // 255: w 9, its low 8 bits first, then the ninth.
    s = RKPolygonExporter::EncodeDeltas({0, 255});
    EXPECT_EQ(s[4] >> 3, 8);
    const uint32_t field = 255 + 256;
    RKPackedBitReader reader(s.data() + 4, s.size() - 4);
    reader.Get(5);
    EXPECT_EQ(reader.Get(9), field);
    EXPECT_EQ(((s[4] & 7) << 5) | (s[5] >> 3), int(field & 0xFF));
    // Coordinates come back rounded down to the 1/256 grid.
    EXPECT_EQ(RKPolygonExporter::ToFixed(3.3f), 844);
    EXPECT_EQ(RKPolygonExporter::ToFixed(-0.001f), -1);
    EXPECT_EQ(RKPolygonExporter::ToFixed(NAN), 0);
    EXPECT_EQ(RKPolygonExporter::ToFixed(1e30f), (1 << 30) - 1); // saturated
}

TEST(PackedPolygon, SquareOpenAndTwoContours)
{
    Rig rig;
    const Shape square = {{{0, 0, 0x10}, {10, 0, 0x14}, {10, 10, 0x14}, {0, 10, 0x14}}};
    auto r = rig.Export(square);
    EXPECT_EQ(Get16(&r[22]), 0);
    EXPECT_EQ(r[8], 1);
    RKInterfacePtr<IRKPolygon> out;
    RKFloatPoint origin;
    rig.i->ImportPolygon(out, r.data(), origin);
    RKPolygonPosition pos = out->GetHeadPosition();
    RKInterfacePtr<IRKContour> first;
    out->GetNext(first, &pos);
    RKInterfacePtr<IRKEditContour> editable;
    EXPECT_TRUE(first->QueryInterface(IID_IRKEditContour, editable.GetVoidAddressOf()));
    const Shape back = Read(out.Get());
    ASSERT_EQ(back.size(), 1u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(back[0][k].x, square[0][k].x);
        EXPECT_EQ(back[0][k].y, square[0][k].y);
        EXPECT_EQ(back[0][k].type, square[0][k].type);
    }
    const Shape open = {{{0, 0, 0x11}, {5, 5, 0x14}}};
    r = rig.Export(open);
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(rig.Import(r)[0][0].type, 0x11);
    // p = 3 and q = 4 points: n = 9, marks (2, 8) and (7, 3).
    const Shape two = {{{0, 0, 0x10}, {4, 0, 0x14}, {4, 4, 0x14}},
                       {{10, 10, 0x10}, {12, 10, 0x14}, {12, 12, 0x14}, {10, 12, 0x14}}};
    r = rig.Export(two);
    EXPECT_EQ(Get16(&r[20]), 9);
    ASSERT_EQ(Get16(&r[22]), 2);
    EXPECT_EQ(r[8], 1);
    const size_t marks = r.size() - 4 * 2 - 2; // before the two edit-bit bytes
    EXPECT_EQ(Get16(&r[marks]), 2);
    EXPECT_EQ(Get16(&r[marks + 2]), 8);
    EXPECT_EQ(Get16(&r[marks + 4]), 7);
    EXPECT_EQ(Get16(&r[marks + 6]), 3);
    const Shape read = rig.Import(r);
    ASSERT_EQ(read.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(read[c].size(), two[c].size());
        for (size_t k = 0; k < two[c].size(); ++k) {
            EXPECT_EQ(read[c][k].x, two[c][k].x);
            EXPECT_EQ(read[c][k].y, two[c][k].y);
            EXPECT_EQ(read[c][k].type, k == 0 ? 0x10 : 0x14);
        }
    }
    // A contour closing with a curve gets its two controls back at its end.
    const Shape dome = {{{0, 0, 0x10}, {10, 0, 0x14}, {10, 10, 0x18}, {0, 10, 0x18}},
                        {{20, 0, 0x10}, {30, 0, 0x14}, {30, 5, 0x14}}};
    const Shape domeBack = rig.Import(rig.Export(dome));
    ASSERT_EQ(domeBack.size(), 2u);
    ASSERT_EQ(domeBack[0].size(), 4u);
    EXPECT_EQ(domeBack[0][2].type, 0x18);
    EXPECT_EQ(domeBack[0][3].type, 0x18);
    EXPECT_EQ(domeBack[0][3].y, 10);
}

TEST(PackedPolygon, EditBitsHoldsAndLimits)
{
    Rig rig;
    // Edit values of an editable contour become the edit bits.
    auto polygon = Make({{{0, 0, 0x10}, {1, 0, 0x14}, {1, 1, 0x14}}}, true);
    RKPolygonPosition pos = polygon->GetHeadPosition();
    RKInterfacePtr<IRKContour> c;
    polygon->GetNext(c, &pos);
    RKInterfacePtr<IRKEditContour> e;
    ASSERT_TRUE(c->QueryInterface(IID_IRKEditContour, e.GetVoidAddressOf()));
    e->SetEditValue(1, 7);
    const uint8_t* r = rig.e->ExportPolygon(polygon, 5, 6, RKPoint(65536, -65536));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[Get32(r) - 1], 0x40); // bit 1 of the one edit byte
    EXPECT_EQ(Get16(r + 4), 5);
    EXPECT_EQ(Get16(r + 6), 6);
    RKInterfacePtr<IRKPolygon> out;
    RKFloatPoint origin;
    rig.i->ImportPolygon(out, r, origin);
    EXPECT_EQ(origin.x, 1.0f);
    EXPECT_EQ(origin.y, -1.0f);
    // Records stay while a hold is active.
    rig.e->HoldRecords(true);
    rig.e->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
    rig.e->ReleaseRecords();
    EXPECT_EQ(rig.exporter->GetRecordCount(), 2);
    rig.e->HoldRecords(false);
    rig.e->ReleaseRecords();
    EXPECT_EQ(rig.exporter->GetRecordCount(), 0);
    // Nothing for an empty polygon; more than 65535 points are refused.
    EXPECT_EQ(rig.e->ExportPolygon(Make({}), 0, 0, RKPoint(0, 0)), nullptr);
    std::vector<P> huge(65536, P{1, 1, 0x14});
    huge[0].type = 0x10;
    EXPECT_EQ(rig.e->ExportPolygon(Make({huge}), 0, 0, RKPoint(0, 0)), nullptr);
    huge.resize(65535);
    EXPECT_NE(rig.e->ExportPolygon(Make({huge}), 0, 0, RKPoint(0, 0)), nullptr);
}

TEST(PackedPolygon, DamagedRecordsNeverLoopOrOverrun)
{
    Rig rig;
    const Shape two = {{{0, 0, 0x10}, {4, 0, 0x14}, {4, 4, 0x14}},
                       {{10, 10, 0x10}, {12, 10, 0x14}, {12, 12, 0x14}}};
    const auto good = rig.Export(two);
    RKInterfacePtr<IRKPolygon> out;
    RKFloatPoint origin;
    // Every cut of the record: refused or read, never past the cut.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + cut);
        rig.i->ImportPolygonFrom(out, part.data(), uint32_t(part.size()), origin);
    }
    // A bridge whose mark points backwards, and marks that name nothing.
    std::vector<uint8_t> bad = good;
    const size_t marks = bad.size() - 8 - 1;
    bad[marks + 2] = 0; // resume 0
    bad[marks + 3] = 0;
    EXPECT_TRUE(rig.i->ImportPolygonFrom(out, bad.data(), uint32_t(bad.size()), origin));
    EXPECT_GE(out->GetTotalPointCount(), 1);
    bad = good;
    bad[marks] = 0x77;
    EXPECT_TRUE(rig.i->ImportPolygonFrom(out, bad.data(), uint32_t(bad.size()), origin));
    // A size field larger than the buffer is bounded by the buffer.
    bad = good;
    bad[0] = 0xFF;
    bad[1] = 0xFF;
    rig.i->ImportPolygonFrom(out, bad.data(), uint32_t(bad.size()), origin);
    // Control points that do not pair up become lines.
    uint8_t types[] = {0x10, 0x18, 0x14, 0x18, 0x18, 0x18, 0x14, 0x18};
    RKPolygonImporter::ValidateTypes(types, 8);
    const uint8_t want[] = {0x10, 0x14, 0x14, 0x14, 0x18, 0x18, 0x14, 0x14};
    EXPECT_EQ(std::memcmp(types, want, 8), 0);
}

// Random polygons against the Python writer and reader, both ways, bit for bit.
TEST(PackedPolygon, MatchesThePythonWriterAndReader)
{
    Rig rig;
    RKTestTempDir dir;
    std::ofstream cases(dir / "cases.txt");
    std::vector<std::vector<uint8_t>> ours;
    std::vector<Shape> shapes;
    RKSRand(99);
    for (int k = 0; k < 60; ++k) {
        Shape s;
        const int contours = 1 + RKRand() % 4;
        for (int c = 0; c < contours; ++c) {
            std::vector<P> pts;
            const int n = 1 + RKRand() % 20;
            const float scale = k % 3 == 0 ? 1000.0f : 5.0f;
            for (int i = 0; i < n; ++i) {
                const float x = (RKRand() - 16384) / 16384.0f * scale;
                const float y = (RKRand() - 16384) / 16384.0f * scale;
                uint8_t t = i == 0 ? (RKRand() % 2 ? 0x10 : 0x11) : 0x14;
                pts.push_back({x, y, t});
            }
            // Some contours close with a curve.
            if (n >= 4 && RKRand() % 2) {
                pts[n - 1].type = 0x18;
                pts[n - 2].type = 0x18;
            }
            s.push_back(pts);
        }
        shapes.push_back(s);
        for (const auto& c : s) {
            cases << "C";
            for (const P& p : c) {
                char b[64];
                std::snprintf(b, sizeof b, " %.9g %.9g %d", double(p.x), double(p.y), p.type);
                cases << b;
            }
            cases << '\n';
        }
        cases << "E\n";
        ours.push_back(rig.Export(s));
        cases << "R ";
        for (uint8_t b : ours.back()) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", b);
            cases << h;
        }
        cases << '\n';
    }
    cases.close();
    const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKVector/tests/packed_oracle.py " + dir / "cases.txt" + " " +
                                dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    size_t written = 0, read = 0;
    Shape python;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "W") {
            std::string hex;
            s >> hex;
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            ASSERT_LT(written, ours.size());
            size_t at = 0;
            while (at < bytes.size() && at < ours[written].size() && bytes[at] == ours[written][at])
                ++at;
            EXPECT_EQ(at, bytes.size()) << "polygon " << written << " differs at byte " << at << " of "
                                        << bytes.size();
            EXPECT_EQ(bytes.size(), ours[written].size());
            // Our reader takes Python's record to the points Python reads.
            ++written;
        } else if (kind == "P") {
            python.emplace_back();
            double x, y;
            int t;
            while (s >> x >> y >> t)
                python.back().push_back({float(x), float(y), uint8_t(t)});
        } else if (kind == "E") {
            const Shape back = rig.Import(ours[read]);
            ASSERT_EQ(back.size(), python.size()) << "polygon " << read;
            for (size_t c = 0; c < back.size(); ++c) {
                ASSERT_EQ(back[c].size(), python[c].size()) << "polygon " << read << " contour " << c;
                for (size_t i = 0; i < back[c].size(); ++i) {
                    EXPECT_EQ(back[c][i].x, python[c][i].x);
                    EXPECT_EQ(back[c][i].y, python[c][i].y);
                    EXPECT_EQ(back[c][i].type, python[c][i].type);
                }
            }
            python.clear();
            ++read;
        }
    }
    EXPECT_EQ(written, ours.size());
    EXPECT_EQ(read, ours.size());
}

} // namespace RKPackedPolygonTest

namespace RKPackedPolygonRangeTest {

// Coordinates beyond what a record can store again are kept at its edge,
// so that reading, writing and reading give the same polygon.
TEST(PackedPolygon, ImportKeepsStorableRange)
{
    // One closed point at x = (2^31 - 1) / 256, y = -2^31 / 256.
    std::vector<uint8_t> record(36, 0);
    record[0] = 36;
    record[8] = 1;
    record[20] = 1;
    const uint32_t x = 0x7FFFFFFF, y = 0x80000000;
    for (int i = 0; i < 4; ++i) {
        record[24 + i] = uint8_t(x >> (8 * i));
        record[29 + i] = uint8_t(y >> (8 * i));
    }
    RKInterfacePtr<IRKPolygonImporter> importer;
    importer.Attach(new RKPolygonImporter());
    RKInterfacePtr<IRKPolygon> polygon;
    RKFloatPoint origin;
    ASSERT_TRUE(importer->ImportPolygonFrom(polygon, record.data(), uint32_t(record.size()), origin));
    RKPolygonPosition pos = polygon->GetHeadPosition();
    ASSERT_TRUE(pos);
    RKInterfacePtr<IRKContour> c;
    polygon->GetNext(c, &pos);
    ASSERT_EQ(c->GetPointCount(), 1);
    EXPECT_EQ(c->GetXArray()[0], 4194303.5f);
    EXPECT_EQ(c->GetYArray()[0], -4194304.0f);
    // Written and read again: the same point.
    RKInterfacePtr<IRKPolygonExporter> exporter;
    exporter.Attach(new RKPolygonExporter());
    const uint8_t* again = exporter->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
    ASSERT_NE(again, nullptr);
    RKInterfacePtr<IRKPolygon> back;
    ASSERT_TRUE(importer->ImportPolygonFrom(back, again, again[0] | again[1] << 8, origin));
    pos = back->GetHeadPosition();
    back->GetNext(c, &pos);
    EXPECT_EQ(c->GetXArray()[0], 4194303.5f);
    EXPECT_EQ(c->GetYArray()[0], -4194304.0f);
}

} // namespace RKPackedPolygonRangeTest
