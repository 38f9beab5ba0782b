// Strokes beside cairo: plain round-join, dashed {3, -2} and curved strokes
// of 1, 10 and 100 times the base number of segments, made by the pen
// (Stroke) and filled by the colour brush, against cairo_stroke into an A8
// surface, with the renderer's cache of renders met before on (third
// argument 1: a redraw of an unchanged shape) and off (0: every render
// swept, as a first draw or a moving shape); the hit test against cairo_in_fill; packed polygon records
// (export then import) with the ratio to memcpy of the same bytes; glyph
// outlines (GetGlyphOutline into a polygon), asked for the first time or
// again, against FreeType loading the same glyphs unscaled and decomposing
// them into point arrays. Counter
// "ratio" is ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <vector>

#include "draw/IRKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderer.h"
#include "draw/RKPolygonRenderHitTest.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKStrokeBench {

constexpr int W = 1024, H = 768;
constexpr int kBaseSegments = 16;
using RKBench::Compare;

struct World {
    RKTestApp app;
    World()
    {
        app.RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetUtil2LibraryEntryPoint(), RKGetGfxLibraryEntryPoint(),
                                        RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// A serpentine of n segments of 20 units (curved: n cubic steps) in rows
// of 48 across the surface, 24 units apart, so that the strokes per row stay
// the same as n grows.
struct Path {
    std::vector<float> x, y;
    std::vector<uint8_t> t;
};

Path Zigzag(int n, bool curved)
{
    Path p;
    constexpr int kPerRow = 48;
    constexpr float kStep = 20.0f, kRow = 24.0f, kAmplitude = 8.0f;
    auto at = [](int i, float& x, float& y) {
        const int row = (i / kPerRow) % 30, k = i % kPerRow;
        const bool back = row % 2;
        x = 32 + kStep * float(back ? kPerRow - k : k);
        y = 20 + kRow * float(row) + ((i % 2) ? kAmplitude : -kAmplitude);
    };
    float x, y;
    at(0, x, y);
    p.x.push_back(x);
    p.y.push_back(y);
    p.t.push_back(17);
    for (int i = 1; i <= n; ++i) {
        at(i, x, y);
        if (curved) {
            const float x0 = p.x.back(), y0 = p.y.back();
            p.x.insert(p.x.end(), {x0 + (x - x0) / 3, x0 + 2 * (x - x0) / 3});
            p.y.insert(p.y.end(), {y0, y});
            p.t.insert(p.t.end(), {24, 24});
        }
        p.x.push_back(x);
        p.y.push_back(y);
        p.t.push_back(20);
    }
    return p;
}

RKInterfacePtr<IRKPolygon> PolygonOf(const Path& path)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    RKInterfacePtr<IRKContour> c;
    p->AddNewContour(c, false);
    for (size_t i = 0; i < path.x.size(); ++i)
        c->AddPoint(path.x[i], path.y[i], path.t[i]);
    return p;
}

void CairoPath(cairo_t* cr, const Path& path)
{
    cairo_new_path(cr);
    cairo_move_to(cr, path.x[0], path.y[0]);
    for (size_t i = 1; i < path.x.size(); ++i) {
        if (path.t[i] == 24) {
            cairo_curve_to(cr, path.x[i], path.y[i], path.x[i + 1], path.y[i + 1], path.x[i + 2], path.y[i + 2]);
            i += 2;
        } else {
            cairo_line_to(cr, path.x[i], path.y[i]);
        }
    }
}

// kind 0 plain round joins, 1 dashed {3, -2}, 2 curved.
void BM_Stroke(benchmark::State& state)
{
    TheWorld();
    const int kind = int(state.range(0));
    const int n = kBaseSegments * int(state.range(1));
    const Path path = Zigzag(n, kind == 2);
    RKInterfacePtr<IRKPolygon> input = PolygonOf(path);

    auto* props = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties> description;
    description.Attach(static_cast<IRKVectorPenProperties*>(props));
    float width = 6.0f;
    props->SetWidth(width);
    props->SetJoinKind(kRKJoinRound);
    if (kind == 1) {
        auto* style = new RKVectorPenStyle();
        RKInterfacePtr<IRKVectorPenStyle> s;
        s.Attach(style);
        uint32_t dashed = kRKPenStyleDashed;
        style->SetKind(dashed);
        style->SetSimpleDash(3.0f, 0.0f, 0);
        props->SetStyle(s);
    }
    RKInterfacePtr<IRKVectorDrawPen> pen;
    pen.Attach(static_cast<IRKVectorDrawPen*>(new RKVectorDrawPen()));
    pen->SetProperties(description);
    float scale = 1.0f;
    pen->SetScale(scale);

    RKInterfacePtr<RKDIBSurface> surface;
    surface.Attach(new RKDIBSurface(nullptr, nullptr));
    RKGfxPixelFormat format;
    format.SetDepth(32, false);
    surface->CreateWithPixelFormat(RKRect(0, 0, W, H), format);
    RKInterfacePtr<IRKGfxFill> fill;
    fill.Attach(new RKGfxFillColour());
    dynamic_cast<RKGfxFillColour*>(fill.Get())->SetColour(0x3399CC);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    RKInterfacePtr<IRKPolygon> stroke;
    stroke.Attach(new RKPolygon());

    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
    cairo_t* cr = cairo_create(cs);
    RKPolygonRenderer::SetRowCache(state.range(2) != 0);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (kind == 1) {
        const double dashes[] = {3.0, 2.0};
        cairo_set_dash(cr, dashes, 2, 0.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    Compare(
        state,
        [&] {
            stroke->RemoveAllContours();
            pen->Stroke(stroke.Get(), input.Get());
            brush->FillTransformed(surface.Get(), stroke.Get(), 1, nullptr, &request, nullptr, nullptr);
        },
        [&] {
            CairoPath(cr, path);
            cairo_stroke(cr);
            cairo_surface_flush(cs);
        },
        1.5);
    RKPolygonRenderer::SetRowCache(true);
    state.counters["segments"] = benchmark::Counter(n);
    // The outline is a union of overlapping pieces: its size sets the sweep's
    // active edges and crossings.
    state.counters["contours"] = benchmark::Counter(stroke->GetContourCount());
    state.counters["points"] = benchmark::Counter(stroke->GetTotalPointCount());
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
    surface->Close();
}
BENCHMARK(BM_Stroke)
    ->ArgsProduct({{0, 1, 2}, {1, 10, 100}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The hit test of a many-pointed star beside cairo_in_fill.
void BM_HitTest(benchmark::State& state)
{
    TheWorld();
    const int k = int(state.range(0));
    Path star;
    for (int j = 0; j < 2 * k; ++j) {
        const float a = float(j) * float(M_PI) / float(k), r = j % 2 ? 120.0f : 300.0f;
        star.x.push_back(W / 2 + r * std::cos(a));
        star.y.push_back(H / 2 + r * std::sin(a));
        star.t.push_back(j ? 20 : 16);
    }
    RKInterfacePtr<IRKPolygon> polygon = PolygonOf(star);
    RKInterfacePtr<IRKPolygonRenderHitTest> hit;
    hit.Attach(new RKPolygonRenderHitTest());
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(cs);
    CairoPath(cr, star);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    std::vector<RKFloatPoint> points;
    uint32_t seed = 1;
    for (int i = 0; i < 256; ++i) {
        seed = seed * 214013u + 2531011u;
        const float px = float((seed >> 16) & 0x7FFF) / 32767.0f * W;
        seed = seed * 214013u + 2531011u;
        points.emplace_back(px, float((seed >> 16) & 0x7FFF) / 32767.0f * H);
    }
    int inside = 0;
    Compare(
        state,
        [&] {
            for (const RKFloatPoint& p : points)
                inside += hit->HitTest(&polygon, &p, 1, 0);
        },
        [&] {
            for (const RKFloatPoint& p : points)
                inside += cairo_in_fill(cr, p.x, p.y);
        },
        1.0);
    benchmark::DoNotOptimize(inside);
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
}
BENCHMARK(BM_HitTest)->Arg(8)->Arg(64)->Arg(512)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Packed records of n points: export and import beside memcpy of the
// record's bytes (printed, not bounded: the record work is linear).
void BM_PackedRecords(benchmark::State& state)
{
    TheWorld();
    const int n = int(state.range(0));
    const Path path = Zigzag(n, false);
    RKInterfacePtr<IRKPolygon> polygon = PolygonOf(path);
    RKInterfacePtr<IRKPolygonExporter> exporter;
    exporter.Attach(static_cast<IRKPolygonExporter*>(new RKPolygonExporter()));
    RKInterfacePtr<IRKPolygonImporter> importer;
    importer.Attach(static_cast<IRKPolygonImporter*>(new RKPolygonImporter()));
    const uint8_t* sample = exporter->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
    const uint32_t size = sample ? uint32_t(sample[0]) | uint32_t(sample[1]) << 8 | uint32_t(sample[2]) << 16 : 0;
    std::vector<uint8_t> copy(size), from(sample, sample + size);
    exporter->ReleaseRecords();
    Compare(
        state,
        [&] {
            const uint8_t* record = exporter->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
            RKInterfacePtr<IRKPolygon> back;
            RKFloatPoint origin;
            importer->ImportPolygonFrom(back, record, size, origin);
            exporter->ReleaseRecords();
        },
        [&] {
            std::memcpy(copy.data(), from.data(), size);
            benchmark::ClobberMemory();
        },
        1e9);
    state.counters["points"] = benchmark::Counter(n + 1);
    state.counters["bytes"] = benchmark::Counter(size);
}
BENCHMARK(BM_PackedRecords)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Glyph outlines of the printable ASCII letters of DejaVu Sans, one to one
// in font units, into a polygon emptied each time; beside FreeType loading
// each glyph as the engine does (unscaled, unhinted) and decomposing it into
// point and type arrays.
namespace GlyphPeer {
struct Points {
    std::vector<double> x, y;
    std::vector<uint8_t> t;
    void Add(const FT_Vector* v, uint8_t type)
    {
        x.push_back(double(v->x));
        y.push_back(-double(v->y));
        t.push_back(type);
    }
};
int MoveTo(const FT_Vector* to, void* user)
{
    static_cast<Points*>(user)->Add(to, 16);
    return 0;
}
int LineTo(const FT_Vector* to, void* user)
{
    static_cast<Points*>(user)->Add(to, 20);
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    static_cast<Points*>(user)->Add(control, 22);
    static_cast<Points*>(user)->Add(to, 22);
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<Points*>(user)->Add(c1, 24);
    static_cast<Points*>(user)->Add(c2, 24);
    static_cast<Points*>(user)->Add(to, 24);
    return 0;
}
} // namespace GlyphPeer

void BM_GlyphOutline(benchmark::State& state)
{
    TheWorld();
    const char* const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    RKInterfacePtr<IRKDrawText> draw;
    uint8_t fresh = 1;
    if (!RKGetDrawLibraryEntryPoint()->CreateInstance(CLSID_RKDraw, IID_IRKDrawText, draw.GetVoidAddressOf(), &fresh)) {
        state.SkipWithError("no draw object");
        return;
    }
    const int32_t value = 0;
    draw->Open(&value, nullptr);
    const int16_t format = -3, option = 0, weight = 0;
    const int16_t slot = draw->AddFontFile(&format, font, &option);
    const RKDrawTypeMatrix unit{1, 0, 0, 1};
    const int16_t id = draw->RegisterAttributes(&slot, &weight, &unit, 1);
    if (slot < 0 || id < 0 || draw->SelectAttributes(&id) != 0) {
        state.SkipWithError("DejaVu Sans is missing");
        return;
    }
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font, 0, &face) != 0) {
        state.SkipWithError("FreeType cannot open the font");
        return;
    }
    FT_Outline_Funcs funcs{};
    funcs.move_to = &GlyphPeer::MoveTo;
    funcs.line_to = &GlyphPeer::LineTo;
    funcs.conic_to = &GlyphPeer::ConicTo;
    funcs.cubic_to = &GlyphPeer::CubicTo;
    GlyphPeer::Points points;
    int32_t made = 0;
    // Argument 0: every pass a first request (a change of scale drops the
    // kept outlines, the factor swinging by one part in 10^12); 1: the same
    // glyphs asked for again.
    const bool again = state.range(0) != 0;
    int32_t pass = 0;
    Compare(
        state,
        [&] {
            if (!again) {
                const double factor = 1.0 + 1e-12 * double(++pass % 2);
                draw->SetScaleFactor(&factor);
            }
            for (int32_t code = 33; code < 127; ++code) {
                polygon->RemoveAllContours();
                made += draw->GetGlyphOutline(code, polygon.Get()) == 0;
            }
        },
        [&] {
            for (FT_ULong code = 33; code < 127; ++code) {
                points.x.clear();
                points.y.clear();
                points.t.clear();
                const FT_UInt index = FT_Get_Char_Index(face, code);
                if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                    FT_Outline_Decompose(&face->glyph->outline, &funcs, &points);
                benchmark::DoNotOptimize(points.x.data());
            }
        },
        1.2);
    benchmark::DoNotOptimize(made);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    draw->Close();
}
BENCHMARK(BM_GlyphOutline)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace RKStrokeBench

BENCHMARK_MAIN();
