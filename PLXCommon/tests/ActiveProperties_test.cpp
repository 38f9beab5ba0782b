// The stored properties of active objects, read from writer-made records:
// every level, the version gates, missing-field defaults and copying.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "testsupport/RKTestWritePublication.h"

namespace ActivePropertiesTest {

const PLXClassRegistration g_registerTestActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);

using Props = PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties;

// Writes one active object 1/99/7 into folder 3 and reads it back.
class ReadBack {
public:
    ReadBack(uint32_t version, const std::string& body)
    {
        PLXAppearanceClasses::Register();
        char head[96];
        std::snprintf(head, sizeof head, "container plain version 0x%08x\nfolder 3\n  active 1/99/7\n", version);
        std::string path = RKTestWritePublication(std::string(head) + body);
        EXPECT_FALSE(path.empty());
        m_file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_container.Attach(new RKCompiledFile(m_file.Get(), 0, RKFileSignature("plxc")));
        EXPECT_TRUE(m_container->Open(false, false));
        uint8_t key[4] = {3, 0, 0, 0};
        m_container->OpenFolder(key, 4, false, false, true);
        object = std::make_unique<PLXTestActive>(7);
        try {
            object->Read(*m_container.Get());
        } catch (const RKFileNonFatalException&) {
            failed = true;
        }
        m_container->CloseFolder();
        m_container->Close();
    }
    Props& P() { return *object->GetActiveProperties(); }

    std::unique_ptr<PLXTestActive> object;
    bool failed = false;

private:
    RKInterfacePtr<IRKFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
};

} // namespace ActivePropertiesTest


TEST(ActiveProperties, EveryLevelReadsItsFields)
{
    ActivePropertiesTest::ReadBack r(0x5000110, R"(    properties
      hotspot
        graphical
          rect 10 20 110 70
          visible 0
          showdelay 250
          hidedelay 900
          reserved 1
          timedhide 1
        passthrough 0
        overcursor number 5
        pressedcursor number 6
        autorepeat 1
        further 1
      drag 1
      returntime 300
      droptarget 1
      accept 1/2/3
      accept 1/5/9
      appearance id 1 parent 0
      appearance id 2 parent 1
      capacity 4
      dropoptions 0x1B
      hitpixels 1
      keepplace 1
      layer 7
      stored -12
      preload number 3
      preload name "a.png"
      cursordisabled 1
      startsdisabled 1
      keepinside 0
      arrangement 1
      keepstate 1
    name "Box"
)");
    ASSERT_FALSE(r.failed);
    ActivePropertiesTest::Props& p = r.P();
    EXPECT_EQ(p.designRect, RKRect(10, 20, 110, 70));
    EXPECT_EQ(p.visibleAtStart, 0);
    EXPECT_EQ(p.showDelay, 250);
    EXPECT_EQ(p.hideDelay, 900);
    EXPECT_EQ(p.reserved, 1);
    EXPECT_EQ(p.timedHide, 1);
    EXPECT_EQ(p.passThrough, 0);
    EXPECT_EQ(p.overCursor.GetResourceNumber(), 5);
    EXPECT_EQ(p.pressedCursor.GetResourceNumber(), 6);
    EXPECT_EQ(p.autoRepeat, 1);
    EXPECT_EQ(p.further, 1);
    EXPECT_EQ(p.dragEnabled, 1);
    EXPECT_EQ(p.returnTime, 300);
    EXPECT_EQ(p.dropTarget, 1);
    ASSERT_EQ(p.GetAcceptedCount(), 2);
    EXPECT_EQ(p.GetAcceptedObjects()[1], PLXObjectCode(1, 5, 9));
    EXPECT_EQ(p.GetAcceptedObjects()[2], PLXObjectCode::Zero());
    EXPECT_TRUE(p.Accepts(PLXObjectCode(1, 2, 3)));
    EXPECT_FALSE(p.Accepts(PLXObjectCode(1, 2, 4)));
    ASSERT_EQ(p.GetAppearances().size(), 2u);
    EXPECT_EQ(p.FindAppearance(2)->GetParentId(), 1);
    EXPECT_EQ(p.FindAppearance(3), nullptr);
    EXPECT_EQ(p.dropCapacity, 4);
    EXPECT_EQ(p.dropOptions, 0x1Bu);
    EXPECT_EQ(p.hitOnDrawnPixels, 1);
    EXPECT_EQ(p.keepPlace, 1);
    EXPECT_EQ(p.layer, 7);
    EXPECT_EQ(p.storedValue, -12);
    ASSERT_EQ(p.GetPreloadResources().size(), 2u);
    EXPECT_STREQ(p.GetPreloadResources()[1].GetName().GetText(), "a.png");
    EXPECT_EQ(p.cursorWhileDisabled, 1);
    EXPECT_EQ(p.startsDisabled, 1);
    EXPECT_EQ(p.keepInsideParent, 0);
    EXPECT_EQ(p.dropArrangement, 1);
    EXPECT_EQ(p.keepState, 1);
    EXPECT_STREQ(r.object->GetName().GetText(), "Box");

    // Copies keep every field, and own clones of the looks.
    std::unique_ptr<PLXObjectProperties> copy(p.Clone());
    auto* c = dynamic_cast<ActivePropertiesTest::Props*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetAcceptedCount(), 2);
    ASSERT_EQ(c->GetAppearances().size(), 2u);
    EXPECT_NE(c->GetAppearances()[0], p.GetAppearances()[0]);
    EXPECT_EQ(c->GetAppearances()[1]->GetId(), 2);
    EXPECT_EQ(c->designRect, p.designRect);
    EXPECT_EQ(c->overCursor, p.overCursor);
    EXPECT_EQ(c->dropArrangement, 1);
    EXPECT_EQ(c->keepState, 1);
    ActivePropertiesTest::Props other;
    other.CopyFrom(p);
    EXPECT_EQ(other.GetPreloadResources().size(), 2u);
    EXPECT_EQ(other.layer, 7);
    EXPECT_EQ(other.hideDelay, 900);
}

TEST(ActiveProperties, DropOptionGatesAndTheOldCentreBit)
{
    struct Case {
        uint32_t version;
        int options;
        int arrangement;
        uint32_t wantOptions;
        int32_t wantArrangement;
    } cases[] = {
        {0x50000FF, 0x1F, 0, 0x03, 1},
        {0x5000100, 0x1F, 0, 0x1B, 1},
        {0x5000100, 0x1F, 2, 0x1B, 2},
        {0x5000100, 0x12, 0, 0x12, 0},
    };
    for (const Case& c : cases) {
        char body[160];
        std::snprintf(body, sizeof body, "    properties\n      droptarget 1\n      dropoptions %d\n      arrangement %d\n",
                      c.options, c.arrangement);
        ActivePropertiesTest::ReadBack r(c.version, body);
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.P().dropOptions, c.wantOptions) << std::hex << c.version;
        EXPECT_EQ(r.P().dropArrangement, c.wantArrangement) << std::hex << c.version;
    }
}

TEST(ActiveProperties, OldFilesCarryOtherFields)
{
    // Below 0x500000C an old code list follows, read and thrown away; at
    // 0x5000004 there is no transitions byte; below 0x500001E the hot spot
    // holds two graphical flags.
    ActivePropertiesTest::ReadBack r(0x5000004, R"(    properties
      hotspot
        oldreserved 1
        oldtimedhide 1
      accept 1/2/3
      olddrop 1/1/1
      olddrop 1/1/2
      layer 9
)");
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.P().GetAcceptedCount(), 1);
    EXPECT_EQ(r.P().GetTransitions(), nullptr);
    EXPECT_EQ(r.P().layer, 9);
    EXPECT_EQ(r.P().reserved, 1);
    EXPECT_EQ(r.P().timedHide, 1);

    ActivePropertiesTest::ReadBack t(0x5000110, R"(    properties
      transitions
        transition 0 duration 700
      layer 3
)");
    ASSERT_FALSE(t.failed);
    ASSERT_NE(t.P().GetTransitions(), nullptr);
    EXPECT_EQ(t.P().GetTransitions()->GetCount(), 1);
    EXPECT_EQ(t.P().layer, 3);
}

TEST(ActiveProperties, ARecordCutAfterTheHotSpotGivesTheMissingDefaults)
{
    ActivePropertiesTest::ReadBack r(0x5000110, R"(    properties
      hotspot
      end
)");
    ASSERT_FALSE(r.failed);
    ActivePropertiesTest::Props& p = r.P();
    EXPECT_EQ(p.cursorWhileDisabled, 1); // not the constructor's 0
    EXPECT_EQ(p.dropArrangement, 0);     // not the constructor's 2
    EXPECT_EQ(p.keepInsideParent, 1);
    EXPECT_EQ(p.GetAcceptedObjects(), nullptr);
    EXPECT_TRUE(p.Accepts(PLXObjectCode(1, 2, 3)));
    EXPECT_EQ(p.dropCapacity, -1);
    EXPECT_EQ(p.GetAppearances().size(), 0u);
}

TEST(ActiveProperties, DamagedCountsNeitherHangNorAllocate)
{
    // A negative count of accepted objects reads as none; lying counts stop
    // at the first missing entry.
    ActivePropertiesTest::ReadBack neg(0x5000110, "    properties\n      accepted -3\n      layer 4\n");
    ASSERT_FALSE(neg.failed);
    EXPECT_EQ(neg.P().GetAcceptedObjects(), nullptr);
    EXPECT_EQ(neg.P().layer, 4);
    ActivePropertiesTest::ReadBack lying(0x5000110, "    properties\n      accept 1/2/3\n      accepted 30000\n      end\n");
    ASSERT_FALSE(lying.failed);
    EXPECT_EQ(lying.P().GetAcceptedCount(), 0);
    ActivePropertiesTest::ReadBack preload(0x5000110, "    properties\n      preloads 0xFFFFFFFF\n      cursordisabled 0\n");
    ASSERT_FALSE(preload.failed);
    EXPECT_EQ(preload.P().GetPreloadResources().size(), 0u);
    EXPECT_EQ(preload.P().cursorWhileDisabled, 0);
    ActivePropertiesTest::ReadBack looks(0x5000110, "    properties\n      appearance id 4\n      appearances 32767\n");
    ASSERT_FALSE(looks.failed);
    EXPECT_EQ(looks.P().GetAppearances().size(), 1u);
    // Without the required pass-through byte the object cannot be read.
    ActivePropertiesTest::ReadBack cut(0x5000110, "    properties\n      hotspot\n        graphical\n        end\n");
    EXPECT_TRUE(cut.failed);
}
