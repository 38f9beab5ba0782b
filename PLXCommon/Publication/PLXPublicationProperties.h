#pragma once
// The stored settings of a publication: window geometry and style,
// behaviour, start and input-recorder pages, chapter passwords, the
// run-view layout, the variables, database connections, bookmark storage,
// the monitor to open on and the test options.
#include <cstdint>
#include <list>
#include <memory>

#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Objects/PLXOptionalString.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Objects/PLXViewLayoutHolder.h"
#include "PLXCommon/Publication/PLXCBTPublicationOptions.h"
#include "PLXCommon/Publication/PLXPasswordList.h"
#include "PLXCommon/Publication/PLXVariablesUsedList.h"
#include "PLXCommon/Resources/PLXImageSettings.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXPublicationProperties : public PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties {
public:
    enum WindowFlags : uint32_t {
        kFullScreen = 0x1, kCaption = 0x2, kSystemMenu = 0x4, kMinimizeBox = 0x8, kMaximizeBox = 0x10,
        kAlwaysOnTop = 0x20, kBorder = 0x40, kResizable = 0x80, kSizeFromLayout = 0x100, kMinimised = 0x200,
        kViewFlag400 = 0x400, kViewFlag800 = 0x800, kShellFlag1000 = 0x1000, kLayeredFrameless = 0x2000,
        kMaximised = 0x4000,
    };
    enum BehaviourFlags : uint32_t {
        kRecordInput = 0x1, kRecorderEnd = 0x2, kIntro = 0x4, kEscapeEnds = 0x10, kViewBehaviour20 = 0x20,
        kAskPassword = 0x40, kBookmarkList = 0x100, kFullScreenView = 0x400, kOldBlock = 0x800,
        kShellStart = 0x1000, kNoScreenSaver = 0x2000, kNoTaskSwitch = 0x4000, kJoystickRepeat = 0x8000,
    };

    struct DatabaseEntry {
        PLXString key;
        PLXString connection;
        uint8_t flag = 0;
        PLXString user;
        PLXString password; // may name a variable in angle brackets
        PLXString folder = PLXString("<SYSTEM_PUBLICATION_DIR>");
    };

    // Damage, not a real publication: longer lists are refused.
    static constexpr int32_t kMaxOptionalTexts = 0x8000;
    static constexpr uint32_t kMaxDatabaseEntries = 0x10000;

    PLXPublicationProperties() = default;
    PLXPublicationProperties(const PLXPublicationProperties& other);
    PLXPublicationProperties& operator=(const PLXPublicationProperties&) = delete;

    void Read(RKFolderFile& file) override;
    PLXObjectProperties* Clone() const override { return new PLXPublicationProperties(*this); }
    void CopyFrom(const PLXObjectProperties& other) override;

    // The display mode a full-screen publication asks for: the resolution
    // switch (option byte D), the resolution index when it is on (option
    // byte E, else -1) and the colour-depth index (option byte F, stored
    // plus one as a signed byte: 0 keeps the depth and gives -1).
    bool SwitchesResolution() const { return optionD != 0; }
    int32_t GetResolutionChoice() const { return SwitchesResolution() ? int32_t(optionE) : -1; }
    int32_t GetColourDepthChoice() const { return int32_t(int8_t(optionF)) - 1; }
    bool StoresColourDepth() const { return optionF != 0; }
    static constexpr uint32_t kDefaultGraphicsMode = 1;
    uint32_t GetGraphicsMode() const { return graphicsMode; }

    PLXString title;
    int32_t horizontalPosition = 50;
    int32_t verticalPosition = 50;
    int32_t pageWidth = 800;
    int32_t pageHeight = 600;
    uint8_t optionA = 0;
    uint32_t windowFlags = 0x1DF;
    uint32_t behaviourFlags = 0x30;
    uint32_t recordingLimit = 3600000;
    PLXObjectCode recordingEndPage = PLXObjectCode::Zero();
    PLXObjectCode introPage = PLXObjectCode::Zero();
    int32_t introDuration = 30000; // ms; -1 none
    PLXString publicationPassword;
    uint8_t optionB = 0;
    PLXResourceIdentifier resourceA;
    PLXResourceIdentifier resourceB;
    uint32_t backgroundColour = 0;
    // The code page of the publication's 8-bit texts (0: the system's);
    // the reader hands it to the text objects sign-extended.
    int16_t codePage = 0;
    uint8_t chapterPasswords = 0;
    PLXPasswordList passwords;
    PLXObjectCode passwordFailPage = PLXObjectCode::Zero();
    uint32_t passwordPrompting = 1; // 0 ask once at start-up, 1 on entering a chapter
    PLXOptionalString optionalText = PLXOptionalString(-1);
    std::list<PLXOptionalString> optionalTexts;
    // How the views draw (option value C, one stored byte): 0 plain, 1 and
    // 2 buffered, 3 full screen of its own.
    uint32_t graphicsMode = kDefaultGraphicsMode;
    PLXViewLayoutHolder viewLayout;
    std::unique_ptr<PLXVariablesUsedList> variables = std::make_unique<PLXVariablesUsedList>();
    std::list<DatabaseEntry> databases;
    uint8_t optionD = 0;
    uint32_t reserved1 = 0;
    uint8_t optionE = 0;
    uint8_t optionF = 0;
    PLXString optionTextG;
    uint8_t reserved2 = 0;
    uint32_t reserved3 = 0;
    PLXObjectCode pageCodeH = PLXObjectCode::Zero();
    PLXResourceIdentifier resourceC;
    PLXImageSettings backgroundImage;
    uint16_t reserved4 = 0;
    PLXString optionTextI;
    uint8_t optionJ = 0;
    uint32_t bookmarkStorage = 0; // 0 temporary folder, 1 beside the publication, 2 registry
    uint32_t reserved5 = 0;
    int8_t monitor = -1; // -1 the primary screen
    PLXCBTPublicationOptions testOptions;

private:
    void ReadFields(RKFolderFile& file);
};
