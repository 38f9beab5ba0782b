// The device-context layer beside direct peers, one run: text against
// FreeType driven by hand, shapes against cairo without antialiasing,
// StretchBlt against pixman's nearest scaling, BitBlt against memcpy of the
// rows. Each benchmark reports our time and prints ours / theirs as "ratio".
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysPen.h"

namespace {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

struct Store {
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(W) * H, 0xFFFFFF);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), W, H, W * 4);
    ~Store() { RKSysDC::DeleteDC(dc); }
};

std::string Text2000()
{
    std::string s;
    const char* words[] = {"The ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs, ", "1234 ", "WAVE "};
    for (int i = 0; s.size() < 2000; ++i)
        s += words[(i * 7) % 10];
    s.resize(2000);
    return s;
}

void BM_TextOut(benchmark::State& state)
{
    int px = int(state.range(0));
    Store s;
    RKSysLogFontA lf{};
    lf.lfHeight = -px;
    std::strcpy(lf.lfFaceName, "Arial");
    RKSysFont* font = RKSysFont::CreateFontIndirect(lf);
    s.dc->SelectObject(font);
    s.dc->SetBkMode(RKSYS_TRANSPARENT);
    std::string text = Text2000();
    // FreeType by hand: the same face and size, one-bit glyphs blended in black.
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, font->GetFilePath().c_str(), 0, &face);
    FT_Set_Char_Size(face, 0, px * 64, 72, 72);
    std::vector<uint32_t> theirs(size_t(W) * H, 0xFFFFFF);
    auto ours = [&] {
        // 2,000 characters in lines of 100.
        for (int line = 0; line < 20; ++line)
            s.dc->TextOut(0, line * (px + 4), text.data() + line * 100, 100);
    };
    auto direct = [&] {
        for (int line = 0; line < 20; ++line) {
            int penX = 0, baseline = line * (px + 4) + px;
            for (int i = 0; i < 100; ++i) {
                FT_Load_Char(face, uint8_t(text[size_t(line * 100 + i)]), FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
                const FT_Bitmap& bm = face->glyph->bitmap;
                int gx = penX + face->glyph->bitmap_left, gy = baseline - face->glyph->bitmap_top;
                for (unsigned y = 0; y < bm.rows; ++y) {
                    int Y = gy + int(y);
                    if (Y < 0 || Y >= H)
                        continue;
                    for (unsigned x = 0; x < bm.width; ++x) {
                        int X = gx + int(x);
                        if (X >= 0 && X < W && ((bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1))
                            theirs[size_t(Y) * W + X] = 0;
                    }
                }
                penX += int((face->glyph->advance.x + 32) >> 6);
            }
        }
    };
    Compare(state, ours, direct, 1.0);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    RKSysGdiObject::DeleteObject(font);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_TextOut)->Arg(12)->Arg(24)->UseManualTime();

struct Shape {
    int x0, y0, x1, y1, x2, y2;
};

std::vector<Shape> Shapes(int n)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, W - 201), y(0, H - 201), d(20, 200);
    std::vector<Shape> v;
    for (int i = 0; i < n; ++i) {
        int a = x(rng), b = y(rng);
        v.push_back({a, b, a + d(rng), b + d(rng), x(rng), y(rng)});
    }
    return v;
}

struct Cairo {
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(W) * H, 0xFFFFFF);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                                   CAIRO_FORMAT_RGB24, W, H, W * 4);
    cairo_t* cr = cairo_create(surface);
    Cairo()
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
    }
    ~Cairo()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// kind 0: lines, 1: triangles (filled and outlined), 2: ellipses.
void BM_Shapes(benchmark::State& state)
{
    int kind = int(state.range(0)), n = int(state.range(1));
    std::vector<Shape> shapes = Shapes(n);
    Store s;
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, RKSysRGB(0, 0, 128));
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(RKSysRGB(200, 100, 0));
    s.dc->SelectObject(pen);
    s.dc->SelectObject(brush);
    Cairo c;
    auto ours = [&] {
        for (const Shape& sh : shapes) {
            if (kind == 0) {
                s.dc->MoveToEx(sh.x0, sh.y0, nullptr);
                s.dc->LineTo(sh.x2, sh.y2);
            } else if (kind == 1) {
                RKSysPoint p[3] = {{sh.x0, sh.y0}, {sh.x1, sh.y1}, {sh.x2, sh.y2}};
                s.dc->Polygon(p, 3);
            } else {
                s.dc->Ellipse(sh.x0, sh.y0, sh.x1, sh.y1);
            }
        }
    };
    auto theirs = [&] {
        for (const Shape& sh : shapes) {
            if (kind == 0) {
                cairo_move_to(c.cr, sh.x0 + 0.5, sh.y0 + 0.5);
                cairo_line_to(c.cr, sh.x2 + 0.5, sh.y2 + 0.5);
                cairo_set_source_rgb(c.cr, 0, 0, 0.5);
                cairo_stroke(c.cr);
            } else {
                if (kind == 1) {
                    cairo_move_to(c.cr, sh.x0, sh.y0);
                    cairo_line_to(c.cr, sh.x1, sh.y1);
                    cairo_line_to(c.cr, sh.x2, sh.y2);
                    cairo_close_path(c.cr);
                } else {
                    cairo_save(c.cr);
                    cairo_translate(c.cr, (sh.x0 + sh.x1) / 2.0, (sh.y0 + sh.y1) / 2.0);
                    cairo_scale(c.cr, (sh.x1 - sh.x0) / 2.0, (sh.y1 - sh.y0) / 2.0);
                    cairo_arc(c.cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(c.cr);
                }
                cairo_set_source_rgb(c.cr, 0.8, 0.4, 0);
                cairo_fill_preserve(c.cr);
                cairo_set_source_rgb(c.cr, 0, 0, 0.5);
                cairo_stroke(c.cr);
            }
        }
        cairo_surface_flush(c.surface);
    };
    Compare(state, ours, theirs, 1.0);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(pen);
    RKSysGdiObject::DeleteObject(brush);
}
BENCHMARK(BM_Shapes)->ArgsProduct({{0, 1, 2}, {1, 10, 100}})->UseManualTime();

void BM_StretchBlt(benchmark::State& state)
{
    std::vector<uint32_t> srcPx(640 * 480);
    std::mt19937 rng(1);
    for (auto& v : srcPx)
        v = uint32_t(rng()) & 0xFFFFFF;
    RKSysDC* src = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(srcPx.data()), 640, 480, 640 * 4);
    Store dst;
    dst.dc->SetStretchBltMode(RKSYS_COLORONCOLOR);
    std::vector<uint32_t> theirs(size_t(W) * H);
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, srcPx.data(), 640 * 4);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, theirs.data(), W * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(640.0 / W), pixman_double_to_fixed(480.0 / H));
    pixman_image_set_transform(ps, &t);
    pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
    Compare(
        state, [&] { dst.dc->StretchBlt(0, 0, W, H, src, 0, 0, 640, 480, RKSYS_SRCCOPY); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, W, H); }, 1.2);
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    RKSysDC::DeleteDC(src);
}
BENCHMARK(BM_StretchBlt)->UseManualTime();

void BM_BitBlt(benchmark::State& state)
{
    Store src, dst;
    std::mt19937 rng(2);
    for (auto& v : src.px)
        v = uint32_t(rng());
    // The peer copies the same rows between the same two stores.
    Compare(
        state, [&] { dst.dc->BitBlt(0, 0, W, H, src.dc, 0, 0, RKSYS_SRCCOPY); },
        [&] {
            for (int y = 0; y < H; ++y)
                std::memcpy(&dst.px[size_t(y) * W], &src.px[size_t(y) * W], W * 4);
            benchmark::DoNotOptimize(dst.px.data());
        },
        1.2);
}
BENCHMARK(BM_BitBlt)->UseManualTime();

} // namespace
