#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"

namespace RKPolylineImporterTest {

struct App : RKVectorTestFixture::TestApp {
    App() : TestApp({RKGetGfxLibraryEntryPoint, RKGetVectorLibraryEntryPoint, RKFileModuleGetter}) {}
};

// The blocks written by the fixture, once per run.
class PolylineImporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new RKTestTempDir();
        const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " +
                                    RKTestSourceDir() + "/rklib2/RKVector/tests/pold_fixture.py " + dir->Path();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static std::vector<uint8_t> Block(const std::string& name)
    {
        std::ifstream in(*dir / (name + ".pold"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    struct Sub {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKFloatPoint origin;
    };
    static Sub Get(IRKTemplateVector* t, int32_t i)
    {
        Sub s;
        t->GetSubVector(i, s.polygon, s.brush, s.pen, s.origin);
        return s;
    }
    static uint32_t ColourOf(const RKInterfacePtr<IRKGfxFill>& f)
    {
        RKInterfacePtr<IRKGfxFillColour> c;
        return f.QueryInto(IID_IRKGfxFillColour, c) ? c->GetColour() : 0xDEADBEEFu;
    }
    bool Read(const std::string& name, RKInterfacePtr<IRKTemplateVector>& t, IRKPolylineImporter* importer)
    {
        const auto block = Block(name);
        return importer->ReadBlock(t, block.data(), uint32_t(block.size()));
    }

    static RKTestTempDir* dir;
    App app;
    RKPolylineImporter importer;
};

RKTestTempDir* PolylineImporterTest::dir = nullptr;

TEST_F(PolylineImporterTest, Version256ShortTables)
{
    RKInterfacePtr<IRKTemplateVector> t;
    ASSERT_TRUE(Read("v256", t, &importer));
    ASSERT_TRUE(t);
    EXPECT_EQ(*t->GetOffset(), RKFloatPoint(7, -9));
    ASSERT_EQ(t->GetSubVectorCount(), 3);
    EXPECT_TRUE(importer.IsLegacyFormat());

    Sub star = Get(t.Get(), 0);
    ASSERT_TRUE(star.polygon && star.pen && star.brush);
    EXPECT_EQ(star.polygon->GetTotalPointCount(), 10);
    EXPECT_EQ(star.origin, RKFloatPoint(10, 20));
    EXPECT_EQ(star.pen->GetWidth(), 3.0f);
    EXPECT_EQ(star.pen->GetJoinKind(), 2); // stored 7
    EXPECT_EQ(star.pen->GetMitreExtra(), 4.0f);
    EXPECT_EQ(ColourOf(star.pen->GetFillReference()), 0x0000FFu);
    EXPECT_EQ(star.pen->GetFillReference()->GetOpacity(), 255); // no byte 6 at 256
    ASSERT_TRUE(star.pen->GetStyle());
    EXPECT_EQ(star.pen->GetStyle()->GetKind(), uint32_t(kRKPenStylePlain));
    EXPECT_EQ(ColourOf(star.brush->GetFillReference()), 0x445566u);

    Sub bare = Get(t.Get(), 1);
    ASSERT_TRUE(bare.polygon);
    EXPECT_FALSE(bare.pen);
    EXPECT_FALSE(bare.brush);

    Sub ring = Get(t.Get(), 2);
    EXPECT_EQ(ring.polygon->GetContourCount(), 2);
    EXPECT_EQ(ring.origin, RKFloatPoint(-3, 4));
    EXPECT_EQ(ring.pen->GetJoinKind(), 1);
    EXPECT_EQ(ColourOf(ring.brush->GetFillReference()), 0x112233u);
}

TEST_F(PolylineImporterTest, Version257LongTablesAndTheLegacyTrailer)
{
    RKInterfacePtr<IRKTemplateVector> t;
    ASSERT_TRUE(Read("v257", t, &importer));
    Sub star = Get(t.Get(), 0);
    EXPECT_EQ(star.pen->GetFillReference()->GetOpacity(), 255 - 0x40);
    Sub ring = Get(t.Get(), 2);
    EXPECT_EQ(ring.brush->GetFillReference()->GetOpacity(), 255 - 0x10);

    ASSERT_TRUE(Read("v257trailer", t, &importer));
    star = Get(t.Get(), 0);
    EXPECT_EQ(ColourOf(star.brush->GetFillReference()), 0x00FF00u); // fill 1 of the trailer
    EXPECT_EQ(star.pen->GetWidth(), 5.0f);
    EXPECT_EQ(star.pen->GetJoinKind(), 3);
    EXPECT_EQ(ColourOf(star.pen->GetFillReference()), 0x010203u);
    ring = Get(t.Get(), 2);
    EXPECT_EQ(ColourOf(ring.brush->GetFillReference()), 0xABCDEFu);
    EXPECT_EQ(ring.brush->GetFillReference()->GetOpacity(), 200);
    EXPECT_EQ(ring.pen->GetWidth(), 1.5f);
    EXPECT_FALSE(ring.pen->GetFillReference());
}

TEST_F(PolylineImporterTest, Version258CurrentTrailerWithEmptyBlocks)
{
    RKInterfacePtr<IRKTemplateVector> t;
    ASSERT_TRUE(Read("v258", t, &importer));
    EXPECT_FALSE(importer.IsLegacyFormat());
    Sub star = Get(t.Get(), 0);
    ASSERT_TRUE(star.brush);
    EXPECT_FALSE(star.brush->GetFillReference()); // the empty fill block
    ASSERT_TRUE(star.pen);
    EXPECT_EQ(star.pen->GetWidth(), 2.5f);
    EXPECT_EQ(star.pen->GetJoinKind(), 3);
    EXPECT_EQ(ColourOf(star.pen->GetFillReference()), 0x0000AAu);
    Sub ring = Get(t.Get(), 2);
    EXPECT_FALSE(ring.pen); // the empty pen block
    ASSERT_TRUE(ring.brush);
    EXPECT_EQ(ColourOf(ring.brush->GetFillReference()), 0x00AA00u);
}

TEST_F(PolylineImporterTest, DamagedBlocksKeepWhatWasRead)
{
    RKInterfacePtr<IRKTemplateVector> t;
    // Fill index 2 of 2: that record and every later one are not imported.
    EXPECT_FALSE(Read("badindex", t, &importer));
    EXPECT_TRUE(Get(t.Get(), 0).polygon);
    EXPECT_FALSE(Get(t.Get(), 1).polygon);
    EXPECT_FALSE(Get(t.Get(), 2).polygon);

    t.Release();
    EXPECT_TRUE(Read("empty", t, &importer));
    EXPECT_EQ(t->GetSubVectorCount(), 0);
    EXPECT_EQ(*t->GetOffset(), RKFloatPoint(-5, 7));

    // A million records claimed in 250 bytes: only what fits is asked for.
    t.Release();
    EXPECT_FALSE(Read("overclaim", t, &importer));
    EXPECT_LE(t->GetSubVectorCount(), 10);
    EXPECT_TRUE(Get(t.Get(), 0).polygon);

    // The stored size runs past the bytes given: nothing is read.
    t.Release();
    EXPECT_FALSE(Read("cut", t, &importer));
    EXPECT_EQ(t->GetSubVectorCount(), 0);

    const uint8_t junk[40] = {'P', 'O', 'L', 'X'};
    t.Release();
    EXPECT_FALSE(importer.ReadBlock(t, junk, sizeof junk));
    ASSERT_TRUE(t); // made even so
    EXPECT_EQ(t->GetSubVectorCount(), 0);
    EXPECT_FALSE(importer.ReadBlock(t, nullptr, 0));
}

TEST_F(PolylineImporterTest, SingleRecordsSetTheCurrentObjects)
{
    const auto block = Block("v256");
    RKPolylineFills fills;
    RKPolylinePens pens;
    ASSERT_TRUE(importer.ReadFills(2, fills, block.data() + 32 + 12, nullptr, 256, block.data() + block.size()));
    ASSERT_TRUE(importer.ReadPens(2, pens, block.data() + 32, nullptr, 256, block.data() + block.size()));
    EXPECT_EQ(ColourOf(fills[1]), 0x445566u);
    const uint8_t* record = block.data() + 32 + 12 + 6;
    RKInterfacePtr<IRKPolygon> none;
    EXPECT_EQ(importer.ReadPolygonRecord(none, record, uint32_t(block.size() - 50), pens, fills, 256), 0);
    EXPECT_FALSE(none);
    ASSERT_TRUE(*importer.GetPolygon());
    EXPECT_EQ((*importer.GetPolygon())->GetTotalPointCount(), 10);
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    importer.GetPen(pen);
    ASSERT_TRUE(pen);
    EXPECT_NE(pen.Get(), pens[0].Get()); // a copy
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    importer.GetBrush(brush);
    EXPECT_EQ(ColourOf(brush->GetFillReference()), 0x445566u);
    EXPECT_EQ(*importer.GetOrigin(), RKFloatPoint(10, 20));

    // Appended to a given polygon; a short record or a bad index changes nothing.
    RKInterfacePtr<IRKPolygon> mine;
    mine.Attach(new RKPolygon());
    EXPECT_EQ(importer.ReadPolygonRecord(mine, record, uint32_t(block.size() - 50), pens, fills, 256), 0);
    EXPECT_EQ(importer.GetPolygon()->Get(), mine.Get());
    EXPECT_EQ(importer.ReadPolygonRecord(mine, record, 30, pens, fills, 256), -1);
    RKPolylineFills one(1);
    EXPECT_EQ(importer.ReadPolygonRecord(mine, record, uint32_t(block.size() - 50), pens, one, 256), -1);
    EXPECT_EQ(mine->GetContourCount(), 1);
}

TEST_F(PolylineImporterTest, EditorVariantRestoresEditValues)
{
    RKEditorPolylineImporter editor;
    const auto block = Block("edits");
    RKPolylineFills fills;
    RKPolylinePens pens;
    ASSERT_TRUE(editor.ReadFills(2, fills, block.data() + 32, nullptr, 258, block.data() + block.size()));
    RKInterfacePtr<IRKPolygon> none;
    const uint8_t* record = block.data() + 32 + 8;
    ASSERT_EQ(editor.ReadPolygonRecord(none, record, uint32_t(block.size() - 40), pens, fills, 258), 1);
    RKInterfacePtr<IRKContour> c;
    RKPolygonPosition pos = (*editor.GetPolygon())->GetHeadPosition();
    (*editor.GetPolygon())->GetNext(c, &pos);
    RKInterfacePtr<IRKEditContour> edit;
    ASSERT_TRUE(c.QueryInto(IID_IRKEditContour, edit));
    const uint32_t* values = edit->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(values, values + 4), (std::vector<uint32_t>{1, 0, 1, 1}));

    // Several contours: every contour is editable and takes its bits by point.
    const uint8_t* second = record + (record[0] | record[1] << 8);
    RKInterfacePtr<IRKPolygon> ring;
    ring.Attach(new RKPolygon());
    ASSERT_GT(editor.ReadPolygonRecord(ring, second, uint32_t(block.data() + block.size() - second), pens, fills,
                                       258),
              0);
    EXPECT_EQ(ring->GetContourCount(), 2);
    pos = ring->GetHeadPosition();
    int32_t ones = 0;
    while (pos) {
        ring->GetNext(c, &pos);
        ASSERT_TRUE(c.QueryInto(IID_IRKEditContour, edit));
        for (int32_t i = 0; i < c->GetPointCount(); ++i)
            ones += edit->GetEditValueArray()[i] != 0;
    }
    EXPECT_GT(ones, 0);
    // The plain importer's contours are not editable.
    importer.ReadPolygonRecord(none, record, uint32_t(block.size() - 40), pens, fills, 258);
    pos = (*importer.GetPolygon())->GetHeadPosition();
    (*importer.GetPolygon())->GetNext(c, &pos);
    EXPECT_FALSE(c.QueryInto(IID_IRKEditContour, edit));
}

TEST_F(PolylineImporterTest, PolylineDataBuildsContoursAtTheMarks)
{
    RKPolylineData data;
    // Two squares flattened with a bridge: points 0-3, bridge 4, 5-8, back 9.
    const int32_t xs[] = {0, 10, 10, 0, 0, 2, 4, 4, 2, 0};
    const int32_t ys[] = {0, 0, 10, 10, 0, 2, 2, 4, 4, 0};
    for (int i = 0; i < 10; ++i)
        data.points.push_back({xs[i] << 16, ys[i] << 16, uint8_t(i == 4 ? 2 : 0), 0});
    data.marks.push_back({4, 10});
    data.header.pointCount = 10;
    data.header.markCount = 1;
    RKInterfacePtr<IRKPolygon> out;
    out.Attach(new RKPolygon());
    const RKFloatRect old(0, 0, 1, 1);
    out->AddRectangle(&old, false);
    importer.BuildFromPolylineData(out, &data);
    EXPECT_EQ(importer.GetPolygon()->Get(), out.Get());
    ASSERT_EQ(out->GetContourCount(), 2); // the old contour is gone
    RKFloatRect b;
    out->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(0, 0, 10, 10));
    // Counts larger than the arrays, and marks that name no point.
    data.header.pointCount = 1000;
    data.marks[0] = {-1, 70000};
    RKInterfacePtr<IRKPolygon> fresh;
    importer.BuildFromPolylineData(fresh, &data);
    EXPECT_FALSE(fresh);
    EXPECT_EQ((*importer.GetPolygon())->GetTotalPointCount(), 10);
}

TEST_F(PolylineImporterTest, ImportFileReadsAVectorFile)
{
    RKPolylineData data;
    for (int i = 0; i < 4; ++i)
        data.points.push_back({(i == 1 || i == 2 ? 20 : 0) << 16, (i >= 2 ? 30 : 0) << 16, 0, 0});
    data.header.pointCount = 4;
    const std::string path = *dir / "shape.pol";
    {
        RKVectorFile file;
        file.SetPath(path.c_str());
        ASSERT_TRUE(file.Open(RK_OPEN_WRITE));
        file.Write(&data, 0, nullptr);
        file.Close();
    }
    RKInterfacePtr<IRKPolygon> out;
    importer.ImportFile(out, RKString(path.c_str()));
    ASSERT_TRUE(*importer.GetPolygon());
    RKFloatRect b;
    (*importer.GetPolygon())->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(0, 0, 20, 30));
    RKInterfacePtr<IRKPolygon> given;
    given.Attach(new RKPolygon());
    importer.ImportFile(given, RKString((*dir / "no-such.pol").c_str()));
    EXPECT_FALSE(given);
}

TEST(PolylineImporterModule, SharedInstanceByClassId)
{
    App app;
    RKInterfacePtr<IRKPolylineImporter> a, b, editor;
    ASSERT_TRUE(app.app.GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, a));
    ASSERT_TRUE(app.app.GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, b));
    EXPECT_EQ(a.Get(), b.Get());
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKEditorPolylineImporter, IID_IRKPolylineImporter, editor));
    EXPECT_NE(dynamic_cast<RKEditorPolylineImporter*>(editor.Get()), nullptr);
}

} // namespace RKPolylineImporterTest
