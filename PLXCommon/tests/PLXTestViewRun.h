#pragma once
// The fixture of runs that drive a page through a real run view: the
// graphics libraries and the look classes registered, a headless view window
// of its own in the player's view list, and the page it shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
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

    // Shown as navigation shows it, over the page's own look, and run 1 ms.
    void ShowPageWithLook()
    {
        host->ShowPage(&page);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
        session->ShowPageObjects(true);
        host->Run(1);
    }
    // Scripted input from now, then the loop for `ms`.
    void PlayInput(const std::string& lines, uint32_t ms = 100)
    {
        ASSERT_TRUE(host->Input(lines)) << host->GetError();
        host->Run(ms);
    }
    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestPage page{1};
    std::unique_ptr<RKTestViewHost> host;
};
