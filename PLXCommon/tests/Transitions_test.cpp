// Transitions read from writer-made containers, and the blocks they hand
// to a transition session.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXGradientAlphaTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Appearance/PLXZoomTransitionBlockData.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/tests/PLXRecordingTransitions.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

class TransitionsTest : public ::testing::Test {
protected:
    TransitionsTest() { PLXAppearanceClasses::Register(); }
    void TearDown() override { PLXRecordingBlock::refused.clear(); }
    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> library = PLXRegisterRecordingTransitions(app);
};

// One transition holding a block of each kind, every field away from its default.
const char* kEveryKind = R"(  transitions
    transition 0 duration 750 blocking 0 curve 4
      revealblock startrect 1 2 3 4 alphastart 5 rect 10 20 30 40 times 100 900 blurastart 6 blurbstart 7 bluraend 8 blurbend 9 alphaend 11 alphaeasing 1 passesstart 2 passesend 3 bluraeasing -1 blurbeasing 1 passeseasing -1 mixstart 12 mixend 13 mixeasing 1
      scrollblock startrect 0 0 500 500 alphastart 0 option 3 rect 0 0 1000 1000 times 0 500 passesend 4
      zoomblock alphastart 0 optiona 2 optionb 3 times 5 6 blurastart 1
      turnblock view 2.0 3.0 4.0 turn 0.5 1.0 1.5 shift 1 -2 3 option 7 rect 1 1 2 2 times 0 10 centre 0.25 0.75
      shapeblock times 1 2 shape 4 sizes 100 6 values 7 8 0x112233 options 1 0
      blindblock count 6 mode 2 optiona 0 optionb 5 times 3 4
      gridblock columns 4 rows 5 piece 3 times 7 8
      jigsawblock columns 6 rows 7 piece 2 times 9 10
      pixelblock option 9 times 11 12
      angleblock angle 30 times 13 14 values 1 2 3 4 5
      slideblock option 2 times 15 16
      curlblock radius 0.5 angle 45.0 times 17 18
)";

TEST_F(TransitionsTest, EveryKindReadsItsFieldsAndMakesItsBlockInOrder)
{
    PLXWrittenFolder f(0x05000050, kEveryKind);
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    ASSERT_EQ(info.GetCount(), 1);
    PLXTransition* t = info.GetTransition(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->durationMs, 750);
    EXPECT_EQ(t->blocking, 0);
    EXPECT_EQ(t->timingCurve, 4);
    ASSERT_EQ(t->GetBlocks().size(), 12u);
    EXPECT_EQ(f.File().GetUseCount(), 0);

    PLXRecordingTransitionSession session;
    t->CreateBlocks(&session, 1);
    ASSERT_EQ(session.blocks.size(), 12u);
    const char* expected[][2] = {
        {"reveal", "StartRect(1,2,3,4) Area(10,20,30,40) Start(100) End(900) Clip(1) Opacity(5,11,1) BlurX(6,8,-1) "
                   "BlurY(7,9,1) Passes(2,3,-1) Mix(12,13,1)"},
        {"scroll", "StartRect(0,0,500,500) Area(0,0,1000,1000) Start(0) End(500) Clip(1) Opacity(0,0,0) BlurX(0,0,0) "
                   "BlurY(0,0,0) Passes(1,4,0)"},
        {"zoom", "StartRect(0,0,1000,1000) Area(0,0,1000,1000) Start(5) End(6) Clip(1) Opacity(0,0,0) BlurX(1,0,0) "
                 "BlurY(0,0,0) Passes(1,1,0)"},
        {"3d", "StartRect(1,1,2,2) Area(1,1,2,2) Start(0) End(10) Zoom(2,3,4) Angles(0.5,1,1.5) Values(1,-2,3) "
               "Flip(7) Centre(0.25,0.75)"},
        {"shape", "Area(0,0,1000,1000) Start(1) End(2) Shape(4) Geometry(100,6,7) Border(8,1122867) Options(1,0)"},
        {"blind", "StartRect(0,0,1000,1000) Area(0,0,1000,1000) Start(3) End(4) Slats(6) Style(2) InPlace(0) "
                  "Across(5)"},
        {"block", "StartRect(0,0,1000,1000) Area(0,0,1000,1000) Start(7) End(8) Grid(4,5) Pattern(3)"},
        {"jigsaw", "Area(0,0,1000,1000) Start(9) End(10) Order(2) Grid(6,7)"},
        {"pixel", "Area(0,0,1000,1000) Start(11) End(12) Pattern(9)"},
        {"angle", "Angle(30) BlurStart(1,2) BlurEnd(3,4) Fade(5) Area(0,0,1000,1000) Start(13) End(14)"},
        {"slide", "Area(0,0,1000,1000) Start(15) End(16) Direction(2)"},
        {"curl", "StartRect(0,0,1000,1000) Area(0,0,1000,1000) Start(17) End(18) Radius(0.5,1) CurlAngle(0.7853982)"},
    };
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(expected[i][0]);
        PLXRecordingBlock* b = session.Block(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name, expected[i][0]);
        EXPECT_EQ(b->Joined(), expected[i][1]);
    }
}

TEST_F(TransitionsTest, RequirementBitsOfEachKind)
{
    struct Case {
        const char* block;
        int32_t kind;
        bool stepped;
        uint32_t flags;
    } cases[] = {
        {"revealblock alphastart 1", 1, false, 0x07},   {"revealblock", 1, false, 0x20},
        {"scrollblock", 2, true, 0x01},                 {"zoomblock", 1, true, 0x01},
        {"zoomblock", 1, false, 0x50},                  {"maskblock maskoption 3", 1, false, 0x27},
        {"maskblock", 8, false, 0x27},                  {"maskblock", 1, false, 0x60},
        {"turnblock", 1, false, 0x8B},                  {"shapeblock", 4, false, 0x62},
        {"shapeblock options 2 0", 1, false, 0xE2},     {"blindblock", 1, false, 0x20},
        {"blindblock optiona 0", 1, false, 0x09},       {"gridblock", 1, false, 0x20},
        {"jigsawblock", 1, false, 0x60},                {"pixelblock", 1, false, 0x23},
        {"angleblock", 1, true, 0x83},                  {"angleblock", 1, false, 0x81},
        {"slideblock", 1, false, 0x00},                 {"curlblock", 1, false, 0x0B},
    };
    // One transition per case, keyed by its index, in one container.
    std::string body = "  transitions\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "    transition " + std::to_string(i) + "\n      " + cases[i].block + "\n";
    PLXWrittenFolder f(0x05000050, body);
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.block);
        PLXTransition* t = info.GetTransition(int32_t(i));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetBlocks().size(), 1u);
        EXPECT_EQ(t->QueryFlags(c.kind, c.stepped), c.flags);
    }
    PLXTransition empty;
    EXPECT_EQ(empty.QueryFlags(1, false), 0u);

    // The whole set ORs every entry's answer; cleared, it answers 0.
    uint32_t all = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
        all |= info.GetTransition(int32_t(i))->QueryFlags(1, false);
    EXPECT_EQ(all & 0xE2u, 0xE2u);
    EXPECT_EQ(info.QueryFlags(1, false), all);
    EXPECT_TRUE(info.Clear());
    EXPECT_EQ(info.GetCount(), 0);
    EXPECT_EQ(info.QueryFlags(1, false), 0u);
}

TEST_F(TransitionsTest, VersionGatesOfThreeDAndPixelKinds)
{
    struct Case {
        uint32_t version;
        const char* block;
        float firstView;
        float lastTurn;
    } cases[] = {
        {0x05000039, "turnblock view 3.14 6.28 1.0 turn 0.0 0.0 3.14", 1.0f, 1.0f},
        {0x0500003A, "turnblock view 3.14 6.28 1.0 turn 0.0 0.0 3.14", 3.14f, 3.14f},
    };
    for (const Case& c : cases) {
        PLXWrittenFolder f(c.version, std::string("  transitions\n    transition 0\n      ") + c.block + "\n");
        PLXTransitionsInfo info;
        info.ReadTransitions(f.File());
        PLXRecordingTransitionSession s;
        info.GetTransition(0)->CreateBlocks(&s, 1);
        ASSERT_EQ(s.blocks.size(), 1u);
        char z[64];
        std::snprintf(z, sizeof z, "Zoom(%g,", double(c.firstView));
        EXPECT_NE(s.Block(0)->Joined().find(z), std::string::npos) << s.Block(0)->Joined();
        std::snprintf(z, sizeof z, ",%g)", double(c.lastTurn));
        EXPECT_NE(s.Block(0)->Joined().find(std::string("Angles(0,0") + z), std::string::npos) << s.Block(0)->Joined();
    }
    // Before 0x5000000 the pixel record holds four more bytes before its option.
    for (uint32_t version : {0x04FFFFFFu, 0x05000000u}) {
        PLXWrittenFolder f(version, "  transitions\n    transition 0\n      pixelblock old 77 option 5 times 1 2\n");
        PLXTransitionsInfo info;
        info.ReadTransitions(f.File());
        PLXRecordingTransitionSession s;
        info.GetTransition(0)->CreateBlocks(&s, 1);
        ASSERT_EQ(s.blocks.size(), 1u);
        EXPECT_EQ(s.Block(0)->Joined(), "Area(0,0,1000,1000) Start(1) End(2) Pattern(5)");
    }
}

TEST_F(TransitionsTest, DamagedBlocksAreLeftOutAndCounted)
{
    // A scroll cut before its required start time fails; the blocks around it stay.
    PLXWrittenFolder f(0x05000050, R"(  transitions
    transition 0 duration 300
      slideblock option 1
      scrollblock alphastart 2 option 1 rect 0 0 1 1 end
      entry 3/200/0
      pixelblock option 4
)");
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    PLXTransition* t = info.GetTransition(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->durationMs, 300);
    ASSERT_EQ(t->GetBlocks().size(), 2u);
    EXPECT_EQ(t->GetBlocks()[0]->GetObjectType(), 108);
    EXPECT_EQ(t->GetBlocks()[1]->GetObjectType(), 98);
    EXPECT_EQ(f.File().GetUseCount(), 1);
}

TEST_F(TransitionsTest, GuardedFieldsKeepTheirMissingValues)
{
    // A zoom cut after its alpha: option A reads 0 although a new zoom has 1.
    PLXWrittenFolder f(0x05000050, "  zoomblock alphastart 3 end\n");
    PLXZoomTransitionBlockData zoom;
    EXPECT_EQ(zoom.zoomOptionA, 1);
    EXPECT_THROW(zoom.Read(f.File()), RKFileNonFatalException);
    EXPECT_EQ(zoom.alphaStart, 3);
    EXPECT_EQ(zoom.zoomOptionA, 0);
    EXPECT_EQ(zoom.rect.left, 0);
    EXPECT_EQ(zoom.rect.right, 0);

    // A transition record cut before its fields keeps every default.
    PLXWrittenFolder g(0x05000050, "  transitions\n    transition 0 end\n    transition 1 duration 40 end\n");
    PLXTransitionsInfo info;
    info.ReadTransitions(g.File());
    ASSERT_EQ(info.GetCount(), 2);
    EXPECT_EQ(info.GetTransition(0)->durationMs, 1000);
    EXPECT_EQ(info.GetTransition(0)->blocking, 1);
    EXPECT_EQ(info.GetTransition(1)->durationMs, 40);
    EXPECT_EQ(info.GetTransition(1)->timingCurve, 1);
}

TEST_F(TransitionsTest, InfoCountsKeysAndCopies)
{
    struct Case {
        const char* body;
        int32_t count;
    } cases[] = {
        {"  transitions count 0\n    transition 0\n", 0},
        {"  transitions count -3\n    transition 0\n", 0},
        {"  entry 7/7/0\n", 0},
    };
    for (const Case& c : cases) {
        PLXWrittenFolder f(0x05000050, c.body);
        PLXTransitionsInfo info;
        info.ReadTransitions(f.File());
        EXPECT_EQ(info.GetCount(), c.count);
        EXPECT_EQ(info.GetTransition(0), nullptr);
    }
    // A count above what is stored fails: the keys have no defaults.
    {
        PLXWrittenFolder f(0x05000050, "  transitions count 2\n    transition 0\n");
        PLXTransitionsInfo info;
        EXPECT_THROW(info.ReadTransitions(f.File()), RKFileNonFatalException);
    }
    PLXWrittenFolder f(0x05000050, R"(  transitions
    transition 1 duration 10
      slideblock option 3
    transition 1 duration 20
    transition 0 duration 30
)");
    auto info = std::make_unique<PLXTransitionsInfo>();
    info->ReadTransitions(f.File());
    EXPECT_EQ(info->GetTransition(1)->durationMs, 10);
    std::unique_ptr<PLXTransitionsInfo> copy(info->Clone());
    ASSERT_EQ(copy->GetCount(), 3);
    EXPECT_NE(copy->GetTransition(1), info->GetTransition(1));
    EXPECT_NE(copy->GetTransition(1)->GetBlocks()[0], info->GetTransition(1)->GetBlocks()[0]);
    info.reset();
    PLXRecordingTransitionSession s;
    copy->GetTransition(1)->CreateBlocks(&s, 2);
    ASSERT_EQ(s.blocks.size(), 1u);
    EXPECT_EQ(s.Block(0)->Joined(), "Area(0,0,1000,1000) Start(0) End(1000) Direction(3)");
    EXPECT_EQ(copy->GetTransition(0)->durationMs, 30);
}

TEST_F(TransitionsTest, BlocksThatCannotBeMadeAddNothing)
{
    PLXWrittenFolder f(0x05000050, kEveryKind);
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    // Kinds that need a further interface add nothing without it.
    PLXRecordingBlock::refused = {"3d", "blind", "block", "slide"};
    PLXRecordingTransitionSession s;
    info.GetTransition(0)->CreateBlocks(&s, 1);
    std::string names;
    for (size_t i = 0; i < s.blocks.size(); ++i)
        names += s.Block(i)->name + " ";
    EXPECT_EQ(names, "reveal scroll zoom shape jigsaw pixel angle curl ");
}

TEST_F(TransitionsTest, MaskRevealNeedsItsPicture)
{
    PLXWrittenFolder f(0x05000050, "  transitions\n    transition 0\n      maskblock times 1 2\n");
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    int asked = 0;
    uint8_t flag = 0;
    PLXGradientAlphaTransitionBlockData::SetMaskResolver(
        [&](const PLXResourceIdentifier&, uint8_t requestFlag, RKInterfacePtr<IRKGfxSurface>&) {
            ++asked;
            flag = requestFlag;
            return false;
        });
    PLXRecordingTransitionSession s;
    info.GetTransition(0)->CreateBlocks(&s, 1);
    PLXGradientAlphaTransitionBlockData::SetMaskResolver(nullptr);
    EXPECT_EQ(asked, 1);
    // A missing mask option is -1: its low byte goes into the image request.
    EXPECT_EQ(flag, 0xFF);
    EXPECT_TRUE(s.blocks.empty());
}

} // namespace
