// The player classes' scheme: set list bound at construction, the shared
// reader (name whatever the version, children), clones with copies of the
// property sets, and the player chapter's reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestWritePublication.h"

namespace PlayerKindTest {

using Kind = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;
const PLXClassRegistration g_register(1, 97, &Kind::Create);

// Reads folder 3 of a writer-made container into the object.
bool ReadFolder3(const std::string& description, PLXRecursiveObjectContainer& object)
{
    std::string path = RKTestWritePublication(description);
    if (path.empty())
        return false;
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    if (!c->Open(false, false))
        return false;
    uint8_t key[4] = {3, 0, 0, 0};
    c->OpenFolder(key, 4, false, false, true);
    object.Read(*c.Get());
    c->CloseFolder();
    c->Close();
    return true;
}

} // namespace PlayerKindTest

TEST(PlayerKind, SharedReaderReadsTheNameInEveryVersionAndTheChildren)
{
    PLXAppearanceClasses::Register();
    PlayerKindTest::Kind object(PLXObjectCode(1, 97, 5));
    ASSERT_TRUE(PlayerKindTest::ReadFolder3(R"(container plain version 0x05000008
folder 3
  active 1/97/5
    properties
      layer 6
    name "Outer"
    active 1/97/6
      properties
        layer 2
      name "Inner"
    active 1/200/1
)", object));
    EXPECT_STREQ(object.GetName().GetText(), "Outer");
    EXPECT_EQ(object.GetKindProperties()->layer, 6);
    ASSERT_EQ(object.GetNumberChildren(), 1); // the unregistered class is passed over
    auto* inner = dynamic_cast<PlayerKindTest::Kind*>(object.GetChildAt(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->GetName().GetText(), "Inner");
    // A clone copies the property sets into records of its own.
    std::unique_ptr<PLXObject> clone(object.Clone());
    auto* copy = dynamic_cast<PlayerKindTest::Kind*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetKindProperties(), nullptr);
    EXPECT_NE(copy->GetKindProperties(), object.GetKindProperties());
    EXPECT_EQ(copy->GetKindProperties()->layer, 6);
    EXPECT_EQ(copy->GetNumberChildren(), 1);
    EXPECT_STREQ(copy->GetName().GetText(), "Outer");
}

TEST(PlayerKind, ChapterTakesItsNameFromTheTitle)
{
    PLXPlayerChapter chapter(PLXObjectCode(0, 2, 1));
    ASSERT_TRUE(PlayerKindTest::ReadFolder3(R"(container plain version 0x05000110
folder 3
  chapter 0/2/1
    properties
      title "Part One"
      maximum 800 600
)", chapter));
    EXPECT_STREQ(chapter.GetName().GetText(), "Part One");
    ASSERT_NE(chapter.GetChapterProperties(), nullptr);
    EXPECT_EQ(chapter.GetChapterProperties()->maxWidth, 800);
}
