// Frames, shapes and boards of the drawables module beside their peers on a
// 1024x768 target: every border style on 1, 10 and 100 objects against cairo
// drawing the same frames (anti-aliased, linear gradients for neon) on an
// ARGB32 image surface; polygon drawables of 100-point shapes with pen and
// brush against cairo fill and stroke; the chequered board against pixman
// filling the same squares; the tiled GDI text against FreeType rendering
// the same copies. Borders take a third argument and polygons a second: 1 the
// renderer's cache of renders met before on (a redraw of unchanged shapes), 0
// off (every render swept, as a first draw or a shape that moved), as cairo
// draws in full.
// Counter "ratio" is ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchDrawLibraries.h"
#include "bench/RKBenchSession.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKGfxObject/RKGfxBorder.h"
#include "rklib2/RKGfxObject/RKGfxGDIText.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxPolygon.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

constexpr int W = 1024, H = 768;

RKTestApp& App()
{
    static bool once = [] {
        RKTestApp& app = RKBench::DrawLibraries();
        app.RegisterThread();
        RKBench::RegisterLibraries(app, {RKGetGfxObjectLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()});
        return true;
    }();
    (void)once;
    return RKBench::DrawLibraries();
}

// Object areas in a grid over the target.
std::vector<RKRect> Areas(int n)
{
    std::vector<RKRect> out;
    const int columns = n <= 1 ? 1 : n <= 10 ? 5 : 10, rows = (n + columns - 1) / columns;
    const int cw = W / columns, ch = H / rows;
    for (int i = 0; i < n; ++i) {
        const int x = (i % columns) * cw, y = (i / columns) * ch;
        out.emplace_back(x + 4, y + 4, x + cw - 4, y + ch - 4);
    }
    return out;
}

struct World {
    RKInterfacePtr<BenchSession> session;
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    std::vector<RKInterfacePtr<IRKGfxObjectSize>> sizes;
    std::vector<RKInterfacePtr<IRKGfxObject>> objects;
    RKInterfacePtr<RKDIBSurface> target;
    World()
    {
        App();
        session.Attach(new BenchSession);
        root.Attach(new RKGfxDrawContextGroup(nullptr, session.Get()));
        root->SetMode(RKGfxGroupBuffered);
        target.Attach(new RKDIBSurface(nullptr, session.Get()));
        target->SetAlphaMode(1);
        target->CreateWithDepth(RKRect(0, 0, W, H), 32);
    }
    IRKGfxObject* Add(const RKGUID& clsid, const RKRect& r)
    {
        RKInterfacePtr<IRKGfxObjectSize> size;
        App().CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size);
        RKGfxObjectRect area;
        area.SetRect(r);
        size->SetObjectRect(area);
        RKInterfacePtr<IRKGfxObject> object;
        App().CreateInstance(clsid, IID_IRKGfxObject, object);
        object->Init(root.Get(), size.Get());
        sizes.push_back(size);
        objects.push_back(object);
        return object.Get();
    }
    void Draw()
    {
        // Each drawable as a buffered group draws it: over its own bounds,
        // mask pass included.
        for (auto& o : objects) {
            auto* client = dynamic_cast<IRKGfxDrawContextClient*>(o.Get());
            RKRect bounds;
            client->GetBounds(bounds);
            client->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(bounds), 255));
        }
    }
    ~World()
    {
        for (auto& o : objects)
            o->Close();
        target->Close();
        static_cast<IRKGfxDrawContext*>(root.Get())->Close();
    }
};

// The peer's ARGB32 image surface of the target's size.
struct CairoTarget {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(W) * H, 0xFF204060);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, W, H, W * 4);
    cairo_t* cr = cairo_create(surface);
    ~CairoTarget()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void RoundedPath(cairo_t* cr, double l, double t, double r, double b, double radius)
{
    if (radius <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r - radius, t + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r - radius, b - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, l + radius, b - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The same frame as cairo draws it: the cut of the object (clearing outside
// the outline) and the pieces.
void CairoFrame(cairo_t* cr, int style, const RKRect& a, double w, double rho)
{
    const double l = a.left, t = a.top, r = a.right, b = a.bottom;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Mask pass: everything outside the outline cleared.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, l, t, r - l, b - t);
    if (style == 4) {
        cairo_save(cr);
        cairo_translate(cr, (l + r) / 2, (t + b) / 2);
        cairo_scale(cr, (r - l) / 2 - 1, (b - t) / 2 - 1);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    } else {
        RoundedPath(cr, l + 1, t + 1, r - 1, b - 1, rho);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    if (style == 3) {
        const struct {
            double x0, y0, x1, y1;
        } sides[] = {{l, t, l, t + w}, {l, b, l, b - w}, {l, t, l + w, t}, {r, t, r - w, t}};
        for (const auto& s : sides) {
            cairo_pattern_t* g = cairo_pattern_create_linear(s.x0, s.y0, s.x1, s.y1);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 0, 0);
            cairo_pattern_add_color_stop_rgb(g, 1, 0, 0, 1);
            cairo_set_source(cr, g);
            cairo_rectangle(cr, std::min(s.x0, s.x1 == s.x0 ? l : s.x1), std::min(s.y0, s.y1),
                            s.x0 == s.x1 ? r - l : w, s.x0 == s.x1 ? w : b - t);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        return;
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (style == 4) {
        for (double d : {0.0, w}) {
            cairo_save(cr);
            cairo_translate(cr, (l + r) / 2, (t + b) / 2);
            cairo_scale(cr, (r - l) / 2 - d, (b - t) / 2 - d);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        }
    } else if (style == 2) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        RoundedPath(cr, l + w / 3 - 1, t + w / 3 - 1, r - w / 3 + 1, b - w / 3 + 1, 0);
        RoundedPath(cr, l + 2 * w / 3 + 1, t + 2 * w / 3 + 1, r - 2 * w / 3 - 1, b - 2 * w / 3 - 1, 0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (double d : {0.0, 2 * w / 3})
            RoundedPath(cr, l + d, t + d, r - d, b - d, 0), RoundedPath(cr, l + d + w / 3, t + d + w / 3, r - d - w / 3, b - d - w / 3, 0);
    } else if (style >= 100) {
        cairo_move_to(cr, l, t), cairo_line_to(cr, r, t), cairo_line_to(cr, r - w, t + w), cairo_line_to(cr, l + w, t + w),
            cairo_line_to(cr, l + w, b - w), cairo_line_to(cr, l, b), cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, r, t), cairo_line_to(cr, r, b), cairo_line_to(cr, l, b), cairo_line_to(cr, l + w, b - w),
            cairo_line_to(cr, r - w, b - w), cairo_line_to(cr, r - w, t + w), cairo_close_path(cr);
    } else {
        RoundedPath(cr, l, t, r, b, rho);
        RoundedPath(cr, l + w, t + w, r - w, b - w, std::max(0.0, rho - w));
    }
    cairo_fill(cr);
}

void BM_Border(benchmark::State& state)
{
    static const int kStyles[] = {1, 2, 3, 4, 100, 101};
    const int style = kStyles[state.range(0)], n = int(state.range(1));
    const bool rounded = style == 1 && n != 10;
    World world;
    const std::vector<RKRect> areas = Areas(n);
    for (const RKRect& a : areas) {
        auto* border = dynamic_cast<RKGfxBorder*>(world.Add(CLSID_RKGfxBorder, a));
        border->SetBorder(style, rounded ? 1 : 0, 6.0f, 10.0f, 0x0000FF, 0xFF0000, 255, false, 15);
    }
    CairoTarget peer;
    cairo_t* cr = peer.cr;
    const bool cached = state.range(2) != 0;
    RKPolygonRenderer::SetRowCache(cached);
    RKBench::Compare(
        state, [&] { world.Draw(); },
        [&] {
            for (const RKRect& a : areas)
                CairoFrame(cr, style, a, 6.0, rounded ? 10.0 : 0.0);
            cairo_surface_flush(peer.surface);
        },
        1.0);
    RKPolygonRenderer::SetRowCache(true);
    state.SetLabel(std::to_string(style) + " x" + std::to_string(n) + (cached ? " redraw" : " swept"));
}

void BM_Polygon(benchmark::State& state)
{
    const int n = int(state.range(0));
    World world;
    RKInterfacePtr<IRKVectorDraw> drawer;
    App().GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true);
    const std::vector<RKRect> areas = Areas(n);
    std::vector<std::vector<std::pair<float, float>>> shapes;
    for (const RKRect& a : areas) {
        auto* shape = dynamic_cast<RKGfxPolygon*>(world.Add(CLSID_RKGfxPolygon, a));
        RKInterfacePtr<IRKPolygon> p;
        App().CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
        RKInterfacePtr<IRKContour> c;
        p->AddNewContour(c, true);
        std::vector<std::pair<float, float>> pts;
        const float cx = float(a.left + a.right) / 2, cy = float(a.top + a.bottom) / 2;
        const float r = float(std::min(a.Width(), a.Height())) / 2 - 4;
        for (int i = 0; i < 100; ++i) {
            const float angle = float(i) * 2.0f * float(M_PI) / 100.0f, rr = i % 2 ? r * 0.7f : r;
            pts.emplace_back(cx + rr * std::cos(angle), cy + rr * std::sin(angle));
            c->AddPoint(pts.back().first, pts.back().second, i ? RK_POINT_LINE : RK_POINT_CLOSED_START);
        }
        shapes.push_back(pts);
        shape->SetPolygon(p.Get());
        RKInterfacePtr<IRKVectorPenProperties> pen;
        drawer->CreatePenProperties(pen);
        pen->SetWidth(3.0f);
        RKInterfacePtr<IRKGfxFillColour> white, grey;
        App().CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, white);
        App().CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, grey);
        white->SetColour(0xFFFFFF);
        grey->SetColour(0x808080);
        pen->SetFill(RKQueryInterface<IRKGfxFill>(white.Get(), IID_IRKGfxFill));
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        drawer->CreateBrushProperties(brush);
        brush->SetFill(RKQueryInterface<IRKGfxFill>(grey.Get(), IID_IRKGfxFill));
        shape->SetPen(pen.Get());
        shape->SetBrush(brush.Get());
    }
    CairoTarget peer;
    cairo_t* cr = peer.cr;
    const bool cached = state.range(1) != 0;
    RKPolygonRenderer::SetRowCache(cached);
    RKBench::Compare(
        state, [&] { world.Draw(); },
        [&] {
            for (const auto& pts : shapes) {
                cairo_move_to(cr, pts[0].first, pts[0].second);
                for (const auto& p : pts)
                    cairo_line_to(cr, p.first, p.second);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            cairo_surface_flush(peer.surface);
        },
        1.0);
    RKPolygonRenderer::SetRowCache(true);
    state.SetLabel("x" + std::to_string(n) + (cached ? " redraw" : " swept"));
}

void BM_Chequered(benchmark::State& state)
{
    World world;
    world.Add(CLSID_RKGfxChequeredBackground, RKRect(0, 0, W, H));
    std::vector<uint32_t> pixels(size_t(W) * H, 0);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels.data(), W * 4);
    std::vector<pixman_box32_t> white, grey;
    for (int i = 0; i < H / 16 + 1; ++i)
        for (int j = 0; j < W / 16 + 1; ++j) {
            pixman_box32_t b = {j * 16, i * 16, std::min(W, j * 16 + 16), std::min(H, i * 16 + 16)};
            ((i + j) % 2 ? grey : white).push_back(b);
        }
    const pixman_color_t w = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, g = {0xC0C0, 0xC0C0, 0xC0C0, 0xFFFF};
    RKBench::Compare(
        state, [&] { world.Draw(); },
        [&] {
            pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &w, int(white.size()), white.data());
            pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &g, int(grey.size()), grey.data());
        },
        1.0);
    pixman_image_unref(dst);
}

// The tiled GDI text over the whole target (a cell of 100 x 40) against
// FreeType rendering the same copies of the line with the context's font.
void BM_TiledText(benchmark::State& state)
{
    World world;
    auto* text = dynamic_cast<RKGfxGDIText*>(world.Add(CLSID_RKGfxGDIText, RKRect(0, 0, W, H)));
    const char* line = "Tiled text";
    text->SetText(line);
    text->SetColour(0);
    text->SetCell(RKRect(0, 0, 100, 40));
    auto* font = dynamic_cast<RKSysFont*>(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face = nullptr;
    if (!font || FT_New_Face(lib, font->GetFilePath().c_str(), 0, &face) != 0) {
        state.SkipWithError("no font file for the context's font");
        FT_Done_FreeType(lib);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1.0f, font->GetPixelSize())));
    std::vector<uint8_t> theirs(size_t(W) * H, 0);
    // Where the drawable writes: a centred copy and a corner copy per cell,
    // and the edge copies of the first row and column.
    std::vector<RKPoint> copies;
    const int cw = 100, ch = 40, columns = W / cw + 2, rows = H / ch + 2, cx = 20, cy = 12;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const RKPoint p(cw * j + cx, ch * i + cy), q(p.x + cw / 2, p.y + ch / 2);
            copies.push_back(p);
            copies.push_back(q);
            if (j == 0)
                copies.push_back(RKPoint(q.x - cw, q.y));
            if (i == 0)
                copies.push_back(RKPoint(q.x, q.y - ch));
            if (i == 0 && j == 0)
                copies.push_back(RKPoint(q.x - cw, q.y - ch));
        }
    auto direct = [&] {
        for (const RKPoint& at : copies) {
            int penX = at.x;
            const int baseline = at.y + int(face->size->metrics.ascender >> 6);
            for (const char* c = line; *c; ++c) {
                FT_Load_Char(face, uint8_t(*c), FT_LOAD_RENDER);
                const FT_Bitmap& bm = face->glyph->bitmap;
                const int gx = penX + face->glyph->bitmap_left, gy = baseline - face->glyph->bitmap_top;
                for (unsigned y = 0; y < bm.rows; ++y) {
                    const int Y = gy + int(y);
                    if (Y < 0 || Y >= H)
                        continue;
                    for (unsigned x = 0; x < bm.width; ++x) {
                        const int X = gx + int(x);
                        if (X >= 0 && X < W)
                            theirs[size_t(Y) * W + X] = std::max(theirs[size_t(Y) * W + X], bm.buffer[y * bm.pitch + x]);
                    }
                }
                penX += int((face->glyph->advance.x + 32) >> 6);
            }
        }
    };
    RKBench::Compare(state, [&] { world.Draw(); }, direct, 1.0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

BENCHMARK(BM_TiledText)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Border)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 10, 100}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon)->ArgsProduct({{1, 10, 100}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chequered)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
