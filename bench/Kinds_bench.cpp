// The interactive kinds beside plain peers:
//  - an arrow step of a frame of 10, 100 and 1,000 children (the step, the
//    children re-placed, the thumb moved) beside pixman compositing as many
//    child rectangles into the frame's area (goal: at most 1.5 times pixman,
//    and linear in the children);
//  - a radio button's Press among 10, 100 and 1,000 buttons of its group
//    (goal: linear);
//  - a push button pressed and let go on a run view's page, each with its
//    present: look 6 with its face moving the picture by the offset, then
//    look 1, beside pixman compositing the two looks and copying the
//    button's area to the screen each time (goal: at most 1.5).
// The objects here draw into the test sessions; what presenting adds is
// the page display's own, measured in its benchmarks.
// Prints the usual table, then the ratios (medians of the repetitions).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchActiveScene.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchSummaryReporter.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerScrollbar.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestViewHost.h"

namespace KindsBench {

using Scene = RKBench::ActiveScene;
constexpr int32_t kFrameW = 400, kFrameH = 300;

void BM_ArrowStep(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    auto* frame = new PLXPlayerFrame(PLXObjectCode(1, 1, 1));
    frame->DesignRect() = RKRect(0, 0, kFrameW, kFrameH);
    s.instance->AddChild(frame, nullptr);
    // Children in rows of ten, the content ten frames tall.
    for (int i = 0; i < n; ++i) {
        auto* c = new PLXTestActive(uint32_t(100 + i));
        const int32_t x = (i % 10) * 38, y = (i / 10) * (kFrameH * 10 / std::max(1, n / 10));
        c->DesignRect() = RKRect(x, y, x + 36, y + 20);
        frame->AddChild(c, nullptr);
    }
    auto* bar = new PLXPlayerScrollbar(PLXObjectCode(1, 16, 2));
    bar->DesignRect() = RKRect(kFrameW - 16, 0, kFrameW, kFrameH);
    auto* thumb = new PLXTestActive(uint32_t(3));
    thumb->DesignRect() = RKRect(0, 0, 16, 20);
    bar->AddChild(thumb, nullptr);
    bar->GetScrollbarProperties()->thumb = thumb->GetObjectCode();
    frame->AddChild(bar, nullptr);
    s.Show();

    pixman_image_t* area = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, 0);
    pixman_color_t grey{0x8000, 0x8000, 0x8000, 0xFFFF};
    pixman_image_t* fill = pixman_image_create_solid_fill(&grey);
    std::vector<RKRect> placed(size_t(n), RKRect(0, 0, 36, 20));
    int32_t step = 0;
    RKBench::CompareAlternating(
        state,
        [&] {
            // Forward to the end of a page, then back.
            frame->ScrollByStep(true, (step++ / 25) % 2 ? 601 : 604);
        },
        [&] {
            // The same rectangles, composited where they lie now.
            for (int i = 0; i < n; ++i) {
                const RKRect& r = placed[size_t(i)];
                pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, area, 0, 0, 0, 0, r.left + (i % 10) * 38,
                                         r.top + (i / 10) % kFrameH, r.right - r.left, r.bottom - r.top);
            }
        },
        1.5);
    pixman_image_unref(fill);
    pixman_image_unref(area);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RadioPress(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    std::vector<PLXPlayerButton*> buttons;
    for (int i = 0; i < n; ++i) {
        auto* b = new PLXPlayerButton(PLXObjectCode(1, 2, uint32_t(i + 1)));
        b->GetButtonProperties()->buttonKind = PLXButton::kRadio;
        b->DesignRect() = RKRect((i % 40) * 20, (i / 40) * 20, (i % 40) * 20 + 18, (i / 40) * 20 + 18);
        s.instance->AddChild(b, nullptr);
        buttons.push_back(b);
    }
    s.Show();
    int i = 0;
    for (auto _ : state) {
        // Each press releases the one before.
        buttons[size_t(i++ % n)]->Press();
    }
    state.SetItemsProcessed(state.iterations());
}

// A run view's page on the headless host holding one push button with a
// flat face in its down looks.
struct PressStage {
    static constexpr int32_t kW = 400, kH = 300;
    static inline const RKRect kButton{100, 100, 260, 160};

    PressStage()
    {
        RKTestRegisterGraphicsLibraries(player);
        PLXAppearanceClasses::Register();
        player.SetRunViewManager(&views);
        host = std::make_unique<RKTestViewHost>(kW, kH);
        views.views.push_back(&host->GetView());
        page.Props()->rect = RKRect(0, 0, kW, kH);
        page.Props()->background = std::make_unique<PLXBackgroundAppearance>();
        button = new PLXPlayerButton(PLXObjectCode(1, 2, 1));
        button->DesignRect() = kButton;
        PLXButton::PLXButtonProperties* p = button->GetButtonProperties();
        auto* up = new PLXGraphicalAppearance(1, 0);
        up->AddElement(new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0x00C08040, 0, 0));
        p->AddAppearance(up);
        auto* down = new PLXGraphicalAppearance(5, 0);
        down->AddElement(new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0x004080C0, 0, 0));
        auto* face = new PLXButtonAppearanceElement;
        face->kind = 0;
        face->borderWidth = 4;
        down->AddElement(face);
        p->AddAppearance(down);
        p->AddAppearance(new PLXGraphicalAppearance(6, 5));
        page.AddChild(button, nullptr);
        host->ShowPage(&page);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr);
        session->ShowPageObjects(true);
        host->Run(1);
        button->SetMouseState(PLXHotSpot::kOver);
    }
    ~PressStage()
    {
        if (host->GetView().HasPageInstance())
            host->HidePage(&page);
        page.DeleteChildren();
        host.reset();
        player.SetRunViewManager(nullptr);
    }
    PressStage(const PressStage&) = delete;
    PressStage& operator=(const PressStage&) = delete;

    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestPage page{1};
    std::unique_ptr<RKTestViewHost> host;
    PLXPlayerButton* button = nullptr;
};

void BM_ButtonPress(benchmark::State& state)
{
    PressStage s;
    if (!s.host->IsReady()) {
        state.SkipWithError("no run view");
        return;
    }
    const RKRect b = PressStage::kButton;
    pixman_image_t* pageImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, PressStage::kW, PressStage::kH, nullptr, 0);
    pixman_image_t* screen = pixman_image_create_bits(PIXMAN_x8r8g8b8, PressStage::kW, PressStage::kH, nullptr, 0);
    pixman_color_t upColour{0x4040, 0x8080, 0xC0C0, 0xFFFF}, downColour{0xC0C0, 0x8080, 0x4040, 0xFFFF};
    pixman_image_t* upFill = pixman_image_create_solid_fill(&upColour);
    pixman_image_t* downFill = pixman_image_create_solid_fill(&downColour);
    bool ok = true;
    RKBench::Compare(
        state,
        [&] {
            s.button->Press();
            s.host->Run(1);
            ok = ok && s.button->GetCurrentAppearance() == 6 && s.button->GetPressedOffset() == 3;
            s.button->ReleaseButton();
            s.host->Run(1);
        },
        [&] {
            for (pixman_image_t* fill : {downFill, upFill}) {
                pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, pageImage, 0, 0, 0, 0, b.left, b.top,
                                         b.right - b.left, b.bottom - b.top);
                pixman_image_composite32(PIXMAN_OP_SRC, pageImage, nullptr, screen, b.left, b.top, 0, 0, b.left,
                                         b.top, b.right - b.left, b.bottom - b.top);
            }
        },
        1.5);
    pixman_image_unref(upFill);
    pixman_image_unref(downFill);
    pixman_image_unref(screen);
    pixman_image_unref(pageImage);
    if (!ok)
        state.SkipWithError("the press did not show look 6 with its offset");
}

} // namespace KindsBench

int main(int argc, char** argv)
{
    using namespace KindsBench;
    benchmark::Initialize(&argc, argv);
    RKBenchRegisterRepeated("BM_ArrowStep", BM_ArrowStep, {10, 100, 1000}, true);
    RKBenchRegisterRepeated("BM_RadioPress", BM_RadioPress, {10, 100, 1000}, false);
    RKBenchRegisterRepeated("BM_ButtonPress", BM_ButtonPress, {}, true);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const std::string& name) { return reporter.Time(name); };
    std::printf("\narrow step over 10 / 100 / 1000 children: 1.00x / %.2fx / %.2fx (linear: 1x / 10x / 100x)\n",
                t("BM_ArrowStep/100") / t("BM_ArrowStep/10"), t("BM_ArrowStep/1000") / t("BM_ArrowStep/10"));
    std::printf("radio press among 10 / 100 / 1000 buttons: 1.00x / %.2fx / %.2fx (linear: 1x / 10x / 100x)\n",
                t("BM_RadioPress/100") / t("BM_RadioPress/10"), t("BM_RadioPress/1000") / t("BM_RadioPress/10"));
    std::printf("(the arrow step's and the button press's ratios to pixman are the \"ratio\" counters above;"
                " goal at most 1.5)\n");
    benchmark::Shutdown();
    return 0;
}
