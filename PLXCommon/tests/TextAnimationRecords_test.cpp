// Animated-text records read from writer-made records into recording
// vector-animation objects registered by class id.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXTextAnimationReader.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

class Description : public RKUnknown, public virtual IRKVAVectorAnimationDescription {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVAVectorAnimationDescription)
            return Answer(static_cast<IRKVAVectorAnimationDescription*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetName(const RKString& n) override { name = n.GetText(); }
    void AddStep(const PLXTextAnimationStep& s) override { steps.push_back(s); }
    void SetOrder(int32_t o) override { order = o; }
    void SetDescriptionFlag(uint8_t f) override { flag = f; }
    void BeginGroup(IRKVATimeMovie*) override {}
    void AddObject(IRKVAObject*) override {}
    void Apply(RKVAApplyContext&) override {}
    std::string name;
    std::vector<PLXTextAnimationStep> steps;
    int32_t order = -1;
    int flag = -1;
};

class Global : public RKUnknown, public virtual IRKVAVectorAnimationGlobalDescription {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVAVectorAnimationGlobalDescription)
            return Answer(static_cast<IRKVAVectorAnimationGlobalDescription*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetName(const RKString& n) override { name = n.GetText(); }
    void SetDescription(IRKVAVectorAnimationDescription* d, int32_t i) override
    {
        levels[i] = RKInterfacePtr<IRKVAVectorAnimationDescription>(d);
    }
    void SetGlobalFlag(uint8_t f) override { flag = f; }
    void GetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>& out, int32_t i) override
    {
        auto it = levels.find(i);
        out = it == levels.end() ? RKInterfacePtr<IRKVAVectorAnimationDescription>() : it->second;
    }
    uint8_t GetGlobalFlag() override { return uint8_t(flag); }
    std::string name;
    std::map<int32_t, RKInterfacePtr<IRKVAVectorAnimationDescription>> levels;
    int flag = -1;
};

class Instance : public RKUnknown, public virtual IRKVAVectorAnimationInstance {
public:
    explicit Instance(const RKVAVectorAnimationInstanceArgument& a) : global(a.global), duration(a.durationMs) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVAVectorAnimationInstance)
            return Answer(static_cast<IRKVAVectorAnimationInstance*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    IRKVAVectorAnimationGlobalDescription* GetGlobalDescription() override { return global.Get(); }
    int32_t GetDuration() override { return duration; }
    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> global;
    int32_t duration;
};

IRKUnknown* MakeGlobal(void*) { return static_cast<IRKVAVectorAnimationGlobalDescription*>(new Global); }
IRKUnknown* MakeDescription(void*) { return static_cast<IRKVAVectorAnimationDescription*>(new Description); }
IRKUnknown* MakeInstance(void* a)
{
    if (!a)
        return nullptr;
    return static_cast<IRKVAVectorAnimationInstance*>(
        new Instance(*static_cast<RKVAVectorAnimationInstanceArgument*>(a)));
}
const RKClassTableEntry kTable[] = {{&CLSID_RKVAVectorAnimationGlobalDescription, &MakeGlobal},
                                    {&CLSID_RKVAVectorAnimationDescription, &MakeDescription},
                                    {&CLSID_RKVAVectorAnimationInstance, &MakeInstance},
                                    {nullptr, nullptr}};

class TextAnimationTest : public ::testing::Test {
protected:
    TextAnimationTest()
    {
        library.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kTable, -1)));
        app.RegisterLibrary(library.Get());
    }
    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> library;
};

TEST_F(TextAnimationTest, ShowAndHideRecordsBecomeAnimations)
{
    PLXWrittenFolder f(0x05000050, R"(  vagi name "show" duration 800 flag 1
    vad present 0
    vad name "letters" order 2 flag 1
      ce value 3
        dd
          prop 0x11 1.5 2
          prop 2 0.5 0
      ce value 4 flags 16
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
    EXPECT_EQ(show->GetDuration(), 800);
    auto* g = dynamic_cast<Global*>(show->GetGlobalDescription());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "show");
    EXPECT_EQ(g->flag, 1);
    // Level 0 is absent; 1 holds the steps; 2 has none but is stored.
    ASSERT_EQ(g->levels.size(), 2u);
    EXPECT_EQ(g->levels.count(0), 0u);
    auto* d = dynamic_cast<Description*>(g->levels[1].Get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "letters");
    EXPECT_EQ(d->order, 2);
    EXPECT_EQ(d->flag, 1);
    ASSERT_EQ(d->steps.size(), 2u);
    const PLXTextAnimationStep& a = d->steps[0];
    EXPECT_EQ(a.stepValue, 3u);
    EXPECT_EQ(a.stepFlags, 512u);
    ASSERT_TRUE(a.firstDisplay.IsValid());
    EXPECT_TRUE(a.secondDisplay.IsNull());
    ASSERT_EQ(a.firstDisplay->GetEntries().size(), 2u);
    EXPECT_EQ(a.firstDisplay->GetEntries().front().code, 0x11u);
    EXPECT_FLOAT_EQ(a.firstDisplay->GetEntries().front().value, 1.5f);
    EXPECT_EQ(a.firstDisplay->GetEntries().front().easing, 2);
    const PLXTextAnimationStep& b = d->steps[1];
    EXPECT_EQ(b.stepFlags, 16u);
    EXPECT_TRUE(b.firstDisplay.IsNull());
    ASSERT_TRUE(b.secondDisplay.IsValid());
    EXPECT_FLOAT_EQ(b.secondDisplay->GetEntries().front().value, -90.0f);
    EXPECT_EQ(dynamic_cast<Description*>(g->levels[2].Get())->steps.size(), 0u);
}

TEST_F(TextAnimationTest, MissingFieldsAndLyingCounts)
{
    // Flags cut: 512. A property count far beyond the record ends at its end.
    PLXWrittenFolder f(0x05000050, R"(  vad name "x"
    ce value 9 end
      dd count 2000000000
        prop 1 2.0 0
)");
    Global g;
    PLXTextAnimationReader::ReadAnimationDescription(f.File(), &g, 3);
    ASSERT_EQ(g.levels.count(3), 1u);
    auto* d = dynamic_cast<Description*>(g.levels[3].Get());
    ASSERT_EQ(d->steps.size(), 1u);
    EXPECT_EQ(d->steps[0].stepValue, 9u);
    EXPECT_EQ(d->steps[0].stepFlags, 512u);
    ASSERT_TRUE(d->steps[0].firstDisplay.IsValid());
    EXPECT_EQ(d->steps[0].firstDisplay->GetEntries().size(), 1u);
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
