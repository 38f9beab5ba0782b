// Writer-made trigger records of the kinds that watch by themselves, read
// through an event's trigger list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXTickerTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Actions/PLXVariableChangedTrigger.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "PLXCommon/tests/PLXWrittenPublication.h"

namespace WatchingTriggerRecordsTest {

using WrittenFile = PLXWrittenPublication;

template <class T>
PLXCodedObject* MakeWatchingTrigger(uint32_t, uint32_t)
{
    return new T;
}
PLXClassRegistration regVariableChanged(3, 50, &MakeWatchingTrigger<PLXVariableChangedTrigger>);
PLXClassRegistration regTicker(3, 51, &MakeWatchingTrigger<PLXTickerTrigger>);
PLXClassRegistration regCollision(3, 91, &MakeWatchingTrigger<PLXCollisionTrigger>);
PLXClassRegistration regJoystick(3, 119, &MakeWatchingTrigger<PLXJoystickTrigger>);
PLXClassRegistration regMouse(3, 14, &MakeWatchingTrigger<PLXMouseTrigger>);
PLXClassRegistration regKeyboard(3, 15, &MakeWatchingTrigger<PLXKeyboardTrigger>);
PLXClassRegistration regAutoStart(3, 22, &MakeWatchingTrigger<PLXAutoStartTrigger>);
PLXClassRegistration regOnHide(3, 52, &MakeWatchingTrigger<PLXOnHideTrigger>);

// A written page holding the triggers in its one event (named name, with
// one action), read: the event's trigger list, or null with the test
// failed when the page or its event does not read. The file stays open
// for as long as the page.
struct ReadTriggers {
    ReadTriggers(const char* name, const std::string& triggers)
        : file(WrittenFile::PageDescription(0x05000110, std::string(R"(        events
          event 3/0/1 name ")") + name + R"("
            action 3/1/1 target 0/0/17 action 12
)" + triggers))
    {
        EXPECT_TRUE(file.ReadPage(10, page));
        PLXEvent* e = page.GetEventList().GetFirstEvent();
        EXPECT_NE(e, nullptr);
        list = e ? e->GetTriggerList() : nullptr;
    }
    WrittenFile file;
    PLXPageProperties page;
    PLXTriggerList* list = nullptr;
};

// The trigger kinds that watch by themselves, written with their fields and
// as defaults; a kind without named fields still takes raw lines.
TEST(WatchingTriggerRecords, WrittenFieldsAndDefaults)
{
    const struct {
        const char* triggers;
        const char* variable;
        int32_t interval, collisionEvent, joystickEvent;
        size_t watched;
    } cases[] = {
        {R"(            trigger 3/50/1 variable "score"
            trigger 3/51/2 interval 250
            trigger 3/91/3 event 0x810002
              watch 1/3/2
              watch 1/4/3
            trigger 3/119/4 event 0x840001
)",
         "score", 250, 0x810002, 0x840001, 2},
        {R"(            trigger 3/50/1
            trigger 3/51/2
            trigger 3/91/3
            trigger 3/119/4
)",
         "", 1000, 0x810001, 0x840005, 0},
    };
    for (const auto& c : cases) {
        ReadTriggers read("watch", c.triggers);
        PLXTriggerList* list = read.list;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 4);
        auto* changed = dynamic_cast<PLXVariableChangedTrigger*>(list->GetAt(0));
        auto* ticker = dynamic_cast<PLXTickerTrigger*>(list->GetAt(1));
        auto* collision = dynamic_cast<PLXCollisionTrigger*>(list->GetAt(2));
        auto* joystick = dynamic_cast<PLXJoystickTrigger*>(list->GetAt(3));
        ASSERT_TRUE(changed && ticker && collision && joystick);
        EXPECT_STREQ(changed->GetName().GetText(), c.variable);
        EXPECT_EQ(ticker->GetInterval(), c.interval);
        EXPECT_EQ(collision->GetEvent(), c.collisionEvent);
        ASSERT_EQ(collision->GetCodes().size(), c.watched);
        if (c.watched) {
            EXPECT_EQ(collision->GetCodes()[1], PLXObjectCode(1, 4, 3));
        }
        EXPECT_EQ(joystick->GetEvent(), c.joystickEvent);
    }
}

// The passive kinds with named fields (custom 3/105 is registered by another test of this program).
TEST(WatchingTriggerRecords, PassiveKinds)
{
    const struct {
        const char* triggers;
        uint16_t mouse, key, modifiers;
        int32_t keyEvent, autoStart, onHide;
        const char* customName;
        int32_t customValue;
    } cases[] = {
        {R"(            trigger 3/14/1 event 3
            trigger 3/15/2 key 65 modifiers 4 event 0x800402
            trigger 3/22/3 event 0x800101
            trigger 3/52/4 event 0x808001
            trigger 3/105/5 name "ping" value 9
)",
         3, 65, 4, 0x800402, 0x800101, 0x808001, "ping", 9},
        {R"(            trigger 3/14/1
            trigger 3/15/2
            trigger 3/22/3
            trigger 3/52/4
            trigger 3/105/5
)",
         0xFFFF, 0xFFFF, 0xFFFF, 0x800401, 0x800100, 0x808000, "Default", 0x820000},
    };
    for (const auto& c : cases) {
        ReadTriggers read("input", c.triggers);
        PLXTriggerList* list = read.list;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 5);
        auto* mouse = dynamic_cast<PLXMouseTrigger*>(list->GetAt(0));
        auto* key = dynamic_cast<PLXKeyboardTrigger*>(list->GetAt(1));
        auto* start = dynamic_cast<PLXAutoStartTrigger*>(list->GetAt(2));
        auto* hide = dynamic_cast<PLXOnHideTrigger*>(list->GetAt(3));
        auto* custom = dynamic_cast<PLXCustomTrigger*>(list->GetAt(4));
        ASSERT_TRUE(mouse && key && start && hide && custom);
        EXPECT_EQ(mouse->GetEvent(), c.mouse);
        EXPECT_EQ(key->GetKey(), c.key);
        EXPECT_EQ(key->GetModifiers(), c.modifiers);
        EXPECT_EQ(key->GetEvent(), c.keyEvent);
        EXPECT_EQ(start->GetEvent(), c.autoStart);
        EXPECT_EQ(hide->GetEvent(), c.onHide);
        EXPECT_STREQ(custom->GetName().GetText(), c.customName);
        EXPECT_EQ(custom->GetValue(), c.customValue);
    }
}

} // namespace WatchingTriggerRecordsTest
