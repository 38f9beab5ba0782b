// Writer-made object trees and property sets read through the page reader:
// the tree's shape, order and names, the page's table of its objects, the
// property sets in both stored forms, the object level's events and named
// resources, and cuts of the optional parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXPropertySetList.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestWrittenPages.h"

using namespace PLXTestWrittenPages;

namespace ObjectTreeRecordsTest {

PLXCodedObject* MakeCustomTrigger(uint32_t, uint32_t)
{
    return new PLXCustomTrigger;
}
const PLXClassRegistration g_active(1, PLXTestActive::kClassId, &PLXTestMakeActive);
const PLXClassRegistration g_custom(3, 105, &MakeCustomTrigger);

// Page 0/4/1 of a written publication, loaded.
class LoadedPage {
public:
    LoadedPage(uint32_t version, const std::string& content)
        : m_written(Head(version) + "publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n" + content)
    {
        m_app.SetCompiledFile(m_written.pool.get());
        bool ok = false;
        m_pages = m_written.ReadPages({1}, ok);
        EXPECT_TRUE(ok);
        if (!m_pages.empty())
            m_pages[0]->AddLoadReference();
    }
    ~LoadedPage()
    {
        if (!m_pages.empty())
            m_pages[0]->ReleaseLoadReference();
    }
    PLXPlayerPage& Page() { return *m_pages[0]; }
    PLXTestActive* Object(int32_t unique)
    {
        return dynamic_cast<PLXTestActive*>(Page().FindObjectByCode(PLXObjectCode(1, PLXTestActive::kClassId, unique)));
    }
    // "unique:name" of every descendant, pre-order.
    std::vector<std::string> Walk()
    {
        std::vector<std::string> out;
        PLXContainerIterator it(&Page());
        it.Open();
        for (PLXRecursiveObjectContainer* c = Page().GetFirstChild(it.GetSlot(), true); c;
             c = Page().GetNextChild(it.GetSlot(), true))
            out.push_back(std::to_string(c->GetObjectCode().uniqueNumber) + ":" + c->GetName().GetText());
        return out;
    }

private:
    PageApp m_app;
    Written m_written;
    std::vector<std::unique_ptr<PLXPlayerPage>> m_pages;
};

TEST(ObjectTreeRecords, ShapeOrderNamesAndThePageTable)
{
    LoadedPage p(0x05000110, R"(      properties
        rect 0 0 640 480
      active 1/99/1 name "A"
        active 1/99/2 name "B"
          active 1/99/4 name "D"
        active 1/99/3 name "C"
      active 1/99/5 name "E"
      active 1/98/6 name "unknown kind"
      active 1/99/7 name "F"
)");
    // The record of an unregistered kind is passed over; its neighbours read.
    EXPECT_EQ(p.Walk(), (std::vector<std::string>{"1:A", "2:B", "4:D", "3:C", "5:E", "7:F"}));
    EXPECT_EQ(p.Page().GetNumberChildren(), 3);
    ASSERT_NE(p.Object(4), nullptr);
    EXPECT_EQ(p.Object(4)->GetParent(), p.Object(2));
    EXPECT_EQ(p.Object(3)->GetParent(), p.Object(1));
    EXPECT_EQ(p.Object(1)->GetParent(), &p.Page());
    EXPECT_EQ(p.Object(6), nullptr);
}

TEST(ObjectTreeRecords, PropertySetsInBothStoredForms)
{
    const char* sets = R"(      active 1/99/1
        properties set "Normal"
          hotspot
            graphical
              rect 1 2 3 4
        properties set 5
          hotspot
            graphical
              rect 5 6 7 8
        properties
          hotspot
            graphical
              rect 9 9 9 9
)";
    LoadedPage p(0x05000110, sets);
    PLXTestActive* o = p.Object(1);
    ASSERT_NE(o, nullptr);
    PLXPropertySetList& list = o->GetPropertySets();
    ASSERT_EQ(list.GetCount(), 3);
    PLXOptionalString name;
    auto rectOf = [](PLXObjectProperties* props) {
        auto* g = dynamic_cast<PLXGraphicalObject::PLXGraphicalObjectProperties*>(props);
        return g ? g->designRect : RKRect();
    };
    EXPECT_EQ(rectOf(list.GetAt(0, name)), RKRect(1, 2, 3, 4));
    EXPECT_EQ(name, PLXOptionalString("Normal"));
    EXPECT_EQ(rectOf(list.GetAt(1, name)), RKRect(5, 6, 7, 8));
    EXPECT_EQ(name, PLXOptionalString(5));
    EXPECT_EQ(rectOf(list.GetAt(2, name)), RKRect(9, 9, 9, 9));
    EXPECT_EQ(name, PLXOptionalString(1)); // an unnamed later set is flag 1
    EXPECT_EQ(list.GetCurrent(), list.GetAt(0, name));
    EXPECT_EQ(list.Find(PLXOptionalString(5)), list.GetAt(1, name));

    // Before 0x5000000 the object holds its one record itself.
    LoadedPage old(0x04050001, R"(      active 1/99/1
        properties
          hotspot
            graphical
              rect 1 2 3 4
)");
    ASSERT_NE(old.Object(1), nullptr);
    ASSERT_EQ(old.Object(1)->GetPropertySets().GetCount(), 1);
    EXPECT_EQ(rectOf(old.Object(1)->GetPropertySets().GetCurrent()), RKRect(1, 2, 3, 4));
}

TEST(ObjectTreeRecords, ObjectLevelEventsAndNamedResources)
{
    LoadedPage p(0x05000110, R"(      active 1/99/1
        properties
          hotspot
            graphical
              object
                events
                  event 3/0/1 name "go"
                    action 3/1/1 action 12
                    trigger 3/105/1 name "ping"
                resources
                  named "bg" number 4
        active 1/99/2
)");
    PLXTestActive* o = p.Object(1);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->GetEventList(), nullptr);
    ASSERT_EQ(o->GetEventList()->GetCount(), 1);
    EXPECT_STREQ(o->GetEventList()->GetFirstEvent()->GetName(), "go");
    // A child finds the name up the tree.
    PLXResourceIdentifier id;
    ASSERT_NE(p.Object(2), nullptr);
    EXPECT_TRUE(PLXRecursiveObjectContainer::ResolveResourceName(p.Object(2), "bg", id));
    EXPECT_EQ(id.GetResourceNumber(), 4);
    EXPECT_FALSE(PLXRecursiveObjectContainer::ResolveResourceName(p.Object(2), "fg", id));
}

// Cuts: after the name the children are gone; an empty record is damaged
// and passed over. The neighbour reads either way.
TEST(ObjectTreeRecords, CutsKeepDefaultsAndNeighbours)
{
    const struct {
        const char* cut;
        bool read;
        int32_t children;
    } cases[] = {{"", true, 1}, {" end name", true, 0}, {" end", false, 0}};
    for (const auto& c : cases) {
        const std::string head = c.cut == std::string(" end") ? "      active 1/99/1 end" :
                                                                 std::string("      active 1/99/1 name \"A\"") + c.cut;
        LoadedPage p(0x05000110, head + R"(
        properties
          hotspot
            graphical
              object
                events
                  event 3/0/1 name "go"
                    action 3/1/1 action 12
                    trigger 3/105/1 name "ping"
        active 1/99/2
      active 1/99/3 name "next"
)");
        ASSERT_NE(p.Object(3), nullptr) << c.cut;
        EXPECT_STREQ(p.Object(3)->GetName().GetText(), "next") << c.cut;
        PLXTestActive* o = p.Object(1);
        ASSERT_EQ(o != nullptr, c.read) << c.cut;
        if (!o)
            continue;
        EXPECT_STREQ(o->GetName().GetText(), "A") << c.cut;
        EXPECT_EQ(o->GetNumberChildren(), c.children) << c.cut;
        ASSERT_NE(o->GetEventList(), nullptr) << c.cut;
        EXPECT_EQ(o->GetEventList()->GetCount(), 1) << c.cut;
    }
}

} // namespace ObjectTreeRecordsTest
