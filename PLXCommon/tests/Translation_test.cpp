#include <gtest/gtest.h>

#include "PLXCommon/Publication/PLXTranslationManager.h"
#include "PLXTestSupport.h"

using namespace PLXTestBytes;

namespace {
// A container whose folder 5 holds the table (folder 0 is the tests' usual one).
std::unique_ptr<PLXTestContainer> Table(const std::function<void(RKCompiledFile&)>& pairs)
{
    return std::make_unique<PLXTestContainer>(0x5000100, [&](RKCompiledFile& c) {
        c.CloseFolder();
        uint8_t key[4] = {5, 0, 0, 0};
        c.OpenFolder(key, 4, true, false, false);
        pairs(c);
        c.CloseFolder();
        uint8_t zero[4] = {0, 0, 0, 0};
        c.OpenFolder(zero, 4, true, false, false); // the writer closes it
    });
}
void Pair(RKCompiledFile& c, int32_t number, const std::string& text)
{
    W32(c, uint32_t(number));
    W32(c, uint32_t(text.size()));
    c.Write(text.data(), uint32_t(text.size()));
}
} // namespace

TEST(TranslationManager, LaterPairsWinAndRefillsStartEmpty)
{
    auto box = Table([](RKCompiledFile& c) {
        W32(c, 5);
        Pair(c, 555, "Wrong password");
        Pair(c, -3, "negative");
        Pair(c, 70000, std::string("big\0tail", 8));
        Pair(c, 555, "Try again");
        Pair(c, 161, "Caption");
    });
    ASSERT_TRUE(box->IsReady());
    RKCompiledFile& f = box->File();
    f.CloseFolder(); // back at the top level
    PLXTranslationManager t;
    t.Fill(f);
    EXPECT_STREQ(t.GetText(555).GetText(), "Try again");
    EXPECT_STREQ(t.GetText(-3).GetText(), "negative");
    EXPECT_STREQ(t.GetText(70000).GetText(), "big");
    EXPECT_TRUE(t.GetText(1).IsEmpty());
    EXPECT_EQ(t.GetCount(), 4);
    t.Fill(f); // folder 5 again from the top: the same texts, nothing doubled
    EXPECT_EQ(t.GetCount(), 4);
    uint8_t zero[4] = {0, 0, 0, 0};
    f.OpenFolder(zero, 4, false, false, true);
}

TEST(TranslationManager, ShortAndMissingTables)
{
    auto lying = Table([](RKCompiledFile& c) {
        W32(c, 0x7FFFFFFF);
        Pair(c, 1, "one");
    });
    ASSERT_TRUE(lying->IsReady());
    lying->File().CloseFolder();
    PLXTranslationManager t;
    t.Fill(lying->File());
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_STREQ(t.GetText(1).GetText(), "one");
    uint8_t zero[4] = {0, 0, 0, 0};
    lying->File().OpenFolder(zero, 4, false, false, true);

    PLXTestContainer none(0x5000100, [](RKCompiledFile&) {});
    ASSERT_TRUE(none.IsReady());
    none.File().CloseFolder();
    t.Fill(none.File());
    EXPECT_EQ(t.GetCount(), 0);
    none.File().OpenFolder(zero, 4, false, false, true);
}

#include <fstream>
#include <iterator>

#include "PLXCommon/fuzz/PLXFuzzContainer.h"

// The fuzz wrapper builds a real container: the seed's table reads back.
TEST(TranslationManager, FuzzSeedReadsThroughTheWrapper)
{
    std::ifstream in(RKTestSourceDir() + "/PLXCommon/fuzz/corpus/Translation/table", std::ios::binary);
    std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(seed.size(), 4u);
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(5, 0x5000100, seed.data() + 4, seed.size() - 4);
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(bytes));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    ASSERT_TRUE(c->Open(false, false));
    PLXTranslationManager t;
    t.Fill(*c.Get());
    EXPECT_STREQ(t.GetText(555).GetText(), "Again");
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_STREQ(t.GetText(-1).GetText(), "a");
    c->Close();
}
