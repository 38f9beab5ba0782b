// A started publication: its system variables, the time variables of its
// clock against Python's ctime and strftime, and its script methods run by
// the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXSnapshotList.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/Publication/PLXPublicationBookmarks.h"
#include "PLXCommon/Publication/PLXPublicationStateStore.h"
#include "PLXCommon/Publication/PLXSystemVariables.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "PLXCommon/tests/PLXScriptTestSession.h"
#include "PLXCommon/tests/PLXTestWrittenPages.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "script/RKScriptValue.h"

using namespace PLXTestWrittenPages;

namespace {

class RunChapter : public PLXRecursiveObjectContainer {
public:
    explicit RunChapter(int32_t unique) : PLXRecursiveObjectContainer(PLXObjectCode(0, 2, unique)) {}
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
    bool MatchesChildClass(const PLXObjectCode&) override { return true; }
};

class RunPublication : public PLXPublication {
public:
    RunPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    PLXPublicationProperties& Props() { return *GetPublicationProperties(); }
};

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The variables a writer-made page declares, as the publication's list.
std::unique_ptr<PLXVariablesUsedList> Declared(const std::string& vars)
{
    Written w(Head(0x05000110) + "publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      variables\n" + vars);
    bool ok = false;
    auto pages = w.ReadPages({1}, ok);
    EXPECT_TRUE(ok);
    auto* props = dynamic_cast<PLXPageProperties*>(pages[0]->PLXRecursiveObjectContainer::GetProperties());
    return std::make_unique<PLXVariablesUsedList>(*props->variables);
}

std::string Text(PLXScriptGlobalObject& scope, const char* name)
{
    if (!scope.HasVariable(RKString(name)))
        return "<none>";
    RKScriptValue v;
    scope.GetVariable(RKString(name), v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

const char* kTimeVariables[] = {"SYSTEM_TIME_DAY", "SYSTEM_TIME_MONTH", "SYSTEM_TIME_DATE", "SYSTEM_TIME_HOUR",
                                "SYSTEM_TIME_12HOUR", "SYSTEM_TIME_AMPM", "SYSTEM_TIME_MINUTE", "SYSTEM_TIME_SECOND",
                                "SYSTEM_TIME_YEAR", "SYSTEM_DATE_FULL", "PUBLICATION_TIME"};

std::string AllDeclared()
{
    std::string s;
    for (const char* n : kTimeVariables)
        s += std::string("        var \"") + n + "\" 0\n";
    for (const char* n : {"SYSTEM_USERNAME", "LOGIN_USER_NAME", "SYSTEM_PUBLICATION_DIR", "PUBLICATION_TITLE",
                          "SYSTEM_TEMP_DIR", "SYSTEM_OPERATING_SYS", "SYSTEM_DOCUMENTS_DIR", "SYSTEM_CD_DRIVE"})
        s += std::string("        var \"") + n + "\" \"x\"\n";
    return s;
}

struct Counter : PLXVariableChangedCallback {
    void VariableChanged(const RKString& name, const RKScriptValue&) override { ++changes[name.GetText()]; }
    std::map<std::string, int> changes;
};

TEST(PublicationRun, TimeVariablesAgreeWithPythonAtSetInstants)
{
    PLXTestApp app;
    RunPublication pub;
    pub.Props().variables = Declared(AllDeclared());
    pub.Start();
    // Instants at local hours 0, 12 and 13, and a minute later; Python
    // gives the C-locale texts of each.
    const std::string table = Shell(
        "/usr/bin/python3 -c \"import time\n"
        "for h, m in ((0, 5), (0, 6), (12, 30), (13, 59)):\n"
        "  t = int(time.mktime((2026, 3, 1, h, m, 9, 0, 0, -1)))\n"
        "  print(t, time.ctime(t).replace(' ', '_'), time.strftime('%d_%B_%Y', time.localtime(t)))\n\"");
    std::istringstream lines(table);
    int64_t t = 0;
    std::string ctimeText, full;
    int rows = 0;
    while (lines >> t >> ctimeText >> full) {
        ++rows;
        for (char& c : ctimeText)
            if (c == '_')
                c = ' ';
        for (char& c : full)
            if (c == '_')
                c = ' ';
        EXPECT_EQ(PLXSystemVariables::FormatStandardTime(t), ctimeText + "\n");
        EXPECT_EQ(PLXSystemVariables::FormatFullDate(t), full);
        pub.SetTimeVariables(pub.GetStartTime() + 3500, t);
        std::istringstream parts(ctimeText);
        std::string day, month, date, clock, year;
        parts >> day >> month >> date >> clock >> year;
        const int hour = std::stoi(clock.substr(0, 2));
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_DAY"), day);
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_MONTH"), month);
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_DATE"), date);
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_HOUR"), std::to_string(hour));
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_12HOUR"), hour == 0 ? "12" : hour > 12 ? std::to_string(hour - 12)
                                                                                  : std::to_string(hour));
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_AMPM"), hour < 12 ? "AM" : "PM");
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_MINUTE"), std::to_string(std::stoi(clock.substr(3, 2))));
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_SECOND"), "9");
        EXPECT_EQ(Text(pub, "SYSTEM_TIME_YEAR"), year);
        EXPECT_EQ(Text(pub, "SYSTEM_DATE_FULL"), full);
        EXPECT_EQ(Text(pub, "PUBLICATION_TIME"), "3");
    }
    EXPECT_EQ(rows, 4);
}

TEST(PublicationRun, OnlyDeclaredVariablesAndOneNotificationPerChange)
{
    PLXTestApp app;
    app.SetCurrentTime(0xFFFFF000u); // the run starts just before the clock wraps
    RunPublication pub;
    pub.SetPath("/pubs/guide/Guide.plx");
    pub.Props().title = "Guide";
    pub.Props().variables = Declared(AllDeclared());
    pub.Start();
    EXPECT_EQ(Text(pub, "PUBLICATION_TIME"), "0");
    EXPECT_EQ(Text(pub, "SYSTEM_PUBLICATION_DIR"), "/pubs/guide/");
    EXPECT_EQ(Text(pub, "PUBLICATION_TITLE"), "Guide");
    EXPECT_EQ(Text(pub, "SYSTEM_OPERATING_SYS"), "??");
    std::string user = Shell("id -un");
    while (!user.empty() && (user.back() == '\n' || user.back() == '\r'))
        user.pop_back();
    EXPECT_EQ(Text(pub, "SYSTEM_USERNAME"), user);
    EXPECT_EQ(Text(pub, "LOGIN_USER_NAME"), user);
    // Undeclared ones are not made.
    EXPECT_EQ(Text(pub, "SYSTEM_WIN_DIR"), "<none>");
    EXPECT_EQ(Text(pub, "SYSTEM_HAS_SOUND"), "<none>");

    const std::string stamps = Shell("/usr/bin/python3 -c \"import time\n"
                                   "print(int(time.mktime((2030, 3, 1, 10, 5, 1, 0, 0, -1))))\"");
    const int64_t t = std::stoll(stamps);
    // From a known minute and year, whatever the clock said at the start.
    pub.SetTimeVariables(0xFFFFF000u + 3000u, t - 400 * 86400 - 600);
    Counter counter;
    for (const char* n : {"SYSTEM_TIME_MINUTE", "SYSTEM_TIME_YEAR", "PUBLICATION_TIME"})
        pub.AddVariableListener(RKString(n), &counter);
    uint32_t next = 0;
    // Across the wrap of the millisecond clock: 4 seconds after the start.
    pub.SetTimeVariables(0xFFFFF000u + 4000u, t);
    pub.SetTimeVariables(0xFFFFF000u + 5000u, t + 1);  // same minute
    pub.SetTimeVariables(0xFFFFF000u + 6000u, t + 60); // the minute changes
    EXPECT_EQ(Text(pub, "PUBLICATION_TIME"), "6");
    EXPECT_EQ(counter.changes["SYSTEM_TIME_MINUTE"], 2); // the first setting, then the change
    EXPECT_EQ(counter.changes["SYSTEM_TIME_YEAR"], 1);
    EXPECT_EQ(counter.changes["PUBLICATION_TIME"], 3);
    EXPECT_TRUE(pub.UpdateScheduled(1234, next));
    EXPECT_EQ(next, 2234u);
    for (const char* n : {"SYSTEM_TIME_MINUTE", "SYSTEM_TIME_YEAR", "PUBLICATION_TIME"})
        pub.RemoveVariableListener(RKString(n), &counter);
    pub.Stop();
    EXPECT_EQ(pub.GetStartTime(), 0xFFFFFFFFu);
}

TEST(PublicationRun, EachStartLooksTheFoldersUpAfresh)
{
    RKTestTempDir dir;
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* n : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "RK_FOLDER_DOCUMENTS", "RK_FOLDER_WINDOWS"}) {
        const char* v = getenv(n);
        saved.push_back({n, v ? v : "", v != nullptr});
        unsetenv(n);
    }
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    PLXTestApp app;
    RunPublication pub;
    std::string vars;
    for (const char* n : {"SYSTEM_DOCUMENTS_DIR", "SYSTEM_WIN_DIR", "SYSTEM_WINSYS_DIR", "LOGIN_USER_NAME"})
        vars += std::string("        var \"") + n + "\" \"x\"\n";
    pub.Props().variables = Declared(vars);
    struct Case {
        const char* documents;
        const char* windows;
    };
    // The file and the setting change between two starts of one run.
    for (Case c : {Case{"/srv/first", "/opt/win"}, Case{"/srv/second", "/opt/other/"}}) {
        dir.Write("user-dirs.dirs", std::string("# made by the test\nXDG_DOCUMENTS_DIR=\"") + c.documents + "\"\n");
        setenv("RK_FOLDER_WINDOWS", c.windows, 1);
        pub.Start();
        EXPECT_EQ(Text(pub, "SYSTEM_DOCUMENTS_DIR"), std::string(c.documents) + "/");
        EXPECT_EQ(Text(pub, "SYSTEM_DOCUMENTS_DIR"), PLXSystemVariables::GetDocumentsFolder());
        EXPECT_EQ(Text(pub, "SYSTEM_WIN_DIR"), PLXSystemVariables::GetWindowsFolder());
        EXPECT_EQ(Text(pub, "SYSTEM_WINSYS_DIR"), PLXSystemVariables::GetSystemFolder());
        EXPECT_EQ(Text(pub, "SYSTEM_WINSYS_DIR"), PLXSystemVariables::GetWindowsFolder() + "system/");
        EXPECT_EQ(Text(pub, "LOGIN_USER_NAME"), PLXSystemVariables::GetUserName());
        // Undeclared ones stay unmade.
        EXPECT_EQ(Text(pub, "SYSTEM_USERNAME"), "<none>");
        EXPECT_EQ(Text(pub, "SYSTEM_PROGRAMS_DIR"), "<none>");
        pub.Stop();
    }
    for (const Saved& v : saved) {
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}

TEST(PublicationRun, SystemFolderTexts)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"/tmp", "/tmp/"}, Case{"/tmp/", "/tmp/"}, Case{"C:\\Temp\\", "C:\\Temp\\"},
                          Case{"", ""}})
        EXPECT_EQ(PLXSystemVariables::WithSeparator(c.in), c.out);
    const char* saved[3] = {getenv("TEMP"), getenv("TMP"), getenv("TMPDIR")};
    std::string keep[3];
    for (int i = 0; i < 3; ++i)
        keep[i] = saved[i] ? saved[i] : "";
    unsetenv("TEMP");
    unsetenv("TMP");
    unsetenv("TMPDIR");
    EXPECT_EQ(PLXSystemVariables::GetTempFolder(), "");
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(PLXSystemVariables::GetTempFolder(), "/var/tmp/");
    setenv("TMP", "/tmp/b", 1);
    EXPECT_EQ(PLXSystemVariables::GetTempFolder(), "/tmp/b/");
    setenv("TEMP", "/tmp/a/", 1);
    EXPECT_EQ(PLXSystemVariables::GetTempFolder(), "/tmp/a/");
    const char* names[3] = {"TEMP", "TMP", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
    // The first mounted CD or DVD volume gives the drive; none gives "".
    RKTestTempDir dir;
    const std::string none = dir.Write("none", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/STICK vfat rw 0 0\n");
    const std::string disc = dir.Write("disc", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/STICK vfat rw 0 0\n"
                                               "/dev/sr0 /media/u/DISC iso9660 ro 0 0\n");
    setenv("RK_MOUNTS_FILE", none.c_str(), 1);
    EXPECT_EQ(PLXSystemVariables::GetCDDrive(), "");
    setenv("RK_MOUNTS_FILE", disc.c_str(), 1);
    EXPECT_EQ(PLXSystemVariables::GetCDDrive(), "E:"); // D: is the stick's
    unsetenv("RK_MOUNTS_FILE");
}

class ListBookmarks : public PLXPublicationBookmarks {
public:
    int32_t ReceiveAction(PLXObjectAction*, PLXViewContext*) override { return 0; }
    PLXObjectCode GetBookmark(int32_t number) override
    {
        return number >= 1 && number <= int32_t(codes.size()) ? codes[size_t(number) - 1] : PLXObjectCode::Zero();
    }
    PLXObjectCode GetFirst() override
    {
        position = 0;
        return codes.empty() ? PLXObjectCode(-1, -1, -1) : codes[0];
    }
    PLXObjectCode GetNext() override
    {
        if (codes.empty())
            return PLXObjectCode(-1, -1, -1);
        position = (position + 1) % codes.size();
        return codes[position];
    }
    void Save() override {}
    void Clear() override { codes.clear(); }
    void SetLoaded(bool) override {}
    std::vector<PLXObjectCode> codes;
    size_t position = 0;
};

class MemoryStore : public PLXPublicationStateStore {
public:
    bool Open(const char* path, bool forWriting) override
    {
        opened.push_back(std::string(forWriting ? "w " : "r ") + path);
        return std::string(path).find("locked") == std::string::npos;
    }
    bool Write(PLXPublication*) override { return ++writes > 0; }
    bool Read(PLXPublication*) override { return ++reads < 0; } // a failed read still answers true
    bool Close() override { return true; }
    void TakeSnapshot(PLXPublication*) override { ++snapshots; }
    static MemoryStore* last;
    std::vector<std::string> opened;
    int writes = 0, reads = 0, snapshots = 0;
};
MemoryStore* MemoryStore::last = nullptr;

PLXPlayerPage* Page(int32_t unique, bool master, const char* name)
{
    auto* page = new PLXPlayerPage(PLXObjectCode(0, 4, unique));
    dynamic_cast<PLXPageProperties*>(page->PLXRecursiveObjectContainer::GetProperties())->masterPage = master;
    page->SetName(name);
    return page;
}

class PublicationScript : public ScriptFixture {};

TEST_F(PublicationScript, PagesBookmarksStateAndTheExpressionGuard)
{
    RunPublication pub;
    pub.SetPath("/pubs/Guide.plx");
    auto* c1 = new RunChapter(1);
    auto* c2 = new RunChapter(2);
    c1->AddChild(Page(1, true, "Shared"), nullptr);
    c1->AddChild(Page(2, false, "One"), nullptr);
    c2->AddChild(Page(3, false, "Shared"), nullptr);
    c2->AddChild(Page(4, false, "Three"), nullptr);
    c2->AddChild(Page(5, true, "Last master"), nullptr);
    pub.AddChild(c1, nullptr);
    pub.AddChild(c2, nullptr);
    ListBookmarks bookmarks;
    pub.SetBookmarks(&bookmarks);
    PLXPublication::SetStateStoreFactory([]() -> PLXPublicationStateStore* {
        MemoryStore::last = new MemoryStore;
        return MemoryStore::last;
    });

    auto run = [&](const std::string& text, uint8_t restricted = 0) {
        CompiledScript script(text);
        EXPECT_TRUE(script.Parsed()) << text;
        script.Global().Put("pub", RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(&pub))));
        int32_t error = 0;
        {
            PLXScriptTestSession session(script.Code(), &script.Global(), &script.output, restricted);
            for (int i = 0; i < 100 && !session.Execute(); ++i) {
            }
            error = session.numbers.empty() ? 0 : session.numbers.front();
        }
        if (!restricted) {
            EXPECT_EQ(script.output.errors, "") << text;
        }
        return std::make_pair(script.output.out, error);
    };
    // Pages answer as their scope objects; print their titles through a variable.
    for (int u = 1; u <= 5; ++u) {
        PLXPage* p = nullptr;
        pub.FindPage(PLXObjectCode(0, 4, u), p);
        p->DefineVariable(RKString("NAME"), RKScriptValue(("p" + std::to_string(u)).c_str()));
    }
    auto name = [&](const std::string& expression) {
        return run("var p = " + expression + "; Debug.trace(p === undefined ? 'undef' : (p === null ? 'null' : p.NAME));")
            .first;
    };
    EXPECT_EQ(name("pub.GetPage(0)"), "p2"); // the first page is a master
    EXPECT_EQ(name("pub.GetPage(2.9)"), "p4");
    EXPECT_EQ(name("pub.GetPage(3)"), "null");
    EXPECT_EQ(name("pub.GetPage('Shared')"), "null"); // the name's first page is a master
    EXPECT_EQ(name("pub.GetPage('Three')"), "p4");
    EXPECT_EQ(name("pub.GetPage()"), "null");
    EXPECT_EQ(name("pub.GetLastPage()"), "p4");
    // Bookmarks.
    EXPECT_EQ(name("pub.GetFirstBookmark()"), "undef");
    bookmarks.codes = {PLXObjectCode(0, 4, 3), PLXObjectCode(0, 4, 2)};
    EXPECT_EQ(name("pub.GetBookmarkPage(2)"), "p2");
    EXPECT_EQ(name("pub.GetBookmarkPage(0)"), "undef");
    EXPECT_EQ(name("pub.GetBookmarkPage(-1)"), "undef");
    EXPECT_EQ(name("pub.GetFirstBookmark()"), "p3");
    EXPECT_EQ(name("pub.GetNextBookmark()"), "p2");
    EXPECT_EQ(name("pub.GetNextBookmark()"), "p3"); // wraps
    // Saved state: the default path, a given one, and one that cannot open.
    MemoryStore::last = nullptr;
    pub.RecordStateSnapshot(); // no state file yet: nothing to record into
    EXPECT_EQ(MemoryStore::last, nullptr);
    EXPECT_EQ(run("Debug.trace(pub.SavePublicationState());").first, "true");
    ASSERT_NE(MemoryStore::last, nullptr);
    pub.RecordStateSnapshot();
    EXPECT_EQ(MemoryStore::last->snapshots, 1);
    EXPECT_EQ(run("Debug.trace(pub.RestorePublicationState('/x/other.state'));").first, "true");
    EXPECT_EQ(run("Debug.trace(pub.SavePublicationState('/locked.state'));").first, "false");
    ASSERT_NE(MemoryStore::last, nullptr);
    EXPECT_EQ(MemoryStore::last->opened,
              (std::vector<std::string>{"w /pubs/Guide.state", "r /x/other.state", "w /locked.state"}));
    EXPECT_EQ(MemoryStore::last->writes, 1);
    EXPECT_EQ(MemoryStore::last->reads, 1);
    // In a text expression a method with side effects is refused.
    EXPECT_EQ(run("pub.ResetVariables();", 1).second, 1032);
    EXPECT_EQ(run("pub.GetPage(0);", 1).second, 0);
    EXPECT_EQ(run("pub.ResetVariables();").second, 0);
    PLXPublication::SetStateStoreFactory(nullptr);
}

TEST_F(PublicationScript, StartRunsDefinitionsResetsChaptersAndKeepsTestsAndSnapshots)
{
    RunPublication pub;
    pub.DefineVariable(RKString("runs"), RKScriptValue(0.0));
    auto* definition = new PLXPlayerScriptDefinitionObject(PLXObjectCode(0, 13, 1));
    definition->GetKindProperties()->scriptText = "function Twice(x) { return 2 * x; }\nruns = runs + 1;";
    pub.AddChild(definition, nullptr);
    auto* chapter = new PLXChapter(PLXObjectCode(0, 2, 1));
    chapter->SetInitialPositionPercent(30, 40);
    pub.AddChild(chapter, nullptr);
    PLXCBTManager* tests = pub.GetTestManager();
    pub.Start();
    auto value = [&](const char* name) {
        RKScriptValue v;
        pub.GetVariable(RKString(name), v);
        RKString text;
        v.ToString(text);
        return std::string(text.GetText());
    };
    // The definition's functions live on the publication; its statements ran once.
    EXPECT_EQ(value("runs"), "1");
    EXPECT_NE(pub.FindVariable(RKString("Twice")), nullptr);
    EXPECT_EQ(chapter->GetInitialX(), -1); // reset by the start
    EXPECT_EQ(pub.GetTestManager(), tests); // made once, then kept
    EXPECT_EQ(tests->GetTopics().size(), 1u); // initialised: the default topic
    pub.RestartScriptDefinitions();
    EXPECT_EQ(value("runs"), "2");
    pub.Stop();
    EXPECT_EQ(pub.GetStartTime(), 0xFFFFFFFFu);

    // Snapshots: one file name per page instance number, recorded once, gone with the list.
    PLXSnapshotList* snapshots = pub.GetSnapshotList();
    EXPECT_EQ(pub.GetSnapshotList(), snapshots);
    const RKString path = snapshots->GetSnapshotPath(0x2A);
    const std::string folder = snapshots->GetFolder().GetText();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(std::string(path.GetText()), folder + "/0000002a.png");
    EXPECT_NE(folder.find("snp"), std::string::npos);
    std::ofstream(path.GetText()) << "png";
    snapshots->AddEntry(0x2A, path);
    snapshots->AddEntry(0x2A, path);
    EXPECT_EQ(snapshots->GetEntries().size(), 1u);
    EXPECT_EQ(snapshots->Find(0x2A), path);
    pub.Close();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(PublicationScript, StartPutsTheTextFunctionsOnString)
{
    RunPublication pub;
    pub.Start();
    pub.Stop();
    struct Case {
        const char* call;
        const char* out;
    } cases[] = {
        {"String.left('abc', 5)", "abc"},
        {"String.left('abc', -1)", ""},
        {"String.mid('abcdef', 3)", "cdef"},
        {"String.mid('abcdef', 3, 2)", "cd"},
        {"String.mid('abcdef', 0)", "abcdef"},
        {"String.mid('abcdef', 9)", ""},
        {"String.mid('abcdef', 5, 9)", "ef"},
        {"String.right('abcdef', 2)", "ef"},
        {"String.right('abcdef', 9)", "abcdef"},
        {"String.toupper('aBc1')", "ABC1"},
        {"String.tolower('aBc1')", "abc1"},
        {"String.length('abcd') + 1", "5"},
        {"String.word('a,,b;c', 2, ',;')", "b"},
        {"String.word('a,,b;c', -1, ',;') + 1", "4"},
        {"String.word(' one two', 1)", "one"},
        {"String.word('one two', 3)", ""},
        {"String.contains('Hello', 'LL')", "false"},
        {"String.contains('Hello', 'LL', true)", "true"},
        {"String.contains('Hello', '')", "true"},
        {"'[' + String.format('8.2', 3.14159) + ']'", "[    3.14]"},
        {"String.format('+.1', 2)", "+2.0"},
        {"String.format('012', 2.5)", "00002.500000"},
        {"String.bool(0)", "false"},
        {"String.integer('7.9') + 1", "8"},
        {"String.number('2.5') * 2", "5"},
        {"String.string(12) + 3", "123"},
        {"String.random(1)", "0"},
        {"String.random(0)", "0"},
        {"typeof String.left('abc')", "undefined"},
    };
    for (const Case& c : cases) {
        CompiledScript script(std::string("Debug.trace(") + c.call + ");");
        ASSERT_TRUE(script.Parsed()) << c.call;
        {
            PLXScriptTestSession session(script.Code(), &script.Global(), &script.output);
            for (int i = 0; i < 10 && !session.Execute(); ++i) {
            }
        }
        EXPECT_EQ(script.output.out, c.out) << c.call;
    }
    // Random values stay below their bound.
    CompiledScript script("var ok = true; for (var i = 0; i < 200; i++) { var r = String.random(7); "
                          "if (r < 0 || r > 6 || r != Math.floor(r)) ok = false; } Debug.trace(ok);");
    {
        PLXScriptTestSession session(script.Code(), &script.Global(), &script.output);
        for (int i = 0; i < 10 && !session.Execute(); ++i) {
        }
    }
    EXPECT_EQ(script.output.out, "true");
    // They come from the base library's generator, as the shuffles do.
    RKSRand(99);
    const int32_t first = RKRand() % 1000, second = RKRand() % 1000;
    RKSRand(99);
    CompiledScript drawn("Debug.trace(String.random(1000) + ',' + String.random(1000));");
    {
        PLXScriptTestSession session(drawn.Code(), &drawn.Global(), &drawn.output);
        for (int i = 0; i < 10 && !session.Execute(); ++i) {
        }
    }
    EXPECT_EQ(drawn.output.out, std::to_string(first) + "," + std::to_string(second));
}

} // namespace
