// Writer-made pages: the index record and its gates, loading the content
// folder on the first load reference, idle eviction, download totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXPageCannotLoadException.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

#include "PLXCommon/tests/PLXTestWrittenPages.h"

using namespace PLXTestWrittenPages;

namespace {

TEST(PlayerPage, IndexRecordFieldsAndTheVariablesGate)
{
    for (uint32_t version : {0x0500001Du, 0x0500001Eu}) {
        Written w(Head(version) + R"(publication
  chapter 0/2/1
    page 0/4/1 content 10 last 11 name "Intro" master 1 mastercode 0/4/7
      variables
        var "score" 5
      index
        object 1/3/5 "Button 1"
        object 1/3/6 "Title 1"
      input 0x200 1 2 100 0
      input 0x201 3 4 150 2
      question 1/15/9
      properties
        rect 0 0 640 480
        name "Intro"
)");
        bool ok = false;
        auto pages = w.ReadPages({1}, ok);
        ASSERT_TRUE(ok) << std::hex << version;
        PLXPlayerPage& p = *pages[0];
        EXPECT_EQ(p.GetContentFolder(), 10u);
        EXPECT_EQ(p.GetFilePart(), 0);
        EXPECT_EQ(p.GetLastFolder(), 11u);
        EXPECT_STREQ(p.GetName().GetText(), "Intro");
        EXPECT_TRUE(p.IsMasterPage());
        EXPECT_EQ(p.GetMasterPageCode(), PLXObjectCode(0, 4, 7));
        auto* props = dynamic_cast<PLXPageProperties*>(p.PLXRecursiveObjectContainer::GetProperties());
        ASSERT_NE(props, nullptr);
        const bool hasVariables = props->variables && !props->variables->GetEntries().empty();
        EXPECT_EQ(hasVariables, version >= 0x0500001Eu);
        // Codes and names are known before loading; the objects are not.
        const PLXPageObjectIndex::Entry* e = p.GetObjectIndex().Lookup(PLXObjectCode(1, 3, 6));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name.GetText(), "Title 1");
        EXPECT_EQ(e->object, nullptr);
        ASSERT_EQ(p.GetRecordedInput().size(), 2u);
        EXPECT_EQ(p.GetRecordedInput().front().delay, 100u);
        EXPECT_EQ(p.GetRecordedInput().back().visit, 2);
        ASSERT_EQ(p.HasQuestionFrames(), 1);
        PLXCBTOwnerOptions options;
        intptr_t position = 1;
        EXPECT_EQ(p.GetNextQuestionFrame(options, position), PLXObjectCode(1, 15, 9));
        EXPECT_EQ(position, 0);
    }
}

// A page's scope enters the script object table when a script first names
// it, and leaves it with the page: a value naming it then finds nothing.
TEST(PlayerPage, ItsScopeIsNamedByAHandleFromFirstUseUntilThePageEnds)
{
    struct ScopeApp : PageApp {
        RKScriptStandardObjects* GetStandardObjectSet() override { return standard; }
        RKScriptStandardObjects* standard = nullptr;
    } app;
    RKScriptStandardObjects standard;
    app.standard = &standard;
    standard.CreateObjects();
    standard.InitialiseAll();
    RKScriptObjectTable* table = standard.GetObjectTable();
    ASSERT_NE(table, nullptr);
    const int32_t before = table->GetCount();
    auto* page = new PLXPlayerPage(PLXObjectCode(0, 4, 1));
    EXPECT_EQ(table->GetCount(), before);
    RKScriptHandle handle = 0;
    {
        RKScriptValue value;
        value.SetObject(page->GetScriptObject());
        handle = value.GetHandle();
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(table->FromHandle(handle), page->GetScriptObject());
        EXPECT_EQ(page->GetScriptObject()->GetHandle(), handle);
    }
    delete page;
    EXPECT_EQ(table->FromHandle(handle), nullptr);
    EXPECT_EQ(table->GetCount(), before);
    standard.Release();
    app.standard = nullptr;
}

TEST(PlayerPage, LoadsOnFirstReferenceAndTheIdleManagerEvictsTheEarliest)
{
    PageApp app;
    Written w(Head(0x05000110) + R"(publication
  chapter 0/2/1
    page 0/4/1 content 10 name "A"
      properties
        rect 0 0 640 480
        colour 0x00445566
    page 0/4/2 content 11 name "B"
      properties
        rect 0 0 320 200
    page 0/4/3 content 12 name "C"
      properties
        rect 0 0 100 100
)");
    app.SetCompiledFile(w.pool.get());
    bool ok = false;
    auto pages = w.ReadPages({1, 2, 3}, ok);
    ASSERT_TRUE(ok);
    PLXPlayerPage& a = *pages[0];
    PLXPlayerPage& b = *pages[1];
    PLXPlayerPage& c = *pages[2];
    EXPECT_FALSE(a.ArePropertiesRead());
    // Shown, left and shown again: loaded once, references 1, 0, 1.
    a.AddLoadReference();
    EXPECT_EQ(a.GetLoadReferences(), 1);
    EXPECT_TRUE(a.ArePropertiesRead());
    EXPECT_EQ(a.GetPageRect(), RKRect(0, 0, 640, 480));
    EXPECT_EQ(a.GetBackgroundColour(), 0x00445566u);
    a.ReleaseLoadReference();
    EXPECT_EQ(a.GetLoadReferences(), 0);
    a.AddLoadReference();
    EXPECT_EQ(a.GetLoadReferences(), 1);
    EXPECT_EQ(app.manager.GetLoadedCount(), 1);
    a.ReleaseLoadReference();
    // One page loaded: nothing is evicted.
    EXPECT_FALSE(app.manager.EvictIdlePage());
    // Asking for the properties loads the page, which stays listed.
    EXPECT_EQ(b.GetPageRect(), RKRect(0, 0, 320, 200));
    EXPECT_TRUE(app.manager.IsLoaded(&b));
    c.AddLoadReference(); // referenced: never evicted
    EXPECT_EQ(app.manager.GetLoadedCount(), 3);
    EXPECT_TRUE(app.manager.EvictIdlePage());
    EXPECT_FALSE(app.manager.IsLoaded(&a)); // the earliest
    EXPECT_FALSE(a.AreChildrenLoaded());
    EXPECT_TRUE(a.ArePropertiesRead()); // properties survive an unload
    EXPECT_TRUE(app.manager.EvictIdlePage());
    EXPECT_FALSE(app.manager.IsLoaded(&b));
    EXPECT_FALSE(app.manager.EvictIdlePage()); // only the referenced page is left
    c.ReleaseLoadReference();
    // A destroyed page is forgotten.
    pages[2].reset();
    EXPECT_EQ(app.manager.GetLoadedCount(), 0);
}

TEST(PlayerPage, MissingContentCannotLoadAndDownloadTotals)
{
    PageApp app;
    Written w(Head(0x05000110) + R"(part 3
publication
  chapter 0/2/1
    page 0/4/1 content 10 name "A"
      properties
        rect 0 0 64 48
    page 0/4/2 content 11 name "B"
      properties
        rect 0 0 64 48
    page 0/4/3 content 40 part 3 name "Elsewhere"
)");
    // The part the third page lies in is gone.
    std::string part = w.path.substr(0, w.path.size() - 4) + "_00000003.plx";
    EXPECT_EQ(std::remove(part.c_str()), 0) << part;
    app.SetCompiledFile(w.pool.get());
    bool ok = false;
    auto pages = w.ReadPages({1, 2, 3}, ok);
    ASSERT_TRUE(ok);
    // Each page's data ends where the next present folder starts.
    EXPECT_GT(pages[0]->GetDownloadTotal(), 0u);
    EXPECT_GT(pages[1]->GetDownloadTotal(), pages[0]->GetDownloadTotal());
    bool done = false;
    EXPECT_EQ(pages[0]->GetDownloadPosition(done), -1); // a local file is not downloading
    EXPECT_TRUE(done);
    EXPECT_TRUE(pages[0]->IsContentAvailable());
    // Part 3 does not exist.
    PLXPlayerPage& lost = *pages[2];
    EXPECT_FALSE(lost.IsContentAvailable());
    EXPECT_FALSE(lost.IsDownloaded());
    EXPECT_EQ(lost.GetDownloadTotal(), 0u);
    done = false;
    EXPECT_EQ(lost.GetDownloadPosition(done), 0);
    EXPECT_TRUE(done) << "a wait for it would never end";
    bool threw = false;
    try {
        lost.AddLoadReference();
    } catch (PLXPageCannotLoadException* e) {
        threw = true;
        delete e;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(lost.GetLoadReferences(), 0); // the next reference tries again
}

} // namespace

#include "PLXCommon/Objects/PLXGraphicalObject.h"

namespace {

class Shape : public PLXGraphicalObject {
public:
    Shape(int32_t unique, const RKRect& design) : PLXGraphicalObject(PLXObjectCode(1, 2, unique))
    {
        GetPropertySets().CreateDefaultSet();
        DesignRect() = design;
    }
    Shape(const Shape& other) : PLXGraphicalObject(other) {}
    PLXObjectProperties* CreateProperties() override { return new PLXGraphicalObjectProperties; }
    PLXObject* Clone() const override { return new Shape(*this); }
    PLXScriptGlobalObject* GetScope() override { return nullptr; }
};

TEST(PlayerPage, ResizeScalesInSixtyFourBits)
{
    struct Case {
        RKRect page;
        RKRect design;
        RKRect to;
        RKRect expect;
    };
    const Case cases[] = {
        {RKRect(0, 0, 800, 600), RKRect(100, 60, 300, 180), RKRect(10, 20, 410, 320), RKRect(60, 50, 160, 110)},
        // 50,000 x 90,000 does not fit in 32 bits.
        {RKRect(0, 0, 100000, 100000), RKRect(50000, 0, 60000, 10), RKRect(0, 0, 90000, 90000),
         RKRect(45000, 0, 54000, 9)},
        // Without a page size the objects keep their rectangles.
        {RKRect(0, 0, 0, 0), RKRect(1, 2, 3, 4), RKRect(0, 0, 50, 50), RKRect(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        PLXPlayerPage page(PLXObjectCode(0, 4, 1));
        dynamic_cast<PLXPageProperties*>(page.PLXRecursiveObjectContainer::GetProperties())->rect = c.page;
        auto* shape = new Shape(5, c.design);
        shape->SetRect(c.design, false);
        page.AddChild(shape, nullptr);
        page.ResizeTo(c.to);
        RKRect got;
        shape->GetRect(got);
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(page.GetRect(), c.to);
    }
}

} // namespace

namespace {

TEST(PlayerPage, ContentWithoutPropertySetsGetsDefaults)
{
    using namespace PLXTestBytes;
    // Folder 0 holds the content (a set count of 0) and the index record.
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W16(c, 0);
        c.CloseFolder();
        uint8_t key[8];
        PLXObjectCode(0, 4, 1).ToBytes(key);
        c.OpenFolder(key, 8, true, false, false);
        for (uint32_t v : {0u, 0u, 0u})
            W32(c, v);
        W8(c, 0);
        PLXObjectCode::Zero().Write(c);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    page.Read(box.File());
    box.File().CloseFolder();
    page.ReadContent(box.File());
    uint8_t top[4] = {0, 0, 0, 0};
    box.File().OpenFolder(top, 4, false, false, true);
    EXPECT_TRUE(page.ArePropertiesRead());
    ASSERT_NE(page.GetPageProperties(), nullptr);
    EXPECT_EQ(page.GetPageProperties()->backgroundColour, -1);
    EXPECT_EQ(page.GetPageRect(), RKRect(0, 0, -1, -1));
}

} // namespace
