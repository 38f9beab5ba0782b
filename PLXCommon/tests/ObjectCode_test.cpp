#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXCodedObject.h"
#include "PLXCommon/Objects/PLXFileObject.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"

using namespace PLXTestBytes;

TEST(ObjectCode, EqualityNullAndZero)
{
    EXPECT_EQ(PLXObjectCode(1, 2, 3), PLXObjectCode(1, 2, 3));
    EXPECT_NE(PLXObjectCode(1, 2, 3), PLXObjectCode(1, 2, 4));
    EXPECT_NE(PLXObjectCode(), PLXObjectCode::Zero());
    EXPECT_TRUE(PLXObjectCode().IsNull());
    EXPECT_EQ(PLXObjectCode(int16_t(0xFFFF), 2, 3), PLXObjectCode(-1, 2, 3));
    PLXObjectCode c = PLXObjectCode::FromWords(0x00020001, 7);
    EXPECT_EQ(c, PLXObjectCode(1, 2, 7));
    EXPECT_EQ(c.GetWord0(), 0x00020001u);
}

TEST(ObjectCode, TextForms)
{
    EXPECT_STREQ(PLXObjectCode(-1, 2, 5).GetKeyText().GetText(), "FFFF000200000005");
    EXPECT_STREQ(PLXObjectCode(1, 30, 0x1A).GetScriptName().GetText(), "Object01_001E_0000001A");
    EXPECT_EQ(PLXObjectCodeFromText("0001000200000003"), PLXObjectCode(1, 2, 3));
    EXPECT_EQ(PLXObjectCodeFromText("00010002ABCD0003"), PLXObjectCode(1, 2, int32_t(0xABCD0003u)));
    EXPECT_TRUE(PLXObjectCodeFromText("000100020000000G").IsNull());
    EXPECT_TRUE(PLXObjectCodeFromText("0001000200000003").GetKeyText() == "0001000200000003");
    EXPECT_TRUE(PLXObjectCodeFromText("000100020000000a").IsNull()); // lower case is not a key digit
}

TEST(CodedObject, ClassCodeComparesAllThreeParts)
{
    PLXCodedObject o(PLXObjectCode(1, 2, 3));
    EXPECT_TRUE(o.HasClassCode(PLXObjectCode(1, 2, 3)));
    EXPECT_FALSE(o.HasClassCode(PLXObjectCode(1, 2, 4)));
    EXPECT_EQ(o.GetKind(), 1);
    EXPECT_EQ(o.GetObjectType(), 2);
    EXPECT_EQ(o.GetUniqueNumber(), 3u);
}

namespace {
struct RegistryProbe : PLXFileObject {
    using PLXFileObject::PLXFileObject;
    int which = 0;
};
PLXCodedObject* MakeFirst(uint32_t w0, uint32_t w1)
{
    auto* p = new RegistryProbe(w0, w1);
    p->which = 1;
    return p;
}
PLXCodedObject* MakeSecond(uint32_t w0, uint32_t w1)
{
    auto* p = new RegistryProbe(w0, w1);
    p->which = 2;
    return p;
}
PLXClassRegistration regA(101, 1, &MakeFirst);
PLXClassRegistration regB(101, 13, &MakeFirst);
PLXClassRegistration regDuplicate(101, 1, &MakeSecond);
} // namespace

TEST(ClassRegistry, SharedCreatorFirstRegistrationWinsUnknownIsNull)
{
    std::unique_ptr<PLXCodedObject> a(PLXClassRegistry::Instance().Create(PLXObjectCode(101, 1, 77)));
    std::unique_ptr<PLXCodedObject> b(PLXClassRegistry::Instance().Create(PLXObjectCode(101, 13, 78)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<RegistryProbe*>(a.get())->which, 1); // the duplicate lost
    EXPECT_EQ(a->GetObjectCode(), PLXObjectCode(101, 1, 77));
    EXPECT_EQ(b->GetObjectCode(), PLXObjectCode(101, 13, 78));
    EXPECT_EQ(PLXClassRegistry::Instance().Create(PLXObjectCode(7, 1, 1)), nullptr);
    PLXClassRegistry::Entry e;
    EXPECT_EQ(PLXClassRegistry::Instance().Find(PLXObjectCode(7, 1, 1), e), 0);
    EXPECT_EQ(e.kind, -1);
    EXPECT_EQ(e.creator, nullptr);
}

// Registrations made late and in numbers (the index grows several times):
// every pair is found, a duplicate still loses, and earlier pairs stay.
TEST(ClassRegistry, ManyPairsAreFoundAfterTheIndexGrows)
{
    PLXClassRegistry& registry = PLXClassRegistry::Instance();
    const int32_t before = registry.GetCount();
    for (int16_t kind : {int16_t(-2), int16_t(30123)})
        for (int16_t id = 0; id < 700; ++id) {
            PLXClassRegistry::Register(nullptr, kind, id, &MakeFirst);
            PLXClassRegistry::Register(nullptr, kind, id, &MakeSecond);
        }
    EXPECT_EQ(registry.GetCount(), before + 2800);
    for (int16_t kind : {int16_t(-2), int16_t(30123)})
        for (int16_t id = 0; id < 700; ++id) {
            PLXClassRegistry::Entry e;
            ASSERT_EQ(registry.Find(PLXObjectCode(kind, id, 1), e), 1) << kind << " " << id;
            EXPECT_EQ(e.kind, kind);
            EXPECT_EQ(e.classId, id);
            EXPECT_EQ(e.creator, &MakeFirst);
        }
    PLXClassRegistry::Entry e;
    EXPECT_EQ(registry.Find(PLXObjectCode(-2, 700, 1), e), 0);
    EXPECT_EQ(registry.Find(PLXObjectCode(30123, -1, 1), e), 0);
    ASSERT_EQ(registry.Find(PLXObjectCode(101, 1, 1), e), 1);
    EXPECT_EQ(e.creator, &MakeFirst);
    ASSERT_EQ(registry.Find(PLXObjectCode(101, 13, 1), e), 1);
}

TEST(ObjectCodeWalk, CodesInFileOrderAndNoneInAnEmptyFolder)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        for (int u : {5, 3, 9}) {
            uint8_t key[8];
            PLXObjectCode(1, 2, u).ToBytes(key);
            c.OpenFolder(key, 8, true, false, false);
            c.CloseFolder();
        }
        c.OpenFolder(nullptr, 0, true, false, false); // keyless: not an object
        c.CloseFolder();
        c.OpenFolder("EMPT", 4, true, false, false);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    std::vector<uint32_t> seen;
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(f, code); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(f, code))
        seen.push_back(code.uniqueNumber);
    EXPECT_EQ(seen, (std::vector<uint32_t>{5, 3, 9}));
    f.OpenFolder("EMPT", 4, false, false, true);
    EXPECT_EQ(PLXObjectCodeWalk::FindFirstObjectCode(f, code), 0);
    f.CloseFolder();
}

TEST(PublicationString, StoredForms)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("NULS", 4, true, false, false);
        W32(c, 5);
        c.Write("ab\0cd", 5);
        W8(c, 0x42);
        c.CloseFolder();
        for (const char* tag : {"HUG1", "HUG2"}) {
            c.OpenFolder(tag, 4, true, false, false);
            W32(c, 0xFFFFFFFFu);
            c.Write("abc", 3);
            c.CloseFolder();
        }
        c.OpenFolder("ZERO", 4, true, false, false);
        W32(c, 0);
        W8(c, 0x43);
        c.CloseFolder();
        c.OpenFolder("SHRT", 4, true, false, false);
        c.Write("\x01\x00", 2);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    PLXString s;
    uint8_t after = 0;

    f.OpenFolder("NULS", 4, false, false, true);
    s.Read(f);
    EXPECT_STREQ(s.GetText(), "ab");
    EXPECT_EQ(s.GetLength(), 2);
    f.Read(&after, 1); // positioned after all five bytes
    EXPECT_EQ(after, 0x42);
    f.CloseFolder();

    f.OpenFolder("HUG1", 4, false, false, true);
    EXPECT_THROW(s.Read(f), RKFileNonFatalException);
    EXPECT_TRUE(s.IsEmpty());
    f.CloseFolder();
    f.OpenFolder("HUG2", 4, false, false, true);
    PLXString::ReadOrDefault(f, s, "fallback");
    EXPECT_STREQ(s.GetText(), "fallback");
    f.CloseFolder();

    f.OpenFolder("ZERO", 4, false, false, true);
    s = "old";
    s.Read(f);
    EXPECT_TRUE(s.IsEmpty());
    f.Read(&after, 1);
    EXPECT_EQ(after, 0x43);
    f.CloseFolder();

    f.OpenFolder("SHRT", 4, false, false, true); // ends before the length
    PLXString::ReadOrDefault(f, s, "fallback");
    EXPECT_TRUE(s.IsEmpty());
    f.CloseFolder();
}

// A node keeps a short name in itself and a longer one as a string: read
// or set, the name answers as the stored string read on its own does.
TEST(PublicationString, ANodesNameAnswersAsTheStringReadOnItsOwn)
{
    struct Node : PLXRecursiveObjectContainer {
        Node() : PLXRecursiveObjectContainer(PLXObjectCode(1, 3, 1)) {}
        PLXObjectProperties* CreateProperties() override { return nullptr; }
        using PLXRecursiveObjectContainer::ReadName;
    };
    struct Form {
        uint32_t length;
        std::string bytes;
    };
    std::vector<Form> forms;
    for (uint32_t n : {0u, 1u, 14u, 15u, 16u, 17u, 40u, 255u, 256u, 257u, 300u}) {
        std::string text;
        for (uint32_t i = 0; i < n; ++i)
            text += char('a' + i % 26);
        forms.push_back({n, text});
    }
    forms.push_back({20, std::string("abc\0defghijklmnopqr", 20)});  // cut at the zero
    forms.push_back({300, std::string("ab\0", 3) + std::string(297, 'z')}); // long, cut short
    forms.push_back({0xFFFFFFFFu, "abc"});                               // runs past the record
    forms.push_back({16, "too short"});                                  // likewise
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        // Each form twice: entries are found forward only.
        for (size_t i = 0; i < 2 * forms.size(); ++i) {
            const uint32_t key = uint32_t(i);
            c.OpenFolder(&key, 4, true, false, false);
            W32(c, forms[i / 2].length);
            c.Write(forms[i / 2].bytes.data(), uint32_t(forms[i / 2].bytes.size()));
            W8(c, 0x42);
            c.CloseFolder();
        }
        for (const uint32_t cut : {1000u, 1001u}) {
            c.OpenFolder(&cut, 4, true, false, false);
            c.Write("\x01\x00", 2); // ends before the length
            c.CloseFolder();
        }
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < forms.size(); ++i)
        keys.push_back(uint32_t(2 * i));
    keys.push_back(1000);
    for (const uint32_t key : keys) {
        const uint32_t again = key + 1;
        RKString plain;
        uint8_t plainAfter = 0, nodeAfter = 0;
        f.OpenFolder(&key, 4, false, false, true);
        PLXString::ReadOrDefault(f, plain, "");
        try {
            f.Read(&plainAfter, 1);
        } catch (const RKFileNonFatalException&) {
        }
        f.CloseFolder();
        Node node;
        node.SetName("a name set before");
        f.OpenFolder(&again, 4, false, false, true);
        node.ReadName(f);
        try {
            f.Read(&nodeAfter, 1);
        } catch (const RKFileNonFatalException&) {
        }
        f.CloseFolder();
        const RKString name = node.GetName();
        EXPECT_EQ(name.GetLength(), plain.GetLength()) << key;
        EXPECT_STREQ(name.GetText(), plain.GetText()) << key;
        EXPECT_EQ(name.HasBuffer(), plain.HasBuffer()) << key;
        EXPECT_EQ(nodeAfter, plainAfter) << key;
    }
    // Set: every length, and a name set from the node's own.
    Node node;
    for (uint32_t n = 0; n < 40; ++n) {
        const std::string text(n, char('A' + n % 26));
        node.SetName(text.c_str());
        const RKString plain(text.c_str());
        EXPECT_STREQ(node.GetName().GetText(), plain.GetText()) << n;
        EXPECT_EQ(node.GetName().GetLength(), plain.GetLength()) << n;
        EXPECT_EQ(node.GetName().HasBuffer(), plain.HasBuffer()) << n;
        node.SetName(node.GetName().GetText());
        EXPECT_STREQ(node.GetName().GetText(), plain.GetText()) << n;
    }
    node.SetName(nullptr);
    EXPECT_FALSE(node.GetName().HasBuffer());
}

TEST(ObjectCode, ReadsTwoWordsMissingAsZero)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("CODE", 4, true, false, false);
        W32(c, 0x00040003);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    box.File().OpenFolder("CODE", 4, false, false, true);
    PLXObjectCode code;
    code.Read(box.File());
    EXPECT_EQ(code, PLXObjectCode(3, 4, 0));
    box.File().CloseFolder();
}

