// Writer-made publications read by the readers: every field away from its
// default, and the version gates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXTranslationManager.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "PLXCommon/tests/PLXWrittenPublication.h"

namespace {

using WrittenFile = PLXWrittenPublication;

TEST(WriterFixtures, PagePropertiesEveryField)
{
    WrittenFile f(WrittenFile::PageDescription(0x05000110, R"(        colour 0x00123456
        rect 1 2 300 400
        name "Intro"
        delay 2500
        target 0/4/2
        flags 9
        mastercode 0/4/3
        variables
          var "n" 4
        master 1
        masteractive 1
        dvd 0x56445644
        dvdresource name "menu.avi" part 3
        dvdcode 0/0/9
        dvdflag 0
        dvdlist 7 8 9
        pagevalue 42
        resources
          named "bg" number 4
)"));
    PLXPageProperties p;
    ASSERT_TRUE(f.ReadPage(10, p));
    EXPECT_EQ(p.backgroundColour, 0x00123456);
    EXPECT_EQ(p.rect.right, 300);
    EXPECT_EQ(p.rect.bottom, 400);
    EXPECT_STREQ(p.name, "Intro");
    EXPECT_EQ(p.advanceDelay, 2500);
    EXPECT_EQ(p.advanceTarget, PLXObjectCode(0, 4, 2));
    EXPECT_EQ(p.pageFlags, 9);
    EXPECT_EQ(p.masterCode, PLXObjectCode(0, 4, 3));
    EXPECT_EQ(p.elementFlags, PLXPageProperties::kVariables);
    ASSERT_NE(p.variables, nullptr);
    EXPECT_EQ(p.variables->GetCount(), 1);
    EXPECT_TRUE(p.masterPage);
    EXPECT_TRUE(p.masterObjectsActive);
    EXPECT_EQ(p.dvdTag, PLXPageProperties::kTagVideo);
    EXPECT_STREQ(p.dvdVideoResource.GetName(), "menu.avi");
    EXPECT_EQ(p.dvdVideoResource.GetPart(), 3);
    EXPECT_EQ(p.dvdVideoCode, PLXObjectCode(0, 0, 9));
    EXPECT_EQ(p.dvdVideoFlag, 0);
    EXPECT_EQ(p.dvdVideoList, (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(p.pageValue, 42u);
    ASSERT_NE(p.GetNamedResources(), nullptr);
    EXPECT_NE(p.GetNamedResources()->Find("bg"), nullptr);
}

TEST(WriterFixtures, PagePropertiesMenuAndGates)
{
    struct Case {
        uint32_t version;
        const char* fields;
        uint32_t menu2;
        bool resource;
    } cases[] = {
        {0x05000048, "        dvd 0x4D445644\n        menu1 5\n        menuflag 1\n", 15000, false},
        {0x05000049, "        dvd 0x4D445644\n        menu1 5\n        menuflag 1\n        menuresource name \"m.vob\"\n", 15000, true},
        // Cut after the first menu value: the missing one reads as 3000.
        {0x05000049, "        dvd 0x4D445644\n        menu1 5\n        end menu1\n", 3000, false},
    };
    for (const Case& c : cases) {
        WrittenFile f(WrittenFile::PageDescription(c.version, c.fields));
        PLXPageProperties p;
        ASSERT_TRUE(f.ReadPage(10, p)) << c.fields;
        EXPECT_EQ(p.dvdTag, PLXPageProperties::kTagMenu);
        EXPECT_EQ(p.dvdMenuValue1, 5u);
        EXPECT_EQ(p.dvdMenuValue2, c.menu2) << std::hex << c.version;
        EXPECT_EQ(!p.dvdMenuResource.IsEmpty(), c.resource) << std::hex << c.version;
    }
    // Without a delay no target is stored, and the next field still reads.
    WrittenFile f(WrittenFile::PageDescription(0x05000110, "        delay -1\n        flags 3\n"));
    PLXPageProperties p;
    ASSERT_TRUE(f.ReadPage(10, p));
    EXPECT_EQ(p.advanceDelay, -1);
    EXPECT_EQ(p.pageFlags, 3);
}

// One page per cut in one file.
TEST(WriterFixtures, PagePropertiesEachFieldCut)
{
    const char* fields[] = {"colour", "rect", "name", "delay", "target", "flags", "mastercode", "events",
                            "elements", "master", "masteractive", "dvd", "pagevalue", "resources"};
    const std::string body = "        colour 5\n        rect 1 2 3 4\n        name \"n\"\n        delay 7\n"
                             "        target 0/4/2\n        flags 1\n        mastercode 0/4/3\n        master 1\n"
                             "        masteractive 1\n        pagevalue 9\n";
    std::string description = "container plain version 0x05000110\npublication\n  chapter 0/2/1\n";
    int index = 0;
    for (const char* field : fields) {
        description += "    page 0/4/" + std::to_string(index + 1) + " content " + std::to_string(10 + index) +
                       "\n      properties\n" + body + "        end " + field + "\n";
        ++index;
    }
    WrittenFile f(description);
    index = 0;
    for (const char* field : fields) {
        PLXPageProperties p;
        bool ok = f.ReadPage(uint32_t(10 + index), p);
        // The rectangle and the element flags are required.
        EXPECT_EQ(ok, index >= 8) << field;
        if (ok) {
            EXPECT_EQ(p.masterPage, index >= 9) << field;
            EXPECT_EQ(p.masterObjectsActive, index >= 10) << field;
            EXPECT_EQ(p.pageValue, index >= 12 ? 9u : 0u) << field;
            EXPECT_EQ(p.advanceTarget, index >= 4 ? PLXObjectCode(0, 4, 2) : PLXObjectCode::Zero()) << field;
        }
        ++index;
    }
}

// Events and their actions (the test program registers the action kinds);
// an event without triggers is dropped, so the event has one.
TEST(WriterFixtures, PageEventsAndActions)
{
    struct Case {
        uint32_t version;
        int32_t parameter;
    } cases[] = {{0x05000110, 5}, {0x04000000, 0}};
    for (const Case& c : cases) {
        WrittenFile f(WrittenFile::PageDescription(c.version, R"(        events
          event 3/0/1 name "click"
            action 3/1/1 target 0/0/17 action 12 view 0/3/1 page 0/4/2 parameter 5
            goto 3/3/2 target 0/0/1 action 121 second 0/0/5 destination 0/4/9 expression "n>1"
            trigger 3/17/1
              data i32 700 code 1/5/5 i32 0
        flags 6
)"));
        PLXPageProperties p;
        ASSERT_TRUE(f.ReadPage(10, p));
        EXPECT_EQ(p.pageFlags, 6);
        ASSERT_EQ(p.GetEventList().GetCount(), 1);
        PLXEvent* e = p.GetEventList().GetFirstEvent();
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->GetName(), "click");
        ASSERT_NE(e->GetActionList(), nullptr);
        auto* a = dynamic_cast<PLXObjectAction*>(e->GetActionList()->GetFirstEntry());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetTarget(), PLXObjectCode(0, 0, 17));
        EXPECT_EQ(a->GetActionCode(), 12);
        EXPECT_EQ(a->GetViewCode(), PLXObjectCode(0, 3, 1));
        EXPECT_EQ(a->GetPageCode(), PLXObjectCode(0, 4, 2));
        EXPECT_EQ(a->GetParameter(), c.parameter) << std::hex << c.version;
        auto* g = dynamic_cast<PLXPlayerGotoPageAction*>(e->GetActionList()->GetNextEntry());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetActionCode(), 121);
        EXPECT_EQ(g->GetSecondCode(), PLXObjectCode(0, 0, 5));
        EXPECT_EQ(g->GetDestination(), PLXObjectCode(0, 4, 9));
        EXPECT_STREQ(g->GetExpression(), "n>1");
    }
}

TEST(WriterFixtures, TranslationsLaterDuplicateWins)
{
    WrittenFile f("container plain version 0x05000110\ntranslations\n  text 555 \"Wrong password.\"\n"
                  "  text 7 \"Seven\"\n  text 555 \"Try again.\"\n");
    PLXTranslationManager t;
    t.Fill(f.File());
    EXPECT_STREQ(t.GetText(555), "Try again.");
    EXPECT_STREQ(t.GetText(7), "Seven");
    EXPECT_EQ(t.GetCount(), 2);
}

} // namespace
