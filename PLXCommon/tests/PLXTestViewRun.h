#pragma once
// The fixture of runs that drive a page through a real run view: the
// graphics libraries and the look classes registered, a headless view window
// of its own in the player's view list, the page it shows, and the script
// threads a test starts on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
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
        for (PLXScriptThread* t : threads)
            t->RKReferenceClass::Release();
        threads.clear();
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
    // A script thread started on the page, its first run done here (a text
    // that does not parse fails the test); released at the test's end.
    PLXScriptThread* StartScript(const char* text)
    {
        parsers.push_back(std::make_unique<PLXScriptParser>("Script"));
        RKString report;
        EXPECT_TRUE(parsers.back()->Parse(text, report)) << report.GetText();
        auto* thread = new PLXScriptThread(parsers.back().get(), &page, nullptr);
        threads.push_back(thread);
        thread->Execute();
        return thread;
    }
    // A page variable as the script engine writes it, "<none>" without one.
    std::string PageVariable(const char* name)
    {
        RKScriptValue* v = page.FindVariable(name);
        if (!v)
            return "<none>";
        RKString text;
        v->ToString(text);
        return text.GetText();
    }

    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestPage page{1};
    std::unique_ptr<RKTestViewHost> host;
    std::vector<std::unique_ptr<PLXScriptParser>> parsers;
    std::vector<PLXScriptThread*> threads;
};
