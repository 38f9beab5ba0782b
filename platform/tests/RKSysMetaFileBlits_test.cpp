// The enhanced metafile records of blends, masked and parallelogram blits,
// gradient fills, flood fills and angle arcs, in files written by libuemf,
// played and compared with pictures worked out here from what each record
// means (or, for the arcs, with cairo's drawing of the same curve).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"
#include "platform/tests/MetafilePictures.h"
#include "platform/tests/MetafileWriter.h"
#include "testsupport/RKTestTempDir.h"

namespace RKSysMetaFileBlitsTest {

constexpr int kSize = 100;

using RKTestMetafile::Picture;

// The page under every case: vertical bands of four colours.
uint32_t Ground(int x, int)
{
    static const uint32_t bands[4] = {0xFFFFFF, 0x204080, 0xC0C000, 0x00A0A0};
    return bands[(x / 13) % 4];
}

U_COLORREF Colour(uint32_t rgb)
{
    return U_RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

using RKTestMetafile::Emf;

Picture GroundPicture()
{
    Picture p;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            p.at(x, y) = Ground(x, y);
    return p;
}

// Plays the file over the banded ground (or a given picture).
Picture Play(const std::vector<uint8_t>& bytes, const Picture* under = nullptr)
{
    return RKTestMetafile::PlayOver(bytes, under ? *under : GroundPicture());
}

// A DIB of w x h pixels, bottom row first as DIBs are stored, from a
// function of (x, y) counted from the top: 24-bit BGR, 32-bit BGRA (the
// function's top byte is alpha) or 1-bit (the function's 0 or 1).
struct Dib {
    std::vector<char> info;
    std::vector<char> bits;
    PU_BITMAPINFO Info() { return reinterpret_cast<PU_BITMAPINFO>(info.data()); }
};
Dib MakeDib(int w, int h, int bitCount, const std::function<uint32_t(int, int)>& pixel)
{
    Dib d;
    const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
    d.bits.assign(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        char* row = d.bits.data() + stride * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            if (bitCount == 1) {
                if (v)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            } else {
                const int n = bitCount / 8;
                row[x * n] = char(v & 0xFF); // blue
                row[x * n + 1] = char((v >> 8) & 0xFF);
                row[x * n + 2] = char((v >> 16) & 0xFF);
                if (n == 4)
                    row[x * n + 3] = char(v >> 24);
            }
        }
    }
    const U_BITMAPINFOHEADER header =
        bitmapinfoheader_set(w, h, 1, uint16_t(bitCount), U_BI_RGB, uint32_t(d.bits.size()), 2835, 2835,
                             bitCount == 1 ? 2 : 0, 0);
    U_RGBQUAD mono[2] = {U_BGR(0, 0, 0), U_BGR(255, 255, 255)};
    PU_BITMAPINFO info = bitmapinfo_set(header, bitCount == 1 ? mono : nullptr);
    const size_t bytes = sizeof(U_BITMAPINFOHEADER) + (bitCount == 1 ? 2 * sizeof(U_RGBQUAD) : 0);
    d.info.assign(reinterpret_cast<char*>(info), reinterpret_cast<char*>(info) + bytes);
    std::free(info);
    return d;
}

int Channel(uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); }

// Pixels whose channels differ from the expected picture by more than the
// tolerance, where the expected picture says to look (its top byte 0xFF
// means "do not look").
int Differing(const Picture& ours, const Picture& want, int tolerance, std::string* first)
{
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t w = want.at(x, y);
            if (w >> 24)
                continue;
            for (int k = 0; k < 3; ++k)
                if (std::abs(Channel(ours.at(x, y), k) - Channel(w, k)) > tolerance) {
                    if (count++ == 0 && first) {
                        char b[96];
                        std::snprintf(b, sizeof b, "at %d,%d ours %06x wanted %06x", x, y, ours.at(x, y), w);
                        *first = b;
                    }
                    break;
                }
        }
    return count;
}

const U_XFORM kIdentity = xform_set(1, 0, 0, 1, 0, 0);

// A blit record laid out by hand (libuemf's writer puts the mask's header
// over the source's pixels): `fixed` bytes of fields, given as 32-bit
// values from offset 8 on, then the source's header and pixels and the
// mask's, their offsets and sizes written at srcAt and maskAt.
char* BlitRecord(uint32_t type, size_t fixed, const std::vector<uint32_t>& fields, Dib& src, size_t srcAt, Dib* mask,
                 size_t maskAt)
{
    std::vector<char> r(fixed, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); };
    for (size_t i = 0; i < fields.size(); ++i)
        put(8 + 4 * i, fields[i]);
    auto append = [&](Dib& d, size_t at) {
        put(at, uint32_t(r.size()));
        put(at + 4, uint32_t(d.info.size()));
        r.insert(r.end(), d.info.begin(), d.info.end());
        put(at + 8, uint32_t(r.size()));
        put(at + 12, uint32_t(d.bits.size()));
        r.insert(r.end(), d.bits.begin(), d.bits.end());
    };
    append(src, srcAt);
    if (mask)
        append(*mask, maskAt);
    r.resize((r.size() + 3) & ~size_t(3), 0);
    put(0, type);
    put(4, uint32_t(r.size()));
    char* out = static_cast<char*>(std::malloc(r.size()));
    std::memcpy(out, r.data(), r.size());
    return out;
}

uint32_t Bits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

} // namespace RKSysMetaFileBlitsTest

TEST(RKSysMetaFileBlits, AlphaBlendMixesAsTheBlendFunctionSays)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    // A 10 x 8 source stretched onto 40 x 24 pixels at (20, 30).
    auto alphaOf = [](int x, int y) { return uint32_t((x * 25 + y * 7) % 256); };
    auto rgbOf = [](int x, int y) { return uint32_t((x * 23) << 16 | (y * 31) << 8 | ((x + y) * 13)); };
    struct Case {
        const char* name;
        bool ownAlpha;
        uint8_t constant;
    };
    for (const Case c : {Case{"own alpha and constant", true, 200}, Case{"own alpha", true, 255},
                         Case{"constant only", false, 128}}) {
        SCOPED_TRACE(c.name);
        // Premultiplied source: each channel at most its alpha.
        Dib src = MakeDib(10, 8, c.ownAlpha ? 32 : 24, [&](int x, int y) {
            const uint32_t a = alphaOf(x, y), rgb = rgbOf(x, y);
            if (!c.ownAlpha)
                return rgb;
            uint32_t out = a << 24;
            for (int k = 0; k < 3; ++k)
                out |= ((((rgb >> (8 * k)) & 0xFF) * a / 255) << (8 * k));
            return out;
        });
        const auto bytes = Emf(dir / "alpha.emf", [&](EMFTRACK* et, EMFHANDLES*) {
            U_BLEND blend{0, 0, c.constant, uint8_t(c.ownAlpha ? 1 : 0)};
            emf_append((PU_ENHMETARECORD)U_EMRALPHABLEND_set(U_RECTL{20, 30, 59, 53}, U_POINTL{20, 30}, U_POINTL{40, 24},
                                                             U_POINTL{0, 0}, U_POINTL{10, 8}, kIdentity, Colour(0),
                                                             U_DIB_RGB_COLORS, blend, src.Info(),
                                                             uint32_t(src.bits.size()), src.bits.data()),
                       et, 1);
        });
        const Picture ours = Play(bytes);
        Picture want = GroundPicture();
        for (int y = 30; y < 54; ++y)
            for (int x = 20; x < 60; ++x) {
                const int sx = int((x - 20 + 0.5) * 10 / 40), sy = int((y - 30 + 0.5) * 8 / 24);
                const double a = c.ownAlpha ? alphaOf(sx, sy) * c.constant / 255.0 : c.constant;
                uint32_t out = 0;
                for (int k = 0; k < 3; ++k) {
                    const double s = (rgbOf(sx, sy) >> (8 * k)) & 0xFF, d = Channel(Ground(x, y), k);
                    const double v = c.ownAlpha ? std::floor(s * alphaOf(sx, sy) / 255) * c.constant / 255 + d * (1 - a / 255)
                                                : (s * a + d * (255 - a)) / 255;
                    out |= uint32_t(std::lround(std::min(v, 255.0))) << (8 * k);
                }
                want.at(x, y) = out;
            }
        std::string first;
        EXPECT_EQ(Differing(ours, want, 2, &first), 0) << first;
    }
}

TEST(RKSysMetaFileBlits, TransparentBltLeavesThePageUnderTheTransparentColour)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    auto source = [](int x, int y) { return ((x + y) % 3 == 0) ? 0xFF00FFu : uint32_t(0x100000 * x + 0x1000 * y + 0x40); };
    Dib src = MakeDib(8, 8, 24, source);
    const auto bytes = Emf(dir / "transparent.emf", [&](EMFTRACK* et, EMFHANDLES*) {
        emf_append((PU_ENHMETARECORD)U_EMRTRANSPARENTBLT_set(U_RECTL{10, 10, 41, 41}, U_POINTL{10, 10}, U_POINTL{32, 32},
                                                             U_POINTL{0, 0}, U_POINTL{8, 8}, kIdentity, Colour(0),
                                                             U_DIB_RGB_COLORS, 0xFF00FF, src.Info(),
                                                             uint32_t(src.bits.size()), src.bits.data()),
                   et, 1);
    });
    const Picture ours = Play(bytes);
    Picture want = GroundPicture();
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x) {
            const uint32_t s = source((x - 10) / 4, (y - 10) / 4);
            if (s != 0xFF00FF)
                want.at(x, y) = s;
        }
    std::string first;
    EXPECT_EQ(Differing(ours, want, 0, &first), 0) << first;
}

TEST(RKSysMetaFileBlits, MaskBltTakesTheForegroundOperationWhereTheMaskIsSet)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    auto source = [](int x, int y) { return uint32_t(0x0F0000 * (x % 16) + 0x000F00 * (y % 16) + 0x80); };
    auto inCircle = [](int x, int y) { return (x - 12) * (x - 12) + (y - 12) * (y - 12) < 100 ? 1u : 0u; };
    Dib src = MakeDib(24, 24, 24, source);
    Dib mask = MakeDib(24, 24, 1, inCircle);
    struct Case {
        const char* name;
        uint32_t background; // the raster operation where the mask is 0
        uint32_t brush;
    };
    for (const Case c : {Case{"destination kept", 0xAA, 0}, Case{"brush painted", 0xF0, 0x00C000},
                         Case{"source inverted", 0x33, 0}}) {
        SCOPED_TRACE(c.name);
        const auto bytes = Emf(dir / "mask.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
            uint32_t brush = 0;
            emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, Colour(c.brush), 0)),
                       et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
            // Bounds, destination and its size, the operations, the source's
            // corner, its transform, colour and usage; the mask's corner and usage.
            const std::vector<uint32_t> fields = {30, 40, 53, 63, 30, 40, 24, 24, (c.background << 24) | 0x00CC0020u, 0, 0,
                                                  Bits(1), 0, 0, Bits(1), 0, 0, 0, U_DIB_RGB_COLORS, 0, 0, 0, 0,
                                                  0, 0, U_DIB_RGB_COLORS};
            emf_append((PU_ENHMETARECORD)BlitRecord(U_EMR_MASKBLT, 128, fields, src, 84, &mask, 112), et, 1);
        });
        const Picture ours = Play(bytes);
        Picture want = GroundPicture();
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                uint32_t& w = want.at(30 + x, 40 + y);
                if (inCircle(x, y))
                    w = source(x, y);
                else if (c.background == 0xF0)
                    w = c.brush;
                else if (c.background == 0x33)
                    w = ~source(x, y) & 0xFFFFFF;
            }
        std::string first;
        EXPECT_EQ(Differing(ours, want, 0, &first), 0) << first;
    }
}

TEST(RKSysMetaFileBlits, PlgBltPutsEverySourcePixelWhereTheParallelogramTakesIt)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    const int w = 10, h = 6;
    auto source = [](int x, int y) { return uint32_t(0x180000 * (x + 1) + 0x002400 * (y + 1) + 0x10); };
    Dib src = MakeDib(w, h, 24, source);
    Dib mask = MakeDib(w, h, 1, [](int x, int y) { return (x + y) % 4 != 0 ? 1u : 0u; });
    // Upper-left, upper-right and lower-left corners: a turned, sheared picture.
    const double p0[2] = {30, 20}, p1[2] = {80, 40}, p2[2] = {20, 70};
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "whole");
        const auto bytes = Emf(dir / "plg.emf", [&](EMFTRACK* et, EMFHANDLES*) {
            // Bounds, the three corners, the source rectangle, its transform,
            // colour and usage; the mask's corner and usage.
            const std::vector<uint32_t> fields = {20, 20, 80, 90, 30, 20, 80, 40, 20, 70, 0, 0, w, h, Bits(1), 0, 0,
                                                  Bits(1), 0, 0, 0, U_DIB_RGB_COLORS, 0, 0, 0, 0,
                                                  0, 0, U_DIB_RGB_COLORS};
            emf_append((PU_ENHMETARECORD)BlitRecord(U_EMR_PLGBLT, 140, fields, src, 96, masked ? &mask : nullptr, 124),
                       et, 1);
        });
        const Picture ours = Play(bytes);
        // Forward: the middle of each source pixel lands in a pixel of its colour
        // (or, masked out, the page's).
        Picture want;
        for (uint32_t& v : want.px)
            v = 0xFF000000u;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                const double a = (u + 0.5) / w, b = (v + 0.5) / h;
                const int x = int(p0[0] + a * (p1[0] - p0[0]) + b * (p2[0] - p0[0]));
                const int y = int(p0[1] + a * (p1[1] - p0[1]) + b * (p2[1] - p0[1]));
                want.at(x, y) = (masked && (u + v) % 4 == 0) ? Ground(x, y) : source(u, v);
            }
        // Outside the parallelogram the page stays: the corners pushed out.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double e1x = p1[0] - p0[0], e1y = p1[1] - p0[1], e2x = p2[0] - p0[0], e2y = p2[1] - p0[1];
                const double det = e1x * e2y - e1y * e2x, qx = x + 0.5 - p0[0], qy = y + 0.5 - p0[1];
                const double a = (qx * e2y - qy * e2x) / det, b = (e1x * qy - e1y * qx) / det;
                if (a < -0.05 || a > 1.05 || b < -0.08 || b > 1.08)
                    want.at(x, y) = Ground(x, y);
            }
        std::string first;
        EXPECT_EQ(Differing(ours, want, 0, &first), 0) << first;
    }
}

TEST(RKSysMetaFileBlits, GradientFillShadesRectanglesAndTrianglesBetweenTheirVertices)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    auto vertex = [](int32_t x, int32_t y, uint32_t rgb) {
        return U_TRIVERTEX{x, y, uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257),
                           uint16_t((rgb & 0xFF) * 257), 0};
    };
    auto mix = [](const double* weights, const uint32_t* colours, int n) {
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            for (int i = 0; i < n; ++i)
                v += weights[i] * Channel(colours[i], k);
            out |= uint32_t(std::lround(v)) << (8 * k);
        }
        return out;
    };
    struct Case {
        const char* name;
        uint32_t mode;
    };
    for (const Case c : {Case{"across", U_GRADIENT_FILL_RECT_H}, Case{"down", U_GRADIENT_FILL_RECT_V},
                         Case{"triangle", U_GRADIENT_FILL_TRIANGLE}}) {
        SCOPED_TRACE(c.name);
        const uint32_t colours[3] = {0xFF2000, 0x00E040, 0x2020FF};
        // The rectangles' vertices given right to left and bottom up: the
        // colour of the left (top) edge is the vertex that lies there.
        U_TRIVERTEX v[3] = {vertex(90, 80, colours[0]), vertex(10, 20, colours[1]), vertex(40, 95, colours[2])};
        if (c.mode == U_GRADIENT_FILL_TRIANGLE)
            v[0] = vertex(10, 10, colours[0]), v[1] = vertex(90, 40, colours[1]);
        const uint32_t mesh[3] = {0, 1, 2};
        const auto bytes = Emf(dir / "gradient.emf", [&](EMFTRACK* et, EMFHANDLES*) {
            emf_append((PU_ENHMETARECORD)U_EMRGRADIENTFILL_set(U_RECTL{10, 10, 90, 95},
                                                               c.mode == U_GRADIENT_FILL_TRIANGLE ? 3 : 2, 1, c.mode, v,
                                                               mesh),
                       et, 1);
        });
        const Picture ours = Play(bytes);
        Picture want = GroundPicture();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (c.mode != U_GRADIENT_FILL_TRIANGLE) {
                    if (x < 10 || x >= 90 || y < 20 || y >= 80)
                        continue;
                    // The far edge's colour is reached one pixel past the last column.
                    const double t = c.mode == U_GRADIENT_FILL_RECT_H ? (x - 10) / 80.0 : (y - 20) / 60.0;
                    const double weights[2] = {t, 1 - t};
                    want.at(x, y) = mix(weights, colours, 2);
                    continue;
                }
                // (s, t) of the pixel's centre along the edges from the first vertex.
                const double ax = 80, ay = 30, bx = 30, by = 85, qx = x + 0.5 - 10, qy = y + 0.5 - 10;
                const double det = ax * by - ay * bx;
                const double s = (qx * by - qy * bx) / det, t = (ax * qy - ay * qx) / det;
                const double margin = 0.02;
                if (s < -margin || t < -margin || s + t > 1 + margin)
                    continue;
                if (s < margin || t < margin || s + t > 1 - margin) {
                    want.at(x, y) = 0xFF000000u; // on an edge: either
                    continue;
                }
                const double weights[3] = {1 - s - t, s, t};
                want.at(x, y) = mix(weights, colours, 3);
            }
        std::string first;
        EXPECT_EQ(Differing(ours, want, 2, &first), 0) << first;
    }
}

TEST(RKSysMetaFileBlits, ExtFloodFillFillsToTheBorderOrOverTheSurface)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    struct Case {
        const char* name;
        int x, y;
        uint32_t colour, mode;
    };
    // A black frame (20, 20)-(80, 80) over a white page.
    for (const Case c : {Case{"to the border", 50, 50, 0x000000, U_FLOODFILLBORDER},
                         Case{"over the surface", 5, 5, 0xFFFFFF, U_FLOODFILLSURFACE}}) {
        SCOPED_TRACE(c.name);
        const auto bytes = Emf(dir / "flood.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
            uint32_t brush = 0;
            emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, Colour(0xE00000), 0)),
                       et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMREXTFLOODFILL_set(U_POINTL{c.x, c.y}, Colour(c.colour), c.mode), et, 1);
        });
        Picture page;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool frame = (x >= 20 && x < 80 && (y == 20 || y == 79)) || (y >= 20 && y < 80 && (x == 20 || x == 79));
                page.at(x, y) = frame ? 0x000000 : 0xFFFFFF;
            }
        const Picture ours = Play(bytes, &page);
        Picture want = page;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x > 20 && x < 79 && y > 20 && y < 79;
                if (page.at(x, y) == 0xFFFFFF && inside == (c.mode == U_FLOODFILLBORDER))
                    want.at(x, y) = 0xE00000;
            }
        std::string first;
        EXPECT_EQ(Differing(ours, want, 0, &first), 0) << first;
    }
}

namespace RKSysMetaFileBlitsTest {

// Cairo's stroke of a path with a 5-pixel round pen, 0x00RRGGBB over white.
Picture CairoStroke(const std::function<void(cairo_t*)>& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // GDI paints the pixel whose top-left corner lies inside, cairo the one
    // whose centre does.
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return RKTestMetafile::TakeCairoPicture(surface);
}

// Inked (black) pixels of one picture with no inked pixel within a pixel
// in the other.
int StrayInk(const Picture& a, const Picture& b, int* inked)
{
    return RKTestMetafile::StrayInk(a, b, [](uint32_t p) { return p == 0; }, inked);
}

} // namespace RKSysMetaFileBlitsTest

TEST(RKSysMetaFileBlits, ArcsRunTheWayTheArcDirectionAndTheSweepSay)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        std::function<void(EMFTRACK*)> records;
        std::function<void(cairo_t*)> path;
    };
    const Case cases[] = {
        {"arc, counterclockwise",
         [](EMFTRACK* et) {
             emf_append((PU_ENHMETARECORD)U_EMRARC_set(U_RECTL{20, 20, 80, 80}, U_POINTL{90, 50}, U_POINTL{50, 5}), et, 1);
         },
         [&](cairo_t* cr) { cairo_arc_negative(cr, 49.5, 49.5, 29.5, 0, -pi / 2); }},
        {"arc, clockwise",
         [](EMFTRACK* et) {
             emf_append((PU_ENHMETARECORD)U_EMRSETARCDIRECTION_set(U_AD_CLOCKWISE), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRARC_set(U_RECTL{20, 20, 80, 80}, U_POINTL{90, 50}, U_POINTL{50, 5}), et, 1);
         },
         [&](cairo_t* cr) { cairo_arc(cr, 49.5, 49.5, 29.5, 0, 1.5 * pi); }},
        // From the current position to the arc, round it, and on from its end.
        {"angle arc",
         [](EMFTRACK* et) {
             emf_append((PU_ENHMETARECORD)U_EMRMOVETOEX_set(U_POINTL{10, 50}), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRANGLEARC_set(U_POINTL{50, 50}, 30, 0.0f, 135.0f), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRLINETO_set(U_POINTL{50, 95}), et, 1);
         },
         [&](cairo_t* cr) {
             cairo_move_to(cr, 10, 50);
             cairo_line_to(cr, 80, 50);
             cairo_arc_negative(cr, 50, 50, 30, 0, -0.75 * pi);
             cairo_line_to(cr, 50, 95);
         }},
        // A negative sweep runs clockwise whatever the arc direction.
        {"angle arc, clockwise sweep",
         [](EMFTRACK* et) {
             emf_append((PU_ENHMETARECORD)U_EMRMOVETOEX_set(U_POINTL{50, 5}), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRANGLEARC_set(U_POINTL{50, 50}, 30, 90.0f, -270.0f), et, 1);
         },
         [&](cairo_t* cr) {
             cairo_move_to(cr, 50, 5);
             cairo_line_to(cr, 50, 20);
             cairo_arc(cr, 50, 50, 30, -pi / 2, pi);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = Emf(dir / "arc.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
            uint32_t pen = 0;
            emf_append((PU_ENHMETARECORD)createpen_set(&pen, eht, logpen_set(U_PS_SOLID, U_POINT{5, 5}, Colour(0))), et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(pen, eht), et, 1);
            c.records(et);
        });
        Picture white;
        for (uint32_t& v : white.px)
            v = 0xFFFFFF;
        const Picture ours = Play(bytes, &white), want = CairoStroke(c.path);
        int ourInk = 0, theirInk = 0;
        const int ourStray = StrayInk(ours, want, &ourInk), theirStray = StrayInk(want, ours, &theirInk);
        EXPECT_GT(theirInk, 150);
        EXPECT_LE(ourStray, ourInk / 50) << "of " << ourInk;
        EXPECT_LE(theirStray, theirInk / 50) << "of " << theirInk;
    }
}

TEST(RKSysMetaFileBlits, ArcsInsideAPathJoinItAndAreFilledWithIt)
{
    using namespace RKSysMetaFileBlitsTest;
    RKTestTempDir dir;
    // A quarter made of a line, an arc from the current position and the
    // line back (top right), and a pie (bottom left), filled as one path.
    const auto bytes = Emf(dir / "arcpath.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
        uint32_t brush = 0;
        emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, Colour(0xFF0000), 0)),
                   et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(U_NULL_PEN, eht), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRBEGINPATH_set(), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRMOVETOEX_set(U_POINTL{50, 50}), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRARCTO_set(U_RECTL{10, 10, 91, 91}, U_POINTL{100, 50}, U_POINTL{50, 0}), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRLINETO_set(U_POINTL{50, 50}), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRCLOSEFIGURE_set(), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRPIE_set(U_RECTL{10, 10, 91, 91}, U_POINTL{0, 50}, U_POINTL{50, 100}), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRENDPATH_set(), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(U_RECTL{0, 0, kSize - 1, kSize - 1}), et, 1);
    });
    Picture white;
    for (uint32_t& v : white.px)
        v = 0xFFFFFF;
    const Picture ours = Play(bytes, &white);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 0.5, 0.5);
    const double pi = 3.14159265358979323846;
    cairo_move_to(cr, 50, 50);
    cairo_arc_negative(cr, 50, 50, 40, 0, -pi / 2);
    cairo_close_path(cr);
    cairo_move_to(cr, 50, 50);
    cairo_arc_negative(cr, 50, 50, 40, pi, pi / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int inked = 0, differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t want = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
            inked += want != 0xFFFFFF;
            differ += want != ours.at(x, y);
        }
    cairo_surface_destroy(surface);
    EXPECT_GT(inked, 2000);
    // Only pixels along the curves and edges may differ.
    EXPECT_LE(differ, inked / 20) << "of " << inked;
    EXPECT_EQ(ours.at(75, 25), 0xFF0000u);
    EXPECT_EQ(ours.at(25, 75), 0xFF0000u);
    EXPECT_EQ(ours.at(25, 25), 0xFFFFFFu);
    EXPECT_EQ(ours.at(75, 75), 0xFFFFFFu);
}
