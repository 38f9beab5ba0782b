#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draw/IRKDrawStyleMan.h"
#include "draw/RKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "platform/RKSysFontEngine.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"
#include "testsupport/RKTestTempDir.h"

namespace RKDrawTest {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

RKInterfacePtr<IRKDrawText> MakeDraw(uint8_t fresh)
{
    RKInterfacePtr<IRKDrawText> out;
    EXPECT_TRUE(RKGetDrawLibraryEntryPoint()->CreateInstance(CLSID_RKDraw, IID_IRKDrawText, out.GetVoidAddressOf(),
                                                             &fresh));
    return out;
}

RKDraw* Impl(const RKInterfacePtr<IRKDrawText>& p)
{
    return dynamic_cast<RKDraw*>(p.Get());
}

struct Point {
    int type;
    double x, y;
};

// What fontTools reads from a font for some character codes.
struct Oracle {
    std::map<int, std::vector<int>> records; // code -> advance and box
    std::map<int, std::vector<Point>> outlines;
    std::map<int, std::string> names; // id -> hex of the UTF-16LE text

    static Oracle Read(const std::string& font, const std::vector<int>& codes)
    {
        RKTestTempDir dir;
        std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/draw/tests/font_oracle.py " + font;
        for (int c : codes)
            command += " " + std::to_string(c);
        command += " > " + dir / "oracle.txt";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Oracle o;
        std::ifstream in(dir / "oracle.txt");
        std::string line;
        int code = -1;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            if (kind == "G") {
                s >> code;
                std::vector<int> v;
                int n;
                while (s >> n)
                    v.push_back(n);
                o.records[code] = v;
            } else if (kind == "P") {
                Point p;
                s >> p.type >> p.x >> p.y;
                o.outlines[code].push_back(p);
            } else if (kind == "N") {
                int id;
                std::string hex;
                s >> id >> hex;
                o.names[id] = hex;
            }
        }
        return o;
    }
};

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string out;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        out += b;
    }
    return out;
}

// The UTF-16 units of a 512-byte name output up to the NUL, as hex.
std::string NameHex(const uint8_t out[512])
{
    size_t n = 0;
    while (n + 1 < 512 && (out[n] || out[n + 1]))
        n += 2;
    return Hex(out, n);
}

std::vector<Point> PointsOf(IRKPolygon* polygon, int* contours = nullptr)
{
    const RKVectorTestFixture::Shape shape = RKVectorTestFixture::Read(polygon);
    std::vector<Point> points;
    for (const auto& contour : shape)
        for (const auto& point : contour)
            points.push_back({point.type, point.x, point.y});
    if (contours)
        *contours = int(shape.size());
    return points;
}

RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    return p;
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKReleaseSharedDraw();
        draw = MakeDraw(1);
        ASSERT_TRUE(draw);
        const int32_t value = 0;
        ASSERT_EQ(draw->Open(&value, nullptr), 0);
    }
    void TearDown() override
    {
        draw.Release();
        RKReleaseSharedDraw();
    }
    // A font slot and a set of attributes over it, made current.
    int16_t AddFont(const char* path, const RKDrawTypeMatrix& m, int16_t* set = nullptr)
    {
        const int16_t format = -3, option = 0;
        const int16_t slot = draw->AddFontFile(&format, path, &option);
        EXPECT_GE(slot, 0) << path;
        const int16_t weight = 0;
        const int16_t id = draw->RegisterAttributes(&slot, &weight, &m, 1);
        EXPECT_GE(id, 0);
        EXPECT_EQ(draw->SelectAttributes(&id), 0);
        if (set)
            *set = id;
        return slot;
    }
    RKInterfacePtr<IRKDrawText> draw;
};

TEST(DrawModule, SharedInstanceRule)
{
    RKReleaseSharedDraw();
    RKInterfacePtr<IRKDrawText> first = MakeDraw(0);
    RKInterfacePtr<IRKDrawText> again = MakeDraw(0);
    EXPECT_EQ(first.Get(), again.Get()); // the shared one
    RKInterfacePtr<IRKDrawText> fresh = MakeDraw(1);
    EXPECT_NE(fresh.Get(), first.Get()); // a new object, the first stays shared
    EXPECT_EQ(MakeDraw(0).Get(), first.Get());
    // Without an argument the byte counts as 0.
    RKInterfacePtr<IRKDrawText> none;
    ASSERT_TRUE(RKGetDrawLibraryEntryPoint()->CreateInstance(CLSID_RKDraw, IID_IRKDrawText, none.GetVoidAddressOf(),
                                                             nullptr));
    EXPECT_EQ(none.Get(), first.Get());
    // Close drops the module's shared object: the next request makes a new one.
    first->Close();
    RKInterfacePtr<IRKDrawText> next = MakeDraw(0);
    EXPECT_NE(next.Get(), first.Get());
    RKInterfacePtr<IRKDrawShape> shape;
    EXPECT_TRUE(next->QueryInterface(IID_IRKDrawShape, shape.GetVoidAddressOf()));
    RKInterfacePtr<IRKDraw> base;
    EXPECT_TRUE(shape->QueryInterface(IID_IRKDraw, base.GetVoidAddressOf()));
    EXPECT_EQ(static_cast<IRKDraw*>(next.Get()), base.Get()); // IRKDraw is held once
    RKReleaseSharedDraw();
}

TEST(DrawModule, AnswersWithoutAnEngine)
{
    RKReleaseSharedDraw();
    RKInterfacePtr<IRKDrawText> d = MakeDraw(1);
    const int16_t one = 1, zero = 0;
    const double factor = 1.0;
    const float f = 0.5f;
    const int32_t x = 0;
    uint8_t name[512];
    int32_t extent[4] = {7, 7, 7, 7};
    RKRect rect(1, 2, 3, 4);
    const RKDrawGlyphRecord* record = reinterpret_cast<const RKDrawGlyphRecord*>(&x);
    const RKDrawTypeMatrix m{1, 0, 0, 1};
    const struct {
        const char* what;
        int32_t answer, expected;
    } cases[] = {
        {"SetOutputSize", d->SetOutputSize(&one, &one, &one), -1},
        {"SetOutputArea", d->SetOutputArea(nullptr, &zero, &zero, &one, &one, &one, &one), -1},
        {"AddStyleRecord", d->AddStyleRecord(&one, &one, &one, nullptr, nullptr, nullptr), -1},
        {"ResetStyleRecords", d->ResetStyleRecords(), -1},
        {"SetScaleFactor", d->SetScaleFactor(&factor), -1},
        {"SetFraction", d->SetFraction(&f), -1},
        {"AddFontFile", d->AddFontFile(&one, kDejaVu, &zero), -1},
        {"AddFontData", d->AddFontData(3, name, 4, nullptr), -1},
        {"GetFontFileName", d->GetFontFileName(kDejaVu, name, 1), -1},
        {"GetFontMemoryName", d->GetFontMemoryName(name, 4, name, 1), -1},
        {"SetTypeRecord", d->SetTypeRecord(&zero, &zero, &m, 1), -1},
        {"SelectFont", d->SelectFont(&zero), -1},
        {"GetCurrentFont", d->GetCurrentFont(), -1},
        {"OutputText", d->OutputText(&x, &x, &x, "a", &zero), -1},
        {"OutputTextFloat", int32_t(d->OutputTextFloat(&f, &f, nullptr, u"a", &zero)), -1},
        {"QueryFontValue", d->QueryFontValue(0, 65, &record), -2},
        {"GetTextExtent", d->GetTextExtent(0, &x, -1, "a", extent), 0},
        {"GetTextExtentW", d->GetTextExtentW(0, &x, -1, u"a", extent), 0},
        {"GetGlyphOutline", d->GetGlyphOutline(65, nullptr), -1},
        {"DrawShapes", dynamic_cast<IRKDrawShape*>(d.Get())->DrawShapes(&zero, nullptr, &x, &x, 0, 0), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(extent[0], 7); // untouched
    d->GetFontRect(rect, &x, &x, &zero);
    EXPECT_EQ(rect, RKRect(0, 0, -1, -1));
    // The buffer inversion needs no engine.
    uint32_t words[3] = {0, 0xFFFF0000u, 0x12345678u};
    const uint32_t bytes = 9; // two whole words and a part of one
    EXPECT_EQ(d->InvertBuffer(words, &bytes), 0);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0x0000FFFFu);
    EXPECT_EQ(words[2], 0x12345678u);
    EXPECT_EQ(d->InvertBuffer(nullptr, &bytes), 1);
    RKReleaseSharedDraw();
}

TEST_F(DrawTest, SecondOpenKeepsTheFirstEngine)
{
    const RKSysFontEngine* engine = Impl(draw)->GetEngine();
    const int32_t value = 5;
    EXPECT_EQ(draw->Open(&value, nullptr), 2);
    EXPECT_EQ(draw->OpenFromName("engine"), 2);
    EXPECT_EQ(Impl(draw)->GetEngine(), engine);
    draw->Close();
    EXPECT_FALSE(Impl(draw)->IsOpen());
    RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
    EXPECT_EQ(draw->GetGlyphOutline(65, polygon.Get()), -1); // no engine after Close
    EXPECT_EQ(draw->OpenFromName(nullptr), 0);
    EXPECT_EQ(Impl(draw)->GetOutlineCapacity(), 500);
}

TEST_F(DrawTest, FontFilePathsOfOneTo259Characters)
{
    std::string path = kDejaVu;
    while (path.size() < 259)
        path.insert(0, "/.");
    path = path.substr(path.size() - 259);
    if (path[0] != '/')
        path[0] = '/';
    ASSERT_EQ(path.size(), 259u);
    const int16_t format = 3, option = 0;
    EXPECT_GE(draw->AddFontFile(&format, path.c_str(), &option), 0);
    const std::string longer = "/." + path.substr(1);
    ASSERT_EQ(longer.size(), 260u);
    EXPECT_EQ(draw->AddFontFile(&format, longer.c_str(), &option), -1);
    EXPECT_EQ(draw->AddFontFile(&format, "", &option), -1);
    const int16_t dtf = 0;
    EXPECT_EQ(draw->AddFontFile(&dtf, kDejaVu, &option), -1); // no reader for ".dtf"
}

TEST_F(DrawTest, NameEntriesMatchFontTools)
{
    const Oracle o = Oracle::Read(kDejaVu, {});
    ASSERT_EQ(o.names.size(), 3u);
    std::ifstream in(kDejaVu, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t format = 3, option = 0;
    const int16_t slot = draw->AddFontFile(&format, kDejaVu, &option);
    for (const auto& [id, hex] : o.names) {
        uint8_t out[512];
        std::memset(out, 0xAA, sizeof out);
        ASSERT_EQ(draw->GetFontFileName(kDejaVu, out, id), 0);
        EXPECT_EQ(NameHex(out), hex) << id;
        EXPECT_EQ(out[511], 0); // the rest is cleared
        ASSERT_EQ(draw->GetFontMemoryName(bytes.data(), int32_t(bytes.size()), out, id), 0);
        EXPECT_EQ(NameHex(out), hex) << id;
        ASSERT_EQ(draw->GetFontName(&slot, nullptr, out, id), 0);
        EXPECT_EQ(NameHex(out), hex) << id;
    }
    uint8_t out[512];
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(draw->GetFontFileName(kDejaVu, out, 999), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(draw->GetFontFileName("", out, 1), 1);
    EXPECT_EQ(draw->GetFontFileName("/nonexistent/font.ttf", out, 1), 1);
    EXPECT_EQ(draw->GetFontMemoryName(nullptr, 10, out, 1), 1);
    EXPECT_EQ(draw->GetFontMemoryName(bytes.data(), 100, out, 1), 1); // a cut copy
    // The name text of a file, read without adding it.
    const int16_t ttf = 3;
    ASSERT_EQ(draw->ReadFontFileInfo(&ttf, kDejaVu, out), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "DejaVu Sans|DejaVu Sans|Book|0");
}

TEST_F(DrawTest, GlyphRecordsMatchFontTools)
{
    const std::vector<int> codes = {32, 65, 103, 108, 0xE9, 0x416, 0x2211};
    const Oracle o = Oracle::Read(kDejaVu, codes);
    const int16_t slot = AddFont(kDejaVu, {1, 0, 0, 1});
    for (int code : codes) {
        const RKDrawGlyphRecord* r = nullptr;
        ASSERT_EQ(draw->GetGlyph(slot, int16_t(code), &r), 0) << code;
        ASSERT_NE(r, nullptr);
        const std::vector<int>& want = o.records.at(code);
        ASSERT_EQ(want.size(), 5u);
        EXPECT_EQ((std::vector<int>{r->advance, r->xMin, r->yMin, r->xMax, r->yMax}), want) << code;
    }
    const RKDrawGlyphRecord* r = reinterpret_cast<const RKDrawGlyphRecord*>(&slot);
    EXPECT_EQ(draw->GetGlyph(slot, int16_t(0xF8FF), &r), 1); // no glyph
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(draw->GetGlyph(int16_t(slot + 5), 65, &r), -1); // no such slot
    // The font's entry.
    char name[512];
    const RKDrawFontRecord* record = nullptr;
    uint16_t design = 0, upem = 0;
    int16_t box[4];
    ASSERT_EQ(draw->GetFontInfo(&slot, name, &record, &design, &upem, &box[0], &box[1], &box[2], &box[3]), 0);
    EXPECT_EQ(upem, 2048);
    EXPECT_EQ(design, 400);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values[0], o.records.at(32)[0]); // the space advance
    const int16_t selector = 2, usable = -2;
    EXPECT_EQ(draw->GetFontValue(&slot, &usable), 1);
    EXPECT_NE(draw->GetFontValue(&slot, &selector) & 1, 0); // Latin 1 among its code pages
}

TEST_F(DrawTest, OutlinesMatchFontToolsWithCurvesMadeCubic)
{
    const std::vector<int> codes = {66, 83, 103, 111, 38, 0x416};
    const Oracle o = Oracle::Read(kDejaVu, codes);
    AddFont(kDejaVu, {1, 0, 0, 1}); // font units to pixels one to one
    for (int code : codes) {
        RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
        ASSERT_EQ(draw->GetGlyphOutline(code, polygon.Get()), 0) << code;
        const std::vector<Point> got = PointsOf(polygon.Get());
        const std::vector<Point>& want = o.outlines.at(code);
        ASSERT_EQ(got.size(), want.size()) << code;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, want[i].type) << code << " point " << i;
            EXPECT_NEAR(got[i].x, want[i].x, 0.002) << code << " point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 0.002) << code << " point " << i;
        }
    }
    // A character without a glyph leaves the polygon alone.
    RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
    EXPECT_EQ(draw->GetGlyphOutline(0xF8FF, polygon.Get()), 1);
    EXPECT_EQ(polygon->GetContourCount(), 0);
}

TEST_F(DrawTest, OutlinesUnderTheMatrix)
{
    // 16 pixels per em of 2048 units, slanted and moved nowhere: x = m00 X - m01 Y.
    const double s = 16.0 / 2048;
    AddFont(kDejaVu, {s, -0.25 * s, 0, s});
    const Oracle o = Oracle::Read(kDejaVu, {108});
    RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
    ASSERT_EQ(draw->GetGlyphOutline(108, polygon.Get()), 0);
    const std::vector<Point> got = PointsOf(polygon.Get());
    const std::vector<Point>& want = o.outlines.at(108);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // want holds (X, -Y).
        EXPECT_NEAR(got[i].x, s * want[i].x - 0.25 * s * want[i].y, 1e-4);
        EXPECT_NEAR(got[i].y, s * want[i].y, 1e-4);
    }
}

TEST_F(DrawTest, QuadraticsAndLongOutlines)
{
    RKTestTempDir dir;
    const std::string command =
        "/usr/bin/python3 " + RKTestSourceDir() + "/testsupport/make_outline_fonts.py " + dir.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string font = dir / "outline.ttf";
    AddFont(font.c_str(), {1, 0, 0, 1});
    // One quadratic arc: three engine points become four, all curves cubic.
    RKInterfacePtr<IRKPolygon> arc = NewPolygon();
    ASSERT_EQ(draw->GetGlyphOutline('B', arc.Get()), 0);
    const std::vector<Point> a = PointsOf(arc.Get());
    ASSERT_EQ(a.size(), 4u);
    const Point want[] = {{16, 0, 0}, {24, 200, -400}, {24, 400, -400}, {20, 600, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i].type, want[i].type);
        EXPECT_FLOAT_EQ(a[i].x, want[i].x);
        EXPECT_FLOAT_EQ(a[i].y, want[i].y);
    }
    // 600 corners: more than the 500 points of the buffers, read in two
    // requests; the buffers stay enlarged.
    EXPECT_EQ(Impl(draw)->GetOutlineCapacity(), 500);
    RKInterfacePtr<IRKPolygon> circle = NewPolygon();
    ASSERT_EQ(draw->GetGlyphOutline('C', circle.Get()), 0);
    EXPECT_EQ(circle->GetTotalPointCount(), 600);
    EXPECT_EQ(Impl(draw)->GetOutlineCapacity(), 601);
    // Two contours.
    RKInterfacePtr<IRKPolygon> two = NewPolygon();
    ASSERT_EQ(draw->GetGlyphOutline('D', two.Get()), 0);
    int contours = 0;
    const std::vector<Point> t = PointsOf(two.Get(), &contours);
    EXPECT_EQ(contours, 2);
    EXPECT_EQ(t.size(), 7u);
}

TEST_F(DrawTest, CffFontsFallBackFromTheTrueTypeFormat)
{
    RKTestTempDir dir;
    const std::string command =
        "/usr/bin/python3 " + RKTestSourceDir() + "/testsupport/make_outline_fonts.py " + dir.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string font = dir / "outline.otf";
    const int16_t ttf = -3, sfnt = 1, option = 0, usable = -2;
    const int16_t asTrueType = draw->AddFontFile(&ttf, font.c_str(), &option);
    ASSERT_GE(asTrueType, 0);
    EXPECT_EQ(draw->GetFontValue(&asTrueType, &usable), 0); // no TrueType outlines
    const int16_t asSfnt = draw->AddFontFile(&sfnt, font.c_str(), &option);
    EXPECT_EQ(draw->GetFontValue(&asSfnt, &usable), 1);
    const int16_t pages = 2;
    EXPECT_EQ(draw->GetFontValue(&asSfnt, &pages), 3);
    // Cubic outlines come through as they are.
    const int16_t weight = 0;
    const RKDrawTypeMatrix m{1, 0, 0, 1};
    const int16_t set = draw->RegisterAttributes(&asSfnt, &weight, &m, 1);
    draw->SelectAttributes(&set);
    RKInterfacePtr<IRKPolygon> arc = NewPolygon();
    ASSERT_EQ(draw->GetGlyphOutline('B', arc.Get()), 0);
    const std::vector<Point> a = PointsOf(arc.Get());
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1].type, 24);
    EXPECT_NEAR(a[1].x, 200, 1e-3);
    EXPECT_NEAR(a[1].y, -400, 1e-3);
}

TEST_F(DrawTest, AttributeSetsAndTheCurrentOne)
{
    const int16_t format = 3, option = 0, weight = -29;
    const int16_t slot = draw->AddFontFile(&format, kDejaVu, &option);
    const RKDrawTypeMatrix m{0.01, 0.002, -0.001, 0.0125};
    const int16_t a = draw->RegisterAttributes(&slot, &weight, &m, 1);
    EXPECT_EQ(draw->RegisterAttributes(&slot, &weight, &m, 1), a); // an equal set is shared
    const int16_t b = draw->RegisterAttributes(&slot, &weight, &m, 0);
    EXPECT_NE(b, a);
    RKDrawTypeAttributes read{};
    ASSERT_EQ(draw->ReadAttributes(&a, &read), 0);
    EXPECT_EQ(read.font, slot);
    EXPECT_EQ(read.weight, -29);
    ASSERT_LT(read.divisor, 0);
    const double k = -read.divisor;
    EXPECT_NEAR(read.values[0] / k, m.m00, 1e-4);
    EXPECT_NEAR(read.values[1] / k, m.m11, 1e-4);
    EXPECT_NEAR(read.values[2] / k, m.m01, 1e-4);
    EXPECT_NEAR(read.values[3] / k, m.m10, 1e-4);
    EXPECT_EQ(draw->GetCurrentAttributes(), -1);
    EXPECT_EQ(draw->SelectAttributes(&a), 0);
    EXPECT_EQ(draw->GetCurrentAttributes(), a);
    draw->RemoveAttributes(&b); // another set: the current one stays
    EXPECT_EQ(draw->GetCurrentAttributes(), a);
    draw->RemoveAttributes(&a);
    EXPECT_EQ(draw->GetCurrentAttributes(), -1);
    EXPECT_EQ(draw->ReadAttributes(&a, &read), 1);
    // The integer form: values over a negative divisor.
    const int16_t values[7] = {slot, 0, 100, 0, 0, 200, -1000};
    const int32_t share = 1;
    const int32_t c = draw->SetTypeTransform(&share, values);
    ASSERT_GE(c, 0);
    const int16_t cid = int16_t(c);
    ASSERT_EQ(draw->ReadAttributes(&cid, &read), 0);
    EXPECT_NEAR(read.values[0] / -read.divisor, 0.1, 1e-9);
    EXPECT_NEAR(read.values[1] / -read.divisor, 0.2, 1e-9);
    const int16_t zeroDivisor[7] = {slot, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(draw->SetTypeTransform(&share, zeroDivisor), -1);
    const RKDrawTypeMatrix bad{NAN, 0, 0, 1};
    EXPECT_EQ(draw->RegisterAttributes(&slot, &weight, &bad, 1), -1);
    // Text output with a set makes it current.
    const int32_t x = 0, extra = 0;
    draw->OutputText(&x, &x, &extra, "a", &cid);
    EXPECT_EQ(draw->GetCurrentFont(), cid);
    draw->RemoveAllFonts();
    EXPECT_EQ(draw->GetCurrentFont(), -1);
}

TEST_F(DrawTest, GlyphCoverageIntoTheTarget)
{
    // 'l' of DejaVu Sans is one rectangle: 184 x 1556 units.
    const double s = 64.0 / 2048;
    AddFont(kDejaVu, {s, 0, 0, s});
    std::vector<uint8_t> mask(64 * 64, 255);
    RKDrawBitmapDescriptor bitmap{64, -64, mask.data()};
    const int16_t x0 = 0, y0 = 0, w = 64, h = 64, bpp = 8, inverted = 1;
    ASSERT_EQ(draw->SetTargetBitmap(&bitmap, &x0, &y0, &w, &h, &bpp, &inverted), 0);
    const float gx = 10.25f, gy = 55.5f;
    ASSERT_EQ(draw->DrawGlyph(&gx, &gy, u'l', 1), 0);
    double ink = 0;
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const int c = 255 - mask[row * 64 + col];
            ink += c / 255.0;
            if (c) {
                left = std::min(left, col);
                right = std::max(right, col);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    EXPECT_NEAR(ink, 184 * s * 1556 * s, 0.01 * 184 * s * 1556 * s);
    EXPECT_EQ(left, int(std::floor(gx + 193 * s)));
    EXPECT_EQ(right, int(std::floor(gx + 377 * s)));
    EXPECT_EQ(top, int(std::floor(gy - 1556 * s)));
    EXPECT_EQ(bottom, int(std::ceil(gy)) - 1);
    // Outside the clip rectangle nothing is drawn.
    std::fill(mask.begin(), mask.end(), 255);
    const int16_t narrow = 12;
    draw->SetTargetBitmap(&bitmap, &x0, &y0, &narrow, &h, &bpp, &inverted);
    draw->DrawGlyph(&gx, &gy, u'l', 1);
    for (int row = 0; row < 64; ++row)
        for (int col = 12; col < 64; ++col)
            ASSERT_EQ(mask[row * 64 + col], 255);
    // The extent of text: the cell from the ascender to the descender.
    int32_t extra = 0, flag = 0, box[4];
    const int16_t current = -1;
    RKRect r;
    const int32_t advance = draw->MeasureText(&flag, &extra, &current, "ll", r);
    EXPECT_EQ(advance, int32_t(std::lround(2 * 569 * s)));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, int32_t(std::ceil(2 * 569 * s)));
    flag = 1;
    draw->MeasureText(&flag, &extra, &current, "l", r);
    EXPECT_EQ(r, RKRect(int32_t(std::floor(193 * s)), int32_t(std::floor(-1556 * s)), int32_t(std::ceil(377 * s)), 0));
    (void)box;
}

TEST_F(DrawTest, ShapesFillTheTargetUnderTheirStyleRecord)
{
    // A square and, apart from it, a triangle with one quadratic side; the
    // engine's point types, pixels y down about the origin.
    const double xs[] = {0, 20, 20, 0, 30, 40, 50, 30};
    const double ys[] = {0, 0, 20, 20, 20, 0, 20, 20};
    const uint8_t types[] = {16, 20, 20, 20, 16, 25, 20, 20};
    RKSysFontShapeData shapes;
    shapes.count = 8;
    shapes.x = xs;
    shapes.y = ys;
    shapes.types = types;
    std::vector<uint8_t> mask(64 * 64, 255);
    RKDrawBitmapDescriptor bitmap{64, -64, mask.data()};
    const int16_t x0 = 0, y0 = 0, w = 64, h = 64, bpp = 8, inverted = 1;
    ASSERT_EQ(draw->SetTargetBitmap(&bitmap, &x0, &y0, &w, &h, &bpp, &inverted), 0);
    const int16_t kind = 1, value = 2, extra = 3;
    const uint8_t r = 4, g = 5, b = 6;
    const int16_t first = draw->AddStyleRecord(&kind, &value, &extra, &r, &g, &b);
    const int16_t second = draw->AddStyleRecord(&kind, &value, &extra, &r, &g, &b);
    ASSERT_GE(second, 0);
    ASSERT_EQ(draw->ApplyStyleRecord(&first), 0);
    const int32_t ox = 5, oy = 10;
    auto* shape = dynamic_cast<IRKDrawShape*>(draw.Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->DrawShapes(&second, &shapes, &ox, &oy, 1, 0), 0);
    auto ink = [&](int col, int row) { return 255 - mask[size_t(row * 64 + col)]; };
    // The square covers (5, 10)-(25, 30) whole; its edges are on pixel bounds.
    int square = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 30; ++col)
            if (ink(col, row)) {
                ++square;
                EXPECT_TRUE(col >= 5 && col < 25 && row >= 10 && row < 30) << col << "," << row;
            }
    EXPECT_EQ(square, 400);
    EXPECT_EQ(ink(15, 20), 255);
    // The triangle's curved side bulges up to half its control's height
    // (rows 20 to 30 at its middle), not to the control (row 10), and near
    // its ends it stays close to the chord.
    EXPECT_GT(ink(45, 25), 200);
    EXPECT_EQ(ink(45, 17), 0);
    EXPECT_EQ(ink(36, 22), 0);
    EXPECT_GT(ink(37, 29), 200);
    // The style in use before the call is back.
    auto* own = dynamic_cast<RKDraw*>(draw.Get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetEngine()->GetAppliedStyleRecord(), first);
    // Data that is not a whole outline draws nothing.
    std::fill(mask.begin(), mask.end(), 255);
    const uint8_t cut[] = {16, 20, 20, 24, 24, 20, 20, 20};
    const uint8_t late[] = {20, 20, 20, 20, 16, 20, 20, 20};
    for (const uint8_t* bad : {cut, late}) {
        RKSysFontShapeData broken = shapes;
        broken.types = bad;
        broken.count = bad == cut ? 5 : 8;
        EXPECT_EQ(shape->DrawShapes(&second, &broken, &ox, &oy, 1, 1), 0);
    }
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 255), 64 * 64);
    EXPECT_EQ(shape->DrawShapes(&second, nullptr, &ox, &oy, 1, 1), 0);
}

TEST_F(DrawTest, StyleManagerAndStyles)
{
    EXPECT_EQ(draw->GetStyleManager(), nullptr);
    draw->CreateStyleManager();
    RKInterfacePtr<IRKUnknown> unknown;
    unknown.Attach(draw->GetStyleManager());
    RKInterfacePtr<IRKDrawStyleMan> manager;
    ASSERT_TRUE(unknown->QueryInterface(IID_IRKDrawStyleMan, manager.GetVoidAddressOf()));
    RKSysFontEngine* engine = Impl(draw)->GetEngine();
    EXPECT_EQ(engine->GetStyleRecordCount(), 1); // the default style
    EXPECT_EQ(engine->GetAppliedStyleRecord(), 0);

    const int16_t value = 3, extra = 4;
    const uint32_t colour = 0x00302010;
    RKInterfacePtr<IRKDrawStyle> a, b;
    a.Attach(manager->CreateStyle(7, &value, &colour, &extra));
    b.Attach(manager->CreateStyle(7, &value, &colour, &extra));
    ASSERT_TRUE(a && b);
    RKInterfacePtr<IRKDrawObject> ao, bo;
    a->QueryInterface(IID_IRKDrawObject, ao.GetVoidAddressOf());
    b->QueryInterface(IID_IRKDrawObject, bo.GetVoidAddressOf());
    EXPECT_NE(ao->GetId(), bo->GetId());
    EXPECT_TRUE(ao->IsEqual(bo.Get())); // ids are not compared
    RKSysFontStyleRecord record;
    ASSERT_TRUE(engine->GetStyleRecord(ao->GetId(), &record));
    EXPECT_EQ(record.kind, 7);
    EXPECT_EQ(record.red, 0x10);
    EXPECT_EQ(record.green, 0x20);
    EXPECT_EQ(record.blue, 0x30);
    manager->Add(ao.Get());
    EXPECT_EQ(manager->FindEqual(bo.Get()), ao->GetId());
    // A committed style that changes colour is modified; Commit replaces its record.
    EXPECT_TRUE(ao->IsUnmodified());
    const int32_t before = engine->GetStyleRecordCount();
    const uint32_t red = 0xFF;
    a->SetColour(&red);
    EXPECT_FALSE(ao->IsUnmodified());
    ao->ClearModified();
    EXPECT_TRUE(ao->IsUnmodified());
    EXPECT_EQ(engine->GetStyleRecordCount(), before);
    ASSERT_TRUE(engine->GetStyleRecord(ao->GetId(), &record));
    EXPECT_EQ(record.red, 0xFF);
    // Commit of an unmodified style calls nothing: the record stays.
    const int16_t id = ao->GetId();
    engine->DeleteStyleRecord(id);
    ao->ClearModified();
    EXPECT_FALSE(engine->GetStyleRecord(id, &record));
    // Only styles go into the manager.
    struct NotAStyle : RKDrawObject {
        bool IsEqual(IRKDrawObject*) override { return false; }
        IRKDrawObject* Select() override { return this; }
    };
    RKInterfacePtr<IRKDrawObject> other;
    other.Attach(new NotAStyle());
    EXPECT_EQ(dynamic_cast<RKDrawObjectMan*>(manager.Get())->Insert(other.Get()), -1);
    // Emptying the manager empties the engine's table.
    dynamic_cast<RKDrawObjectMan*>(manager.Get())->RemoveAll();
    EXPECT_EQ(engine->GetStyleRecordCount(), 0);
    // Styles that outlive their drawing object reach no engine.
    draw.Release();
    RKReleaseSharedDraw();
    a->SetColour(&colour);
    ao->ClearModified();
}

} // namespace RKDrawTest
