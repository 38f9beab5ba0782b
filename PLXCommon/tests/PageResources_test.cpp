#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXPageResourceManager.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestCountingImage.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace PageResourcesTest {

using CountingImage = PLXTestCountingImage;

// The images made, by file name.
std::map<std::string, CountingImage*> g_images;

class FileKind : public PLXGfxImage {
public:
    explicit FileKind(const PLXImageKey& key) : m_name(key.identifier.GetName().GetText()) {}
    bool Load() override { return true; }
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override
    {
        auto* image = new CountingImage;
        g_images[m_name] = image;
        out.Attach(static_cast<IRKGfxImage*>(image));
    }
    void AttachDrawable(IRKGfxImage*) override {}
    void Reload() override {}

private:
    std::string m_name;
};

PLXGfxImage* MakeFileKind(const PLXImageKindArguments& a)
{
    return new FileKind(*a.key);
}

class ImagesPlayer : public PLXTestPlayer {
public:
    ImagesPlayer() { images.Attach(new PLXImageManager); }
    PLXImageManager* GetImageManager() override { return images.Get(); }
    RKInterfacePtr<PLXImageManager> images;
};

class PageResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        PLXAppearanceClasses::Register();
        previous = PLXImageManager::SetKindConstructor(PLXImageKind::External, &MakeFileKind);
        g_images.clear();
        player.SetRunViewManager(&views);
        host = std::make_unique<RKTestViewHost>(200, 150);
        ASSERT_TRUE(host->IsReady());
        views.views.push_back(&host->GetView());
        page.Props()->rect = RKRect(0, 0, 200, 150);
    }
    void TearDown() override
    {
        if (host && host->GetView().HasPageInstance())
            host->HidePage(&page);
        page.DeleteChildren();
        host.reset();
        player.SetRunViewManager(nullptr);
        PLXImageManager::SetKindConstructor(PLXImageKind::External, previous);
    }
    // Active objects whose preload lists name these files.
    void Load(const std::vector<std::vector<std::string>>& lists)
    {
        std::string lines;
        for (size_t i = 0; i < lists.size(); ++i) {
            lines += "  active 1/99/" + std::to_string(i + 1) + "\n    properties\n";
            lines += "      hotspot\n        graphical\n          rect 0 0 10 10\n        passthrough 0\n";
            for (const std::string& file : lists[i])
                lines += "      preload name \"" + file + "\" type 2\n";
        }
        PLXWrittenFolder folder(0x05000110, lines);
        for (size_t i = 0; i < lists.size(); ++i) {
            auto* o = new PLXTestActive(uint32_t(i + 1));
            page.AddChild(o, nullptr);
            try {
                o->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                ADD_FAILURE() << "object " << i + 1 << " did not read";
            }
        }
    }
    int Loads(const std::string& file) { return g_images.count(file) ? g_images[file]->loads : -1; }
    int Users(const std::string& file) { return g_images.count(file) ? g_images[file]->users : -1; }

    ImagesPlayer player;
    PLXTestRunViews views;
    PLXTestPage page{1};
    std::unique_ptr<RKTestViewHost> host;
    PLXImageKindConstructor previous = nullptr;
};

TEST_F(PageResources, ObjectsPreloadWhileShownAndTheHideUnloadsEachRequest)
{
    // The same image listed by two objects is asked for twice, and unloaded
    // twice when the page goes.
    Load({{"a.png", "b.png"}, {"a.png"}});
    host->ShowPage(&page);
    PLXPageResourceManager* resources = page.GetPageResourceManager();
    ASSERT_NE(resources, nullptr);
    EXPECT_NE(resources->GetGfxSession(), nullptr);
    ASSERT_EQ(resources->GetRequests().size(), 3u);
    for (const auto& r : resources->GetRequests())
        EXPECT_EQ(r->preloaded, 1);
    EXPECT_EQ(Loads("a.png"), 2);
    EXPECT_EQ(Users("a.png"), 2);
    EXPECT_EQ(Loads("b.png"), 1);

    host->HidePage(&page);
    EXPECT_EQ(page.GetPageResourceManager(), nullptr);
    EXPECT_EQ(Loads("a.png"), 0);
    EXPECT_EQ(Users("a.png"), 0);
    EXPECT_EQ(Loads("b.png"), 0);

    // Shown again, the page asks again.
    host->ShowPage(&page);
    EXPECT_EQ(Loads("a.png"), 2);
}

TEST_F(PageResources, WithoutAGraphicsSessionRequestsAreKeptButTheCacheIsNotAsked)
{
    Load({{"a.png"}});
    // A run view that shows nothing yet has no page graphics session.
    PLXTestView bare(7);
    page.OnShow(&bare);
    PLXPageResourceManager* resources = page.GetPageResourceManager();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->GetGfxSession(), nullptr);
    ASSERT_EQ(resources->GetRequests().size(), 1u);
    EXPECT_EQ(resources->GetRequests()[0]->preloaded, 0);
    EXPECT_FALSE(resources->PreloadResource(PLXResourceIdentifier(), 0, 0));
    EXPECT_EQ(player.images->GetCount(), 0);
    page.OnHide(&bare);
    EXPECT_EQ(page.GetPageResourceManager(), nullptr);
    EXPECT_EQ(player.images->GetCount(), 0);
}

TEST_F(PageResources, ARenderViewPreloadsNothingAndAPageWithoutListsHasAnEmptyManager)
{
    Load({{"a.png"}});
    PLXTestView render(8, PLXView::kRenderView);
    page.OnShow(&render);
    ASSERT_NE(page.GetPageResourceManager(), nullptr);
    EXPECT_TRUE(page.GetPageResourceManager()->GetRequests().empty());
    page.OnHide(&render);
    EXPECT_TRUE(g_images.empty());

    page.DeleteChildren();
    Load({{}});
    host->ShowPage(&page);
    ASSERT_NE(page.GetPageResourceManager(), nullptr);
    EXPECT_TRUE(page.GetPageResourceManager()->GetRequests().empty());
    host->HidePage(&page);
    EXPECT_EQ(page.GetPageResourceManager(), nullptr);
}

} // namespace PageResourcesTest
