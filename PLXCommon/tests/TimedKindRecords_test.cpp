// Stored records of the sequence, the object list, the sound objects and the
// sound action, written by the writer (some cut short) and read back; the
// object list's operations and script methods.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXPowerpointShowAction.h"
#include "PLXCommon/Actions/PLXSCORMAction.h"
#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Objects/PLXPlayerBrowser.h"
#include "PLXCommon/Objects/PLXPlayerCDAudioObject.h"
#include "PLXCommon/Objects/PLXPlayerMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerObjectListObject.h"
#include "PLXCommon/Objects/PLXPlayerSequence.h"
#include "PLXCommon/Objects/PLXPlayerWaveObject.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXTestWrittenFile.h"
#include "script/RKScriptValue.h"

namespace TimedKindRecordsTest {

std::string Container(const std::string& records, const char* version = "0x5000110")
{
    return std::string("container plain version ") + version + "\nfolder 0\n" + records;
}

using Codes = std::vector<PLXObjectCode>;

// A stored track entry of no fields.
class StoredEntry : public PLXTestEntry {
public:
    static constexpr int16_t kClassId = 232;
    StoredEntry() : PLXTestEntry(0) {}
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        scope.OpenObjectChunk(PLXObjectCode(3, kClassId, 0), 4);
    }
};
PLXCodedObject* MakeStoredEntry(uint32_t, uint32_t)
{
    return new StoredEntry;
}
PLXClassRegistration regStoredEntry(3, StoredEntry::kClassId, &MakeStoredEntry);

Codes Listed(PLXPlayerObjectListObject& list)
{
    const auto& l = list.GetKindProperties()->GetListed();
    return Codes(l.begin(), l.end());
}

TEST(TimedKindRecords, ObjectListCodes)
{
    const PLXObjectCode a(1, 3, 5), b(1, 3, 6);
    const struct {
        const char* body;
        Codes expected;
    } cases[] = {
        {"      listed 1/3/5\n      listed 0/0/0\n      listed 1/3/6\n", {a, b}}, // null codes dropped
        {"      end object\n", {}},                                                // ends before the count
        {"      count 2\n      listed 1/3/5\n", {a}},                             // ends after the first code
        {"      count -3\n      listed 1/3/5\n", {}},
        {"      count 0x7FFFFFFF\n      listed 1/3/6\n", {b}},                    // bounded by the record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PLXTestApp app;
        PLXTestWrittenFile made(Container(std::string("  objectlist 0/14/3\n    properties\n") + c.body));
        ASSERT_TRUE(made.IsReady());
        PLXPlayerObjectListObject list(PLXObjectCode(0, 14, 3));
        list.Read(made.File());
        EXPECT_EQ(Listed(list), c.expected);
        EXPECT_EQ(list.GetKindProperties()->GetShownCount(), 0);
    }
}

TEST(TimedKindRecords, ObjectListOperations)
{
    PLXTestApp app;
    const PLXObjectCode A(1, 3, 1), B(1, 3, 2), C(1, 3, 3), X(1, 3, 9);
    using P = PLXObjectListObject::PLXObjectListObjectProperties;
    const struct {
        Codes start;
        int32_t position;
        Codes expected;
    } adds[] = {
        {{}, -1, {X}},          {{}, 0, {X}},           {{A, B, C}, 1, {A, X, B, C}}, {{A, B, C}, 0, {X, A, B, C}},
        {{A, B, C}, 3, {A, B, C, X}}, {{A, B, C}, -5, {A, B, C, X}}, {{A, B, C}, -1, {A, B, C, X}},
        {{A, B, C}, 2, {A, B, X, C}},
    };
    for (const auto& c : adds) {
        P p;
        for (const auto& code : c.start)
            p.Add(code, -1);
        p.Add(X, c.position);
        EXPECT_EQ(Codes(p.GetListed().begin(), p.GetListed().end()), c.expected) << c.position;
        PLXObjectCode at;
        for (int32_t i = 0; i < int32_t(c.expected.size()); ++i) {
            ASSERT_TRUE(p.GetListedAt(i, at));
            EXPECT_EQ(at, c.expected[size_t(i)]);
        }
        EXPECT_FALSE(p.GetListedAt(int32_t(c.expected.size()), at));
        EXPECT_FALSE(p.GetListedAt(-1, at));
    }
    // Duplicates, removal and the shown list.
    P p;
    p.Add(A, -1);
    p.Add(B, -1);
    p.Add(A, -1);
    EXPECT_EQ(p.Find(A), 0);
    p.AppendShown(A);
    p.AppendShown(B);
    EXPECT_TRUE(p.IsShown(A));
    EXPECT_TRUE(p.Remove(A));
    EXPECT_EQ(Codes(p.GetListed().begin(), p.GetListed().end()), (Codes{B, A}));
    EXPECT_FALSE(p.IsShown(A));
    EXPECT_TRUE(p.Remove(A));
    EXPECT_FALSE(p.Remove(A));
    EXPECT_FALSE(p.Remove(C));
    EXPECT_EQ(p.GetShownCount(), 1);
    EXPECT_EQ(p.Find(A), -1);
    PLXObjectCode last;
    EXPECT_TRUE(p.RemoveLastShown(last));
    EXPECT_EQ(last, B);
    EXPECT_FALSE(p.RemoveLastShown(last));
    // A clone carries both lists; differs looks at the listed ones alone.
    p.AppendShown(C);
    std::unique_ptr<PLXObjectProperties> clone(p.Clone());
    auto* q = dynamic_cast<P*>(clone.get());
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->Same(p));
    EXPECT_TRUE(q->IsShown(C));
    q->AppendShown(A);
    EXPECT_FALSE(q->Differs(p));
    q->Add(C, 0);
    EXPECT_TRUE(q->Differs(p));
    P taken;
    taken.TakeListedFrom(*q);
    EXPECT_EQ(taken.GetListedCount(), 2);
    EXPECT_EQ(q->GetListedCount(), 0);
}

TEST(TimedKindRecords, ObjectListScriptTable)
{
    // Names and flags: only the query may run inside a text expression.
    const struct {
        const char* name;
        uint8_t safe;
    } rows[] = {{"AddObject", 0}, {"RemoveObject", 0}, {"FindObjectPosition", 1}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_STREQ(PLXObjectListObject::MethodTable[i].name, rows[i].name);
        EXPECT_EQ(PLXObjectListObject::MethodTable[i].expressionSafe, rows[i].safe);
        EXPECT_EQ(PLXObjectListObject::MethodTable[i].methodNumber, 0);
    }
    EXPECT_EQ(PLXObjectListObject::MethodTable[3].name, nullptr);
}

TEST(TimedKindRecords, SequenceFieldsAndTracks)
{
    const struct {
        const char* body;
        int16_t repeat;
        uint8_t autoStart;
        size_t tracks;
    } cases[] = {
        {"      repeats 2\n      autostart 0\n      track\n        time 10\n        anyaction 3/232/0\n"
         "      track\n        time 20\n        anyaction 3/232/0\n", 2, 0, 2},
        {"      repeats -1\n      trackcount 5\n      track\n        time 10\n        anyaction 3/232/0\n", -1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PLXTestApp app;
        PLXTestWrittenFile made(Container(std::string("  sequence 0/12/3\n    properties\n") + c.body));
        ASSERT_TRUE(made.IsReady());
        PLXPlayerSequence sequence(PLXObjectCode(0, 12, 3));
        sequence.Read(made.File());
        auto* p = sequence.GetKindProperties();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->repeatCount, c.repeat);
        EXPECT_EQ(p->autoStart, c.autoStart);
        ASSERT_EQ(p->GetTracks().size(), c.tracks);
        for (PLXSequenceTrack* t : p->GetTracks())
            EXPECT_EQ(t->GetOwner(), &sequence);
    }
}

TEST(TimedKindRecords, SoundObjectFields)
{
    PLXTestApp app;
    PLXTestWrittenFile made(Container(
        "  wave 2/0/5\n    properties\n      flags 0x06\n      playcount 3\n      start 100\n      endpos 900\n"
        "      volume 70\n      fadein 50\n      fadeout 60\n      wave name \"a.wav\" type 5\n      channel 4\n"
        "      preload 1\n"
        "  wave 2/0/6\n    properties\n      playcount 2\n      end start\n"
        "  midi 2/1/7\n    properties\n      midi number 5 type 8\n"
        "  cdaudio 2/2/8\n    properties\n      start 2\n      endpos 3\n"));
    ASSERT_TRUE(made.IsReady());
    PLXPlayerWaveObject full(PLXObjectCode(2, 0, 5)), cut(PLXObjectCode(2, 0, 6));
    PLXPlayerMidiObject midi(PLXObjectCode(2, 1, 7));
    PLXPlayerCDAudioObject cd(PLXObjectCode(2, 2, 8));
    full.Read(made.File());
    cut.Read(made.File());
    midi.Read(made.File());
    cd.Read(made.File());
    auto* w = full.GetKindProperties();
    EXPECT_EQ(w->flags, 0x06u);
    EXPECT_EQ(w->playCount, 3);
    EXPECT_EQ(w->start, 100);
    EXPECT_EQ(w->end, 900);
    EXPECT_EQ(w->volume, 70);
    EXPECT_EQ(w->fadeIn, 50);
    EXPECT_EQ(w->fadeOut, 60);
    EXPECT_STREQ(w->wave.GetName().GetText(), "a.wav");
    EXPECT_EQ(w->channel, 4);
    EXPECT_EQ(w->preload, 1);
    EXPECT_EQ(midi.GetKindProperties()->midi.GetResourceNumber(), 5);
    EXPECT_EQ(midi.GetKindProperties()->flags, 0x20u);
    EXPECT_EQ(cd.GetKindProperties()->start, 2);
    EXPECT_EQ(cd.GetKindProperties()->end, 3);
    EXPECT_EQ(cd.GetKindProperties()->volume, 100);
    EXPECT_EQ(cd.IsSoundObject(), 1);
    // Cut after the start: the optional fields keep their defaults, the resource is empty.
    auto* k = cut.GetKindProperties();
    EXPECT_EQ(k->playCount, 2);
    EXPECT_EQ(k->end, -1);
    EXPECT_EQ(k->volume, 100);
    EXPECT_EQ(k->fadeOut, 0);
    EXPECT_TRUE(k->wave.IsEmpty());
    EXPECT_EQ(k->channel, -1);
    // A copy copies the fields, never the sound.
    std::unique_ptr<PLXObject> copy(full.Clone());
    auto* c = dynamic_cast<PLXPlayerWaveObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKindProperties()->channel, 4);
    EXPECT_EQ(c->GetPlayNumber(), 0);
}

TEST(TimedKindRecords, SoundActionFieldsByCodeAndVersion)
{
    PLXTestApp app;
    const struct {
        const char* version;
        const char* line;
        int32_t code, start, end, count, mode, fade, channel, selector, volume;
        bool wait;
    } cases[] = {
        {"0x5000110", "action 330 start 5 endpos 90 loops 2 mode 1 wait 1", 330, 5, 90, 2, 1, 0, -1, 0, 100, true},
        {"0x5000110", "target 2/2/4 action 200 loops 0 mode 1", 350, 0, -1, 0, 1, 0, -1, 0, 100, false},
        {"0x4000100", "target 2/0/4 action 200 loops -1 mode 1", 330, 0, -1, -1, 2, 0, -1, 0, 100, false},
        {"0x4000100", "target 2/0/4 action 330 loops 0 mode 1", 330, 0, -1, 0, 0, 0, -1, 0, 100, false},
        {"0x5000110", "action 330 end start", 330, 0, -1, 0, 1, 0, -1, 0, 100, false},
        {"0x5000110", "action 1100 fade 300 channel 4 selection 2", 1100, 0, -1, 0, 0, 300, 4, 2, 100, false},
        {"0x5000110", "action 300 volmode 1 volume 30 fade 20 channel 3 device 2", 300, 0, -1, 0, 0, 20, 3, 2, 30, false},
        {"0x5000020", "action 300 volume 40 legacy 9 channel 6 device 3", 300, 0, -1, 0, 0, 0, 6, 3, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PLXTestWrittenFile made(Container(std::string("  entry \"ACT_\"\n    soundaction 3/4/0 ") + c.line + "\n",
                                          c.version));
        ASSERT_TRUE(made.IsReady());
        RKCompiledFile& f = made.File();
        f.OpenFolder("ACT_", 4, false, false, true);
        PLXSoundObjectAction a;
        a.Read(f);
        f.CloseFolder();
        EXPECT_EQ(a.GetActionCode(), c.code);
        EXPECT_EQ(a.GetPlayStart(), c.start);
        EXPECT_EQ(a.GetPlayEnd(), c.end);
        EXPECT_EQ(a.GetLoopCount(), c.count);
        EXPECT_EQ(a.GetLoopMode(), c.mode);
        EXPECT_EQ(a.GetSoundFadeDuration(), c.fade);
        EXPECT_EQ(a.GetSoundChannelNumber(), c.channel);
        EXPECT_EQ(a.GetSoundScope(), c.selector);
        EXPECT_EQ(a.GetVolumeValue(), c.volume);
        EXPECT_EQ(a.IsWaitingForEnd(), c.wait);
        // A clone compares equal and keeps the fields of its code.
        std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)> clone(a.Clone(),
                                                                                 [](PLXActionListEntry* e) { e->Release(); });
        EXPECT_TRUE(a.Equals(clone.get()));
    }
    // Stops of every channel compare equal whatever their channels; plain stops do not.
    PLXSoundObjectAction s1, s2;
    s1.SetActionCode(1100);
    s2.SetActionCode(1100);
    s1.SetStop(0, 3, 2);
    s2.SetStop(0, 5, 2);
    EXPECT_TRUE(s1.Equals(&s2));
    s1.SetActionCode(201);
    s2.SetActionCode(201);
    EXPECT_FALSE(s1.Equals(&s2));
}

TEST(TimedKindRecords, ObjectListShowRecordsCopiesAndRemaps)
{
    const struct {
        const char* line;
        PLXObjectCode list, page;
        bool same; // as the new action
    } cases[] = {
        {"", PLXObjectCode(0, 0, 0), PLXObjectCode(0, 0, 8), true},
        {"operation 2100 list 0/14/8 page 0/4/2 random 1", PLXObjectCode(0, 14, 8), PLXObjectCode(0, 4, 2), false},
        // Without the flag the page is not stored and stays (0, 0, 8).
        {"operation 2101 list 0/14/8 gotopage 0 random 0", PLXObjectCode(0, 14, 8), PLXObjectCode(0, 0, 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PLXTestWrittenFile made(Container(std::string("  entry \"ACT_\"\n    objectlistshow 3/115/0 ") + c.line + "\n"));
        ASSERT_TRUE(made.IsReady());
        RKCompiledFile& f = made.File();
        f.OpenFolder("ACT_", 4, false, false, true);
        PLXPowerpointShowAction a;
        a.SetObjectList(PLXObjectCode(9, 9, 9));
        a.Read(f);
        f.CloseFolder();
        EXPECT_EQ(a.GetObjectList(), c.list);
        EXPECT_EQ(a.GetPage(), c.page);
        PLXPowerpointShowAction fresh;
        EXPECT_EQ(a.Equals(&fresh), c.same);
        std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)> clone(a.Clone(),
                                                                                 [](PLXActionListEntry* e) { e->Release(); });
        EXPECT_TRUE(a.Equals(clone.get()));
        // Copying a page remaps both codes; the copy then differs.
        PLXObjectCodeRemap remap;
        remap.AddPair(PLXObjectCode(0, 14, 8), PLXObjectCode(0, 14, 30));
        remap.AddPair(PLXObjectCode(0, 4, 2), PLXObjectCode(0, 4, 31));
        clone->RemapObjectCodes(remap);
        auto* moved = dynamic_cast<PLXPowerpointShowAction*>(clone.get());
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->GetObjectList(), c.list == PLXObjectCode(0, 14, 8) ? PLXObjectCode(0, 14, 30) : c.list);
        EXPECT_EQ(moved->GetPage(), c.page == PLXObjectCode(0, 4, 2) ? PLXObjectCode(0, 4, 31) : c.page);
        EXPECT_EQ(a.Equals(moved), c.list != PLXObjectCode(0, 14, 8));
    }
    // Each stored field takes part in the comparison.
    PLXPowerpointShowAction base, other;
    const std::vector<std::function<void(PLXPowerpointShowAction&)>> changes = {
        [](PLXPowerpointShowAction& x) { x.SetOperation(2101); },
        [](PLXPowerpointShowAction& x) { x.SetObjectList(PLXObjectCode(0, 14, 1)); },
        [](PLXPowerpointShowAction& x) { x.SetGotoPage(false, PLXObjectCode(0, 0, 8)); },
        [](PLXPowerpointShowAction& x) { x.SetGotoPage(true, PLXObjectCode(0, 0, 9)); },
        [](PLXPowerpointShowAction& x) { x.SetRandom(true); },
    };
    for (const auto& change : changes) {
        PLXPowerpointShowAction changed;
        change(changed);
        EXPECT_FALSE(base.Equals(&changed));
    }
    EXPECT_TRUE(base.Equals(&other));
}

TEST(TimedKindRecords, SCORMRecordsAllFieldsRequired)
{
    PLXTestWrittenFile made(Container("  entry \"ACT_\"\n    scorm 3/129/0 command 2904 spare 5 element \"cmi.core.score.raw\" "
                                      "variable \"v\" value 80 source 2\n"
                                      "  entry \"NEW_\"\n    scorm 3/129/0\n"
                                      "  entry \"CUT_\"\n    scorm 3/129/0 command 2901 end spare\n"));
    ASSERT_TRUE(made.IsReady());
    RKCompiledFile& f = made.File();
    f.OpenFolder("ACT_", 4, false, false, true);
    PLXSCORMAction a;
    a.Read(f);
    f.CloseFolder();
    EXPECT_EQ(a.GetCommand(), 2904);
    EXPECT_EQ(a.GetSpare(), 5);
    EXPECT_STREQ(a.GetElement().GetText(), "cmi.core.score.raw");
    EXPECT_STREQ(a.GetVariable().GetText(), "v");
    EXPECT_EQ(a.GetValue().ToInteger(), 80);
    EXPECT_EQ(a.GetValueSource(), 2);
    f.OpenFolder("NEW_", 4, false, false, true);
    PLXSCORMAction b;
    b.Read(f);
    f.CloseFolder();
    EXPECT_EQ(b.GetCommand(), 1400);
    EXPECT_STREQ(b.GetElement().GetText(), "cmi.core.score");
    EXPECT_TRUE(b.GetValue().IsUndefined());
    // A record that ends early is an error, not a default.
    f.OpenFolder("CUT_", 4, false, false, true);
    PLXSCORMAction c;
    EXPECT_THROW(c.Read(f), RKFileException);
    f.CloseFolder();
}


// Records laid out entry by entry, not by the writer's kind records: each
// kind's fields sit in the object's unnamed properties record, the sequence's
// before the object level's record, the sound's and the browser's after the
// base level's.
TEST(TimedKindRecords, HandLaidRecordsAreReadFromTheObjectsUnnamedPropertiesRecord)
{
    PLXTestApp app;
    const char* const objectLevel = "        entry keyless\n          entry keyless\n";
    const std::string records =
        std::string("  entry 0/12/3\n    entry keyless\n      data i16 1 i32 -1\n      entry keyless\n"
                    "        data i16 3 u8 1 code 0/0/0 i32 0\n") +
        objectLevel +
        "    data str \"Timing\"\n"
        "  entry 2/0/5\n    entry keyless\n      data i16 1 i32 -1\n      entry keyless\n" +
        objectLevel +
        "        data u8 0x22 i16 3 i32 100 i32 -1 i16 50 i32 0 i32 0\n"
        "        entry keyless\n          data i32 -1 str \"a.wav\" i32 -1 u8 1 i32 -1\n"
        "        data i16 2 u8 1\n"
        "    data str \"Narration\"\n"
        "  entry 1/17/7\n    entry keyless\n      data i16 1 i32 -1\n      entry keyless\n"
        "        entry keyless\n          entry keyless\n            entry keyless\n"
        "          data i32 0 i32 0 i32 10 i32 10 u8 1\n"
        "        data u8 0\n"
        "        entry keyless\n          data i32 -1 str \"page.html\" i32 -1 u8 1 i32 -1\n"
        "        data u8 0 u8 0 u8 1 u8 0 u8 1 str \"T\"\n"
        "    data str \"Pane\"\n";
    PLXTestWrittenFile made(Container(records));
    ASSERT_TRUE(made.IsReady());
    PLXPlayerSequence sequence(PLXObjectCode(0, 12, 3));
    PLXPlayerWaveObject wave(PLXObjectCode(2, 0, 5));
    PLXPlayerBrowser browser(PLXObjectCode(1, 17, 7));
    sequence.Read(made.File());
    wave.Read(made.File());
    browser.Read(made.File());
    auto* s = sequence.GetKindProperties();
    EXPECT_EQ(s->repeatCount, 3);
    EXPECT_EQ(s->autoStart, 1);
    auto* w = wave.GetKindProperties();
    EXPECT_EQ(w->flags, 0x22u);
    EXPECT_EQ(w->playCount, 3);
    EXPECT_EQ(w->start, 100);
    EXPECT_EQ(w->volume, 50);
    EXPECT_STREQ(w->wave.GetName().GetText(), "a.wav");
    EXPECT_EQ(w->channel, 2);
    EXPECT_EQ(w->preload, 1);
    auto* b = browser.GetKindProperties();
    EXPECT_EQ(b->designRect.right, 10);
    EXPECT_EQ(b->navigateAtStart, 0);
    EXPECT_EQ(b->border, 0);
    EXPECT_STREQ(b->text.GetText(), "T");
}

} // namespace TimedKindRecordsTest
