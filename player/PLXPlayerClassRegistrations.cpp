#include "player/PLXPlayerClassRegistrations.h"

#include <new>

#include "PLXCommon/Actions/PLXActionDelay.h"
#include "PLXCommon/Actions/PLXActionGroup.h"
#include "PLXCommon/Actions/PLXClockAction.h"
#include "PLXCommon/Actions/PLXAnimationBounceAction.h"
#include "PLXCommon/Actions/PLXAnimationPathAction.h"
#include "PLXCommon/Actions/PLXAnimationFadeAction.h"
#include "PLXCommon/Actions/PLXAnimationMoveAction.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXAnimationResetAction.h"
#include "PLXCommon/Actions/PLXAnimationRotateAction.h"
#include "PLXCommon/Actions/PLXAnimationScaleAction.h"
#include "PLXCommon/Actions/PLXAnimationShearAction.h"
#include "PLXCommon/Actions/PLXAnimationTurtleAction.h"
#include "PLXCommon/Actions/PLXAnimationStopAction.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCBTAction.h"
#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Actions/PLXBookmarkAction.h"
#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Actions/PLXEmailAction.h"
#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Actions/PLXQTVRObjectAction.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXClipboardAction.h"
#include "PLXCommon/Actions/PLXPowerpointShowAction.h"
#include "PLXCommon/Actions/PLXPublicationUpdateAction.h"
#include "PLXCommon/Actions/PLXSCORMAction.h"
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXEventCondition.h"
#include "PLXCommon/Actions/PLXEventLoop.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXMultiObjectAction.h"
#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXDatabaseAction.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Actions/PLXRegistryAction.h"
#include "PLXCommon/Actions/PLXReportAction.h"
#include "PLXCommon/Actions/PLXWebPostAction.h"
#include "PLXCommon/Actions/PLXScoreAction.h"
#include "PLXCommon/Actions/PLXScriptAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Actions/PLXSetVariableAction.h"
#include "PLXCommon/Actions/PLXShuffleAction.h"
#include "PLXCommon/Actions/PLXSnapshotAction.h"
#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTextInfoAction.h"
#include "PLXCommon/Actions/PLXFileAction.h"
#include "PLXCommon/Actions/PLXFileHandlingAction.h"
#include "PLXCommon/Actions/PLXPreloadResourceAction.h"
#include "PLXCommon/Actions/PLXTickerTrigger.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Actions/PLXVariableChangedTrigger.h"
#include "PLXCommon/Actions/PLXVariableMathAction.h"
#include "PLXCommon/Actions/PLXVideoObjectAction.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXPlayerBrowser.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/PLXPlayerCDAudioObject.h"
#include "PLXCommon/Objects/Text/PLXPlayerText.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerFrameSet.h"
#include "PLXCommon/Objects/PLXPlayerImage.h"
#include "PLXCommon/Objects/PLXPlayerMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerMovieObject.h"
#include "PLXCommon/Objects/PLXPlayerObjectListObject.h"
#include "PLXCommon/Objects/PLXPlayerPath.h"
#include "PLXCommon/Objects/PLXPlayerQTVR.h"
#include "PLXCommon/Objects/PLXPlayerScrollbar.h"
#include "PLXCommon/Objects/PLXPlayerSequence.h"
#include "PLXCommon/Objects/PLXPlayerSlideshow.h"
#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/Objects/PLXPlayerVector.h"
#include "PLXCommon/Objects/PLXPlayerVideo.h"
#include "PLXCommon/Objects/PLXPlayerWaveObject.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"

namespace PLXPlayerClassRegistrationsImpl {

using Construction = PLXPlayerClassRegistrations::Construction;

// Stored-code rows: the object keeps kind, class id and unique number.
template <class T>
PLXCodedObject* CreateStored(uint32_t word0, uint32_t word1)
{
    return new (std::nothrow) T(PLXObjectCode::FromWords(word0, word1));
}

// Own-code rows: the class's default constructor gives (kind, class id, 0).
template <class T>
PLXCodedObject* CreateOwn(uint32_t, uint32_t)
{
    return new (std::nothrow) T();
}

PLXCodedObject* CreateTransitionsInfo(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXTransitionsInfo(PLXObjectCode::Zero());
}

PLXCodedObject* CreateMouseTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXMouseTrigger(uint16_t(0xFFFF));
}

PLXCodedObject* CreateKeyboardTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXKeyboardTrigger(0x800401, uint16_t(0xFFFF), uint16_t(0xFFFF));
}

PLXCodedObject* CreateDropTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXDropTrigger(PLXObjectCode::Zero(), -1);
}

PLXCodedObject* CreateSynchronizationTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXSynchronizationTrigger(PLXObjectCode::Zero(), 0, 0);
}

PLXCodedObject* CreateAutoStartTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXAutoStartTrigger(0x800100);
}

PLXCodedObject* CreateOnHideTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXOnHideTrigger(0x808000);
}

PLXCodedObject* CreateCollisionTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXCollisionTrigger(PLXObjectCode::Zero(), 0x810001);
}

PLXCodedObject* CreateJoystickTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXJoystickTrigger(0x840005);
}

PLXCodedObject* CreateBackgroundAppearance(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0xFFFFFF, 0, 0);
}

PLXCodedObject* CreateCBTTrigger(uint32_t, uint32_t)
{
    return new (std::nothrow) PLXCBTTrigger(0, PLXObjectCode::Zero(), 1);
}

const PLXPlayerClassRegistrations::Row kRows[] = {
    {0, 1, "PLXPlayerPublication", Construction::Own, &CreateOwn<PLXPlayerPublication>},
    {0, 2, "PLXPlayerChapter", Construction::Stored, &CreateStored<PLXPlayerChapter>},
    {0, 4, "PLXPlayerPage", Construction::Stored, &CreateStored<PLXPlayerPage>},
    {0, 12, "PLXPlayerSequence", Construction::Stored, &PLXPlayerSequence::Create},
    {0, 13, "PLXPlayerScriptDefinitionObject", Construction::Stored, &CreateStored<PLXPlayerScriptDefinitionObject>},
    {0, 14, "PLXPlayerObjectListObject", Construction::Stored, &PLXPlayerObjectListObject::Create},
    {1, 1, "PLXPlayerFrame", Construction::Stored, &PLXPlayerFrame::Create},
    {1, 2, "PLXPlayerButton", Construction::Stored, &CreateStored<PLXPlayerButton>},
    {1, 3, "PLXPlayerImage", Construction::Stored, &CreateStored<PLXPlayerImage>},
    {1, 4, "PLXPlayerText", Construction::Stored, &PLXPlayerText::Create},
    {1, 5, "PLXPlayerVideo", Construction::Stored, &CreateStored<PLXPlayerVideo>},
    {1, 8, "PLXPlayerSlideshow", Construction::Stored, &PLXPlayerSlideshow::Create},
    {1, 10, "PLXPlayerVector", Construction::Stored, &CreateStored<PLXPlayerVector>},
    {1, 11, "PLXPlayerPath", Construction::Stored, &CreateStored<PLXPlayerPath>},
    {1, 12, "PLXPlayerQTVR", Construction::Stored, &CreateStored<PLXPlayerQTVR>},
    {1, 13, "PLXPlayerFrame", Construction::Stored, &PLXPlayerFrame::Create},
    {1, 14, "PLXPlayerFrame", Construction::Stored, &PLXPlayerFrame::Create},
    {1, 15, "PLXPlayerFrame", Construction::Stored, &PLXPlayerFrame::Create},
    {1, 16, "PLXPlayerScrollbar", Construction::Stored, &CreateStored<PLXPlayerScrollbar>},
    {1, 17, "PLXPlayerBrowser", Construction::Stored, &CreateStored<PLXPlayerBrowser>},
    {1, 18, "PLXPlayerFrameSet", Construction::Stored, &PLXPlayerFrameSet::Create},
    {1, 30, "PLXPlayerFrameSet", Construction::Stored, &PLXPlayerFrameSet::Create},
    {1, 32, "PLXPlayerText", Construction::Stored, &PLXPlayerText::Create},
    {1, 35, "PLXPlayerMovieObject", Construction::Stored, &CreateStored<PLXPlayerMovieObject>},
    {2, 0, "PLXPlayerWaveObject", Construction::Stored, &PLXPlayerWaveObject::Create},
    {2, 1, "PLXPlayerMidiObject", Construction::Stored, &PLXPlayerMidiObject::Create},
    {2, 2, "PLXPlayerCDAudioObject", Construction::Stored, &PLXPlayerCDAudioObject::Create},
    {3, 0, "PLXEvent", Construction::Own, &CreateOwn<PLXEvent>},
    {3, 1, "PLXObjectAction", Construction::Stored, &CreateStored<PLXObjectAction>},
    {3, 2, "PLXGraphicalObjectAction", Construction::Stored, &CreateStored<PLXGraphicalObjectAction>},
    {3, 3, "PLXPlayerGotoPageAction", Construction::Stored, &CreateStored<PLXPlayerGotoPageAction>},
    {3, 4, "PLXSoundObjectAction", Construction::Stored, &CreateStored<PLXSoundObjectAction>},
    {3, 5, "PLXVideoObjectAction", Construction::Stored, &CreateStored<PLXVideoObjectAction>},
    {3, 13, "PLXScrollbarObjectAction", Construction::Stored, &CreateStored<PLXScrollbarObjectAction>},
    {3, 14, "PLXMouseTrigger", Construction::Own, &CreateMouseTrigger},
    {3, 15, "PLXKeyboardTrigger", Construction::Own, &CreateKeyboardTrigger},
    {3, 16, "PLXDropTrigger", Construction::Own, &CreateDropTrigger},
    {3, 17, "PLXSynchronizationTrigger", Construction::Own, &CreateSynchronizationTrigger},
    {3, 20, "PLXPrinterAction", Construction::Stored, &CreateStored<PLXPrinterAction>},
    {3, 21, "PLXLaunchAction", Construction::Stored, &CreateStored<PLXLaunchAction>},
    {3, 22, "PLXAutoStartTrigger", Construction::Own, &CreateAutoStartTrigger},
    {3, 23, "PLXEventCondition", Construction::Own, &CreateOwn<PLXEventCondition>},
    {3, 24, "PLXBookmarkAction", Construction::Stored, &CreateStored<PLXBookmarkAction>},
    {3, 25, "PLXBrowserAction", Construction::Stored, &CreateStored<PLXBrowserAction>},
    {3, 26, "PLXFrameStreamObjectAction", Construction::Stored, &CreateStored<PLXFrameStreamObjectAction>},
    {3, 34, "PLXGraphicalAppearance", Construction::Own, &CreateOwn<PLXGraphicalAppearance>},
    {3, 35, "PLXBackgroundAppearance", Construction::Own, &CreateBackgroundAppearance},
    {3, 36, "PLXBorderAppearance", Construction::Own, nullptr},
    {3, 37, "PLXImageAppearance", Construction::Own, nullptr},
    {3, 38, "PLXAppearanceModifierElement", Construction::Own, &CreateOwn<PLXAppearanceModifierElement>},
    {3, 40, "PLXRotateAppearance", Construction::Own, nullptr},
    {3, 41, "PLXStretchAppearance", Construction::Own, nullptr},
    {3, 42, "PLXShearAppearance", Construction::Own, nullptr},
    {3, 43, "PLXDeformAppearance", Construction::Own, nullptr},
    {3, 44, "PLXShadowElement", Construction::Own, nullptr},
    {3, 46, "PLXTransparencyElement", Construction::Own, nullptr},
    {3, 47, "PLXButtonAppearanceElement", Construction::Own, nullptr},
    {3, 48, "PLXScriptAction", Construction::Stored, &CreateStored<PLXScriptAction>},
    {3, 49, "PLXActionDelay", Construction::Own, &CreateOwn<PLXActionDelay>},
    {3, 50, "PLXVariableChangedTrigger", Construction::Own, &CreateOwn<PLXVariableChangedTrigger>},
    {3, 51, "PLXTickerTrigger", Construction::Own, &CreateOwn<PLXTickerTrigger>},
    {3, 52, "PLXOnHideTrigger", Construction::Own, &CreateOnHideTrigger},
    {3, 53, "PLXEventLoop", Construction::Own, &CreateOwn<PLXEventLoop>},
    {3, 54, "PLXProlongedObjectAction", Construction::Stored, &CreateStored<PLXProlongedObjectAction>},
    {3, 55, "PLXAnimationPathAction", Construction::Stored, &CreateStored<PLXAnimationPathAction>},
    {3, 56, "PLXAnimationRotateAction", Construction::Stored, &CreateStored<PLXAnimationRotateAction>},
    {3, 57, "PLXAnimationMoveAction", Construction::Stored, &CreateStored<PLXAnimationMoveAction>},
    {3, 58, "PLXAnimationShearAction", Construction::Stored, &CreateStored<PLXAnimationShearAction>},
    {3, 59, "PLXAnimationPerspectiveAction", Construction::Stored, &CreateStored<PLXAnimationPerspectiveAction>},
    {3, 60, "PLXAnimationScaleAction", Construction::Stored, &CreateStored<PLXAnimationScaleAction>},
    {3, 61, "PLXAnimationFadeAction", Construction::Stored, &CreateStored<PLXAnimationFadeAction>},
    {3, 62, "PLXAnimationBounceAction", Construction::Stored, &CreateStored<PLXAnimationBounceAction>},
    {3, 63, "PLXAnimationResetAction", Construction::Stored, &CreateStored<PLXAnimationResetAction>},
    {3, 65, "PLXTransitionsInfo", Construction::Zero, &CreateTransitionsInfo},
    {3, 67, "PLXRevealTransitionBlockData", Construction::Own, nullptr},
    {3, 68, "PLXScrollTransitionBlockData", Construction::Own, nullptr},
    {3, 69, "PLXZoomTransitionBlockData", Construction::Own, nullptr},
    {3, 70, "PLXGradientAlphaTransitionBlockData", Construction::Own, nullptr},
    {3, 71, "PLXSimple3DTransitionBlockData", Construction::Own, nullptr},
    {3, 72, "PLXShapeTransitionBlockData", Construction::Own, nullptr},
    {3, 74, "PLXQTVRObjectAction", Construction::Stored, &CreateStored<PLXQTVRObjectAction>},
    {3, 80, "PLXFlareElement", Construction::Own, nullptr},
    {3, 81, "PLXAnimationTurtleAction", Construction::Stored, &CreateStored<PLXAnimationTurtleAction>},
    {3, 82, "PLXMultiObjectAction", Construction::Stored, &CreateStored<PLXMultiObjectAction>},
    {3, 83, "PLXActionGroup", Construction::Stored, &CreateStored<PLXActionGroup>},
    {3, 84, "PLXActionGroup", Construction::Stored, &CreateStored<PLXActionGroup>},
    {3, 85, "PLXTransitionMultiObjectAction", Construction::Stored, &CreateStored<PLXTransitionMultiObjectAction>},
    {3, 86, "PLXSetVariableAction", Construction::Own, &CreateOwn<PLXSetVariableAction>},
    {3, 91, "PLXCollisionTrigger", Construction::Own, &CreateCollisionTrigger},
    {3, 92, "PLXDatabaseAction", Construction::Stored, &CreateStored<PLXDatabaseAction>},
    {3, 93, "PLXWebPostAction", Construction::Stored, &CreateStored<PLXWebPostAction>},
    {3, 95, "PLXBlindTransitionBlockData", Construction::Own, nullptr},
    {3, 96, "PLXBlockTransitionBlockData", Construction::Own, nullptr},
    {3, 97, "PLXJigsawTransitionBlockData", Construction::Own, nullptr},
    {3, 98, "PLXPixelTransitionBlockData", Construction::Own, nullptr},
    {3, 99, "PLXScrollAngleTransitionBlockData", Construction::Own, nullptr},
    {3, 100, "PLXTextureElement", Construction::Own, nullptr},
    {3, 101, "PLXAlphaElement", Construction::Own, nullptr},
    {3, 102, "PLXFileAction", Construction::Own, &CreateOwn<PLXFileAction>},
    {3, 103, "PLXRegistryAction", Construction::Own, &CreateOwn<PLXRegistryAction>},
    {3, 104, "PLXCustomAction", Construction::Stored, &CreateStored<PLXCustomAction>},
    {3, 105, "PLXCustomTrigger", Construction::Own, &CreateOwn<PLXCustomTrigger>},
    {3, 106, "PLXSubObjectAppearanceElement", Construction::Own, nullptr},
    {3, 107, "PLXScoreAction", Construction::Own, &CreateOwn<PLXScoreAction>},
    {3, 108, "PLXSlideTransitionBlockData", Construction::Own, nullptr},
    {3, 109, "PLXVariableMathAction", Construction::Own, &CreateOwn<PLXVariableMathAction>},
    {3, 110, "PLXAnimationStopAction", Construction::Stored, &CreateStored<PLXAnimationStopAction>},
    {3, 111, "PLXFileHandlingAction", Construction::Stored, &CreateStored<PLXFileHandlingAction>},
    {3, 112, "PLXEmailAction", Construction::Stored, &CreateStored<PLXEmailAction>},
    {3, 113, "PLXTextInfoAction", Construction::Own, &CreateOwn<PLXTextInfoAction>},
    {3, 114, "PLXClockAction", Construction::Stored, &CreateStored<PLXClockAction>},
    {3, 115, "PLXPowerpointShowAction", Construction::Own, &CreateOwn<PLXPowerpointShowAction>},
    {3, 116, "PLXClipboardAction", Construction::Own, &CreateOwn<PLXClipboardAction>},
    {3, 117, "PLXPreloadResourceAction", Construction::Own, &CreateOwn<PLXPreloadResourceAction>},
    {3, 118, "PLXMultiObjectVariableAction", Construction::Stored, &CreateStored<PLXMultiObjectVariableAction>},
    {3, 119, "PLXJoystickTrigger", Construction::Own, &CreateJoystickTrigger},
    {3, 120, "PLXPageCurlTransitionBlockData", Construction::Own, nullptr},
    {3, 124, "PLXModifyTextAppearanceElement", Construction::Own, nullptr},
    {3, 125, "PLXReportAction", Construction::Own, &CreateOwn<PLXReportAction>},
    {3, 126, "PLXPublicationUpdateAction", Construction::Own, &CreateOwn<PLXPublicationUpdateAction>},
    {3, 127, "PLXBlurElement", Construction::Own, nullptr},
    {3, 128, "PLXSnapshotAction", Construction::Own, &CreateOwn<PLXSnapshotAction>},
    {3, 129, "PLXSCORMAction", Construction::Stored, &CreateStored<PLXSCORMAction>},
    {3, 130, "PLXShuffleAction", Construction::Stored, &CreateStored<PLXShuffleAction>},
    {3, 131, "PLXCBTAction", Construction::Stored, &CreateStored<PLXCBTAction>},
    {3, 132, "PLXCBTTrigger", Construction::Own, &CreateCBTTrigger},
    {6, 2, "PLXPlayerSubVectorPolygon", Construction::Stored, &CreateStored<PLXPlayerSubVectorPolygon>},
};

// Construction of this object performs the registrations before main.
struct StaticRegistrations {
    StaticRegistrations() { PLXPlayerClassRegistrations::RegisterAll(); }
};
const StaticRegistrations s_registrations;

} // namespace PLXPlayerClassRegistrationsImpl

std::span<const PLXPlayerClassRegistrations::Row> PLXPlayerClassRegistrations::GetRows()
{
    return PLXPlayerClassRegistrationsImpl::kRows;
}

int32_t PLXPlayerClassRegistrations::RegisterAll()
{
    static const int32_t registered = [] {
        int32_t n = 0;
        for (const Row& row : PLXPlayerClassRegistrationsImpl::kRows) {
            // A class that registers itself keeps its own registration.
            PLXClassRegistry::Entry known;
            if (row.creator && !PLXClassRegistry::Instance().Find(PLXObjectCode(row.kind, row.classId, 0), known)) {
                PLXClassRegistry::Register(&row, row.kind, row.classId, row.creator);
                ++n;
            }
        }
        // The look elements and transition records register themselves for
        // the pairs the table leaves without a creator; without them a page's
        // looks and transitions would not be read.
        PLXAppearanceClasses::Register();
        return n;
    }();
    return registered;
}
