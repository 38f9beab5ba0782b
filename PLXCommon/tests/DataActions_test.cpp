// The registry and variable math actions on a page of a publication, and
// the global text, registry, INI and file-state functions, each against
// the registry store and files of the test's own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXClipboardAction.h"
#include "PLXCommon/Actions/PLXRegistryAction.h"
#include "PLXCommon/Actions/PLXTextInfoAction.h"
#include "PLXCommon/Actions/PLXVariableMathAction.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Publication/PLXPublicationRegistryKey.h"
#include "PLXCommon/Script/PLXScriptDataFunctions.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "PLXCommon/tests/PLXTestCallRow.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptExecutionContext.h"
#include "testsupport/RKTestTempDir.h"

namespace DataActionsTest {

const uint8_t kGuid[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const char* const kKey = "Software\\Brenvale\\Quelo Publication Data\\12345678-9abc-def0-0123-456789abcdef";

std::string Text(const RKScriptValue& v)
{
    RKString t;
    v.ToString(t);
    return std::string(t.GetText(), size_t(t.GetLength()));
}

std::string VarText(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue* v = scope.FindVariable(name);
    if (v && v->IsUndefined())
        return "undefined";
    return v ? Text(*v) : "<none>";
}

// A publication with one page whose scope holds the variables.
struct Publication {
    Publication()
    {
        pub.SetGuid(kGuid);
        auto* chapter = new PLXPlayerChapter(PLXObjectCode(0, 2, 1));
        pub.AddChild(chapter, nullptr);
        page = new PLXPlayerPage(PLXObjectCode(0, 4, 1));
        chapter->AddChild(page, nullptr);
    }
    PLXTestApp app;
    PLXPlayerPublication pub;
    PLXPlayerPage* page;
};

std::string RegistryText(RKSysHKEY root, const std::string& key, const char* name)
{
    RKSysHKEY h = 0;
    if (RKSysRegOpenKeyEx(root, key.c_str(), 0, RK_KEY_READ, &h) != RK_ERROR_SUCCESS)
        return "<no key>";
    char buffer[4096] = {};
    uint32_t size = sizeof buffer - 1, type = 0;
    const int32_t r = RKSysRegQueryValueEx(h, name, &type, buffer, &size);
    RKSysRegCloseKey(h);
    if (r != RK_ERROR_SUCCESS)
        return "<no value>";
    return std::string(buffer, size) + "|" + std::to_string(type);
}

// Runs a row of a function table.
RKScriptValue Call(const PLXScriptMethodEntry* table, const char* name, std::vector<RKScriptValue> args = {})
{
    return PLXTestCallRow(table, name, std::move(args));
}

RKScriptValue Str(const char* text)
{
    return RKScriptValue(text);
}

struct TraceLines {
    TraceLines()
    {
        RKSetTraceCapture([this](const std::string& t) { text += t; });
    }
    ~TraceLines() { RKSetTraceCapture({}); }
    std::string text;
};


TEST(VariableMathAction, OperationsByTable)
{
    Publication p;
    PLXPlayerPage& page = *p.page;
    const struct {
        const char* start;
        int32_t operation;
        double constant;
        const char* want;
    } cases[] = {
        {"5", 1700, 2.5, "7.5"},      {"5", 1701, 7, "-2"},   {"1.5", 1702, 4, "6"},
        {"1", 1703, 0, "Infinity"},   {"0", 1703, 0, "NaN"},  {"12abc", 1700, 0, "12"},
        {"abc", 1700, 1, "1"},        {"2.5", 1705, 0, "3"},  {"-2.5", 1705, 0, "-3"},
        {"2.4999", 1705, 0, "2"},     {"9", 1799, 1, "undefined"},
    };
    for (const auto& c : cases) {
        page.DefineVariable("t", RKScriptValue(c.start));
        PLXVariableMathAction a;
        a.SetTarget("t");
        a.SetOperation(c.operation);
        a.SetConstant(c.constant);
        a.Attach(&page);
        EXPECT_EQ(a.Execute(nullptr, 0), 1);
        EXPECT_EQ(VarText(page, "t"), c.want) << c.start << " " << c.operation;
        a.Detach(&page);
    }
    PLXVariableMathAction none;
    none.SetTarget("t");
    EXPECT_EQ(none.Execute(nullptr, 0), 2); // no host
    // A target no scope has: nothing is made.
    none.SetTarget("ghost");
    none.Attach(&page);
    EXPECT_EQ(none.Execute(nullptr, 0), 1);
    EXPECT_EQ(VarText(page, "ghost"), "<none>");
    page.ClearProperties();
}

TEST(VariableMathAction, RandomOperandsAndVariableOperands)
{
    Publication p;
    PLXPlayerPage& page = *p.page;
    page.DefineVariable("t", RKScriptValue(100));
    page.DefineVariable("n", RKScriptValue(-6));
    PLXVariableMathAction a;
    a.SetTarget("t");
    a.SetOperation(PLXVariableMathAction::kRandom);
    a.SetOperandVariable("n");
    a.Attach(&page);
    // 1 + r % 6 of the shared generator, for -6 as for 6.
    RKSRand(77);
    std::vector<int32_t> want, got;
    for (int i = 0; i < 40; ++i)
        want.push_back(1 + RKRand() % 6);
    RKSRand(77);
    for (int i = 0; i < 40; ++i) {
        a.Execute(nullptr, 0);
        got.push_back(page.FindVariable("t")->ToInteger());
    }
    EXPECT_EQ(got, want);
    // An operand that truncates to 0 has no range: the target stays.
    for (double zero : {0.0, 0.9, -0.9}) {
        page.SetVariable("n", RKScriptValue(zero));
        page.SetVariable("t", RKScriptValue(55));
        a.Execute(nullptr, 0);
        EXPECT_EQ(VarText(page, "t"), "55") << zero;
    }
    // A missing operand variable changes nothing.
    a.SetOperation(PLXVariableMathAction::kAdd);
    a.SetOperandVariable("missing");
    a.Execute(nullptr, 0);
    EXPECT_EQ(VarText(page, "t"), "55");
    a.SetOperandVariable("n");
    page.SetVariable("n", RKScriptValue("4.5"));
    a.Execute(nullptr, 0);
    EXPECT_EQ(VarText(page, "t"), "59.5");
    page.ClearProperties();
}

TEST(VariableMathAction, FormatsIntoTheSecondVariable)
{
    Publication p;
    PLXPlayerPage& page = *p.page;
    const struct {
        bool zero;
        int32_t width, precision;
        const char* want;
    } cases[] = {{true, 8, 2, "00003.14"}, {false, 0, 2, "3.14"}, {false, 8, 2, "    3.14"}, {false, 0, 0, "3"}};
    for (const auto& c : cases) {
        page.DefineVariable("t", RKScriptValue(3.14159));
        page.DefineVariable("out", RKScriptValue());
        PLXVariableMathAction a;
        a.SetTarget("t");
        a.SetOperation(PLXVariableMathAction::kFormat);
        a.SetOperandVariable("out");
        a.SetFormat(c.zero, c.width, c.precision);
        a.Attach(&page);
        a.Execute(nullptr, 0);
        EXPECT_EQ(VarText(page, "out"), c.want);
        EXPECT_EQ(VarText(page, "t"), "3.14159"); // the target keeps its value
    }
    // Width and precision past the buffer are held within its 1,024 bytes.
    EXPECT_EQ(PLXVariableMathAction::Format(1.5, true, 2000000000, 5).size(), 1023u);
    EXPECT_EQ(PLXVariableMathAction::Format(1.5, false, -5, 2000000000).size(), 1023u);
    // Stored with a constant operand, formatting has no destination.
    PLXVariableMathAction k;
    k.SetTarget("t");
    k.SetOperation(PLXVariableMathAction::kFormat);
    k.SetConstant(1);
    k.Attach(&page);
    page.SetVariable("out", RKScriptValue("kept"));
    EXPECT_EQ(k.Execute(nullptr, 0), 1);
    EXPECT_EQ(VarText(page, "out"), "kept");
    // Equal by every stored field; the constant as a number.
    PLXVariableMathAction a, b;
    a.SetConstant(2);
    b.SetConstant(2.0);
    EXPECT_TRUE(a.Equals(&b));
    b.SetFormat(false, 0, 1);
    EXPECT_FALSE(a.Equals(&b));
    page.ClearProperties();
}

TEST(RegistryAction, WritesReadsAndDeletesUnderThePublicationsKey)
{
    EXPECT_EQ(std::string(PLXPublicationRegistryKey::FromGuid(kGuid).GetText()), kKey);
    Publication p;
    PLXPlayerPage& page = *p.page;
    PLXPageInstanceCopy copy(&page);
    page.DefineVariable("answer", RKScriptValue("forty two"));
    page.DefineVariable("back", RKScriptValue("old"));
    PLXRegistryAction w;
    w.SetOperation(0x7F000000 | PLXRegistryAction::kWrite); // only the low 20 bits count
    w.SetValueName("Answer");
    w.SetVariableName("answer");
    w.SetFromVariable(true);
    w.Attach(&copy);
    EXPECT_EQ(w.Execute(nullptr, 0), 1);
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, kKey, "Answer"), std::string("forty two\0|1", 12));
    // A missing variable writes the empty text.
    w.SetVariableName("ghost");
    w.Execute(nullptr, 0);
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, kKey, "Answer"), std::string("\0|1", 3));
    // The default value, written and read back (a page as its own host).
    w.SetFromVariable(false);
    w.SetValueName("");
    w.SetText("default text");
    w.Attach(&page);
    w.Execute(nullptr, 0);
    PLXRegistryAction r;
    r.SetOperation(PLXRegistryAction::kRead);
    r.SetVariableName("back");
    r.Attach(&page);
    r.Execute(nullptr, 0);
    EXPECT_EQ(VarText(page, "back"), "default text");
    // 1,022 characters and their zero are read; one more is not.
    w.SetValueName("Long");
    r.SetValueName("Long");
    w.SetText(std::string(1022, 'x').c_str());
    w.Execute(nullptr, 0);
    r.Execute(nullptr, 0);
    EXPECT_EQ(VarText(page, "back"), std::string(1022, 'x'));
    w.SetText(std::string(1023, 'y').c_str());
    w.Execute(nullptr, 0);
    {
        TraceLines trace;
        r.Execute(nullptr, 0);
        EXPECT_NE(trace.text.find(std::string("Warning: registration database read failed for key '") + kKey),
                  std::string::npos);
    }
    EXPECT_EQ(VarText(page, "back"), std::string(1022, 'x'));
    // A read into a variable no scope has makes none.
    r.SetVariableName("nobody");
    r.Execute(nullptr, 0);
    EXPECT_EQ(VarText(page, "nobody"), "<none>");
    // Delete one value, then everything with the bookmarks.
    PLXRegistryAction d;
    d.SetOperation(PLXRegistryAction::kDeleteValue);
    d.SetValueName("Long");
    d.Attach(&page);
    d.Execute(nullptr, 0);
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, kKey, "Long"), "<no value>");
    RKSysHKEY marks = 0;
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, (std::string(kKey) + "\\Bookmarks").c_str(), &marks), 0);
    RKSysRegSetValueEx(marks, "0", RK_REG_SZ, "p", 2);
    RKSysRegCloseKey(marks);
    d.SetOperation(PLXRegistryAction::kDeleteAll);
    d.Execute(nullptr, 0);
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, kKey, "Answer"), "<no key>");
    {
        TraceLines trace;
        d.SetOperation(PLXRegistryAction::kDeleteValue);
        d.Execute(nullptr, 0);
        EXPECT_NE(trace.text.find("Warning: registration database delete failed for key"), std::string::npos);
    }
    PLXRegistryAction c(w);
    EXPECT_TRUE(w.Equals(&c));
    c.SetVariableName("other"); // not compared while the literal text is written
    EXPECT_TRUE(w.Equals(&c));
    c.SetAllUsers(true);
    EXPECT_FALSE(w.Equals(&c));
    page.ClearProperties();
}

TEST(RegistryAction, AnUnwritableMachineBranchGivesTheWriteFailedTrace)
{
    setenv("RK_REGISTRY_MACHINE_READONLY", "1", 1);
    RKSysRegCloseStores();
    Publication p;
    PLXRegistryAction w;
    w.SetOperation(PLXRegistryAction::kWrite);
    w.SetAllUsers(true);
    w.SetValueName("v");
    w.SetText("t");
    w.Attach(p.page);
    TraceLines trace;
    EXPECT_EQ(w.Execute(nullptr, 0), 1);
    EXPECT_NE(trace.text.find("Warning: registration database write failed for key"), std::string::npos);
    EXPECT_EQ(RegistryText(RK_HKEY_LOCAL_MACHINE, kKey, "v"), "<no key>");
    unsetenv("RK_REGISTRY_MACHINE_READONLY");
    RKSysRegCloseStores();
    p.page->ClearProperties();
}

// The replacement's quick ways (same length written over a copy, other
// lengths placed first) give what a plain find-and-replace loop gives.
TEST(TextFunctions, ReplaceMatchesAPlainLoop)
{
    auto plain = [](std::string s, const std::string& find, const std::string& with) {
        if (s.empty() || find.empty())
            return s;
        size_t at = 0;
        for (int k = 0; k <= 10000 && (at = s.find(find, at)) != std::string::npos; ++k) {
            s.replace(at, find.size(), with);
            at += with.size();
        }
        return s;
    };
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "the fox and the foxes, fo";
    const struct {
        std::string text, find, with;
    } cases[] = {
        {line, "fox", "cat"},           {line, "fox", "wolf"},         {line, "fox", ""},
        {line, "fo", "x"},              {"aaaa", "aa", "ab"},          {"aaaa", "aa", "a"},
        {"aaaa", "aa", "aaa"},          {"abc", "abc", "xyz"},         {"abc", "abcd", "x"},
        {"fox", "fox", ""},             {"no match", "fox", "cat"},    {"xfoxfox", "fox", "fox"},
        {std::string(10005, 'a'), "a", "b"}, {std::string(10005, 'a'), "a", "bc"},
        {std::string(20010, 'a'), "aa", "b"}, {std::string("a\0b\0", 4), std::string(1, '\0'), "-"},
        {line, "fox", "a replacement longer than one block"}, {line, "the fox and", "a"},
        {"xxfo", "fox", "cat"},         {"ffox", "fox", "dogs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLXScriptTextFunctions::Replace(c.text, c.find, c.with), plain(c.text, c.find, c.with))
            << c.find << " -> " << c.with << " in " << c.text.substr(0, 30);
}

TEST(TextFunctions, CountsReplacementsColoursAndGuids)
{
    PLXTestApp app;
    const auto* t = PLXScriptTextFunctions::MethodTable;
    EXPECT_EQ(Call(t, "CountLines", {Str("a\nb\nc")}).ToInteger(), 3);
    EXPECT_EQ(Call(t, "CountWords", {Str("  one\tsecond")}).ToInteger(), 2);
    EXPECT_TRUE(Call(t, "CountLines", {RKScriptValue(12)}).IsUndefined());
    EXPECT_TRUE(Call(t, "CountWords").IsUndefined());
    EXPECT_EQ(Call(t, "RGB", {RKScriptValue(255), RKScriptValue(0), RKScriptValue(256)}).ToInteger(), 255);
    EXPECT_EQ(Call(t, "RGB", {RKScriptValue(1), RKScriptValue(2)}).ToInteger(), 1 + 512);
    EXPECT_EQ(Text(Call(t, "StringReplace", {Str("aaa"), Str("a"), Str("aa")})), "aaaaaa");
    EXPECT_TRUE(Call(t, "StringReplace", {Str("aaa"), Str("a")}).IsUndefined());
    // The first occurrence and 10,000 more.
    const std::string many = PLXScriptTextFunctions::Replace(std::string(10005, 'a'), "a", "b");
    EXPECT_EQ(many, std::string(10001, 'b') + std::string(4, 'a'));
    const std::string guid = Text(Call(t, "GenerateGUID"));
    ASSERT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[14], '4');
    EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos);
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef-"), std::string::npos);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(Text(Call(t, "GetLocale", {RKScriptValue(1)})), "DE");
    EXPECT_EQ(Text(Call(t, "GetLocale", {RKScriptValue(2)})), "de");
    EXPECT_EQ(Text(Call(t, "GetLocale")), "DEU");
    unsetenv("LC_ALL");
}

TEST(DataFunctions, RegistryRowsKeepToTheSoftwareBranches)
{
    PLXTestApp app;
    const auto* t = PLXScriptDataFunctions::MethodTable;
    const struct {
        const char* path;
        bool stored;
    } writes[] = {
        {"HKEY_CURRENT_USER\\Software\\Test", true},   {"hkey_local_machine\\SOFTWARE\\Test", true},
        {"HKEY_CURRENT_USER\\SYSTEM\\Test", false},    {"HKEY_CLASSES_ROOT\\Software\\Test", false},
        {"\\Software\\Test", false},                   {"HKEY_NOWHERE\\Software\\Test", false},
        {"HKEY_CURRENT_USER", false},                  {"HKEY_CURRENT_USER\\Softwarex\\Test", false},
    };
    for (const auto& w : writes) {
        EXPECT_EQ(Call(t, "WriteRegistryValue", {Str(w.path), Str("n"), Str("12")}).ToBoolean(), w.stored) << w.path;
        EXPECT_EQ(Text(Call(t, "ReadRegistryKey", {Str(w.path), Str("n")})), w.stored ? "12" : "") << w.path;
    }
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, "Software\\Test", "n"), std::string("12\0|1", 5));
    EXPECT_EQ(RegistryText(RK_HKEY_CURRENT_USER, "System\\Test", "n"), "<no key>");
    // Booleans and numbers are stored as 32-bit numbers and read as numbers.
    const char* key = "HKEY_CURRENT_USER\\Software\\Test";
    EXPECT_TRUE(Call(t, "WriteRegistryValue", {Str(key), Str("b"), RKScriptValue::MakeBoolean(true)}).ToBoolean());
    EXPECT_TRUE(Call(t, "WriteRegistryValue", {Str(key), Str("d"), RKScriptValue(7.9)}).ToBoolean());
    const RKScriptValue b = Call(t, "ReadRegistryKey", {Str(key), Str("b")});
    EXPECT_TRUE(b.IsNumber());
    EXPECT_EQ(b.ToInteger(), 1);
    EXPECT_EQ(Call(t, "ReadRegistryKey", {Str(key), Str("d")}).ToInteger(), 7);
    EXPECT_EQ(Text(Call(t, "ReadRegistryKey", {Str(key), Str("missing")})), "");
    EXPECT_EQ(Text(Call(t, "ReadRegistryKey", {Str(key)})), "");
    EXPECT_TRUE(Call(t, "DeleteRegistryValue", {Str(key), Str("b")}).ToBoolean());
    EXPECT_FALSE(Call(t, "DeleteRegistryValue", {Str(key), Str("b")}).ToBoolean());
    EXPECT_FALSE(Call(t, "DeleteRegistryValue", {Str("HKEY_CURRENT_USER\\System\\Test"), Str("n")}).ToBoolean());
    EXPECT_FALSE(Call(t, "WriteRegistryValue", {Str(key), Str("x")}).ToBoolean());
}

TEST(DataFunctions, IniRowsAndFileStates)
{
    PLXTestApp app;
    RKTestTempDir dir;
    const auto* t = PLXScriptDataFunctions::MethodTable;
    const std::string ini = dir.Write("a.ini", "[Reader]\r\nName=Ann\r\nScore = 9 \r\n;note\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(Text(Call(t, "GetINIFileData", {Str(ini.c_str()), Str("reader"), Str("score")})), "9");
    EXPECT_EQ(Text(Call(t, "GetINIFileData", {Str(ini.c_str()), Str("reader"), Str("none")})), "");
    EXPECT_TRUE(Call(t, "GetINIFileData", {Str(ini.c_str()), Str("reader")}).IsNull());
    EXPECT_EQ(Text(Call(t, "GetINISectionData", {Str(ini.c_str()), Str("READER")})), "Name=Ann\nScore=9\n");
    EXPECT_TRUE(Call(t, "GetINISectionData", {Str(ini.c_str())}).IsNull());
    // A section longer than the 2,048-byte buffer is cut there.
    std::string big = "[S]\r\n";
    for (int i = 0; i < 300; ++i)
        big += "key" + std::to_string(i) + "=value\r\n";
    const std::string bigIni = dir.Write("big.ini", big);
    EXPECT_LE(Text(Call(t, "GetINISectionData", {Str(bigIni.c_str()), Str("S")})).size(), 2047u);
    const std::string plain = dir.Write("plain.txt", "x");
    const std::string locked = dir.Write("locked.txt", "x");
    chmod(locked.c_str(), 0444);
    EXPECT_EQ(Call(t, "FileExists", {Str(plain.c_str())}).ToInteger(), 1);
    EXPECT_EQ(Call(t, "FileExists", {Str(locked.c_str())}).ToInteger(), 2);
    EXPECT_EQ(Call(t, "FileExists", {Str(dir.Path().c_str())}).ToInteger(), 0);
    EXPECT_EQ(Call(t, "FileExists", {Str((dir / "none.txt").c_str())}).ToInteger(), 0);
    EXPECT_EQ(Call(t, "FileExists").ToInteger(), 0);
    chmod(locked.c_str(), 0644);
}

TEST(TextInfoAction, CountsWordsAndLinesOfVariables)
{
    Publication p;
    PLXPlayerPage& page = *p.page;
    const struct {
        const char* text;
        int32_t operation;
        int32_t want;
    } cases[] = {
        {"  two  words \n", 1900, 2}, {"", 1900, 0},   {"one\rtwo three", 1900, 2}, {"", 1901, 1},
        {"a\nb\n", 1901, 3},          {"a\tb\nc", 1900, 3}, {"x", 1999, 0},
    };
    for (const auto& c : cases) {
        page.DefineVariable("src", RKScriptValue(c.text));
        page.DefineVariable("count", RKScriptValue(-1));
        PLXTextInfoAction a;
        a.SetOperation(c.operation);
        a.SetResult("count");
        a.SetSourceVariable("src");
        EXPECT_EQ(a.Execute(nullptr, 0), 2);
        a.Attach(&page);
        EXPECT_EQ(a.Execute(nullptr, 0), 1);
        EXPECT_EQ(page.FindVariable("count")->ToInteger(), c.want) << c.text << " " << c.operation;
    }
    // A missing source leaves the result; an object that is no text gives 0.
    PLXTextInfoAction a;
    a.SetResult("count");
    a.SetSourceVariable("missing");
    a.Attach(&page);
    a.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("count")->ToInteger(), 0);
    page.SetVariable("count", RKScriptValue(9));
    a.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("count")->ToInteger(), 9);
    a.SetTextObject(PLXObjectCode(1, 3, 77));
    a.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("count")->ToInteger(), 0);
    // The result variable is not compared.
    PLXTextInfoAction b(a);
    b.SetResult("elsewhere");
    EXPECT_TRUE(a.Equals(&b));
    b.SetTextObject(PLXObjectCode(1, 3, 78));
    EXPECT_FALSE(a.Equals(&b));
    page.ClearProperties();
}

// An application whose publication lies in a folder of the test's own.
class PublicationApp : public PLXTestApp {
public:
    PLXPublication* GetPublication() override { return &pub; }
    PLXPlayerPublication pub;
};

class FileFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        pubFolder = dir.Path() + "/pub";
        app.pub.SetPath((pubFolder + "/book.plx").c_str());
        dir.Write("pub/book.plx", "x");
        PLXFileAccess::SetPublicationFolder((pubFolder + "/").c_str());
        PLXFileAccess::ForgetAnswers();
        RKSysSetMessageBoxHandler([this](const char* text, const char*, uint32_t flags) {
            questions.push_back(std::string(text) + " " + std::to_string(flags & 0x0F));
            return answers.empty() ? RK_IDNO : [this] {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }();
        });
    }
    void TearDown() override
    {
        RKSysSetMessageBoxHandler(nullptr);
        PLXFileAccess::SetPublicationFolder(nullptr);
        PLXFileAccess::ForgetAnswers();
    }
    bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

    RKTestTempDir dir;
    PublicationApp app;
    std::string pubFolder;
    std::vector<std::string> questions;
    std::vector<int> answers;
    const PLXScriptMethodEntry* t = PLXScriptDataFunctions::MethodTable;
};

TEST_F(FileFunctions, DeletePatternsStayInsideThePublicationsFolder)
{
    for (const char* name : {"pub/a.tmp", "pub/b.TMP", "pub/keep.txt", "pub/locked.tmp", "pub/sub/c.tmp",
                             "pub2/d.tmp", "out/e.tmp"})
        dir.Write(name, "x");
    chmod((pubFolder + "/locked.tmp").c_str(), 0444);
    // Without the prefix, and in a folder beside the publication's: nothing.
    EXPECT_FALSE(Call(t, "DeleteFile", {Str((pubFolder + "/*.tmp").c_str())}).ToBoolean());
    EXPECT_FALSE(Call(t, "DeleteFile", {Str(("|" + dir.Path() + "/pub2/*.tmp").c_str())}).ToBoolean());
    EXPECT_FALSE(Call(t, "DeleteFile", {Str(("|" + pubFolder + "/../out/*.tmp").c_str())}).ToBoolean());
    EXPECT_TRUE(Exists(dir.Path() + "/pub2/d.tmp"));
    EXPECT_TRUE(Exists(dir.Path() + "/out/e.tmp"));
    // With it: the matches, read-only files and the publication left alone.
    EXPECT_TRUE(Call(t, "DeleteFile", {Str("|*.tmp")}).ToBoolean());
    EXPECT_FALSE(Exists(pubFolder + "/a.tmp"));
    EXPECT_FALSE(Exists(pubFolder + "/b.TMP"));
    EXPECT_TRUE(Exists(pubFolder + "/locked.tmp"));
    EXPECT_TRUE(Exists(pubFolder + "/keep.txt"));
    EXPECT_TRUE(Exists(pubFolder + "/sub/c.tmp"));
    EXPECT_FALSE(Call(t, "DeleteFile", {Str("|*.plx")}).ToBoolean());
    EXPECT_TRUE(Exists(pubFolder + "/book.plx"));
    EXPECT_TRUE(Call(t, "DeleteFile", {Str("|sub\\*.tmp")}).ToBoolean());
    EXPECT_FALSE(Exists(pubFolder + "/sub/c.tmp"));
    chmod((pubFolder + "/locked.tmp").c_str(), 0644);
}

TEST_F(FileFunctions, DeleteAsksFileByFileOrMovesToTheTrash)
{
    for (const char* name : {"pub/1.log", "pub/2.log", "pub/3.log"})
        dir.Write(name, "x");
    // Yes, No, then the last file asked with Yes and No only.
    answers = {RK_IDYES, RK_IDNO, RK_IDYES};
    EXPECT_TRUE(Call(t, "DeleteFile", {Str("|*.log"), RKScriptValue::MakeBoolean(true)}).ToBoolean());
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].back(), '3');
    EXPECT_EQ(questions[2].back(), '4');
    EXPECT_FALSE(Exists(pubFolder + "/1.log"));
    EXPECT_TRUE(Exists(pubFolder + "/2.log"));
    EXPECT_FALSE(Exists(pubFolder + "/3.log"));
    // Cancel ends the list: nothing deleted, false.
    answers = {RK_IDCANCEL};
    dir.Write("pub/4.log", "x");
    EXPECT_FALSE(Call(t, "DeleteFile", {Str("|*.log"), RKScriptValue::MakeBoolean(true)}).ToBoolean());
    EXPECT_TRUE(Exists(pubFolder + "/2.log"));
    // To the trash, read back by the desktop's own tool.
    EXPECT_TRUE(Call(t, "DeleteFile", {Str("|*.log"), RKScriptValue::MakeBoolean(false),
                                        RKScriptValue::MakeBoolean(true)})
                    .ToBoolean());
    EXPECT_FALSE(Exists(pubFolder + "/2.log"));
    const std::string listed = RKTestCommandOutput("trash-list 2>/dev/null");
    EXPECT_NE(listed.find(pubFolder + "/2.log"), std::string::npos) << listed;
    EXPECT_NE(listed.find(pubFolder + "/4.log"), std::string::npos) << listed;
}

TEST_F(FileFunctions, CopyAndIniWritesGoThroughTheWritingCheck)
{
    const std::string source = dir.Write("pub/src.txt", "data");
    // Into a folder path: the source's name, the folder made.
    EXPECT_TRUE(Call(t, "CopyFile", {Str(source.c_str()), Str((pubFolder + "/new\\folder\\").c_str())}).ToBoolean());
    EXPECT_TRUE(Exists(pubFolder + "/new/folder/src.txt"));
    // A bare name lands beside the source.
    EXPECT_TRUE(Call(t, "CopyFile", {Str(source.c_str()), Str("copy.txt")}).ToBoolean());
    EXPECT_TRUE(Exists(pubFolder + "/copy.txt"));
    // Overwrite asked and refused.
    answers = {RK_IDNO};
    EXPECT_FALSE(Call(t, "CopyFile", {Str(source.c_str()), Str("copy.txt"), RKScriptValue::MakeBoolean(true)}).ToBoolean());
    EXPECT_EQ(questions.size(), 1u);
    // Outside the allowed folders the reader is asked; refused, nothing written.
    questions.clear();
    const std::string outside = "/proc/self/../rk-no-such-place/x.txt";
    EXPECT_FALSE(Call(t, "CopyFile", {Str(source.c_str()), Str(outside.c_str())}).ToBoolean());
    const std::string ini = pubFolder + "/answers.ini";
    EXPECT_TRUE(Call(t, "SetINIFileData", {Str(ini.c_str()), Str("Reader"), Str("Score"), RKScriptValue(7)}).ToBoolean());
    EXPECT_EQ(Text(Call(t, "GetINIFileData", {Str(ini.c_str()), Str("reader"), Str("score")})), "7");
    EXPECT_FALSE(Call(t, "SetINIFileData", {Str(ini.c_str()), Str("Reader"), Str("Score")}).ToBoolean());
    // A link as the file is refused.
    ASSERT_EQ(symlink(source.c_str(), (pubFolder + "/link.ini").c_str()), 0);
    EXPECT_FALSE(Call(t, "SetINIFileData", {Str((pubFolder + "/link.ini").c_str()), Str("a"), Str("b"), Str("c")}).ToBoolean());
    EXPECT_EQ(Text(Call(t, "GetINIFileData", {Str(source.c_str()), Str("a"), Str("b")})), "");
}

TEST(ClipboardAction, CopiesAndPastesVariableText)
{
    Publication p;
    PLXPlayerPage& page = *p.page;
    page.DefineVariable("n", RKScriptValue(3.5));
    page.DefineVariable("out", RKScriptValue("kept"));
    PLXClipboardAction copy, paste;
    copy.SetOperation(PLXClipboardAction::kCopyVariable);
    copy.SetVariable("n");
    paste.SetOperation(PLXClipboardAction::kPasteText);
    paste.SetVariable("out");
    EXPECT_EQ(copy.Execute(nullptr, 0), 2);
    copy.Attach(&page);
    paste.Attach(&page);
    EXPECT_EQ(copy.Execute(nullptr, 0), 1);
    EXPECT_EQ(paste.Execute(nullptr, 0), 1);
    EXPECT_EQ(VarText(page, "out"), "3.5");
    // Text from elsewhere without a terminator is taken to its block's end;
    // a clipboard holding only a picture pastes nothing.
    for (const bool picture : {false, true}) {
        ASSERT_TRUE(RKSysOpenClipboard(0));
        RKSysEmptyClipboard();
        RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, 3);
        std::memcpy(RKSysGlobalLock(block), "abc", 3);
        RKSysGlobalUnlock(block);
        RKSysSetClipboardData(picture ? RK_CF_DIB : RK_CF_TEXT, block);
        RKSysCloseClipboard();
        page.SetVariable("out", RKScriptValue("kept"));
        paste.Execute(nullptr, 0);
        EXPECT_EQ(VarText(page, "out"), picture ? "kept" : "abc");
    }
    // A missing object or variable changes nothing.
    PLXClipboardAction object;
    object.SetObject(PLXObjectCode(1, 3, 99), true);
    object.Attach(&page);
    EXPECT_EQ(object.Execute(nullptr, 0), 1);
    // Page pictures all compare equal; variable copies by the name alone.
    PLXClipboardAction a, b;
    a.SetOperation(PLXClipboardAction::kCopyPage);
    b.SetOperation(PLXClipboardAction::kCopyPage);
    b.SetVariable("ignored");
    EXPECT_TRUE(a.Equals(&b));
    PLXClipboardAction c(copy);
    EXPECT_TRUE(copy.Equals(&c));
    c.SetVariable("other");
    EXPECT_FALSE(copy.Equals(&c));
    page.ClearProperties();
}

} // namespace DataActionsTest
