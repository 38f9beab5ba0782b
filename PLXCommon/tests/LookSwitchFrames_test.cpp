// A button's look replacing another on a shown page, frame against frame:
// the picture left by the switch (only what the switch marked redrawn)
// against the same state shown afresh (everything drawn), every pixel.
// The looks differ in size (a shadow reaching outside), in opacity, and
// lie between a button below and one above.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXShadowElement.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/tests/PLXTestViewRun.h"

namespace LookSwitchFramesTest {

struct Look {
    int32_t id;
    uint32_t colour;
    int16_t transparency; // of the fill, 0 opaque
    int16_t shadow;       // its distance, 0 none
    int16_t face;         // a flat face's border width, 0 none
};

PLXGraphicalAppearance* MakeLook(const Look& l)
{
    auto* a = new PLXGraphicalAppearance(l.id, 0);
    auto* fill = new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, l.colour, 0, 0);
    fill->transparency = l.transparency;
    a->AddElement(fill);
    if (l.shadow) {
        auto* s = new PLXShadowElement;
        s->distance = l.shadow;
        s->colour = 0x00203040;
        a->AddElement(s);
    }
    if (l.face) {
        auto* f = new PLXButtonAppearanceElement;
        f->kind = 0;
        f->borderWidth = l.face;
        a->AddElement(f);
    }
    return a;
}

class LookSwitchFrames : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        FillWindowWithPage();
    }
    PLXPlayerButton* AddButton(uint32_t unique, const RKRect& r, const std::vector<Look>& looks)
    {
        auto* b = new PLXPlayerButton(PLXObjectCode(1, 2, unique));
        b->DesignRect() = r;
        for (const Look& l : looks)
            b->GetButtonProperties()->AddAppearance(MakeLook(l));
        page.AddChild(b, nullptr);
        return b;
    }
    std::vector<uint32_t> Frame()
    {
        std::vector<uint32_t> f;
        f.reserve(size_t(kW) * kH);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                f.push_back(host->GetPixel(x, y));
        return f;
    }
    // The first pixel where the switched frame and the fresh one differ.
    std::string FirstDifference(const std::vector<uint32_t>& switched, const std::vector<uint32_t>& fresh)
    {
        for (size_t i = 0; i < switched.size(); ++i)
            if (switched[i] != fresh[i])
                return "at " + std::to_string(i % size_t(kW)) + "," + std::to_string(i / size_t(kW)) +
                       ": switched " + std::to_string(switched[i]) + " fresh " + std::to_string(fresh[i]);
        return {};
    }
};

} // namespace LookSwitchFramesTest

using namespace LookSwitchFramesTest;

TEST_F(LookSwitchFrames, EachSwitchLeavesTheFrameAFreshShowingDraws)
{
    struct Scene {
        const char* name;
        std::vector<Look> looks; // normal 1, over 2, down 5, down over 6
        bool below, above;
    } scenes[] = {
        {"same size, opaque, alone",
         {{1, 0x0000C080, 0, 0, 0}, {2, 0x00C08000, 0, 0, 0}, {5, 0x004080C0, 0, 0, 4}, {6, 0x00C0C040, 0, 0, 4}},
         false, false},
        {"a shadow in some looks only",
         {{1, 0x0000C080, 0, 0, 0}, {2, 0x00C08000, 0, 9, 0}, {5, 0x004080C0, 0, 0, 3}, {6, 0x00C0C040, 0, 14, 3}},
         true, true},
        {"translucent looks between siblings",
         {{1, 0x0000C080, 40, 0, 0}, {2, 0x00C08000, 0, 6, 0}, {5, 0x004080C0, 70, 0, 4}, {6, 0x00C0C040, 20, 0, 4}},
         true, true},
        {"translucent over a sibling below only",
         {{1, 0x0000C080, 50, 12, 0}, {2, 0x00C08000, 50, 0, 0}, {5, 0x004080C0, 0, 0, 5}, {6, 0x00C0C040, 90, 5, 5}},
         true, false},
    };
    struct Step {
        const char* name;
        void (*act)(PLXPlayerButton*);
        int32_t look;
    } steps[] = {
        {"pointer in", [](PLXPlayerButton* p) { p->SetMouseState(PLXHotSpot::kOver); p->FireMouseEnterTrigger(0); }, 2},
        {"press", [](PLXPlayerButton* p) { p->Press(); }, 6},
        {"pointer out", [](PLXPlayerButton* p) { p->SetMouseState(PLXHotSpot::kOutside); p->FireMouseLeaveTrigger(0); }, 5},
        {"pointer in again", [](PLXPlayerButton* p) { p->SetMouseState(PLXHotSpot::kOver); p->FireMouseEnterTrigger(0); }, 6},
        {"release", [](PLXPlayerButton* p) { p->ReleaseButton(); }, 2},
        {"pointer out again", [](PLXPlayerButton* p) { p->SetMouseState(PLXHotSpot::kOutside); p->FireMouseLeaveTrigger(0); }, 1},
    };
    constexpr size_t kSteps = std::size(steps);
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        auto build = [&] {
            if (scene.below)
                AddButton(10, RKRect(60, 60, 180, 130), {{1, 0x00FF0000, 0, 0, 0}});
            PLXPlayerButton* b = AddButton(11, RKRect(100, 90, 240, 170), scene.looks);
            if (scene.above)
                AddButton(12, RKRect(200, 150, 300, 220), {{1, 0x000000FF, 30, 0, 0}});
            return b;
        };
        // Each switch on the shown page, only what it marks redrawn.
        PLXPlayerButton* b = build();
        ShowPageWithLook();
        std::vector<std::vector<uint32_t>> switched;
        for (const Step& step : steps) {
            step.act(b);
            host->Run(1);
            ASSERT_EQ(b->GetCurrentAppearance(), step.look) << step.name;
            switched.push_back(Frame());
        }
        // The same steps taken by fresh objects before they are first
        // shown: that frame draws every layer.
        for (size_t k = 0; k < kSteps; ++k) {
            SCOPED_TRACE(steps[k].name);
            host->HidePage(&page);
            page.DeleteChildren();
            b = build();
            host->ShowPage(&page);
            for (size_t i = 0; i <= k; ++i)
                steps[i].act(b);
            RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
            ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
            session->ShowPageObjects(true);
            host->Run(1);
            ASSERT_EQ(b->GetCurrentAppearance(), steps[k].look);
            EXPECT_EQ(FirstDifference(switched[k], Frame()), "");
        }
        host->HidePage(&page);
        page.DeleteChildren();
    }
}
