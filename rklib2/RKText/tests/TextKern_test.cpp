#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/RKTextKern.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

class KernApp : public RKApp {
public:
    KernApp() { RegisterThread(); }
    ~KernApp() override { UnregisterThread(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
};

int32_t Pair(IRKTextKern& k, const char* name, uint32_t key)
{
    RKTextKernTable* t = k.FindTable(name);
    const RKTextKernPairMap::Node* n = t ? t->pairs.Find(key) : nullptr;
    return n ? n->value : -1;
}

TEST(TextKern, NamesAreNormalisedButFiveStays)
{
    RKInterfacePtr<RKTextKern> kern;
    kern.Attach(new RKTextKern);
    kern->SetPair("Arial Bold", 0x00560041, 80);
    kern->SetPair("Arial_Bold (1)!", 0x00590054, 90); // the same table
    EXPECT_EQ(kern->GetTableCount(), 1);
    EXPECT_STREQ(kern->FindTable("ArialBold")->name.GetText(), "Arial Bold");
    EXPECT_EQ(Pair(*kern.Get(), "ArialBold", 0x00590054), 90);
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {{"Times 12", "Times"}, {"a\\b!c", "abc"}, {"Font5", "Font5"}, {"\xA3$%^&*()'\"_", ""},
                 {"MiXeD", "MiXeD"}};
    for (const Case& c : cases)
        EXPECT_STREQ(RKTextKern::NormaliseName(c.name).GetText(), c.key) << c.name;
    kern->SetPair("Font5", 1, 1);
    kern->SetPair("Font", 1, 2);
    EXPECT_EQ(kern->GetTableCount(), 3);
    EXPECT_EQ(Pair(*kern.Get(), "Font5", 1), 1);
    EXPECT_EQ(Pair(*kern.Get(), "Font", 1), 2);
}

TEST(TextKern, PairsDefaultTableRemovalAndWalk)
{
    RKInterfacePtr<RKTextKern> kern;
    kern.Attach(new RKTextKern);
    EXPECT_EQ(kern->FindTable("Any"), nullptr);
    EXPECT_EQ(kern->GetFirstTablePosition(), 0);
    kern->SetPair("Default", 0x00410041, 50);
    EXPECT_EQ(kern->FindTable("Any"), kern->FindTable("Default"));
    EXPECT_FALSE(kern->HasTable("Any"));
    // The same key twice: one pair with the last value.
    kern->SetPair("Serif", 0x00650054, 70);
    kern->SetPair("Serif", 0x00650054, 75);
    RKTextKernTable* serif = kern->FindTable("Serif");
    EXPECT_EQ(serif->pairs.GetCount(), 1);
    EXPECT_EQ(Pair(*kern.Get(), "Serif", 0x00650054), 75);
    // Removing a pair leaves its first-character flag.
    EXPECT_EQ(serif->firstCharacter[0x54], 1);
    kern->RemovePair("Serif", 0x00650054);
    EXPECT_EQ(serif->pairs.GetCount(), 0);
    EXPECT_EQ(serif->firstCharacter[0x54], 1);
    // Copying and walking.
    for (int32_t i = 0; i < 30; ++i)
        kern->SetPair("Many", i, i);
    kern->CopyTable("Many", "Copy");
    EXPECT_EQ(kern->FindTable("Copy")->pairs.GetCount(), 30);
    std::set<std::string> names;
    intptr_t position = kern->GetFirstTablePosition();
    EXPECT_EQ(position, -1);
    while (position != 0)
        names.insert(kern->GetNextTable(position)->name.GetText());
    EXPECT_EQ(names, (std::set<std::string>{"Default", "Serif", "Many", "Copy"}));
    kern->RemoveTable("Many");
    EXPECT_FALSE(kern->HasTable("Many"));
    EXPECT_EQ(kern->GetTableCount(), 3);
}

TEST(TextKern, OneSharedInstancePerThreadThroughTheApplication)
{
    KernApp app;
    IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();
    RKInterfacePtr<IRKTextKern> a, b;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, a, nullptr, true));
    ASSERT_TRUE(app.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, b, nullptr, true));
    EXPECT_EQ(a.Get(), b.Get());
    a->SetPair("Shared", 1, 2);
    EXPECT_TRUE(b->HasTable("Shared"));
}

} // namespace
