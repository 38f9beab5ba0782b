#include <gtest/gtest.h>

#include <memory>

#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestWritePublication.h"

using namespace PLXTestBytes;

namespace {

struct Fields {
    int32_t delay = -1;
    uint8_t elements = 0;
    uint32_t tag = 0;
    bool cutAfterRect = false;
    bool dvdShortList = false;
};

void WritePage(RKCompiledFile& c, const Fields& f)
{
    c.OpenFolder(nullptr, 0, true, false, false);
    W32(c, 0x00336699);
    for (int32_t v : {0, 0, 640, 480})
        W32(c, uint32_t(v));
    if (f.cutAfterRect) {
        c.CloseFolder();
        return;
    }
    c.WriteString(RKString("Intro"));
    W32(c, uint32_t(f.delay));
    if (f.delay != -1)
        PLXObjectCode(0, 4, 9).Write(c);
    W8(c, 0x09);
    PLXObjectCode(0, 4, 3).Write(c);
    c.OpenFolder(nullptr, 0, true, false, false); // events: none
    c.CloseFolder();
    W8(c, f.elements);
    for (uint8_t bit : {0x01, 0x02, 0x04, 0x08})
        if (f.elements & bit) {
            c.OpenFolder("APPR", 4, true, false, false); // a record of the appearance layer
            W32(c, 0xDEADBEEF);
            c.CloseFolder();
        }
    if (f.elements & 0x10) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 1);
        c.WriteString(RKString("score"));
        W8(c, 3);
        uint8_t d[8] = {0, 0, 0, 0, 0, 0, 0x24, 0x40}; // 10.0
        c.Write(d, 8);
        W8(c, 1);
        W8(c, 0);
        c.CloseFolder();
    }
    W8(c, 1);
    W8(c, 1);
    if (f.elements & 0x20) {
        c.OpenFolder("TEXT", 4, true, false, false);
        c.CloseFolder();
    }
    W32(c, f.tag);
    PLXResourceIdentifier id;
    id.SetFileName("menu.avi", -1);
    if (f.tag == PLXPageProperties::kTagVideo) {
        id.Write(c, 0x5000100);
        PLXObjectCode(0, 0, 9).Write(c);
        W8(c, 0);
        W32(c, 3);
        W32(c, 77);
        if (!f.dvdShortList) {
            W32(c, 78);
            W32(c, 79);
            W32(c, 5);
        }
    } else if (f.tag == PLXPageProperties::kTagMenu) {
        W32(c, 1);
        id.Write(c, 0x5000100); // the writer emits it; old versions do not read it
    } else if (f.tag == 0) {
        W32(c, 42);
    }
    c.OpenFolder("ADDR", 4, true, false, false);
    W8(c, 0);
    c.CloseFolder();
    c.CloseFolder();
}

std::unique_ptr<PLXPageProperties> ReadPage(uint32_t version, const Fields& f, bool* threw = nullptr)
{
    PLXTestContainer box(version, [&](RKCompiledFile& c) { WritePage(c, f); });
    PLXPageProperties p;
    try {
        p.Read(box.File());
    } catch (const RKFileNonFatalException&) {
        if (threw)
            *threw = true;
    }
    return std::unique_ptr<PLXPageProperties>(static_cast<PLXPageProperties*>(p.Clone()));
}

} // namespace

TEST(PageProperties, FieldsGatesAndPassedOverElements)
{
    Fields plain;
    auto p = ReadPage(0x5000100, plain);
    EXPECT_EQ(p->backgroundColour, 0x00336699);
    EXPECT_EQ(p->rect.right, 640);
    EXPECT_STREQ(p->name.GetText(), "Intro");
    EXPECT_EQ(p->advanceDelay, -1);
    EXPECT_EQ(p->advanceTarget, PLXObjectCode::Zero());
    EXPECT_EQ(p->pageFlags, 0x09);
    EXPECT_EQ(p->masterCode, PLXObjectCode(0, 4, 3));
    EXPECT_TRUE(p->masterPage);
    EXPECT_EQ(p->pageValue, 42u);

    Fields all;
    all.delay = 5000;
    all.elements = 0x3F;
    all.tag = PLXPageProperties::kTagVideo;
    p = ReadPage(0x5000100, all);
    EXPECT_EQ(p->advanceTarget, PLXObjectCode(0, 4, 9));
    ASSERT_NE(p->variables, nullptr);
    ASSERT_EQ(p->variables->GetCount(), 1);
    EXPECT_STREQ(p->variables->GetEntries().front().name.GetText(), "score");
    EXPECT_EQ(p->variables->GetEntries().front().value.GetNumber(), 10.0);
    EXPECT_TRUE(p->masterObjectsActive);
    EXPECT_STREQ(p->dvdVideoResource.GetName().GetText(), "menu.avi");
    EXPECT_EQ(p->dvdVideoCode, PLXObjectCode(0, 0, 9));
    EXPECT_EQ(p->dvdVideoList, (std::vector<uint32_t>{77, 78, 79}));
    EXPECT_EQ(p->pageValue, 5u);

    Fields texture;
    texture.elements = 0x20;
    EXPECT_TRUE(ReadPage(0x5000100, texture)->masterObjectsActive); // texture after the master bytes

    Fields shortList = all;
    shortList.dvdShortList = true;
    EXPECT_EQ(ReadPage(0x5000100, shortList)->dvdVideoList, (std::vector<uint32_t>{77, 0, 0}));

    Fields menu;
    menu.tag = PLXPageProperties::kTagMenu;
    for (uint32_t version : {0x5000048u, 0x5000049u}) {
        auto m = ReadPage(version, menu);
        EXPECT_EQ(m->dvdMenuValue1, 1u);
        EXPECT_EQ(m->dvdMenuValue2, 3000u); // missing in the record
        EXPECT_EQ(m->dvdMenuResource.GetName().IsEmpty(), version == 0x5000048u);
    }
    EXPECT_EQ(PLXPageProperties().dvdMenuValue2, 15000u);

    Fields cut;
    cut.cutAfterRect = true;
    bool threw = false;
    auto c = ReadPage(0x5000100, cut, &threw);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(c->name.IsEmpty());
    EXPECT_EQ(c->advanceDelay, -1);
    EXPECT_EQ(c->masterCode, PLXObjectCode::Zero());
}

#include <fstream>
#include <iterator>

#include "PLXCommon/fuzz/PLXFuzzContainer.h"

// The fuzz seed reads whole through the folder wrapper.
TEST(PageProperties, FuzzSeedReadsThroughTheWrapper)
{
    std::ifstream in(RKTestSourceDir() + "/PLXCommon/fuzz/corpus/PageProperties/video", std::ios::binary);
    std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(seed.size(), 4u);
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(0, 0x5000100, seed.data() + 4, seed.size() - 4);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    ASSERT_TRUE(box.IsReady());
    PLXPageProperties p;
    p.Read(box.File());
    EXPECT_STREQ(p.name.GetText(), "Page 1");
    EXPECT_EQ(p.advanceTarget, PLXObjectCode(0, 4, 2));
    EXPECT_EQ(p.dvdVideoList, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(p.pageValue, 9u);
    ASSERT_NE(p.variables, nullptr);
    EXPECT_EQ(p.variables->GetCount(), 1);
}

// Missing entry fields default, so only the end of the record can end a
// list whose count is far too large.
TEST(VariablesUsedList, ACountPastTheRecordStopsAtItsEnd)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 0x7FFFFFFF);
        c.WriteString(RKString("only"));
        W8(c, 4);
        c.WriteString(RKString("text"));
        W8(c, 1);
        W8(c, 0);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    PLXVariablesUsedList list;
    list.ReadObject(box.File());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetEntries().front().name.GetText(), "only");
    EXPECT_EQ(list.GetEntries().front().retain, 1);
}

// The page's content folder, written by the writer, read as the player page
// reads its properties.
std::unique_ptr<PLXPageProperties> ReadWrittenPage(const std::string& properties)
{
    std::string path = RKTestWritePublication(
        "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
        "      properties colour 5\n" +
        properties + "        variables\n          var \"x\" 1\n");
    if (path.empty())
        return nullptr;
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> box;
    box.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    if (!box->Open(false, false))
        return nullptr;
    uint8_t key[4] = {10, 0, 0, 0};
    box->OpenFolder(key, 4, false, false, true);
    box->OpenFolder(nullptr, 0, false, false, true);
    uint8_t head[6];
    box->Read(head, 6);
    auto props = std::make_unique<PLXPageProperties>();
    props->Read(*box.Get());
    box->CloseFolder();
    box->CloseFolder();
    box->Close();
    return props;
}

TEST(PageProperties, ImageBorderAndTextureElementsAreReadAndCloned)
{
    auto p = ReadWrittenPage("        image\n          image number 4\n"
                             "        border style 2 width 3 colour 0x00102030\n"
                             "        texture depth 25 invert 1\n          image number 6\n");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->image, nullptr);
    ASSERT_NE(p->border, nullptr);
    ASSERT_NE(p->texture, nullptr);
    EXPECT_EQ(p->image->image.GetResourceNumber(), 4);
    EXPECT_EQ(p->border->style, 2);
    EXPECT_EQ(p->border->width, 3);
    EXPECT_EQ(p->border->colour, 0x00102030u);
    EXPECT_EQ(p->texture->image.GetResourceNumber(), 6);
    EXPECT_EQ(p->texture->depth, 25);
    EXPECT_EQ(p->texture->invert, 1);
    EXPECT_EQ(p->elementFlags, PLXPageProperties::kImage | PLXPageProperties::kBorder | PLXPageProperties::kTexture |
                                   PLXPageProperties::kVariables);
    ASSERT_NE(p->variables, nullptr); // everything after the elements still reads
    EXPECT_EQ(p->variables->GetCount(), 1);

    // A copy owns clones; copying a page without elements drops the copy's own.
    PLXPageProperties copy(*p);
    ASSERT_NE(copy.texture, nullptr);
    EXPECT_NE(copy.texture.get(), p->texture.get());
    EXPECT_EQ(copy.texture->depth, 25);
    EXPECT_NE(copy.image.get(), p->image.get());
    EXPECT_EQ(copy.border->width, 3);
    copy.CopyFrom(PLXPageProperties());
    EXPECT_EQ(copy.image, nullptr);
    EXPECT_EQ(copy.border, nullptr);
    EXPECT_EQ(copy.texture, nullptr);

    // A damaged element is dropped, the others and the rest of the record read.
    auto damaged = ReadWrittenPage("        image\n          image number 4\n        border style 2 width 3 end width\n"
                                   "        texture\n          image number 6\n");
    ASSERT_NE(damaged, nullptr);
    EXPECT_NE(damaged->image, nullptr);
    EXPECT_EQ(damaged->border, nullptr);
    EXPECT_NE(damaged->texture, nullptr);
    EXPECT_EQ(damaged->variables->GetCount(), 1);
}
