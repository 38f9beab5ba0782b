#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptClockObject.h"
#include "PLXCommon/Script/PLXScriptDataFunctions.h"
#include "PLXCommon/Script/PLXScriptLaunchFunctions.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Script/PLXScriptDLLObject.h"
#include "PLXCommon/Script/PLXScriptInputFunctions.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "PLXCommon/Script/PLXScriptWebFunctions.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "platform/RKSysMci.h"
#include "platform/RKSysMessage.h"
#include "script/RKScriptExecutionContext.h"
#include "PLXCommon/tests/PLXTestFunctionScope.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "script/tests/ScriptRunFixture.h"
#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestTempDir.h"

namespace GlobalFunctionsTest {

class FunctionsPlayer : public PLXTestPlayer {
public:
    PLXClockManager* GetClockManager() override { return &clocks; }
    PLXTextFileManager* GetTextFileManager() override { return &textFiles; }
    RKSoundManager* GetSoundManager() override { return &sounds; }
    int32_t GetHostMode() override { return hostMode; }
    void QueueRequest(PLXObjectAction* action) override { requests.push_back(action); }
    ~FunctionsPlayer() override
    {
        for (PLXObjectAction* a : requests)
            a->Release();
    }
    PLXClockManager clocks;
    PLXTextFileManager textFiles;
    RKSoundManager sounds;
    int32_t hostMode = 1;
    std::vector<PLXObjectAction*> requests;
};

class GlobalFunctions : public ScriptFixture {
protected:
    std::string RunIn(PLXScriptGlobalObject* scope, const char* text)
    {
        PLXScriptParser parser("Script");
        RKString report;
        EXPECT_TRUE(parser.Parse(text, report)) << report.GetText();
        CapturingOutput output;
        {
            PLXScriptSession session(&parser, scope, nullptr, 0);
            session.SetOutput(&output);
            for (int i = 0; i < 10 && !session.Execute(); ++i) {
            }
        }
        return output.out + (output.errors.empty() ? "" : "ERR:" + output.errors);
    }
    void Tick(FunctionsPlayer& player, uint32_t time)
    {
        player.SetCurrentTime(time);
        uint32_t next = 0;
        player.clocks.UpdateScheduled(time, next);
    }
};

// Python's csv module on the other side: "read FILE" prints each row's
// fields joined by "|", "write FILE" writes rows with every field quoted.
std::string Csv(const RKTestTempDir& dir, const std::string& mode, const std::string& file)
{
    const std::string script = dir.Write("csv_side.py",
                                         "import csv, sys\n"
                                         "if sys.argv[1] == 'read':\n"
                                         "    with open(sys.argv[2], newline='') as f:\n"
                                         "        for row in csv.reader(f):\n"
                                         "            print('|'.join(row))\n"
                                         "else:\n"
                                         "    with open(sys.argv[2], 'w', newline='') as f:\n"
                                         "        w = csv.writer(f, quoting=csv.QUOTE_ALL)\n"
                                         "        w.writerow(['one', 'two, three', 'f\"our'])\n"
                                         "        w.writerow(['five'])\n");
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " + mode + " " + file).c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace GlobalFunctionsTest

using namespace GlobalFunctionsTest;

TEST(GlobalFunctionTable, SeventyOneRowsInOrderAndOnlyFilledOnesJoined)
{
    ASSERT_EQ(sizeof(PLXGlobalFunctions::Rows) / sizeof(PLXGlobalFunctions::Rows[0]), 71u);
    EXPECT_STREQ(PLXGlobalFunctions::Rows[0].name, "GotoPage");
    EXPECT_STREQ(PLXGlobalFunctions::Rows[15].name, "CreateClock");
    EXPECT_STREQ(PLXGlobalFunctions::Rows[57].name, "IsPreview");
    EXPECT_STREQ(PLXGlobalFunctions::Rows[70].name, "SetKeyState");
    // A row joins with its own function or with the one the text and data
    // functions give it, in the rows' order; the others stay out.
    auto elsewhere = [](const char* name) {
        for (const PLXScriptMethodEntry* t : {PLXScriptTextFunctions::MethodTable, PLXScriptDataFunctions::MethodTable, PLXScriptWebFunctions::MethodTable,
                  PLXScriptInputFunctions::MethodTable, PLXScriptDLLObject::GlobalTable, PLXScriptLaunchFunctions::MethodTable})
            for (const PLXScriptMethodEntry* e = t; e->name; ++e)
                if (std::string(e->name) == name)
                    return true;
        return false;
    };
    std::vector<std::string> expected;
    for (const PLXScriptMethodEntry& row : PLXGlobalFunctions::Rows)
        if (row.callback || elsewhere(row.name))
            expected.push_back(row.name);
    std::vector<std::string> joined;
    const PLXScriptMethodEntry* table = PLXGlobalFunctions::GetMethodTable();
    for (; table->name; ++table) {
        EXPECT_NE(table->callback, nullptr) << table->name;
        joined.push_back(table->name);
    }
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(table->callback, nullptr);
    EXPECT_NE(std::find(joined.begin(), joined.end(), "CountWords"), joined.end());
    EXPECT_NE(std::find(joined.begin(), joined.end(), "ReadRegistryKey"), joined.end());
    EXPECT_NE(std::find(joined.begin(), joined.end(), "LaunchURL"), joined.end());
    EXPECT_NE(std::find(joined.begin(), joined.end(), "SendEmail"), joined.end());
}

TEST_F(GlobalFunctions, ClocksThroughTheScript)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    scope.DefineVariable("T", RKScriptValue(""));
    Tick(player, 1000);
    EXPECT_EQ(RunIn(&scope, "var c = CreateClock(\"lap\", \"T\"); Debug.trace(c); c.Start();"), "[ClockObject]");
    Tick(player, 1000);
    Tick(player, 1000 + 3725500);
    EXPECT_EQ(RunIn(&scope, "Debug.trace(T);"), "01:02:05") << "the default format";
    EXPECT_EQ(RunIn(&scope,
                    "var c = GetClock(\"lap\"); Debug.trace(c.GetHours() + \",\" + c.GetMinutes() + \",\" + "
                    "c.GetSeconds());"),
              "1,2,5");
    // Two objects of the same name drive one clock; a pause keeps its time.
    EXPECT_EQ(RunIn(&scope, "var a = CreateClock(\"lap\", \"X\"); a.Pause();"), "");
    EXPECT_EQ(player.clocks.GetClockCount(), 1u);
    Tick(player, 1000 + 3725500);
    Tick(player, 1000 + 3735500);
    EXPECT_EQ(RunIn(&scope, "GetClock(\"lap\").Continue();"), "");
    Tick(player, 1000 + 3735500);
    Tick(player, 1000 + 3736500);
    EXPECT_EQ(player.clocks.FindClock("lap")->elapsed, 3726500u);
    // Start restarts from zero; Stop removes the clock, whose queries give 0.
    EXPECT_EQ(RunIn(&scope, "var c = GetClock(\"lap\"); c.Start();"), "");
    Tick(player, 2000000000);
    Tick(player, 2000060000);
    EXPECT_EQ(player.clocks.FindClock("lap")->elapsed, 60000u);
    EXPECT_EQ(RunIn(&scope,
                    "var c = GetClock(\"lap\"); c.Stop(); Debug.trace(c.GetMinutes()); "
                    "Debug.trace(GetClock(\"lap\") == null); Debug.trace(CreateClock(\"x\") == null);"),
              "0truetrue");
    EXPECT_EQ(player.clocks.GetClockCount(), 0u);
}

TEST_F(GlobalFunctions, NavigationAndPlayerRequests)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    EXPECT_EQ(RunIn(&scope,
                    "GotoNextPage(); GotoPreviousPage(); GotoForwardPage(); GotoBackwardPage(); GotoRandomPage(); "
                    "GotoNextRandomPage(); GotoCurrentPage(); ExitPublication(); ReallyExitPublication(); "
                    "GotoPage(\"nowhere\"); GotoPage(); LaunchSearch(1, 2); PlaySystemSound(\"question\"); "
                    "PlaySystemSound(\"Whistle\");"),
              "");
    ASSERT_EQ(player.requests.size(), 12u);
    const int32_t relative[] = {8, 9, 11, 10, 15, 16, 7};
    for (size_t i = 0; i < 7; ++i) {
        auto* g = dynamic_cast<PLXPlayerGotoPageAction*>(player.requests[i]);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetTarget(), PLXPlayer::kPlayerCode);
        EXPECT_EQ(g->GetActionCode(), 101);
        EXPECT_EQ(g->GetDestination(), PLXObjectCode(0, 0, relative[i]));
        EXPECT_EQ(g->GetSecondCode(), PLXObjectCode(0, 0, 5));
        EXPECT_EQ(g->GetPageCode(), PLXObjectCode::Zero()) << "not called from a page";
    }
    EXPECT_EQ(player.requests[7]->GetActionCode(), 102);
    EXPECT_EQ(player.requests[8]->GetActionCode(), 103);
    EXPECT_EQ(player.requests[9]->GetActionCode(), 105);
    EXPECT_EQ(player.requests[9]->GetParameter(), 0x00020001);
    EXPECT_EQ(player.requests[10]->GetActionCode(), 100);
    EXPECT_EQ(player.requests[10]->GetParameter(), 32);
    EXPECT_EQ(player.requests[11]->GetParameter(), 0);
    // Views: none here. The stand-alone player is no preview.
    EXPECT_EQ(RunIn(&scope,
                    "Debug.trace(GetNumberViews()); Debug.trace(GetViewAt(5) === undefined); "
                    "Debug.trace(GetNextView() === null); Debug.trace(IsPreview());"),
              "0truetruefalse");
    player.hostMode = 0;
    EXPECT_EQ(RunIn(&scope, "Debug.trace(IsPreview());"), "true");
}

TEST_F(GlobalFunctions, LaunchFunctionsHandThePlayerLaunchActions)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    EXPECT_EQ(RunIn(&scope,
                    "LaunchURL(\"www.x.com\"); LaunchURL(\"a@b.org\", \"_self\"); LaunchFile(\"tool\", \"-a \\\"b c\\\"\"); "
                    "LaunchFile(\"notes.txt\"); LaunchFile(); LaunchURL();"),
              "");
    const struct {
        int32_t code;
        const char* link;
        const char* frame;
        const char* parameters;
    } expected[] = {{107, "http://www.x.com", "_blank", ""},
                    {107, "mailto:a@b.org", "_self", ""},
                    {1000, "tool", "_blank", "-a \"b c\""},
                    {1000, "notes.txt", "_blank", ""}};
    ASSERT_EQ(player.requests.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto* l = dynamic_cast<PLXLaunchAction*>(player.requests[i]);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetTarget(), PLXPlayer::kPlayerCode);
        EXPECT_EQ(l->GetActionCode(), expected[i].code);
        EXPECT_STREQ(l->GetLinkText().GetText(), expected[i].link);
        EXPECT_STREQ(l->GetFrameTarget().GetText(), expected[i].frame);
        EXPECT_STREQ(l->GetParameterText().GetText(), expected[i].parameters);
        EXPECT_FALSE(l->IsEmbeddedProgram());
    }
}

TEST_F(GlobalFunctions, SendEmailOpensTheComposerWithEachAddress)
{
    RKTestFakeProgram composer("xdg-email");
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    EXPECT_EQ(RunIn(&scope, "Debug.trace(SendEmail('a@x.org,b@x.org', 'c@x.org', '', 'Hi', 'Text', '', false, "
                            "false)); Debug.trace(SendEmail() === undefined);"),
              "0true");
    EXPECT_EQ(composer.Log(), "9\n--utf8\n--cc\nc@x.org\n--subject\nHi\n--body\nText\na@x.org\nb@x.org\n");
}

TEST_F(GlobalFunctions, FileObjectsAgreeWithPythonsCsv)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    RKTestTempDir dir;
    const std::string written = dir.Path() + "/answers.csv";
    scope.DefineVariable("P", RKScriptValue(written.c_str()));
    EXPECT_EQ(RunIn(&scope,
                    "var f = OpenFile(P, true); Debug.trace(f); f.Write(\"\"); f.WriteField(\"a,b\"); "
                    "f.WriteField(\"say \\\"hi\\\"\"); f.WriteField(\"x\"); f.WriteLine(\"\"); "
                    "f.WriteLine(\"plain line\"); f.Close(); f.WriteLine(\"after close\");"),
              "[FileObject]");
    EXPECT_EQ(Csv(dir, "read", written), "a,b|say \"hi\"|x\nplain line\n");

    const std::string made = dir.Path() + "/made.csv";
    Csv(dir, "write", made);
    scope.DefineVariable("M", RKScriptValue(made.c_str()));
    EXPECT_EQ(RunIn(&scope,
                    "var f = OpenFile(M, false, true); var g = OpenFile(M);"
                    "Debug.trace(f.ReadField() + \"|\" + f.ReadField() + \"|\" + g.ReadField() + \"/\");"
                    "Debug.trace(f.EndOfFile()); Debug.trace(f.ReadField(false) + \"/\");"
                    "Debug.trace(f.Read() + \"/\" + f.EndOfFile()); f.GotoFirstLine(); f.GotoNextLine();"
                    "Debug.trace(f.ReadLine(true)); f.Close(); Debug.trace(OpenFile() == null);"),
              "one|two, three|f\"our/false\"five\"//truefivetrue");
    EXPECT_EQ(player.textFiles.GetOpenCount(), 0u) << "one open file for both objects, closed once";
}

TEST_F(GlobalFunctions, VolumesByKindComparedWithCase)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    EXPECT_EQ(RunIn(&scope,
                    "SetVolume(\"Wave\", 40); SetVolume(\"Midi\", 30); SetVolume(\"CD\", 20); SetVolume(\"wave\", 5);"
                    "SetVolume(\"Wave\"); Debug.trace(GetVolume(\"Wave\") + \" \" + GetVolume(\"Midi\") + \" \" + "
                    "GetVolume(\"CD\") + \" \" + GetVolume(\"wave\") + \" \" + (GetVolume() === undefined));"),
              "40 30 20 0 true");
    // A fade does not jump: the volume moves on as the sound manager runs.
    EXPECT_EQ(RunIn(&scope, "SetVolume(\"Wave\", 90, 2); SetVolume(\"Midi\", 90, 1e300); StopSound(\"Midi\");"
                            "StopSound(); Debug.trace(GetVolume(\"Wave\") + \" \" + GetVolume(\"Midi\"));"),
              "40 30");
}

TEST_F(GlobalFunctions, PrintingDownloadsAndDisplayModeWithoutTheirPage)
{
    FunctionsPlayer player;
    PLXTestFunctionScope scope;
    EXPECT_EQ(RunIn(&scope,
                    "PrintString(\"hello\"); PrintString(\"x\", true, true, false); PrintString(\"\"); PrintString();"
                    "PrintPage(\"nowhere\"); PrintPage();"
                    "Debug.trace(GetPageDownloadPercent(\"nowhere\") + \" \" + (GetPageDownloadPosition(\"nowhere\") == 2147483647) + "
                    "\" \" + GetPageDownloadTotal(\"nowhere\") + \" \" + (GetPageDownloadPercent() === undefined) + "
                    "\" \" + ChangeDisplayMode());"),
              "100 true 0 true false");
    ASSERT_EQ(player.requests.size(), 2u);
    auto* first = dynamic_cast<PLXPrinterAction*>(player.requests[0]);
    auto* second = dynamic_cast<PLXPrinterAction*>(player.requests[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTarget(), PLXPlayer::kPrinterCode);
    EXPECT_EQ(first->GetActionCode(), 900);
    EXPECT_EQ(first->GetFlags(), 0x00900000u) << "text, landscape by default";
    EXPECT_STREQ(first->GetFileName().GetText(), "hello");
    EXPECT_EQ(second->GetFlags(), 0xC0800000u);
}

namespace GlobalFunctionsTest {

uint32_t Tmsf(uint32_t t, uint32_t m, uint32_t s)
{
    return t | (m << 8) | (s << 16);
}

// Ten tracks of 4:30 after a two-second lead-in; records the plays.
class TestDrive : public RKSysCDAudioDevice {
public:
    bool IsMediaPresent() override { return true; }
    int32_t GetTrackCount() override { return 10; }
    bool GetTrackStart(int32_t track, uint32_t& msf) override
    {
        if (track < 1 || track > 10)
            return false;
        const uint32_t frames = 150 + uint32_t(track - 1) * 270 * 75;
        msf = (frames / 4500) | (frames / 75 % 60) << 8 | (frames % 75) << 16;
        return true;
    }
    bool GetTrackLength(int32_t track, uint32_t& msf) override
    {
        if (track < 1 || track > 10)
            return false;
        msf = 4 | 30 << 8;
        return true;
    }
    void SetDoorOpen(bool) override {}
    bool Play(uint32_t from, bool hasFrom, uint32_t to, bool hasTo) override
    {
        plays.push_back({hasFrom ? from : 0, hasTo ? to : 0xFFFFFFFFu});
        return true;
    }
    void Stop() override { ++stops; }
    int32_t stops = 0;
    std::vector<std::pair<uint32_t, uint32_t>> plays;
};

// A page-like container whose prototype is the global function table.
class ContainerScope : public PLXTestPage {
public:
    ContainerScope() : PLXTestPage(1) {}
    RKScriptObject* GetPrototype() override { return &m_prototype; }

private:
    PLXScriptPrototypeObject m_prototype{PLXGlobalFunctions::GetMethodTable()};
};

void PumpMessages()
{
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
}

RKScriptNativeMethod Row(const char* name)
{
    for (const PLXScriptMethodEntry& row : PLXGlobalFunctions::Rows)
        if (std::string(row.name) == name)
            return row.callback;
    return nullptr;
}

} // namespace GlobalFunctionsTest

TEST_F(GlobalFunctions, CDPlaysAsTrackMinuteSecondPositions)
{
    TestDrive drive;
    RKSysSetCDAudioDevice(&drive);
    {
        FunctionsPlayer player;
        ContainerScope scope;
        EXPECT_EQ(RunIn(&scope,
                        "var c = PlayCDTrack(3, 1, 100, 65); Debug.trace(c + ' ' + c.IsPlaying() + ' ');"
                        "var d = CreateCDPlayer(); d.Play(2, 2, 80, 0, 30); d.Play(); Debug.trace(d.GetTrackLength() + ' ' +"
                        "d.GetTrackLength(3) + ' ' + PlayCDTrack()); d.Stop(); Debug.trace(' ' + d.IsPlaying());"),
                  "[CDAudio] true -1 270 undefined false");
        const std::vector<std::pair<uint32_t, uint32_t>> expected = {
            {Tmsf(3, 1, 5), Tmsf(4, 0, 0)}, {Tmsf(2, 0, 0), Tmsf(2, 0, 30)}, {Tmsf(1, 0, 0), Tmsf(2, 0, 0)}};
        EXPECT_EQ(drive.plays, expected);
        EXPECT_EQ(player.sounds.GetCDVolume(), 100);

        // "wait" waits, the end of the play resumes the thread; "Wait" does not.
        RKScriptNativeMethod play = Row("PlayCDTrack");
        ASSERT_NE(play, nullptr);
        const RKScriptValue self(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(&scope)));
        struct Case {
            RKScriptValue option;
            bool waits;
        } cases[] = {{RKScriptValue("wait"), true}, {RKScriptValue::MakeBoolean(true), true}, {RKScriptValue("Wait"), false}};
        for (const Case& c : cases) {
            auto* thread = new PLXScriptThread(&scope, nullptr);
            RKScriptExecutionContext context(thread, nullptr, GlobalCode);
            std::vector<RKScriptValue> args = {RKScriptValue(3), RKScriptValue(1), c.option};
            RKScriptStatus status;
            play(status, &context, args.data(), int32_t(args.size()), self);
            EXPECT_EQ(thread->IsWaitingForAction(), c.waits);
            EXPECT_EQ(status.Get(), c.waits ? RKScriptStatusSuspended : RKScriptStatusReturn);
            RKSysCDAudioPlayDone();
            PumpMessages();
            EXPECT_FALSE(thread->IsWaitingForAction()) << "the end of the play resumes it";
            thread->RKReferenceClass::Release();
        }
    }
    // Without a drive nothing starts, and a waiting call answers at once.
    RKSysSetCDAudioDevice(nullptr);
    {
        FunctionsPlayer player;
        ContainerScope scope;
        auto* thread = new PLXScriptThread(&scope, nullptr);
        RKScriptExecutionContext context(thread, nullptr, GlobalCode);
        std::vector<RKScriptValue> args = {RKScriptValue(3), RKScriptValue(1), RKScriptValue("wait")};
        RKScriptStatus status;
        Row("PlayCDTrack")(status, &context, args.data(), int32_t(args.size()),
                           RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(&scope))));
        EXPECT_FALSE(thread->IsWaitingForAction());
        EXPECT_EQ(status.Get(), RKScriptStatusReturn);
        EXPECT_FALSE(context.GetReturnValue().ToBoolean());
        thread->RKReferenceClass::Release();
        EXPECT_EQ(RunIn(&scope, "Debug.trace(CreateCDPlayer().GetTrackLength(1));"), "-1");
    }
}
