// Template vectors beside cairo: pictures of 1, 10 and 100 sub-vectors
// (ten-pointed stars spread over a 1024x768 32-bit target) drawn through the
// template's Draw, areas only and with 2-unit outlines, against cairo filling
// (and stroking) the same paths on an RGB24 image. Counter "ratio" is ours /
// theirs over the run, "goal" its bound. The second argument is the
// renderer's cache of renders met before: 1 on (a redraw of an unchanged
// picture), 0 off (every render swept, as a first draw or a moving picture).
// Without a peer, the polyline import, the library scan of 1, 10 and 100
// template files and the thumbnails report their time per item
// ("per_item", seconds), which stays flat when they grow linearly.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKTemplateVectorManager.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKVectorTemplateBench {

constexpr int W = 1024, H = 768;
using RKBench::Compare;

struct World {
    RKTestApp app;
    World()
    {
        app.RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKFileModuleGetter()}) {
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

// Star k of n: on a grid that covers the target whatever n is, so that the
// covered area grows with n.
struct Star {
    float cx, cy, r;
};

Star StarAt(int k, int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    const float cw = float(W) / float(side), ch = float(H) / float(side);
    return {cw * (float(k % side) + 0.5f), ch * (float(k / side) + 0.5f), 0.45f * std::min(cw, ch)};
}

void StarPoints(const Star& s, std::vector<float>& x, std::vector<float>& y)
{
    x.clear();
    y.clear();
    for (int i = 0; i < 20; ++i) {
        const double a = M_PI * i / 10, r = i % 2 ? s.r * 0.5 : s.r;
        x.push_back(float(s.cx + r * std::sin(a)));
        y.push_back(float(s.cy - r * std::cos(a)));
    }
}

RKInterfacePtr<IRKPolygon> StarPolygon(int k, int n)
{
    std::vector<float> x, y;
    StarPoints(StarAt(k, n), x, y);
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    float *px, *py;
    uint8_t* pt;
    p->AddSizedContour(&px, &py, &pt, 20, true, false);
    for (int i = 0; i < 20; ++i) {
        px[i] = x[size_t(i)];
        py[i] = y[size_t(i)];
        pt[i] = i ? RK_POINT_LINE : RK_POINT_CLOSED_START;
    }
    return p;
}

RKInterfacePtr<IRKGfxFill> Colour(uint32_t c)
{
    auto* f = new RKGfxFillColour();
    f->SetColour(c);
    RKInterfacePtr<IRKGfxFill> out;
    out.Attach(static_cast<IRKGfxFill*>(f));
    return out;
}

RKInterfacePtr<IRKTemplateVector> Picture(int n, bool strokes)
{
    RKInterfacePtr<IRKTemplateVector> t;
    t.Attach(new RKTemplateVector());
    t->SetSubVectorCount(n);
    for (int k = 0; k < n; ++k) {
        RKInterfacePtr<IRKPolygon> p = StarPolygon(k, n);
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        brush.Attach(new RKVectorBrushProperties());
        brush->SetFill(Colour(0x3366CC + uint32_t(k)));
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        if (strokes) {
            pen.Attach(new RKVectorPenProperties2());
            pen->SetWidth(2.0f);
            pen->SetFill(Colour(0x202020));
        }
        t->SetSubVector(k, p, brush, pen, RKFloatPoint(0, 0));
    }
    return t;
}

void BM_Template(benchmark::State& state, bool strokes)
{
    World& world = TheWorld();
    (void)world;
    const int n = int(state.range(0));
    auto picture = Picture(n, strokes);
    RKInterfacePtr<RKDIBSurface> surface;
    surface.Attach(new RKDIBSurface(nullptr, nullptr));
    surface->CreateWithDepth(RKRect(0, 0, W, H), 32);
    RKInterfacePtr<IRKGfxDrawTarget> target(static_cast<IRKGfxDrawTarget*>(surface.Get()));
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);

    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(cs);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    RKPolygonRenderer::SetRowCache(state.range(1) != 0);
    std::vector<std::vector<float>> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        StarPoints(StarAt(k, n), xs[size_t(k)], ys[size_t(k)]);
    Compare(
        state, [&] { picture->Draw(target, nullptr, &request, nullptr, 0); },
        [&] {
            for (int k = 0; k < n; ++k) {
                cairo_new_path(cr);
                cairo_move_to(cr, xs[size_t(k)][0], ys[size_t(k)][0]);
                for (int i = 1; i < 20; ++i)
                    cairo_line_to(cr, xs[size_t(k)][size_t(i)], ys[size_t(k)][size_t(i)]);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, 0.8, 0.4, 0.2);
                if (strokes) {
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
                    cairo_stroke(cr);
                } else {
                    cairo_fill(cr);
                }
            }
            cairo_surface_flush(cs);
        },
        strokes ? 1.5 : 1.0);
    RKPolygonRenderer::SetRowCache(true);
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
}

void BM_TemplateAreas(benchmark::State& state)
{
    BM_Template(state, false);
}
void BM_TemplateStrokes(benchmark::State& state)
{
    BM_Template(state, true);
}

BENCHMARK(BM_TemplateAreas)->ArgsProduct({{1, 10, 100}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TemplateStrokes)->ArgsProduct({{1, 10, 100}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);

// A polyline block of n star records, one pen and one fill, current layout.
std::vector<uint8_t> Block(int n)
{
    RKPolygonExporter exporter;
    exporter.HoldRecords(true);
    std::vector<uint8_t> records;
    for (int k = 0; k < n; ++k) {
        RKInterfacePtr<IRKPolygon> p = StarPolygon(k, n);
        const uint8_t* r = exporter.ExportPolygon(p, 0, 0, RKPoint(0, 0));
        const uint32_t size = uint32_t(r[0] | r[1] << 8 | r[2] << 16 | uint32_t(r[3]) << 24);
        records.insert(records.end(), r, r + size);
    }
    exporter.HoldRecords(false);
    exporter.ReleaseRecords();
    const uint8_t tables[] = {2, 0x20, 0x20, 0x20, 2, 0, 0, 0xCC, 0x66, 0x33, 0};
    // Sized at once: growing the 32-byte head by insert draws a false
    // out-of-bounds warning from g++ 12.
    std::vector<uint8_t> block(32 + sizeof tables + records.size());
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::copy(tables, tables + sizeof tables, block.begin() + 32);
    std::copy(records.begin(), records.end(), block.begin() + 32 + std::ptrdiff_t(sizeof tables));
    put(0, kRKPolylineMagic);
    put(4, 258);
    put(8, uint32_t(block.size()));
    put(20, uint32_t(n));
    put(24, 1);
    put(28, 1);
    return block;
}

void BM_PoldImport(benchmark::State& state)
{
    TheWorld();
    const int n = int(state.range(0));
    const auto block = Block(n);
    RKPolylineImporter importer;
    for (auto _ : state) {
        RKInterfacePtr<IRKTemplateVector> t;
        importer.ReadBlock(t, block.data(), uint32_t(block.size()));
        benchmark::DoNotOptimize(t.Get());
    }
    state.counters["per_item"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoldImport)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A template file written once by the publication writer.
const std::string& TemplateFile()
{
    static const std::string path = [] {
        const std::string out = "/tmp/rk-bench-template-" + std::to_string(getpid()) + ".plv";
        const std::string command = "PYTHONPATH=" RK_SOURCE_DIR "/tools /usr/bin/python3 -c \"import sys; "
                                    "from plxwrite import vector; sys.stdout.buffer.write(vector.plv_file(bytes.fromhex('" +
                                    [] {
                                        std::string hex;
                                        char b[3];
                                        for (uint8_t v : Block(10)) {
                                            std::snprintf(b, sizeof b, "%02x", v);
                                            hex += b;
                                        }
                                        return hex;
                                    }() +
                                    "')))\" > " + out;
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "the template file could not be written\n");
        return out;
    }();
    return path;
}

// A library folder of n template files.
std::string Library(int n)
{
    const std::string root = "/tmp/rk-bench-library-" + std::to_string(getpid()) + "-" + std::to_string(n);
    std::filesystem::create_directories(root);
    for (int i = 0; i < n; ++i)
        std::filesystem::copy_file(TemplateFile(), root + "/t" + std::to_string(1000 + i) + ".plv",
                                   std::filesystem::copy_options::overwrite_existing);
    return root;
}

void BM_ScanFolder(benchmark::State& state)
{
    TheWorld();
    const int n = int(state.range(0));
    const std::string root = Library(n);
    for (auto _ : state) {
        RKTemplateVectorManager library;
        library.ScanFolder(root.c_str(), 0);
        if (library.CountTemplates(-1) != n)
            state.SkipWithError("the library did not load every file");
    }
    state.counters["per_item"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ScanFolder)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_Thumbnails(benchmark::State& state)
{
    TheWorld();
    const int n = int(state.range(0));
    const std::string root = Library(n);
    RKTemplateVectorManager library;
    library.ScanFolder(root.c_str(), 0);
    library.SetThumbnailSize(64, 48);
    const uint32_t palette[1] = {0xFF};
    for (auto _ : state) {
        library.SetPalette(palette, 1); // drops the cache: every thumbnail is drawn again
        for (int i = 0; i < n; ++i) {
            RKInterfacePtr<IRKGfxSurface> s;
            library.GetThumbnail(s, i, false);
            benchmark::DoNotOptimize(s.Get());
        }
    }
    state.counters["per_item"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_Thumbnails)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace RKVectorTemplateBench

BENCHMARK_MAIN();
