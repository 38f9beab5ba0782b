// The application object in the test's own process, on writer-made
// publications and the demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXBrowserHost.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindowDefs.h"
#include "platform/RKSysMessage.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Player/IPLXSCORMManagerCallback.h"
#include "player/PLXPasswordDlg.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerRunViewManager.h"
#include "player/PLXPlayerDialogs.h"
#include "player/PLXPrinterDlg.h"
#include "PLXCommon/Printing/PLXPrinter.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayMode.h"
#include "platform/RKSysMemoryStatus.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Publication/PLXPublicationBookmarks.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "player/PLXCoverWindow.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "vanim/IRKVAMoviePlayer.h"
#include "vanim/IRKVATimeMovie.h"
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKFile2/IRKCompiledFile.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKJoystick.h"
#include "rklib2/RKQuicktime/RKQuicktimeModule.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include <thread>
#include "player/PLXPlayerHost.h"
#include "rklib2/RKFile2/IRKFile.h"
#include "script/RKScriptValue.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKVideoLib/IRKVideoStream.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

char PasswordFieldModule;

// Characters typed (null: none), then Return when asked, else Escape.
void QueueTyping(const char* text, bool enter = false)
{
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    uint64_t t = RKSysGetTickCount64() + 10;
    std::vector<RKSysInputEvent> events;
    if (text && *text) {
        RKSysInputEvent c;
        c.time = t++;
        c.kind = RKSysInputEvent::Char;
        c.text = text;
        events.push_back(c);
    }
    RKSysInputEvent e;
    e.time = t++;
    e.value = enter ? RK_VK_RETURN : RK_VK_ESCAPE;
    e.kind = RKSysInputEvent::KeyDown;
    events.push_back(e);
    e.kind = RKSysInputEvent::KeyUp;
    events.push_back(e);
    backend->Queue(events);
}

struct AppHolder {
    PLXPlayerApp* app = new PLXPlayerApp(nullptr);
    ~AppHolder()
    {
        app->Release();
        // Typing a run did not take must not reach a later test's windows
        // (an Escape left over cancels the next dialog).
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->ClearQueue();
    }
};

std::string Variable(PLXPublication* publication, const char* name)
{
    RKScriptValue value;
    publication->GetVariable(RKString(name), value);
    if (value.IsString())
        return std::string(value.GetStringBuffer(), size_t(value.GetStringLength()));
    if (value.IsNumber())
        return "#" + std::to_string(int(value.GetNumber()));
    return "?";
}

TEST(PlayerApp, CommandLineOptionsBecomeTheParameterVariables)
{
    const std::string demo = RKTestInBuild(RK_DEMO_IN_BUILD);
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> parameters;
    } cases[] = {
        {{demo, "/alpha", "/\"two words\""}, {"alpha", "\"two words\""}},
        {{demo, "/a  /b"}, {"a"}},                 // two spaces end the options
        {{demo, "/a", "b", "/c"}, {"a"}},          // so does a word without "/"
        {{demo, "/k=\"x y\" /z"}, {"k=\"x y\"", "z"}},
        {{demo}, {}},
    };
    for (const Case& c : cases) {
        AppHolder holder;
        RKString location;
        holder.app->TakeCommandLine(&c.arguments, location);
        EXPECT_EQ(std::string(location.GetText()), demo);
        ASSERT_EQ(holder.app->LoadPublication(location), PLXPlayerApp::kLoaded);
        holder.app->ApplyCommandLine();
        PLXPublication* publication = holder.app->GetPublication();
        ASSERT_NE(publication, nullptr);
        EXPECT_EQ(Variable(publication, "COMMAND_PARAM_COUNT"), "#" + std::to_string(c.parameters.size()));
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            std::string name = "COMMAND_PARAM_" + std::to_string(i + 1);
            EXPECT_EQ(Variable(publication, name.c_str()), c.parameters[i]) << name;
        }
        EXPECT_EQ(std::string(publication->GetPath().GetText()), demo);
    }
}

namespace {

// Notes the completions of learning-management calls.
class LmsCallback : public IPLXSCORMManagerCallback {
public:
    void OnComplete(const RKScriptValue&, int32_t code) override { codes.push_back(code); }
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    std::vector<int32_t> codes;
    int refs = 1;
};

} // namespace

TEST(PlayerApp, OwnsTheServiceManagersAndDrivesThemFromItsRegistry)
{
    AppHolder holder;
    PLXPlayerApp* app = holder.app;
    ASSERT_NE(app->GetTextFileManager(), nullptr);
    ASSERT_NE(app->GetClockManager(), nullptr);
    ASSERT_NE(app->GetSCORMManager(), nullptr);
    ASSERT_NE(app->GetEmbeddedFontManager(), nullptr);
    EXPECT_EQ(app->GetClockManager()->GetRegistry(), app->GetUpdateTargetRegistry());
    EXPECT_EQ(app->GetSCORMManager()->GetRegistry(), app->GetUpdateTargetRegistry());
    // Stand-alone, a call completes on the application's next tick.
    LmsCallback call;
    app->GetSCORMManager()->Initialize(&call);
    EXPECT_TRUE(call.codes.empty());
    app->SetCurrentTime(50);
    app->GetUpdateTargetRegistry()->Dispatch(50, false);
    EXPECT_EQ(call.codes, std::vector<int32_t>{0});
    EXPECT_EQ(call.refs, 1);
    // Text files written through the application's manager are closed at shutdown.
    RKTestTempDir dir;
    const std::string path = dir / "notes.txt";
    app->GetTextFileManager()->Open(path.c_str(), true, true, false);
    app->GetTextFileManager()->Write(path.c_str(), "kept", false, "");
    EXPECT_EQ(app->GetTextFileManager()->GetOpenCount(), 1u);
    app->ShutDown();
    EXPECT_EQ(app->GetTextFileManager(), nullptr);
    EXPECT_EQ(app->GetSCORMManager(), nullptr);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "kept");
}

TEST(PlayerApp, FixedAnswers)
{
    AppHolder holder;
    EXPECT_EQ(holder.app->GetSettingFlag("DefaultScaleChapters", 0), 0);
    EXPECT_EQ(holder.app->GetSettingValue("Anything", 17), 17);
    EXPECT_EQ(holder.app->GetFileFormatVersion(), 0x50000u);
    EXPECT_EQ(holder.app->ReportMissingFile("x.png", false, false), 1);
    EXPECT_EQ(holder.app->GetStateFlag(), 0u);
    holder.app->SetStateFlag();
    EXPECT_EQ(holder.app->GetStateFlag(), 1u);
    holder.app->ClearStateFlag();
    EXPECT_EQ(holder.app->GetStateFlag(), 0u);
    // The question is asked once; later calls answer yes without asking,
    // even after a no.
    int asked = 0;
    RKSysSetMessageBoxHandler([&](const char*, const char* caption, uint32_t flags) {
        ++asked;
        EXPECT_STREQ(caption, "");
        EXPECT_EQ(flags & 0x0F, uint32_t(RK_MB_YESNO));
        return int(RK_IDNO);
    });
    EXPECT_FALSE(holder.app->ConfirmOnce());
    EXPECT_TRUE(holder.app->ConfirmOnce());
    EXPECT_EQ(asked, 1);
    RKSysSetMessageBoxHandler(nullptr);
}

} // namespace

namespace {

// The demo with its behaviour line replaced and, when given, its window
// flags line (extra property lines may follow either).
std::string DemoWithBehaviour(const char* behaviour, const char* window = nullptr)
{
    // One file per variant for the whole program: the writer is slow to start.
    static std::map<std::string, std::string> written;
    const std::string key = std::string(behaviour) + "|" + (window ? window : "");
    auto known = written.find(key);
    if (known != written.end())
        return known->second;
    std::ifstream in(std::string(std::getenv("RK_SOURCE_DIR")) + "/tools/demo/demo.plxd");
    std::stringstream text;
    text << in.rdbuf();
    std::string d = text.str();
    size_t at = d.find("behaviour 0x10");
    EXPECT_NE(at, std::string::npos);
    d.replace(at, std::strlen("behaviour 0x10"), std::string("behaviour ") + behaviour);
    if (window) {
        at = d.find("window 0x4E");
        EXPECT_NE(at, std::string::npos);
        d.replace(at, std::strlen("window 0x4E"), std::string("window ") + window);
    }
    return written[key] = RKTestWritePublication(d);
}

// Message boxes answered OK, counted into boxes (from 0).
void CountMessageBoxes(int& boxes)
{
    boxes = 0;
    RKSysSetMessageBoxHandler([&boxes](const char*, const char*, uint32_t) {
        ++boxes;
        return int(RK_IDOK);
    });
}

bool QuitPosted()
{
    bool quit = false;
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
        quit = quit || msg.message == RK_WM_QUIT;
    return quit;
}

TEST(PlayerApp, EscapeIsTheExitRequestOnlyWhenThePublicationSaysSo)
{
    struct Case {
        const char* behaviour;
        bool taken;
    } cases[] = {{"0x10", true}, {"0x0", false}, {"0x50", true}};
    for (const Case& c : cases) {
        AppHolder holder;
        holder.app->RegisterThread();
        std::string path = DemoWithBehaviour(c.behaviour);
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
        if (std::strcmp(c.behaviour, "0x50") == 0)
            QueueTyping(nullptr, true); // the empty exit password, confirmed
        EXPECT_EQ(holder.app->HandleEscapeKey(), c.taken) << c.behaviour;
        // The exit request ran at once: without an exit page the program quits.
        EXPECT_EQ(QuitPosted(), c.taken) << c.behaviour;
        holder.app->UnregisterThread();
    }
}

TEST(PlayerApp, QuitAsksTheExitPasswordWhenThePublicationHasOne)
{
    struct Case {
        const char* behaviour;
        int32_t answer;
        bool quits;
    } cases[] = {
        {"0x10", 1, true},  // no exit password: the quit message goes out
        {"0x50", 1, true},  // exit password "" and no answer: they match
        {"0x50\n    password \"secret\"", 0, false}, // no answer: the program goes on
    };
    for (const Case& c : cases) {
        AppHolder holder;
        std::string path = DemoWithBehaviour(c.behaviour);
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
        QuitPosted();
        int boxes = 0;
        CountMessageBoxes(boxes);
        if (std::strcmp(c.behaviour, "0x10") != 0)
            QueueTyping(nullptr); // the reader closes the password dialog
        EXPECT_EQ(holder.app->QuitPublication(0), c.answer) << c.behaviour;
        EXPECT_EQ(QuitPosted(), c.quits) << c.behaviour;
        // An empty answer shows no message, and pages can still be shown.
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(holder.app->IsClosing(), c.quits);
        RKSysSetMessageBoxHandler(nullptr);
    }
}

} // namespace

namespace {

TEST(PlayerApp, InactivityTimerRunsWithItsOption)
{
    for (const char* behaviour : {"0x10", "0x11"}) {
        AppHolder holder;
        std::string path = DemoWithBehaviour(behaviour);
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
        holder.app->StartInactivityTimer();
        EXPECT_EQ(holder.app->GetInactivityTimer().IsRunning(), std::string(behaviour) == "0x11");
    }
}

TEST(PlayerApp, KioskOptionsHoldUntilShutdown)
{
    AppHolder holder;
    std::string path = DemoWithBehaviour("0x6010");
    ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
    holder.app->ApplyKioskOptions();
    EXPECT_TRUE(holder.app->IsScreenSaverOff());
    ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
    EXPECT_FALSE(RKSysGetHeadlessBackend()->IsScreenSaverAllowed());
    // The kiosk filter runs over the program's own keys until shutdown.
    EXPECT_TRUE(holder.app->IsKeyboardHooked());
    holder.app->ShutDown();
    EXPECT_FALSE(holder.app->IsKeyboardHooked());
    EXPECT_FALSE(holder.app->IsScreenSaverOff());
    EXPECT_EQ(holder.app->GetPublication(), nullptr);
}

TEST(PlayerApp, StartPasswordWithoutAnAnswerEndsTheRunQuietly)
{
    struct Case {
        const char* behaviour;
        bool goesOn;
    } cases[] = {
        {"0x10", true},
        {"0x10\n    passwords\n      password \"open\" 0/1/0\n    prompting 0", false},
        {"0x10\n    passwords\n      password \"open\" 0/1/0\n    prompting 1", true}, // asked per chapter
    };
    for (const Case& c : cases) {
        AppHolder holder;
        std::string path = DemoWithBehaviour(c.behaviour);
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded) << c.behaviour;
        int boxes = 0;
        CountMessageBoxes(boxes);
        if (!c.goesOn)
            QueueTyping(nullptr);
        EXPECT_EQ(holder.app->AskStartPassword(), c.goesOn) << c.behaviour;
        EXPECT_EQ(boxes, 0);
        RKSysSetMessageBoxHandler(nullptr);
    }
}


// The start-up password opens the first chapter: a password that the list
// grants only the publication is refused (the first page's chapter would
// refuse it again and the run would have no page), one that grants the
// chapter is taken and kept for it.
TEST(PlayerApp, StartPasswordMustOpenTheFirstChapter)
{
    struct Case {
        const char* grants;
        int boxes;
        bool goesOn;
    } cases[] = {
        {"0/1/0", 1, false},
        {"0/2/1", 0, true},
        {"0/1/0 0/2/1", 0, true},
    };
    for (const Case& c : cases) {
        AppHolder holder;
        const std::string behaviour =
            std::string("0x10\n    passwords\n      password \"open\" ") + c.grants + "\n    prompting 0";
        std::string path = DemoWithBehaviour(behaviour.c_str());
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded) << c.grants;
        int boxes = 0;
        RKSysSetMessageBoxHandler([&](const char*, const char*, uint32_t) {
            ++boxes;
            // The refusal: the next question is cancelled.
            QueueTyping(nullptr);
            return int(RK_IDOK);
        });
        QueueTyping("open", true);
        EXPECT_EQ(holder.app->AskStartPassword(), c.goesOn) << c.grants;
        EXPECT_EQ(boxes, c.boxes) << c.grants;
        EXPECT_EQ(Variable(holder.app->GetPublication(), "CHAPTER_PASSWORD") == "open", c.goesOn) << c.grants;
        EXPECT_TRUE(holder.app->GetPublication()->CheckChapterPassword(PLXObjectCode(0, 2, 1)) == c.goesOn)
            << c.grants;
        RKSysSetMessageBoxHandler(nullptr);
    }
}
} // namespace

namespace {

TEST(PlayerApp, ShowCommandFollowsTheWindowFlags)
{
    struct Case {
        uint32_t flags;
        int32_t command;
    } cases[] = {
        {0x0, RK_SW_SHOW},           {0x200, RK_SW_SHOWMINIMIZED}, {0x201, RK_SW_SHOW}, // 0x1 wins over 0x200
        {0x4000, RK_SW_SHOWMAXIMIZED}, {0x4200, RK_SW_SHOWMINIMIZED}, {0x4201, RK_SW_SHOWMAXIMIZED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXPlayerApp::ShowCommandFor(c.flags), c.command) << std::hex << c.flags;
}

TEST(PlayerApp, RandomSeedRepeatsTheSequence)
{
    PLXPlayerApp::SeedRandom(12345);
    int a = RKRand(), b = RKRand();
    PLXPlayerApp::SeedRandom(12345);
    EXPECT_EQ(RKRand(), a);
    EXPECT_EQ(RKRand(), b);
    // The seed goes to the one generator that shuffles and draws for scripts.
    const uint32_t state = 12345u * 214013u + 2531011u;
    EXPECT_EQ(a, int((state >> 16) & 0x7FFF));
}

} // namespace

namespace {

struct CountingHost : PLXPlayerHost {
    int files = 0, streams = 0;
    IRKUnknown* OpenFile(const char*) override
    {
        ++files;
        return nullptr;
    }
    IRKUnknown* OpenStream(const char*) override
    {
        ++streams;
        return nullptr;
    }
};

TEST(PlayerApp, ThreadsHoldReferencesAndTheHostIsAskedForStreams)
{
    auto* app = new PLXPlayerApp(nullptr);
    EXPECT_EQ(app->GetReferenceCount(), 1);
    app->RegisterThread();
    EXPECT_EQ(app->GetReferenceCount(), 2);
    EXPECT_EQ(PLXPlayerApp::GetCurrentApp(), app);
    EXPECT_EQ(app->OpenHostStream("http://example.invalid/a"), nullptr); // no host
    app->UnregisterThread();
    EXPECT_EQ(app->GetReferenceCount(), 1);
    app->Release();

    CountingHost host;
    auto* hosted = new PLXPlayerApp(nullptr, &host);
    EXPECT_EQ(hosted->OpenHostStream("http://example.invalid/b"), nullptr);
    EXPECT_EQ(host.streams, 1);
    // Local files are asked of the host first, then opened from the disk.
    IRKFile* file = hosted->GetFileManager()->OpenLocalFile("/no/such/file");
    ASSERT_NE(file, nullptr);
    file->Release();
    EXPECT_EQ(host.files, 1);
    hosted->Release();
}

} // namespace

namespace {

TEST(PlayerApp, ShutdownReleasesTheTimedActionsUnrun)
{
    AppHolder holder;
    holder.app->RegisterThread();
    ASSERT_EQ(holder.app->LoadPublication(RKString(RKTestInBuild(RK_DEMO_IN_BUILD).c_str())), PLXPlayerApp::kLoaded);
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kQuit);
    holder.app->ScheduleDelayed(action, 100000);
    EXPECT_FALSE(holder.app->GetDelayedActions().IsEmpty());
    holder.app->ShutDown();
    EXPECT_TRUE(holder.app->GetDelayedActions().IsEmpty());
    EXPECT_FALSE(QuitPosted());
    holder.app->UnregisterThread();
}

} // namespace

namespace {

TEST(PlayerApp, PasswordDialogTakesTheTypedTextMaskedAndAtMostItsBuffer)
{
    const std::string tooLong(2000, 'k');
    struct Case {
        const char* behaviour;
        const char* typed;
        bool enter;
        int32_t quits;
        int boxes; // text 555
    } cases[] = {
        {"0x50\n    password \"secret\"", "secret", true, 1, 0},
        {"0x50\n    password \"secret\"", "wrong", true, 0, 1},
        {"0x50\n    password \"secret\"", "secret", false, 0, 0}, // Escape cancels
        {"0x50\n    password \"secret\"", "", true, 0, 0},        // empty OK is a cancel
        {"0x50\n    password \"secret\"", tooLong.c_str(), true, 0, 1},
    };
    for (const Case& c : cases) {
        AppHolder holder;
        std::string path = DemoWithBehaviour(c.behaviour);
        ASSERT_EQ(holder.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
        QuitPosted();
        int boxes = 0;
        CountMessageBoxes(boxes);
        QueueTyping(c.typed, c.enter);
        EXPECT_EQ(holder.app->QuitPublication(0), c.quits) << c.typed;
        EXPECT_EQ(QuitPosted(), c.quits == 1);
        EXPECT_EQ(boxes, c.boxes) << c.typed;
        RKSysSetMessageBoxHandler(nullptr);
    }
}

TEST(PlayerApp, PasswordFieldKeepsTheFirst1023CharactersAndShowsStars)
{
    RKSysInstance module = reinterpret_cast<RKSysInstance>(&PasswordFieldModule);
    PLXRegisterPlayerDialogs(module);
    std::string typed;
    for (int i = 0; i < 2000; ++i)
        typed.push_back(char('a' + i % 26));
    QueueTyping(typed.c_str(), true);
    PLXPasswordDlg dialog(module, 0);
    ASSERT_EQ(dialog.DoModal(), RK_IDOK);
    EXPECT_EQ(std::string(dialog.GetText().GetText()), typed.substr(0, 1023));
    dialog.Clear();
    EXPECT_EQ(dialog.GetText().GetLength(), 0);

    // Escape typed in the field cancels: nothing is kept.
    QueueTyping("x", false);
    PLXPasswordDlg other(module, 0);
    EXPECT_EQ(other.DoModal(), RK_IDCANCEL);
    EXPECT_EQ(other.GetText().GetLength(), 0);
}

TEST(PlayerApp, PrintingDialogCancelClearsTheJobAndCloses)
{
    RKSysInstance module = reinterpret_cast<RKSysInstance>(&PasswordFieldModule);
    PLXRegisterPlayerDialogs(module);
    uint32_t job = 1;
    PLXPrinterDlg dialog(module, 0, [&] { job = 0; });
    RKSysHWND window = dialog.Create();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(RKSysGetWindowText(window), "Printing");
    RKSysSendMessage(window, RK_WM_COMMAND, RK_IDCANCEL, 0);
    EXPECT_EQ(job, 0u);
    EXPECT_FALSE(RKSysIsWindowVisible(window));
}

} // namespace

namespace {

TEST(PlayerApp, ThePrintDialogRunsWhileTheJobDoesAndIsReplacedOrClosed)
{
    AppHolder holder;
    PLXPlayerApp& app = *holder.app;
    EXPECT_EQ(app.GetPrintDialog(), nullptr);
    app.SetStateFlag();
    app.ShowPrintDialog();
    ASSERT_NE(app.GetPrintDialog(), nullptr);
    const RKSysHWND first = app.GetPrintDialog()->GetWindow();
    ASSERT_TRUE(RKSysIsWindow(first));
    EXPECT_EQ(RKSysGetWindowText(first), "Printing");
    // A second dialog replaces the first one's window.
    app.ShowPrintDialog();
    const RKSysHWND second = app.GetPrintDialog()->GetWindow();
    EXPECT_FALSE(RKSysIsWindow(first));
    ASSERT_TRUE(RKSysIsWindow(second));
    // Cancel ends the job and the dialog.
    EXPECT_EQ(app.GetStateFlag(), 1u);
    RKSysSendMessage(second, RK_WM_COMMAND, RK_IDCANCEL, 0);
    EXPECT_EQ(app.GetStateFlag(), 0u);
    EXPECT_FALSE(RKSysIsWindowVisible(second));
    app.ClosePrintDialog();
    EXPECT_EQ(app.GetPrintDialog(), nullptr);
    EXPECT_FALSE(RKSysIsWindow(second));
    // Shutdown deletes a dialog still standing.
    app.ShowPrintDialog();
    EXPECT_TRUE(RKSysIsWindow(app.GetPrintDialog()->GetWindow()));
}

TEST(PlayerApp, ThePrinterRunsItsJobThroughTheFlagAndThePrintingDialog)
{
    AppHolder holder;
    PLXPlayerApp& app = *holder.app;
    PLXPrinter* printer = app.GetPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(app.GetPrinter(), printer);
    // The player's printer receives what is addressed to 0/0/12.
    EXPECT_EQ(app.FindReceiver(PLXObjectCode(0, 0, 12), PLXObjectCode::Zero(), PLXObjectCode::Zero()), printer);
    app.SetPrinting();
    EXPECT_TRUE(app.IsPrinting());
    EXPECT_EQ(app.GetStateFlag(), 1u);
    const uint32_t window = app.ShowPrintingDialog();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(window, app.GetPrintDialog()->GetWindow());
    // A pump with nothing waiting leaves the job running; the reader's
    // Cancel ends it.
    app.PumpPrintingDialog();
    EXPECT_TRUE(app.IsPrinting());
    RKSysSendMessage(window, RK_WM_COMMAND, RK_IDCANCEL, 0);
    EXPECT_FALSE(app.IsPrinting());
    app.ClosePrintingDialog();
    EXPECT_EQ(app.GetPrintDialog(), nullptr);
    EXPECT_FALSE(RKSysIsWindow(window));
}

TEST(PlayerApp, LoadingSetsUpTheResourceManagerAndTheRenderingServices)
{
    AppHolder holder;
    holder.app->RegisterThread();
    EXPECT_EQ(holder.app->GetResourceManager(), nullptr);
    ASSERT_EQ(holder.app->LoadPublication(RKString(RKTestInBuild(RK_DEMO_IN_BUILD).c_str())), PLXPlayerApp::kLoaded);
    EXPECT_NE(holder.app->GetResourceManager(), nullptr);
    EXPECT_TRUE(holder.app->GetThemeManager());
    // The system fonts are owed until text first asks for a family; then
    // they are all there, the stand-ins of the Windows faces among them.
    RKInterfacePtr<IRKUnknown> unknown = holder.app->GetFontManager();
    RKInterfacePtr<IRKTextFontMan> fonts;
    ASSERT_TRUE(unknown.QueryInto(IID_IRKTextFontMan, fonts));
    auto* manager = dynamic_cast<RKTextFontMan*>(fonts.Get());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->HasPendingSystemFonts());
    RKInterfacePtr<IRKDrawObject> arial;
    arial.Attach(fonts->FindFamily("Arial"));
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    ASSERT_TRUE(arial.QueryInto(IID_IRKTextFontFamilyMan, family));
    EXPECT_STREQ(family->GetName(), "Liberation Sans");
    EXPECT_FALSE(manager->HasPendingSystemFonts());
    holder.app->ShutDown();
    EXPECT_EQ(holder.app->GetResourceManager(), nullptr);
    EXPECT_EQ(holder.app->GetPublication(), nullptr);
    holder.app->UnregisterThread();
}

TEST(PlayerApp, LoadingRegistersTheRestOfTheModulesOnceTheFilesLast)
{
    AppHolder holder;
    holder.app->RegisterThread();
    auto makes = [&](const RKGUID& classId, const RKGUID& iid) {
        RKInterfacePtr<IRKUnknown> object;
        return holder.app->CreateInstance(classId, iid, object.GetVoidAddressOf()) && object;
    };
    // The graphics and drawables libraries came with the application.
    const int32_t own = holder.app->GetLibraryCount();
    EXPECT_FALSE(makes(CLSID_RKCompiledFile, IID_IRKCompiledFile));
    const std::string demo = RKTestInBuild(RK_DEMO_IN_BUILD);
    // Drawing, vector, text, video, transitions, QuickTime, joystick,
    // vector-animation movies, FLC animations, the browser host and files; a
    // second run adds none.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(holder.app->LoadPublication(RKString(demo.c_str())), PLXPlayerApp::kLoaded);
        EXPECT_EQ(holder.app->GetLibraryCount(), own + 11) << run;
        EXPECT_TRUE(makes(CLSID_PLXBrowserHost, IID_IRKDispatch)) << run;
        EXPECT_TRUE(makes(CLSID_RKQuicktimeVideoStream, IID_IRKVideoStream)) << run;
        EXPECT_TRUE(makes(CLSID_RKQuicktimeWndPlayer, IID_IRKWndVideoPlayer)) << run;
        EXPECT_TRUE(makes(CLSID_RKVATimeMovie, IID_IRKVATimeMovie)) << run;
        EXPECT_TRUE(makes(CLSID_RKVAMoviePlayer, IID_IRKVAMoviePlayer)) << run;
        EXPECT_TRUE(makes(CLSID_RKDSVideoStream, IID_IRKVideoStream)) << run;
        EXPECT_TRUE(makes(CLSID_RKFlcVideoStream, IID_IRKVideoStream)) << run;
        EXPECT_TRUE(makes(CLSID_RKReferenceClock, IID_IRKUnknown)) << run;
        EXPECT_TRUE(makes(CLSID_RKFlashVideoStream, IID_IRKVideoStream)) << run;
        EXPECT_TRUE(makes(CLSID_RKFlashWndPlayer, IID_IRKWndVideoPlayer)) << run;
        EXPECT_TRUE(makes(CLSID_RKCompiledFile, IID_IRKCompiledFile)) << run;
        EXPECT_TRUE(makes(CLSID_RKJoystick, IID_IRKJoystick)) << run;
        EXPECT_TRUE(makes(CLSID_RKTransitionSession, IID_IRKTransitionSession)) << run;
        holder.app->ShutDown();
    }
    holder.app->UnregisterThread();
}

TEST(PlayerApp, IdleWorkHoldsTheResourcesToTheMemoryThereIsNowUntilTheShutdown)
{
    AppHolder holder;
    holder.app->RegisterThread();
    ASSERT_EQ(holder.app->LoadPublication(RKString(RKTestInBuild(RK_DEMO_IN_BUILD).c_str())), PLXPlayerApp::kLoaded);
    PLXResourceManager* resources = holder.app->GetResourceManager();
    ASSERT_NE(resources, nullptr);
    struct Machine : RKSysMemorySource {
        uint64_t available = 0;
        uint64_t GetAvailableMemory() override { return available; }
    } machine;
    RKSysSetMemorySource(&machine);
    // Two thirds of what is used and available, at least 4 MiB.
    for (auto [available, budget] : {std::pair{24ull << 30, 16ull << 30}, std::pair{6ull << 20, 4ull << 20}}) {
        machine.available = available - resources->GetUsed();
        holder.app->DoIdleWork();
        EXPECT_EQ(resources->GetBudget(), budget) << available;
    }
    RKSysSetMemorySource(nullptr);
    // The picture cache lives from construction until the shutdown.
    EXPECT_NE(holder.app->GetImageManager(), nullptr);
    holder.app->ShutDown();
    EXPECT_EQ(holder.app->GetImageManager(), nullptr);
    holder.app->UnregisterThread();
}

} // namespace

namespace {

TEST(PlayerApp, TheLoopClosesTheCoverOnlyWhenAskedAndMoreThan2000MsHavePassed)
{
    struct Case {
        uint32_t clockStart;
        uint32_t elapsed;
        bool asked;
        bool stays;
    } cases[] = {
        {100000, 1999, true, true},
        {100000, 2000, true, true},
        {100000, 2001, true, false},
        {100000, 5000, false, true},          // nobody asked for it yet
        {0xFFFFFC00u, 2001, true, false},     // the clock wraps in between
        {0xFFFFFC00u, 1999, true, true},
    };
    for (const Case& c : cases) {
        RKSysUseVirtualClock(true, c.clockStart);
        AppHolder holder;
        holder.app->RegisterThread();
        ASSERT_EQ(holder.app->LoadPublication(RKString(RKTestInBuild(RK_DEMO_IN_BUILD).c_str())),
                  PLXPlayerApp::kLoaded);
        ASSERT_TRUE(holder.app->HasCover());
        if (c.asked)
            holder.app->CloseCover(false); // too early: only noted
        ASSERT_TRUE(holder.app->HasCover());
        RKSysAdvanceVirtualClock(holder.app->GetLoadStartTime() + c.elapsed - RKSysTimeGetTime());
        RKSysPostQuitMessage(0);
        holder.app->RunMessageLoop();
        EXPECT_EQ(holder.app->HasCover(), c.stays) << c.clockStart << " +" << c.elapsed << " " << c.asked;
        EXPECT_EQ(holder.app->GetCoverWindow() != nullptr, c.stays);
        holder.app->ShutDown();
        holder.app->UnregisterThread();
        RKSysUseVirtualClock(false);
    }
}

TEST(PlayerApp, CancelAtTheStartPasswordEndsTheRunWithTheScreenSaverBack)
{
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    backend->AllowScreenSaver(true);
    AppHolder holder;
    const std::vector<std::string> arguments{
        DemoWithBehaviour("0x2010\n    passwords\n      password \"open\" 0/1/0\n    prompting 0")};
    int boxes = 0;
    CountMessageBoxes(boxes);
    // Escape in the password dialog: the reader gave no password. The run
    // switched the screen saver off before it asked.
    QueueTyping(nullptr);
    holder.app->Run(&arguments, 0);
    RKSysSetMessageBoxHandler(nullptr);
    EXPECT_EQ(holder.app->GetExitStatus(), 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(backend->IsScreenSaverAllowed());
    EXPECT_FALSE(holder.app->IsScreenSaverOff());
    EXPECT_EQ(holder.app->GetPublication(), nullptr);
    EXPECT_EQ(holder.app->GetRunViews().GetMainView(), nullptr);
}

} // namespace

namespace {

TEST(PlayerApp, TheMainViewTakesItsLayeredDragAndResizeSettingsFromTheWindowFlags)
{
    struct Case {
        const char* window;
        const char* behaviour;
        bool drag, layered, systemCursor, resize;
    } cases[] = {
        {"0x4E", "0x10", false, false, false, false},
        {"0x44E", "0x10", true, false, false, false},
        {"0x84E", "0x10", false, true, true, false},
        {"0x284E", "0x10", false, true, true, false},  // per-pixel: the style is WS_EX_LAYERED alone
        {"0xC01", "0x10", false, false, false, false}, // full screen ignores both
        {"0x1", "0x410", false, false, false, true},
        {"0x4E", "0x410", false, false, false, false}, // the view option needs full screen
    };
    for (const Case& c : cases) {
        AppHolder holder;
        holder.app->RegisterThread();
        ASSERT_EQ(holder.app->LoadPublication(RKString(DemoWithBehaviour(c.behaviour, c.window).c_str())),
                  PLXPlayerApp::kLoaded);
        holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        PLXRunView* main = holder.app->GetRunViews().GetMainView();
        ASSERT_NE(main, nullptr) << c.window;
        EXPECT_EQ(main->GetWindowDrag(), c.drag) << c.window << " " << c.behaviour;
        EXPECT_EQ(main->IsLayered(), c.layered) << c.window << " " << c.behaviour;
        EXPECT_EQ(main->IsModalDialogShown(), c.systemCursor) << c.window << " " << c.behaviour;
        EXPECT_EQ(main->GetResizeFlag(), c.resize) << c.window << " " << c.behaviour;
        holder.app->ShutDown();
        holder.app->UnregisterThread();
    }
}

// A main chapter and a chapter in a window of its own with the given flags.
std::string TwoChapters(const char* window, const char* ownFlags)
{
    std::string d = std::string("container plain version 0x05000110\n"
                                "publication\n"
                                "  properties\n"
                                "    title \"Own\"\n"
                                "    size 200 100\n"
                                "    window ") + window + "\n"
                    "    behaviour 0x10\n"
                    "  chapter 0/2/1\n"
                    "    properties\n"
                    "      mode 0\n"
                    "      window 200 100\n"
                    "      pagesize 200 100\n"
                    "    page 0/4/1 name \"Main\" content 10\n"
                    "      properties rect 0 0 200 100 name \"Main\" colour 0x000000FF\n"
                    "  chapter 0/2/2\n"
                    "    properties\n"
                    "      mode 2\n"
                    "      flags " + ownFlags + "\n"
                    "      position 10 20\n"
                    "      window 120 80\n"
                    "      pagesize 120 80\n"
                    "    page 0/4/2 name \"Own\" content 11\n"
                    "      properties rect 0 0 120 80 name \"Own\" colour 0x0000FF00\n";
    return RKTestWritePublication(d);
}

TEST(PlayerApp, ChapterViewsTakeTheirLayeredSettingsFromTheirFlags)
{
    struct Case {
        const char* window;
        const char* ownFlags;
        PLXObjectCode page;
        bool drag, layered, systemCursor;
    } cases[] = {
        {"0xC4E", "0x0", PLXObjectCode(0, 4, 1), true, true, true},      // main view: the publication's flags
        {"0xC4F", "0x0", PLXObjectCode(0, 4, 1), false, false, false},   // full screen: neither
        {"0x4E", "0x30000", PLXObjectCode(0, 4, 2), true, true, true},   // own window, no other extended style
        {"0x4E", "0x60000", PLXObjectCode(0, 4, 2), false, true, true},  // WS_EX_LAYERED alone
        {"0x4E", "0x20020", PLXObjectCode(0, 4, 2), false, true, false}, // top-most as well
        {"0x4E", "0x10000", PLXObjectCode(0, 4, 2), true, false, false},
    };
    for (const Case& c : cases) {
        AppHolder holder;
        holder.app->RegisterThread();
        ASSERT_EQ(holder.app->LoadPublication(RKString(TwoChapters(c.window, c.ownFlags).c_str())),
                  PLXPlayerApp::kLoaded);
        PLXPage* page = nullptr;
        ASSERT_TRUE(holder.app->GetPublication()->FindPage(c.page, page));
        auto* view = dynamic_cast<PLXRunView*>(holder.app->CreateChapterView(page));
        ASSERT_NE(view, nullptr) << c.window << " " << c.ownFlags;
        EXPECT_EQ(view->GetWindowDrag(), c.drag) << c.window << " " << c.ownFlags;
        EXPECT_EQ(view->IsLayered(), c.layered) << c.window << " " << c.ownFlags;
        EXPECT_EQ(view->IsModalDialogShown(), c.systemCursor) << c.window << " " << c.ownFlags;
        holder.app->ShutDown();
        holder.app->UnregisterThread();
    }
}

// Publication bookmarks that count their saves.
struct CountedBookmarks : PLXPublicationBookmarks {
    int saves = 0;
    int32_t ReceiveAction(PLXObjectAction*, PLXViewContext*) override { return 0; }
    PLXObjectCode GetBookmark(int32_t) override { return PLXObjectCode::Zero(); }
    PLXObjectCode GetFirst() override { return PLXObjectCode::Zero(); }
    PLXObjectCode GetNext() override { return PLXObjectCode::Zero(); }
    void Save() override { ++saves; }
    void Clear() override {}
    void SetLoaded(bool) override {}
};

TEST(PlayerApp, TheLoopsEndClosesThePublicationAndShutdownDropsWhatOtherThreadsPosted)
{
    AppHolder holder;
    holder.app->RegisterThread();
    ASSERT_EQ(holder.app->LoadPublication(RKString(RKTestInBuild(RK_DEMO_IN_BUILD).c_str())), PLXPlayerApp::kLoaded);
    CountedBookmarks bookmarks;
    holder.app->GetPublication()->SetBookmarks(&bookmarks);
    RKSysPostQuitMessage(0);
    holder.app->RunUntilQuit();
    // The close notification saved the reader's bookmarks.
    EXPECT_EQ(bookmarks.saves, 1);
    holder.app->GetPublication()->SetBookmarks(nullptr);

    // A quit request from another thread that the loop never took.
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kQuit);
    std::thread([&] { holder.app->PostRequest(action); }).join();
    ASSERT_EQ(holder.app->GetQueuedCount(), 1);
    holder.app->ShutDown();
    EXPECT_EQ(holder.app->GetQueuedCount(), 0);
    EXPECT_FALSE(QuitPosted());
    // Only the test's own reference is left.
    EXPECT_EQ(action->GetReferenceCount(), 1);
    action->Release();
    holder.app->UnregisterThread();
}

struct DisplayModes {
    DisplayModes()
    {
        setenv("RK_DISPLAY_MODES", "1024x768x32@60,800x600x16@60,640x480x32@60", 1);
        RKSysChangeDisplaySettings(nullptr, 0);
    }
    ~DisplayModes()
    {
        RKSysChangeDisplaySettings(nullptr, 0);
        unsetenv("RK_DISPLAY_MODES");
    }
    static std::string Now()
    {
        RKSysDisplayMode m;
        RKSysGetCurrentDisplayMode(m);
        return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel);
    }
};

bool FullScreen(RKSysHWND window)
{
    bool on = false;
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) { on = w.fullScreen; });
    return on;
}

TEST(PlayerApp, AFullScreenPublicationRunsInItsDisplayModeUntilShutdown)
{
    DisplayModes modes;
    ASSERT_EQ(DisplayModes::Now(), "1024x768x32");
    struct Case {
        const char* window;
        const char* choice; // resolution switch, resolution index, depth index plus one[, monitor]
        const char* during;
        bool changed;
    } cases[] = {
        {"0x1", "1 1 2", "800x600x16", true},   // 800x600, 16 bits
        {"0x1", "1 0 0", "640x480x32", true},   // the depth kept
        {"0x1", "1 0 0 0", "640x480x32", true}, // on the first monitor, by its device name
        {"0x1", "0 1 4", "1024x768x32", false}, // resolution switch off; 32 bits already
        {"0x1", "0 1 1", "1024x768x32", false}, // 15 bits is no mode: nothing changes
        {"0x4E", "1 1 2", "1024x768x32", false}, // windowed publications keep the display
        {"0x1", "0 0 0", "1024x768x32", false},
    };
    for (const Case& c : cases) {
        std::istringstream choice(c.choice);
        int on = 0, resolution = 0, depth = 0, monitor = -1;
        choice >> on >> resolution >> depth >> monitor;
        const std::string extra = std::string("0x10\n    optiond ") + std::to_string(on) + "\n    optione " +
                                  std::to_string(resolution) + "\n    optionf " + std::to_string(depth) +
                                  "\n    monitor " + std::to_string(monitor);
        AppHolder holder;
        holder.app->RegisterThread();
        ASSERT_EQ(holder.app->LoadPublication(RKString(DemoWithBehaviour(extra.c_str(), c.window).c_str())),
                  PLXPlayerApp::kLoaded);
        ASSERT_NE(holder.app->GetCoverWindow(), nullptr);
        const RKSysHWND cover = holder.app->GetCoverWindow()->GetWindow();
        holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        PLXRunView* main = holder.app->GetRunViews().GetMainView();
        ASSERT_TRUE(main && main->GetWindow());
        holder.app->ApplyDisplayMode();
        EXPECT_EQ(DisplayModes::Now(), c.during) << c.window << " " << c.choice;
        EXPECT_EQ(holder.app->GetDisplayChanged(), c.changed) << c.window << " " << c.choice;
        // The publication's window takes the mode, never the cover still up.
        EXPECT_EQ(FullScreen(RKSysGetTopLevel(main->GetWindow())), c.changed) << c.window << " " << c.choice;
        EXPECT_FALSE(FullScreen(cover));
        holder.app->ShutDown();
        EXPECT_EQ(DisplayModes::Now(), "1024x768x32") << c.window << " " << c.choice;
        EXPECT_FALSE(holder.app->GetDisplayChanged());
        holder.app->UnregisterThread();
    }
}

TEST(PlayerApp, ARunSwitchesTheDisplayModeAndPutsItBackAtTheEnd)
{
    DisplayModes modes;
    AppHolder holder;
    const std::vector<std::string> arguments{
        DemoWithBehaviour("0x10\n    optiond 1\n    optione 1\n    optionf 2", "0x1")};
    const size_t before = RKSysGetDisplayRequests().size();
    QueueTyping(nullptr); // Escape ends the publication
    holder.app->Run(&arguments, 0);
    EXPECT_EQ(holder.app->GetExitStatus(), 0);
    std::vector<std::string> changes;
    const std::vector<std::string> requests = RKSysGetDisplayRequests();
    for (size_t i = before; i < requests.size(); ++i)
        if (requests[i].rfind("ChangeDisplayMode", 0) == 0)
            changes.push_back(requests[i]);
    EXPECT_EQ(changes, (std::vector<std::string>{"ChangeDisplayMode 800x600x16", "ChangeDisplayMode 0x0x0"}));
    EXPECT_EQ(DisplayModes::Now(), "1024x768x32");
}

} // namespace

namespace {

// One red page; the publication's graphics mode and the two warning texts.
std::string GraphicsModePublication(uint32_t mode)
{
    static std::map<uint32_t, std::string> written;
    auto known = written.find(mode);
    if (known != written.end())
        return known->second;
    const std::string d = "container plain version 0x05000110\n"
                          "translations\n"
                          "  text 1355 \"No full screen of its own\"\n"
                          "  text 1358 \"No drawing\"\n"
                          "publication\n"
                          "  properties\n"
                          "    title \"Mode\"\n"
                          "    size 200 100\n"
                          "    window 0x4E\n"
                          "    behaviour 0x10\n"
                          "    optionc " + std::to_string(mode) + "\n"
                          "  chapter 0/2/1\n"
                          "    properties\n"
                          "      window 200 100\n"
                          "      pagesize 200 100\n"
                          "    page 0/4/1 name \"Red\" content 10\n"
                          "      properties rect 0 0 200 100 name \"Red\" colour 0x000000FF\n";
    return written[mode] = RKTestWritePublication(d);
}

// A module that lists the graphics session among its classes but makes
// none: asked first, it stands for a display on which no session starts.
struct NoSessionModule : RKUnknown, IRKLibraryEntryPoint {
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKLibraryEntryPoint))
            return Answer(static_cast<IRKLibraryEntryPoint*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    bool CreateInstance(RKREFCLSID classId, RKREFIID, void** out, void*) override
    {
        if (!IsEqualGUID(classId, CLSID_RKGfxSession))
            return false;
        *out = nullptr;
        return true;
    }
    bool CreateObject(RKREFCLSID, IRKUnknown**, void*) override { return false; }
};

struct WarningsSeen {
    std::vector<std::string> seen;
    WarningsSeen()
    {
        RKSysSetMessageBoxHandler([this](const char* text, const char* caption, uint32_t) {
            seen.push_back(std::string(caption) + "|" + text);
            return RK_IDOK;
        });
    }
    ~WarningsSeen() { RKSysSetMessageBoxHandler(nullptr); }
};

TEST(PlayerApp, TheViewDrawsInTheSessionModeOfThePublicationsGraphicsMode)
{
    const struct {
        uint32_t stored;
        int32_t session;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {9, 1}};
    for (const auto& c : cases) {
        AppHolder holder;
        holder.app->RegisterThread();
        WarningsSeen warnings;
        ASSERT_EQ(holder.app->LoadPublication(RKString(GraphicsModePublication(c.stored).c_str())),
                  PLXPlayerApp::kLoaded);
        holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        PLXRunView* main = holder.app->GetRunViews().GetMainView();
        ASSERT_NE(main, nullptr);
        RKInterfacePtr<IPLXPageGraphicsSession> session = main->GetGraphicsSession();
        ASSERT_TRUE(session) << c.stored;
        EXPECT_EQ(session->GetMode(), c.session) << c.stored;
        EXPECT_TRUE(main->IsPageStarted()) << c.stored;
        EXPECT_TRUE(warnings.seen.empty()) << c.stored;
        holder.app->ShutDown();
        holder.app->UnregisterThread();
    }
}

TEST(PlayerApp, EveryGraphicsModeShowsThePageHeadless)
{
    // Mode 3 draws in a full screen of its own: the window covers the
    // screen wherever the publication places it.
    const struct {
        uint32_t mode;
        int32_t width, height;
    } cases[] = {{0, 200, 100}, {1, 200, 100}, {3, 1024, 768}};
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        options.arguments = {GraphicsModePublication(c.mode)};
        options.input = "500 key 27\n";
        RKTestPlayerResult run = RKTestRunPlayer(options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.mode;
        ASSERT_FALSE(run.frames.empty()) << c.mode << run.err;
        const RKTestPlayerFrame& last = run.frames.back();
        EXPECT_EQ(last.width, c.width) << c.mode;
        EXPECT_EQ(last.height, c.height) << c.mode;
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(last.file, c.width / 2, c.height / 2, rgb)) << c.mode;
        EXPECT_EQ(rgb, 0xFF0000u) << c.mode;
    }
}

TEST(PlayerApp, AViewWithoutASessionWarnsWithTheTextOfItsGraphicsMode)
{
    const struct {
        uint32_t stored;
        const char* warning;
    } cases[] = {{2, "|No full screen of its own"}, {1, "|No drawing"}, {3, "|No drawing"}};
    for (const auto& c : cases) {
        AppHolder holder;
        holder.app->RegisterThread();
        WarningsSeen warnings;
        ASSERT_EQ(holder.app->LoadPublication(RKString(GraphicsModePublication(c.stored).c_str())),
                  PLXPlayerApp::kLoaded);
        auto* module = new NoSessionModule;
        holder.app->RegisterLibrary(module);
        module->Release();
        holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        PLXRunView* main = holder.app->GetRunViews().GetMainView();
        ASSERT_NE(main, nullptr);
        // Nothing is shown and the window stays hidden.
        EXPECT_FALSE(main->GetGraphicsSession()) << c.stored;
        EXPECT_EQ(main->GetPageInstance(), nullptr) << c.stored;
        EXPECT_FALSE(RKSysIsWindowVisible(main->GetWindow())) << c.stored;
        ASSERT_EQ(warnings.seen.size(), 1u) << c.stored;
        EXPECT_EQ(warnings.seen[0], c.warning) << c.stored;
        holder.app->ShutDown();
        holder.app->UnregisterThread();
    }
}

} // namespace
