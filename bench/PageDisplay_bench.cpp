// The page display at 1024 x 768, 32 bits, headless: a full repaint and a
// page switch (hide, show, start, present) with 10, 100 and 1000 solid or
// half-transparent backgrounds in the page-objects group, each timed beside
// pixman compositing the same rectangles into a buffer of the same size.
//
// What each side does. Ours, on a page switch: the display's off-screen
// buffer is drawn (the window colour, then the backgrounds), copied onto the
// screen's primary surface and from there into the window; a full repaint
// draws nothing, it copies the buffer onto the screen and into the window
// again. Pixman composes its buffer from scratch both times and presents
// nothing. The *Presented benchmarks give pixman the same two copies of its
// buffer, to show how much of each ratio is presenting; the goals are those
// of the plain comparisons.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <unistd.h>
#include <random>
#include <vector>

#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchPageHost.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

constexpr int32_t kW = RKBench::kPageWidth, kH = RKBench::kPageHeight;

struct Item {
    RKRect rect;
    uint32_t colour;
    uint8_t alpha;
};

std::vector<Item> Items(int32_t n, bool translucent)
{
    return RKBench::PageItems<Item>(n, translucent, [translucent](const RKRect& rect, uint32_t colour) {
        return Item{rect, colour, uint8_t(translucent ? 128 : 255)};
    });
}

// The window, its page display and n backgrounds in the page-objects group.
class Scene {
public:
    explicit Scene(const std::vector<Item>& items) : m_host("PageDisplayBench"), m_items(items)
    {
        Show();
        m_session->Update(false);
    }
    ~Scene() { Hide(); }
    void Show()
    {
        auto group = m_session->GetPageObjectsGroup();
        for (const Item& it : m_items) {
            RKInterfacePtr<IRKGfxObjectSize> size;
            m_app.CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size);
            RKGfxObjectRect area;
            area.SetRect(it.rect);
            size->SetObjectRect(area);
            RKInterfacePtr<IRKGfxObject> object;
            m_app.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object);
            object->Init(group.Get(), size.Get());
            RKInterfacePtr<IRKGfxBackground> bg;
            object.QueryInto(IID_IRKGfxBackground, bg);
            RKInterfacePtr<IRKGfxFillColour> colour;
            bg->GetColourFill(colour);
            colour->SetColour(it.colour);
            RKInterfacePtr<IRKGfxFill> fill;
            colour.QueryInto(IID_IRKGfxFill, fill);
            fill->SetOpacity(it.alpha);
            bg->SetFill(fill.Get());
            m_objects.push_back(object);
        }
        m_session->ShowPageObjects(true);
    }
    void Hide()
    {
        m_session->ShowPageObjects(false);
        for (auto& o : m_objects)
            o->Close();
        m_objects.clear();
    }
    void Switch()
    {
        Hide();
        Show();
        m_session->Update(false);
    }
    void Repaint() { m_session->Paint(RKRect(0, 0, kW, kH)); }

private:
    RKBench::PageHost m_host;
    RKTestApp& m_app = m_host.app;
    RKInterfacePtr<PLXPageGraphicsSession>& m_session = m_host.page;
    std::vector<Item> m_items;
    std::vector<RKInterfacePtr<IRKGfxObject>> m_objects;
};

// pixman: the window colour, then every rectangle over it.
class Peer {
public:
    explicit Peer(const std::vector<Item>& items)
        : m_items(items), m_pixels(size_t(kW * kH)), m_screen(size_t(kW * kH)), m_window(size_t(kW * kH))
    {
        m_image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, m_pixels.data(), kW * 4);
        for (const Item& it : items) {
            uint16_t a = uint16_t(it.alpha * 257);
            auto premul = [&](uint32_t c) { return uint16_t((c & 255) * 257 * it.alpha / 255); };
            pixman_color_t c = {premul(it.colour), premul(it.colour >> 8), premul(it.colour >> 16), a};
            m_fills.push_back(pixman_image_create_solid_fill(&c));
        }
    }
    ~Peer()
    {
        for (auto* f : m_fills)
            pixman_image_unref(f);
        pixman_image_unref(m_image);
    }
    void Compose()
    {
        pixman_color_t base = {0xABAB, 0xABAB, 0xABAB, 0xFFFF};
        pixman_box32_t all = {0, 0, kW, kH};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, m_image, &base, 1, &all);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const RKRect& r = m_items[i].rect;
            pixman_image_composite32(PIXMAN_OP_OVER, m_fills[i], nullptr, m_image, 0, 0, 0, 0, r.left, r.top, r.Width(),
                                     r.Height());
        }
        benchmark::DoNotOptimize(m_pixels.data());
    }
    // The buffer onto a screen and from there into a window, as ours presents.
    void Present()
    {
        std::memcpy(m_screen.data(), m_pixels.data(), m_pixels.size() * 4);
        std::memcpy(m_window.data(), m_screen.data(), m_screen.size() * 4);
        benchmark::DoNotOptimize(m_window.data());
    }

private:
    std::vector<Item> m_items;
    std::vector<uint32_t> m_pixels, m_screen, m_window;
    pixman_image_t* m_image = nullptr;
    std::vector<pixman_image_t*> m_fills;
};

void BM_FullRepaint(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    Scene scene(items);
    Peer peer(items);
    RKBench::Compare(state, [&] { scene.Repaint(); }, [&] { peer.Compose(); }, 1.0);
}

void BM_PageSwitch(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    Scene scene(items);
    Peer peer(items);
    RKBench::Compare(state, [&] { scene.Switch(); }, [&] { peer.Compose(); }, 1.5);
}

void BM_FullRepaintPresented(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    Scene scene(items);
    Peer peer(items);
    RKBench::Compare(
        state, [&] { scene.Repaint(); },
        [&] {
            peer.Compose();
            peer.Present();
        },
        1.0);
}

void BM_PageSwitchPresented(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    Scene scene(items);
    Peer peer(items);
    RKBench::Compare(
        state, [&] { scene.Switch(); },
        [&] {
            peer.Compose();
            peer.Present();
        },
        1.5);
}

// Keeps each run's time and ratio by "function/args" for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    // Counters as name=value, as the default reporter prints them; colour on a terminal only.
    Summary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            times[name] = r.GetAdjustedRealTime();
            auto it = r.counters.find("ratio");
            if (it != r.counters.end())
                ratios[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Get(const std::map<std::string, double>& m, const std::string& name) const
    {
        auto it = m.find(name);
        return it == m.end() ? NAN : it->second;
    }
    std::map<std::string, double> times, ratios;
};

} // namespace

BENCHMARK(BM_FullRepaint)->ArgsProduct({{10, 100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSwitch)->ArgsProduct({{10, 100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintPresented)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSwitchPresented)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\n%-25s %8s %8s %8s %12s   %s\n", "ours / pixman", "10", "100", "1000", "time 1000/10",
                "presented 10 100 1000");
    for (const char* what : {"FullRepaint", "PageSwitch"})
        for (int translucent = 0; translucent < 2; ++translucent) {
            auto name = [&](const char* suffix, int n) {
                return std::string("BM_") + what + suffix + "/" + std::to_string(n) + "/" + std::to_string(translucent);
            };
            std::printf("%-12s %-12s", what, translucent ? "translucent" : "solid");
            for (int n : {10, 100, 1000})
                std::printf(" %8.2f", summary.Get(summary.ratios, name("", n)));
            std::printf(" %12.1f", summary.Get(summary.times, name("", 1000)) / summary.Get(summary.times, name("", 10)));
            for (int n : {10, 100, 1000})
                std::printf(" %6.2f", summary.Get(summary.ratios, name("Presented", n)));
            std::printf("\n");
        }
    std::printf("(ours / pixman at 10, 100 and 1000 backgrounds: full repaint at most 1, page switch at most 1.5;\n"
                " time 1000/10 at most 100 for linear growth; presented: ours / pixman followed by the two\n"
                " copies of its buffer that our presenting makes, for comparison only)\n");
    benchmark::Shutdown();
    return 0;
}
