#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXTestOpen.h"
#include "PLXTestSupport.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKRichTextResolution.h"
#include "rklib2/RKText/RKTextLibrary.h"

namespace PublicationRecordTest {

PLXCodedObject* MakeChapter(uint32_t w0, uint32_t w1)
{
    return new PLXChapter(PLXObjectCode::FromWords(w0, w1));
}
PLXCodedObject* MakePage(uint32_t w0, uint32_t w1)
{
    return new PLXPlayerPage(PLXObjectCode::FromWords(w0, w1));
}
const PLXClassRegistration regChapter(0, 2, &MakeChapter);
const PLXClassRegistration regPage(0, 4, &MakePage);

class PublicationRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
        player.RegisterLibrary(entry);
        entry->Release();
    }
    // The calling thread's kerning tables.
    RKInterfacePtr<IRKTextKern> Kern()
    {
        RKInterfacePtr<IRKTextKern> kern;
        player.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true);
        return kern;
    }
    PLXTestPlayer player;
};

TEST_F(PublicationRecord, SeedAndKerningFollowTheirVersionGates)
{
    struct Case {
        uint32_t version;
        uint32_t seed;
        bool kerning;
    } cases[] = {{0x5000046, 0, false}, {0x5000047, 12345, false}, {0x500004F, 12345, false}, {0x5000050, 12345, true}};
    for (const Case& c : cases) {
        if (RKInterfacePtr<IRKTextKern> k = Kern())
            k->RemoveTable("Arial");
        PLXTestOpenedPublication o(player, PLXTestHead(c.version) + R"(publication
  properties title "Gates"
  seed value 12345
  kern
    font "Arial"
      pair 0x00560041 80
  chapter 0/2/1
)");
        ASSERT_TRUE(o.read) << std::hex << c.version;
        EXPECT_EQ(o.publication->GetRandomSeed(), c.seed) << std::hex << c.version;
        RKInterfacePtr<IRKTextKern> kern = Kern();
        ASSERT_TRUE(kern);
        EXPECT_EQ(kern->HasTable("Arial"), c.kerning) << std::hex << c.version;
        if (c.kerning) {
            const RKTextKernPairMap::Node* pair = kern->FindTable("Arial")->pairs.Find(0x00560041);
            ASSERT_NE(pair, nullptr);
            EXPECT_EQ(pair->value, 80);
        }
        // The chapter after the gated records is read either way.
        EXPECT_EQ(o.publication->GetNumberChildren(), 1) << std::hex << c.version;
        EXPECT_STREQ(o.publication->GetName().GetText(), "Gates");
    }
}

TEST_F(PublicationRecord, KerningRecordsEndAtTheirFirstMissingField)
{
    // A pair without its value gets 100; a font count far beyond the record
    // ends with the record instead of looping.
    PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + R"(publication
  kern count 2000000000
    data str "Times" u32 1 u32 0x00650054
)");
    ASSERT_TRUE(o.read);
    RKInterfacePtr<IRKTextKern> kern = Kern();
    ASSERT_TRUE(kern->HasTable("Times"));
    EXPECT_EQ(kern->FindTable("Times")->pairs.Find(0x00650054)->value, 100);
    EXPECT_EQ(kern->FindTable("Times")->pairs.GetCount(), 1);

    // Two fonts without pairs: nothing added, the rest still read.
    PLXTestOpenedPublication two(player, PLXTestHead(0x5000050) + R"(publication
  kern
    font "Empty1"
    font "Empty2"
  chapter 0/2/1
)");
    ASSERT_TRUE(two.read);
    EXPECT_FALSE(Kern()->HasTable("Empty1"));
    EXPECT_EQ(two.publication->GetNumberChildren(), 1);
}

TEST_F(PublicationRecord, DefaultsOfACutRecord)
{
    // The record ends after the vertical resolution.
    PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + R"(publication
  properties title "Cut"
  vdpi 96 end
)");
    ASSERT_TRUE(o.read);
    EXPECT_EQ(RKRichTextResolutionY, 96);
    EXPECT_EQ(RKRichTextResolutionX, -1);
    EXPECT_EQ(o.publication->GetTrailingByte(), 0xFF);
    EXPECT_EQ(o.publication->GetSettingsFlag1(), 1);
    EXPECT_EQ(o.publication->GetRandomSeed(), 0u);
    EXPECT_EQ(player.GetSearchDictionary(), nullptr);
    EXPECT_EQ(player.GetBrowserFlag(), 0);

    PLXTestOpenedPublication settings(player, PLXTestHead(0x5000050) + R"(publication
  search "dictionary bytes"
  browser
  vdpi 120
  hdpi 144
  trailing 7
  fsrc flag1 0 end flag1
)");
    ASSERT_TRUE(settings.read);
    EXPECT_EQ(RKRichTextResolutionX, 144);
    EXPECT_EQ(settings.publication->GetTrailingByte(), 7);
    EXPECT_EQ(settings.publication->GetSettingsFlag1(), 0);
    EXPECT_EQ(settings.publication->GetSettingsFlag2(), 0);
    EXPECT_EQ(settings.publication->GetSettingsFlag3(), 0);
    EXPECT_TRUE(settings.publication->GetSettingsText2().IsEmpty());
    ASSERT_EQ(player.GetSearchDictionaryLength(), 16);
    EXPECT_EQ(std::memcmp(player.GetSearchDictionary(), "dictionary bytes", 16), 0);
    EXPECT_EQ(player.GetBrowserFlag(), 1);
}

TEST_F(PublicationRecord, TheCodePageOfThePropertiesBecomesTheTextDefault)
{
    // The properties' signed 16-bit code page, sign-extended; 0 (the
    // system's) when the properties end before it.
    struct Case {
        const char* properties;
        int32_t codePage;
    } cases[] = {{"properties title \"W\" codepage 1252", 1252},
                 {"properties title \"J\" codepage 932", 932},
                 {"properties title \"S\" codepage 42", 42},
                 {"properties title \"N\" codepage -2", -2},
                 {"properties title \"Cut\" colour 0 end colour", 0}};
    for (const Case& c : cases) {
        PLXDefaultTextCodePage = 7;
        PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + "publication\n  " + c.properties + "\n");
        ASSERT_TRUE(o.read) << c.properties;
        EXPECT_EQ(PLXDefaultTextCodePage, c.codePage) << c.properties;
    }
    PLXDefaultTextCodePage = 0;
}

TEST_F(PublicationRecord, ASearchLengthBeyondItsRecordIsNoDictionary)
{
    // Hand-built: "SRCH" claims 4 GB but holds two bytes.
    PLXTestContainer c(0x5000050, [](RKCompiledFile& f) {
        uint8_t key[4] = {0, 0, 1, 0};
        f.OpenFolder(key, 4, true, false, false);
        f.OpenFolder("SRCH", 4, true, false, false);
        PLXTestBytes::W32(f, 0xFFFFFFF0u);
        PLXTestBytes::W8(f, 'a');
        PLXTestBytes::W8(f, 'b');
        f.CloseFolder();
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    PLXPlayerPublication publication;
    try {
        publication.Read(c.File());
    } catch (const RKFileNonFatalException&) {
        // No property sets follow: the publication is unreadable, nothing more.
    }
    EXPECT_EQ(player.GetSearchDictionary(), nullptr);
}

TEST_F(PublicationRecord, WithoutAStoredGuidTheNameGivesTheSameGuidEveryRun)
{
    const std::string description = PLXTestHead(0x5000050) + "publication\n  properties title \"Atlas\"\n";
    uint8_t first[16], second[16], other[16], stored[16];
    {
        PLXTestOpenedPublication o(player, description, "Atlas.plx");
        ASSERT_TRUE(o.read);
        EXPECT_FALSE(o.publication->HasStoredGuid());
        o.publication->GetGuid(first);
    }
    {
        PLXTestOpenedPublication o(player, description, "ATLAS.PLX");
        o.publication->GetGuid(second);
    }
    {
        PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + "publication\n  properties title \"Other\"\n",
                                   "Atlas.plx");
        o.publication->GetGuid(other);
    }
    EXPECT_EQ(std::memcmp(first, second, 16), 0);
    EXPECT_NE(std::memcmp(first, other, 16), 0);
    // Version 5 in the third field's top bits, the RFC variant in byte 8.
    EXPECT_EQ(first[7] >> 4, 5);
    EXPECT_EQ(first[8] & 0xC0, 0x80);

    PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) +
                                           "publication\n  guid {01234567-89AB-CDEF-0123-456789ABCDEF}\n");
    ASSERT_TRUE(o.read);
    EXPECT_TRUE(o.publication->HasStoredGuid());
    o.publication->GetGuid(stored);
    EXPECT_EQ(stored[0], 0x67);
    EXPECT_EQ(stored[15], 0xEF);
}

TEST_F(PublicationRecord, ChaptersAndPagesAreReadAndBadChaptersSkipped)
{
    PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + R"(publication
  properties title "Tree"
  chapter 0/2/1
    properties title "First" flags 0x1DE pagesize 800 600
    page 0/4/1 content 10
    page 0/4/2 content 11
  chapter 0/2/2
    properties maximum 640 480 end
  chapter 0/2/3
    properties title "Third" mode 2
)");
    ASSERT_TRUE(o.read);
    ASSERT_EQ(o.publication->GetNumberChildren(), 2);
    auto* first = dynamic_cast<PLXChapter*>(o.publication->GetChildAt(0));
    auto* third = dynamic_cast<PLXChapter*>(o.publication->GetChildAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(first->GetName().GetText(), "First");
    EXPECT_EQ(first->GetNumberChildren(), 2);
    EXPECT_EQ(third->GetObjectCode(), PLXObjectCode(0, 2, 3));
    EXPECT_TRUE(third->HasOwnWindow());
    RKRect max, min;
    first->GetMaximumWindowSize(max);
    first->GetMinimumWindowSize(min);
    EXPECT_EQ(max, RKRect(0, 0, 800, 600));
    EXPECT_EQ(min, RKRect(0, 0, 800, 600));
}

} // namespace PublicationRecordTest
