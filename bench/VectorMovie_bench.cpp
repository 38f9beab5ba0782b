// Vector objects and movies, headless at 1024 x 768, 32 bits:
//  - one movie frame of a writer-made publication (a movie of 10, 100 and
//    1000 keyframed vector squares moving across the page): the player's
//    loop passes from one presented frame to the next (the frame applied
//    to every child, the changed areas drawn and presented), beside pixman
//    filling the page and compositing the same squares at the same places.
//    Goal: at most 1.2, and linear;
//  - resizing a vector of 10, 100 and 1000 polygons (each child rescaled and
//    moved, the bounds taken again): linear.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/Objects/PLXPlayerVector.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "bench/RKBenchCompare.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerMessageLoop.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace RKVectorMovieBench {

const bool g_headless = [] {
    setenv("RK_DISPLAY", "headless", 0);
    setenv("RK_TEST_MODE", "1", 0);
    return true;
}();

constexpr int32_t kW = 1024, kH = 768, kSide = 16, kStep = 5, kFrames = 10;

struct Square {
    int32_t x, y; // the centre at frame 0
};

std::vector<Square> Squares(int32_t n)
{
    std::mt19937 rng(60);
    std::uniform_int_distribution<int32_t> x(kSide, kW - kSide - kStep * kFrames), y(kSide, kH - kSide);
    std::vector<Square> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back({x(rng), y(rng)});
    return out;
}

// A page holding a looping movie at 25 frames a second whose children move
// kStep to the right each frame over kFrames frames.
std::string Publication(const std::vector<Square>& squares)
{
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"M\"\npublication\n  properties\n"
                    "    title \"M\"\n    size 1024 768\n    window 0x4E\n  chapter 0/2/1\n    properties\n"
                    "      window 1024 768\n      pagesize 1024 768\n      minimum 1024 768\n      title \"M\"\n"
                    "    page 0/4/1 name \"P\" content 10\n"
                    "      properties rect 0 0 1024 768 name \"P\" colour 0x00FFFFFF\n"
                    "      movie 1/35/1\n        properties\n          active\n            hotspot\n"
                    "              graphical\n                rect 0 0 1024 768\n              passthrough 0\n"
                    "          rate 25\n          timeline\n";
    std::string children;
    char line[512];
    for (size_t i = 0; i < squares.size(); ++i) {
        const uint32_t unique = uint32_t(2 * i + 2);
        std::snprintf(line, sizeof line,
                      "            instance code 1/10/%u\n"
                      "              placement kind 0 frame 0\n                display x %d y %d flags 0x60\n"
                      "              placement kind 0 frame %d\n                display x %d y %d flags 0x60\n",
                      unique, squares[i].x, squares[i].y, kFrames, squares[i].x + kStep * kFrames, squares[i].y);
        d += line;
        std::snprintf(line, sizeof line,
                      "        vectorobject 1/10/%u\n          properties\n            active\n              hotspot\n"
                      "                graphical\n                  rect 0 0 16 16\n                passthrough 0\n"
                      "            bounds -8 -8 8 8\n          name \"s%zu\"\n"
                      "          polygon 6/2/%u\n            name \"p\"\n            frames\n"
                      "              keyframe 0 fill 0x%06X\n"
                      "                contour closed -8 -8 8 -8 8 8 -8 8\n",
                      unique, i, unique + 1, unsigned(0x204080 + i * 0x010203) & 0xFFFFFF);
        children += line;
    }
    d += "          loop 1\n        name \"movie\"\n" + children;
    return d;
}

// The player on the publication, its first page shown; each Frame runs the
// loop's passes until the next frame is presented.
class Player {
public:
    explicit Player(const std::string& path) : m_arguments{path, "/bench"}
    {
        m_app = new PLXPlayerApp(nullptr);
        m_app->RegisterThread();
        RKString location;
        m_app->TakeCommandLine(&m_arguments, location);
        m_ok = m_app->LoadPublication(location) == PLXPlayerApp::kLoaded;
        m_app->ApplyCommandLine();
        if (RKSysHeadlessBackend* b = RKSysGetHeadlessBackend())
            b->SetFramesFolder("");
        m_app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        m_loop = std::make_unique<PLXPlayerMessageLoop>(m_app->GetLoopHost());
        m_ok = m_ok && Frame() && Frame();
    }
    ~Player()
    {
        m_loop.reset();
        m_app->ShutDown();
        m_app->UnregisterThread();
        m_app->Release();
    }
    bool Frame()
    {
        RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
        if (!backend)
            return false;
        const uint32_t before = backend->GetPresentCount();
        for (int32_t i = 0; i < 100000 && backend->GetPresentCount() == before; ++i)
            if (!m_loop->RunPass())
                return false;
        return backend->GetPresentCount() != before;
    }
    bool Ok() const { return m_ok; }

private:
    std::vector<std::string> m_arguments;
    PLXPlayerApp* m_app = nullptr;
    std::unique_ptr<PLXPlayerMessageLoop> m_loop;
    bool m_ok = false;
};

// pixman: the page's colour, then each square at its place for the frame.
class Peer {
public:
    explicit Peer(const std::vector<Square>& squares) : m_squares(squares), m_pixels(size_t(kW * kH))
    {
        m_image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, m_pixels.data(), kW * 4);
        for (size_t i = 0; i < squares.size(); ++i) {
            const uint32_t c = (0x204080 + uint32_t(i) * 0x010203) & 0xFFFFFF;
            pixman_color_t colour = {uint16_t((c & 255) * 257), uint16_t((c >> 8 & 255) * 257),
                                     uint16_t((c >> 16 & 255) * 257), 0xFFFF};
            m_fills.push_back(pixman_image_create_solid_fill(&colour));
        }
    }
    ~Peer()
    {
        for (auto* f : m_fills)
            pixman_image_unref(f);
        pixman_image_unref(m_image);
    }
    void Frame()
    {
        m_frame = (m_frame + 1) % (kFrames + 1);
        pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        pixman_box32_t all = {0, 0, kW, kH};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, m_image, &white, 1, &all);
        for (size_t i = 0; i < m_squares.size(); ++i) {
            const int32_t x = m_squares[i].x + kStep * m_frame - kSide / 2, y = m_squares[i].y - kSide / 2;
            pixman_image_composite32(PIXMAN_OP_OVER, m_fills[i], nullptr, m_image, 0, 0, 0, 0, x, y, kSide, kSide);
        }
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    std::vector<Square> m_squares;
    std::vector<uint32_t> m_pixels;
    pixman_image_t* m_image = nullptr;
    std::vector<pixman_image_t*> m_fills;
    int32_t m_frame = 0;
};

std::map<int64_t, double>& FrameRatios()
{
    static std::map<int64_t, double> r;
    return r;
}

void BM_MovieFrame(benchmark::State& state)
{
    static RKTestTempDir dir;
    const auto squares = Squares(int32_t(state.range(0)));
    const std::string path = RKTestWritePublication(dir, Publication(squares), "m" + std::to_string(state.range(0)) + ".plx");
    Player player(path);
    if (path.empty() || !player.Ok()) {
        state.SkipWithError("the publication did not load or show");
        return;
    }
    Peer peer(squares);
    bool ok = true;
    RKBench::Compare(state, [&] { ok = player.Frame() && ok; }, [&] { peer.Frame(); }, 1.2);
    if (!ok)
        state.SkipWithError("a frame was not presented");
    state.SetComplexityN(state.range(0));
    FrameRatios()[state.range(0)] = state.counters["ratio"];
}
BENCHMARK(BM_MovieFrame)->RangeMultiplier(10)->Range(10, 1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

RKInterfacePtr<IRKPolygon> Star(float cx, float cy)
{
    RKInterfacePtr<IRKPolygon> p;
    RKApp::GetCurrent()->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
    RKInterfacePtr<IRKContour> c;
    p->AddNewContour(c, false);
    for (int32_t k = 0; k < 10; ++k) {
        const float r = (k & 1) ? 4.0f : 10.0f, a = float(k) * 0.6283185f;
        c->AddPoint(cx + r * std::cos(a), cy + r * std::sin(a), k ? RK_POINT_LINE : RK_POINT_CLOSED_START);
    }
    return p;
}

void BM_VectorResize(benchmark::State& state)
{
    PLXTestPlayer app;
    RKTestRegisterGraphicsLibraries(app);
    IRKLibraryEntryPoint* e = RKGetVectorLibraryEntryPoint();
    app.RegisterLibrary(e);
    e->Release();
    const int32_t n = int32_t(state.range(0));
    PLXPlayerVector vector(PLXObjectCode(1, 10, 1));
    std::mt19937 rng(60);
    std::uniform_real_distribution<float> d(-200.0f, 200.0f);
    for (int32_t i = 0; i < n; ++i) {
        auto* p = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, uint32_t(i + 2)));
        auto* props = p->GetSubVectorPolygonProperties();
        props->SetCurrentFrame(0);
        props->SetFramePolygon(Star(0, 0));
        const RKFloatPoint at(d(rng), d(rng));
        props->SetStoredOffset(at);
        p->SetOffset(at.x, at.y);
        vector.AddChild(p, nullptr);
    }
    vector.SetRect(RKRect(0, 0, 420, 420), false);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        vector.SetRect(wide ? RKRect(0, 0, 840, 420) : RKRect(0, 0, 420, 840), false);
        benchmark::DoNotOptimize(vector.Rect());
    }
    state.SetComplexityN(n);
    state.counters["per_polygon_ns"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VectorResize)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace RKVectorMovieBench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [n, ratio] : RKVectorMovieBench::FrameRatios())
        std::printf("movie of %4lld squares: a frame / pixman %.2f (goal <= 1.2)\n", (long long)n, ratio);
    benchmark::Shutdown();
    return 0;
}
