#include <gtest/gtest.h>

#include "PLXCommon/Objects/PLXOptionalString.h"
#include "PLXCommon/Objects/PLXViewLayoutHolder.h"
#include "PLXTestSupport.h"

using namespace PLXTestBytes;

TEST(OptionalString, ComparesFlagAndTextAndReadsItsForms)
{
    EXPECT_EQ(PLXOptionalString("a"), PLXOptionalString("a"));
    PLXOptionalString withFlag(1);
    EXPECT_NE(PLXOptionalString("a"), withFlag);
    EXPECT_EQ(PLXOptionalString(), PLXOptionalString(1));
    EXPECT_NE(PLXOptionalString(-1), PLXOptionalString(1));

    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("OPTS", 4, true, false, false);
        W32(c, 1);        // flag 1: no text follows
        W32(c, 0);        // flag 0, then the text
        W32(c, 4);
        c.Write("Main", 4);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    f.OpenFolder("OPTS", 4, false, false, true);
    PLXOptionalString a, b, c("x");
    a.ReadObject(f);
    b.ReadObject(f);
    c.ReadObject(f); // nothing left: flag 1
    EXPECT_EQ(a.GetFlag(), 1);
    EXPECT_TRUE(a.GetText().IsEmpty());
    EXPECT_EQ(b, PLXOptionalString("Main"));
    EXPECT_EQ(c, PLXOptionalString(1));
    f.CloseFolder();
}

namespace {
void WriteView(RKFolderFile& f, uint32_t flags, int16_t view)
{
    W32(f, flags | PLXViewLayout::kView);
    W16(f, 50);
    W16(f, 100);
    W16(f, uint16_t(view));
}
} // namespace

TEST(ViewLayout, ReadsGridsViewsAndDefaults)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("GRID", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, PLXViewLayout::kGrid | 0x20 | 0x80);
        W16(c, 100);
        W16(c, 100);
        W16(c, 1); // rows
        W16(c, 2); // columns
        WriteView(c, 0x1000 | 0x2000, 1);
        WriteView(c, 0x1000, 2);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("NONE", 4, true, false, false);
        c.CloseFolder();
        c.OpenFolder("ZROW", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, PLXViewLayout::kGrid);
        W16(c, 100);
        W16(c, 100);
        W16(c, 0);
        W16(c, 5);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("CUTS", 4, true, false, false); // flags only: the rest defaults
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, PLXViewLayout::kView);
        c.CloseFolder();
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();

    PLXViewLayoutHolder grid;
    f.OpenFolder("GRID", 4, false, false, true);
    grid.Read(f);
    f.CloseFolder();
    ASSERT_TRUE(grid.Get()->IsGrid());
    EXPECT_EQ(grid.Get()->CountViews(), 2);
    EXPECT_EQ(grid.Get()->GetChild(0, 1)->GetViewNumber(), 2);
    EXPECT_EQ(grid.Get()->GetChild(0, 0)->GetWidth(), 50);
    EXPECT_TRUE(grid.Get()->WantsVerticalSplitter());
    EXPECT_FALSE(grid.Get()->AllowsVerticalSplitterMove()); // the second does not allow it
    EXPECT_FALSE(grid.Get()->WantsHorizontalSplitter());

    PLXViewLayoutHolder none;
    f.OpenFolder("NONE", 4, false, false, true);
    none.Read(f);
    f.CloseFolder();
    EXPECT_TRUE(none.Get()->IsView());
    EXPECT_EQ(none.Get()->GetViewNumber(), 0);
    EXPECT_EQ(none.Get()->GetFlags(), PLXViewLayout::kNewFlags);
    EXPECT_EQ(none.Get()->CountViews(), 1);

    PLXViewLayoutHolder zeroRows;
    f.OpenFolder("ZROW", 4, false, false, true);
    zeroRows.Read(f);
    f.CloseFolder();
    EXPECT_EQ(zeroRows.Get()->CountViews(), 0);
    EXPECT_EQ(zeroRows.Get()->GetChild(0, 0), nullptr);

    PLXViewLayoutHolder cut;
    f.OpenFolder("CUTS", 4, false, false, true);
    cut.Read(f);
    f.CloseFolder();
    EXPECT_EQ(cut.Get()->GetWidth(), 100);
    EXPECT_EQ(cut.Get()->GetViewNumber(), -2);

    // Copies are deep and know their parents.
    PLXViewLayoutHolder copy(grid);
    ASSERT_NE(copy.Get(), grid.Get());
    EXPECT_EQ(copy.Get()->CountViews(), 2);
    EXPECT_EQ(copy.Get()->GetChild(0, 0)->GetParent(), copy.Get());
    PLXViewLayout shallow;
    shallow.CopyFrom(*grid.Get(), false);
    EXPECT_EQ(shallow.GetRows(), 1);
    EXPECT_EQ(shallow.GetChild(0, 0), nullptr);
}

TEST(ViewLayout, DamagedTreesKeepTheOldLayout)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("HUGE", 4, true, false, false); // 32767 x 32767 cells in a few bytes
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, PLXViewLayout::kGrid);
        W16(c, 100);
        W16(c, 100);
        W16(c, 0x7FFF);
        W16(c, 0x7FFF);
        W32(c, 0);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("DEEP", 4, true, false, false); // one-cell grids nested 40 deep
        c.OpenFolder(nullptr, 0, true, false, false);
        for (int i = 0; i < 40; ++i) {
            W32(c, PLXViewLayout::kGrid);
            W16(c, 100);
            W16(c, 100);
            W16(c, 1);
            W16(c, 1);
        }
        W32(c, PLXViewLayout::kView);
        c.CloseFolder();
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    for (const char* tag : {"HUGE", "DEEP"}) {
        PLXViewLayoutHolder h;
        PLXViewLayout* before = h.Get();
        f.OpenFolder(tag, 4, false, false, true);
        h.Read(f);
        f.CloseFolder();
        EXPECT_EQ(h.Get(), before) << tag;
        EXPECT_EQ(h.Get()->GetViewNumber(), 0) << tag;
    }
}

TEST(ViewLayout, SettersFollowTheirRules)
{
    PLXViewLayout node;
    node.SetFlags(PLXViewLayout::kGrid);
    node.SetGrid(2, 3);
    EXPECT_EQ(node.CountViews(), 6); // new nodes are views
    EXPECT_EQ(node.GetChild(1, 2)->GetParent(), &node);
    node.SetFlags(PLXViewLayout::kView | PLXViewLayout::kGrid); // a view drops its children
    EXPECT_EQ(node.GetRows(), 0);
    EXPECT_EQ(node.CountViews(), 1);
}
