#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Player/IPLXLaunchAction.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXServicesPlayer.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysDisplayMode.h"
#include "platform/RKSysShell.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace LinksTest {

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A launch action as the action layer hands it over.
class Launch : public PLXObjectAction, public IPLXLaunchAction {
public:
    Launch() : PLXObjectAction(PLXObjectCode(3, 1, 0)) {}
    const RKString& GetLinkText() const override { return link; }
    const RKString& GetFolderText() const override { return folder; }
    const RKString& GetParameterText() const override { return parameters; }
    bool GetQuitAfterLaunch() const override { return quit; }
    bool IsEmbeddedProgram() const override { return embedded; }
    const PLXResourceIdentifier& GetProgramResource() const override { return program; }
    const std::vector<EmbeddedFile>& GetEmbeddedFiles() const override { return files; }
    const RKString& GetFrameTarget() const override { return frame; }
    void SetLinkText(const RKString& text) override { link = text; }
    void SetFrameTarget(const RKString& text) override { frame = text; }
    RKString link, folder, parameters, frame;
    bool quit = false, embedded = false;
    PLXResourceIdentifier program;
    std::vector<EmbeddedFile> files;
};

// The launch class as the action layer registers it; the ones made are kept
// (not owned), and none is made while refuse is set.
struct MadeLaunches {
    static inline std::vector<Launch*> made;
    static inline bool refuse = false;
};
const PLXClassRegistration regLaunch(3, 21, [](uint32_t, uint32_t) -> PLXCodedObject* {
    if (MadeLaunches::refuse)
        return nullptr;
    auto* l = new Launch;
    MadeLaunches::made.push_back(l);
    return l;
});

// xdg-open replaced on PATH by a recorder; an argument "fail" makes it fail.
class Opener : public RKTestFakeProgram {
public:
    Opener() : RKTestFakeProgram("xdg-open", true, "case \"$1\" in fail|*/fail.txt) exit 3;; esac\nexit 0\n") {}
    std::vector<std::string> Calls() const { return Lines(); }
};

// Answers the layer's message boxes while it lives and keeps what they asked.
class Asker {
public:
    explicit Asker(int answer)
    {
        RKSysSetMessageBoxHandler([this, answer](const char* text, const char* caption, uint32_t flags) {
            questions.push_back(std::string(caption) + "|" + text);
            lastFlags = flags;
            return answer;
        });
    }
    ~Asker() { RKSysSetMessageBoxHandler(nullptr); }
    std::vector<std::string> questions;
    uint32_t lastFlags = 0;
};

} // namespace LinksTest

using namespace LinksTest;

TEST(Links, TargetsBecomeOpenerParameters)
{
    struct Case {
        const char* target;
        const char* parameter; // "@" stands for the publication folder
        bool mail;
    } cases[] = {
        {"someone@example.com", "mailto:someone@example.com", true},
        {"mailto:someone@example.com", "mailto:someone@example.com", true},
        {"https://example.com/a", "https://example.com/a", false},
        {"http://example.com/a", "http://example.com/a", false},
        {"ftp://example.com/f", "ftp://example.com/f", false},
        {"www.example.com", "www.example.com", false},
        {"C:\\Docs\\a.pdf", "C:\\Docs\\a.pdf", false},
        {"docs\\manual.pdf", "@docs\\manual.pdf", false},
        {"..\\up.pdf", "@..\\up.pdf", false},
        {"https://example.com/../x", "@https://example.com/../x", false},
        {"a@b\\c.txt", "@a@b\\c.txt", false},
    };
    for (const Case& c : cases) {
        bool mail = false;
        RKString p = PLXPlayerLinks::MakeLinkParameter(c.target, "/pubs/", mail);
        std::string expected = c.parameter;
        if (expected[0] == '@')
            expected = "/pubs/" + expected.substr(1);
        EXPECT_EQ(std::string(p.GetText()), expected) << c.target;
        EXPECT_EQ(mail, c.mail) << c.target;
    }
}

// Questions to the reader, answered as the test sets; removed at the end.
struct ReaderAnswers {
    explicit ReaderAnswers(int answer) : answer(answer)
    {
        RKSysSetMessageBoxHandler([this](const char* text, const char*, uint32_t) {
            questions.push_back(text);
            return this->answer;
        });
    }
    ~ReaderAnswers() { RKSysSetMessageBoxHandler(nullptr); }
    int answer;
    std::vector<std::string> questions;
};

TEST(Links, OpenLinkHandsTheTargetAsOneArgument)
{
    Opener opener;
    ReaderAnswers reader(RK_IDYES);
    PLXServicesPlayer player;
    player.files.SetPublicationFolder((opener.dir.Path() + "/").c_str());
    Launch web;
    web.link = "https://example.com/a b;$(touch x)|y";
    EXPECT_TRUE(player.OpenLink(&web));
    Launch mail;
    mail.link = "someone@example.com";
    EXPECT_TRUE(player.OpenLink(&mail));
    Launch doc;
    doc.link = "docs\\Manual.pdf";
    opener.dir.Write("docs/Manual.pdf", "%PDF");
    EXPECT_TRUE(player.OpenLink(&doc));
    EXPECT_EQ(opener.Calls(), (std::vector<std::string>{"1", "https://example.com/a b;$(touch x)|y", "1",
                                                         "mailto:someone@example.com", "1",
                                                         opener.dir.Path() + "/docs/Manual.pdf"}));
    // The local file alone was asked about, naming it.
    ASSERT_EQ(reader.questions.size(), 1u);
    EXPECT_NE(reader.questions[0].find("docs\\Manual.pdf"), std::string::npos) << reader.questions[0];
    // Refused, it does not reach the opener.
    reader.answer = RK_IDNO;
    EXPECT_FALSE(player.OpenLink(&doc));
    EXPECT_EQ(opener.Calls().size(), 6u);
    Launch failing;
    failing.link = "fail";
    EXPECT_FALSE(RKSysShellOpen("fail"));
    Launch empty;
    EXPECT_FALSE(player.OpenLink(&empty));
    EXPECT_FALSE(player.OpenLink(nullptr));
}

TEST(Links, OnlyWebMailAndFileLinksReachTheOpener)
{
    Opener opener;
    ReaderAnswers reader(RK_IDYES);
    PLXServicesPlayer player;
    player.files.SetPublicationFolder((opener.dir.Path() + "/").c_str());
    const struct {
        const char* link;
        bool opened;
    } cases[] = {
        {"http://a.example/x", true}, {"HTTPS://a.example/x", true}, {"ftp://ftp.example.org/f", true},
        {"mailto:a@b.org", true},     {"file:///tmp/a.txt", true},    {"javascript:alert(1)", false},
        {"smb://host/share", false},  {"vbscript:x", false},          {"data:text/html,x", false},
        {"httpx://a.example", false}, {"https-x://a.example", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Launch l;
        l.link = c.link;
        EXPECT_EQ(player.OpenLink(&l), c.opened) << c.link;
        EXPECT_EQ(RKSysIsOpenableLink(c.link), c.opened) << c.link;
        if (c.opened) {
            expected.push_back("1");
            // A file link is resolved to its path on the way.
            expected.push_back(std::string(c.link).rfind("file://", 0) == 0 ? c.link + 7 : c.link);
        }
    }
    EXPECT_EQ(opener.Calls(), expected);
    // Only the file link was asked about first.
    EXPECT_EQ(reader.questions.size(), 1u);
}

TEST(Links, CommandLineSplitting)
{
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"b c\" d", {"b c", "d"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"\"x\"\"y\" z", {"x\"y", "z"}},
        {"ab\"c d\"e", {"abc de"}},
        {"; rm -rf / &", {";", "rm", "-rf", "/", "&"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKSysSplitCommandLine(c.line), c.args) << c.line;
    for (const char* p : {"setup.EXE", "x.com", "run.Bat", "saver.scr"})
        EXPECT_TRUE(RKSysIsWindowsProgram(p)) << p;
    for (const char* p : {"tool", "tool.sh", "a.exe.txt", "dir.exe/tool"})
        EXPECT_FALSE(RKSysIsWindowsProgram(p)) << p;
}

TEST(Links, ProgramsRunInTheirOwnFolderWithSplitParameters)
{
    RKTestTempDir dir;
    const std::string log = dir / "run.log";
    const std::string tool = dir.Write("bin/tool", "#!/bin/sh\npwd > '" + log + "'\nprintf '%s\\n' \"$@\" >> '" + log +
                                                        "'\n[ -f data.txt ] && cat data.txt >> '" + log + "'\nexit 0\n");
    chmod(tool.c_str(), 0700);
    dir.Write("pub/readme.txt", "x");
    PLXServicesPlayer player;
    player.recordPosts = true;
    player.files.SetPublicationFolder((dir.Path() + "/pub/").c_str());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    auto waitForLog = [&](size_t lines) {
        for (int i = 0; i < 300; ++i) {
            std::string t = ReadLog(log);
            if (size_t(std::count(t.begin(), t.end(), '\n')) >= lines)
                return t;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadLog(log);
    };
    Launch run;
    run.folder = (dir.Path() + "/bin/").c_str();
    run.link = "tool";
    run.parameters = "one \"two three\" four\\\"five";
    run.quit = true;
    {
        // Refused in the box: nothing starts and nothing quits.
        Asker no(RK_IDNO);
        EXPECT_FALSE(player.RunProgram(&run));
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_TRUE(player.posted.empty());
        EXPECT_EQ(ReadLog(log), "");
    }
    Asker yes(RK_IDYES);
    ASSERT_TRUE(player.RunProgram(&run));
    EXPECT_EQ(yes.questions, std::vector<std::string>{"Start a program|This publication wants to start\n\n" + dir.Path() +
                                                      "/bin/tool\n\nwith the parameters\n\none \"two three\" four\\\"five"
                                                      "\n\nStart it?"});
    EXPECT_EQ(yes.lastFlags, uint32_t(RK_MB_YESNO | RK_MB_ICONQUESTION | 0x100));
    EXPECT_EQ(waitForLog(4), dir.Path() + "/pub\none\ntwo three\nfour\"five\n");
    EXPECT_EQ(player.posted, std::vector<int32_t>{103});
    EXPECT_TRUE(player.GetProgramPath().IsEmpty());
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(cwd, after); // the player's own folder is untouched

    // Programs of the original system and missing files fail and never quit.
    player.posted.clear();
    for (const char* name : {"setup.exe", "missing", "setup.bat"}) {
        Launch bad = run;
        bad.folder = (dir.Path() + "/pub/").c_str();
        bad.link = name;
        EXPECT_FALSE(player.RunProgram(&bad)) << name;
    }
    Launch none;
    EXPECT_FALSE(player.RunProgram(&none));
    EXPECT_TRUE(player.posted.empty());
}

TEST(Links, EmbeddedProgramsRunFromAFolderOfTheirOwn)
{
    RKTestTempDir dir;
    const std::string log = dir / "embedded.log";
    const std::string pub = RKTestWritePublication(
        dir,
        "container plain version 0x5000100\n"
        "resource 50 chars \"#!/bin/sh\\npwd > '" + log + "'\\ncat data.txt >> '" + log + "'\\n\"\n"
        "resource 51 chars \"payload\\n\"\n");
    ASSERT_FALSE(pub.empty());
    PLXServicesPlayer player;
    PLXResourceIdentifier id;
    id.SetFileName(pub.c_str(), -1);
    PLXCompiledFilePool pool(id, &player.files);
    player.pool = &pool;
    Launch run;
    run.embedded = true;
    run.link = "..\\..\\tool.sh"; // only its last part names the program
    run.program.SetResource(50, 0);
    IPLXLaunchAction::EmbeddedFile data;
    data.name = "data.txt";
    data.resource.SetResource(51, 0);
    run.files.push_back(data);
    Asker yes(RK_IDYES);
    ASSERT_TRUE(player.RunProgram(&run));
    std::string text;
    for (int i = 0; i < 300 && std::count(text.begin(), text.end(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = ReadLog(log);
    }
    const std::string folder = text.substr(0, text.find('\n'));
    const std::string launches = std::string(player.files.GetPrivateFolder()) + "/launch";
    EXPECT_EQ(folder.compare(0, launches.size(), launches), 0) << folder;
    EXPECT_EQ(folder.size(), launches.size() + 6);
    EXPECT_EQ(text, folder + "\npayload\n");
    ASSERT_EQ(yes.questions.size(), 1u);
    EXPECT_NE(yes.questions[0].find(folder + "/tool.sh\n\nwithout parameters."), std::string::npos) << yes.questions[0];

    // Companion names that could leave the folder refuse the launch before it is asked.
    for (const char* name : {"../data.txt", "sub/data.txt", "sub\\data.txt", "/tmp/data.txt", "C:data.txt", "..", "",
                             "tool.sh"}) {
        Launch bad = run;
        bad.files[0].name = name;
        EXPECT_FALSE(player.RunProgram(&bad)) << name;
    }
    Launch unnamed = run;
    unnamed.link = "..";
    EXPECT_FALSE(player.RunProgram(&unnamed));
    EXPECT_EQ(yes.questions.size(), 1u);
    player.pool = nullptr;
}

TEST(Links, DisplayModeFallsBackFromFrequencyToDepth)
{
    setenv("RK_DISPLAY_MODES", "1024x768x32@60,800x600x16@75,640x480x32@60", 1);
    RKSysChangeDisplaySettings(nullptr, 0);
    PLXServicesPlayer player;
    PLXScriptGlobalObject page;
    for (const char* v : {"SYSTEM_COLOUR_DEPTH", "SYSTEM_SCREEN_RES_X", "SYSTEM_SCREEN_RES_Y"})
        page.DefineVariable(v, RKScriptValue(0));
    auto var = [&](const char* name) {
        RKScriptValue v;
        page.GetVariable(name, v);
        return v.ToInteger();
    };
    RKSysDisplayMode now;
    ASSERT_EQ(RKSysGetDisplayModes().size(), 3u);
    ASSERT_TRUE(RKSysGetCurrentDisplayMode(now));
    ASSERT_EQ(now.width, 1024) << now.height << " " << now.bitsPerPixel << " " << now.frequency;
    ASSERT_EQ(now.frequency, 60);
    // 800x600x16 at the current 60 Hz is refused; without the frequency it is there.
    EXPECT_TRUE(PLXPlayerLinks::ChangeDisplayMode(player, 1, 1, &page, nullptr));
    ASSERT_TRUE(RKSysGetCurrentDisplayMode(now));
    EXPECT_EQ(now.width, 800);
    EXPECT_EQ(now.bitsPerPixel, 16);
    EXPECT_EQ(var("SYSTEM_SCREEN_RES_X"), 800);
    EXPECT_EQ(var("SYSTEM_SCREEN_RES_Y"), 600);
    EXPECT_EQ(var("SYSTEM_COLOUR_DEPTH"), 16);
    EXPECT_TRUE(player.GetDisplayChanged());
    // The same again changes nothing.
    EXPECT_FALSE(PLXPlayerLinks::ChangeDisplayMode(player, 1, 1, &page, nullptr));
    // 640x480 in 15 bits: only without the depth; the depth is then not set.
    page.SetVariable("SYSTEM_COLOUR_DEPTH", RKScriptValue(0));
    EXPECT_TRUE(PLXPlayerLinks::ChangeDisplayMode(player, 0, 0, &page, nullptr));
    ASSERT_TRUE(RKSysGetCurrentDisplayMode(now));
    EXPECT_EQ(now.width, 640);
    EXPECT_EQ(now.bitsPerPixel, 32);
    EXPECT_EQ(var("SYSTEM_COLOUR_DEPTH"), 0);
    EXPECT_EQ(var("SYSTEM_SCREEN_RES_X"), 640);
    // A depth change alone sets only the depth; indices are clamped.
    page.SetVariable("SYSTEM_SCREEN_RES_X", RKScriptValue(0));
    EXPECT_TRUE(PLXPlayerLinks::ChangeDisplayMode(player, -1, 1, &page, nullptr));
    EXPECT_EQ(var("SYSTEM_COLOUR_DEPTH"), 16);
    EXPECT_EQ(var("SYSTEM_SCREEN_RES_X"), 0);
    EXPECT_FALSE(PLXPlayerLinks::ChangeDisplayMode(player, 9, 9, &page, nullptr)); // 1600x1200 in no form
    ASSERT_TRUE(RKSysGetCurrentDisplayMode(now));
    EXPECT_EQ(now.bitsPerPixel, 16);
    // Both -1: back to the start mode, answered false.
    EXPECT_FALSE(PLXPlayerLinks::ChangeDisplayMode(player, -1, -1, &page, nullptr));
    ASSERT_TRUE(RKSysGetCurrentDisplayMode(now));
    EXPECT_EQ(now.width, 1024);
    page.ClearProperties();
    unsetenv("RK_DISPLAY_MODES");
}

TEST(Links, HidingTheCursorTwiceHidesItOnce)
{
    PLXServicesPlayer player;
    PLXObjectAction hide(PLXObjectCode(3, 1, 0)), show(PLXObjectCode(3, 1, 0));
    hide.SetActionCode(112);
    show.SetActionCode(111);
    EXPECT_TRUE(player.GetCursorFlag());
    EXPECT_FALSE(player.SetCursorVisible(&hide));
    EXPECT_FALSE(player.GetCursorFlag());
    const int32_t count = RKSysShowCursor(true);
    RKSysShowCursor(false);
    EXPECT_FALSE(player.SetCursorVisible(&hide)); // no second call
    EXPECT_EQ(RKSysShowCursor(true), count);
    RKSysShowCursor(false);
    EXPECT_TRUE(player.SetCursorVisible(&show));
    EXPECT_EQ(RKSysShowCursor(true), count + 1);
    RKSysShowCursor(false);
}

namespace LinksTest {

// A run view that counts how often it applies its cursor.
class CursorView : public PLXRunView {
public:
    explicit CursorView(int32_t number) : PLXRunView(PLXObjectCode(0, 3, number)) {}
    void UpdateCursor() override { ++updates; }
    int updates = 0;
};

} // namespace LinksTest

TEST(Links, TheCursorFlagReachesEveryRunView)
{
    PLXServicesPlayer player;
    CursorView first(1), second(2);
    PLXTestView other(3); // not a run view: passed over
    PLXTestRunViews views;
    views.views = {&first, &other, &second};
    player.SetRunViewManager(&views);
    PLXObjectAction hide(PLXObjectCode(3, 1, 0)), show(PLXObjectCode(3, 1, 0));
    hide.SetActionCode(112);
    show.SetActionCode(111);
    const struct {
        PLXObjectAction* action;
        bool shown;
        int updates;
    } steps[] = {{&hide, false, 1}, {&hide, false, 1}, {&show, true, 2}, {&show, true, 2}, {&hide, false, 3}};
    for (const auto& step : steps) {
        EXPECT_EQ(player.SetCursorVisible(step.action), step.shown);
        for (CursorView* v : {&first, &second}) {
            EXPECT_EQ(v->IsCursorShown(), step.shown);
            EXPECT_EQ(v->updates, step.updates);
        }
    }
    RKSysShowCursor(true);
    player.SetRunViewManager(nullptr);
}

TEST(Links, DocumentsGivenAsProgramsOpenThroughTheOpener)
{
    Opener opener;
    Asker yes(RK_IDYES);
    opener.dir.Write("pub/docs/Read me; now.txt", "text");
    opener.dir.Write("pub/docs/fail.txt", "text");
    opener.dir.Write("pub/setup.bat", "@echo off");
    PLXServicesPlayer player;
    player.recordPosts = true;
    player.files.SetPublicationFolder((opener.dir.Path() + "/pub/").c_str());
    const struct {
        const char* folder;
        const char* link;
        bool opened;
        const char* argument; // under the publication folder
    } cases[] = {
        {"", "docs\\Read me; now.txt", true, "/docs/Read me; now.txt"},
        {"docs\\", "Read me; now.txt", true, "/docs/Read me; now.txt"},
        {"", "docs", true, "/docs"},
        {"", "docs\\fail.txt", false, "/docs/fail.txt"}, // the opener's failure
        {"", "setup.bat", false, nullptr},                 // never handed on
    };
    std::vector<std::string> expected;
    std::vector<int32_t> quits;
    for (const auto& c : cases) {
        Launch doc;
        doc.folder = c.folder;
        doc.link = c.link;
        doc.parameters = "-x \"y z\"";
        doc.quit = true;
        EXPECT_EQ(player.RunProgram(&doc), c.opened) << c.link;
        if (c.argument) {
            expected.push_back("1");
            expected.push_back(opener.dir.Path() + "/pub" + c.argument);
        }
        if (c.opened)
            quits.push_back(103);
    }
    EXPECT_EQ(opener.Calls(), expected);
    EXPECT_EQ(player.posted, quits);
}

TEST(Links, ScriptLinksAreQueuedOnlyForAHostingPage)
{
    Opener opener;
    PLXServicesPlayer player;
    std::vector<Launch*>& made = MadeLaunches::made;
    made.clear();
    // Not hosted: the host mode comes back and nothing is made.
    player.hostMode = 1;
    EXPECT_EQ(PLXPlayerLinks::OpenScriptLink(player, "go(1)"), 1);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(player.GetQueuedCount(), 0);

    player.hostMode = 3;
    EXPECT_EQ(PLXPlayerLinks::OpenScriptLink(player, "go(1)"), 3);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(made[0]->link.GetText(), "javascript:go(1)");
    EXPECT_STREQ(made[0]->frame.GetText(), "_self");
    EXPECT_EQ(made[0]->GetTarget(), PLXPlayer::kPlayerCode);
    EXPECT_EQ(made[0]->GetActionCode(), 107);
    EXPECT_EQ(player.GetQueuedCount(), 1);
    // The next drain hands it on; the desktop's opener never runs script.
    player.ProcessPendingRequests();
    EXPECT_EQ(player.GetQueuedCount(), 0);
    EXPECT_TRUE(opener.Calls().empty());

    // Without a launch action class nothing is queued.
    MadeLaunches::refuse = true;
    EXPECT_EQ(PLXPlayerLinks::OpenScriptLink(player, "go(2)"), 3);
    MadeLaunches::refuse = false;
    EXPECT_EQ(player.GetQueuedCount(), 0);
    made.clear();
}
