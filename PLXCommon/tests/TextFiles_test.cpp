#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "platform/RKSysDebug.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptValue.h"
#include "script/tests/ScriptRunFixture.h"
#include "testsupport/RKTestTempDir.h"

namespace TextFilesTest {

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Text(const RKString& s)
{
    return std::string(s.GetText(), size_t(s.GetLength()));
}

std::string VarText(PLXScriptGlobalObject* scope, const char* name)
{
    RKScriptValue v;
    scope->GetVariable(name, v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

class TextFiles : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        scope = new PLXScriptGlobalObject;
        scope->Initialise();
    }
    PLXScriptGlobalObject* scope = nullptr;
    RKTestTempDir dir;
    PLXTextFileManager files;
};

} // namespace TextFilesTest

using namespace TextFilesTest;

TEST_F(TextFiles, QuotedFieldsMakeOneLineAndReadBack)
{
    std::string p = dir / "sub/folder/out.csv"; // folders are made on the way
    ASSERT_TRUE(files.OpenForScript(p.c_str(), false, false));
    files.WriteField(p.c_str(), "a", true, false, "");
    files.WriteField(p.c_str(), "b\"c", true, false, "");
    files.WriteField(p.c_str(), "d", true, false, "");
    files.WriteLine(p.c_str(), "", false, false, "");
    files.WriteField(p.c_str(), "next", true, false, ""); // no comma right after a line end
    files.WriteLine(p.c_str(), "tail", false, false, "");  // and WriteLine writes none either
    EXPECT_EQ(ReadTextFile(p), "\"a\",\"b\"\"c\",\"d\"\r\n\"next\"tail\r\n");
    RKString v;
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) {
        files.ReadFieldByName(p.c_str(), v, true, false, "");
        got.push_back(Text(v));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b\"c", "d", "next"}));
    // Names are found ignoring case, but closed only by the exact name.
    std::string upper = p;
    upper.replace(upper.size() - 7, 7, "OUT.CSV");
    files.Close(upper.c_str());
    EXPECT_EQ(files.GetOpenCount(), 1u);
    files.GotoFirstLine(upper.c_str());
    files.ReadLineByName(upper.c_str(), v, false, false, "");
    EXPECT_EQ(Text(v), "\"a\",\"b\"c\",\"d\"");
    files.Close(p.c_str());
    EXPECT_EQ(files.GetOpenCount(), 0u);
    // Operations on files that are not open do nothing; reads give empty text.
    v = "stale";
    files.ReadLineByName(p.c_str(), v, false, false, "");
    EXPECT_TRUE(v.IsEmpty());
    files.WriteLine(p.c_str(), "lost", false, false, "");
    EXPECT_EQ(ReadTextFile(p), "\"a\",\"b\"\"c\",\"d\"\r\n\"next\"tail\r\n");
}

// A file opened for writing alone appends without seeking; the same seeded
// calls through a file opened for reading too (which seeks to the end and
// back each time) must leave the same bytes, and every call's bytes are in
// the file when it returns.
TEST_F(TextFiles, WritingAloneLeavesWhatReadingAndWritingLeaves)
{
    const char* texts[] = {"", "plain", "two\nlines", "q\"uote", "a,b"};
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const std::string alone = dir / ("alone" + std::to_string(seed) + ".txt");
        const std::string both = dir / ("both" + std::to_string(seed) + ".txt");
        ASSERT_TRUE(files.OpenForScript(alone.c_str(), true, false));
        ASSERT_TRUE(files.OpenForScript(both.c_str(), false, false));
        uint32_t state = seed;
        for (int step = 0; step < 60; ++step) {
            state = state * 1664525u + 1013904223u;
            const char* text = texts[(state >> 8) % 5];
            const bool quote = (state >> 12) & 1, scramble = ((state >> 13) & 7) == 0;
            for (const std::string* p : {&alone, &both}) {
                switch ((state >> 16) % 5) {
                case 0: files.WriteLine(p->c_str(), text, quote, scramble, "k"); break;
                case 1: files.WriteField(p->c_str(), text, quote, scramble, ""); break;
                case 2: files.Write(p->c_str(), text, false, ""); break;
                case 3: files.GotoFirstLine(p->c_str()); break;
                case 4: files.WriteLine(p->c_str(), "", false, false, ""); break;
                }
            }
            ASSERT_EQ(ReadTextFile(alone), ReadTextFile(both)) << "seed " << seed << " step " << step;
        }
        EXPECT_FALSE(ReadTextFile(alone).empty());
        files.Close(alone.c_str());
        files.Close(both.c_str());
    }
}

TEST_F(TextFiles, ReadSequences)
{
    // F field, Q quoted field, L line, M quoted line, N next line, R rewind, A all.
    struct Case {
        const char* content;
        const char* ops;
        std::vector<std::string> expected;
    } cases[] = {
        {"l1\r\nl2\r\n", "LLL", {"l1", "l2", ""}},
        {"a,b\r\nc,d\r\n", "FL", {"a", "c,d"}},
        {"a,b\r\nc,d\r\n", "FFNF", {"a", "b", "c"}},
        {"a,b\r\nc,d\r\n", "FFL", {"a", "b", "c,d"}},
        {"\"\"\r\nx\r\n", "ML", {"", "x"}},
        {"\"\",\"n\"\r\n", "QQ", {"", "n"}},
        {"\"a\r\nb\",c\r\n", "QF", {"a\nb", "c"}},
        {"\"x\"\"y\"\r\nz", "ML", {"x\"y", "z"}},
        {"\"abc", "Q", {"ab"}},
        {"\"v\"  junk,w\r\n", "QF", {"v", "w"}},
        {"a\"b,c\"d,e\r\n", "FF", {"a\"bc\"d", "e"}},
        {"\"m\r\nn\"\r\nlast", "ML", {"m\nn", "last"}},
        {"one\r\ntwo", "RLRLA", {"", "one", "", "one", "two"}},
        {"x,\"q\"\"\",y", "FQF", {"x", "q\"", "y"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string p = dir.Write("r" + std::to_string(n++) + ".txt", c.content);
        PLXTextFileManager::TextFile* f = files.Open(p.c_str(), true, false, false);
        ASSERT_NE(f, nullptr);
        std::vector<std::string> got;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
            case 'F': got.push_back(files.ReadField(*f, false, false, "")); break;
            case 'Q': got.push_back(files.ReadField(*f, true, false, "")); break;
            case 'L': got.push_back(files.ReadLine(*f, false, false, "")); break;
            case 'M': got.push_back(files.ReadLine(*f, true, false, "")); break;
            case 'N': files.GotoNextLine(p.c_str()); break;
            case 'R': files.GotoFirstLine(p.c_str()); got.push_back(""); break;
            case 'A': got.push_back(files.ReadAll(*f, false, "")); break;
            }
        }
        EXPECT_EQ(got, c.expected) << c.content << " " << c.ops;
        files.Close(p.c_str());
    }
}

TEST_F(TextFiles, ScrambledValuesRoundTrip)
{
    // 'I' ^ 'k' is the quote character, so the scrambled byte is doubled.
    std::string p = dir / "s.txt";
    ASSERT_TRUE(files.OpenForScript(p.c_str(), false, false));
    files.WriteField(p.c_str(), "I", false, true, "k");
    files.WriteLine(p.c_str(), "", false, false, "");
    EXPECT_EQ(ReadTextFile(p), "\"\"\"\"\r\n");
    const std::string tricky = "line one\nline,two \"quoted\"\x01\xff";
    files.WriteField(p.c_str(), tricky.c_str(), true, true, "secret");
    files.WriteField(p.c_str(), tricky.c_str(), false, true, "");
    files.WriteLine(p.c_str(), "", false, false, "");
    files.WriteLine(p.c_str(), tricky.c_str(), false, true, "");
    files.WriteLine(p.c_str(), "plain", false, false, "");
    std::string bytes = ReadTextFile(p);
    EXPECT_EQ(bytes.find("line"), std::string::npos);
    files.Close(p.c_str());

    ASSERT_TRUE(files.OpenForScript(p.c_str(), false, true));
    RKString v;
    files.ReadFieldByName(p.c_str(), v, false, true, "k");
    EXPECT_EQ(Text(v), "I");
    files.GotoNextLine(p.c_str());
    files.ReadFieldByName(p.c_str(), v, false, true, "secret");
    EXPECT_EQ(Text(v), tricky);
    files.ReadFieldByName(p.c_str(), v, false, true, "");
    EXPECT_EQ(Text(v), tricky);
    files.GotoNextLine(p.c_str());
    files.ReadLineByName(p.c_str(), v, false, true, "");
    EXPECT_EQ(Text(v), tricky);
    files.ReadLineByName(p.c_str(), v, false, false, "");
    EXPECT_EQ(Text(v), "plain");
    // The wrong key reads other bytes.
    files.GotoFirstLine(p.c_str());
    files.GotoNextLine(p.c_str());
    files.ReadFieldByName(p.c_str(), v, false, true, "wrong");
    EXPECT_NE(Text(v), tricky);
    EXPECT_EQ(std::string(PLXTextFileManager::GetDefaultKey()).size(), 12u);
}

TEST_F(TextFiles, FileActionsTruncateOrAppendAndFillVariables)
{
    using Action = PLXTextFileManager::FileAction;
    std::string p = dir / "act.txt";
    scope->DefineVariable("score", RKScriptValue(42));
    scope->DefineVariable("out", RKScriptValue(""));
    scope->DefineVariable("pw", RKScriptValue("key"));

    Action w;
    w.code = 1509;
    w.fileName = p.c_str();
    w.text = "first";
    files.OnFileAction(w, scope);
    w.text = "second";
    files.OnFileAction(w, scope); // write only: emptied and closed each time
    EXPECT_EQ(ReadTextFile(p), "second");
    EXPECT_EQ(files.GetOpenCount(), 0u);

    w.writeMode = 2;
    w.comma = true;
    w.text = "a";
    files.OnFileAction(w, scope);
    Action v = w;
    v.code = 1500 | (7 << 20); // only the low 20 bits pick the operation
    v.variable = "score";
    files.OnFileAction(v, scope);
    EXPECT_EQ(ReadTextFile(p), "second,a,42");
    EXPECT_EQ(files.GetOpenCount(), 1u);

    // A read action reuses the open stream and keeps its position.
    Action r;
    r.fileName = p.c_str();
    r.variable = "out";
    r.code = 1506;
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "second");
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "a");
    w.text = "tail";
    w.comma = false;
    w.lineEndBefore = true;
    files.OnFileAction(w, scope);
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "42");
    r.code = 1505;
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "tail");
    r.code = 1504;
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "second,a,42");
    r.variable = "undefinedHere"; // not in the scope: nothing is set
    r.code = 1505;
    files.OnFileAction(r, scope);
    EXPECT_FALSE(scope->HasVariable("undefinedHere"));
    r.variable = "out";
    r.code = 1501; // the rest of the file: nothing after the last line
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "");
    EXPECT_EQ(files.GetOpenCount(), 0u);
    r.code = 1507;
    files.OnFileAction(r, scope); // opens anew at the start, skips a line
    r.code = 1501;
    files.OnFileAction(r, scope);
    EXPECT_EQ(VarText(scope, "out"), "tail");
    r.code = 1508;
    files.OnFileAction(r, scope);
    r.code = 1501;
    files.OnFileAction(r, scope);
    EXPECT_EQ(files.GetOpenCount(), 0u);
    EXPECT_EQ(VarText(scope, "out"), "second,a,42\ntail");

    // Passwords from a variable; a missing variable means the default key.
    Action s;
    s.code = 1509;
    s.fileName = p.c_str();
    s.scramble = true;
    s.password = "<pw>";
    s.text = "hidden";
    files.OnFileAction(s, scope);
    Action sr = r;
    sr.code = 1501;
    sr.scramble = true;
    sr.password = "key";
    files.OnFileAction(sr, scope);
    EXPECT_EQ(VarText(scope, "out"), "hidden");
    s.password = "<nobody>";
    files.OnFileAction(s, scope);
    sr.password = "";
    files.OnFileAction(sr, scope);
    EXPECT_EQ(VarText(scope, "out"), "hidden");

    // 1510 closes; an unknown code does nothing; a missing file leaves the variable.
    files.OnFileAction(w, scope);
    EXPECT_EQ(files.GetOpenCount(), 1u);
    Action c;
    c.code = 1510;
    c.fileName = p.c_str();
    files.OnFileAction(c, scope);
    EXPECT_EQ(files.GetOpenCount(), 0u);
    Action missing = r;
    missing.fileName = (dir / "none.txt").c_str();
    missing.code = 1505;
    files.OnFileAction(missing, scope);
    EXPECT_EQ(VarText(scope, "out"), "hidden");
}

TEST_F(TextFiles, TemporaryFolderRuleAndWriteErrors)
{
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", dir.Path().c_str(), 1);
    RKString t = PLXTextFileManager::ApplyTempFolder("C:\\Data\\Sub\\notes.txt", true);
    EXPECT_EQ(std::string(t.GetText()), dir.Path() + "/notes.txt");
    EXPECT_STREQ(PLXTextFileManager::ApplyTempFolder("x/y.txt", false).GetText(), "x/y.txt");
    PLXTextFileManager::FileAction w;
    w.code = 1509;
    w.fileName = "/elsewhere/deep/temp.txt";
    w.tempFolder = true;
    w.text = "t";
    files.OnFileAction(w, scope);
    EXPECT_EQ(ReadTextFile(dir / "temp.txt"), "t");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    // A full disk is noticed and traced, not taken for success (the reader
    // allows the write outside the usual folders).
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    RKSysSetMessageBoxHandler([](const char*, const char*, uint32_t) { return int(RK_IDYES); });
    bool opened = files.OpenForScript("/dev/full", true, false);
    RKSysSetMessageBoxHandler(nullptr);
    ASSERT_TRUE(opened);
    files.WriteLine("/dev/full", "no room", false, false, "");
    RKSetTraceCapture({});
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces[0].find("Text file write failed: /dev/full"), std::string::npos);
}

TEST_F(TextFiles, WrittenTextHasItsVariablesSubstitutedWhenAsked)
{
    scope->DefineVariable("name", RKScriptValue("Ann"));
    scope->DefineVariable("score", RKScriptValue(42));
    scope->DefineVariable("both", RKScriptValue("<name> has <score>"));
    scope->DefineVariable("self", RKScriptValue("[<self>]"));
    struct Case {
        const char* text;
        bool substitute, nested;
        const char* written;
    };
    const Case cases[] = {
        {"Hello <name>!", false, false, "Hello <name>!"},
        {"Hello <name>, <score>", true, false, "Hello Ann, 42"},
        {"a<missing>b<>c", true, false, "abc"},
        {"x <<name>> <unclosed", true, false, "x <Ann> <unclosed"},
        {"<both>.", true, false, "<name> has <score>."},
        {"<both>.", true, true, "Ann has 42."},
        {"<self>", true, true, "[]"},
    };
    const std::string p = dir / "subst.txt";
    for (const Case& c : cases) {
        PLXTextFileManager::FileAction w;
        w.code = 1509;
        w.fileName = p.c_str();
        w.text = c.text;
        w.substitute = c.substitute;
        w.nestedSubstitution = c.nested;
        files.OnFileAction(w, scope);
        EXPECT_EQ(ReadTextFile(p), c.written) << c.text;
    }
}

TEST_F(TextFiles, SubstitutedValuesThatGrowWithoutEndAreCut)
{
    // Each level doubles the one below: 2^40 copies if nothing stopped it.
    scope->DefineVariable("v0", RKScriptValue("xxxxxxxxxxxxxxxx"));
    for (int i = 1; i <= 40; ++i)
        scope->DefineVariable(RKString(("v" + std::to_string(i)).c_str()),
                              RKScriptValue(("<v" + std::to_string(i - 1) + "><v" + std::to_string(i - 1) + ">").c_str()));
    RKString text("<v40>");
    PLXScriptVariableSubstitution::Substitute(text, scope, true);
    EXPECT_EQ(size_t(text.GetLength()), PLXScriptVariableSubstitution::kMaxLength);
}
