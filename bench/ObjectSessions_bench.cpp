// Object graphics sessions at 1024 x 768, 32 bits, headless: attaching and
// first painting 10, 100 and 1000 objects (solid or half-transparent
// backgrounds, an over look each) and one look switch with its present,
// each beside pixman compositing the same rectangles; and reading 1,000,
// 10,000 and 100,000 looks and transitions infos from a writer-made
// container beside pread of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchPageHost.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

constexpr int32_t kW = RKBench::kPageWidth, kH = RKBench::kPageHeight;

struct Item {
    RKRect rect;
    uint32_t colour;
    int16_t transparency;
};

std::vector<Item> Items(int32_t n, bool translucent)
{
    return RKBench::PageItems<Item>(n, translucent, [translucent](const RKRect& rect, uint32_t colour) {
        return Item{rect, colour, int16_t(translucent ? 50 : 0)};
    });
}

class Owner : public PLXObjectGraphicsOwner {
public:
    explicit Owner(const RKRect& r) : rect(float(r.left), float(r.top), float(r.right), float(r.bottom)) {}
    void GetGraphicsRect(RKFloatRect& r, RKFloatPoint& c) override
    {
        r = rect;
        c.Set((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    int32_t GetGraphicsObjectType() override { return 1; }
    RKFloatRect rect;
};

// The window, its page display and n objects with a normal and an over look.
class Scene {
public:
    explicit Scene(const std::vector<Item>& items) : m_host("ObjectSessionsBench"), m_items(items)
    {
        m_page->ShowPageObjects(true);
        for (const Item& it : items) {
            m_owners.push_back(std::make_unique<Owner>(it.rect));
            auto normal = std::make_unique<PLXGraphicalAppearance>(1, 0);
            auto* b = new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, it.colour, 0, 0);
            b->transparency = it.transparency;
            normal->AddElement(b);
            auto over = std::make_unique<PLXGraphicalAppearance>(2, 1);
            over->AddElement(new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, ~it.colour & 0xFFFFFF, 0, 0));
            m_looks.push_back(std::move(normal));
            m_looks.push_back(std::move(over));
        }
        m_page->Update(false);
    }
    ~Scene() { Detach(); }
    void Attach()
    {
        for (size_t i = 0; i < m_owners.size(); ++i) {
            RKInterfacePtr<PLXObjectGraphicsSession> s;
            s.Attach(new PLXObjectGraphicsSession(m_owners[i].get(), m_page.Get(), nullptr));
            s->ApplyAppearanceElements(m_looks[2 * i].get());
            s->ApplyAppearanceElements(m_looks[2 * i + 1].get());
            s->Attach();
            s->SelectSet(1);
            m_sessions.push_back(s);
        }
        m_page->Update(false);
    }
    void Detach()
    {
        for (auto& s : m_sessions)
            s->Detach();
        m_sessions.clear();
    }
    void AttachPaintDetach()
    {
        Attach();
        Detach();
    }
    void Switch(size_t which)
    {
        m_over = !m_over;
        m_sessions[which]->SelectSet(m_over ? 2 : 1);
        m_page->Update(false);
    }

private:
    RKBench::PageHost m_host;
    RKInterfacePtr<PLXPageGraphicsSession>& m_page = m_host.page;
    std::vector<Item> m_items;
    std::vector<std::unique_ptr<Owner>> m_owners;
    std::vector<std::unique_ptr<PLXGraphicalAppearance>> m_looks;
    std::vector<RKInterfacePtr<PLXObjectGraphicsSession>> m_sessions;
    bool m_over = false;
};

// pixman: the page colour, then the rectangles over it (within a clip).
class Peer {
public:
    explicit Peer(const std::vector<Item>& items) : m_items(items), m_pixels(size_t(kW * kH))
    {
        m_image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, m_pixels.data(), kW * 4);
        for (const Item& it : items) {
            const uint32_t alpha = uint32_t((100 - it.transparency) * 255 / 100);
            auto premul = [&](uint32_t c) { return uint16_t((c & 255) * 257 * alpha / 255); };
            pixman_color_t c = {premul(it.colour), premul(it.colour >> 8), premul(it.colour >> 16),
                                uint16_t(alpha * 257)};
            m_fills.push_back(pixman_image_create_solid_fill(&c));
        }
    }
    ~Peer()
    {
        for (auto* f : m_fills)
            pixman_image_unref(f);
        pixman_image_unref(m_image);
    }
    // Only within the area: the part of a look switch that shows.
    void Compose(const RKGfxRegion& area)
    {
        int32_t count = 0;
        const RKRect* rects = area.GetRects(&count);
        std::vector<pixman_box32_t> boxes;
        for (int32_t i = 0; i < count; ++i)
            boxes.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
        pixman_region32_t region;
        pixman_region32_init_rects(&region, boxes.data(), count);
        pixman_image_set_clip_region32(m_image, &region);
        Compose(area.GetBounds());
        pixman_image_set_clip_region32(m_image, nullptr);
        pixman_region32_fini(&region);
    }
    void Compose(const RKRect& clip)
    {
        pixman_color_t base = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        pixman_box32_t all = {clip.left, clip.top, clip.right, clip.bottom};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, m_image, &base, 1, &all);
        for (size_t i = 0; i < m_items.size(); ++i) {
            RKRect r;
            if (!r.Intersect(m_items[i].rect, clip))
                continue;
            pixman_image_composite32(PIXMAN_OP_OVER, m_fills[i], nullptr, m_image, 0, 0, 0, 0, r.left, r.top, r.Width(),
                                     r.Height());
        }
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    std::vector<Item> m_items;
    std::vector<uint32_t> m_pixels;
    pixman_image_t* m_image = nullptr;
    std::vector<pixman_image_t*> m_fills;
};

void BM_AttachAndFirstPaint(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    Scene scene(items);
    Peer peer(items);
    RKBench::Compare(state, [&] { scene.AttachPaintDetach(); }, [&] { peer.Compose(RKRect(0, 0, kW, kH)); }, 2.0);
}

// What of item i shows: its rectangle less every opaque item above it.
RKGfxRegion Showing(const std::vector<Item>& items, size_t i)
{
    RKGfxRegion area(items[i].rect);
    for (size_t j = i + 1; j < items.size() && !area.IsEmpty(); ++j)
        if (items[j].transparency == 0)
            area.SubtractRect(items[j].rect);
    return area;
}

// The lowest object with a part showing switches its look (among 1000
// opaque ones the first is wholly covered and its switch changes nothing on
// the page); both sides draw only what shows of it.
void BM_LookSwitch(benchmark::State& state)
{
    auto items = Items(int32_t(state.range(0)), state.range(1) != 0);
    size_t which = 0;
    while (which + 1 < items.size() && Showing(items, which).IsEmpty())
        ++which;
    const RKGfxRegion showing = Showing(items, which);
    Scene scene(items);
    scene.Attach();
    Peer peer(items);
    RKBench::Compare(state, [&] { scene.Switch(which); }, [&] { peer.Compose(showing); }, 1.5);
    state.counters["switched"] = benchmark::Counter(double(which));
    state.counters["shown_px"] = benchmark::Counter(double(RKGfxRegion::Area(showing.GetBounds())));
}

// A container of n looks and n transitions infos, written once per size.
std::string Container(int64_t n)
{
    // Removed with everything in it when the run ends.
    static const RKTestTempDir folder;
    const std::string& dir = folder.Path();
    std::string desc = dir + "/c" + std::to_string(n) + ".desc", out = dir + "/c" + std::to_string(n) + ".plx";
    if (access(out.c_str(), R_OK) == 0)
        return out;
    FILE* f = std::fopen(desc.c_str(), "w");
    std::fprintf(f, "container plain version 0x05000050\nfolder 1\n  repeat %lld\n"
                    "    appearance id 1 parent 0\n      background type 1 colours 0x336699 0\n"
                    "      border style 2 width 3\n      shadow\n"
                    "    transitions\n      transition 0 duration 500\n        revealblock alphastart 5\n"
                    "        gridblock\n",
                 static_cast<long long>(n));
    std::fclose(f);
    std::string cmd = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 -m plxwrite " + desc + " -o " + out;
    if (std::system(cmd.c_str()) != 0)
        return "";
    return out;
}

void BM_ReadLooksAndTransitions(benchmark::State& state)
{
    PLXAppearanceClasses::Register();
    RKTestApp app;
    const int64_t n = state.range(0);
    const std::string path = Container(n);
    if (path.empty()) {
        state.SkipWithError("the writer failed");
        return;
    }
    std::vector<uint8_t> buffer(64 * 1024);
    auto ours = [&] {
        RKInterfacePtr<IRKFile> file;
        file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
        c->Open(false, false);
        uint8_t key[4] = {1, 0, 0, 0};
        c->OpenFolder(key, 4, false, false, true);
        for (int64_t i = 0; i < n; ++i) {
            PLXGraphicalAppearance look;
            look.Read(*c.Get());
            PLXTransitionsInfo info;
            info.ReadTransitions(*c.Get());
            benchmark::DoNotOptimize(info.GetCount());
        }
        c->CloseFolder();
        c->Close();
    };
    auto theirs = [&] {
        int fd = open(path.c_str(), O_RDONLY);
        off_t at = 0;
        ssize_t got;
        while ((got = pread(fd, buffer.data(), buffer.size(), at)) > 0)
            at += got;
        close(fd);
        benchmark::DoNotOptimize(at);
    };
    RKBench::Compare(state, ours, theirs, 3.0);
}

} // namespace

BENCHMARK(BM_AttachAndFirstPaint)->ArgsProduct({{10, 100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookSwitch)->ArgsProduct({{10, 100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLooksAndTransitions)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
