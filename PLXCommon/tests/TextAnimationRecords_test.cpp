// Animated-text records read from writer-made records into the
// vector-animation module's descriptions and instances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXTextAnimationReader.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAVectorAnimationGlobalDescription.h"

namespace {

class TextAnimationTest : public ::testing::Test {
protected:
    TextAnimationTest()
    {
        library.Attach(RKGetVALibraryEntryPoint());
        app.RegisterLibrary(library.Get());
    }
    static RKInterfacePtr<IRKVAVectorAnimationDescription> Level(IRKVAVectorAnimationGlobalDescription* g, int32_t i)
    {
        RKInterfacePtr<IRKVAVectorAnimationDescription> d;
        g->GetDescription(&d, i);
        return d;
    }
    static std::vector<RKVAEntryInfo> Steps(IRKVAVectorAnimationDescription* d)
    {
        std::vector<RKVAEntryInfo> out;
        for (RKVAPosition p = d->GetFirstStepPosition(); p;)
            out.push_back(*d->GetNextStep(p));
        return out;
    }
    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> library;
};

TEST_F(TextAnimationTest, ShowAndHideRecordsBecomeAnimations)
{
    PLXWrittenFolder f(0x05000050, R"(  vagi name "show" duration 0.8 flag 1
    vad present 0
    vad name "letters" order 2 flag 1
      ce value 3
        dd
          prop 0x11 1.5 2
          prop 2 0.5 0
      ce value 0.25 flags 16
        dd present 0
        dd
          prop 7 -90.0 1
    vad name "empty"
  vagi present 0
)");
    RKInterfacePtr<IRKVAVectorAnimationInstance> show, hide;
    PLXTextAnimationReader::ReadTextAnimation(f.File(), show);
    PLXTextAnimationReader::ReadTextAnimation(f.File(), hide);
    EXPECT_TRUE(hide.IsNull());
    ASSERT_TRUE(show.IsValid());
    // The stored value is the float the instance is made with.
    EXPECT_EQ(show->GetValue(), 0.8f);
    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> g = show->GetDescription();
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->GetName()->GetText(), "show");
    EXPECT_TRUE(g->GetFlag());
    // Level 0 is absent; 1 holds the steps; 2 has none but is stored.
    EXPECT_EQ(g->GetCount(), 3);
    EXPECT_FALSE(Level(g.Get(), 0));
    auto d = Level(g.Get(), 1);
    ASSERT_TRUE(d);
    EXPECT_STREQ(d->GetName()->GetText(), "letters");
    EXPECT_EQ(d->GetOrder(), 2);
    EXPECT_TRUE(d->GetLoop());
    const std::vector<RKVAEntryInfo> steps = Steps(d.Get());
    ASSERT_EQ(steps.size(), 2u);
    const RKVAEntryInfo& a = steps[0];
    EXPECT_EQ(a.duration, 3.0f);
    EXPECT_EQ(a.flags, 512u);
    ASSERT_TRUE(a.startData.IsValid());
    EXPECT_TRUE(a.endData.IsNull());
    ASSERT_EQ(a.startData->GetEntries().size(), 2u);
    EXPECT_EQ(a.startData->GetEntries().front().code, 0x11u);
    EXPECT_FLOAT_EQ(a.startData->GetEntries().front().value, 1.5f);
    EXPECT_EQ(a.startData->GetEntries().front().easing, 2);
    const RKVAEntryInfo& b = steps[1];
    EXPECT_EQ(b.duration, 0.25f);
    EXPECT_EQ(b.flags, 16u);
    EXPECT_TRUE(b.startData.IsNull());
    ASSERT_TRUE(b.endData.IsValid());
    EXPECT_FLOAT_EQ(b.endData->GetEntries().front().value, -90.0f);
    EXPECT_EQ(Level(g.Get(), 2)->GetStepCount(), 0);
}

TEST_F(TextAnimationTest, MissingFieldsAndLyingCounts)
{
    // Flags cut: 512. A property count far beyond the record ends at its end.
    PLXWrittenFolder f(0x05000050, R"(  vad name "x"
    ce value 9 end
      dd count 2000000000
        prop 1 2.0 0
)");
    RKInterfacePtr<RKVAVectorAnimationGlobalDescription> g;
    g.Attach(new RKVAVectorAnimationGlobalDescription);
    PLXTextAnimationReader::ReadAnimationDescription(f.File(), g.Get(), 3);
    auto d = Level(g.Get(), 3);
    ASSERT_TRUE(d);
    const std::vector<RKVAEntryInfo> steps = Steps(d.Get());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].duration, 9.0f);
    EXPECT_EQ(steps[0].flags, 512u);
    ASSERT_TRUE(steps[0].startData.IsValid());
    EXPECT_EQ(steps[0].startData->GetEntries().size(), 1u);
    // A level count beyond the stored levels fails at the first missing one.
    PLXWrittenFolder m(0x05000050, "  vagi count 5\n    vad name \"only\"\n");
    RKInterfacePtr<IRKVAVectorAnimationInstance> show;
    EXPECT_THROW(PLXTextAnimationReader::ReadTextAnimation(m.File(), show), RKFileFolderNotFoundException);
    EXPECT_TRUE(show.IsNull());
    // A missing record is the file's error.
    PLXWrittenFolder none(0x05000050, "  entry 1\n");
    EXPECT_THROW(PLXTextAnimationReader::ReadTextAnimation(none.File(), show), RKFileFolderNotFoundException);
}

} // namespace
