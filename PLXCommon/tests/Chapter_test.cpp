#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "PLXCommon/Player/PLXPrototypeTable.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Script/PLXRandomOrder.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"

namespace ChapterTest {

using Props = PLXChapter::PLXChapterProperties;

class Chapter : public ::testing::Test {
protected:
    Props& P() { return *chapter.GetChapterProperties(); }
    PLXTestPlayer player;
    PLXChapter chapter{PLXObjectCode(0, 2, 1)};
};

TEST_F(Chapter, WindowSizeLimits)
{
    struct Case {
        uint32_t flags;
        int32_t minW, minH;
        RKRect max, min;
    } cases[] = {
        {0x1DE, 1024, 768, RKRect(0, 0, 800, 600), RKRect(0, 0, 800, 600)},
        {0x3FDE, 300, 200, RKRect(0, 0, 0x7fffffff, 0x7fffffff), RKRect(0, 0, 300, 200)},
        {0xFFDE, 300, 200, RKRect(0, 0, 0x7fffffff, 0x7fffffff), RKRect(0, 0, 0, 0)},
        {0x05DE, 300, 200, RKRect(0, 0, 1000, 600), RKRect(0, 0, 300, 600)},
    };
    for (const Case& c : cases) {
        P().flags = c.flags;
        P().pageWidth = 800;
        P().pageHeight = 600;
        P().maxWidth = 1000;
        P().maxHeight = 700;
        P().minWidth = c.minW;
        P().minHeight = c.minH;
        RKRect max, min;
        chapter.GetMaximumWindowSize(max);
        chapter.GetMinimumWindowSize(min);
        EXPECT_EQ(max, c.max) << std::hex << c.flags;
        EXPECT_EQ(min, c.min) << std::hex << c.flags;
    }
    P().flags = 0x800;
    EXPECT_TRUE(chapter.IsResizable());
    P().flags = 0x200;
    EXPECT_TRUE(chapter.ScalesToWindow());
    EXPECT_FALSE(chapter.IsResizable());
}

TEST_F(Chapter, WindowStyleAndTitle)
{
    struct Case {
        uint32_t flags;
        uint32_t style, exStyle;
    } cases[] = {
        {0x0, 0x80000000u, 0},
        {0x1DE, 0x80000000u | 0xC00000u | 0x80000u | 0x20000u | 0x10000u | 0x40000u, 0},
        {0x5E, 0x80000000u | 0xC00000u | 0x80000u | 0x20000u | 0x10000u | 0x800000u, 0},
        {0x20, 0x80000000u, 0x8},
        {0x601DE, (0x80000000u | 0xC00000u | 0x80000u | 0x20000u | 0x10000u | 0x40000u) & 0xFF32FFFFu, 0x80000},
    };
    for (const Case& c : cases) {
        P().flags = c.flags;
        uint32_t style = 0, ex = 0;
        chapter.GetWindowStyle(style, ex);
        EXPECT_EQ(style, c.style) << std::hex << c.flags;
        EXPECT_EQ(ex, c.exStyle) << std::hex << c.flags;
    }
    P().title = "Notes";
    RKString title;
    bool has = true;
    P().flags = 0;
    chapter.GetWindowTitle(title, has);
    EXPECT_FALSE(has);
    EXPECT_TRUE(title.IsEmpty());
    P().flags = 0x2;
    chapter.GetWindowTitle(title, has);
    EXPECT_TRUE(has);
    EXPECT_STREQ(title.GetText(), "Notes");
    P().displayMode = 1;
    P().paneIndex = 3;
    int16_t pane = 0;
    EXPECT_EQ(chapter.GetDisplayTarget(pane), 1);
    EXPECT_EQ(pane, 3);
}

TEST_F(Chapter, WindowRectangleOnItsMonitor)
{
    P().flags = 0x1C2; // caption, sizing frame, client = page
    P().pageWidth = 400;
    P().pageHeight = 300;
    EXPECT_FALSE(chapter.GetWindowRect(*std::make_unique<RKRect>()));
    P().displayMode = PLXChapter::kOwnWindow;
    const RKRect screen = PLXChapter::GetMonitorRect(-1);
    const int32_t outerW = 400 + 2 * RKSysGetSystemMetrics(RK_SM_CXFRAME);
    const int32_t outerH = 300 + RKSysGetSystemMetrics(RK_SM_CYCAPTION) + 2 * RKSysGetSystemMetrics(RK_SM_CYFRAME);
    RKRect r;
    ASSERT_TRUE(chapter.GetWindowRect(r));
    EXPECT_EQ(r.right - r.left, outerW);
    EXPECT_EQ(r.bottom - r.top, outerH);
    EXPECT_EQ(r.left, screen.left + int32_t((screen.right - screen.left - outerW) / 100.0 * 50));
    EXPECT_EQ(r.top, screen.top + int32_t((screen.bottom - screen.top - outerH) / 100.0 * 50));
    // Exact (0, 0) and percent (0, 0) both put it in the top-left corner.
    chapter.SetInitialPositionExact(0, 0);
    ASSERT_TRUE(chapter.GetWindowRect(r));
    EXPECT_EQ(r.left, screen.left);
    EXPECT_EQ(r.top, screen.top);
    chapter.SetInitialPositionPercent(0, 0);
    ASSERT_TRUE(chapter.GetWindowRect(r));
    EXPECT_EQ(r.left, screen.left);
    EXPECT_EQ(r.top, screen.top);
    chapter.SetInitialPositionExact(30, 40);
    ASSERT_TRUE(chapter.GetWindowRect(r));
    EXPECT_EQ(r.left, screen.left + 30);
    EXPECT_EQ(r.top, screen.top + 40);
    chapter.Reset();
    EXPECT_EQ(chapter.GetInitialX(), -1);
}

TEST_F(Chapter, ScriptMethodsThroughTheEngine)
{
    auto* scope = new PLXScriptGlobalObject;
    scope->Initialise();
    scope->DefineVariable("ch", RKScriptValue(&chapter));
    auto run = [&](const char* text) {
        PLXScriptParser parser("Test");
        RKString report;
        ASSERT_TRUE(parser.Parse(text, report)) << report.GetText();
        PLXScriptSession session(&parser, scope, nullptr, 0);
        for (int i = 0; i < 10 && !session.Execute(); ++i) {
        }
    };
    struct Case {
        const char* script;
        int32_t x, y;
    } cases[] = {
        {"ch.SetInitialPositionPercent(150, -5);", -1, -1},
        {"ch.SetInitialPositionPercent(150, 5);", 100, 5},
        {"ch.SetInitialPositionPercent(7);", 100, 5}, // too few arguments: unchanged
        {"ch.SetInitialPositionExact(3, 4);", 203, 204},
        {"ch.SetInitialPositionExact(-3, 4);", -1, -1},
    };
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_EQ(chapter.GetInitialX(), c.x) << c.script;
        EXPECT_EQ(chapter.GetInitialY(), c.y) << c.script;
    }
    // The chapter prototype is made once and shared.
    EXPECT_EQ(chapter.GetPrototype(), PLXChapter(PLXObjectCode(0, 2, 2)).GetPrototype());
    scope->ClearProperties();
    delete scope;
}

TEST_F(Chapter, RandomPagesLeaveOutExcludedAndMasterPages)
{
    PLXRecursiveObjectContainer* page = nullptr;
    EXPECT_FALSE(chapter.StartRandomOrder(PLXObjectCode(0, 4, 1), page));
    EXPECT_EQ(chapter.GetRandomOrder(), nullptr);

    std::vector<PLXTestPage*> pages;
    for (int32_t i = 1; i <= 5; ++i) {
        pages.push_back(new PLXTestPage(i));
        chapter.AddChild(pages.back(), nullptr);
    }
    pages[1]->Props()->pageFlags = 0x08; // never random
    pages[3]->Props()->masterPage = true;
    std::set<int32_t> seen;
    PLXObjectCode current = PLXObjectCode(0, 4, 1);
    for (int32_t i = 0; i < 60; ++i) {
        ASSERT_TRUE(i == 0 ? chapter.StartRandomOrder(current, page) : chapter.GetNextRandomPage(current, page));
        EXPECT_NE(page->GetObjectCode(), current);
        seen.insert(int32_t(page->GetObjectCode().uniqueNumber));
        current = page->GetObjectCode();
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 3, 5}));
    EXPECT_EQ(chapter.GetRandomOrder()->GetCount(), 3);

    // A single eligible page is answered even when it is the current one.
    pages[2]->Props()->pageFlags = 0x08;
    pages[4]->Props()->pageFlags = 0x08;
    ASSERT_TRUE(chapter.StartRandomOrder(PLXObjectCode(0, 4, 1), page));
    EXPECT_EQ(page, pages[0]);
    ASSERT_TRUE(chapter.GetNextRandomPage(PLXObjectCode(0, 4, 1), page));
    EXPECT_EQ(page, pages[0]);
}

TEST(PrototypeTable, MadeByTheFirstAskerAndShared)
{
    PLXTestPlayer player;
    PLXChapter a(PLXObjectCode(0, 2, 1)), b(PLXObjectCode(0, 2, 2));
    PLXPrototypeTable table;
    EXPECT_FALSE(table.HasEntry(2));
    RKScriptObject* first = table.GetPrototype(2, &a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.GetPrototype(2, &b), first);
    EXPECT_EQ(table.GetPrototype(27, &a), nullptr); // the database entry is not a prototype
    EXPECT_EQ(table.GetPrototype(-1, &a), nullptr);
    struct None : PLXScriptEventHandler {
        RKScriptObject* GetScriptObject() override { return nullptr; }
        PLXScriptGlobalObject* GetScope() override { return nullptr; }
    } none;
    EXPECT_EQ(table.GetPrototype(3, &none), nullptr);
    EXPECT_FALSE(table.HasEntry(3));
    PLXPrototypeTable empty; // destroyed without entries
}

} // namespace ChapterTest
