// Composition through the tree beside pixman: a full repaint of a 1024x768
// page of N translucent layers (each a host painting a 32-bit picture with an
// alpha plane at its own opacity) against pixman compositing the same layers
// in the same order; then, over the 100-layer page, damaged areas of 1, 10
// and 100 squares of 32x32 against pixman compositing only those squares.
// Counter "ratio" is ours / pixman over the run, "goal" its bound; "per_frame_us"
// is the cost of a frame whose damage is one pixel (the tree's own overhead).
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchSession.h"
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextClient.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

constexpr int W = 1024, H = 768;

class PageSize : public RKUnknown, public virtual IRKGfxGetObjectSize {
public:
    PageSize() { area.SetRect(RKRect(0, 0, W, H)); }
    const RKGfxObjectRect& GetObjectRect() override { return area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify*) override {}
    void RemoveSizeNotify(IRKGfxObjectSizeNotify*) override {}
    RKGfxObjectRect area;
};

// A page-sized picture at its own opacity.
class Layer : public RKUnknown, public virtual IRKGfxDrawContextClient {
public:
    Layer(IRKGfxSession* session, int index, uint8_t alpha) : opacity(alpha)
    {
        picture.Attach(new RKDIBSurface(nullptr, session));
        picture->SetAlphaMode(1);
        picture->CreateWithDepth(RKRect(0, 0, W, H), 32);
        RKInterfacePtr<IRKAlphaSurface> plane;
        picture->GetAlphaPlane(plane);
        RKDibLockScope c(picture.Get(), picture->GetRect(), 0);
        RKGfxSurfaceLock a(plane.Get(), picture->GetRect(), 0, 0);
        premultiplied.resize(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t v = uint32_t(x * 3 + y * 5 + index * 77) * 0x010203u & 0xFFFFFF;
                uint8_t al = uint8_t(64 + ((x + y + index * 13) & 127));
                std::memcpy(c.GetBuffer()->GetPixelAddress(x, y), &v, 4);
                *a.GetBits()->GetPixelAddress(x, y) = al;
                auto pm = [al](uint32_t ch) { return (ch * al + 127) / 255; };
                premultiplied[size_t(y) * W + x] =
                    (uint32_t(al) << 24) | (pm((v >> 16) & 255) << 16) | (pm((v >> 8) & 255) << 8) | pm(v & 255);
            }
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, premultiplied.data(), W * 4);
    }
    ~Layer() override
    {
        pixman_image_unref(image);
        picture->Close();
    }
    void GetBounds(RKRect& out) override { out = RKRect(0, 0, W, H); }
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override
    {
        RKGfxDrawRequest mine(request);
        mine.opacity = opacity;
        picture->Draw(target, picture->GetRect(), chain, mine, 0);
    }
    void UpdateDrawState(RKGfxDrawContextState& state) override { state.flags = RKDrawStateDirect; }
    void Detach() override {}
    void ReleaseSurfaces(uint32_t) override {}
    void OnTransformChanged(uint32_t) override {}

    RKInterfacePtr<RKDIBSurface> picture;
    RKGfxTransformChain chain;
    uint8_t opacity;
    std::vector<uint32_t> premultiplied;
    pixman_image_t* image = nullptr;
};

struct Page {
    explicit Page(int n)
    {
        session.Attach(new BenchSession);
        size.Attach(new PageSize);
        root.Attach(new RKGfxDrawContextGroup(nullptr, session.Get()));
        root->SetSizeSource(size.Get());
        root->SetMode(RKGfxGroupBuffered);
        for (int i = 0; i < n; ++i) {
            RKInterfacePtr<Layer> layer;
            layer.Attach(new Layer(session.Get(), i, uint8_t(96 + (i * 37) % 160)));
            RKInterfacePtr<RKGfxDrawContextHost> host;
            host.Attach(new RKGfxDrawContextHost(root.Get(), session.Get()));
            host->SetClient(layer.Get());
            layers.push_back(layer);
        }
        root->RenderBuffer();
        target.resize(size_t(W) * H);
        dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, target.data(), W * 4);
    }
    ~Page()
    {
        pixman_image_unref(dest);
        root->Close();
    }
    void Ours(const std::vector<RKRect>& rects)
    {
        for (const RKRect& r : rects)
            root->InvalidateDeviceRect(r);
        root->RenderBuffer();
    }
    void Theirs(const std::vector<RKRect>& rects)
    {
        for (const RKRect& r : rects) {
            pixman_box32_t box = {r.left, r.top, r.right, r.bottom};
            pixman_color_t none = {0, 0, 0, 0};
            pixman_image_fill_boxes(PIXMAN_OP_CLEAR, dest, &none, 1, &box);
            for (auto& layer : layers) {
                pixman_color_t c = {0, 0, 0, uint16_t(layer->opacity * 257)};
                pixman_image_t* mask = pixman_image_create_solid_fill(&c);
                pixman_image_composite32(PIXMAN_OP_OVER, layer->image, mask, dest, r.left, r.top, 0, 0, r.left, r.top,
                                         r.Width(), r.Height());
                pixman_image_unref(mask);
            }
        }
    }
    RKInterfacePtr<BenchSession> session;
    RKInterfacePtr<PageSize> size;
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    std::vector<RKInterfacePtr<Layer>> layers;
    std::vector<uint32_t> target;
    pixman_image_t* dest = nullptr;
};

using RKBench::Compare;

// The same layers blended straight into a buffer of the same kind, without
// the tree: what of the cost is the blending itself.
double BlendOnlyMs(Page& page, int rounds)
{
    RKInterfacePtr<IRKGfxSurface> buffer = page.session->CreateSurface();
    buffer->SetAlphaMode(1);
    buffer->Create(RKRect(0, 0, W, H));
    RKInterfacePtr<IRKAlphaSurface> plane;
    buffer->GetAlphaPlane(plane);
    RKGfxRegion all(RKRect(0, 0, W, H));
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        plane->FillRect(RKRect(0, 0, W, H), 0);
        bool first = true;
        for (auto& layer : page.layers) {
            RKGfxDrawRequest request(all, layer->opacity);
            if (first)
                request.layer2Region = all;
            first = false;
            layer->picture->Draw(static_cast<IRKGfxDrawTarget*>(buffer.Get()), layer->picture->GetRect(),
                                 layer->chain, request, 0);
        }
    }
    double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1000 / rounds;
    buffer->Close();
    return ms;
}

void BM_FullRepaint(benchmark::State& state)
{
    Page page(int(state.range(0)));
    std::vector<RKRect> all{RKRect(0, 0, W, H)};
    Compare(state, [&] { page.Ours(all); }, [&] { page.Theirs(all); }, 1.2);
    double blend = BlendOnlyMs(page, state.range(0) >= 100 ? 1 : 3);
    state.counters["blend_only_ms"] = benchmark::Counter(blend);
    state.counters["tree_over_blend"] =
        benchmark::Counter(state.counters["pixman_ms"].value * state.counters["ratio"].value / blend);
    state.counters["per_layer_ms"] = benchmark::Counter(
        state.counters["pixman_ms"].value * state.counters["ratio"].value / double(state.range(0)));
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DamagedSquares(benchmark::State& state)
{
    static Page* page = new Page(100);
    std::vector<RKRect> squares;
    int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        int x = (i % 16) * 64, y = (i / 16) * 64 + 8;
        squares.emplace_back(x, y, x + 32, y + 32);
    }
    // The tree's own cost of a frame: one damaged pixel.
    using clock = std::chrono::steady_clock;
    std::vector<RKRect> pixel{RKRect(500, 500, 501, 501)};
    auto t0 = clock::now();
    for (int i = 0; i < 50; ++i)
        page->Ours(pixel);
    double overhead = std::chrono::duration<double>(clock::now() - t0).count() / 50;
    Compare(state, [&] { page->Ours(squares); }, [&] { page->Theirs(squares); }, 1.2);
    state.counters["per_frame_us"] = benchmark::Counter(overhead * 1e6);
    state.counters["area_px"] = benchmark::Counter(double(n) * 32 * 32);
}
BENCHMARK(BM_DamagedSquares)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
