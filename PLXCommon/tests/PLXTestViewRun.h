#pragma once
// The fixture of runs that drive a page through a real run view: the
// graphics libraries and the look classes registered, a headless view window
// of its own in the player's view list, and the page it shows.
#include <gtest/gtest.h>

#include <memory>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"
#include "testsupport/RKTestGraphicsLibraries.h"

class PLXTestViewRun : public ::testing::Test {
protected:
    static constexpr int32_t kW = 400, kH = 300;

    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        PLXAppearanceClasses::Register();
        player.SetRunViewManager(&views);
        host = std::make_unique<RKTestViewHost>(kW, kH);
        ASSERT_TRUE(host->IsReady());
        views.views.push_back(&host->GetView());
    }
    void TearDown() override
    {
        if (host && host->GetView().HasPageInstance())
            host->HidePage(&page);
        page.DeleteChildren();
        host.reset();
        player.SetRunViewManager(nullptr);
    }
    // The page fills the window, over a look of its own.
    void FillWindowWithPage()
    {
        page.Props()->rect = RKRect(0, 0, kW, kH);
        page.Props()->background = std::make_unique<PLXBackgroundAppearance>();
    }

    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestPage page{1};
    std::unique_ptr<RKTestViewHost> host;
};
