// Path records of enhanced metafiles. Files written by libuemf, one for each
// way a path ends (filled, stroked, both, widened, made the clip, dropped),
// played and compared with cairo's drawing of the same path; and the
// metafiles LibreOffice Draw writes for a drawing of filled shapes (its
// ellipses and rings are paths), compared region by region with
// LibreOffice's own rendering of the same files
// (tools/metafiles/make-libreoffice-samples.sh made both).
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
#include "platform/RKSysMetaFile.h"
#include "platform/tests/MetafileWriter.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace RKSysMetaFilePathsTest {

constexpr int kSize = 100;

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    RKSysDC* dc;
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * height, fill)
    {
        dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4);
    }
    ~Canvas() { RKSysDC::DeleteDC(dc); }
    // 0x00RRGGBB of the BGRX store.
    uint32_t At(int x, int y) const { return px[size_t(y) * w + x] & 0xFFFFFF; }
};

U_COLORREF Colour(uint32_t rgb)
{
    return U_RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The path of every case: a square with a curved right side, and inside it a
// circle-like figure of four curves running the other way round (a ring
// under either fill rule), the last figure left open for the stroke.
void EmfPath(EMFTRACK* et)
{
    auto point = [](int x, int y) { return U_POINTL{x, y}; };
    emf_append((PU_ENHMETARECORD)U_EMRMOVETOEX_set(point(10, 10)), et, 1);
    emf_append((PU_ENHMETARECORD)U_EMRLINETO_set(point(70, 10)), et, 1);
    const U_POINT16 side[3] = {{95, 30}, {95, 60}, {70, 85}};
    emf_append((PU_ENHMETARECORD)U_EMRPOLYBEZIERTO16_set(U_RECTL{0, 0, 99, 99}, 3, side), et, 1);
    const U_POINTL back[2] = {{10, 85}, {10, 10}};
    emf_append((PU_ENHMETARECORD)U_EMRPOLYLINETO_set(U_RECTL{0, 0, 99, 99}, 2, back), et, 1);
    emf_append((PU_ENHMETARECORD)U_EMRCLOSEFIGURE_set(), et, 1);
    emf_append((PU_ENHMETARECORD)U_EMRMOVETOEX_set(point(60, 47)), et, 1);
    const U_POINT16 circle[12] = {{60, 34}, {51, 27}, {40, 27}, {29, 27}, {20, 34}, {20, 47},
                                  {20, 60}, {29, 67}, {40, 67}, {51, 67}, {60, 60}, {60, 47}};
    emf_append((PU_ENHMETARECORD)U_EMRPOLYBEZIERTO16_set(U_RECTL{0, 0, 99, 99}, 12, circle), et, 1);
}

void CairoPath(cairo_t* cr)
{
    // GDI paints the pixel whose top-left corner lies inside, cairo the one
    // whose centre does.
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 70, 10);
    cairo_curve_to(cr, 95, 30, 95, 60, 70, 85);
    cairo_line_to(cr, 10, 85);
    cairo_line_to(cr, 10, 10);
    cairo_close_path(cr);
    cairo_move_to(cr, 60, 47);
    cairo_curve_to(cr, 60, 34, 51, 27, 40, 27);
    cairo_curve_to(cr, 29, 27, 20, 34, 20, 47);
    cairo_curve_to(cr, 20, 60, 29, 67, 40, 67);
    cairo_curve_to(cr, 51, 67, 60, 60, 60, 47);
}

enum class End { Fill, Stroke, StrokeAndFill, Flatten, Widen, Clip, Abort, Unclosed };

// The metafile: a 5-unit black pen (or none), a red brush, the fill rule,
// the path and its end; the clip case then fills the whole picture green.
std::vector<uint8_t> PathEmf(const std::string& path, End end, bool pen, uint32_t fillMode)
{
    return RKTestMetafile::Emf(path, [&](EMFTRACK* et, EMFHANDLES* eht) {
        const U_RECTL bounds{0, 0, kSize - 1, kSize - 1};
        uint32_t penIndex = 0, brush = 0, green = 0;
        if (pen) {
            emf_append(
                (PU_ENHMETARECORD)createpen_set(&penIndex, eht, logpen_set(U_PS_SOLID, U_POINT{5, 5}, Colour(0))), et,
                1);
            emf_append((PU_ENHMETARECORD)selectobject_set(penIndex, eht), et, 1);
        } else {
            emf_append((PU_ENHMETARECORD)selectobject_set(U_NULL_PEN, eht), et, 1);
        }
        emf_append(
            (PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, Colour(0xFF0000), 0)), et,
            1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRSETPOLYFILLMODE_set(fillMode), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRBEGINPATH_set(), et, 1);
        EmfPath(et);
        if (end != End::Unclosed) {
            emf_append((PU_ENHMETARECORD)U_EMRENDPATH_set(), et, 1);
        }
        switch (end) {
        case End::Fill: emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(bounds), et, 1); break;
        case End::Stroke: emf_append((PU_ENHMETARECORD)U_EMRSTROKEPATH_set(bounds), et, 1); break;
        case End::StrokeAndFill: emf_append((PU_ENHMETARECORD)U_EMRSTROKEANDFILLPATH_set(bounds), et, 1); break;
        case End::Flatten:
            emf_append((PU_ENHMETARECORD)U_EMRFLATTENPATH_set(), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(bounds), et, 1);
            break;
        case End::Widen:
            emf_append((PU_ENHMETARECORD)U_EMRWIDENPATH_set(), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(bounds), et, 1);
            break;
        case End::Clip:
            emf_append((PU_ENHMETARECORD)U_EMRSELECTCLIPPATH_set(U_RGN_COPY), et, 1);
            emf_append(
                (PU_ENHMETARECORD)createbrushindirect_set(&green, eht, logbrush_set(U_BS_SOLID, Colour(0x00FF00), 0)),
                et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(green, eht), et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(U_NULL_PEN, eht), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRRECTANGLE_set(U_RECTL{0, 0, kSize + 1, kSize + 1}), et, 1);
            break;
        case End::Abort:
            emf_append((PU_ENHMETARECORD)U_EMRABORTPATH_set(), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(bounds), et, 1);
            break;
        case End::Unclosed:
            // Never ended: the fill has no closed path to paint.
            emf_append((PU_ENHMETARECORD)U_EMRFILLPATH_set(bounds), et, 1);
            break;
        }
    });
}

// Cairo's picture of a case, 0x00RRGGBB over grey.
std::vector<uint32_t> CairoPicture(End end, uint32_t fillMode)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_fill_rule(cr, fillMode == U_WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    CairoPath(cr);
    switch (end) {
    case End::Fill:
    case End::Flatten:
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_fill(cr);
        break;
    case End::Stroke:
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        break;
    case End::StrokeAndFill:
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_fill_preserve(cr);
        // Filling closes the open figure, and the stroke follows it round.
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        break;
    case End::Widen:
        // What the pen would paint, filled with the brush.
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_stroke(cr);
        break;
    case End::Clip:
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
        break;
    case End::Abort:
    case End::Unclosed:
        cairo_new_path(cr);
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> out(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            out[size_t(y) * kSize + x] = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    return out;
}

// Cells of cell x cell pixels whose mean colours differ by more than 48 in
// a channel.
int DifferingCells(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h, int cell,
                   int* cells = nullptr)
{
    int differ = 0, count = 0;
    for (int cy = 0; cy + cell <= h; cy += cell)
        for (int cx = 0; cx + cell <= w; cx += cell) {
            double sa[3] = {}, sb[3] = {};
            for (int y = cy; y < cy + cell; ++y)
                for (int x = cx; x < cx + cell; ++x)
                    for (int k = 0; k < 3; ++k) {
                        sa[k] += (a[size_t(y) * w + x] >> (16 - 8 * k)) & 0xFF;
                        sb[k] += (b[size_t(y) * w + x] >> (16 - 8 * k)) & 0xFF;
                    }
            bool same = true;
            for (int k = 0; k < 3; ++k)
                same = same && std::abs(sa[k] - sb[k]) / (cell * cell) <= 48;
            differ += !same;
            ++count;
        }
    if (cells)
        *cells = count;
    return differ;
}

} // namespace RKSysMetaFilePathsTest

TEST(RKSysMetaFile, PathRecordsPaintAsCairoPaintsTheSamePath)
{
    using namespace RKSysMetaFilePathsTest;
    struct Case {
        const char* name;
        End end;
        bool pen;
        uint32_t fillMode;
    };
    const Case cases[] = {
        {"fill, alternate", End::Fill, false, U_ALTERNATE},
        {"fill, winding", End::Fill, false, U_WINDING},
        {"stroke", End::Stroke, true, U_ALTERNATE},
        {"stroke and fill", End::StrokeAndFill, true, U_ALTERNATE},
        {"flatten, then fill", End::Flatten, false, U_WINDING},
        {"widen, then fill", End::Widen, true, U_ALTERNATE},
        {"clip", End::Clip, false, U_ALTERNATE},
        {"abort", End::Abort, true, U_ALTERNATE},
        {"never ended", End::Unclosed, true, U_ALTERNATE},
    };
    RKTestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = PathEmf(dir / "path.emf", c.end, c.pen, c.fillMode);
        std::string error;
        auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(emf) << error;
        Canvas canvas(kSize, kSize, 0x808080);
        ASSERT_TRUE(emf->Play(canvas.dc, nullptr));
        std::vector<uint32_t> ours(canvas.px.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i] = canvas.px[i] & 0xFFFFFF;
        const std::vector<uint32_t> want = CairoPicture(c.end, c.fillMode);
        size_t inked = 0, differ = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            inked += want[i] != 0x808080;
            differ += want[i] != ours[i];
        }
        // Pixels on the boundaries may differ (flattening, ties, the
        // widened joins), regions do not.
        // (A widened path has twice the edges of its stroke.)
        EXPECT_LE(differ, std::max<size_t>(inked / (c.end == End::Widen ? 6 : 12), 40)) << differ << " of " << inked;
        EXPECT_EQ(DifferingCells(ours, want, kSize, kSize, 5), 0);
        // The figures run opposite ways: a hole under either rule, inside
        // the filled square.
        if (c.end == End::Fill || c.end == End::Flatten) {
            EXPECT_EQ(canvas.At(40, 47), 0x808080u);
            EXPECT_EQ(canvas.At(15, 80), 0xFF0000u);
        }
    }
}

TEST(RKSysMetaFile, LibreOfficeDrawingsMatchItsOwnRendering)
{
    using namespace RKSysMetaFilePathsTest;
    const std::string data = RKTestSourceDir() + "/platform/tests/data/";
    for (const char* kind : {"emf", "wmf"}) {
        SCOPED_TRACE(kind);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> want;
        ASSERT_TRUE(RKTestReadPng(data + "libreoffice-shapes." + kind + ".png", w, h, want));
        Canvas canvas(w, h, 0xFFFFFF);
        const std::string file = data + "libreoffice-shapes." + kind;
        std::string error;
        if (std::string(kind) == "emf") {
            auto emf = RKSysEnhMetaFile::LoadFile(file, &error);
            ASSERT_TRUE(emf) << error;
            const RKSysRect rect{0, 0, w, h};
            ASSERT_TRUE(emf->Play(canvas.dc, &rect));
        } else {
            auto wmf = RKSysMetaFile::LoadFile(file, &error);
            ASSERT_TRUE(wmf) << error;
            ASSERT_TRUE(wmf->HasPlaceable());
            const RKSysRect& b = wmf->GetPlaceableBounds();
            canvas.dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
            canvas.dc->SetWindowOrgEx(b.left, b.top, nullptr);
            canvas.dc->SetWindowExtEx(b.right - b.left, b.bottom - b.top, nullptr);
            canvas.dc->SetViewportExtEx(w, h, nullptr);
            ASSERT_TRUE(wmf->Play(canvas.dc));
        }
        std::vector<uint32_t> ours(canvas.px.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i] = canvas.px[i] & 0xFFFFFF;
        // LibreOffice smooths its edges: cells along them may differ, no
        // more than a tenth of them.
        int cells = 0;
        const int differ = DifferingCells(ours, want, w, h, 6, &cells);
        EXPECT_LE(differ, cells / 10) << differ << " of " << cells << " cells";
        // Each shape's middle: the ellipse, the ring and its hole, the curved
        // shape, the wide line's corner; the grey frame.
        struct Spot {
            int x, y;
        };
        // (Points of the 200 x 150 drawing.)
        for (const Spot d : {Spot{50, 45}, Spot{150, 20}, Spot{150, 45}, Spot{60, 125}, Spot{135, 120}, Spot{100, 75}}) {
            const Spot s{d.x * w / 200, d.y * h / 150};
            const uint32_t a = canvas.At(s.x, s.y), b = want[size_t(s.y) * w + s.x];
            for (int k = 0; k < 24; k += 8)
                EXPECT_NEAR(int((a >> k) & 0xFF), int((b >> k) & 0xFF), 48)
                    << "at " << s.x << "," << s.y << std::hex << " " << a << " against " << b;
        }
    }
}

namespace RKSysMetaFilePathsTest {

// A metafile of the records `body` writes, with a null pen and a red brush
// selected first (brush index in `brush`).
template <typename Body>
std::vector<uint8_t> RecordsEmf(const std::string& path, Body body)
{
    return RKTestMetafile::Emf(path, [&](EMFTRACK* et, EMFHANDLES* eht) {
        uint32_t brush = 0;
        emf_append((PU_ENHMETARECORD)selectobject_set(U_NULL_PEN, eht), et, 1);
        emf_append(
            (PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, Colour(0xFF0000), 0)), et,
            1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
        body(et, eht, brush);
    });
}

void Append(EMFTRACK* et, char* record)
{
    emf_append((PU_ENHMETARECORD)record, et, 1);
}

// libuemf leaves this record's size unpadded (not a multiple of 4, which a
// metafile's records are): written here as the format has it.
char* PolyDraw16(U_RECTL bounds, uint32_t count, const U_POINT16* points, const uint8_t* kinds)
{
    const uint32_t size = (28 + count * 5 + 3) / 4 * 4;
    auto* record = static_cast<char*>(calloc(1, size));
    const uint32_t head[2] = {U_EMR_POLYDRAW16, size};
    std::memcpy(record, head, 8);
    std::memcpy(record + 8, &bounds, 16);
    std::memcpy(record + 24, &count, 4);
    std::memcpy(record + 28, points, count * 4);
    std::memcpy(record + 28 + count * 4, kinds, count);
    return record;
}

PU_RGNDATA Region(std::vector<U_RECTL> rects)
{
    U_RECTL box{1000, 1000, -1000, -1000};
    for (const U_RECTL& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return rgndata_set(rgndataheader_set(uint32_t(rects.size()), box), rects.data());
}

} // namespace RKSysMetaFilePathsTest

TEST(RKSysMetaFile, TransformRegionAndPointRecordsPlaceWhatTheyDraw)
{
    using namespace RKSysMetaFilePathsTest;
    using Body = std::function<void(EMFTRACK*, EMFHANDLES*, uint32_t)>;
    struct Case {
        const char* name;
        Body body;
        std::vector<RKSysRect> red; // device pixels [left, right) x [top, bottom)
    };
    auto rectangle = [](EMFTRACK* et, U_RECTL r) { Append(et, U_EMRRECTANGLE_set(r)); };
    const Case cases[] = {
        {"world transform: scale and offset",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 10, 5)));
             rectangle(et, {5, 5, 25, 20});
         },
         {{20, 15, 60, 45}}},
        {"modified on the left: the new transform first",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 10, 10)));
             Append(et, U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_LEFTMULTIPLY));
             rectangle(et, {5, 5, 20, 20});
         },
         {{20, 20, 50, 50}}},
        {"modified on the right: the new transform after",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 10, 10)));
             Append(et, U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_RIGHTMULTIPLY));
             rectangle(et, {5, 5, 20, 20});
         },
         {{30, 30, 60, 60}}},
        {"reset to identity",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETWORLDTRANSFORM_set(xform_set(3, 0, 0, 3, 0, 0)));
             Append(et, U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0), U_MWT_IDENTITY));
             rectangle(et, {10, 10, 30, 30});
         },
         {{10, 10, 30, 30}}},
        {"a transform of no number is ignored",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETWORLDTRANSFORM_set(xform_set(std::nanf(""), 0, 0, 1, 0, 0)));
             rectangle(et, {10, 10, 30, 30});
         },
         {{10, 10, 30, 30}}},
        {"window extent halved",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             Append(et, U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             Append(et, U_EMRSETWINDOWEXTEX_set(U_SIZEL{100, 100}));
             Append(et, U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{100, 100}));
             Append(et, U_EMRSCALEWINDOWEXTEX_set(1, 2, 1, 2));
             rectangle(et, {10, 10, 30, 30});
         },
         {{20, 20, 60, 60}}},
        {"region filled with a brush",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t brush) {
             PU_RGNDATA rgn = Region({{10, 10, 30, 30}, {40, 40, 60, 60}});
             Append(et, U_EMRFILLRGN_set(U_RECTL{10, 10, 60, 60}, brush, rgn));
             free(rgn);
         },
         {{10, 10, 30, 30}, {40, 40, 60, 60}}},
        {"region painted with the selected brush",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             PU_RGNDATA rgn = Region({{20, 20, 50, 40}});
             Append(et, U_EMRPAINTRGN_set(rgn));
             free(rgn);
         },
         {{20, 20, 50, 40}}},
        {"a brush of a DIB pattern",
         [&](EMFTRACK* et, EMFHANDLES* eht, uint32_t) {
             // 8 x 8 pixels of 24 bits, red.
             std::string pixels;
             for (int i = 0; i < 64; ++i)
                 pixels += std::string("\x00\x00\xFF", 3);
             PU_BITMAPINFO info = bitmapinfo_set(bitmapinfoheader_set(8, 8, 1, 24, U_BI_RGB, 0, 0, 0, 0, 0), nullptr);
             uint32_t pattern = 0;
             Append(et, selectobject_set(U_NULL_BRUSH, eht));
             Append(et, createdibpatternbrushpt_set(&pattern, eht, U_DIB_RGB_COLORS, info, uint32_t(pixels.size()),
                                                    pixels.data()));
             Append(et, selectobject_set(pattern, eht));
             rectangle(et, {15, 25, 45, 55});
             free(info);
         },
         {{15, 25, 45, 55}}},
        {"points with their kinds, as a filled path",
         [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
             const U_POINT16 points[4] = {{10, 10}, {60, 10}, {60, 50}, {10, 50}};
             const uint8_t kinds[4] = {U_PT_MOVETO, U_PT_LINETO, U_PT_LINETO, U_PT_LINETO | U_PT_CLOSEFIGURE};
             Append(et, U_EMRBEGINPATH_set());
             Append(et, PolyDraw16(U_RECTL{10, 10, 60, 50}, 4, points, kinds));
             Append(et, U_EMRENDPATH_set());
             Append(et, U_EMRFILLPATH_set(U_RECTL{10, 10, 60, 50}));
         },
         {{10, 10, 60, 50}}},
    };
    RKTestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = RecordsEmf(dir / "records.emf", c.body);
        std::string error;
        auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(emf) << error;
        Canvas canvas(kSize, kSize, 0x808080);
        ASSERT_TRUE(emf->Play(canvas.dc, nullptr));
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Inside a rectangle by a pixel, or outside every one by a pixel.
                bool inside = false, near = false;
                for (const RKSysRect& r : c.red) {
                    inside = inside || (x > r.left && x < r.right - 1 && y > r.top && y < r.bottom - 1);
                    near = near || (x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom);
                }
                if (inside)
                    wrong += canvas.At(x, y) != 0xFF0000u;
                else if (!near)
                    wrong += canvas.At(x, y) != 0x808080u;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RKSysMetaFile, WindowsMetafileDibPatternBrushPaints)
{
    using namespace RKSysMetaFilePathsTest;
    RKTestTempDir dir;
    const std::string path = dir / "pattern.wmf";
    WMFTRACK* wt = nullptr;
    WMFHANDLES* wht = nullptr;
    wmf_start(path.c_str(), 100000, 25000, &wt);
    wmf_htable_create(128, 128, &wht);
    wmf_header_append((U_METARECORD*)U_WMRHEADER_set(nullptr, 0), wt, 1);
    // 8 x 8 pixels of 24 bits: blue columns 0-3, then green (blue, green, red bytes).
    std::string pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels += x < 4 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\xFF\x00", 3);
    PU_BITMAPINFO info = bitmapinfo_set(bitmapinfoheader_set(8, 8, 1, 24, U_BI_RGB, 0, 0, 0, 0, 0), nullptr);
    uint32_t brush = 0, pen = 0;
    U_PEN nothing{U_PS_NULL, {1, 0}, U_COLORREF{0, 0, 0, 0}};
    wmf_append((U_METARECORD*)wcreatepenindirect_set(&pen, wht, nothing), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(pen, wht), wt, 1);
    wmf_append((U_METARECORD*)wcreatedibpatternbrush_srcdib_set(&brush, wht, U_DIB_RGB_COLORS, info,
                                                                uint32_t(pixels.size()), pixels.data()),
               wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(brush, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRRECTANGLE_set(U_RECT16{8, 8, 40, 40}), wt, 1);
    wmf_append((U_METARECORD*)U_WMREOF_set(), wt, 1);
    wmf_finish(wt);
    wmf_free(&wt);
    wmf_htable_free(&wht);
    free(info);
    const auto bytes = RKTestMetafile::ReadBack(path);
    std::string error;
    auto wmf = RKSysMetaFile::Load(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(wmf) << error;
    Canvas canvas(kSize, kSize, 0x808080);
    ASSERT_TRUE(wmf->Play(canvas.dc));
    // The pattern repeats every 8 pixels from the surface's origin.
    for (int y = 10; y < 38; y += 3)
        for (int x = 10; x < 38; ++x)
            EXPECT_EQ(canvas.At(x, y), (x & 7) < 4 ? 0x0000FFu : 0x00FF00u) << x << "," << y;
    EXPECT_EQ(canvas.At(50, 50), 0x808080u);
}

TEST(RKSysMetaFile, RegionsInvertAndFrameAndTheClipMoves)
{
    using namespace RKSysMetaFilePathsTest;
    RKTestTempDir dir;
    const auto bytes = RecordsEmf(dir / "regions.emf", [&](EMFTRACK* et, EMFHANDLES*, uint32_t brush) {
        // Inverted: grey 0x808080 becomes 0x7F7F7F.
        PU_RGNDATA invert = Region({{5, 5, 25, 25}});
        Append(et, U_EMRINVERTRGN_set(invert));
        free(invert);
        // A frame 3 pixels wide round two rectangles that touch.
        PU_RGNDATA frame = Region({{40, 10, 70, 30}, {40, 30, 90, 50}});
        Append(et, U_EMRFRAMERGN_set(U_RECTL{40, 10, 90, 50}, brush, U_SIZEL{3, 3}, frame));
        free(frame);
        // The clip (10, 60)-(30, 80) moved by (20, 5) before a fill of everything.
        Append(et, U_EMRINTERSECTCLIPRECT_set(U_RECTL{10, 60, 30, 80}));
        Append(et, U_EMROFFSETCLIPRGN_set(U_POINTL{20, 5}));
        PU_RGNDATA all = Region({{0, 0, kSize, kSize}});
        Append(et, U_EMRPAINTRGN_set(all));
        free(all);
    });
    std::string error;
    auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(emf) << error;
    Canvas canvas(kSize, kSize, 0x808080);
    ASSERT_TRUE(emf->Play(canvas.dc, nullptr));
    EXPECT_EQ(canvas.At(6, 6), 0x7F7F7Fu);
    EXPECT_EQ(canvas.At(24, 24), 0x7F7F7Fu);
    EXPECT_EQ(canvas.At(26, 26), 0x808080u);
    // The frame: the outline of the two together, not the edge between them.
    EXPECT_EQ(canvas.At(41, 11), 0xFF0000u);
    EXPECT_EQ(canvas.At(42, 20), 0xFF0000u);
    EXPECT_EQ(canvas.At(88, 40), 0xFF0000u);
    EXPECT_EQ(canvas.At(60, 48), 0xFF0000u);
    EXPECT_EQ(canvas.At(75, 31), 0xFF0000u); // the upper edge of the wider part
    EXPECT_EQ(canvas.At(55, 20), 0x808080u);
    EXPECT_EQ(canvas.At(55, 30), 0x808080u);
    EXPECT_EQ(canvas.At(70, 40), 0x808080u);
    // The moved clip: only (30, 65)-(50, 85) painted.
    EXPECT_EQ(canvas.At(31, 66), 0xFF0000u);
    EXPECT_EQ(canvas.At(49, 84), 0xFF0000u);
    EXPECT_EQ(canvas.At(15, 70), 0x808080u);
    EXPECT_EQ(canvas.At(51, 70), 0x808080u);
    EXPECT_EQ(canvas.At(95, 95), 0x808080u);
}

TEST(RKSysMetaFile, TextRecordsOfEveryKindDrawTheSameLetters)
{
    using namespace RKSysMetaFilePathsTest;
    RKTestTempDir dir;
    // "Hello" at (10, 30) in the context's font and black.
    const char16_t wide[] = u"Hello";
    uint32_t dx[5] = {9, 9, 9, 9, 9};
    auto ext = [&](bool spaced) {
        char* text = emrtext_set(U_POINTL{10, 30}, 5, 2, (void*)wide, U_ETO_NONE, U_RECTL{0, 0, 0, 0}, dx);
        char* record = U_EMREXTTEXTOUTW_set(U_RECTL{0, 0, -1, -1}, U_GM_COMPATIBLE, 1, 1, (PU_EMRTEXT)text);
        free(text);
        // libuemf always writes the spacing: without it the offset is 0.
        if (!spaced)
            std::memset(record + 36 + 36, 0, 4);
        return record;
    };
    // The same item as the one text of a POLYTEXTOUTW record (which libuemf
    // does not write): the count goes in before it, the offsets move by 4.
    auto poly = [&]() {
        char* one = ext(true);
        uint32_t size;
        std::memcpy(&size, one + 4, 4);
        auto* record = static_cast<char*>(calloc(1, size + 4));
        std::memcpy(record, one, 36);
        const uint32_t type = 97, count = 1;
        std::memcpy(record, &type, 4);
        const uint32_t grown = size + 4;
        std::memcpy(record + 4, &grown, 4);
        std::memcpy(record + 36, &count, 4);
        std::memcpy(record + 40, one + 36, size - 36);
        for (size_t field : {40 + 12, 40 + 36}) {
            uint32_t offset;
            std::memcpy(&offset, record + field, 4);
            if (offset)
                offset += 4;
            std::memcpy(record + field, &offset, 4);
        }
        free(one);
        return record;
    };
    auto draw = [&](const std::function<char*()>& record) {
        const auto bytes = RecordsEmf(dir / "text.emf", [&](EMFTRACK* et, EMFHANDLES*, uint32_t) {
            Append(et, U_EMRSETBKMODE_set(U_TRANSPARENT));
            Append(et, U_EMRSETTEXTCOLOR_set(Colour(0x000000)));
            Append(et, record());
        });
        std::string error;
        auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
        EXPECT_TRUE(emf) << error;
        Canvas canvas(kSize, kSize, 0x808080);
        if (emf)
            emf->Play(canvas.dc, nullptr);
        return canvas.px;
    };
    const auto spaced = draw([&] { return ext(true); });
    const auto plain = draw([&] { return ext(false); });
    size_t ink = 0;
    for (uint32_t p : plain)
        ink += (p & 0xFFFFFF) == 0;
    EXPECT_GT(ink, 20u);
    EXPECT_TRUE(draw(poly) == spaced);
    EXPECT_TRUE(draw([&] {
        return U_EMRSMALLTEXTOUT_set(U_POINTL{10, 30}, 5, U_ETO_SMALL_CHARS | U_ETO_NO_RECT, U_GM_COMPATIBLE, 1, 1,
                                     U_RECTL{0, 0, 0, 0}, "Hello");
    }) == plain);
    EXPECT_TRUE(draw([&] {
        return U_EMRSMALLTEXTOUT_set(U_POINTL{10, 30}, 5, U_ETO_NO_RECT, U_GM_COMPATIBLE, 1, 1, U_RECTL{0, 0, 0, 0},
                                     reinterpret_cast<const char*>(wide));
    }) == plain);
}
