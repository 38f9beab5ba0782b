#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXTickerHostState.h"
#include "PLXCommon/Actions/PLXTickerTrigger.h"
#include "PLXCommon/Actions/PLXVariableChangedTrigger.h"
#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXTestActions.h"
#include "PLXTestObjects.h"
#include "PLXTestPlayer.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"

using namespace PLXTestBytes;

namespace TriggerKindsTest {

// Writes one trigger record of the class and reads it into t.
template <class T>
bool ReadRecord(T& t, uint32_t version, const std::function<void(RKCompiledFile&)>& fields)
{
    PLXTestContainer box(version, [&](RKCompiledFile& c) {
        uint8_t key[8];
        t.GetObjectCode().ToBytes(key);
        c.OpenFolder(key, 4, true, false, false);
        fields(c);
        c.CloseFolder();
    });
    EXPECT_TRUE(box.IsReady());
    try {
        t.Read(box.File());
    } catch (const RKFileNonFatalException&) {
        return false;
    }
    return true;
}

class Host : public PLXActionHost, public PLXTickerHostState {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 3, 1); }
    void FireTrigger(PLXTrigger*) override {}
    bool IsShown() override { return shown; }
    bool shown = true;
};

constexpr PLXObjectCode kA(1, 3, 1), kB(1, 3, 2), kC(1, 4, 3);

} // namespace TriggerKindsTest

using namespace TriggerKindsTest;

TEST(TriggerKinds, KeyboardComparisons)
{
    const int32_t down = PLXKeyboardTrigger::kKeyDown, up = PLXKeyboardTrigger::kKeyUp;
    const struct {
        PLXKeyboardTrigger stored, probe;
        bool match;
    } cases[] = {
        {{down, 10000, 0x100}, {up, 65, 0x400}, true},  // any key: either event, any modifiers
        {{down, 10000, 0xFFFF}, {down, 13, 0}, true},
        {{down, 65, 0xFFFF}, {down, 10000, 0x100}, true}, // a probe for any key
        {{down, 65, 0xFFFF}, {down, 65, 0x300}, true},
        {{down, 65, 0x100}, {down, 65, 0xFFFF}, true},
        {{down, 65, 0x100}, {down, 65, 0x400}, false},
        {{down, 65, 0x100}, {down, 65, 0x100}, true},
        {{down, 65, 0xFFFF}, {up, 65, 0xFFFF}, false},
        {{down, 65, 0xFFFF}, {down, 66, 0xFFFF}, false},
    };
    for (const auto& c : cases) {
        auto stored = c.stored, probe = c.probe;
        EXPECT_EQ(stored.Matches(&probe), c.match) << stored.GetKey() << " " << probe.GetKey();
    }
    PLXMouseTrigger mouse(1);
    PLXKeyboardTrigger key;
    EXPECT_FALSE(key.Matches(&mouse));
}

TEST(TriggerKinds, MouseAndValueKinds)
{
    PLXMouseTrigger ctrlDown(0x0011), plainDown(0x0001), again(0x0011);
    EXPECT_FALSE(ctrlDown.Matches(&plainDown));
    EXPECT_TRUE(ctrlDown.Matches(&again));
    PLXAutoStartTrigger start, shown(0x800101);
    EXPECT_EQ(start.GetEvent(), 0x800100);
    EXPECT_FALSE(start.Matches(&shown));
    PLXAutoStartTrigger start2(0x800100);
    EXPECT_TRUE(start.Matches(&start2));
    PLXOnHideTrigger hide, objectHide(0x808001);
    EXPECT_EQ(hide.GetEvent(), 0x808000);
    EXPECT_FALSE(hide.Matches(&objectHide));
    PLXJoystickTrigger stick, fire(0x840005);
    EXPECT_TRUE(stick.Matches(&fire));
    EXPECT_FALSE(stick.Matches(&hide));
    PLXCustomTrigger a("go"), b("go");
    EXPECT_TRUE(a.Equals(&b));
    PLXVariableChangedTrigger v1("Score"), v2("Score"), v3("score");
    EXPECT_TRUE(v1.Equals(&v2));
    EXPECT_FALSE(v1.Equals(&v3));
    PLXTickerTrigger t1, t2;
    t2.SetInterval(500);
    EXPECT_FALSE(t1.Equals(&t2));
    t2.SetInterval(1000);
    EXPECT_TRUE(t1.Equals(&t2));
}

TEST(TriggerKinds, DropRecordsAndMatching)
{
    // Current files: event, flag, then the list.
    PLXDropTrigger listed;
    ASSERT_TRUE(ReadRecord(listed, 0x05000100, [](RKCompiledFile& c) {
        kA.Write(c);
        W32(c, 0x800202);
        W8(c, 0);
        W32(c, 2);
        kB.Write(c);
        kC.Write(c);
    }));
    EXPECT_EQ(listed.GetEvent(), 0x800202);
    EXPECT_EQ(listed.GetCodes().size(), 2u);
    PLXDropTrigger dropB(kB, 0x800202), dropA(kA, 0x800202), dropBOther(kB, 0x800201);
    EXPECT_TRUE(listed.Matches(&dropB));
    EXPECT_FALSE(listed.Matches(&dropA));
    EXPECT_FALSE(listed.Matches(&dropBOther));
    // An old file: only its own code.
    PLXDropTrigger old;
    ASSERT_TRUE(ReadRecord(old, 0x04050001, [](RKCompiledFile& c) {
        kA.Write(c);
        W32(c, 0x800201);
    }));
    PLXDropTrigger oldA(kA, 0x800201), oldB(kB, 0x800201);
    EXPECT_TRUE(old.Matches(&oldA));
    EXPECT_FALSE(old.Matches(&oldB));
    EXPECT_EQ(old.IsAnyObject(), 0);
    // Only the code: defaults, any object.
    PLXDropTrigger any;
    ASSERT_TRUE(ReadRecord(any, 0x05000100, [](RKCompiledFile& c) { kA.Write(c); }));
    EXPECT_EQ(any.GetEvent(), PLXDropTrigger::kDefaultEvent);
    EXPECT_EQ(any.IsAnyObject(), 1);
    PLXDropTrigger anyC(kC, 0x800201);
    EXPECT_TRUE(any.Matches(&anyC));
    // A count far past the record ends with the record.
    PLXDropTrigger huge;
    ASSERT_TRUE(ReadRecord(huge, 0x05000100, [](RKCompiledFile& c) {
        kA.Write(c);
        W32(c, 0x800201);
        W8(c, 0);
        W32(c, 0x7FFFFFFF);
        kB.Write(c);
    }));
    EXPECT_EQ(huge.GetCodes().size(), 1u);
    // Equals: same codes in any order.
    PLXDropTrigger reordered;
    ReadRecord(reordered, 0x05000100, [](RKCompiledFile& c) {
        kA.Write(c);
        W32(c, 0x800202);
        W8(c, 0);
        W32(c, 2);
        kC.Write(c);
        kB.Write(c);
    });
    EXPECT_TRUE(listed.Equals(&reordered));
    // A missing dropped-object code ends the read.
    PLXDropTrigger empty;
    EXPECT_FALSE(ReadRecord(empty, 0x05000100, [](RKCompiledFile& c) { W32(c, 1); }));
}

TEST(TriggerKinds, CollisionRecordsAndMatching)
{
    PLXCollisionTrigger t;
    ASSERT_TRUE(ReadRecord(t, 0x05000100, [](RKCompiledFile& c) {
        W32(c, 0x810002);
        W16(c, 2);
        kA.Write(c);
        kB.Write(c);
    }));
    EXPECT_EQ(t.GetEvent(), 0x810002);
    PLXCollisionTrigger hitB(kB, 0x810002), hitC(kC, 0x810002), startB(kB, 0x810001),
        none(PLXObjectCode::Zero(), 0x810002);
    EXPECT_TRUE(t.Matches(&hitB));
    EXPECT_FALSE(t.Matches(&hitC));
    EXPECT_FALSE(t.Matches(&startB));
    EXPECT_TRUE(none.GetCodes().empty());
    EXPECT_FALSE(t.Matches(&none));
    PLXCollisionTrigger same(t), swapped;
    EXPECT_TRUE(t.Equals(&same));
    ReadRecord(swapped, 0x05000100, [](RKCompiledFile& c) {
        W32(c, 0x810002);
        W16(c, 2);
        kB.Write(c);
        kA.Write(c);
    });
    EXPECT_FALSE(t.Equals(&swapped));
    // Count and codes are mandatory.
    PLXCollisionTrigger cut;
    EXPECT_FALSE(ReadRecord(cut, 0x05000100, [](RKCompiledFile& c) {
        W32(c, 0x810001);
        W16(c, 3);
        kA.Write(c);
    }));
}

TEST(TriggerKinds, CollisionActivateWatchesTheListedActiveObjectsOfThePage)
{
    using Active = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;
    PLXTestPage page(1);
    auto* a = new Active(kA);
    auto* b = new Active(kB);
    page.AddChild(a, nullptr);
    a->AddChild(b, nullptr); // found at any depth of the page
    Active loose(PLXObjectCode(1, 3, 9));
    PLXCollisionTrigger t;
    ASSERT_TRUE(ReadRecord(t, 0x05000100, [](RKCompiledFile& c) {
        W32(c, 0x810001);
        W16(c, 3);
        kB.Write(c);
        kC.Write(c); // on no page
        kA.Write(c); // the host itself
    }));
    for (int pass = 0; pass < 2; ++pass) // a second activation adds nothing
        t.Activate(nullptr, a);
    EXPECT_EQ(a->CollisionPartners(), (std::vector<PLXObjectCode>{kB}));
    EXPECT_EQ(b->CollisionWatchers(), (std::vector<PLXObjectCode>{kA}));
    EXPECT_TRUE(a->CollisionWatchers().empty());
    // Hosts that are off any page or not active objects watch nothing.
    t.Activate(nullptr, &loose);
    EXPECT_TRUE(loose.CollisionPartners().empty());
    Host plain;
    t.Activate(nullptr, &plain);
    EXPECT_EQ(b->CollisionWatchers().size(), 1u);
}

TEST(TriggerKinds, TestTriggerComparisons)
{
    const PLXObjectCode q(0, 20, 1), r(0, 20, 2);
    const struct {
        int32_t event;
        PLXObjectCode code;
        int32_t value;
        PLXCBTTrigger probe;
        bool match;
    } cases[] = {
        {0x880001, q, 1, {0x880001, q, 1}, true},   {0x880001, q, 1, {0x880001, q, 2}, false},
        {0x880002, q, 1, {0x880002, r, 1}, false},  {0x880003, q, 1, {0x880003, q, 9}, true},
        {0x880005, q, 1, {0x880005, r, 1}, false},  {0x880006, q, 4, {0x880006, r, 4}, true},
        {0x880007, q, 4, {0x880007, q, 5}, false},  {0x880008, q, 1, {0x880008, r, 7}, true},
        {0x880009, q, 1, {0x880008, q, 1}, false},  {0x880010, q, 1, {0x880010, q, 1}, false},
        {0, q, 1, {0, q, 1}, false},
    };
    for (const auto& c : cases) {
        PLXCBTTrigger stored(c.event, c.code, c.value);
        auto probe = c.probe;
        EXPECT_EQ(stored.Matches(&probe), c.match) << std::hex << c.event;
    }
    PLXCBTTrigger read;
    ASSERT_TRUE(ReadRecord(read, 0x05000100, [&](RKCompiledFile& c) {
        W32(c, 0x880004);
        q.Write(c);
    }));
    EXPECT_EQ(read.GetValue(), 1);
    EXPECT_EQ(read.GetCode(), q);
}

TEST(TriggerKinds, RecordDefaults)
{
    PLXKeyboardTrigger key;
    ASSERT_TRUE(ReadRecord(key, 0x05000100, [](RKCompiledFile& c) { W16(c, 27); }));
    EXPECT_EQ(key.GetKey(), 27);
    EXPECT_EQ(key.GetModifiers(), 0xFFFF);
    EXPECT_EQ(key.GetEvent(), 0x800401);
    PLXKeyboardTrigger full;
    ASSERT_TRUE(ReadRecord(full, 0x05000100, [](RKCompiledFile& c) {
        W16(c, 65);
        W16(c, 0x100);
        W32(c, 0x800402);
    }));
    EXPECT_EQ(full.GetModifiers(), 0x100);
    EXPECT_EQ(full.GetEvent(), 0x800402);
    PLXMouseTrigger mouse;
    EXPECT_EQ(mouse.GetEvent(), 0xFFFF);
    EXPECT_FALSE(ReadRecord(mouse, 0x05000100, [](RKCompiledFile&) {}));
    PLXAutoStartTrigger start;
    ASSERT_TRUE(ReadRecord(start, 0x05000100, [](RKCompiledFile&) {}));
    EXPECT_EQ(start.GetEvent(), 0x800100);
    PLXJoystickTrigger stick;
    ASSERT_TRUE(ReadRecord(stick, 0x05000100, [](RKCompiledFile& c) { W32(c, 0x840002); }));
    EXPECT_EQ(stick.GetEvent(), 0x840002);
    PLXTickerTrigger ticker;
    EXPECT_FALSE(ReadRecord(ticker, 0x05000100, [](RKCompiledFile&) {}));
    PLXVariableChangedTrigger var;
    ASSERT_TRUE(ReadRecord(var, 0x05000100, [](RKCompiledFile& c) { c.WriteString(RKString("Score")); }));
    EXPECT_STREQ(var.GetName().GetText(), "Score");
}

TEST(TriggerKinds, KeyboardActionComparesTheWholeKey)
{
    PLXKeyboardObjectAction a, b;
    a.SetActionCode(9);
    b.SetActionCode(9);
    a.SetKey(65);
    b.SetKey(65);
    a.SetKeyValue(0x1E0001);
    b.SetKeyValue(0x1E0001);
    EXPECT_TRUE(a.IsEqual(&b));
    b.SetModifiers(0x100);
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetModifiers(0);
    b.SetKeyValue(0x401E0001);
    EXPECT_FALSE(a.IsEqual(&b));
}

TEST(TriggerKinds, TickerRunsOnItsRhythmWhileAttached)
{
    PLXTestApp app;
    app.Pass(1000);
    auto* list = new PLXActionList;
    auto* entry = new PLXTestEntry(1);
    list->AddEntry(entry);
    Host host;
    PLXTickerTrigger ticker;
    ticker.SetInterval(300);
    ticker.Activate(list, &host);
    EXPECT_EQ(ticker.GetNextDue(), 1300u);
    for (uint32_t t : {1100u, 1299u})
        app.Pass(t);
    EXPECT_EQ(entry->executed, 0);
    app.Pass(1300);
    EXPECT_EQ(entry->executed, 1);
    app.Pass(1650); // late: the next counts from here
    EXPECT_EQ(entry->executed, 2);
    app.Pass(1900);
    EXPECT_EQ(entry->executed, 2);
    // Hidden: keeps the rhythm, runs nothing.
    host.shown = false;
    app.Pass(1950);
    EXPECT_EQ(entry->executed, 2);
    EXPECT_EQ(ticker.GetNextDue(), 2250u);
    host.shown = true;
    app.Pass(2250);
    EXPECT_EQ(entry->executed, 3);
    ticker.Deactivate(list, &host);
    EXPECT_EQ(ticker.GetNextDue(), PLXTickerTrigger::kNever);
    app.Pass(5000);
    EXPECT_EQ(entry->executed, 3);
    // -1 never runs.
    PLXTickerTrigger never;
    never.SetInterval(-1);
    never.Activate(list, &host);
    app.Pass(10000);
    app.Pass(20000);
    EXPECT_EQ(entry->executed, 3);
    EXPECT_EQ(never.GetNextDue(), PLXTickerTrigger::kNever);
    entry->Release();
    list->Release();
}

TEST(TriggerKinds, TickerOnAHiddenGraphicalObjectRunsNothing)
{
    PLXTestApp app;
    app.Pass(1000);
    auto* list = new PLXActionList;
    auto* entry = new PLXTestEntry(1);
    list->AddEntry(entry);
    PLXTestGraphical object(1);
    PLXTickerTrigger ticker;
    ticker.SetInterval(100);
    ticker.Activate(list, &object);
    for (int32_t state : {PLXGraphicalObject::kHidden, PLXGraphicalObject::kShowing, PLXGraphicalObject::kHiding}) {
        object.SetDisplayState(state);
        app.Pass(ticker.GetNextDue());
    }
    EXPECT_EQ(entry->executed, 0);
    object.SetDisplayState(PLXGraphicalObject::kShown);
    app.Pass(ticker.GetNextDue());
    EXPECT_EQ(entry->executed, 1);
    ticker.Deactivate(list, &object);
    entry->Release();
    list->Release();
}

TEST(TriggerKinds, TickerDueTimesSurviveTheClockWrap)
{
    PLXTestApp app;
    app.Pass(0xFFFFFF00u);
    auto* list = new PLXActionList;
    auto* entry = new PLXTestEntry(1);
    list->AddEntry(entry);
    Host host;
    PLXTickerTrigger ticker;
    ticker.SetInterval(0x200);
    ticker.Activate(list, &host);
    EXPECT_EQ(ticker.GetNextDue(), 0x100u);
    uint32_t next = 0;
    EXPECT_TRUE(ticker.UpdateScheduled(0xFFFFFFF0u, next));
    EXPECT_EQ(entry->executed, 0);
    EXPECT_TRUE(ticker.UpdateScheduled(0x100u, next));
    EXPECT_EQ(entry->executed, 1);
    EXPECT_EQ(next, 0x300u);
    ticker.Deactivate(list, &host);
    entry->Release();
    list->Release();
}

// An object on a page shown in a further view sits in a copy of the page
// instance: its variable triggers listen in the page's scope all the same.
TEST(TriggerKinds, VariableChangedOnAPageCopyListensInThePageScope)
{
    PLXTestApp app;
    auto* list = new PLXActionList;
    auto* entry = new PLXTestEntry(1);
    list->AddEntry(entry);
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    page.DefineVariable("Local", RKScriptValue(0));
    PLXPageInstanceCopy copy(&page);
    struct CopyHost : Host {
        PLXRecursiveObjectContainer* GetPageInstance() override { return shown; }
        PLXRecursiveObjectContainer* shown = nullptr;
    } host;
    host.shown = &copy;
    PLXVariableChangedTrigger onLocal("Local");
    onLocal.Activate(list, &host);
    page.SetVariable("Local", RKScriptValue(1));
    EXPECT_EQ(entry->executed, 1);
    onLocal.Deactivate(list, &host);
    page.SetVariable("Local", RKScriptValue(2));
    EXPECT_EQ(entry->executed, 1);
    page.ClearProperties();
    entry->Release();
    list->Release();
}

TEST(TriggerKinds, VariableChangedRunsThroughTheScope)
{
    PLXTestApp app;
    auto* list = new PLXActionList;
    auto* entry = new PLXTestEntry(1);
    list->AddEntry(entry);
    PLXScriptGlobalObject publication, page;
    page.SetParentScope(&publication);
    publication.DefineVariable("Score", RKScriptValue(0));
    page.DefineVariable("Local", RKScriptValue(0));
    PLXVariableChangedTrigger onScore("Score"), onLocal("Local");
    onScore.ActivateInScope(list, &page);
    onLocal.ActivateInScope(list, &page);
    publication.SetVariable("Score", RKScriptValue(1));
    EXPECT_EQ(entry->executed, 1);
    page.BeginBatch();
    page.SetVariable("Local", RKScriptValue(1));
    page.SetVariable("Local", RKScriptValue(2));
    EXPECT_EQ(entry->executed, 1);
    page.EndBatch();
    EXPECT_EQ(entry->executed, 2);
    onScore.Deactivate(list, nullptr);
    onLocal.Deactivate(list, nullptr);
    publication.SetVariable("Score", RKScriptValue(2));
    page.SetVariable("Local", RKScriptValue(3));
    EXPECT_EQ(entry->executed, 2);
    page.ClearProperties();
    publication.ClearProperties();
    entry->Release();
    list->Release();
}
