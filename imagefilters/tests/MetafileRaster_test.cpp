// The metafile rasteriser on metafiles written record by record here: the
// picture's size rules, white where nothing is drawn, the colours inside
// each filled shape at the points the frame mapping gives, on a true-colour
// screen (24 bits) and on an 8-bit palette screen (the realized palette as
// the colour table, the records played twice).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagefilters/MetafileRaster.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysScreenDC.h"
#include "testsupport/RKTestScreenMode.h"

namespace MetafileRasterTest {

using ImageFilterTest::CopyDib;
using ImageFilterTest::Dib;

// A Windows metafile: the 18-byte header, then records of 16-bit words.
class MetaWriter {
public:
    MetaWriter& Record(uint16_t function, const std::vector<uint16_t>& params)
    {
        uint32_t words = uint32_t(3 + params.size());
        Word(uint16_t(words & 0xFFFF));
        Word(uint16_t(words >> 16));
        Word(function);
        for (uint16_t p : params)
            Word(p);
        if (words > m_max)
            m_max = words;
        return *this;
    }
    MetaWriter& Brush(uint32_t colour) { return Object(0x02FC, {0, uint16_t(colour), uint16_t(colour >> 16), 0}); }
    MetaWriter& NullPen() { return Object(0x02FA, {5, 0, 0, 0, 0}); }
    MetaWriter& Select(uint16_t index) { return Record(0x012D, {index}); }
    MetaWriter& Rectangle(int16_t l, int16_t t, int16_t r, int16_t b)
    {
        return Record(0x041B, {uint16_t(b), uint16_t(r), uint16_t(t), uint16_t(l)});
    }
    MetaWriter& Ellipse(int16_t l, int16_t t, int16_t r, int16_t b)
    {
        return Record(0x0418, {uint16_t(b), uint16_t(r), uint16_t(t), uint16_t(l)});
    }
    MetaWriter& Polygon(const std::vector<int16_t>& xy)
    {
        std::vector<uint16_t> p{uint16_t(xy.size() / 2)};
        for (int16_t v : xy)
            p.push_back(uint16_t(v));
        return Record(0x0324, p);
    }
    MetaWriter& Palette(const std::vector<uint32_t>& colours) // 0x00BBGGRR
    {
        std::vector<uint16_t> p{0x300, uint16_t(colours.size())};
        for (uint32_t c : colours) {
            p.push_back(uint16_t((c & 0xFF) | ((c >> 8) & 0xFF) << 8)); // red, green
            p.push_back(uint16_t((c >> 16) & 0xFF));                     // blue, flags
        }
        return Object(0x00F7, p);
    }
    MetaWriter& SelectPalette(uint16_t index) { return Record(0x0234, {index}); }
    MetaWriter& RealizePalette() { return Record(0x0035, {}); }

    RKSysHMETAFILE Make()
    {
        Record(0x0000, {});
        std::vector<uint16_t> header{1, 9, 0x300, 0, 0, m_objects, 0, 0, 0};
        uint32_t total = uint32_t(9 + m_words.size());
        header[3] = uint16_t(total & 0xFFFF);
        header[4] = uint16_t(total >> 16);
        header[6] = uint16_t(m_max & 0xFFFF);
        header[7] = uint16_t(m_max >> 16);
        std::vector<uint16_t> all = header;
        all.insert(all.end(), m_words.begin(), m_words.end());
        return RKSysSetMetaFileBitsEx(uint32_t(all.size() * 2), reinterpret_cast<const uint8_t*>(all.data()));
    }

private:
    MetaWriter& Object(uint16_t function, const std::vector<uint16_t>& params)
    {
        ++m_objects;
        return Record(function, params);
    }
    void Word(uint16_t w) { m_words.push_back(w); }
    std::vector<uint16_t> m_words;
    uint16_t m_objects = 0;
    uint32_t m_max = 0;
};

// The colour of pixel (x, y) from the top of a packed bitmap, 0x00RRGGBB.
uint32_t Pixel(const Dib& dib, int32_t x, int32_t y)
{
    const int32_t height = dib.header.biHeight;
    const size_t stride = ((size_t(dib.header.biWidth) * dib.header.biBitCount + 31) / 32) * 4;
    const uint8_t* row = dib.bits.data() + stride * size_t(height - 1 - y);
    if (dib.header.biBitCount == 24)
        return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    uint32_t index = row[x];
    const uint8_t* q = dib.table.data() + 4 * index;
    return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

// Three filled shapes without outlines in a 1000 x 500 frame: a red
// rectangle, a blue ellipse and a green triangle.
RKSysHMETAFILE Shapes(const std::vector<uint32_t>* palette = nullptr)
{
    MetaWriter w;
    uint16_t next = 0;
    if (palette) {
        w.Palette(*palette).SelectPalette(next).RealizePalette();
        ++next;
    }
    w.NullPen().Select(next++);
    w.Brush(0x000000FF).Select(next++).Rectangle(100, 50, 400, 250);
    w.Brush(0x00FF0000).Select(next++).Ellipse(500, 100, 900, 400);
    w.Brush(0x0000FF00).Select(next++).Polygon({100, 450, 400, 450, 250, 300});
    return w.Make();
}


Dib Rasterise(RKSysHMETAFILE metafile, RKSysRect frame, int32_t width, int32_t height)
{
    size_t blocks = RKSysGlobalCount();
    RKSysHGLOBAL dib = nullptr;
    EXPECT_EQ(MetafileToBitmap(metafile, frame, width, height, &dib), kFilterOk);
    Dib copy = CopyDib(dib);
    RKSysGlobalFree(dib);
    EXPECT_EQ(RKSysGlobalCount(), blocks);
    return copy;
}

TEST(MetafileRaster, ShapesOnATrueColourScreen)
{
    RKTestScreenMode screen("800x600x32");
    RKSysHMETAFILE metafile = Shapes();
    ASSERT_NE(metafile, nullptr);
    // 1000 x 500 logical units onto 200 x 100 pixels: a fifth.
    Dib dib = Rasterise(metafile, RKSysRect{0, 0, 1000, 500}, 200, 100);
    ASSERT_EQ(dib.header.biBitCount, 24);
    EXPECT_EQ(dib.header.biWidth, 200);
    EXPECT_EQ(dib.header.biHeight, 100);
    EXPECT_EQ(dib.header.biClrUsed, 0u);
    EXPECT_EQ(dib.header.biSizeImage, 600u * 100);
    EXPECT_TRUE(dib.table.empty());
    struct Sample {
        int32_t x, y;
        uint32_t rgb;
    } samples[] = {
        {50, 30, 0xFF0000},  // rectangle (20..80, 10..50)
        {22, 12, 0xFF0000},  {78, 48, 0xFF0000},
        {140, 50, 0x0000FF}, // ellipse centre (140, 50), radii 40 x 30
        {110, 50, 0x0000FF}, {140, 25, 0x0000FF},
        {50, 85, 0x00FF00},  // triangle (20, 90), (80, 90), (50, 60)
        {5, 5, 0xFFFFFF},    {195, 95, 0xFFFFFF}, {103, 23, 0xFFFFFF}, {25, 65, 0xFFFFFF}, {90, 30, 0xFFFFFF},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(Pixel(dib, s.x, s.y), s.rgb) << s.x << "," << s.y;
    // A frame that shows only the ellipse's part: (500, 100)-(900, 400) onto
    // 40 x 30 fills the picture but for its corners.
    Dib part = Rasterise(metafile, RKSysRect{500, 100, 900, 400}, 40, 30);
    EXPECT_EQ(Pixel(part, 20, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(part, 0, 0), 0xFFFFFFu);
    RKSysDeleteMetaFile(metafile);
}

TEST(MetafileRaster, SizesAndFrameRules)
{
    RKTestScreenMode screen("800x600x32");
    MetaWriter w;
    w.NullPen().Select(0).Brush(0x00000000).Select(1).Rectangle(10, 10, 30, 30);
    RKSysHMETAFILE metafile = w.Make();
    struct Case {
        int32_t width, height;
        RKSysRect frame;
        int32_t wantWidth, wantHeight;
        int32_t blackX, blackY; // a point in the square
    } cases[] = {
        {0, 50, RKSysRect{0, 0, 0, 0}, 100, 50, 20, 20},     // width 0: 100; empty frame: pixel units
        {-3, -1, RKSysRect{0, 0, 0, 0}, 100, 100, 20, 20},
        {50, 50, RKSysRect{0, 0, 100, 100}, 50, 50, 10, 10}, // half scale
        {60, 40, RKSysRect{5, 5, 5, 9}, 60, 40, 20, 20},     // zero-width frame: (5, 5, 60, 40)
    };
    for (const Case& c : cases) {
        Dib dib = Rasterise(metafile, c.frame, c.width, c.height);
        EXPECT_EQ(dib.header.biWidth, c.wantWidth);
        EXPECT_EQ(dib.header.biHeight, c.wantHeight);
        EXPECT_EQ(Pixel(dib, c.blackX, c.blackY), 0u) << c.width;
        EXPECT_EQ(Pixel(dib, c.wantWidth - 1, c.wantHeight - 1), 0xFFFFFFu) << c.width;
    }
    RKSysHGLOBAL untouched = reinterpret_cast<RKSysHGLOBAL>(1);
    EXPECT_EQ(MetafileToBitmap(metafile, RKSysRect{0, 0, 0, 0}, 10, 10, nullptr), kFilterBadParams);
    EXPECT_EQ(BitmapToPackedDib(nullptr, nullptr, &untouched), kFilterBadParams);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(BitmapToPackedDib(nullptr, nullptr, nullptr), kFilterBadParams);
    // A handle that names no metafile gives a white picture.
    Dib white = Rasterise(nullptr, RKSysRect{0, 0, 0, 0}, 8, 8);
    EXPECT_EQ(Pixel(white, 4, 4), 0xFFFFFFu);
    RKSysDeleteMetaFile(metafile);
}

TEST(MetafileRaster, APaletteScreenTakesTheRealizedPaletteAsTheTable)
{
    RKTestScreenMode screen("800x600x8");
    // The picture's own colours in its palette, beside white.
    const std::vector<uint32_t> colours{0x00FFFFFF, 0x000000FF, 0x00FF0000, 0x0000FF00, 0x00336699};
    RKSysHMETAFILE metafile = Shapes(&colours);
    Dib dib = Rasterise(metafile, RKSysRect{0, 0, 1000, 500}, 200, 100);
    ASSERT_EQ(dib.header.biBitCount, 8);
    EXPECT_EQ(dib.header.biClrUsed, 256u);
    ASSERT_EQ(dib.table.size(), 1024u);
    // The table is the captured copy of the metafile's palette: its entries,
    // then black.
    for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(dib.table[4 * i + 2], colours[i] & 0xFF) << i;
        EXPECT_EQ(dib.table[4 * i], (colours[i] >> 16) & 0xFF) << i;
    }
    EXPECT_EQ(dib.table[4 * 200], 0);
    EXPECT_EQ(Pixel(dib, 50, 30), 0xFF0000u);
    EXPECT_EQ(Pixel(dib, 140, 50), 0x0000FFu);
    EXPECT_EQ(Pixel(dib, 50, 85), 0x00FF00u);
    EXPECT_EQ(Pixel(dib, 5, 5), 0xFFFFFFu);
    RKSysDeleteMetaFile(metafile);

    // Without palette records the table is the system palette: the static
    // colours at both ends.
    RKSysHMETAFILE plain = Shapes();
    Dib system = Rasterise(plain, RKSysRect{0, 0, 1000, 500}, 200, 100);
    ASSERT_EQ(system.header.biBitCount, 8);
    EXPECT_EQ(Pixel(system, 50, 30), 0xFF0000u);
    EXPECT_EQ(Pixel(system, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(system.table[4 * 255], 255);
    EXPECT_EQ(system.table[4 * 7], 192);
    RKSysDeleteMetaFile(plain);

    // A realization with no palette selected before it captures nothing.
    MetaWriter w;
    w.RealizePalette().NullPen().Select(0).Brush(0x000000FF).Select(1).Rectangle(0, 0, 50, 50);
    RKSysHMETAFILE bare = w.Make();
    Dib none = Rasterise(bare, RKSysRect{0, 0, 0, 0}, 60, 60);
    EXPECT_EQ(Pixel(none, 10, 10), 0xFF0000u);
    EXPECT_EQ(none.table[4 * 255 + 2], 255); // the system palette's white
    RKSysDeleteMetaFile(bare);
}

TEST(MetafileRaster, BitmapToPackedDibBitCounts)
{
    RKTestScreenMode screen("800x600x32");
    RKSysBitmap* mono = RKSysBitmap::CreateBitmap(9, 3, 1, 1, nullptr);
    RKSysHGLOBAL dib = nullptr;
    ASSERT_EQ(BitmapToPackedDib(mono, nullptr, &dib), kFilterOk);
    Dib one = CopyDib(dib);
    RKSysGlobalFree(dib);
    EXPECT_EQ(one.header.biBitCount, 1);
    EXPECT_EQ(one.header.biClrUsed, 2u);
    EXPECT_EQ(one.header.biSizeImage, 4u * 3);
    EXPECT_EQ(one.table[4], 255);
    RKSysGdiObject::DeleteObject(mono);
}

} // namespace MetafileRasterTest
