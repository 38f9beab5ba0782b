#include <gtest/gtest.h>

#include "PLXCommon/Objects/PLXPropertySetList.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXTestNode.h"
#include "PLXTestSupport.h"

using namespace PLXTestBytes;

TEST(ResourceType, FromPathTable)
{
    struct Case {
        const char* path;
        uint32_t type;
    } cases[] = {
        {"IMAGE.BMP", 2}, {"clip.MPEG", 10}, {"photo.jpeg", 2}, {"a.rm", 17}, {"song.ra", 18}, {"x.doc", 1},
        {"abc", 1}, {"notes.xbmp", 2}, {"a.wav", 5}, {"b.MID", 8}, {"c.ogg", 22}, {"d.ico", 25}, {"e.flv", 28},
        {"f.plv", 20}, {"g.mp4", 26}, {"h.wmv", 27}, {"i.fli", 7}, {"j.txt", 9}, {"k.swf", 19}, {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXGetResourceTypeFromPath(c.path).GetCode(), c.type) << c.path;
}

TEST(ResourceIdentifier, EqualityHashAndSetters)
{
    PLXResourceIdentifier a, b;
    a.SetResource(7, 1, "pdf");
    b.SetResource(7, 1, "doc");
    a.SetType(5);
    b.SetType(5);
    EXPECT_EQ(a, b); // extensions only count for type 1
    a.SetType(1);
    b.SetType(1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.GetHashKey(), b.GetHashKey());
    PLXResourceIdentifier n, m;
    n.SetFileName("Logo.png", -1);
    m.SetFileName("logo.png", -1);
    EXPECT_NE(n, m); // case matters
    EXPECT_EQ(n.GetType().GetCode(), 2u);
    PLXResourceIdentifier p, q;
    p.SetFileName("xxxxxxxx01234567890123456789012345678901", -1);
    q.SetFileName("yyyyyyyy01234567890123456789012345678901", -1);
    EXPECT_EQ(p.GetHashKey(), q.GetHashKey()); // earlier bytes are shifted out
    PLXResourceIdentifier keep;
    keep.SetResource(3, 0, "rtf");
    keep.SetFileName("x.txt", 2);
    EXPECT_STREQ(keep.GetExtension().GetText(), "rtf");
    EXPECT_TRUE(keep.IsFileName());
    PLXResourceIdentifier v;
    v.SetFileName("<dir>\\a.png", -1);
    EXPECT_TRUE(v.HasVariableName());
    EXPECT_TRUE(PLXResourceIdentifier().IsEmpty());
}

TEST(ResourceIdentifier, StoredFormsAndTheExtensionGate)
{
    auto write = [](RKCompiledFile& c) {
        c.OpenFolder("SHRT", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 12);
        c.WriteString(RKString("name"));
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("EXTN", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 12);
        c.WriteString(RKString(""));
        W32(c, 0);
        W8(c, 1);
        W32(c, uint32_t(-1));
        c.WriteString(RKString(".pdf"));
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("NONE", 4, true, false, false);
        c.CloseFolder();
    };
    for (uint32_t version : {0x5000044u, 0x5000045u}) {
        PLXTestContainer box(version, write);
        ASSERT_TRUE(box.IsReady());
        RKCompiledFile& f = box.File();
        PLXResourceIdentifier id;
        f.OpenFolder("SHRT", 4, false, false, true);
        id.Read(f);
        f.CloseFolder();
        EXPECT_EQ(id.GetResourceNumber(), 12);
        EXPECT_STREQ(id.GetName().GetText(), "name");
        EXPECT_EQ(id.GetPart(), -1);
        EXPECT_EQ(id.GetType().GetCode(), 1u);
        EXPECT_EQ(id.GetEditorResourceNumber(), -1);
        EXPECT_TRUE(id.GetExtension().IsEmpty());
        f.OpenFolder("EXTN", 4, false, false, true);
        id.Read(f);
        f.CloseFolder();
        EXPECT_STREQ(id.GetExtension().GetText(), version >= 0x5000045u ? ".pdf" : "");
        f.OpenFolder("NONE", 4, false, false, true);
        id.Read(f); // no record: numbers reset
        f.CloseFolder();
        EXPECT_EQ(id.GetResourceNumber(), -1);
        EXPECT_TRUE(id.GetName().IsEmpty());
    }
}

namespace {
class CountingProperties : public PLXObjectProperties {
public:
    static inline int alive = 0;
    int32_t value = 0;
    CountingProperties() { ++alive; }
    CountingProperties(const CountingProperties& o) : PLXObjectProperties(o), value(o.value) { ++alive; }
    ~CountingProperties() override { --alive; }
    PLXObjectProperties* Clone() const override { return new CountingProperties(*this); }
    void Read(RKFolderFile& file) override
    {
        uint8_t b[4];
        file.Read(b, 4);
        value = int32_t(RKFileBytes::Get32(b));
    }
};
class Owner : public PLXTestNode {
public:
    Owner() : PLXTestNode(1, "owner") { GetPropertySets().CreateDefaultSet(); }
    PLXObjectProperties* CreateProperties() override { return new CountingProperties; }
};
int32_t ValueOf(PLXObjectProperties* p) { return p ? static_cast<CountingProperties*>(p)->value : -999; }
} // namespace

TEST(PropertySets, ReadingBothFormsReplacesWhatWasThere)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("SETS", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W16(c, 3);
        W32(c, 0);
        c.WriteString(RKString("A"));
        W32(c, 10);
        W32(c, 1);
        W32(c, 20);
        W32(c, 0);
        c.WriteString(RKString("C"));
        W32(c, 30);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("NONE", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        c.CloseFolder();
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    {
        Owner o;
        EXPECT_EQ(CountingProperties::alive, 1);
        f.OpenFolder("SETS", 4, false, false, true);
        o.GetPropertySets().Read(f);
        f.CloseFolder();
        EXPECT_EQ(CountingProperties::alive, 3);
        EXPECT_EQ(o.GetPropertySetCount(), 3);
        EXPECT_EQ(ValueOf(o.GetProperties()), 10);
        EXPECT_EQ(ValueOf(o.FindPropertySet(PLXOptionalString("C"))), 30);
        EXPECT_EQ(ValueOf(o.FindPropertySet(PLXOptionalString(1))), 20);
        EXPECT_EQ(ValueOf(o.SelectPropertySet(PLXOptionalString("X"), PLXOptionalString("C"))), 30);
        EXPECT_EQ(o.SelectPropertySet(PLXOptionalString("X"), PLXOptionalString("Y")), nullptr);
        EXPECT_EQ(ValueOf(o.GetProperties()), 30);

        o.CopyPropertySet(PLXOptionalString("D"), PLXOptionalString("C"));
        auto* d = static_cast<CountingProperties*>(o.FindPropertySet(PLXOptionalString("D")));
        ASSERT_NE(d, nullptr);
        d->value = 31;
        EXPECT_EQ(ValueOf(o.FindPropertySet(PLXOptionalString("C"))), 30); // an independent copy
        std::unique_ptr<PLXObjectProperties> removed(o.RemovePropertySet(PLXOptionalString("D")));
        EXPECT_EQ(o.GetPropertySetCount(), 3);
        EXPECT_EQ(o.RemovePropertySet(PLXOptionalString("Q")), nullptr);
        std::unique_ptr<PLXObjectProperties> old(o.ReplaceCurrentProperties(new CountingProperties));
        EXPECT_EQ(ValueOf(old.get()), 30);
        EXPECT_EQ(ValueOf(o.GetProperties()), 0);

        f.OpenFolder("NONE", 4, false, false, true);
        o.GetPropertySets().Read(f);
        f.CloseFolder();
        EXPECT_EQ(o.GetPropertySetCount(), 0);
        EXPECT_EQ(o.GetProperties(), nullptr);
        removed.reset();
        old.reset();
    }
    EXPECT_EQ(CountingProperties::alive, 0);
}

TEST(PropertySets, OldFilesHoldOneRecordInPlaceAndCopiesKeepTheCurrentSet)
{
    PLXTestContainer box(0x4FFFFFF, [](RKCompiledFile& c) {
        c.OpenFolder("ONE ", 4, true, false, false);
        W32(c, 77);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    Owner o;
    o.AddPropertySet(PLXOptionalString("extra"), new CountingProperties);
    box.File().OpenFolder("ONE ", 4, false, false, true);
    o.GetPropertySets().Read(box.File());
    box.File().CloseFolder();
    EXPECT_EQ(o.GetPropertySetCount(), 1);
    PLXOptionalString name;
    EXPECT_EQ(ValueOf(o.GetPropertySetAt(0, name)), 77);
    EXPECT_EQ(name, PLXOptionalString(-1)); // the first entry's name is kept
    EXPECT_EQ(ValueOf(o.GetProperties()), 77);

    o.AddPropertySet(PLXOptionalString("two"), new CountingProperties);
    o.SelectPropertySet(PLXOptionalString("two"), PLXOptionalString("two"));
    Owner copy;
    copy.GetPropertySets().CopyFrom(o.GetPropertySets());
    EXPECT_EQ(copy.GetPropertySetCount(), 2);
    EXPECT_EQ(copy.GetProperties(), copy.FindPropertySet(PLXOptionalString("two")));
    EXPECT_NE(copy.GetProperties(), o.GetProperties());
}
