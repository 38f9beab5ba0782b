#pragma once
// The player's ways out of a publication: web and mail links and documents
// (through the desktop's opener), programs on disk or carried inside the
// publication, display-mode changes and the mouse cursor.
#include <cstdint>
#include <string>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKString.h"

class IPLXLaunchAction;
class PLXObjectAction;
class PLXPlayer;
class PLXScriptGlobalObject;

class PLXPlayerLinks {
public:
    static constexpr int32_t kWidths[6] = {640, 800, 1024, 1152, 1280, 1600};
    static constexpr int32_t kHeights[6] = {480, 600, 768, 864, 1024, 1200};
    static constexpr int32_t kDepths[4] = {15, 16, 24, 32};
    // The host mode in which a hosting page runs script links.
    static constexpr int32_t kHostedMode = 3;
    // Script links are queued as this class, made through the class
    // registry: an object action and an IPLXLaunchAction.
    static constexpr PLXObjectCode kLaunchActionClass = PLXObjectCode(3, 21, 0);

    static bool OpenLink(PLXPlayer& player, PLXObjectAction* action);
    // A link the desktop's opener would take as a file: no scheme, or the
    // file scheme.
    static bool IsLocalLink(const RKString& link);
    static int32_t OpenScriptLink(PLXPlayer& player, const char* text);
    static bool RunProgram(PLXPlayer& player, PLXObjectAction* action);
    // The box that names the program and its parameters; true for Yes.
    static constexpr const char* kAskCaption = "Start a program";
    static constexpr const char* kOpenCaption = "Open a file";
    static bool ReaderAgrees(PLXPlayer& player, const RKString& path, const RKString& parameters);
    // A Yes/No box over the publication's window (No the default); true for Yes.
    static bool Ask(PLXPlayer& player, const std::string& question, const char* caption);
    // Asks the player to close (the close request aimed at the player).
    static void PostQuit(PLXPlayer& player);
    // A name that stays inside its folder: no separators, no "..", no drive.
    static bool IsPlainFileName(const RKString& name);
    // The program's path (also remembered as the player's program path), or
    // false; folder gets the folder the program runs in.
    static bool ResolveProgramPath(PLXPlayer& player, const IPLXLaunchAction& action, RKString& path,
                                   RKString& folder);
    static bool ChangeDisplayMode(PLXPlayer& player, int32_t resolution, int32_t depth, PLXScriptGlobalObject* page,
                                  const char* device);
    static bool SetCursorVisible(PLXPlayer& player, PLXObjectAction* action);

    // The link text as a location: a resource name with its variables
    // replaced, through the file manager.
    static RKString ResolveText(PLXPlayer& player, const RKString& text);
    // What the opener is given for a target: "mailto:" for bare addresses,
    // the publication folder before relative targets, else the target.
    static RKString MakeLinkParameter(const RKString& target, const RKString& publicationFolder, bool& mail);
};
