// Writer-made drop, synchronisation and test trigger records, read through
// an event's trigger list: every field set, the values of a new object, the
// version gate of the drop trigger and cuts after each field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/tests/PLXWrittenPublication.h"

namespace TriggerRecordsTest {

template <class T>
PLXCodedObject* Make(uint32_t, uint32_t)
{
    return new T;
}
PLXClassRegistration regDrop(3, 16, &Make<PLXDropTrigger>);
PLXClassRegistration regSync(3, 17, &Make<PLXSynchronizationTrigger>);
PLXClassRegistration regTest(3, 132, &Make<PLXCBTTrigger>);

// The triggers of the page's first event, read from a page written with
// the given trigger lines.
class Read {
public:
    Read(uint32_t version, const std::string& triggers)
        : m_file(PLXWrittenPublication::PageDescription(version, R"(        events
          event 3/0/1 name "e"
            action 3/1/1 target 0/0/17 action 12
)" + triggers))
    {
        ok = m_file.ReadPage(10, m_page);
        PLXEvent* e = ok ? m_page.GetEventList().GetFirstEvent() : nullptr;
        list = e ? e->GetTriggerList() : nullptr;
    }
    template <class T>
    T* At(int32_t i)
    {
        return list && i < list->GetCount() ? dynamic_cast<T*>(list->GetAt(i)) : nullptr;
    }
    bool ok = false;
    PLXTriggerList* list = nullptr;

private:
    PLXWrittenPublication m_file;
    PLXPageProperties m_page;
};

TEST(TriggerRecords, DropTrigger)
{
    const struct {
        uint32_t version;
        const char* line;
        PLXObjectCode dropped;
        int32_t event;
        uint8_t any;
        std::vector<PLXObjectCode> codes;
    } cases[] = {
        {0x05000110, "trigger 3/16/1 dropped 1/2/3 event 0x800202\n              accept 1/3/4\n              accept 1/3/5\n",
         PLXObjectCode(1, 2, 3), 0x800202, 0, {PLXObjectCode(1, 3, 4), PLXObjectCode(1, 3, 5)}},
        // A new object: any object, event -1.
        {0x05000110, "trigger 3/16/1\n", PLXObjectCode(0, 0, 0), -1, 1, {}},
        // Flag 0 and a count that says none.
        {0x05000110, "trigger 3/16/1 dropped 1/2/3 any 0\n", PLXObjectCode(1, 2, 3), -1, 0, {}},
        // Old files: the event only; the list is the dropped object alone.
        {0x04050001, "trigger 3/16/1 dropped 1/2/9 event 0x800203\n", PLXObjectCode(1, 2, 9), 0x800203, 0,
         {PLXObjectCode(1, 2, 9)}},
        // Cuts: the missing event reads as 0x800201, the flag as set.
        {0x05000110, "trigger 3/16/1 dropped 1/2/3 end dropped\n", PLXObjectCode(1, 2, 3), 0x800201, 1, {}},
        {0x05000110, "trigger 3/16/1 dropped 1/2/3 event 7 end event\n", PLXObjectCode(1, 2, 3), 7, 1, {}},
        {0x04050001, "trigger 3/16/1 dropped 1/2/9 end dropped\n", PLXObjectCode(1, 2, 9), 0x800201, 0,
         {PLXObjectCode(1, 2, 9)}},
    };
    for (const auto& c : cases) {
        Read r(c.version, std::string("            ") + c.line);
        ASSERT_TRUE(r.ok) << c.line;
        auto* t = r.At<PLXDropTrigger>(0);
        ASSERT_NE(t, nullptr) << c.line;
        EXPECT_EQ(t->GetDropped(), c.dropped) << c.line;
        EXPECT_EQ(t->GetEvent(), c.event) << c.line;
        EXPECT_EQ(t->IsAnyObject(), c.any) << c.line;
        EXPECT_EQ(t->GetCodes(), c.codes) << c.line;
    }
}

TEST(TriggerRecords, SynchronisationAndTestTriggers)
{
    const struct {
        const char* lines;
        int32_t syncEvent;
        PLXObjectCode source;
        int32_t syncValue, testEvent;
        PLXObjectCode question;
        int32_t testValue;
    } cases[] = {
        {"trigger 3/17/1 event 701 source 1/5/5 value 3\n            trigger 3/132/2 event 0x880003 question 1/15/2 "
         "value 4\n",
         701, PLXObjectCode(1, 5, 5), 3, 0x880003, PLXObjectCode(1, 15, 2), 4},
        {"trigger 3/17/1\n            trigger 3/132/2\n", 0, PLXObjectCode(0, 0, 0), 0, 0, PLXObjectCode(0, 0, 0), 1},
        // The values are optional: a cut before them reads 0 and 1.
        {"trigger 3/17/1 event 702 source 1/5/6 value 9 end source\n            trigger 3/132/2 event 0x880008 "
         "question 0/4/2 value 9 end question\n",
         702, PLXObjectCode(1, 5, 6), 0, 0x880008, PLXObjectCode(0, 4, 2), 1},
    };
    for (const auto& c : cases) {
        Read r(0x05000110, std::string("            ") + c.lines);
        ASSERT_TRUE(r.ok) << c.lines;
        auto* sync = r.At<PLXSynchronizationTrigger>(0);
        auto* test = r.At<PLXCBTTrigger>(1);
        ASSERT_TRUE(sync && test) << c.lines;
        EXPECT_EQ(sync->GetEventCode(), c.syncEvent);
        EXPECT_EQ(sync->GetSource(), c.source);
        EXPECT_EQ(sync->GetValue(), c.syncValue);
        EXPECT_EQ(test->GetEvent(), c.testEvent);
        EXPECT_EQ(test->GetCode(), c.question);
        EXPECT_EQ(test->GetValue(), c.testValue);
    }
    // Their mandatory fields cut away: the trigger is damaged and dropped,
    // so is the event that has no other trigger.
    for (const char* line : {"trigger 3/17/1 event 701 end event\n", "trigger 3/132/2 event 0x880001 end event\n"}) {
        Read r(0x05000110, std::string("            ") + line);
        EXPECT_TRUE(r.ok) << line;
        EXPECT_EQ(r.list, nullptr) << line;
    }
}

} // namespace TriggerRecordsTest
