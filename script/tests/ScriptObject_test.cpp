// Script objects: the property protocol with attributes, prototype chains,
// property enumeration, reference counting and the object table.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rklib2/RKUtil2/RKStringHash.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptPropertyTable.h"
#include "script/tests/ScriptFrontFixture.h"

namespace {
class ObjectWithPrototype : public RKScriptObject {
public:
    explicit ObjectWithPrototype(RKScriptObject* prototype) : m_prototype(prototype) {}
    RKScriptObject* GetPrototype() override { return m_prototype; }
    RKScriptObject* m_prototype;
};

// Counts its destruction.
class CountedObject : public RKScriptObject {
public:
    explicit CountedObject(int& deleted) : m_deleted(deleted) {}
    ~CountedObject() override { ++m_deleted; }
    int& m_deleted;
};

std::vector<std::string> Enumerate(RKScriptObject& object)
{
    std::vector<std::string> names;
    RKScriptObject::PropertyEnumerator* enumerator = object.CreatePropertyEnumerator();
    while (const RKString* name = object.NextProperty(enumerator))
        names.push_back(name->GetText());
    EXPECT_EQ(nullptr, enumerator);
    return names;
}
}

TEST(ScriptObject, PutHonoursReadOnlyAndTakesTheNewAttributes)
{
    RKScriptObject object;
    object.PutDirect("fixed", RKScriptValue(1), RKScriptAttributeReadOnly);
    EXPECT_FALSE(object.CanPut("fixed"));
    EXPECT_FALSE(object.Put("fixed", RKScriptValue(2)));
    EXPECT_EQ(1.0, object.Get("fixed")->GetNumber());

    object.PutDirect("kept", RKScriptValue(1), RKScriptAttributeDontDelete);
    EXPECT_FALSE(object.Delete("kept"));
    // A plain value put over it replaces the attributes with its own.
    EXPECT_TRUE(object.Put("kept", RKScriptValue(2)));
    EXPECT_EQ(0, object.Get("kept")->GetAttributes());
    EXPECT_TRUE(object.Delete("kept"));
    EXPECT_FALSE(object.HasProperty("kept"));

    EXPECT_TRUE(object.Delete("missing"));
    EXPECT_TRUE(object.Get("missing")->IsUndefined());
    EXPECT_EQ(&RKScriptValue::Undefined(), object.Get("missing"));
    EXPECT_TRUE(object.RemoveProperty("fixed"));
    EXPECT_FALSE(object.RemoveProperty("fixed"));
    EXPECT_TRUE(object.GetPrimitiveValue()->IsNull());
    EXPECT_EQ(16, object.GetObjectType());
}

TEST(ScriptObject, PrototypeChain)
{
    RKScriptObject prototype;
    prototype.Put("shared", RKScriptValue("proto"));
    prototype.PutDirect("locked", RKScriptValue(1), RKScriptAttributeReadOnly);
    ObjectWithPrototype object(&prototype);
    EXPECT_STREQ("proto", object.Get("shared")->GetStringBuffer());
    EXPECT_TRUE(object.HasProperty("shared"));
    EXPECT_FALSE(object.HasOwnProperty("shared"));
    // A read-only property of the prototype keeps the object from taking one.
    EXPECT_FALSE(object.Put("locked", RKScriptValue(2)));
    EXPECT_FALSE(object.HasOwnProperty("locked"));
    object.Put("shared", RKScriptValue("own"));
    EXPECT_STREQ("own", object.Get("shared")->GetStringBuffer());
    EXPECT_STREQ("proto", prototype.Get("shared")->GetStringBuffer());
}

TEST(ScriptObject, EnumerationVisitsBucketsThenThePrototype)
{
    RKScriptObject prototype;
    prototype.Put("c", RKScriptValue(3));
    prototype.Put("a", RKScriptValue(1));
    ObjectWithPrototype object(&prototype);
    object.Put("b", RKScriptValue(2));
    object.Put("a", RKScriptValue(1));
    // Bucket of a name: RKStringHash modulo 11 ("a" 9, "b" 10, "c" 0).
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "a"}), Enumerate(object));

    // Within a bucket the newest property comes first: "a" and "l" share bucket 9.
    RKScriptObject same;
    same.Put("a", RKScriptValue(1));
    same.Put("l", RKScriptValue(2));
    EXPECT_EQ((std::vector<std::string>{"l", "a"}), Enumerate(same));

    // A foreign or finished enumerator yields nothing.
    RKScriptObject::PropertyEnumerator* foreign = same.CreatePropertyEnumerator();
    EXPECT_EQ(nullptr, object.NextProperty(foreign));
    same.DeletePropertyEnumerator(foreign);
    EXPECT_EQ(nullptr, foreign);
}

TEST(ScriptObject, EnumerationSurvivesChangesOfTheObjects)
{
    RKScriptObject object;
    for (const char* name : {"a", "b", "c", "d", "e"})
        object.Put(name, RKScriptValue(1));
    RKScriptObject::PropertyEnumerator* enumerator = object.CreatePropertyEnumerator();
    const RKString* first = object.NextProperty(enumerator);
    ASSERT_NE(nullptr, first);
    // Remove every other property while the enumeration stands on the next one.
    std::vector<std::string> seen{first->GetText()};
    for (const char* name : {"a", "b", "c", "d", "e"})
        if (seen[0] != name)
            object.Delete(name);
    while (const RKString* name = object.NextProperty(enumerator))
        seen.push_back(name->GetText());
    EXPECT_EQ(1u, seen.size());
}

class ScriptObjectTable : public TableFixture {};

TEST_F(ScriptObjectTable, HandlesAreGivenOnceAndNeverReused)
{
    RKScriptObject* first = new RKScriptObject(true);
    RKScriptHandle handle = first->PeekHandle();
    EXPECT_NE(0u, handle);
    EXPECT_EQ(first, Table()->FromHandle(handle));
    RKScriptValue value(first);
    value.SetUndefined();
    EXPECT_EQ(nullptr, Table()->FromHandle(handle));
    EXPECT_TRUE(Table()->HasChanged());
    RKScriptObject* second = new RKScriptObject(true);
    EXPECT_GT(second->PeekHandle(), handle);
    EXPECT_FALSE(Table()->Remove(handle));
    delete second;

    // Past 2^32 registrations the counter wraps, skipping 0 and handles in use.
    RKScriptObject* kept = new RKScriptObject(true);
    RKScriptHandle keptHandle = kept->PeekHandle();
    Table()->SetNextHandle(0xFFFFFFFFu);
    RKScriptObject* last = new RKScriptObject(true);
    EXPECT_EQ(0xFFFFFFFFu, last->PeekHandle());
    Table()->SetNextHandle(keptHandle);
    RKScriptObject* wrapped = new RKScriptObject(true);
    EXPECT_NE(keptHandle, wrapped->PeekHandle());
    EXPECT_NE(0u, wrapped->PeekHandle());
    EXPECT_EQ(kept, Table()->FromHandle(keptHandle));
    delete wrapped;
    delete last;
    delete kept;
}

TEST_F(ScriptObjectTable, ManyObjects)
{
    std::vector<RKScriptValue> values;
    for (int i = 0; i < 5000; ++i)
        values.emplace_back(new RKScriptObject());
    EXPECT_EQ(5000, Table()->GetCount());
    for (size_t i = 0; i < values.size(); i += 2)
        values[i].SetUndefined();
    EXPECT_EQ(2500, Table()->GetCount());
    for (size_t i = 1; i < values.size(); i += 2)
        EXPECT_NE(nullptr, values[i].GetObject());
    values.clear();
    EXPECT_EQ(0, Table()->GetCount());
}

TEST_F(ScriptObjectTable, RemovalsInsideRunsOfCollidingHandles)
{
    // Handles a multiple of 4096 apart share their home slot in any table of
    // up to 4096 slots: removing from the start, middle or end of such a run,
    // also where it wraps past the last slot, leaves every other handle found.
    struct Case {
        RKScriptHandle base;
        std::vector<int> removalOrder;
    } cases[] = {
        {0x10000001u, {0, 5, 11, 3, 10, 1, 2, 4, 6, 7, 8, 9}},
        {0x20000003u, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {0x3000003Fu, {6, 0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5}},
        // Home in the last slot of any table of up to 4096 slots.
        {0x400000AFu, {1, 3, 5, 7, 9, 11, 0, 2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        std::vector<RKScriptObject*> objects;
        std::vector<RKScriptHandle> handles;
        for (size_t i = 0; i < c.removalOrder.size(); ++i) {
            // Every other one is one handle further: two runs that meet.
            Table()->SetNextHandle(c.base + static_cast<RKScriptHandle>(i % 2 ? i * 4096 : i * 4096 + 1));
            objects.push_back(new RKScriptObject(true));
            handles.push_back(objects.back()->PeekHandle());
        }
        const int32_t before = Table()->GetCount();
        std::vector<bool> gone(objects.size(), false);
        for (int index : c.removalOrder) {
            delete objects[index];
            gone[index] = true;
            for (size_t i = 0; i < objects.size(); ++i)
                ASSERT_EQ(gone[i] ? nullptr : objects[i], Table()->FromHandle(handles[i]))
                    << std::hex << c.base << " handle " << handles[i] << " after removing " << index;
        }
        EXPECT_EQ(before - static_cast<int32_t>(objects.size()), Table()->GetCount());
    }
}

TEST_F(ScriptObjectTable, WithoutATableThereAreNoHandles)
{
    m_app->SetStandardObjectSet(nullptr);
    RKScriptObject object(true);
    EXPECT_EQ(0u, object.PeekHandle());
    RKScriptValue value(&object);
    EXPECT_EQ(nullptr, value.GetObject());
    m_app->SetStandardObjectSet(m_objects.get());
}

TEST_F(ScriptObjectTable, ObjectsOutlivingTheirTable)
{
    int deleted = 0;
    CountedObject* object = new CountedObject(deleted);
    object->Register();
    EXPECT_NE(0u, object->PeekHandle());
    m_objects->Release();
    EXPECT_EQ(0u, object->PeekHandle());
    delete object;
    EXPECT_EQ(1, deleted);
}

// Values reach their object through the cell kept with them; what they find
// is still what the current table holds under their handle.
TEST_F(ScriptObjectTable, ValuesFindWhatTheCurrentTableHoldsUnderTheirHandle)
{
    // An object its owner deletes while values name it: they and their
    // copies find nothing, also once new objects took the places it left.
    int deleted = 0;
    auto* owned = new CountedObject(deleted);
    RKScriptValue stale(owned);
    delete owned;
    EXPECT_EQ(nullptr, stale.GetObject());
    std::vector<RKScriptValue> others;
    for (int i = 0; i < 600; ++i)
        others.emplace_back(new RKScriptObject());
    RKScriptValue copy(stale);
    EXPECT_EQ(nullptr, copy.GetObject());
    EXPECT_EQ(nullptr, stale.GetObject());
    copy.SetUndefined();
    stale.SetUndefined();
    for (const RKScriptValue& other : others)
        EXPECT_EQ(1, other.GetObject()->GetReferenceCount());

    // While another table is the running one, the handle names that
    // table's object, and copies count on it.
    RKScriptObject* mine = new RKScriptObject(true);
    RKScriptValue value(mine);
    {
        RKScriptObjectTable table;
        table.SetNextHandle(mine->PeekHandle());
        RKScriptObjectTable::RunScope scope(&table);
        RKScriptValue theirs(new RKScriptObject());
        ASSERT_EQ(mine->PeekHandle(), theirs.GetHandle());
        EXPECT_EQ(theirs.GetObject(), value.GetObject());
        RKScriptValue second(value);
        EXPECT_EQ(2, theirs.GetObject()->GetReferenceCount());
        EXPECT_EQ(1, mine->GetReferenceCount());
    }
    EXPECT_EQ(mine, value.GetObject());
    EXPECT_EQ(1, mine->GetReferenceCount());

    // A value that outlives the table its object was registered in.
    RKScriptObject* orphan = new RKScriptObject();
    RKScriptValue outliving;
    {
        auto table = std::make_unique<RKScriptObjectTable>();
        table->SetNextHandle(0x70000000u);
        {
            RKScriptObjectTable::RunScope scope(table.get());
            outliving = RKScriptValue(orphan);
            EXPECT_EQ(orphan, outliving.GetObject());
        }
        table.reset();
    }
    EXPECT_EQ(0u, orphan->PeekHandle());
    EXPECT_EQ(nullptr, outliving.GetObject());
    RKScriptValue(outliving).SetUndefined();
    outliving.SetUndefined();
    EXPECT_EQ(1, orphan->GetReferenceCount());
    delete orphan;
}

TEST_F(ScriptObjectTable, ClearingPropertiesThroughACycle)
{
    int deleted = 0;
    CountedObject* a = new CountedObject(deleted);
    CountedObject* b = new CountedObject(deleted);
    {
        RKScriptValue holdA(a);
        RKScriptValue holdB(b);
        a->Put("p", holdB);
        b->Put("q", holdA);
    }
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(1, a->GetReferenceCount());
    a->ClearProperties();
    EXPECT_EQ(2, deleted);
}

TEST_F(ScriptObjectTable, EnumerationEndsWhenThePrototypeGoes)
{
    RKScriptObject* prototype = new RKScriptObject(true);
    prototype->Put("x", RKScriptValue(1));
    prototype->Put("y", RKScriptValue(1));
    ObjectWithPrototype object(prototype);
    object.Put("own", RKScriptValue(1));
    RKScriptObject::PropertyEnumerator* enumerator = object.CreatePropertyEnumerator();
    ASSERT_NE(nullptr, object.NextProperty(enumerator));
    ASSERT_NE(nullptr, object.NextProperty(enumerator));
    delete prototype;
    object.m_prototype = nullptr;
    EXPECT_EQ(nullptr, object.NextProperty(enumerator));
    EXPECT_EQ(nullptr, enumerator);
}

TEST(ScriptObject, TypeNames)
{
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {{1, "Global"},    {2, "Activation"}, {4, "Extension"}, {5, "BuiltIn"},    {2053, "BuiltIn"},
                 {19, "Object"},   {35, "Function"},  {51, "Array"},    {67, "String"},    {83, "Boolean"},
                 {99, "Number"},   {115, "Math"},     {131, "Date"},    {2051, "Debug"},   {147, "Unknown Standard"},
                 {0, "Unknown"},   {16, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, RKScriptObjectTypeName(c.code)) << c.code;
}

TEST(ScriptObject, LargeObjectsKeepTheirOrderAndFindNames)
{
    RKScriptObject object;
    for (int i = 0; i < 300; ++i)
        object.Put(std::to_string(i).c_str(), RKScriptValue(i));
    for (int i = 0; i < 300; i += 3)
        object.Delete(std::to_string(i).c_str());
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(i % 3 != 0, object.HasOwnProperty(std::to_string(i).c_str())) << i;
    // The index kept for large tables changes nothing of the bucket order.
    std::vector<std::string> names = Enumerate(object);
    EXPECT_EQ(200u, names.size());
    int32_t previousBucket = -1;
    for (const std::string& name : names) {
        int32_t bucket = RKScriptPropertyTable::BucketOf(name.c_str(), static_cast<int32_t>(name.size()));
        EXPECT_GE(bucket, previousBucket);
        previousBucket = bucket;
    }
}

TEST(ScriptPropertyTable, LookupsAgreeWithTheEntriesThroughEveryShape)
{
    // Elements stored densely, sparsely, far out and by odd names, then
    // removed in another order: every name is found exactly while present,
    // by text and by number, and enumeration still lists each entry once.
    RKScriptPropertyTable table;
    std::map<std::string, int> present;
    uint32_t seed = 7;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFF; };
    auto nameOf = [&](uint32_t r) -> std::string {
        switch (r % 5) {
        case 0: return std::to_string(r % 3000);               // dense elements
        case 1: return std::to_string(r % 50 * 100003 + 77);   // far apart
        case 2: return "n" + std::to_string(r % 300);          // ordinary names
        case 3: return "0" + std::to_string(r % 40);           // digits, not a number
        default: return std::to_string(r % 400000);            // sparse elements
        }
    };
    for (int step = 0; step < 12000; ++step) {
        const std::string name = nameOf(next());
        const bool remove = step > 6000 && next() % 3 != 0;
        RKScriptPropertyTable::Entry* found = table.Find(name.c_str(), static_cast<int32_t>(name.size()));
        ASSERT_EQ(found != nullptr, present.count(name) != 0) << name << " at " << step;
        if (found && remove) {
            table.Remove(found);
            present.erase(name);
        } else if (!found && !remove) {
            table.Add(RKString(name.c_str()), RKScriptValue(step));
            present[name] = step;
        }
        if (step % 1499 == 0) {
            size_t listed = 0;
            for (RKScriptPropertyTable::Entry* e = table.First(); e; e = table.Next(e)) {
                ++listed;
                ASSERT_EQ(present.count(e->name.GetText()), 1u);
                EXPECT_EQ(e->value->GetNumber(), present[e->name.GetText()]);
            }
            EXPECT_EQ(listed, present.size());
            for (uint32_t i = 0; i < 3000; i += 7) {
                const bool there = present.count(std::to_string(i)) != 0;
                EXPECT_EQ(table.FindIndex(i) != nullptr, there) << i;
            }
        }
    }
    EXPECT_EQ(table.GetCount(), static_cast<int32_t>(present.size()));
}

TEST_F(ScriptObjectTable, ClearingPropertiesOfEveryShape)
{
    // Objects with only plain values are cleared at once, others one by one:
    // either way nothing stays found, held objects end, and the table
    // takes the same properties again in the same order.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool holdsObject;
    } cases[] = {
        {"empty", {}, false},
        {"two names", {"x", "y"}, false},
        {"names and texts", {"sides", "size", "kind", "label"}, false},
        {"elements", {"0", "1", "2", "7"}, false},
        {"elements and names", {"0", "a", "1", "length", "3"}, false},
        {"large", {}, false},
        {"a held object", {"x", "held", "y"}, true},
    };
    for (int i = 0; i < 40; ++i)
        cases[5].names.push_back("p" + std::to_string(i * 7));
    for (const Case& c : cases) {
        int deleted = 0;
        RKScriptObject object;
        auto fill = [&] {
            for (size_t i = 0; i < c.names.size(); ++i) {
                if (c.names[i] == "held")
                    object.Put("held", RKScriptValue(new CountedObject(deleted)));
                else if (i % 2)
                    object.Put(c.names[i].c_str(), RKScriptValue(c.names[i].c_str()));
                else
                    object.Put(c.names[i].c_str(), RKScriptValue(static_cast<int>(i)));
            }
        };
        fill();
        const std::vector<std::string> order = Enumerate(object);
        const uint64_t stamp = object.GetPropertyTable().GetStamp();
        object.ClearProperties();
        EXPECT_EQ(c.holdsObject ? 1 : 0, deleted) << c.what;
        EXPECT_EQ(0, object.GetPropertyTable().GetCount()) << c.what;
        EXPECT_NE(stamp, object.GetPropertyTable().GetStamp()) << c.what;
        EXPECT_TRUE(Enumerate(object).empty()) << c.what;
        for (const std::string& name : c.names)
            EXPECT_EQ(nullptr, object.GetOwnProperty(name.c_str())) << c.what << " " << name;
        fill();
        EXPECT_EQ(order, Enumerate(object)) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i] != "held" && i % 2 == 0) {
                EXPECT_EQ(static_cast<double>(i), object.GetOwnProperty(c.names[i].c_str())->GetNumber()) << c.what;
            }
        }
    }
}

TEST_F(ScriptObjectTable, EntriesMadeAfterOthersEndedStartAfresh)
{
    // Entries that end are made again for names of the same length: each
    // new one has only its own name, value and attributes, and a held
    // object ends with its entry.
    struct Case {
        const char* ended;
        const char* made;
        RKScriptValue endedValue;
        int32_t endedAttributes;
        RKScriptValue madeValue;
        int32_t madeAttributes;
    } cases[] = {
        {"x", "y", RKScriptValue("text"), RKScriptAttributeReadOnly, RKScriptValue(2), 0},
        {"size", "kind", RKScriptValue(1.5), RKScriptAttributeDontEnum, RKScriptValue("four"), 0},
        {"sides", "width", RKScriptValue("a longer text"), 0, RKScriptValue(3), RKScriptAttributeDontDelete},
        {"abcdefghijklmnopqrstuvwx", "ABCDEFGHIJKLMNOPQRSTUVWX", RKScriptValue(7), 0, RKScriptValue("z"), 0},
        {"held", "next", RKScriptValue(), 0, RKScriptValue(5), 0},
    };
    int deleted = 0;
    for (bool byRemove : {false, true}) {
        cases[4].endedValue = RKScriptValue(new CountedObject(deleted));
        for (Case& c : cases) {
            int32_t deletedBefore = deleted;
            {
                RKScriptObject ended;
                RKScriptValue value(c.endedValue);
                value.SetAttributes(c.endedAttributes);
                ended.GetPropertyTable().Add(c.ended, value);
                if (byRemove)
                    ended.RemoveProperty(c.ended);
            }
            if (std::string(c.ended) == "held") {
                EXPECT_EQ(deletedBefore, deleted) << "held by the case";
                c.endedValue.SetUndefined();
                EXPECT_EQ(deletedBefore + 1, deleted) << "ended with its entry";
            }
        }
        for (const Case& c : cases) {
            RKScriptPropertyTable made;
            RKScriptValue value(c.madeValue);
            value.SetAttributes(c.madeAttributes);
            made.Add(c.made, value);
            EXPECT_EQ(nullptr, made.Find(c.ended)) << c.made;
            RKScriptPropertyTable::Entry* e = made.Find(c.made);
            ASSERT_NE(nullptr, e) << c.made;
            EXPECT_STREQ(c.made, e->name.GetText());
            EXPECT_EQ(c.madeAttributes, e->value->GetAttributes()) << c.made;
            EXPECT_TRUE(RKScriptValue::IsEqual(c.madeValue, *e->value)) << c.made;
            EXPECT_EQ(e, made.First());
            EXPECT_EQ(nullptr, made.Next(e));
        }
    }
    EXPECT_EQ(2, deleted);
}

TEST(ScriptPropertyTable, ElementsAddedByNumberMatchElementsAddedByName)
{
    // The same properties added by name in one table and, for numbers, by
    // number in the other: same enumeration (names and values, in order),
    // same lookups, and number names found only by their one spelling.
    RKScriptPropertyTable byName;
    RKScriptPropertyTable byNumber;
    std::vector<std::string> names;
    uint32_t seed = 11;
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 8) & 0xFFFFF;
        const bool number = r % 4 != 0;
        const uint32_t index = r % 3 == 0 ? r % 2000 : r % 999999937u * 7 % 999999937u;
        const std::string name = number ? std::to_string(index) : "p" + std::to_string(r % 500);
        if (byName.Find(name.c_str(), static_cast<int32_t>(name.size())))
            continue;
        byName.Add(RKString(name.c_str()), RKScriptValue(step));
        if (number)
            byNumber.AddIndex(index, RKScriptValue(step));
        else
            byNumber.Add(RKString(name.c_str()), RKScriptValue(step));
        names.push_back(name);
    }
    for (const std::string& name : names) {
        RKScriptPropertyTable::Entry* e = byNumber.Find(name.c_str(), static_cast<int32_t>(name.size()));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->value->GetNumber(), byName.Find(name.c_str(), static_cast<int32_t>(name.size()))->value->GetNumber());
        const std::string padded = "0" + name;
        EXPECT_EQ(byNumber.Find(padded.c_str(), static_cast<int32_t>(padded.size())), nullptr) << padded;
    }
    // A walk that does not write names out still sees every entry in order.
    size_t walked = 0;
    for (RKScriptPropertyTable::Entry* e = byNumber.FirstEntry(); e; e = byNumber.NextEntry(e))
        ++walked;
    EXPECT_EQ(walked, names.size());
    RKScriptPropertyTable::Entry* a = byName.First();
    RKScriptPropertyTable::Entry* b = byNumber.First();
    for (; a && b; a = byName.Next(a), b = byNumber.Next(b)) {
        ASSERT_STREQ(a->name.GetText(), b->name.GetText());
        EXPECT_EQ(a->value->GetNumber(), b->value->GetNumber());
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    while (RKScriptPropertyTable::Entry* e = byNumber.FirstEntry())
        byNumber.Remove(e);
    EXPECT_EQ(byNumber.GetCount(), 0);
}

TEST(ScriptPropertyTable, ElementsKeptAsValuesMatchEntries)
{
    // One table given its numbers through AddElement and read through the
    // value lookups, the other through entries only: after every kind of
    // step that turns elements into entries (a lookup answering an entry,
    // a removal, a walk, elements added during a walk, a number out of
    // reach) both list the same names and values in the same order.
    auto listing = [](const RKScriptPropertyTable& table) {
        std::vector<std::pair<std::string, double>> names;
        for (RKScriptPropertyTable::Entry* e = table.First(); e; e = table.Next(e))
            names.emplace_back(e->name.GetText(), e->value->GetNumber());
        return names;
    };
    uint32_t seed = 5;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFF; };
    for (int round = 0; round < 40; ++round) {
        RKScriptPropertyTable entries;
        RKScriptPropertyTable values;
        const uint32_t size = round % 4 == 0 ? 6000 : 40 + next() % 300;
        int value = 0;
        for (int step = 0; step < static_cast<int>(size); ++step) {
            const uint32_t r = next();
            const uint32_t kind = r % 16;
            if (kind < 11) {
                // Mostly rising numbers, some behind them, some far ahead.
                const uint32_t index = kind < 8 ? static_cast<uint32_t>(step) : kind < 10 ? r % (step + 1)
                                                                                            : r % (4 * size + 100);
                if (values.FindIndexValue(index)) {
                    values.FindIndexValue(index)->SetNumber(++value);
                    entries.FindIndex(index)->value->SetNumber(value);
                    continue;
                }
                ASSERT_EQ(entries.FindIndex(index), nullptr) << index;
                ++value;
                values.AddElement(index, RKScriptValue(value));
                entries.Add(RKString(std::to_string(index).c_str()), RKScriptValue(value));
            } else if (kind < 14) {
                const std::string name = "p" + std::to_string(r % 40);
                if (!entries.Find(name.c_str(), static_cast<int32_t>(name.size()))) {
                    ++value;
                    entries.Add(RKString(name.c_str()), RKScriptValue(value));
                    values.Add(RKString(name.c_str()), RKScriptValue(value));
                }
            } else if (kind == 14 && r % 5 == 0) {
                // A removal found through an entry.
                const std::string name = std::to_string(r % (step + 1));
                RKScriptPropertyTable::Entry* a = entries.Find(name.c_str(), static_cast<int32_t>(name.size()));
                RKScriptPropertyTable::Entry* b = values.Find(name.c_str(), static_cast<int32_t>(name.size()));
                ASSERT_EQ(a != nullptr, b != nullptr) << name;
                if (a) {
                    entries.Remove(a);
                    values.Remove(b);
                }
            } else if (kind == 15 && r % 7 == 0) {
                // A walk that adds elements halfway.
                RKScriptPropertyTable::Entry* a = entries.First();
                RKScriptPropertyTable::Entry* b = values.First();
                for (int k = 0; a && b; ++k, a = entries.Next(a), b = values.Next(b)) {
                    ASSERT_STREQ(a->name.GetText(), b->name.GetText());
                    if (k == 3) {
                        for (uint32_t i = size; i < size + 5; ++i)
                            if (!entries.FindIndex(i)) {
                                ++value;
                                entries.AddIndex(i, RKScriptValue(value));
                                values.AddElement(i, RKScriptValue(value));
                            }
                    }
                }
                ASSERT_EQ(a == nullptr, b == nullptr);
            }
        }
        ASSERT_EQ(values.GetCount(), entries.GetCount());
        for (uint32_t i = 0; i < 4 * size + 100; i += 3) {
            RKScriptPropertyTable::Entry* e = entries.FindIndex(i);
            const RKScriptValue* v = values.FindIndexValue(i);
            ASSERT_EQ(e != nullptr, v != nullptr) << i;
            if (v)
                EXPECT_EQ(v->GetNumber(), e->value->GetNumber());
            const std::string name = std::to_string(i);
            EXPECT_EQ(values.FindValue(name.c_str(), static_cast<int32_t>(name.size())), v);
        }
        ASSERT_EQ(listing(values), listing(entries)) << "round " << round;
        if (round % 2) {
            values.DropPlainElements();
            values.Clear();
            EXPECT_EQ(values.GetCount(), 0);
            EXPECT_EQ(values.First(), nullptr);
        }
    }
}

TEST(ScriptPropertyTable, PlainElementsAreDroppedWithWhatTheyOwn)
{
    // Elements kept as values, in runs past the first few, dropped at once
    // unless one of them (or an entry) may end an object when freed; texts
    // among them are freed (the sanitizer build would report a leak) and a
    // dropped table takes elements again.
    struct Case {
        const char* name;
        RKScriptValue odd; // the value of every odd element, the even ones numbers
        bool dropped;
    } cases[] = {
        {"numbers", RKScriptValue(7), true},
        {"flags", RKScriptValue::MakeBoolean(true), true},
        {"texts", RKScriptValue("a text longer than a few bytes"), true},
        {"references", RKScriptValue(RKScriptHandle(0), "name"), false},
    };
    for (const Case& c : cases) {
        RKScriptPropertyTable table;
        table.Add(RKString("p"), RKScriptValue(1));
        for (uint32_t i = 0; i < 9000; ++i)
            table.AddElement(i, i % 2 ? c.odd : RKScriptValue(static_cast<int>(i)));
        table.DropPlainElements();
        EXPECT_EQ(table.GetCount(), c.dropped ? 1 : 9001) << c.name;
        EXPECT_EQ(table.FindIndexValue(8999) == nullptr, c.dropped) << c.name;
        if (c.dropped)
            table.AddElement(5000, RKScriptValue(3));
        ASSERT_NE(table.FindIndexValue(5000), nullptr) << c.name;
        EXPECT_EQ(table.FindIndexValue(5000)->GetNumber(), c.dropped ? 3 : 5000) << c.name;
        EXPECT_NE(table.FindValue("p", 1), nullptr) << c.name;
    }
}

TEST(ScriptPropertyTable, BucketsFollowTheStringHash)
{
    // Enumeration order rests on the bucket being RKStringHash modulo 11.
    const char* names[] = {"", "a", "length", "0", "99999", "prototype", "\xE9t\xE9", "a_very_long_property_name_x"};
    for (const char* name : names) {
        const int32_t length = static_cast<int32_t>(std::strlen(name));
        EXPECT_EQ(RKScriptPropertyTable::BucketOf(name, length),
                  static_cast<int32_t>(RKStringHash(name, static_cast<size_t>(length)) % 11))
            << name;
    }
}

TEST(ScriptPropertyTable, TablesMadeOnOneThreadAndFreedOnAnother)
{
    // Four threads each fill tables past several thousand entries, keep
    // their values intact while the others churn, and hand every table to
    // the next thread, which checks it and frees it there.
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    std::vector<std::unique_ptr<RKScriptPropertyTable>> handed(kThreads);
    std::vector<int> bad(kThreads, 0);
    std::mutex lock;
    std::condition_variable changed;
    int round[kThreads] = {};
    auto worker = [&](int t) {
        for (int r = 0; r < kRounds; ++r) {
            auto table = std::make_unique<RKScriptPropertyTable>();
            for (uint32_t i = 0; i < 3000; ++i)
                table->AddIndex(i, RKScriptValue(static_cast<double>(i * kThreads + t)));
            for (uint32_t i = 0; i < 3000; i += 3)
                table->Remove(table->FindIndex(i));
            std::unique_ptr<RKScriptPropertyTable> theirs;
            {
                std::unique_lock<std::mutex> hold(lock);
                const int from = (t + kThreads - 1) % kThreads;
                changed.wait(hold, [&] { return !handed[t] && (r == 0 || round[from] >= r); });
                handed[t] = std::move(table);
                ++round[t];
                changed.notify_all();
                changed.wait(hold, [&] { return round[from] > r; });
                theirs = std::move(handed[from]);
                changed.notify_all();
            }
            const int from = (t + kThreads - 1) % kThreads;
            for (uint32_t i = 0; i < 3000; ++i) {
                RKScriptPropertyTable::Entry* e = theirs->FindIndex(i);
                if ((e != nullptr) != (i % 3 != 0) || (e && e->value->GetNumber() != i * kThreads + from))
                    ++bad[t];
            }
            theirs.reset();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(bad[t], 0) << t;
}
