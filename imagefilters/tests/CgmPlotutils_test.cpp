// CGM files written by a real tool: GNU plotutils' plot turns one drawing
// (a GNU metafile written here) into a binary CGM and, as its own renderer,
// into a PNG of the same size. The reader's raster of the CGM must agree
// with plot's picture: inside the shapes (pixels whose whole neighbourhood
// is one colour in both) the colours match, and every coloured pixel of
// either picture has one of its colour close by in the other.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefilters/ImageFilters.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "testsupport/RKTestPixels.h"
#include "testsupport/RKTestScreenMode.h"

namespace CgmPlotutilsTest {

constexpr int kSide = 600;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, top row first
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture ReadPng(const std::string& path)
{
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return p;
    p.width = int(image.width);
    p.height = int(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        p.rgb.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return p;
}

Picture ReadCgm(const std::string& path, int* code)
{
    Picture p;
    RKSysHGLOBAL dib = nullptr;
    *code = FilterImportCgm(nullptr, 0, path.c_str(), &dib);
    if (*code != 0)
        return p;
    ImageFilterTest::Dib ours = ImageFilterTest::CopyDib(dib);
    RKSysGlobalFree(dib);
    p.width = ours.header.biWidth;
    p.height = std::abs(ours.header.biHeight);
    const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < p.height; ++y) {
        const size_t row = ours.header.biHeight > 0 ? size_t(p.height - 1 - y) : size_t(y);
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* q = &ours.bits[row * stride + size_t(x) * 3];
            p.rgb.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
        }
    }
    return p;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    return RKTestChannelDifference(a, b) <= tolerance;
}

bool Flat(const Picture& p, int x, int y, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (p.At(x + dx, y + dy) != p.At(x, y))
                return false;
    return true;
}

// Whether a pixel of colour c lies within r pixels of (x, y).
bool Close(const Picture& p, int x, int y, uint32_t c, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < p.width && v < p.height && Near(p.At(u, v), c, 8))
                return true;
        }
    return false;
}

// How many coloured (not white) pixels of a have none of their colour near
// them in b.
int Unmatched(const Picture& a, const Picture& b, int r, int* coloured)
{
    int missing = 0;
    *coloured = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint32_t c = a.At(x, y);
            if (c == 0xFFFFFF)
                continue;
            ++*coloured;
            if (!Close(b, x, y, c, r))
                ++missing;
        }
    return missing;
}

struct Case {
    const char* name;
    const char* drawing; // GNU metafile operations in plot's portable form, on a 0..100 square
};

// Each drawing is one kind of element of the CGM plot writes. Wide lines
// have round ends and joins, as the reader's pens draw them (it passes over
// the CGM's cap and join elements).
const Case kCases[] = {
    {"rectangles", // RECTANGLE, with and without edges
     "- 0 0 0\nD 65535 0 0\nL 1\n0 3\n3 10 10 45 40\nD 0 40000 0\n- 0 0 65535\n3 55 20 90 80\n"},
    {"circles", // CIRCLE, filled, and hollow with a wide edge
     "L 1\nD 0 0 65535\n- 0 0 65535\n5 30 30 20\nL 0\n0 6\n- 65535 0 0\n5 70 65 18\n"},
    {"ellipses", // ELLIPSE, upright and turned (conjugate diameters off the axes)
     "L 1\nD 65535 32768 0\n- 65535 32768 0\n{ 30 70 22 12 0\nD 0 32768 32768\n- 0 32768 32768\n"
     "{ 65 35 28 12 30\n"},
    {"polygon", // POLYGON: a closed filled path of straight segments
     "L 1\nD 40000 0 40000\n- 0 0 0\n0 2\n$ 10 10\n) 90 20\n) 60 90\n) 20 70\nk\nE\n"},
    {"polygon_with_hole", // one POLYGON joining a square and the triangle cut out of it
     "L 1\nD 0 0 65535\n- 0 0 65535\n$ 10 10\n) 90 10\n) 90 90\n) 10 90\nk\n]\n$ 30 30\n) 30 70\n) 60 50\nk\nE\n"},
    {"polyline", // POLYLINE: a wide open path
     "Kround\nJround\nL 0\n- 0 30000 0\n0 8\n$ 10 80\n) 30 20\n) 55 70\n) 90 15\nE\n"},
    {"arcs", // CIRCULAR ARC CENTRE of a wide pen, both ways round
     "Kround\nJround\nL 0\n- 65535 0 0\n0 6\n1 30 50 50 50 30 70\nE\n- 0 0 65535\n1 70 50 70 30 90 50\nE\n"},
    {"elliptical_arcs", // ELLIPTICAL ARC, a quarter of an upright and of a turned ellipse
     "Kround\nJround\nL 0\n- 0 0 0\n0 5\n} 30 50 60 50 30 65\nE\n- 50000 0 50000\n} 65 45 85 60 55 70\nE\n"},
    // POLYMARKER: plus, circle and cross (the reader's asterisk has eight
    // spokes where plot's has six).
    {"markers", "- 0 0 0\n! 20 20 2 12\n! 80 20 4 12\n! 20 60 5 12\n! 60 60 2 20\n! 50 85 5 6\n"},
};

// The metafile, with plot's own header and end, for plot's input.
std::string Metafile(const Case& c)
{
    return std::string("#PLOT 2\no\ne\n* 0 0 100 100\n") + c.drawing + "x\n";
}

TEST(CgmPlotutils, PlotsDrawnAsPlotDrawsThem)
{
    RKTestScreenMode screen("800x600x32");
    if (ImageFilterTest::RunCommand("command -v plot").empty())
        GTEST_FAIL() << "plot (plotutils) is not installed";
    const bool keep = std::getenv("RK_CGM_KEEP") != nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string base = testing::TempDir() + "plotutils_" + c.name;
        ImageFilterTest::WriteFile(base + ".meta", Metafile(c));
        const std::string in = ImageFilterTest::Quoted(base + ".meta");
        std::remove((base + ".cgm").c_str());
        std::remove((base + ".png").c_str());
        ImageFilterTest::RunCommand("plot -T cgm " + in + " > " + ImageFilterTest::Quoted(base + ".cgm") + " 2>&1");
        ImageFilterTest::RunCommand("plot -T png --bitmap-size " + std::to_string(kSide) + "x" + std::to_string(kSide) +
                                    " " + in + " > " + ImageFilterTest::Quoted(base + ".png") + " 2>&1");
        const Picture theirs = ReadPng(base + ".png");
        ASSERT_EQ(theirs.width, kSide) << "plot made no PNG";
        int code = -1;
        const Picture ours = ReadCgm(base + ".cgm", &code);
        ASSERT_EQ(code, 0) << "plot's CGM was not read";
        ASSERT_EQ(ours.width, kSide);
        ASSERT_EQ(ours.height, kSide);
        if (keep) {
            FILE* f = std::fopen((base + ".ours.ppm").c_str(), "wb");
            std::fprintf(f, "P6 %d %d 255\n", ours.width, ours.height);
            for (uint32_t v : ours.rgb) {
                const unsigned char px[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
                std::fwrite(px, 1, 3, f);
            }
            std::fclose(f);
        }

        int compared = 0, differing = 0;
        for (int y = 3; y < kSide - 3; ++y)
            for (int x = 3; x < kSide - 3; ++x) {
                if (!Flat(ours, x, y, 3) || !Flat(theirs, x, y, 3))
                    continue;
                ++compared;
                if (!Near(ours.At(x, y), theirs.At(x, y), 2))
                    ++differing;
            }
        EXPECT_GT(compared, kSide * kSide / 2);
        EXPECT_EQ(differing, 0) << "of " << compared << " pixels inside shapes";

        int ourInk = 0, theirInk = 0;
        const int ourMissing = Unmatched(ours, theirs, 3, &ourInk), theirMissing = Unmatched(theirs, ours, 3, &theirInk);
        EXPECT_GT(theirInk, 500);
        EXPECT_LE(ourMissing, ourInk / 200) << "of " << ourInk << " coloured pixels of ours";
        EXPECT_LE(theirMissing, theirInk / 200) << "of " << theirInk << " coloured pixels of plot's";
    }
}

} // namespace CgmPlotutilsTest
