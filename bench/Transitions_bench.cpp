// Transition frames beside pixman. One frame of a reveal, a scroll and a
// scaled zoom over a 1024x768 window at 32 and 16 bits (both passes: the
// old picture around the moving rectangle, the new one in it) against
// pixman SRC composites of the same rectangles, the zoom with the same
// nearest filter. A block transition of 100, 1,000 and 10,000 cells: time
// per cell switched. A blurred frame (radius 8, 1 and 3 passes) against
// pixman's convolution with box kernels of the same window, one per
// direction, on areas 1, 10 and 100 times as large. A slide and an angled
// scroll frame against pixman SRC of the same two copies; a dissolve frame
// against pixman SRC and OVER through the same a8 mask; blinds of 10, 100
// and 1,000 slats over areas 1, 10 and 100 times as large: time a frame.
// A gradient-mask frame against pixman SRC and OVER through an a8 mask of
// the same ramp, without and with the threshold pass; a 3D card frame
// against pixman drawing through the same projective transform; a whole
// jigsaw run of 10, 100 and 1,000 pieces over areas 1, 10 and 100 times as
// large: time per piece and per pixel. A page-curl frame half way (both
// passes, shaded) against pixman SRC of the old picture and OVER of the new
// one over the same area.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"

#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "transitions/RK3DTransitionBlock.h"
#include "transitions/RKTransitionsLibrary.h"

namespace {

using RKBench::Compare;

constexpr int32_t W = 1024, H = 768;

RKTestApp& App()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp;
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKGetTransitionsLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        return a;
    }();
    return *app;
}

// A picture of one colour with a pixman image over the same memory.
struct Picture {
    Picture(int32_t w, int32_t h, int32_t depth, uint32_t colour) : rect(0, 0, w, h)
    {
        surface.Attach(new RKDIBSurface(nullptr, nullptr));
        surface->CreateWithDepth(rect, depth);
        surface->FillRect(rect, colour);
        RKDibLockScope lock(surface.Get(), rect, 0);
        RKGfxPixelBuffer* b = lock.GetBuffer();
        image = pixman_image_create_bits(depth == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, w, h,
                                         reinterpret_cast<uint32_t*>(b->bits), b->pitch);
    }
    ~Picture() { pixman_image_unref(image); }
    IRKGfxDrawTarget* Target() { return static_cast<IRKGfxDrawTarget*>(surface.Get()); }
    RKRect rect;
    RKInterfacePtr<RKDIBSurface> surface;
    pixman_image_t* image = nullptr;
};

// A block placed in the window (configured before it is added).
struct Placed {
    Placed(const RKGUID& clsid, const RKRect& startRect,
           const std::function<void(IRKTransitionBlock*)>& configure = {}, const RKRect& window = {0, 0, W, H})
    {
        App().CreateInstance(clsid, IID_IRKTransitionBlock, block);
        RKInterfacePtr<IRKSimpleTransitionBlock> simple;
        if (block->QueryInterface(IID_IRKSimpleTransitionBlock, simple.GetVoidAddressOf())) {
            simple->SetStartRect(startRect);
            simple->SetOpacity(0, 0, 0); // opaque, as the writer's records store it
        }
        block->SetArea(RKRect(0, 0, 1000, 1000));
        block->SetStart(0);
        block->SetEnd(1000);
        if (configure)
            configure(block.Get());
        App().CreateInstance(CLSID_RKTransitionSession, IID_IRKTransitionSession, session);
        session->AddBlock(block.Get());
        session->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &window, true, false, 1);
    }
    ~Placed() { session->End(); }
    RKInterfacePtr<IRKTransitionBlock> block;
    RKInterfacePtr<IRKTransitionSession> session;
};

// Both passes of a frame: the old picture behind, the new one on top.
void BothPasses(Placed& placed, Picture& old, Picture& fresh, Picture& target, const RKGfxRegion& region)
{
    placed.block->Draw(old.surface.Get(), fresh.surface.Get(), target.Target(), region, true);
    placed.block->Draw(fresh.surface.Get(), old.surface.Get(), target.Target(), region, false);
}

// pixman's frame of a masked reveal: SRC of the old picture, OVER of the
// new one through the a8 mask.
void PixmanMaskedFrame(Picture& old, Picture& fresh, Picture& target, pixman_image_t* a8)
{
    pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_composite32(PIXMAN_OP_OVER, fresh.image, a8, target.image, 0, 0, 0, 0, 0, 0, W, H);
}

void Frame(benchmark::State& state, const RKGUID& clsid, const RKRect& startRect, bool scaled)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Placed placed(clsid, startRect);
    placed.block->Update(500);
    RKInterfacePtr<IRKSimpleTransitionBlock> simple;
    placed.block->QueryInterface(IID_IRKSimpleTransitionBlock, simple.GetVoidAddressOf());
    // The rectangles the block draws, from its own state at this time.
    RKRect current(0, 0, W / 2, H), source = current;
    if (scaled)
        current = RKRect(W / 4, H / 4, W * 3 / 4, H * 3 / 4), source = RKRect(0, 0, W, H);
    else if (clsid == CLSID_RKScrollTransitionBlock)
        source = RKRect(W / 2, 0, W, H);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    pixman_transform_t shrink;
    pixman_transform_init_scale(&shrink, pixman_double_to_fixed(double(source.Width()) / current.Width()),
                                pixman_double_to_fixed(double(source.Height()) / current.Height()));
    Compare(
        state,
        [&] { BothPasses(placed, old, fresh, target, whole); },
        [&] {
            // The old picture outside the rectangle, in the strips around it.
            const RKRect pieces[4] = {RKRect(0, 0, W, current.top), RKRect(0, current.bottom, W, H),
                                      RKRect(0, current.top, current.left, current.bottom),
                                      RKRect(current.right, current.top, W, current.bottom)};
            for (const RKRect& p : pieces)
                if (p.Width() > 0 && p.Height() > 0)
                    pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, p.left, p.top, 0, 0,
                                             p.left, p.top, p.Width(), p.Height());
            if (scaled) {
                pixman_image_set_transform(fresh.image, &shrink);
                pixman_image_set_filter(fresh.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
                pixman_image_composite32(PIXMAN_OP_SRC, fresh.image, nullptr, target.image, 0, 0, 0, 0,
                                         current.left, current.top, current.Width(), current.Height());
                pixman_image_set_transform(fresh.image, nullptr);
            } else {
                pixman_image_composite32(PIXMAN_OP_SRC, fresh.image, nullptr, target.image, source.left,
                                         source.top, 0, 0, current.left, current.top, current.Width(),
                                         current.Height());
            }
        },
        1.1);
}

void BM_RevealFrame(benchmark::State& state) { Frame(state, CLSID_RKRevealTransitionBlock, RKRect(0, 0, 0, 1000), false); }
void BM_ScrollFrame(benchmark::State& state) { Frame(state, CLSID_RKScrollTransitionBlock, RKRect(-1000, 0, 0, 1000), false); }
void BM_ZoomFrame(benchmark::State& state) { Frame(state, CLSID_RKZoomTransitionBlock, RKRect(500, 500, 500, 500), true); }
BENCHMARK(BM_RevealFrame)->Arg(32)->Arg(16)->UseManualTime();
BENCHMARK(BM_ScrollFrame)->Arg(32)->Arg(16)->UseManualTime();
BENCHMARK(BM_ZoomFrame)->Arg(32)->Arg(16)->UseManualTime();

// Two plain copies a frame: the old picture pushed half out to the left and
// the new one half in (a slide), or the old one in place and the new one
// halfway in from the right (an angled scroll at 90 degrees).
void TwoCopies(benchmark::State& state, bool slide)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Placed placed(slide ? CLSID_RKSlideTransitionBlock : CLSID_RKScrollAngleTransitionBlock, RKRect(),
                  [slide](IRKTransitionBlock* b) {
                      if (!slide)
                          if (auto a = RKInterfacePtr<IRKScrollAngleTransitionBlock>(); b->QueryInterface(
                                  IID_IRKScrollAngleTransitionBlock, a.GetVoidAddressOf()))
                              a->SetAngle(90);
                  });
    placed.block->Update(500);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    // Where the new picture lands: W / 2 for the slide; the angled scroll
    // starts one and a half widths out and is half way there.
    const int32_t in = slide ? W / 2 : (W + W / 2) / 2;
    Compare(
        state,
        [&] { BothPasses(placed, old, fresh, target, whole); },
        [&] {
            if (slide)
                pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, W / 2, 0, 0, 0, 0, 0,
                                         W / 2, H);
            else
                pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
            pixman_image_composite32(PIXMAN_OP_SRC, fresh.image, nullptr, target.image, 0, 0, 0, 0, in, 0, W - in,
                                     H);
        },
        1.0);
}
void BM_SlideFrame(benchmark::State& state) { TwoCopies(state, true); }
void BM_AngledScrollFrame(benchmark::State& state) { TwoCopies(state, false); }
BENCHMARK(BM_SlideFrame)->Arg(32)->Arg(16)->UseManualTime();
BENCHMARK(BM_AngledScrollFrame)->Arg(32)->Arg(16)->UseManualTime();

// A dissolve half way: the old picture outside its mask, the new one
// through it, against pixman's SRC of the old and OVER of the new through
// the same a8 mask.
void BM_DissolveFrame(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Placed placed(CLSID_RKPixelTransitionBlock, RKRect());
    placed.block->Update(500);
    // pixman's mask: half its pixels set, scattered, as the block's are.
    std::vector<uint8_t> bytes(size_t(W) * H);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = ((i * 2654435761u) >> 7) & 1 ? 255 : 0;
    pixman_image_t* a8 = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(bytes.data()), W);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    Compare(
        state,
        [&] { BothPasses(placed, old, fresh, target, whole); },
        [&] { PixmanMaskedFrame(old, fresh, target, a8); },
        1.0);
    pixman_image_unref(a8);
}
BENCHMARK(BM_DissolveFrame)->Arg(32)->Arg(16)->UseManualTime();

void BM_PageCurlFrame(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Placed placed(CLSID_RKPageCurlTransitionBlock, RKRect());
    placed.block->Update(500);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    Compare(
        state,
        [&] { BothPasses(placed, old, fresh, target, whole); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
            pixman_image_composite32(PIXMAN_OP_OVER, fresh.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
        },
        1.5);
}
BENCHMARK(BM_PageCurlFrame)->Arg(32)->Arg(16)->UseManualTime();

// A blind frame (both passes) with 10, 100 and 1,000 slats over areas 1,
// 10 and 100 times 102x77: the time should follow the area, not the slats.
void BM_BlindFrame(benchmark::State& state)
{
    const int32_t slats = int32_t(state.range(0)), scale = int32_t(state.range(1));
    const int32_t w = scale == 1 ? 102 : scale == 10 ? 324 : W, h = scale == 1 ? 77 : scale == 10 ? 243 : H;
    Picture old(w, h, 32, 0xC08000), fresh(w, h, 32, 0x0080C0), target(w, h, 32, 0);
    Placed placed(
        CLSID_RKBlindTransitionBlock, RKRect(0, 0, 1000, 1000),
        [slats](IRKTransitionBlock* b) {
            RKInterfacePtr<IRKBlindTransitionBlock> blind;
            if (b->QueryInterface(IID_IRKBlindTransitionBlock, blind.GetVoidAddressOf()))
                blind->SetSlatCount(slats);
        },
        RKRect(0, 0, w, h));
    placed.block->Update(500);
    const RKGfxRegion whole(RKRect(0, 0, w, h));
    for (auto _ : state) {
        placed.block->Draw(old.surface.Get(), fresh.surface.Get(), target.Target(), whole, true);
        placed.block->Draw(fresh.surface.Get(), old.surface.Get(), target.Target(), whole, false);
    }
    state.counters["slats"] = slats;
    state.counters["pixels"] = double(w) * h;
}
BENCHMARK(BM_BlindFrame)->ArgsProduct({{10, 100, 1000}, {1, 10, 100}});

// Every frame of a block transition: per cell drawn, the time should stay
// flat from 100 to 10,000 cells.
void BM_BlockTransition(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    Picture old(W, H, 32, 0xC08000), fresh(W, H, 32, 0x0080C0), target(W, H, 32, 0);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    int64_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Placed placed(CLSID_RKBlockTransitionBlock, RKRect(0, 0, 1000, 1000));
        RKInterfacePtr<IRKBlockTransitionBlock> grid;
        placed.block->QueryInterface(IID_IRKBlockTransitionBlock, grid.GetVoidAddressOf());
        grid->SetGrid(side, side);
        const int32_t pattern = 0;
        grid->SetPattern(&pattern);
        const RKRect window(0, 0, W, H);
        placed.block->Begin(window, window, 1);
        state.ResumeTiming();
        for (uint32_t t = 0; t <= 1000; t += 16) {
            placed.block->Update(t);
            placed.block->Draw(fresh.surface.Get(), old.surface.Get(), target.Target(), whole, false);
        }
        cells += int64_t(side) * side;
    }
    state.counters["cells"] = double(side) * side;
    state.counters["ns_per_cell"] =
        benchmark::Counter(double(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlockTransition)->Arg(10)->Arg(32)->Arg(100);

// A box blur over an area, both directions a pass, against pixman's
// convolution with the same box kernels.
void BM_BlurredFrame(benchmark::State& state)
{
    const int32_t scale = int32_t(state.range(0)), passes = int32_t(state.range(1));
    // Areas of 1, 10 and 100 times 128x96.
    const int32_t w = scale == 1 ? 128 : scale == 10 ? 405 : 1280, h = scale == 1 ? 96 : scale == 10 ? 304 : 960;
    const RKRect r(0, 0, w, h);
    std::vector<uint32_t> a(size_t(w) * h, 0xFF336699u), b(size_t(w) * h);
    std::vector<uint8_t> alphaA(size_t(w) * h, 255), alphaB(size_t(w) * h);
    auto buffer = [&](void* bits, int32_t bpp) {
        RKGfxPixelBuffer p;
        p.format.bitsPerPixel = bpp;
        p.rect = r;
        p.pitch = w * bpp / 8;
        p.bits = static_cast<uint8_t*>(bits);
        return p;
    };
    RKGfxPixelBuffer pa = buffer(a.data(), 32), pb = buffer(b.data(), 32), qa = buffer(alphaA.data(), 8),
                     qb = buffer(alphaB.data(), 8);
    constexpr int32_t kRadius = 8, kWindow = 2 * kRadius + 1;
    std::vector<pixman_fixed_t> across(2 + kWindow, pixman_double_to_fixed(1.0 / kWindow)), down = across;
    across[0] = pixman_int_to_fixed(kWindow), across[1] = pixman_int_to_fixed(1);
    down[0] = pixman_int_to_fixed(1), down[1] = pixman_int_to_fixed(kWindow);
    std::vector<uint32_t> c(size_t(w) * h, 0xFF336699u), d(size_t(w) * h);
    pixman_image_t* ic = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, c.data(), w * 4);
    pixman_image_t* id = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, d.data(), w * 4);
    Compare(
        state,
        [&] {
            for (int32_t p = 0; p < passes; ++p) {
                RKBlurInStrips(&pa, &qa, &pb, &qb, r, 2 * kRadius, RKBlurKernelFor(32, false), false);
                RKBlurInStrips(&pb, &qb, &pa, &qa, r, 2 * kRadius, RKBlurKernelFor(32, true), true);
            }
        },
        [&] {
            for (int32_t p = 0; p < passes; ++p) {
                pixman_image_set_filter(ic, PIXMAN_FILTER_CONVOLUTION, across.data(), int(across.size()));
                pixman_image_composite32(PIXMAN_OP_SRC, ic, nullptr, id, 0, 0, 0, 0, 0, 0, w, h);
                pixman_image_set_filter(id, PIXMAN_FILTER_CONVOLUTION, down.data(), int(down.size()));
                pixman_image_composite32(PIXMAN_OP_SRC, id, nullptr, ic, 0, 0, 0, 0, 0, 0, w, h);
                pixman_image_set_filter(ic, PIXMAN_FILTER_NEAREST, nullptr, 0);
                pixman_image_set_filter(id, PIXMAN_FILTER_NEAREST, nullptr, 0);
            }
        },
        1.0);
    pixman_image_unref(ic);
    pixman_image_unref(id);
    state.counters["pixels"] = double(w) * h;
}
BENCHMARK(BM_BlurredFrame)
    ->Args({1, 1})
    ->Args({1, 3})
    ->Args({10, 1})
    ->Args({10, 3})
    ->Args({100, 1})
    ->Args({100, 3})
    ->UseManualTime();

// A gradient-mask frame half way: the grey ramp across the window drawn
// into the block's gradient, thresholded into its mask (with the pass, an
// Update a frame) and the two pictures composed through it, against pixman
// SRC of the old picture and OVER of the new one through an a8 mask of the
// same values.
void GradientFrame(benchmark::State& state, bool threshold)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Picture ramp(W, H, 32, 0);
    {
        RKDibLockScope lock(ramp.surface.Get(), ramp.rect, 0);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t g = uint32_t(x * 255 / (W - 1));
                lock.GetBuffer()->SetPixel(x, y, g * 0x010101u);
            }
    }
    Placed placed(CLSID_RKGradientMaskRevealTransitionBlock, RKRect(), [&](IRKTransitionBlock* b) {
        RKInterfacePtr<IRKGradientMaskRevealTransitionBlock> g;
        if (b->QueryInterface(IID_IRKGradientMaskRevealTransitionBlock, g.GetVoidAddressOf())) {
            g->SetFeather(64);
            g->SetGradient(ramp.surface.Get());
        }
    });
    placed.block->Update(500);
    std::vector<uint8_t> bytes(size_t(W) * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            bytes[size_t(y) * W + size_t(x)] = uint8_t(std::clamp(160 - x * 255 / (W - 1), 0, 64) * 255 / 64);
    pixman_image_t* a8 = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(bytes.data()), W);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    Compare(
        state,
        [&] {
            if (threshold)
                placed.block->Update(500);
            BothPasses(placed, old, fresh, target, whole);
        },
        [&] { PixmanMaskedFrame(old, fresh, target, a8); },
        threshold ? 1.3 : 1.0);
    pixman_image_unref(a8);
}
void BM_GradientMaskFrame(benchmark::State& state) { GradientFrame(state, false); }
void BM_GradientMaskFrameWithThreshold(benchmark::State& state) { GradientFrame(state, true); }
BENCHMARK(BM_GradientMaskFrame)->Arg(32)->Arg(16)->UseManualTime();
BENCHMARK(BM_GradientMaskFrameWithThreshold)->Arg(32)->Arg(16)->UseManualTime();

// A 3D card frame: turned a fifth of a half-turn about x and y, at twice
// the distance, drawn over the old picture; pixman draws the same picture
// through the projective map the block's chain gives the card's corners,
// nearest, over the same SRC copy of the old picture.
void BM_CardFrame(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    Picture old(W, H, depth, 0xC08000), fresh(W, H, depth, 0x0080C0), target(W, H, depth, 0);
    Placed placed(CLSID_RK3DTransitionBlock, RKRect(0, 0, 1000, 1000), [](IRKTransitionBlock* b) {
        RKInterfacePtr<IRK3DTransitionBlock> card;
        if (b->QueryInterface(IID_IRK3DTransitionBlock, card.GetVoidAddressOf())) {
            const float zoom[3] = {3.0f, 2.0f, 1.0f}, turn[3] = {0.4f, 0.4f, 0.0f};
            card->SetZoom(&zoom[0], &zoom[1], &zoom[2]);
            card->SetAngles(&turn[0], &turn[1], &turn[2]);
        }
    });
    placed.block->Update(500);
    const RKGfxRegion whole(RKRect(0, 0, W, H));
    // The block builds its transform as it draws; its chain places the
    // card's corners, and the map back to the picture is solved from them.
    placed.block->Draw(fresh.surface.Get(), old.surface.Get(), target.Target(), whole, false);
    RKGfxTransformChain chain;
    dynamic_cast<RK3DTransitionBlock*>(placed.block.Get())->GetTransform().GetChain(chain);
    float xy[8] = {0, 0, float(W), 0, float(W), float(H), 0, float(H)};
    chain.TransformPoints(xy, 4);
    const double from[4][2] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
    const double to[4][2] = {{0, 0}, {double(W), 0}, {double(W), double(H)}, {0, double(H)}};
    double m[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1], u = to[i][0], v = to[i][1];
        const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u}, r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        for (int k = 0; k < 9; ++k)
            m[2 * i][k] = r0[k], m[2 * i + 1][k] = r1[k];
    }
    for (int c = 0; c < 8; ++c) {
        int p = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::abs(m[r][c]) > std::abs(m[p][c]))
                p = r;
        for (int k = 0; k < 9; ++k)
            std::swap(m[c][k], m[p][k]);
        for (int r = 0; r < 8; ++r)
            if (r != c) {
                const double f = m[r][c] / m[c][c];
                for (int k = c; k < 9; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    double hm[9];
    double scale = 1;
    for (int i = 0; i < 8; ++i)
        hm[i] = m[i][8] / m[i][i], scale = std::max(scale, std::abs(hm[i]));
    hm[8] = 1;
    pixman_transform_t map;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            map.matrix[r][k] = pixman_double_to_fixed(hm[r * 3 + k] * 16000.0 / scale);
    pixman_image_set_filter(fresh.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    Compare(
        state,
        [&] { BothPasses(placed, old, fresh, target, whole); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, old.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
            pixman_image_set_transform(fresh.image, &map);
            pixman_image_composite32(PIXMAN_OP_OVER, fresh.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, W, H);
            pixman_image_set_transform(fresh.image, nullptr);
        },
        1.2);
}
BENCHMARK(BM_CardFrame)->Arg(32)->Arg(16)->UseManualTime();

// A whole jigsaw run (every piece revealed into the mask) with 10, 100 and
// 1,000 pieces over areas 1, 10 and 100 times 102x77: the time should
// follow the area, whatever the pieces.
void BM_JigsawRun(benchmark::State& state)
{
    const int32_t pieces = int32_t(state.range(0)), scale = int32_t(state.range(1));
    const int32_t w = scale == 1 ? 102 : scale == 10 ? 324 : W, h = scale == 1 ? 77 : scale == 10 ? 243 : H;
    const int32_t columns = pieces == 10 ? 5 : pieces == 100 ? 10 : 40, rows = pieces / columns;
    for (auto _ : state) {
        Placed placed(
            CLSID_RKJigsawTransitionBlock, RKRect(0, 0, 1000, 1000),
            [&](IRKTransitionBlock* b) {
                RKInterfacePtr<IRKJigsawTransitionBlock> j;
                if (b->QueryInterface(IID_IRKJigsawTransitionBlock, j.GetVoidAddressOf())) {
                    const int32_t order = 10;
                    j->SetOrder(&order);
                    j->SetGrid(columns, rows);
                }
            },
            RKRect(0, 0, w, h));
        placed.block->Update(1000);
    }
    state.counters["pieces"] = pieces;
    state.counters["pixels"] = double(w) * h;
}
BENCHMARK(BM_JigsawRun)->ArgsProduct({{10, 100, 1000}, {1, 10, 100}});

} // namespace
