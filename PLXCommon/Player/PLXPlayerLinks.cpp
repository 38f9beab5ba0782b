#include "PLXCommon/Player/PLXPlayerLinks.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Player/IPLXLaunchAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysDisplayMode.h"
#include "platform/RKSysShell.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptValue.h"

namespace PLXPlayerLinksText {

// "scheme:" of two or more characters; one letter is a drive.
bool HasScheme(const std::string& t)
{
    size_t i = 0;
    if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '+' || t[i] == '-' || t[i] == '.'))
        ++i;
    return i < t.size() && t[i] == ':' && i >= 2;
}

// "www.example.com": a dot followed, two or more characters later, by another.
bool LooksLikeHost(const std::string& t)
{
    size_t first = t.find('.');
    return first != std::string::npos && t.find('.', first + 3) != std::string::npos;
}

std::string FileNamePart(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace PLXPlayerLinksText

RKString PLXPlayerLinks::ResolveText(PLXPlayer& player, const RKString& text)
{
    if (text.IsEmpty())
        return RKString("");
    PLXFileManager* files = player.GetFileManager();
    if (!files)
        return text;
    // A resource name: "<variable>" placeholders take their values in the
    // publication's scope, once, with nothing watched.
    PLXVirtualResourceIdentifier name;
    name.SetNoWatch(true);
    name.SetFileName(text.GetText(), -1);
    PLXResourceIdentifier id;
    name.Resolve(id, player.GetPublication());
    RKString out;
    return files->ResolvePath(id, out) ? out : RKString("");
}

RKString PLXPlayerLinks::MakeLinkParameter(const RKString& target, const RKString& publicationFolder, bool& mail)
{
    const std::string t = target.GetText();
    mail = t.find('@') != std::string::npos && t.find('\\') == std::string::npos;
    if (mail && !PLXPlayerLinksText::HasScheme(t) && t.find(':') == std::string::npos)
        return RKString(("mailto:" + t).c_str());
    if (mail)
        return target;
    const bool absolute = PLXPlayerLinksText::HasScheme(t) || t.find(":\\") != std::string::npos ||
                          t.find(":/") != std::string::npos || (!t.empty() && (t[0] == '/' || t[0] == '\\')) ||
                          PLXPlayerLinksText::LooksLikeHost(t);
    const bool relative = t.find("..") != std::string::npos || !absolute;
    if (relative)
        return publicationFolder + target;
    return target;
}

bool PLXPlayerLinks::OpenLink(PLXPlayer& player, PLXObjectAction* action)
{
    auto* launch = dynamic_cast<IPLXLaunchAction*>(action);
    if (!launch)
        return false;
    const RKString target = ResolveText(player, launch->GetLinkText());
    if (target.IsEmpty())
        return false;
    PLXFileManager* files = player.GetFileManager();
    bool mail = false;
    const RKString parameter = MakeLinkParameter(target, files ? files->GetPublicationFolder() : RKString(""), mail);
    // A local file may be a program or a script the desktop would run: the
    // reader is asked first, as for a launched program. Web and mail
    // addresses open at once.
    if (!mail && IsLocalLink(parameter)) {
        const std::string question =
            std::string("This publication wants to open\n\n") + parameter.GetText() + "\n\nOpen it?";
        if (!Ask(player, question, kOpenCaption))
            return false;
    }
    return RKSysShellOpen(parameter.GetText());
}

bool PLXPlayerLinks::IsLocalLink(const RKString& link)
{
    const std::string t = link.GetText();
    if (!PLXPlayerLinksText::HasScheme(t))
        return true;
    return strncasecmp(t.c_str(), "file:", 5) == 0;
}

int32_t PLXPlayerLinks::OpenScriptLink(PLXPlayer& player, const char* text)
{
    const int32_t mode = player.GetHostMode();
    if (mode != kHostedMode)
        return mode;
    // Only a hosting page runs the link: it is queued as a launch action for
    // the next drain to hand over.
    PLXCodedObject* made = PLXClassRegistry::Instance().Create(kLaunchActionClass);
    auto* action = dynamic_cast<PLXObjectAction*>(made);
    auto* launch = dynamic_cast<IPLXLaunchAction*>(made);
    if (!action || !launch) {
        RKTRACE("PLXPlayerLinks::OpenScriptLink : no launch action for a script link\n");
        if (action)
            action->Release();
        else
            delete made;
        return mode;
    }
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kLink);
    launch->SetLinkText(RKString("javascript:") + RKString(text ? text : ""));
    launch->SetFrameTarget(RKString("_self"));
    player.QueueRequest(action);
    return mode;
}

bool PLXPlayerLinks::IsPlainFileName(const RKString& name)
{
    const std::string n = name.GetText();
    return !n.empty() && n.find_first_of("/\\") == std::string::npos && n.find("..") == std::string::npos &&
           n.find(':') == std::string::npos && n != ".";
}

bool PLXPlayerLinks::ResolveProgramPath(PLXPlayer& player, const IPLXLaunchAction& action, RKString& path,
                                        RKString& folder)
{
    PLXFileManager* files = player.GetFileManager();
    if (action.IsEmbeddedProgram() && !action.GetProgramResource().IsEmpty()) {
        if (!files)
            return false;
        std::string name = PLXPlayerLinksText::FileNamePart(action.GetLinkText().GetText());
        if (!IsPlainFileName(name.c_str()))
            name = PLXPlayerLinksText::FileNamePart(action.GetProgramResource().GetName().GetText());
        if (!IsPlainFileName(name.c_str()))
            return false;
        // Companion names come from the publication: one that could land
        // outside the program's folder refuses the whole launch.
        for (const IPLXLaunchAction::EmbeddedFile& f : action.GetEmbeddedFiles())
            if (!IsPlainFileName(f.name) || f.name == RKString(name.c_str()))
                return false;
        const char* privateFolder = files->GetPrivateFolder();
        if (!privateFolder || !*privateFolder)
            return false;
        // A folder of its own per launch, so no earlier file is reused.
        std::string made = std::string(privateFolder) + "/launchXXXXXX";
        if (!mkdtemp(made.data()))
            return false;
        RKString extracted;
        if (!files->ExtractResourceInto(action.GetProgramResource(), made.c_str(), name.c_str(), extracted))
            return false;
        // A native program carried inside the publication must be runnable.
        chmod(extracted.GetText(), 0700);
        for (const IPLXLaunchAction::EmbeddedFile& f : action.GetEmbeddedFiles()) {
            RKString other;
            if (!files->ExtractResourceInto(f.resource, made.c_str(), f.name.GetText(), other))
                return false;
        }
        path = extracted;
        folder = made.c_str();
        player.SetProgramPath(path.GetText());
        return true;
    }
    if (action.GetLinkText().IsEmpty())
        return false;
    const RKString programFolder = ResolveText(player, action.GetFolderText());
    const RKString program = ResolveText(player, action.GetLinkText());
    if (program.IsEmpty())
        return false;
    path = programFolder.IsEmpty() ? program : programFolder + program;
    player.SetProgramPath(path.GetText());
    folder = files ? files->GetPublicationFolder() : RKString("");
    return true;
}

bool PLXPlayerLinks::ReaderAgrees(PLXPlayer& player, const RKString& path, const RKString& parameters)
{
    std::string question = "This publication wants to start\n\n";
    question += path.GetText();
    if (parameters.IsEmpty())
        question += "\n\nwithout parameters.";
    else
        question += std::string("\n\nwith the parameters\n\n") + parameters.GetText();
    question += "\n\nStart it?";
    return Ask(player, question, kAskCaption);
}

bool PLXPlayerLinks::Ask(PLXPlayer& player, const std::string& question, const char* caption)
{
    // No is the default, so a stray Return does nothing.
    const uint32_t flags = RK_MB_YESNO | RK_MB_ICONQUESTION | RKSysMessageBoxWindow::MB_DEFBUTTON2;
    const RKSysHWND owner = player.GetReaderWindow();
    // Over the publication's window the box is the layer's own, which
    // scripted keys answer in headless runs.
    const int answer = owner && RKSysIsWindow(owner)
                           ? RKSysMessageBoxWindow::Show(owner, question.c_str(), caption, flags)
                           : RKSysMessageBox(question.c_str(), caption, flags);
    return answer == RK_IDYES;
}

void PLXPlayerLinks::PostQuit(PLXPlayer& player)
{
    auto* quit = new PLXObjectAction(PLXObjectCode(3, 1, 0));
    quit->SetTarget(PLXObjectCode(0, 0, 1));
    quit->SetViewCode(PLXObjectCode::Zero());
    quit->SetPageCode(PLXObjectCode::Zero());
    quit->SetActionCode(PLXPlayer::kQuit);
    player.PostRequest(quit);
    quit->Release();
}

bool PLXPlayerLinks::RunProgram(PLXPlayer& player, PLXObjectAction* action)
{
    auto* launch = dynamic_cast<IPLXLaunchAction*>(action);
    if (!launch)
        return false;
    RKString path, folder;
    bool ok = false;
    if (ResolveProgramPath(player, *launch, path, folder)) {
        const RKString parameters = ResolveText(player, launch->GetParameterText());
        // The child gets its own working folder; ours stays where it is.
        if (ReaderAgrees(player, path, parameters))
            ok = RKSysRunProgram(path.GetText(), parameters.GetText(), folder.GetText());
        if (ok && launch->GetQuitAfterLaunch())
            PostQuit(player);
    }
    player.SetProgramPath("");
    return ok;
}

bool PLXPlayerLinks::ChangeDisplayMode(PLXPlayer& player, int32_t resolution, int32_t depth,
                                       PLXScriptGlobalObject* page, const char* device)
{
    (void)device;
    if (resolution == -1 && depth == -1) {
        RKSysChangeDisplaySettings(nullptr, 0);
        return false;
    }
    if (resolution > 5)
        resolution = 5;
    if (depth > 3)
        depth = 3;
    RKSysDisplayMode mode;
    mode.frequency = 75;
    RKSysDisplayMode current;
    const bool haveCurrent = RKSysGetCurrentDisplayMode(current);
    if (haveCurrent)
        mode.frequency = current.frequency;
    mode.fields = RK_DM_DISPLAYFREQUENCY;
    if (depth >= 0) {
        mode.fields |= RK_DM_BITSPERPEL;
        mode.bitsPerPixel = kDepths[depth];
    }
    if (resolution >= 0) {
        mode.fields |= RK_DM_PELSWIDTH | RK_DM_PELSHEIGHT;
        mode.width = kWidths[resolution];
        mode.height = kHeights[resolution];
    }
    auto alreadyThere = [&] {
        return haveCurrent && (!(mode.fields & RK_DM_PELSWIDTH) || current.width == mode.width) &&
               (!(mode.fields & RK_DM_PELSHEIGHT) || current.height == mode.height) &&
               (!(mode.fields & RK_DM_BITSPERPEL) || current.bitsPerPixel == mode.bitsPerPixel);
    };
    bool applied = false;
    for (int attempt = 0; attempt < 3 && !applied; ++attempt) {
        if (attempt == 1) {
            mode.fields &= ~uint32_t(RK_DM_DISPLAYFREQUENCY);
            mode.frequency = 0;
        } else if (attempt == 2) {
            mode.fields &= ~uint32_t(RK_DM_BITSPERPEL);
            mode.bitsPerPixel = 0;
        }
        if (alreadyThere())
            return false;
        if (RKSysChangeDisplaySettings(&mode, RK_CDS_TEST) == RK_DISP_CHANGE_SUCCESSFUL)
            applied = RKSysChangeDisplaySettings(&mode, 0) == RK_DISP_CHANGE_SUCCESSFUL;
    }
    if (!applied)
        return false;
    if (page) {
        if (depth >= 0 && (mode.fields & RK_DM_BITSPERPEL))
            page->SetVariable("SYSTEM_COLOUR_DEPTH", RKScriptValue(kDepths[depth]));
        if (resolution >= 0) {
            page->SetVariable("SYSTEM_SCREEN_RES_X", RKScriptValue(kWidths[resolution]));
            page->SetVariable("SYSTEM_SCREEN_RES_Y", RKScriptValue(kHeights[resolution]));
        }
    }
    player.SetDisplayChanged(true);
    return true;
}

bool PLXPlayerLinks::SetCursorVisible(PLXPlayer& player, PLXObjectAction* action)
{
    const bool visible = action && action->GetActionCode() == PLXPlayer::kShowCursor;
    if (visible != player.GetCursorFlag()) {
        player.SetCursorFlag(visible);
        RKSysShowCursor(visible);
        if (IPLXRunViewManager* views = player.GetRunViewManager())
            for (int32_t i = 0; i < views->GetViewCount(); ++i)
                if (auto* run = dynamic_cast<PLXRunView*>(views->GetViewAt(i)))
                    run->SetCursorShown(visible);
    }
    return visible;
}
