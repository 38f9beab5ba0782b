#include <gtest/gtest.h>

#include "PLXCommon/Script/PLXScriptDefinitionObject.h"

#include <cxxabi.h>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXCodedObject.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "player/PLXPlayerClassRegistrations.h"

namespace {

using R = PLXPlayerClassRegistrations::Construction;

struct ExpectedRow {
    int16_t kind;
    int16_t classId;
    const char* className;
    R construction;
};

// Every stored pair the player reads, the class made for it and how the
// creator passes the code.
const ExpectedRow kExpected[] = {
    {0, 1, "PLXPlayerPublication", R::Own},
    {0, 2, "PLXPlayerChapter", R::Stored},
    {0, 4, "PLXPlayerPage", R::Stored},
    {0, 12, "PLXPlayerSequence", R::Stored},
    {0, 13, "PLXPlayerScriptDefinitionObject", R::Stored},
    {0, 14, "PLXPlayerObjectListObject", R::Stored},
    {1, 1, "PLXPlayerFrame", R::Stored},
    {1, 2, "PLXPlayerButton", R::Stored},
    {1, 3, "PLXPlayerImage", R::Stored},
    {1, 4, "PLXPlayerText", R::Stored},
    {1, 5, "PLXPlayerVideo", R::Stored},
    {1, 8, "PLXPlayerSlideshow", R::Stored},
    {1, 10, "PLXPlayerVector", R::Stored},
    {1, 11, "PLXPlayerPath", R::Stored},
    {1, 12, "PLXPlayerQTVR", R::Stored},
    {1, 13, "PLXPlayerFrame", R::Stored},
    {1, 14, "PLXPlayerFrame", R::Stored},
    {1, 15, "PLXPlayerFrame", R::Stored},
    {1, 16, "PLXPlayerScrollbar", R::Stored},
    {1, 17, "PLXPlayerBrowser", R::Stored},
    {1, 18, "PLXPlayerFrameSet", R::Stored},
    {1, 30, "PLXPlayerFrameSet", R::Stored},
    {1, 32, "PLXPlayerText", R::Stored},
    {1, 35, "PLXPlayerMovieObject", R::Stored},
    {2, 0, "PLXPlayerWaveObject", R::Stored},
    {2, 1, "PLXPlayerMidiObject", R::Stored},
    {2, 2, "PLXPlayerCDAudioObject", R::Stored},
    {3, 0, "PLXEvent", R::Own},
    {3, 1, "PLXObjectAction", R::Stored},
    {3, 2, "PLXGraphicalObjectAction", R::Stored},
    {3, 3, "PLXPlayerGotoPageAction", R::Stored},
    {3, 4, "PLXSoundObjectAction", R::Stored},
    {3, 5, "PLXVideoObjectAction", R::Stored},
    {3, 13, "PLXScrollbarObjectAction", R::Stored},
    {3, 14, "PLXMouseTrigger", R::Own},
    {3, 15, "PLXKeyboardTrigger", R::Own},
    {3, 16, "PLXDropTrigger", R::Own},
    {3, 17, "PLXSynchronizationTrigger", R::Own},
    {3, 20, "PLXPrinterAction", R::Stored},
    {3, 21, "PLXLaunchAction", R::Stored},
    {3, 22, "PLXAutoStartTrigger", R::Own},
    {3, 23, "PLXEventCondition", R::Own},
    {3, 24, "PLXBookmarkAction", R::Stored},
    {3, 25, "PLXBrowserAction", R::Stored},
    {3, 26, "PLXFrameStreamObjectAction", R::Stored},
    {3, 34, "PLXGraphicalAppearance", R::Own},
    {3, 35, "PLXBackgroundAppearance", R::Own},
    {3, 36, "PLXBorderAppearance", R::Own},
    {3, 37, "PLXImageAppearance", R::Own},
    {3, 38, "PLXAppearanceModifierElement", R::Own},
    {3, 40, "PLXRotateAppearance", R::Own},
    {3, 41, "PLXStretchAppearance", R::Own},
    {3, 42, "PLXShearAppearance", R::Own},
    {3, 43, "PLXDeformAppearance", R::Own},
    {3, 44, "PLXShadowElement", R::Own},
    {3, 46, "PLXTransparencyElement", R::Own},
    {3, 47, "PLXButtonAppearanceElement", R::Own},
    {3, 48, "PLXScriptAction", R::Stored},
    {3, 49, "PLXActionDelay", R::Own},
    {3, 50, "PLXVariableChangedTrigger", R::Own},
    {3, 51, "PLXTickerTrigger", R::Own},
    {3, 52, "PLXOnHideTrigger", R::Own},
    {3, 53, "PLXEventLoop", R::Own},
    {3, 54, "PLXProlongedObjectAction", R::Stored},
    {3, 55, "PLXAnimationPathAction", R::Stored},
    {3, 56, "PLXAnimationRotateAction", R::Stored},
    {3, 57, "PLXAnimationMoveAction", R::Stored},
    {3, 58, "PLXAnimationShearAction", R::Stored},
    {3, 59, "PLXAnimationPerspectiveAction", R::Stored},
    {3, 60, "PLXAnimationScaleAction", R::Stored},
    {3, 61, "PLXAnimationFadeAction", R::Stored},
    {3, 62, "PLXAnimationBounceAction", R::Stored},
    {3, 63, "PLXAnimationResetAction", R::Stored},
    {3, 65, "PLXTransitionsInfo", R::Zero},
    {3, 67, "PLXRevealTransitionBlockData", R::Own},
    {3, 68, "PLXScrollTransitionBlockData", R::Own},
    {3, 69, "PLXZoomTransitionBlockData", R::Own},
    {3, 70, "PLXGradientAlphaTransitionBlockData", R::Own},
    {3, 71, "PLXSimple3DTransitionBlockData", R::Own},
    {3, 72, "PLXShapeTransitionBlockData", R::Own},
    {3, 74, "PLXQTVRObjectAction", R::Stored},
    {3, 80, "PLXFlareElement", R::Own},
    {3, 81, "PLXAnimationTurtleAction", R::Stored},
    {3, 82, "PLXMultiObjectAction", R::Stored},
    {3, 83, "PLXActionGroup", R::Stored},
    {3, 84, "PLXActionGroup", R::Stored},
    {3, 85, "PLXTransitionMultiObjectAction", R::Stored},
    {3, 86, "PLXSetVariableAction", R::Own},
    {3, 91, "PLXCollisionTrigger", R::Own},
    {3, 92, "PLXDatabaseAction", R::Stored},
    {3, 93, "PLXWebPostAction", R::Stored},
    {3, 95, "PLXBlindTransitionBlockData", R::Own},
    {3, 96, "PLXBlockTransitionBlockData", R::Own},
    {3, 97, "PLXJigsawTransitionBlockData", R::Own},
    {3, 98, "PLXPixelTransitionBlockData", R::Own},
    {3, 99, "PLXScrollAngleTransitionBlockData", R::Own},
    {3, 100, "PLXTextureElement", R::Own},
    {3, 101, "PLXAlphaElement", R::Own},
    {3, 102, "PLXFileAction", R::Own},
    {3, 103, "PLXRegistryAction", R::Own},
    {3, 104, "PLXCustomAction", R::Stored},
    {3, 105, "PLXCustomTrigger", R::Own},
    {3, 106, "PLXSubObjectAppearanceElement", R::Own},
    {3, 107, "PLXScoreAction", R::Own},
    {3, 108, "PLXSlideTransitionBlockData", R::Own},
    {3, 109, "PLXVariableMathAction", R::Own},
    {3, 110, "PLXAnimationStopAction", R::Stored},
    {3, 111, "PLXFileHandlingAction", R::Stored},
    {3, 112, "PLXEmailAction", R::Stored},
    {3, 113, "PLXTextInfoAction", R::Own},
    {3, 114, "PLXClockAction", R::Stored},
    {3, 115, "PLXPowerpointShowAction", R::Own},
    {3, 116, "PLXClipboardAction", R::Own},
    {3, 117, "PLXPreloadResourceAction", R::Own},
    {3, 118, "PLXMultiObjectVariableAction", R::Stored},
    {3, 119, "PLXJoystickTrigger", R::Own},
    {3, 120, "PLXPageCurlTransitionBlockData", R::Own},
    {3, 124, "PLXModifyTextAppearanceElement", R::Own},
    {3, 125, "PLXReportAction", R::Own},
    {3, 126, "PLXPublicationUpdateAction", R::Own},
    {3, 127, "PLXBlurElement", R::Own},
    {3, 128, "PLXSnapshotAction", R::Own},
    {3, 129, "PLXSCORMAction", R::Stored},
    {3, 130, "PLXShuffleAction", R::Stored},
    {3, 131, "PLXCBTAction", R::Stored},
    {3, 132, "PLXCBTTrigger", R::Own},
    {6, 2, "PLXPlayerSubVectorPolygon", R::Stored},
};

std::string DynamicName(const PLXCodedObject& object)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(object).name());
}

TEST(PlayerClassRegistrations, TableHoldsEveryRow)
{
    auto rows = PLXPlayerClassRegistrations::GetRows();
    ASSERT_EQ(rows.size(), std::size(kExpected));
    std::set<std::pair<int, int>> pairs;
    std::set<std::string> classes;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, kExpected[i].kind) << i;
        EXPECT_EQ(rows[i].classId, kExpected[i].classId) << i;
        EXPECT_STREQ(rows[i].className, kExpected[i].className) << i;
        EXPECT_EQ(rows[i].construction, kExpected[i].construction) << rows[i].className;
        EXPECT_TRUE(pairs.insert({rows[i].kind, rows[i].classId}).second) << "pair twice: " << rows[i].className;
        classes.insert(rows[i].className);
    }
    EXPECT_EQ(classes.size(), 121u);
}

TEST(PlayerClassRegistrations, EveryRegisteredRowCreatesItsClassWithItsCode)
{
    PLXPlayerClassRegistrations::RegisterAll();
    auto rows = PLXPlayerClassRegistrations::GetRows();
    int registered = 0;
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedRow& row = kExpected[i];
        PLXObjectCode stored(row.kind, row.classId, 4242);
        PLXClassRegistry::Entry entry;
        bool found = PLXClassRegistry::Instance().Find(stored, entry);
        // A row with a creator is always registered.
        EXPECT_TRUE(found || !rows[i].creator) << row.className;
        if (!found)
            continue;
        ++registered;
        std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(stored));
        ASSERT_NE(object, nullptr) << row.className;
        // A kind made from the common scheme has the scheme's name.
        std::string expectedClass = row.className;
        if (expectedClass == "PLXPlayerScriptDefinitionObject")
            expectedClass = DynamicName(PLXPlayerScriptDefinitionObject(stored));
        EXPECT_EQ(DynamicName(*object), expectedClass);
        PLXObjectCode expected = row.construction == R::Stored ? stored
                                 : row.construction == R::Own  ? PLXObjectCode(row.kind, row.classId, 0)
                                                               : PLXObjectCode::Zero();
        EXPECT_EQ(object->GetObjectCode(), expected) << row.className;
        // Each call makes a new object.
        std::unique_ptr<PLXCodedObject> again(PLXClassRegistry::Instance().Create(stored));
        EXPECT_NE(again.get(), object.get());
    }
    // The classes of the program so far are all registered, the look
    // elements and transition records among them.
    EXPECT_GE(registered, 50);
    PLXClassRegistry::Entry entry;
    for (auto [kind, classId] : {std::pair{3, 36}, {3, 37}, {3, 47}, {3, 100}, {3, 65}, {3, 67}, {3, 120}})
        EXPECT_TRUE(PLXClassRegistry::Instance().Find(PLXObjectCode(kind, classId, 1), entry)) << classId;
}

TEST(PlayerClassRegistrations, EveryClassAnswersItsKindsAsADynamicCastDoes)
{
    // Walks over children ask a node's kind and its record's class through
    // virtual calls; every class the player reads must answer them as
    // dynamic_cast does.
    PLXPlayerClassRegistrations::RegisterAll();
    int nodes = 0, records = 0;
    for (const ExpectedRow& row : kExpected) {
        const PLXObjectCode stored(row.kind, row.classId, 4242);
        PLXClassRegistry::Entry entry;
        if (!PLXClassRegistry::Instance().Find(stored, entry))
            continue;
        std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(stored));
        auto* node = dynamic_cast<PLXRecursiveObjectContainer*>(object.get());
        if (!node)
            continue;
        ++nodes;
        EXPECT_EQ(node->AsGraphicalObject(), dynamic_cast<PLXGraphicalObject*>(node)) << row.className;
        EXPECT_EQ(node->AsActiveObject(), dynamic_cast<PLXActiveGraphicalObject*>(node)) << row.className;
        EXPECT_EQ(node->AsScrollbar(), dynamic_cast<PLXScrollbar*>(node)) << row.className;
        PLXObjectProperties* record = node->GetProperties();
        if (!record)
            continue;
        ++records;
        using Graphical = PLXGraphicalObject::PLXGraphicalObjectProperties;
        using Active = PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties;
        EXPECT_EQ(record->AsKind(&Graphical::kKind), static_cast<void*>(dynamic_cast<Graphical*>(record)))
            << row.className;
        EXPECT_EQ(record->AsKind(&Active::kKind), static_cast<void*>(dynamic_cast<Active*>(record))) << row.className;
        if (PLXGraphicalObject* graphical = node->AsGraphicalObject())
            EXPECT_EQ(graphical->GetGraphicalProperties(), dynamic_cast<Graphical*>(record)) << row.className;
        if (PLXActiveGraphicalObject* active = node->AsActiveObject())
            EXPECT_EQ(active->GetActiveProperties(), dynamic_cast<Active*>(record)) << row.className;
    }
    EXPECT_GT(nodes, 20);
    EXPECT_GT(records, 20);
}

TEST(PlayerClassRegistrations, TriggersGetTheirRowDefaults)
{
    std::unique_ptr<PLXCodedObject> key(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 15, 9)));
    auto* keyboard = dynamic_cast<PLXKeyboardTrigger*>(key.get());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetEvent(), 0x800401);
    EXPECT_EQ(keyboard->GetKey(), 0xFFFF);
    EXPECT_EQ(keyboard->GetModifiers(), 0xFFFF);
    std::unique_ptr<PLXCodedObject> test(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 132, 9)));
    auto* cbt = dynamic_cast<PLXCBTTrigger*>(test.get());
    ASSERT_NE(cbt, nullptr);
    EXPECT_EQ(cbt->GetValue(), 1);
    EXPECT_TRUE(cbt->GetCode().IsZero());
}

} // namespace
