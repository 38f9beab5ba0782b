// Records read by their own kind-3 class code are found whether the file
// keys them by the code's first four bytes or by all eight.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXTickerTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "player/PLXPlayerClassRegistrations.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "testsupport/RKTestPlayerRun.h"

namespace {

constexpr uint32_t kVersion = 0x05000110;
constexpr uint32_t kSentinel = 0x5E47;

std::unique_ptr<PLXFileDataObject> Make(int16_t classId)
{
    std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(PLXObjectCode(3, classId, 0)));
    auto* data = dynamic_cast<PLXFileDataObject*>(made.get());
    if (data)
        made.release();
    return std::unique_ptr<PLXFileDataObject>(data);
}

// The transitions info's own Read reads nothing: its record is read by
// ReadTransitions.
void ReadRecord(PLXFileDataObject& object, RKFolderFile& file)
{
    if (auto* info = dynamic_cast<PLXTransitionsInfo*>(&object))
        info->ReadTransitions(file);
    else
        object.Read(file);
}

// Every registered kind-3 class takes its record, under either key form, and
// leaves the search after it: the next record is the one behind it. One
// folder holds every kind's record, each followed by a numbered sentinel.
TEST(KindThreeKeys, EveryKindTakesItsRecordUnderEitherKeyForm)
{
    PLXPlayerClassRegistrations::RegisterAll();
    PLXAppearanceClasses::Register();
    std::vector<const PLXPlayerClassRegistrations::Row*> rows;
    for (const PLXPlayerClassRegistrations::Row& row : PLXPlayerClassRegistrations::GetRows())
        if (row.kind == 3 && Make(row.classId))
            rows.push_back(&row);
    // The events, actions, triggers, looks, elements and transition records
    // of the program so far.
    EXPECT_GE(rows.size(), 50u);
    for (const char* form : {"kc", ""}) {
        SCOPED_TRACE(*form ? "under four bytes" : "under eight bytes");
        std::string body;
        for (size_t i = 0; i < rows.size(); ++i) {
            char lines[160];
            // Zeros read as empty lists and counts.
            std::snprintf(lines, sizeof lines, "  entry %s 3/%d/0\n    data zeros 256\n  entry keyless\n    data u32 %zu\n",
                          form, rows[i]->classId, i + 1);
            body += lines;
        }
        PLXWrittenFolder f(kVersion, body);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]->className);
            std::unique_ptr<PLXFileDataObject> object = Make(rows[i]->classId);
            try {
                ReadRecord(*object, f.File());
            } catch (const RKFileNonFatalException&) {
                // Defaults kept: the record was taken all the same.
            }
            PLXFolderScope next(f.File());
            next.OpenNext();
            uint32_t value = 0;
            f.File().Read(&value, 4);
            ASSERT_EQ(value, i + 1);
        }
    }
}

// Records with records inside them, read field by field in both forms and
// with both forms side by side.
template <class T>
std::unique_ptr<T> ReadIn(const std::string& keys, const std::string& line, int16_t classId)
{
    PLXWrittenFolder f(kVersion, "  " + line + "\n", keys);
    std::unique_ptr<PLXFileDataObject> object = Make(classId);
    EXPECT_NE(object, nullptr);
    if (!object)
        return nullptr;
    ReadRecord(*object, f.File());
    auto* typed = dynamic_cast<T*>(object.get());
    EXPECT_NE(typed, nullptr);
    if (typed)
        object.release();
    return std::unique_ptr<T>(typed);
}

TEST(KindThreeKeys, NestedRecordsReadTheirFieldsInEitherForm)
{
    PLXPlayerClassRegistrations::RegisterAll();
    PLXAppearanceClasses::Register();
    for (const char* keys : {"keys 4", "keys 8", ""}) {
        SCOPED_TRACE(keys);
        auto look = ReadIn<PLXGraphicalAppearance>(keys,
                                                   "appearance id 7 parent 3\n"
                                                   "    background type 1 colours 0x00ABCDEF 0\n"
                                                   "    border width 5\n"
                                                   "    modifier\n      pair 2 9",
                                                   34);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->GetId(), 7);
        EXPECT_EQ(look->GetParentId(), 3);
        auto* back = dynamic_cast<PLXBackgroundAppearance*>(look->FindElement(PLXObjectCode(3, 35, 0), false));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->colours[0], 0x00ABCDEFu);
        auto* border = dynamic_cast<PLXBorderAppearance*>(look->FindElement(PLXObjectCode(3, 36, 0), false));
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->width, 5);
        auto* modifier =
            dynamic_cast<PLXAppearanceModifierElement*>(look->FindElement(PLXObjectCode(3, 38, 0), false));
        ASSERT_NE(modifier, nullptr);
        EXPECT_EQ(modifier->GetStateIndex(2), 9);

        auto info = ReadIn<PLXTransitionsInfo>(
            keys, "transitions\n    transition 5 duration 250\n      revealblock\n      zoomblock", 65);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetCount(), 1);
        PLXTransition* t = info->GetTransition(5);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->durationMs, 250);
        ASSERT_EQ(t->GetBlocks().size(), 2u);
        EXPECT_EQ(t->GetBlocks()[1]->GetObjectCode(), PLXObjectCode(3, 69, 0));

        auto event = ReadIn<PLXEvent>(keys,
                                      "event 3/0/1 name \"go\"\n    action 3/1/2 action 12\n"
                                      "    trigger 3/51/1 interval 250",
                                      0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(std::string(event->GetName().GetText()), "go");
        ASSERT_NE(event->GetActionList(), nullptr);
        EXPECT_EQ(event->GetActionList()->GetEntryCount(), 1);
        ASSERT_NE(event->GetTriggerList(), nullptr);
        ASSERT_EQ(event->GetTriggerList()->GetCount(), 1);
        auto* ticker = dynamic_cast<PLXTickerTrigger*>(event->GetTriggerList()->GetAt(0));
        ASSERT_NE(ticker, nullptr);
        EXPECT_EQ(ticker->GetInterval(), 250);
    }
}

// A short-keyed record right after a long-keyed one of the same code, and
// the other way round, are each found in turn; one keyed by its four bytes
// alone (no bytes after the key) is an empty record, not a damaged folder.
TEST(KindThreeKeys, BothFormsSideBySideAndARecordOfNothingButItsKey)
{
    const char* orders[] = {
        "  entry kc 3/38/0\n    data u16 1 i32 2 i32 4\n  entry 3/38/0\n    data u16 1 i32 2 i32 6\n",
        "  entry 3/38/0\n    data u16 1 i32 2 i32 4\n  entry kc 3/38/0\n    data u16 1 i32 2 i32 6\n",
    };
    for (const char* body : orders) {
        SCOPED_TRACE(body);
        PLXWrittenFolder f(kVersion, body);
        int32_t ids[2] = {};
        for (int32_t& id : ids) {
            PLXAppearanceModifierElement modifier;
            modifier.Read(f.File());
            id = modifier.GetStateIndex(2);
        }
        EXPECT_EQ(ids[0], 4);
        EXPECT_EQ(ids[1], 6);
    }
    PLXWrittenFolder f(kVersion, "  entry kc 3/38/0\n  entry keyless\n    data u32 1\n");
    PLXAppearanceModifierElement modifier;
    modifier.Read(f.File()); // found, with no pairs
    EXPECT_EQ(modifier.GetStateIndex(2), -1);
    PLXFolderScope next(f.File());
    next.OpenNext();
    uint32_t value = 0;
    f.File().Read(&value, 4);
    EXPECT_EQ(value, 1u);
}

// The page background of a file that keys its look records by four bytes is
// drawn, as it is in one that keys them by eight.
TEST(KindThreeKeys, APageBackgroundKeyedByFourBytesIsDrawn)
{
    for (const char* keys : {" keys 4", " keys 8"}) {
        SCOPED_TRACE(keys);
        std::string description = std::string("container plain version 0x05000110") + keys + R"(
publication
  properties
    title "Keys"
    size 320 240
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "Keys"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
        background type 1 colours 0x0000FF00 0x0000FF00
)";
        RKTestPlayerOptions options;
        options.input = "500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.frames.empty());
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(run.frames.back().file, 160, 120, rgb));
        EXPECT_EQ(rgb, 0x00FF00u);
    }
}

} // namespace
