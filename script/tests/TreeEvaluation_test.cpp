// Tree evaluation: scripts run by walking the syntax tree in a plain
// session, the differences from the compiled path, resumption after a
// suspension at every kind of node, and the resume records' clean-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/tests/ScriptLibFixture.h"

namespace {

// A parsed script run by a plain session (tree evaluation), its top-level
// functions as tree-form function objects on the global object.
class TreeRun {
public:
    explicit TreeRun(const std::string& text) : m_parser("tree")
    {
        RKString report;
        m_parsed = m_parser.Parse(text.c_str(), report, -1);
        if (!m_parsed)
            return;
        m_global.Initialise();
        for (auto position = m_parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
            RKScriptFunctionDefinition* definition = m_parser.GetFunctionDefinitions().GetNext(position);
            RKScriptValue function(new RKScriptStandardFunctionInstance(definition, definition->GetName()));
            if (definition->GetName())
                m_global.Put(definition->GetName(), function);
        }
        m_session = std::make_unique<Session>(m_parser.GetStatementList(), &m_global, &output);
    }
    ~TreeRun()
    {
        m_session.reset();
        m_global.ClearProperties();
    }

    bool Parsed() const { return m_parsed; }
    // Executes until the script ends; answers how many runs it took.
    int RunToEnd(int limit = 10000)
    {
        int count = 1;
        while (!m_session->Execute() && count < limit)
            ++count;
        return count;
    }
    int32_t FirstError() const { return m_session->numbers.empty() ? 0 : m_session->numbers.front(); }
    int32_t FirstErrorLine() const { return m_session->lines.empty() ? 0 : m_session->lines.front(); }
    std::string Global(const char* name)
    {
        RKScriptValue value(*m_global.Get(name));
        value.ConvertToString();
        return value.GetStringBuffer();
    }
    const RKScriptValue& GlobalValue(const char* name) { return *m_global.Get(name); }
    RKScriptSession& GetSession() { return *m_session; }

    CapturingOutput output;

private:
    class Session : public RKScriptSession {
    public:
        Session(RKScriptStatementList* code, RKScriptGlobalObject* global, IRKScriptOutput* out)
            : RKScriptSession(code, global, nullptr, out)
        {
        }
        void ReportError(const RKScriptRuntimeException& error) override
        {
            numbers.push_back(error.GetNumber());
            lines.push_back(error.GetPosition().GetLine());
            RKScriptSession::ReportError(error);
        }
        // Asks to stop once the script has set its global "armed".
        int32_t CheckBreak() override
        {
            if (GetGlobalObject()->Get("armed")->ToBoolean())
                return 1;
            return RKScriptSession::CheckBreak();
        }
        std::vector<int32_t> numbers;
        std::vector<int32_t> lines;
    };

    RKScriptParser m_parser;
    bool m_parsed = false;
    RKScriptGlobalObject m_global;
    std::unique_ptr<Session> m_session;
};

// The compiled path's session with the same stop request.
class ArmedSession : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    int32_t CheckBreak() override
    {
        if (GetGlobalObject()->Get("armed")->ToBoolean())
            return 1;
        return RecordingSession::CheckBreak();
    }
};

class TreeEvaluationTest : public ScriptLibTest {
protected:
    // Runs the script by the tree and answers the default pane, with the
    // error number after "ERR:" when one was reported.
    std::string Tree(const std::string& text)
    {
        TreeRun run(text);
        if (!run.Parsed())
            return "<no parse>";
        run.RunToEnd();
        std::string result = run.output.out;
        if (run.FirstError())
            result += "ERR:" + std::to_string(run.FirstError());
        return result;
    }
};

TEST_F(TreeEvaluationTest, StatementsAndExpressions)
{
    const struct {
        const char* script;
        const char* out;
    } cases[] = {
        {"var n = 0; function f() { n++; return 0; } for (i = f(); i < 3; i++) ; Debug.trace(n + \",\" + i);", "1,3"},
        {"var k = 1, n = 0; while (true) { switch (k) { case 1: n++; break; } if (n > 2) break; } Debug.trace(n);",
         "3"},
        {"var s = \"\"; switch (2) { case 1: s += \"a\"; case 2: s += \"b\"; case 3: s += \"c\"; } Debug.trace(s);",
         "b"},
        {"var s = \"\"; switch (9) { case 1: s += \"a\"; default: s += \"d\"; } Debug.trace(s);", "d"},
        {"var s = \"x\"; switch (\"1\") { case 1: s = \"loose\"; } Debug.trace(s);", "x"},
        {"function F() { this.v = 7; } function g() { var x = new F(); return x.v + 1; } Debug.trace(g());", "8"},
        {"function mk() { return function () {}; } Debug.trace(mk() != mk());", "true"},
        {"var o = new Object(); o.a = 1; o.b = \"x\"; var s = \"\"; for (var p in o) s += p + typeof p;"
         " Debug.trace(s);",
         "astringbstring"},
        {"var a = new Array(); a[0] = 1; var s = \"\"; for (var p in a) if (p != \"constructor\") s += p + typeof p;"
         " Debug.trace(s);",
         "0string"},
        {"var n = 0; for (var p in Math) n++; Debug.trace(n);", "0"},
        {"var o = new Object(); o.x = 1; o.toString; var s = \"\"; for (p in o) s += p; Debug.trace(s);", "x"},
        {"var o = new Object(); o.q = 2; with (o) { q = 3; r = 4; } Debug.trace(o.q + \",\" + r);", "3,4"},
        {"Debug.trace((0/0 < 1) + \",\" + (0/0 <= 1) + \",\" + (0/0 >= 1) + \",\" + (0/0 > 1));",
         "false,false,false,false"},
        {"var x = 1 ? \"t\" : \"f\"; var y = 0 ? \"t\" : \"f\"; Debug.trace(x + y);", "tf"},
        {"function f(a, b) { return arguments.length + a + b; } Debug.trace(f(1, 2, 3));", "6"},
        {"function f() { 5; return; } Debug.trace(typeof f());", "undefined"},
        {"function f() { var i = 0; while (1) { if (i++ == 4) return i; } } Debug.trace(f());", "5"},
        {"function f() { for (var i = 0; ; i++) if (i == 3) return i; } Debug.trace(f());", "3"},
        {"var s = \"\"; for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 3) break; s += i; }"
         " Debug.trace(s);",
         "02"},
        {"var s = \"\"; var i = 0; while (i < 4) { i++; if (i == 2) continue; s += i; } Debug.trace(s);", "134"},
        {"var o = new Object(); o.m = function () { return this == o; }; Debug.trace(o.m());", "true"},
        {"function outer() { function inner() {} var g = function () { return this; }; return g() == this; }"
         " Debug.trace(typeof outer);",
         "function"},
        {"Debug.trace(\"abc\".charAt(1) + \"abc\".length + \"x\"[\"length\"]);", "b31"},
        {"var a = new Array(3, 1, 2); a.sort(function (x, y) { return x - y; }); Debug.trace(a);", "1,2,3"},
        {"Debug.trace(eval(\"1 + 2\"));", "3"},
        {"var f = new Function(\"a\", \"b\", \"return a * b;\"); Debug.trace(f(6, 7));", "42"},
        {"if (0) Debug.trace(\"no\"); else if (1) Debug.trace(\"yes\");", "yes"},
        {"var e; Debug.trace(typeof e + typeof undeclared);", "undefinedundefined"},
        // Declarations inside switch cases are not hoisted; they declare
        // their variable when they run.
        {"function f() { switch (1) { case 1: var y; y = 2; } return y; } Debug.trace(f() + typeof y);",
         "2undefined"},
        {"switch (1) { case 1: var g; } Debug.trace(typeof g);", "undefined"},
        {"var o = new Object(); with (o) { var w = 3; } Debug.trace(typeof o.w + w);", "undefined3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tree(c.script), c.out) << c.script;
}

TEST_F(TreeEvaluationTest, Errors)
{
    const struct {
        const char* script;
        int32_t number;
        int32_t line;
    } cases[] = {
        {"var x = 1;\nx();\n", 1005, 2},
        {"var x = 1;\n\nnew x();\n", 1008, 3},
        {"\nnew Math.abs();\n", 1009, 2},
        // A node's position is the lexer's line when the parser built it,
        // here after looking at the token that follows the if statement.
        {"var y = 1;\nif (missing) y = 2; y = 3;\n", 1029, 2},
        {"var y = 1;\nif (missing) y = 2;\n\n", 1029, 4},
        {"\n\nswitch (missing) { case 1: y = 2; }\n", 1029, 3},
        {"with (null) { }\n", 1020, 1},
        {"for (var p in undefined) ;\n", 1020, 1},
        {"function f() { return missing; }\nvar s = \"\";\nf();\n", 1029, 1},
    };
    for (const auto& c : cases) {
        TreeRun run(c.script);
        ASSERT_TRUE(run.Parsed()) << c.script;
        run.RunToEnd();
        EXPECT_EQ(run.FirstError(), c.number) << c.script;
        EXPECT_EQ(run.FirstErrorLine(), c.line) << c.script;
    }
}

TEST_F(TreeEvaluationTest, ResumesAfterSuspensionsEverywhere)
{
    const char* script =
        "var log = \"\";\n"
        "function w() { wait(0); return 1; }\n"
        "var i; for (i = 0; i < 3; i += w()) { log += i; wait(0); }\n"
        "var o = new Object(); o.a = 1; o.b = 2;\n"
        "for (var p in o) { wait(0); log += p; }\n"
        "var k = 0; while (k < 2) { k = k + w(); log += \"k\"; }\n"
        "with (o) { wait(0); log += a; }\n"
        "switch (w()) { case 1: wait(0); log += \"s\"; wait(0); log += \"t\"; break; case 2: log += \"bad\"; }\n"
        "log += (w() ? \"y\" : \"n\");\n"
        "var arr = new Array(w(), w() + 1); log += arr.join(\"\");\n"
        "if (w()) { log += \"i\"; }\n"
        "function F(x) { wait(0); this.v = x; }\n"
        "var obj = new F(w()); log += obj.v;\n"
        "log += o[w() == 1 ? \"a\" : \"b\"];\n"
        "var x = 10; x += w(); log += x;\n"
        "var v1 = w(), v2 = w() + 1; log += v1 + v2;\n"
        "Debug.trace(log);\n";
    TreeRun run(script);
    ASSERT_TRUE(run.Parsed());
    const int runs = run.RunToEnd();
    EXPECT_EQ(run.FirstError(), 0);
    EXPECT_EQ(run.output.out, "012abkk1sty12i11113");
    EXPECT_GT(runs, 20);
}

TEST_F(TreeEvaluationTest, WithScopeGoesWhenTheBodyFails)
{
    TreeRun run("var o = new Object();\nvar before = 0;\nwith (o) { missing; }\n");
    ASSERT_TRUE(run.Parsed());
    RKScriptObject* object = nullptr;
    {
        // Run the first two statements to get hold of the object.
        run.RunToEnd();
        object = run.GlobalValue("o").GetObject();
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(run.FirstError(), 1029);
    // Only the global variable holds the object: the with record, and the
    // scope it pushed, are gone with the context's records.
    EXPECT_EQ(object->GetReferenceCount(), 1);
}

TEST_F(TreeEvaluationTest, StoppingALoopEndsTheRecords)
{
    // A for-in left by an error frees its enumerator and the object it held.
    TreeRun run("var o = new Object(); o.a = 1; o.b = 2;\nfor (var p in o) { missing; }\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    EXPECT_EQ(run.FirstError(), 1029);
    RKScriptObject* object = run.GlobalValue("o").GetObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetReferenceCount(), 1);
}

TEST_F(TreeEvaluationTest, ScriptMethodsRunByTheTreeFromNativeCode)
{
    // The default value of an object whose toString is a script function is
    // computed through a plain session, whichever path the caller runs.
    EXPECT_EQ(Eval("\"\" + o", "var o = new Object(); o.k = 5; o.toString = function () { return \"T\" + this.k; };"),
              "T5");
    EXPECT_EQ(Eval("o * 2", "var o = new Object(); o.valueOf = function () { var s = 0;"
                            " for (var i = 1; i <= 3; i++) s += i; return s; };"),
              "12");
    EXPECT_EQ(Tree("var o = new Object(); o.valueOf = function () { return 4; }; Debug.trace(o + 1);"), "5");
}

TEST_F(TreeEvaluationTest, ScriptsAgreeWithTheCompiledPath)
{
    // Scripts without the stated differences (switch fall-through, NaN with
    // <= and >=, for-in order, function expressions) give the same output.
    const char* scripts[] = {
        "var s = 0; for (var i = 0; i < 100; i++) { if (i % 3 == 0) continue; s += i; } Debug.trace(s);",
        "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } Debug.trace(fib(15));",
        "var a = new Array(); for (var i = 0; i < 10; i++) a[i] = (i * 7) % 10; a.sort(); Debug.trace(a.join());",
        "var t = \"\"; var w = \"hello world\".split(\" \"); for (var i = 0; i < w.length; i++)"
        " t += w[i].toUpperCase().charAt(0); Debug.trace(t);",
        "var d = new Date(0); d.setUTCFullYear(2004, 1, 29); Debug.trace(d.getUTCDay() + d.toUTCString());",
        "var x = 5; x <<= 2; x |= 1; x ^= 3; Debug.trace(x + \",\" + (x >>> 1) + \",\" + (-x >> 1));",
        "var o = new Object(); o.n = 1; function inc(p) { p.n++; return p; } Debug.trace(inc(inc(o)).n);",
        "var s = \"\"; var k = 0; while (k < 5) { k++; switch (k) { case 2: s += \"two\"; break;"
        " default: s += k; break; } } Debug.trace(s);",
        "function f() { return typeof this; } Debug.trace(f() + (new f()) + typeof f);",
        "Debug.trace(Math.max(3, 7) + Math.round(2.5) + parseInt(\"12\") + String.fromCharCode(65));",
    };
    for (const char* script : scripts)
        EXPECT_EQ(Tree(script), Run(script)) << script;
}

TEST_F(TreeEvaluationTest, TheStatedDifferencesFromTheCompiledPath)
{
    const struct {
        const char* script;
        const char* tree;
        const char* compiled;
    } cases[] = {
        // No fall-through into the following cases.
        {"var s = \"\"; switch (2) { case 1: s += \"a\"; case 2: s += \"b\"; case 3: s += \"c\"; }"
         " Debug.trace(s);",
         "b", "bc"},
        {"var s = \"\"; switch (1) { case 1: s += \"a\"; default: s += \"d\"; } Debug.trace(s);", "a", "ad"},
        // <= and >= with NaN are false here, true in compiled code.
        {"Debug.trace((0/0 <= 1) + \",\" + (1 >= 0/0) + \",\" + (0/0 < 1));", "false,false,false",
         "true,true,false"},
        // The tree asks for each name as it goes; the compiled path lists them
        // all first and takes them from the last listed.
        {"var o = new Object(); o.a = 1; o.b = 2; o.c = 3; var s = \"\"; for (var p in o) s += p;"
         " Debug.trace(s);",
         "cab", "bac"},
        // A syntax error leaves an empty statement and says nothing.
        {"var o = new Object(); o.M = function () { Debug.trace(\"M\"); return 2; };"
         " Debug.trace(\"<\"); [1, o.M()].join(); Debug.trace(\">\");",
         "<>", "<>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tree(c.script), c.tree) << c.script;
        EXPECT_EQ(Run(c.script), c.compiled) << c.script;
    }
}

}

TEST_F(TreeEvaluationTest, TypeOfOnBothPaths)
{
    // "function" only for script functions and built-in method objects; the
    // constructors and the Function prototype are plain objects to typeof.
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        {"Object", "object"},
        {"Array", "object"},
        {"String", "object"},
        {"Number", "object"},
        {"Boolean", "object"},
        {"Date", "object"},
        {"Function", "object"},
        {"Function.prototype", "object"},
        {"Math", "object"},
        {"new Object()", "object"},
        {"Math.abs", "function"},
        {"Debug.trace", "function"},
        {"\"s\".charAt", "function"},
        {"f", "function"},
        {"function () {}", "function"},
        {"new Function()", "function"},
        {"null", "object"},
        {"undeclared", "undefined"},
    };
    for (const auto& c : cases) {
        const std::string script =
            std::string("function f() {}\nDebug.trace(typeof (") + c.expression + "));\n";
        EXPECT_EQ(Tree(script), c.type) << c.expression;
        EXPECT_EQ(Run(script), c.type) << c.expression;
    }
}

TEST_F(TreeEvaluationTest, LongFlatChainsOnBothPaths)
{
    // Left-leaning chains are long, not deep: they parse, and both paths
    // walk them without a native frame per term.
    struct Chain {
        const char* head;
        const char* term;
        int count;
        std::string out;
    };
    const Chain chains[] = {
        {"1", " + 1", 1999, "2000"},
        {"1", " + 1", 20000, "20001"},
        {"\"\"", " + \"ab\".length", 1000, "222222"},  // the first six digits
        {"0", " || 0", 10000, "0"},
        {"1", " && 1", 10000, "1"},
        {"7", " - 1 * 2", 5000, "-9993"},
    };
    for (const Chain& c : chains) {
        std::string expression = c.head;
        for (int i = 0; i < c.count; ++i)
            expression += c.term;
        const std::string script = "var x = " + expression + ";\nDebug.trace((\"\" + x).substring(0, 6));\n";
        EXPECT_EQ(Tree(script), c.out) << c.head << c.term;
        EXPECT_EQ(Run(script), c.out) << c.head << c.term;
    }
}

TEST_F(TreeEvaluationTest, ChainsResumeWhereTheySuspended)
{
    // Every term is evaluated once, in order, however often the chain stops.
    const char* script =
        "var log = \"\";\n"
        "function w(v) { log += v; wait(0); return v; }\n"
        "var r = w(1) + 2 + w(3) * 2 + w(4) + (w(5) - 1) + w(6);\n"
        "Debug.trace(r + \":\" + log);\n";
    TreeRun run(script);
    ASSERT_TRUE(run.Parsed());
    EXPECT_GT(run.RunToEnd(), 5);
    EXPECT_EQ(run.FirstError(), 0);
    EXPECT_EQ(run.output.out, "23:13456");
    EXPECT_EQ(Run(script), "23:13456");
}

TEST_F(TreeEvaluationTest, LongBuiltInLoopsWalkOnlyTheElementsThere)
{
    // Huge lengths with few elements: the walks visit the elements there.
    const struct {
        const char* script;
        const char* out;
    } cases[] = {
        {"Debug.trace(new Array(4294967295).join(\"\").length);", "0"},
        {"var a = new Array(4294967295); a.reverse(); Debug.trace(a.length);", "4294967295"},
        {"var a = new Array(4294967295); a[3] = \"x\"; a[\"4294967290\"] = \"y\"; a.reverse();"
         " Debug.trace(a[\"4294967291\"] + a[4] + a[3] + a.join(\"\"));",
         "xyundefinedyx"},
        {"var a = new Array(100); a[7] = \"p\"; Array.prototype[9] = \"q\"; var s = a.join(\"\");"
         " delete Array.prototype[9]; Debug.trace(s + a.join().length);",
         "pq100"},
        {"var a = new Array(1000); var o = new Object(); o.arr = a;"
         " o.toString = function () { this.arr[900] = \"late\"; return \"o\"; }; a[5] = o; Debug.trace(a.join(\"\"));",
         "olate"},
        {"Debug.trace((\"\" + new Array(1e7)).length);", "9999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tree(c.script), c.out) << c.script;
        EXPECT_EQ(Run(c.script), c.out) << c.script;
    }
    // A text past the limit fails at once, not after minutes.
    EXPECT_EQ(Run("var s = new Array(4294967295).join(\"ab\");"), "ERR:test [1] : Internal error in the script engine\n");
    EXPECT_EQ(Tree("var s = \"\" + new Array(4294967295);"), "ERR:1001");
}

TEST_F(TreeEvaluationTest, LongBuiltInLoopsStopWhenAsked)
{
    // The session asks to stop while a built-in method walks a long array:
    // the method ends there, and so does the script.
    const char* scripts[] = {
        "var a = new Array(); for (var i = 0; i < 9000; i++) a[i] = i;\narmed = true;\nvar s = a.join();\ndone = 1;\n",
        "var a = new Array(); for (var i = 0; i < 9000; i++) a[i] = i;\narmed = true;\na.reverse();\ndone = 1;\n",
        ("var a = new Array(); for (var i = 0; i < 9000; i++) a[i] = \"k\" + i;\narmed = true;\na.sort();\n"
         "done = 1;\n"),
    };
    for (const char* script : scripts) {
        TreeRun tree(script);
        ASSERT_TRUE(tree.Parsed());
        tree.RunToEnd();
        EXPECT_EQ(tree.FirstError(), RKScriptErrorStopped) << script;
        EXPECT_EQ(tree.Global("done"), "undefined") << script;

        CompiledScript compiled(script);
        ASSERT_TRUE(compiled.Parsed());
        ArmedSession session(compiled.Code(), &compiled.Global(), nullptr, &compiled.output);
        for (int i = 0; i < 100 && !session.Execute(); ++i) {
        }
        ASSERT_FALSE(session.numbers.empty()) << script;
        EXPECT_EQ(session.numbers.front(), RKScriptErrorStopped) << script;
        EXPECT_EQ(compiled.Global("done"), "<none>") << script;
    }
}

TEST_F(TreeEvaluationTest, OneTextLimitOnBothPaths)
{
    // The error names the source and the line on both paths.
    const int32_t kept = RKScriptValue::GetMaxStringLength();
    RKScriptValue::SetMaxStringLength(50);
    const char* script = "var s = \"\";\nfor (var i = 0; i < 100; i++)\n  s = s + \"ab\";\n";
    TreeRun tree(script);
    ASSERT_TRUE(tree.Parsed());
    tree.RunToEnd();
    ScriptRun compiled(script, "tree");
    ASSERT_TRUE(compiled.Parsed());
    compiled.RunToEnd();
    RKScriptValue::SetMaxStringLength(kept);
    EXPECT_EQ(tree.output.errors, "tree [3] : Internal error in the script engine\n");
    EXPECT_EQ(compiled.output.errors, "tree [3] : Internal error in the script engine\n");
    EXPECT_EQ(tree.Global("s").size(), 50u);
    EXPECT_EQ(compiled.Global("s").size(), 50u);
}

TEST_F(TreeEvaluationTest, ElementsEnumerateInTheirBucketOrder)
{
    // The compiled path's case of the same name: the tree hands the names
    // out in the table's order (the compiled path from the last listed).
    EXPECT_EQ(Tree("var a = new Array();\n"
                   "for (var i = 0; i < 40; i++) a[(i * 17) % 41] = i;\n"
                   "a.x = 1; a[100] = 2; delete a[5]; a.length = 30; a[7] = 3; a[200] = 4;\n"
                   "var s = \"\"; for (var k in a) if (k != \"constructor\") s = s + k + \",\";\nDebug.trace(s);\n"),
              "7,18,26,8,19,27,28,9,200,29,10,11,0,1,12,20,21,2,13,14,22,3,4,15,23,16,x,25,6,17,");
}

TEST_F(TreeEvaluationTest, StringValuesCallMethodsAsTheirWrappersWouldOnBothPaths)
{
    // A method called on a string value sees what it would see on the
    // value's wrapper: the String prototype's methods and toString as the
    // script left them, the wrapper's own length. Each script puts the
    // prototype back as it found it.
    const struct {
        const char* script;
        const char* out;
    } cases[] = {
        {"var s = \"abcd\"; var k = \"len\" + \"gth\"; Debug.trace(s.length + \",\" + s[k] + \",\" + \"\".length);",
         "4,4,0"},
        {"Debug.trace(\"abc\".charAt(1) + new String(\"xyz\").charAt(2) + String.prototype.charAt(0) + \"|\");",
         "bz|"},
        // The methods read the text through toString, also one put in later.
        {"var s = \"\"; for (var i = 0; i < 3; i++) {\n"
         "  if (i == 1) String.prototype.toString = function () { return \"Q\" + typeof this; };\n"
         "  s += \"ab\".charAt(0) + \"ab\".indexOf(\"o\") + \"ab\".length;\n"
         "}\ndelete String.prototype.toString; Debug.trace(s + \"ab\".toUpperCase());",
         "a-12Q12Q12AB"},
        {"String.prototype.toString = String.prototype.valueOf; var a = \"abc\".substring(1);"
         " String.prototype.toString = 5; var b = \"abc\".split(\"b\").length;"
         " delete String.prototype.toString; Debug.trace(a + b);",
         "bc2"},
        {"var o = new String(\"abc\"); o.toString = function () { return \"xyz\"; };"
         " Debug.trace(o.charAt(1) + o.length + new String(\"abc\").charAt(1));",
         "y3b"},
        // Methods of the script's own, or taken from the prototype, or
        // replacing a built-in one.
        {"String.prototype.kind = function () { return typeof this + this.length; };"
         " String.prototype.up = String.prototype.toUpperCase; Debug.trace(\"ab\".kind() + \"ab\".up());"
         " delete String.prototype.kind; delete String.prototype.up;",
         "object2AB"},
        {"var s = \"\"; for (var i = 0; i < 2; i++) { s += \"abc\".charAt(1);"
         " String.prototype.charAt = function (n) { return \"<\" + n + typeof this + \">\"; }; }"
         " delete String.prototype.charAt; Debug.trace(s + \"abc\".charAt(2));",
         "b<1object>c"},
        {"var o = new Object(); o.f = String.prototype.charAt; o.g = String.prototype.indexOf;"
         " Debug.trace(o.f(3) + o.g(\"j\"));",
         "j3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tree(c.script), c.out) << c.script;
        EXPECT_EQ(Run(c.script), c.out) << c.script;
    }
    // Another family's method on a string value gets the wrapper.
    EXPECT_EQ(ErrorOf("String.prototype.f = Number.prototype.toString; var x = \"1\".f();"), 1026);
    EXPECT_EQ(Tree("String.prototype.f = Number.prototype.toString; var x = \"1\".f();"), "ERR:1026");
    EXPECT_EQ(ErrorOf("var x = \"abc\".length();"), 1005);
    EXPECT_EQ(Tree("var x = \"abc\".length();"), "ERR:1005");
}
