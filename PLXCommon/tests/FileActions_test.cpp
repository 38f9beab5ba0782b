// The file, file handling, report and preload actions on a page of a
// publication, against the files of the test's own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXFileAction.h"
#include "PLXCommon/Actions/PLXFileHandlingAction.h"
#include "PLXCommon/Actions/PLXPreloadResourceAction.h"
#include "PLXCommon/Actions/PLXReportAction.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Player/PLXReportFiles.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Publication/PLXSnapshotList.h"
#include "PLXCommon/Script/PLXScriptDataFunctions.h"
#include "PLXCommon/tests/PLXTestCallRow.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "platform/RKSysDebug.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptExecutionContext.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestVersionFile.h"

namespace FileActionsTest {

class FilesPlayer : public PLXTestPlayer {
public:
    PLXTextFileManager* GetTextFileManager() override { return &textFiles; }
    PLXPublication* GetPublication() override { return &pub; }
    PLXTextFileManager textFiles;
    PLXPlayerPublication pub;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<none>";
}

std::string VarText(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue* v = scope.FindVariable(name);
    if (!v)
        return "<none>";
    if (v->IsNull())
        return "null";
    RKString t;
    v->ToString(t);
    return t.GetText();
}

class FileActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* chapter = new PLXPlayerChapter(PLXObjectCode(0, 2, 1));
        player.pub.AddChild(chapter, nullptr);
        page = new PLXPlayerPage(PLXObjectCode(0, 4, 1));
        chapter->AddChild(page, nullptr);
        PLXFileAccess::SetPublicationFolder((dir.Path() + "/").c_str());
        PLXFileAccess::ForgetAnswers();
        RKSysSetMessageBoxHandler([this](const char* text, const char* caption, uint32_t flags) {
            questions.push_back(std::string(text) + "|" + caption + "|" + std::to_string(flags));
            return answer;
        });
    }
    void TearDown() override
    {
        RKSysSetMessageBoxHandler(nullptr);
        PLXFileAccess::SetPublicationFolder(nullptr);
        page->ClearProperties();
    }
    template <class A>
    int32_t Run(A& action)
    {
        action.Attach(page);
        const int32_t r = action.Execute(nullptr, 0);
        action.Detach(page);
        return r;
    }
    bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

    RKTestTempDir dir;
    FilesPlayer player;
    PLXPlayerPage* page = nullptr;
    std::vector<std::string> questions;
    int answer = RK_IDNO;
};

TEST_F(FileActions, FileActionWritesAppendsAndReadsThroughTheTextFileList)
{
    PLXFileAction fresh;
    EXPECT_EQ(fresh.GetOperation(), PLXFileAction::kWriteVariable);
    EXPECT_EQ(fresh.GetWriteMode(), 1u);
    EXPECT_TRUE(fresh.GetSubstitute());
    EXPECT_TRUE(fresh.GetNestedSubstitution());
    EXPECT_FALSE(fresh.GetNewLine());

    page->DefineVariable("who", RKScriptValue("Ann"));
    page->DefineVariable("file", RKScriptValue("answers"));
    page->DefineVariable("got", RKScriptValue(""));
    const std::string path = dir.Path() + "/answers.csv";
    // 1509 with its placeholders replaced; a missing variable's goes.
    PLXFileAction write;
    write.SetOperation(0x7F000000 | PLXFileAction::kWriteText); // only the low 20 bits count
    write.SetFileName((dir.Path() + "/<file>.csv").c_str());
    write.SetText("name <who><ghost>");
    EXPECT_EQ(Run(write), 1);
    EXPECT_EQ(Slurp(path), "name Ann");
    // Appending fields and lines; the file stays open for reading on.
    PLXFileAction field = write;
    field.SetWriteMode(PLXFileAction::kAppend);
    field.SetLineFlags(false, true, true);
    field.SetText("a \"b\"");
    Run(field);
    PLXFileAction line = field;
    line.SetLineFlags(true, false, false);
    line.SetText("second");
    Run(line);
    EXPECT_EQ(Slurp(path), "name Ann,\"a \"\"b\"\"\"\r\nsecond");
    // Reading lines goes on from where it stopped; 1504 starts again at the top.
    PLXFileAction read;
    read.SetOperation(PLXFileAction::kReadLine);
    read.SetVariableName("got");
    read.SetFileName(path.c_str());
    Run(read);
    Run(read);
    EXPECT_EQ(VarText(*page, "got"), "second");
    read.SetOperation(PLXFileAction::kRewindAndReadLine);
    Run(read);
    EXPECT_EQ(VarText(*page, "got"), "name Ann,\"a \"b\"\""); // doubled quotes read as one
    read.SetOperation(PLXFileAction::kClose);
    Run(read);
    EXPECT_EQ(player.textFiles.GetOpenCount(), 0u);
    // A file that cannot be opened changes nothing.
    read.SetOperation(PLXFileAction::kReadAll);
    read.SetFileName((dir.Path() + "/missing.txt").c_str());
    EXPECT_EQ(Run(read), 1);
    EXPECT_EQ(VarText(*page, "got"), "name Ann,\"a \"b\"\"");
}

TEST_F(FileActions, FileActionsCompareWithoutTextPasswordOrObfuscation)
{
    PLXFileAction a, b;
    a.SetFileName("x.txt");
    b.SetFileName("x.txt");
    b.SetText("other");
    b.SetScrambled(true, "key");
    EXPECT_TRUE(a.Equals(&b));
    PLXFileAction c = a;
    c.SetOperation(0x00100000 | PLXFileAction::kWriteVariable);
    EXPECT_TRUE(a.Equals(&c));
    for (int i = 0; i < 4; ++i) {
        PLXFileAction d = a;
        if (i == 0) d.SetVariableName("v");
        if (i == 1) d.SetLineFlags(true, false, false);
        if (i == 2) d.SetFileName("y.txt");
        if (i == 3) d.SetOperation(PLXFileAction::kReadAll);
        EXPECT_FALSE(a.Equals(&d)) << i;
    }
}

TEST_F(FileActions, ReportActionOpensWritesAndCloses)
{
    page->DefineVariable("reader", RKScriptValue("D:/etc\\Ann"));
    page->DefineVariable("score", RKScriptValue(7));
    PLXReportAction open;
    open.SetText((dir.Path() + "/log-<reader>").c_str());
    open.SetNumber(2);
    EXPECT_EQ(Run(open), 1);
    // The reader's text loses its folders and drive: one name in the author's folder.
    RKString name;
    player.GetReportFiles(false)->GetFilename(2, name);
    EXPECT_EQ(std::string(name.GetText()), dir.Path() + "/log-etcAnn.log");
    PLXReportAction write;
    write.SetCommand(PLXReportAction::kWrite);
    write.SetNumber(2);
    for (const char* text : {"score <score>", "ends\n", ""}) {
        write.SetText(text);
        Run(write);
    }
    // The same name under another number opens nothing.
    PLXReportAction again = open;
    again.SetNumber(1);
    Run(again);
    EXPECT_FALSE(player.GetReportFiles(false)->IsOpen(1));
    PLXReportAction close;
    close.SetCommand(PLXReportAction::kClose);
    close.SetNumber(-1);
    Run(close);
    EXPECT_FALSE(player.GetReportFiles(false)->IsOpen(2));
    EXPECT_EQ(Slurp(dir.Path() + "/log-etcAnn.log"), "score 7\r\nends\r\n\r\n");
    // An empty name closes what the number had and opens nothing.
    Run(open);
    open.SetText("<nothing>");
    Run(open);
    EXPECT_FALSE(player.GetReportFiles(false)->IsOpen(2));
    PLXReportAction noHost;
    EXPECT_EQ(noHost.Execute(nullptr, 0), 2);
}

TEST_F(FileActions, ReportActionsCompareByCommand)
{
    PLXReportAction a, b;
    a.SetText("x");
    b.SetText("x");
    EXPECT_TRUE(a.Equals(&b));
    b.SetAppend(false);
    EXPECT_FALSE(a.Equals(&b));
    a.SetCommand(PLXReportAction::kClose);
    b.SetCommand(PLXReportAction::kClose);
    b.SetText("y");
    EXPECT_TRUE(a.Equals(&b)); // a close compares its number only
    b.SetNumber(3);
    EXPECT_FALSE(a.Equals(&b));
}

TEST(FileNameSubstitution, ValuesLoseFoldersAndDrives)
{
    const struct {
        const char* value;
        const char* want;
    } cases[] = {
        {"Ann", "Ann"}, {"C:\\x\\y", "xy"}, {"../../etc/passwd", "....etcpasswd"}, {"d:", ""}, {"1:2", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLXScriptVariableSubstitution::StripFolders(c.value), c.want) << c.value;
}

TEST(FileHandlingAnswers, SavedNamesGetTheFiltersExtensionAndFoldersTheirSeparator)
{
    const struct {
        const char* name;
        const char* filter;
        uint32_t index;
        const char* want;
    } names[] = {
        {"/d/notes", "Text|*.txt|", 1, "/d/notes.txt"},
        {"/d/notes.doc", "Text|*.txt|", 1, "/d/notes.doc"},
        {"/d/notes", "Text|*.txt;*.text|All|*.*|", 1, "/d/notes.txt"},
        {"/d/notes", "Text|*.txt|All|*.*|", 2, "/d/notes."},
        {"/d/notes", "Text|*.txt|", 5, "/d/notes"},
    };
    for (const auto& c : names)
        EXPECT_EQ(PLXFileHandlingAction::AddFilterExtension(c.name, c.filter, c.index), c.want) << c.name;
    EXPECT_EQ(PLXFileHandlingAction::FolderAnswer("C:\\Data"), "C:\\Data\\");
    EXPECT_EQ(PLXFileHandlingAction::FolderAnswer("C:\\"), "C:\\");
    EXPECT_EQ(PLXFileHandlingAction::FolderAnswer("/"), "/");
    // The publication's question text is a format with the path only.
    EXPECT_EQ(PLXFileHandlingAction::FormatWithPath("Delete %s? %d%n 100%% %s", "a.txt"), "Delete a.txt? %d%n 100% ");
}

TEST_F(FileActions, FileHandlingCopiesFilesAndPatterns)
{
    dir.Write("a/one.txt", "1");
    dir.Write("a/two.TXT", "2");
    dir.Write("a/skip.doc", "3");
    chmod((dir.Path() + "/a/one.txt").c_str(), 0444);
    PLXFileHandlingAction copy;
    copy.SetOperation(PLXFileHandlingAction::kCopy);
    copy.SetFirstText((dir.Path() + "/a/*.txt").c_str());
    // A pattern into a file name copies nothing.
    copy.SetDestination((dir.Path() + "/b/x.txt").c_str());
    Run(copy);
    EXPECT_FALSE(Exists(dir.Path() + "/b"));
    copy.SetDestination((dir.Path() + "/b/").c_str());
    EXPECT_EQ(Run(copy), 1);
    EXPECT_EQ(Slurp(dir.Path() + "/b/one.txt"), "1");
    EXPECT_EQ(Slurp(dir.Path() + "/b/two.TXT"), "2");
    EXPECT_FALSE(Exists(dir.Path() + "/b/skip.doc"));
    // The copies are writable.
    EXPECT_EQ(::access((dir.Path() + "/b/one.txt").c_str(), W_OK), 0);
    // One file into a folder keeps its name; without the flag an existing copy stays.
    dir.Write("b/two.TXT", "old");
    PLXFileHandlingAction one;
    one.SetOperation(PLXFileHandlingAction::kCopy);
    one.SetFirstText((dir.Path() + "/a/two.TXT").c_str());
    one.SetDestination((dir.Path() + "/b\\").c_str());
    Run(one);
    EXPECT_EQ(Slurp(dir.Path() + "/b/two.TXT"), "old");
    one.SetFlag(true);
    Run(one);
    EXPECT_EQ(Slurp(dir.Path() + "/b/two.TXT"), "2");
    // Placeholders name the files.
    page->DefineVariable("n", RKScriptValue("skip"));
    one.SetFirstText((dir.Path() + "/a/<n>.doc").c_str());
    one.SetDestination((dir.Path() + "/c/<n>.bak").c_str());
    Run(one);
    EXPECT_EQ(Slurp(dir.Path() + "/c/skip.bak"), "3");
    // A link in the folder is not copied through.
    ASSERT_EQ(::symlink((dir.Path() + "/a/skip.doc").c_str(), (dir.Path() + "/a/link.txt").c_str()), 0);
    copy.SetDestination((dir.Path() + "/d/").c_str());
    Run(copy);
    EXPECT_TRUE(Exists(dir.Path() + "/d/two.TXT"));
    EXPECT_FALSE(Exists(dir.Path() + "/d/link.txt"));
}

TEST_F(FileActions, FileHandlingDeletesAfterAskingWhenTold)
{
    const std::string file = dir.Write("gone.txt", "x");
    PLXFileHandlingAction del;
    del.SetOperation(PLXFileHandlingAction::kDelete);
    del.SetFirstText(file.c_str());
    del.SetFlag(true);
    answer = RK_IDNO;
    Run(del);
    EXPECT_TRUE(Exists(file));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], file + "||" + std::to_string(RK_MB_YESNO | RK_MB_ICONWARNING));
    answer = RK_IDYES;
    Run(del);
    EXPECT_FALSE(Exists(file));
    // Without the flag nothing is asked.
    dir.Write("gone.txt", "x");
    del.SetFlag(false);
    Run(del);
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(questions.size(), 2u);
    // Other codes do nothing and answer 1; without a host 2.
    PLXFileHandlingAction other;
    other.SetOperation(1899);
    EXPECT_EQ(Run(other), 1);
    EXPECT_EQ(other.Execute(nullptr, 0), 2);
}

TEST(FileHandlingAction, DurationsAndEquality)
{
    const struct {
        int32_t operation;
        int32_t kind;
    } kinds[] = {{1800, 2}, {1801, 1}, {1802, 1}, {1803, 2}, {1804, 2}, {1805, 7}};
    for (const auto& c : kinds) {
        PLXFileHandlingAction a;
        a.SetOperation(c.operation);
        int32_t kind = 7;
        EXPECT_EQ(a.GetDuration(nullptr, kind), 0);
        EXPECT_EQ(kind, c.kind) << c.operation;
    }
    PLXFileHandlingAction a, b;
    a.SetOperation(1802);
    b.SetOperation(1802);
    a.SetFirstText("x");
    b.SetFirstText("x");
    b.SetVariableName("v");
    b.SetFlag(true);
    EXPECT_TRUE(a.Equals(&b)); // a delete compares its path only
    a.SetOperation(1803);
    b.SetOperation(1803);
    EXPECT_FALSE(a.Equals(&b));
    a.SetOperation(1801);
    b.SetOperation(1801);
    EXPECT_FALSE(a.Equals(&b));
    b.SetFlag(false);
    EXPECT_TRUE(a.Equals(&b));
}

TEST_F(FileActions, PreloadReadsResourcesThroughAndTracesMissingOnes)
{
    PLXFileManager files;
    player.files = &files;
    const std::string big = dir.Write("big.wav", std::string(3 * 1048576 / 2, 'x'));
    PLXResourceIdentifier sound, missing, picture;
    sound.SetFileName(big.c_str(), -1);
    sound.SetType(PLXResourceType::Wave);
    missing.SetFileName((dir.Path() + "/none.wav").c_str(), -1);
    missing.SetType(PLXResourceType::Wave);
    picture.SetFileName((dir.Path() + "/p.png").c_str(), -1);
    picture.SetType(PLXResourceType::Bitmap);
    EXPECT_EQ(PLXPreloadResourceAction::ReadThrough(sound), 1048576);
    std::string trace;
    RKSetTraceCapture([&](const std::string& t) { trace += t; });
    EXPECT_EQ(PLXPreloadResourceAction::ReadThrough(missing), -1);
    RKSetTraceCapture({});
    EXPECT_NE(trace.find("Preload file open failed!\n"), std::string::npos);
    EXPECT_TRUE(PLXPreloadResourceAction::IsImage(picture));
    EXPECT_FALSE(PLXPreloadResourceAction::IsImage(sound));
    // Without a view nothing is loaded and the mark stays clear.
    PLXPreloadResourceAction preload;
    preload.AddResource(picture);
    preload.AddResource(sound);
    preload.Attach(page);
    EXPECT_EQ(preload.Execute(nullptr, 0), 1);
    EXPECT_FALSE(preload.IsLoaded());
    preload.Detach(page);
    PLXPreloadResourceAction other;
    other.AddResource(picture);
    EXPECT_FALSE(preload.Equals(&other));
    other.AddResource(sound);
    EXPECT_TRUE(preload.Equals(&other));
    player.files = nullptr;
}

RKScriptValue CallReportRow(const char* name, std::vector<RKScriptValue> args)
{
    return PLXTestCallRow(PLXScriptDataFunctions::MethodTable, name, std::move(args));
}

TEST_F(FileActions, ReportRowsOpenWriteNameAndCloseClampedNumbers)
{
    const auto str = [](const std::string& t) { return RKScriptValue(t.c_str()); };
    // Nothing is made before a name is set.
    CallReportRow("ReportWriteString", {str("lost")});
    EXPECT_EQ(player.GetReportFiles(false), nullptr);
    EXPECT_FALSE(CallReportRow("ReportSetFilename", {str("")}).ToBoolean());
    // The number is held within 0..4; the extension becomes ".log".
    EXPECT_TRUE(CallReportRow("ReportSetFilename", {str(dir / "results.txt"), RKScriptValue::MakeBoolean(false),
                                                    RKScriptValue(9)})
                    .ToBoolean());
    RKString name;
    CallReportRow("ReportGetFilename", {RKScriptValue(4)}).ToString(name);
    EXPECT_EQ(std::string(name.GetText()), dir / "results.log");
    CallReportRow("ReportGetFilename", {}).ToString(name);
    EXPECT_EQ(std::string(name.GetText()), "");
    CallReportRow("ReportWriteString", {str("one\ntwo"), RKScriptValue(4)});
    CallReportRow("ReportWriteString", {str(""), RKScriptValue(4)});
    // The same file under another number is refused.
    EXPECT_FALSE(CallReportRow("ReportSetFilename", {str(dir / "results.log")}).ToBoolean());
    // -7 is held at -1: every file closes.
    CallReportRow("ReportClose", {RKScriptValue(-7)});
    EXPECT_FALSE(player.GetReportFiles(false)->IsOpen(4));
    EXPECT_EQ(Slurp(dir / "results.log"), "one\r\ntwo");
    // Appending is the default.
    EXPECT_TRUE(CallReportRow("ReportSetFilename", {str(dir / "results")}).ToBoolean());
    CallReportRow("ReportWriteString", {str("!")});
    CallReportRow("ReportClose", {});
    EXPECT_EQ(Slurp(dir / "results.log"), "one\r\ntwo!");
}

TEST_F(FileActions, FileVersionRowReadsTheFirstTranslationsText)
{
    const std::string english = RKTestMakeVersionLibrary(dir, "en", "1.2.3.4 beta");
    const std::string german = RKTestMakeVersionLibrary(dir, "de", "5.0 (Deutsch)", 0x407, 1252);
    ASSERT_FALSE(english.empty() || german.empty()) << "windres and the MinGW linker make the fixtures";
    const auto version = [](const std::string& path) {
        RKString text;
        CallReportRow("GetFileVersion", {RKScriptValue(path.c_str())}).ToString(text);
        return std::string(text.GetText());
    };
    EXPECT_EQ(version(english), "1.2.3.4 beta");
    EXPECT_EQ(version(german), "5.0 (Deutsch)");
    EXPECT_EQ(version(dir.Write("plain.dll", "not a program")), "");
    EXPECT_EQ(version(dir / "missing.dll"), "");
    EXPECT_EQ(version(""), "");
}

class BusyPlayer : public PLXTestPlayer {
public:
    void SetBusy(int32_t value) override
    {
        values.push_back(value);
        PLXTestPlayer::SetBusy(value);
    }
    std::vector<int32_t> values;
};

TEST(SnapshotWaitCursor, PicturesAreWrittenUnderTheWaitCursor)
{
    BusyPlayer player;
    player.SetBusy(3);
    player.values.clear();
    EXPECT_FALSE(PLXSnapshotList::SaveViewImage(RKString("x.png"), nullptr));
    // Busy while writing, then the earlier value again.
    EXPECT_EQ(player.values, (std::vector<int32_t>{1, 3}));
}

} // namespace FileActionsTest
