#include "PLXCommon/Script/PLXGlobalFunctions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "PLXCommon/Actions/PLXBookmarkAction.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "PLXCommon/Player/PLXPlayerNavigation.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Script/PLXScriptCDAudioObject.h"
#include "PLXCommon/Script/PLXScriptClockObject.h"
#include "PLXCommon/Script/PLXScriptDataFunctions.h"
#include "PLXCommon/Script/PLXScriptLaunchFunctions.h"
#include "PLXCommon/Script/PLXScriptFileObject.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptDLLObject.h"
#include "PLXCommon/Script/PLXScriptSearchObject.h"
#include "PLXCommon/Script/PLXScriptInputFunctions.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "PLXCommon/Script/PLXScriptWebFunctions.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptValue.h"

namespace PLXGlobalFunctionCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;
using PLXScriptMethodReply::Null;

RKScriptValue Undefined()
{
    return RKScriptValue();
}

// The request goes to the player's queue, which takes the reference.
void QueueForPlayer(PLXObjectAction* action)
{
    if (PLXApp* app = PLXApp::GetCurrent())
        app->QueueRequest(action);
    else
        action->Release();
}

void GotoCode(const RKScriptValue& thisValue, const PLXObjectCode& destination)
{
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kNavigate);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    action->SetDestination(destination);
    QueueForPlayer(action);
}

template <const PLXObjectCode* Destination>
RKScriptStatus& GotoRelative(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    GotoCode(thisValue, *Destination);
    return Nothing(status);
}

RKScriptStatus& GotoPage(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    if (PLXPage* page = PLXGlobalFunctions::PageArgument(args[0], thisValue))
        GotoCode(thisValue, page->GetObjectCode());
    return Nothing(status);
}

template <int32_t Code>
RKScriptStatus& PlayerRequest(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    auto* action = new PLXObjectAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(Code);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    QueueForPlayer(action);
    return Nothing(status);
}

// To the publication's bookmark list, from the calling page's view; a
// call from no page has no publication to ask.
template <int32_t Code>
RKScriptStatus& BookmarkRequest(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    PLXPage* page = PLXGlobalFunctions::CallingPage(thisValue);
    PLXPublication* publication = page ? page->GetPublication() : nullptr;
    if (!publication)
        return Nothing(status);
    auto* action = new PLXBookmarkAction;
    action->SetTarget(publication->GetObjectCode());
    action->SetActionCode(Code);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    action->SetStoredObject(action->GetPageCode());
    QueueForPlayer(action);
    return Nothing(status);
}

IPLXRunViewManager* RunViews()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetRunViewManager() : nullptr;
}

RKScriptValue ViewValue(PLXView* view)
{
    return view ? RKScriptValue(view->GetScriptObject()) : Undefined();
}

RKScriptStatus& GetFirstView(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue&)
{
    IPLXRunViewManager* views = RunViews();
    return Answer(status, context, ViewValue(views && views->GetViewCount() > 0 ? views->GetViewAt(0) : nullptr));
}

RKScriptStatus& GetNextView(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue&)
{
    IPLXRunViewManager* views = RunViews();
    // The unchecked conversion: a gone view is simply not found.
    RKScriptObject* given = count >= 1 && args ? args[0].GetObject() : nullptr;
    if (views && given) {
        const int32_t n = views->GetViewCount();
        for (int32_t i = 0; i + 1 < n; ++i) {
            PLXView* view = views->GetViewAt(i);
            if (view && view->GetScriptObject() == given)
                return Answer(status, context, ViewValue(views->GetViewAt(i + 1)));
        }
    }
    return Answer(status, context, Null());
}

RKScriptStatus& GetNumberViews(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue&)
{
    IPLXRunViewManager* views = RunViews();
    return Answer(status, context, RKScriptValue(views ? views->GetViewCount() : 0));
}

RKScriptStatus& GetViewAt(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue&)
{
    IPLXRunViewManager* views = RunViews();
    const int32_t index = count >= 1 && args ? args[0].ToInteger() : 0;
    if (!views || index < 0 || index >= views->GetViewCount())
        return Answer(status, context, Undefined());
    return Answer(status, context, ViewValue(views->GetViewAt(index)));
}

PLXScriptGlobalObject* SessionScope(RKScriptExecutionContext* context)
{
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    return session ? dynamic_cast<PLXScriptGlobalObject*>(session->GetGlobalObject()) : nullptr;
}

// The value keeps the object; the engine's last release ends it.
RKScriptStatus& AnswerObject(RKScriptStatus& status, RKScriptExecutionContext* context, PLXScriptObject* object)
{
    RKScriptValue value(static_cast<RKScriptObject*>(object));
    Answer(status, context, value);
    object->Release();
    return status;
}

RKScriptStatus& OpenFile(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue&)
{
    if (count < 1 || !args)
        return Answer(status, context, Null());
    RKString name;
    args[0].ToString(name);
    const bool create = count >= 2 && args[1].ToBoolean();
    const bool readOnly = count >= 3 && args[2].ToBoolean();
    auto* file = new PLXScriptFileObject;
    if (!file->Open(name.GetText(), create, readOnly)) {
        file->Release();
        return Answer(status, context, Null());
    }
    return AnswerObject(status, context, file);
}

// Answered with or without the plug-in: the object's queries tell which.
RKScriptStatus& OpenSearch(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                           const RKScriptValue&)
{
    return AnswerObject(status, context, new PLXScriptSearchObject(SessionScope(context)));
}

RKScriptStatus& CreateClock(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue&)
{
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    if (count < 2 || !args || !session)
        return Answer(status, context, Null());
    RKString name, variable, format(PLXScriptClockObject::kDefaultFormat);
    args[0].ToString(name);
    args[1].ToString(variable);
    if (count >= 3)
        args[2].ToString(format);
    auto* clock = new PLXScriptClockObject(SessionScope(context));
    if (!clock->Create(name.GetText(), format.GetText(), variable.GetText()))
        clock->Attach(name.GetText());
    return AnswerObject(status, context, clock);
}

RKScriptStatus& GetClock(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue&)
{
    if (count < 1 || !args)
        return Answer(status, context, Null());
    RKString name;
    args[0].ToString(name);
    auto* clock = new PLXScriptClockObject(SessionScope(context));
    if (!clock->Attach(name.GetText())) {
        clock->Release();
        return Answer(status, context, Null());
    }
    return AnswerObject(status, context, clock);
}

// Download figures of the page a function names (a player page; others
// give the defaults of the rows).
struct DownloadFigures {
    bool found = false;
    int64_t position = 0, total = 0;
};

DownloadFigures Download(RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    DownloadFigures figures;
    auto* page = count >= 1 && args ? dynamic_cast<PLXPlayerPage*>(PLXGlobalFunctions::PageArgument(args[0], thisValue))
                                    : nullptr;
    if (!page)
        return figures;
    figures.found = true;
    figures.total = page->GetDownloadTotal();
    bool done = false;
    const int32_t position = page->GetDownloadPosition(done);
    figures.position = position == -1 ? figures.total : position;
    return figures;
}

RKScriptStatus& GetPageDownloadPercent(RKScriptStatus& status, RKScriptExecutionContext* context,
                                       RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    const DownloadFigures f = Download(args, count, thisValue);
    int64_t percent = 100;
    if (f.found && f.total != 0)
        percent = std::min<int64_t>(100, f.position * 100 / f.total);
    return Answer(status, context, RKScriptValue(int32_t(percent)));
}

RKScriptStatus& GetPageDownloadPosition(RKScriptStatus& status, RKScriptExecutionContext* context,
                                        RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    const DownloadFigures f = Download(args, count, thisValue);
    return Answer(status, context, RKScriptValue(double(f.found ? f.position : 2147483647)));
}

RKScriptStatus& GetPageDownloadTotal(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    const DownloadFigures f = Download(args, count, thisValue);
    return Answer(status, context, RKScriptValue(double(f.found ? f.total : 0)));
}

constexpr uint32_t kPrintDialog = 0x80000000u, kPrintProgress = 0x40000000u, kPrintLandscape = 0x00100000u,
                   kPrintFit = 0x00200000u, kPrintCentre = 0x00400000u, kPrintText = 0x00800000u,
                   kPrintPageKind = 0x01000000u;

PLXPrinterAction* PrinterRequest(const RKScriptValue& thisValue, uint32_t flags)
{
    auto* action = new PLXPrinterAction;
    action->SetTarget(PLXPlayer::kPrinterCode);
    action->SetActionCode(900);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    action->SetPrintFlags(flags);
    return action;
}

RKScriptStatus& PrintPage(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    PLXPage* page = count >= 1 && args ? PLXGlobalFunctions::PageArgument(args[0], thisValue) : nullptr;
    if (!page)
        return Nothing(status);
    auto flag = [&](int32_t i, bool missing) { return i < count ? args[i].ToBoolean() : missing; };
    // The printer prints a page only with the page kind set.
    uint32_t flags = kPrintPageKind;
    if (flag(1, false))
        flags |= kPrintDialog;
    if (flag(2, false))
        flags |= kPrintProgress;
    if (flag(3, true))
        flags |= kPrintLandscape;
    if (flag(4, false))
        flags |= kPrintFit;
    if (flag(5, false))
        flags |= kPrintCentre;
    PLXPrinterAction* action = PrinterRequest(thisValue, flags);
    action->SetPrintedObject(page->GetObjectCode());
    action->SetResolution(count > 6 ? args[6].ToInteger() : 2);
    float margins[4] = {2.54f, 2.54f, 2.54f, 2.54f};
    for (int32_t i = 0; i < 4; ++i)
        if (7 + i < count)
            margins[i] = float(args[7 + i].ToNumber());
    action->SetMargins(margins[0], margins[1], margins[2], margins[3]);
    QueueForPlayer(action);
    return Nothing(status);
}

RKScriptStatus& PrintString(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                            const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    RKString text;
    args[0].ToString(text);
    if (text.IsEmpty())
        return Nothing(status);
    uint32_t flags = kPrintText;
    if (count > 1 && args[1].ToBoolean())
        flags |= kPrintDialog;
    if (count > 2 && args[2].ToBoolean())
        flags |= kPrintProgress;
    if (count <= 3 || args[3].ToBoolean())
        flags |= kPrintLandscape;
    PLXPrinterAction* action = PrinterRequest(thisValue, flags);
    action->SetFileName(text);
    QueueForPlayer(action);
    return Nothing(status);
}

RKScriptStatus& ChangeDisplayMode(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                  int32_t count, const RKScriptValue&)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    if (count < 1 || !args || !player)
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const int32_t size = args[0].ToInteger();
    const int32_t depth = count >= 2 ? args[1].ToInteger() : -1;
    auto* publication = dynamic_cast<PLXScriptGlobalObject*>(player->GetPublicationObject());
    const bool changed = PLXPlayerLinks::ChangeDisplayMode(*player, size, depth, publication, nullptr);
    return Answer(status, context, RKScriptValue::MakeBoolean(changed));
}

// The sound kinds, compared with case: "Wave", "Midi", "CD".
enum class SoundKind { None, Wave, Midi, CD };

SoundKind SoundKindOf(const RKScriptValue& argument)
{
    RKString kind;
    argument.ToString(kind);
    if (kind == RKString("Wave"))
        return SoundKind::Wave;
    if (kind == RKString("Midi"))
        return SoundKind::Midi;
    if (kind == RKString("CD"))
        return SoundKind::CD;
    return SoundKind::None;
}

RKSoundManager* Sounds()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetSoundManager() : nullptr;
}

RKScriptStatus& GetVolume(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue&)
{
    if (count < 1 || !args)
        return Answer(status, context, Undefined());
    const int32_t channel = count >= 2 ? args[1].ToInteger() : -1;
    RKSoundManager* sounds = Sounds();
    int32_t volume = 0;
    if (sounds) {
        switch (SoundKindOf(args[0])) {
        case SoundKind::Wave: volume = sounds->GetWaveVolume(channel, true); break;
        case SoundKind::Midi: volume = sounds->GetMidiVolume(); break;
        case SoundKind::CD: volume = sounds->GetCDVolume(); break;
        case SoundKind::None: break;
        }
    }
    return Answer(status, context, RKScriptValue(double(volume)));
}

RKScriptStatus& SetVolume(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue&)
{
    RKSoundManager* sounds = Sounds();
    if (count < 2 || !args || !sounds)
        return Nothing(status);
    const int32_t volume = args[1].ToInteger();
    // Seconds to milliseconds, held to 32 bits.
    const int32_t fade = count >= 3 ? RKSaturate(args[2].ToNumber() * 1000.0) : 0;
    const int32_t channel = count >= 4 ? args[3].ToInteger() : -1;
    switch (SoundKindOf(args[0])) {
    case SoundKind::Wave:
        if (fade != 0)
            sounds->FadeWaveVolume(fade, volume, channel, nullptr, true);
        else
            sounds->SetWaveVolume(channel, volume, -1, true);
        break;
    case SoundKind::Midi:
        if (fade != 0)
            sounds->FadeMidiVolume(fade, volume, -1, nullptr);
        else
            sounds->SetMidiVolume(-1, volume);
        break;
    case SoundKind::CD:
        if (fade != 0)
            sounds->FadeCDVolume(fade, volume, -1, nullptr);
        else
            sounds->SetCDVolume(-1, volume);
        break;
    case SoundKind::None:
        break;
    }
    return Nothing(status);
}

RKScriptStatus& StopSound(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue&)
{
    RKSoundManager* sounds = Sounds();
    if (count < 1 || !args || !sounds)
        return Nothing(status);
    switch (SoundKindOf(args[0])) {
    case SoundKind::Wave: sounds->StopWave(-1); break;
    case SoundKind::Midi: sounds->StopMidi(-1); break;
    case SoundKind::CD: sounds->StopCD(-1); break;
    case SoundKind::None: break;
    }
    return Nothing(status);
}

RKScriptStatus& CreateCDPlayer(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue&)
{
    return AnswerObject(status, context, new PLXScriptCDAudioObject);
}

// Seconds to milliseconds, held to 32 bits.
int32_t SecondsToMs(const RKScriptValue& seconds)
{
    return RKSaturate(seconds.ToNumber() * 1000.0);
}

RKScriptStatus& PlayCDTrack(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue& thisValue)
{
    if (!context || !thisValue.IsObject() || !dynamic_cast<PLXRecursiveObjectContainer*>(thisValue.GetObjectChecked()))
        return Nothing(status);
    if (count < 1 || !args) {
        context->PopStatementPosition(nullptr);
        return Nothing(status);
    }
    if (!PLXScriptBeginResumableCall(context))
        return PLXScriptCompleteCall(status, context, false);
    int32_t plays = 1, volume = 100, start = 0, end = -1, fadeIn = 0, fadeOut = 0;
    bool wait = false;
    const int32_t track = args[0].ToInteger();
    if (count >= 2)
        plays = args[1].ToInteger();
    auto waitOption = [](const RKScriptValue& value) {
        if (value.IsString()) {
            RKString text;
            value.ToString(text);
            return text == RKString("wait");
        }
        return value.ToBoolean();
    };
    if (count == 3) {
        wait = waitOption(args[2]);
    } else if (count > 3) {
        volume = args[2].ToInteger();
        start = SecondsToMs(args[3]);
        if (count >= 5)
            end = SecondsToMs(args[4]);
        if (count >= 6)
            fadeIn = SecondsToMs(args[5]);
        if (count >= 7)
            fadeOut = SecondsToMs(args[6]);
        if (count >= 9)
            wait = waitOption(args[8]);
    }
    auto* cd = new PLXScriptCDAudioObject;
    cd->SetVolume(volume);
    cd->SetFadeIn(fadeIn);
    cd->SetFadeOut(fadeOut);
    auto* thread = wait ? dynamic_cast<PLXScriptThread*>(context->GetSession()) : nullptr;
    if (thread) {
        thread->SetWaiting(true);
        cd->SetWaiter(thread);
    }
    const bool started = cd->Play(track, start, end, plays == INT32_MIN ? plays : plays - 1);
    if (!wait) {
        context->SetReturnValue(RKScriptValue(static_cast<RKScriptObject*>(cd)));
        cd->Release();
        return PLXScriptCompleteCallNoWait(status, context, 1);
    }
    context->SetReturnValue(RKScriptValue::MakeBoolean(started));
    // A play that never started brings no end: the thread does not wait.
    if (thread && !started) {
        thread->SetWaiting(false);
        cd->SetWaiter(nullptr);
    }
    cd->Release();
    return PLXScriptCompleteCall(status, context, true);
}

RKScriptStatus& LaunchSearch(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                             const RKScriptValue& thisValue)
{
    const int32_t low = count >= 1 && args ? args[0].ToInteger() : 0;
    const int32_t high = count >= 2 && args ? args[1].ToInteger() : 0;
    auto* action = new PLXObjectAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kSearch);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    action->SetParameter(int32_t(uint32_t(high) << 16 | (uint32_t(low) & 0xFFFFu)));
    QueueForPlayer(action);
    return Nothing(status);
}

int32_t SystemSoundValue(const RKString& kind)
{
    struct Kind {
        const char* name;
        int32_t value;
    } kinds[] = {{"Default", 0}, {"Asterisk", 64}, {"Question", 32}, {"Exclamation", 48}, {"Error", 16}};
    for (const Kind& k : kinds)
        if (kind.EqualsNoCase(k.name))
            return k.value;
    return 0;
}

RKScriptStatus& PlaySystemSound(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                int32_t count, const RKScriptValue& thisValue)
{
    RKString kind;
    if (count >= 1 && args)
        args[0].ToString(kind);
    auto* action = new PLXObjectAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kBeep);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    action->SetParameter(SystemSoundValue(kind));
    QueueForPlayer(action);
    return Nothing(status);
}

RKScriptStatus& IsPreview(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue&)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return Answer(status, context, RKScriptValue::MakeBoolean(player && player->GetHostMode() == 0));
}

} // namespace PLXGlobalFunctionCalls

using namespace PLXGlobalFunctionCalls;

// Rows without a function yet keep their place, flag and number.
const PLXScriptMethodEntry PLXGlobalFunctions::Rows[kRowCount] = {
    {"GotoPage", GotoPage, 0, 529},
    {"GotoNextPage", GotoRelative<&PLXPlayerNavigation::kNext>, 0, 546},
    {"GotoPreviousPage", GotoRelative<&PLXPlayerNavigation::kPrevious>, 0, 547},
    {"GotoForwardPage", GotoRelative<&PLXPlayerNavigation::kForward>, 0, 530},
    {"GotoBackwardPage", GotoRelative<&PLXPlayerNavigation::kBack>, 0, 531},
    {"GotoRandomPage", GotoRelative<&PLXPlayerNavigation::kRandom>, 0, 532},
    {"GotoNextRandomPage", GotoRelative<&PLXPlayerNavigation::kNextRandom>, 0, 533},
    {"GotoCurrentPage", GotoRelative<&PLXPlayerNavigation::kCurrent>, 0, 1138},
    {"ExitPublication", PlayerRequest<PLXPlayer::kExit>, 0, 534},
    {"ReallyExitPublication", PlayerRequest<PLXPlayer::kQuit>, 0, 535},
    {"GetFirstView", GetFirstView, 1, 443},
    {"GetNextView", GetNextView, 0, 537},
    {"GetNumberViews", GetNumberViews, 1, 442},
    {"GetViewAt", GetViewAt, 1, 580},
    {"OpenFile", OpenFile, 0, 553},
    {"CreateClock", CreateClock, 0, 421},
    {"GetClock", GetClock, 1, 403},
    {"PlayCDTrack", PlayCDTrack, 0, 423},
    {"CreateCDPlayer", CreateCDPlayer, 0, 399},
    {"GetVolume", GetVolume, 1, 538},
    {"SetVolume", SetVolume, 0, 422},
    {"StopSound", StopSound, 0, 396},
    {"PrintPage", PrintPage, 0, 584},
    {"PrintString", PrintString, 0, 40},
    {"SetBookmark", BookmarkRequest<PLXBookmarkAction::kAdd>, 0, 539},
    {"ClearBookmark", BookmarkRequest<PLXBookmarkAction::kRemoveAll>, 0, 540},
    {"GotoBookmark", BookmarkRequest<PLXBookmarkAction::kCurrent>, 0, 424},
    {"ShowBookmarkDialog", BookmarkRequest<PLXBookmarkAction::kEdit>, 0, 541},
    {"LaunchSearch", LaunchSearch, 0, 612},
    {"OpenSearch", OpenSearch, 0, 602},
    {"LaunchFile", nullptr, 0, 613},
    {"LaunchURL", nullptr, 0, 614},
    {"GetPageDownloadPercent", GetPageDownloadPercent, 1, 542},
    {"GetPageDownloadPosition", GetPageDownloadPosition, 1, 544},
    {"GetPageDownloadTotal", GetPageDownloadTotal, 1, 545},
    {"IsKeyPressed", nullptr, 1, 543},
    {"IsMousePressed", nullptr, 1, 647},
    {"InternetPostData", nullptr, 0, 590},
    {"InternetGetData", nullptr, 0, 591},
    {"SendEmail", nullptr, 0, 615},
    {"TimeGetSeconds", nullptr, 1, 411},
    {"CountLines", nullptr, 1, 418},
    {"CountWords", nullptr, 1, 419},
    {"ToClipboard", nullptr, 0, 440},
    {"PlaySystemSound", PlaySystemSound, 0, 727},
    {"GetINIFileData", nullptr, 0, 726},
    {"SetINIFileData", nullptr, 0, 1352},
    {"GetINISectionData", nullptr, 0, 1136},
    {"DeleteFile", nullptr, 0, 1140},
    {"RGB", nullptr, 1, 1142},
    {"ChangeDisplayMode", ChangeDisplayMode, 0, 1134},
    {"ReadRegistryKey", nullptr, 0, 725},
    {"WriteRegistryValue", nullptr, 0, 1244},
    {"DeleteRegistryValue", nullptr, 0, 1245},
    {"GetJoystickState", nullptr, 0, 1251},
    {"WinHelp", nullptr, 1, 1287},
    {"HtmlHelp", nullptr, 1, 1289},
    {"IsPreview", IsPreview, 1, 1293},
    {"FileExists", nullptr, 1, 1254},
    {"CopyFile", nullptr, 1, 1248},
    {"GetFileVersion", nullptr, 1, 0},
    {"ReportSetFilename", nullptr, 0, 1317},
    {"ReportGetFilename", nullptr, 0, 1319},
    {"ReportWriteString", nullptr, 0, 1320},
    {"ReportClose", nullptr, 0, 1321},
    {"LoadDLL", nullptr, 0, 1350},
    {"GenerateGUID", nullptr, 0, 0},
    {"StringReplace", nullptr, 1, 0},
    {"GetLocale", nullptr, 1, 1353},
    {"GetKeyState", nullptr, 1, 1354},
    {"SetKeyState", nullptr, 1, 1355},
};

const PLXScriptMethodEntry* PLXGlobalFunctions::GetMethodTable()
{
    static const std::vector<PLXScriptMethodEntry> table = [] {
        std::vector<PLXScriptMethodEntry> rows;
        // Rows whose functions live with their own kind (text, data and
        // file functions) take them from those tables, in this table's
        // place and order.
        auto outside = [](const char* name) -> const PLXScriptMethodEntry* {
            for (const PLXScriptMethodEntry* table :
                 {PLXScriptTextFunctions::MethodTable, PLXScriptDataFunctions::MethodTable, PLXScriptWebFunctions::MethodTable,
                  PLXScriptInputFunctions::MethodTable, PLXScriptDLLObject::GlobalTable, PLXScriptLaunchFunctions::MethodTable})
                for (const PLXScriptMethodEntry* e = table; e->name; ++e)
                    if (std::strcmp(e->name, name) == 0)
                        return e;
            return nullptr;
        };
        for (const PLXScriptMethodEntry& row : Rows) {
            if (row.callback) {
                rows.push_back(row);
            } else if (const PLXScriptMethodEntry* e = outside(row.name)) {
                PLXScriptMethodEntry filled = row;
                filled.callback = e->callback;
                rows.push_back(filled);
            }
        }
        rows.push_back(PLXScriptMethodEntry{nullptr, nullptr, 0, 0});
        return rows;
    }();
    return table.data();
}

PLXPage* PLXGlobalFunctions::CallingPage(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXPage*>(thisValue.GetObjectChecked()) : nullptr;
}

PLXPageInstance* PLXGlobalFunctions::CallingInstance(const RKScriptValue& thisValue)
{
    PLXPage* page = CallingPage(thisValue);
    return page ? page->GetRunViewInstance() : nullptr;
}

void PLXGlobalFunctions::SetCallerCodes(PLXObjectAction& action, const RKScriptValue& thisValue)
{
    PLXPageInstance* instance = CallingInstance(thisValue);
    action.SetViewCode(instance ? instance->GetViewCode() : PLXObjectCode::Zero());
    action.SetPageCode(instance ? instance->GetPageCode() : PLXObjectCode::Zero());
}

PLXPage* PLXGlobalFunctions::PageArgument(const RKScriptValue& argument, const RKScriptValue& thisValue)
{
    if (argument.IsObject()) {
        auto* instance = dynamic_cast<PLXPageInstance*>(argument.GetObjectChecked());
        if (instance)
            return instance->GetPage();
        // A page instance stands for scripts as its page's scope.
        return dynamic_cast<PLXPage*>(argument.GetObjectChecked());
    }
    PLXPublication* publication = nullptr;
    if (PLXPage* page = CallingPage(thisValue))
        publication = page->GetPublication();
    else if (thisValue.IsObject())
        publication = dynamic_cast<PLXPublication*>(thisValue.GetObjectChecked());
    if (!publication)
        if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
            publication = dynamic_cast<PLXPublication*>(player->GetPublicationObject());
    RKString name;
    argument.ToString(name);
    PLXPage* found = nullptr;
    return publication && publication->FindPageByName(name.GetText(), found) ? found : nullptr;
}
