// The executor's shortcuts, each where it must give way to the full rules:
// the remembered entries of the global object (names added, deleted and
// shadowed), a function's parameters and variables reached without a lookup
// (the activation object seen by the script, eval, with, arguments,
// delete), the fast steps (other kinds of values, errors, suspension at
// their branches, the break checks they count), the contexts kept for the
// next calls, and the sort that needs no comparison calls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKStringHash.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/tests/ScriptRunFixture.h"

namespace {

// The engine's own instruction session, or one that counts the break checks
// and answers "suspend" to every n-th (n 0: never). The break check and the
// sort take their shortcuts only in the engine's own session.
class CountingSession : public RKScriptJITSession {
public:
    CountingSession(RKScriptJITCode* code, RKScriptGlobalObject* global, IRKScriptOutput* output, int32_t every)
        : RKScriptJITSession(code, global, nullptr, output), m_every(every)
    {
    }
    int32_t CheckBreak() override
    {
        ++checks;
        if (atCheck)
            atCheck(checks);
        return m_every && checks % m_every == 0 ? 2 : 0;
    }
    int64_t checks = 0;
    // Called at every check (the host acting while the script runs on).
    std::function<void(int64_t)> atCheck;

private:
    int32_t m_every;
};

class PlainRun : public CompiledScript {
public:
    // counting: a CountingSession suspending every n-th check (n may be 0).
    explicit PlainRun(const std::string& text, bool counting = false, int32_t every = 0)
        : CompiledScript(text, "shortcuts")
    {
        if (!Parsed())
            return;
        if (counting) {
            auto session = std::make_unique<CountingSession>(Code(), &Global(), &output, every);
            m_counting = session.get();
            m_session = std::move(session);
        } else {
            m_session = std::make_unique<RKScriptJITSession>(Code(), &Global(), nullptr, &output);
        }
    }

    bool Step() { return m_session->Execute(); }
    int RunToEnd(int limit = 100000)
    {
        int count = 1;
        while (!m_session->Execute() && count < limit)
            ++count;
        return count;
    }
    RKScriptSession& Session() { return *m_session; }
    int64_t Checks() const { return m_counting ? m_counting->checks : -1; }
    CountingSession* Counting() { return m_counting; }

private:
    std::unique_ptr<RKScriptSession> m_session;
    CountingSession* m_counting = nullptr;
};

std::string TreeResult(const std::string& text);

// A script and the text its r must hold.
struct ResultCase {
    const char* text;
    const char* expected;
};

class ExecutorShortcutsTest : public ScriptFixture {
protected:
    // Each case's r on both compiled runs (Both) and on the tree-walking path.
    template <size_t N>
    void ExpectOnEveryPath(const ResultCase (&cases)[N])
    {
        for (const ResultCase& c : cases) {
            EXPECT_EQ(Both(c.text), c.expected) << c.text;
            EXPECT_EQ(TreeResult(c.text), c.expected) << c.text;
        }
    }
    // Runs the script in the engine's own session, and again in a session
    // that suspends at every third break check (resuming each time; the
    // check asked again on resumption passes); both must leave the same
    // text in r and report no error. Answers r.
    std::string Both(const std::string& text)
    {
        PlainRun plain(text);
        EXPECT_TRUE(plain.Parsed()) << text;
        plain.RunToEnd();
        EXPECT_EQ(plain.output.errors, "") << text;
        PlainRun sliced(text, true, 3);
        sliced.RunToEnd();
        EXPECT_EQ(sliced.output.errors, "") << text;
        EXPECT_EQ(plain.Global("r"), sliced.Global("r")) << text;
        return plain.Global("r");
    }
};

TEST_F(ExecutorShortcutsTest, GlobalEntriesFollowAddedDeletedAndShadowedNames)
{
    // x is deleted and made again (a new entry), then changed in place.
    EXPECT_EQ(Both("var x = 1; var s = 0;\n"
                   "for (var i = 0; i < 20; i++) {\n"
                   "  s = s + x;\n"
                   "  if (i == 5) { delete x; x = 10; }\n"
                   "  if (i == 10) x = 100;\n"
                   "}\n"
                   "var r = s;\n"),
              "956");
    // A with object that gains the name shadows the global from then on.
    EXPECT_EQ(Both("var x = 1; var o = new Object(); var s = 0;\n"
                   "for (var i = 0; i < 6; i++) { with (o) { s = s + x; } if (i == 2) o.x = 10; }\n"
                   "var r = s;\n"),
              "33");
    // A function reads a global that its caller deletes between calls.
    EXPECT_EQ(Both("var g = 2;\n"
                   "function f() { return typeof g + g; }\n"
                   "var first = f();\n"
                   "delete g;\n"
                   "g = 3;\n"
                   "var r = first + f();\n"),
              "number2number3");
}

TEST_F(ExecutorShortcutsTest, OneCodeOnTwoGlobalObjects)
{
    // The entries a code remembers belong to one global object; the same
    // code run on another one (after the first has gone) finds its own.
    RKScriptParser parser("two");
    RKString report;
    ASSERT_TRUE(parser.Parse("var s = 0;\nfor (var i = 0; i < 5; i++) s = s + base;\n", report, -1));
    RKScriptJITCompiler compiler("");
    RKScriptJITCodePtr code;
    compiler.Compile(parser.GetStatementList(), code);
    for (int base : {3, 7}) {
        auto global = std::make_unique<RKScriptGlobalObject>();
        global->Initialise();
        global->Put("base", RKScriptValue(base));
        {
            RKScriptJITSession session(code.Get(), global.get(), nullptr, nullptr);
            while (!session.Execute()) {
            }
        }
        RKString text;
        EXPECT_STREQ(global->Get("s")->ToString(text).GetText(), std::to_string(5 * base).c_str());
        global->ClearProperties();
    }
}

TEST_F(ExecutorShortcutsTest, GlobalChangedByTheHostWhileTheScriptWaits)
{
    PlainRun run("var x = 1; var s = 0;\n"
            "for (var i = 0; i < 3; i++) { s = s + x; wait(0); }\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    // The entry the loop found goes; another takes the name.
    EXPECT_TRUE(run.Global().RemoveProperty("x"));
    run.Global().Put("x", RKScriptValue(10));
    EXPECT_FALSE(run.Step());
    run.Global().Put("x", RKScriptValue(100));
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("s"), "111");
}

TEST_F(ExecutorShortcutsTest, LocalsSeenThroughTheActivationObject)
{
    // Called through a local variable, g sees the activation as this.
    EXPECT_EQ(Both("function f() {\n"
                   "  var a = 1;\n"
                   "  var g = function () { return this; };\n"
                   "  var act = g();\n"
                   "  act.a = 5;\n"
                   "  var seen = a;\n"
                   "  a = 6;\n"
                   "  var back = act.a;\n"
                   "  act.b = 7;\n"
                   "  return seen + \",\" + back + \",\" + b;\n"
                   "}\n"
                   "var r = f();\n"),
              "5,6,7");
    // for-in over the activation lists its parameter, variables and arguments.
    EXPECT_EQ(Both("function f(p) {\n"
                   "  var v = 1;\n"
                   "  var g = function () { var n = \"\"; for (var k in this) n = n + k + \";\"; return n; };\n"
                   "  return g();\n"
                   "}\n"
                   "var r = f(2);\n"),
              "v;g;p;arguments;");
    // The activation of a call ends with it, and a context serving the next
    // call brings a new one: the old handle stays dead.
    EXPECT_EQ(Both("var saved;\n"
                   "function f(n) { var me = n; var g = function () { return this; }; saved = g(); return saved.me; }\n"
                   "var during = f(1);\n"
                   "var after = typeof saved;\n"
                   "f(2);\n"
                   "var r = during + after + typeof saved;\n"),
              "1undefinedundefined");
}

TEST_F(ExecutorShortcutsTest, LocalsWithDeleteArgumentsEvalAndWith)
{
    EXPECT_EQ(Both("function f() { var a = 1; delete a; return typeof a; }\nvar r = f();\n"), "undefined");
    // Assigning a deleted local makes a global.
    EXPECT_EQ(Both("function f() { var a = 1; delete a; a = 2; return a; }\nvar r = f() + \",\" + a;\n"), "2,2");
    EXPECT_EQ(Both("function f(a, b) { arguments[0] = 3; var x = a; b = 4; return x + \",\" + arguments[1]; }\n"
                   "var r = f(1, 2);\n"),
              "3,4");
    EXPECT_EQ(Both("function f() { var y = 1; eval(\"y = 5; var z = 2;\"); return y + z; }\nvar r = f();\n"), "7");
    EXPECT_EQ(Both("function f(o) { var x = 1; with (o) { x = 2; } return x + \",\" + o.x; }\n"
                   "var o = new Object(); o.x = 0;\n"
                   "var r = f(o);\n"),
              "1,2");
    // A chain longer than a context holds in itself, and back, twice (the
    // second call takes up the kept context), with a wait inside.
    EXPECT_EQ(Both("function obj(n) { var o = new Object(); o['v' + n] = n; o.w = n; return o; }\n"
                   "function f(k) {\n"
                   "  var s = '';\n"
                   "  with (obj(1)) with (obj(2)) with (obj(3)) with (obj(4)) with (obj(5)) {\n"
                   "    wait(0); s = s + v1 + v2 + v3 + v4 + v5 + w + k;\n"
                   "  }\n"
                   "  return s + typeof w;\n"
                   "}\n"
                   "var r = f(6) + f(7);\n"),
              "1234556undefined1234557undefined");
    // A parameter named arguments, and parameters named alike.
    EXPECT_EQ(Both("function f(arguments, b) { return typeof arguments + b; }\nvar r = f(1, 2);\n"), "object2");
    EXPECT_EQ(Both("function f(a, a) { return a; }\nvar r = f(1, 2) + \",\" + f(1);\n"), "2,undefined");
}

TEST_F(ExecutorShortcutsTest, ScriptsCompiledAgainTakeUpTheKeptContexts)
{
    // Each script leaves contexts kept for its functions when its code
    // goes; the next one (functions of the same names, other locals, taking
    // turns, recursing and waiting) takes them up as new ones.
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"function f(a, b) { var x = a * 10; return b > 0 ? f(a, b - 1) + x : x; }\n"
         "function g(p) { var q = p + 1; return q; }\n"
         "var r = '' + f(1, 20) + g(3) + f(2, 1) + g(4);\n",
         "2104405"},
        {"function g(x, a) { var y; var t = typeof y; y = x; return t + y + a; }\n"
         "function f(b) { var a = b; wait(0); return b > 0 ? g(a, f(b - 1)) : 'e'; }\n"
         "var r = f(3);\n",
         "undefined3undefined2undefined1e"},
        {"function f() { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i]; return s; }\n"
         "function g(n) { return n > 0 ? g(n - 1) + f(n, n) : 0; }\n"
         "var r = g(30) + ',' + f(1, 2, 3);\n",
         "930,6"},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(Both(c.text), c.expected) << c.text;
}

TEST_F(ExecutorShortcutsTest, CallsKeepTheirOwnLocals)
{
    // Two functions calling each other share the kept contexts.
    EXPECT_EQ(Both("function a(n) { return n <= 0 ? 0 : b(n - 1) + 1; }\n"
                   "function b(n) { var t = n; return n <= 0 ? 0 : a(t - 1) + 2; }\n"
                   "var r = a(50);\n"),
              "75");
    EXPECT_EQ(Both("function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nvar r = fib(15);\n"),
              "610");
    // A variable keeps no value from the last call.
    EXPECT_EQ(Both("function f(n) { var v; var before = typeof v; v = n; return before; }\n"
                   "var r = f(1) + f(2);\n"),
              "undefinedundefined");
    // More locals than a context holds in itself, next to a function with
    // one, both recursing.
    EXPECT_EQ(Both("function many(a, b, c, d, e, f, g) {\n"
                   "  var h = a + g, i = b * 2, j = 0;\n"
                   "  if (a > 0) j = many(a - 1, b, c, d, e, f, g + 1);\n"
                   "  return h + i + j + c + d + e + f;\n"
                   "}\n"
                   "function few(x) { return x > 0 ? few(x - 1) + 1 : 0; }\n"
                   "var r = '' + many(5, 1, 2, 3, 4, 5, 6) + few(7) + many(1, 1, 1, 1, 1, 1, 1);\n"),
              "162716");
    // A recursion ended by an error half-way down leaves contexts that the
    // next run's calls take up as new ones.
    {
        PlainRun failed("function down(n) { var s = 'x' + n; if (n == 3) nothing(); return down(n - 1) + s; }\n"
                        "var r = down(9);\n");
        failed.RunToEnd();
        EXPECT_NE(failed.output.errors, "");
    }
    EXPECT_EQ(Both("function down(n) { var s = 'x' + n; if (n == 0) return ''; return down(n - 1) + s; }\n"
                   "var r = down(3);\n"),
              "x1x2x3");
}

TEST_F(ExecutorShortcutsTest, FastStepsOnOtherKindsOfValues)
{
    EXPECT_EQ(Both("var s = \"\"; for (var i = 0; i < 3; i++) s = s + i;\nvar r = s;\n"), "012");
    // The register of a postfix step keeps the value before conversion.
    EXPECT_EQ(Both("var v = \"5\"; var w = v++;\nvar r = typeof w + w + v;\n"), "string56");
    EXPECT_EQ(Both("function f() { var v = \"5\"; var w = v--; return typeof w + w + v; }\nvar r = f();\n"),
              "string54");
    // valueOf runs once for a comparison of an object with a number.
    EXPECT_EQ(Both("var o = new Object(); o.calls = 0;\n"
                   "o.valueOf = function () { this.calls = this.calls + 1; return 3; };\n"
                   "var t = 0; if (o < 5) t = 1;\n"
                   "var r = t + \",\" + o.calls;\n"),
              "1,1");
    EXPECT_EQ(Both("var a = \"b\"; var c = 0; if (a < \"c\") c = 1; if (a == \"b\") c = c + 2;\nvar r = c;\n"), "3");
    // NaN, infinities and -0 through the number shortcuts.
    EXPECT_EQ(Both("var z = 0 * -1; var n = 0 / 0; var c = 0;\n"
                   "if (z == 0) c = c + 1; if (n == n) c = c + 10; if (n < 1) c = c + 100;\n"
                   "var r = c + \",\" + (1 / z) + \",\" + (5 % 0);\n"),
              "1,-Infinity,NaN");
    EXPECT_EQ(Both("var r = 1 << 31;\n"), "-2147483648");
    EXPECT_EQ(Both("var m = -1; var r = m >>> 0;\n"), "4294967295");
    // A read-only variable keeps its value.
    PlainRun run("var k = 1; for (var i = 0; i < 3; i++) { k = k + 1; k++; }\nvar r = k;\n");
    ASSERT_TRUE(run.Parsed());
    RKScriptValue readOnly(5);
    readOnly.SetAttributes(RKScriptAttributeReadOnly);
    run.Global().PutDirect("k", readOnly);
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "5");
    // The same through a sum stored at once (the left operand on the stack),
    // over a number, a text and an object.
    struct Fixed {
        RKScriptValue value;
        const char* r;
    } fixedValues[] = {{RKScriptValue(5), "5,9"},
                       {RKScriptValue("t"), "t,9"},
                       {RKScriptValue(new RKScriptStandardObjectInstance()), "[object Object],9"}};
    for (Fixed& h : fixedValues) {
        PlainRun sum("var a = new Array(); a[0] = 2; var s = 1;\n"
                     "for (var i = 0; i < 4; i++) { k += a[0]; s += a[0]; }\nvar r = k + \",\" + s;\n");
        ASSERT_TRUE(sum.Parsed());
        h.value.SetAttributes(RKScriptAttributeReadOnly);
        sum.Global().PutDirect("k", h.value);
        sum.RunToEnd();
        EXPECT_EQ(sum.output.errors, "");
        EXPECT_EQ(sum.Global("r"), h.r);
    }

    // Variables holding objects, overwritten while the objects they held
    // end, locals and globals read again after each store.
    EXPECT_EQ(Both("var g = new Object(); g.n = 0; var total = 0;\n"
                   "function f() { var o = new Object(); o.n = 1;\n"
                   "  for (var i = 0; i < 5; i++) { var p = o; o = new Object(); o.n = p.n + 1; g = o; total += g.n; }\n"
                   "  return o.n + ',' + total; }\n"
                   "var r = f() + ',' + g.n;\n"),
              "6,20,6");
    // A read-only variable keeps the object it holds.
    PlainRun held("for (var i = 0; i < 3; i++) held = new Object();\nvar r = held.n;\n");
    ASSERT_TRUE(held.Parsed());
    RKScriptObject* object = new RKScriptObject();
    object->Put("n", RKScriptValue(7));
    RKScriptValue readOnlyObject(object);
    readOnlyObject.SetAttributes(RKScriptAttributeReadOnly);
    held.Global().PutDirect("held", readOnlyObject);
    held.RunToEnd();
    EXPECT_EQ(held.output.errors, "");
    EXPECT_EQ(held.Global("r"), "7");
}

TEST_F(ExecutorShortcutsTest, TextsJoinedIntoAVariable)
{
    EXPECT_EQ(Both("var s = \"\"; for (var i = 0; i < 100; i++) s = s + \"ab\";\nvar r = s.length;\n"), "200");
    EXPECT_EQ(Both("function f() { var t = \"x\"; var u; for (var i = 0; i < 3; i++) { u = t + \"-\"; t = u + t; }"
                   " return t; }\nvar r = f();\n"),
              "x-x-x-x-x-x-x-x");
    // The longest text a script may build still holds, with the error at
    // the line of the Add (where the operator ends).
    const int32_t kept = RKScriptJITExecutionContext::GetMaxStringLength();
    RKScriptJITExecutionContext::SetMaxStringLength(50);
    ScriptRun run("var s = \"\";\nfor (var i = 0; i < 100; i++)\n  s = s +\n    \"ab\";\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    RKScriptJITExecutionContext::SetMaxStringLength(kept);
    EXPECT_EQ(run.FirstError(), RKScriptErrorInternal);
    ASSERT_FALSE(run.Session().lines.empty());
    EXPECT_EQ(run.Session().lines.front(), 4);
    EXPECT_EQ(run.Global("s").size(), 50u);
}

TEST_F(ExecutorShortcutsTest, TextsAppendedToTheirVariable)
{
    const struct {
        const char* script;
        const char* r;
    } cases[] = {
        // Texts and numbers, in globals and locals, each on either side.
        {"var s = \"\"; for (var i = 0; i < 40; i++) s += i % 10;\nvar r = s.length + s.substring(8, 12);\n",
         "408901"},
        {"function f() { var s = \"a\"; for (var i = 0; i < 3; i++) { s += 0.5; s += \"\"; s += -0; } return s; }\n"
         "var r = f();\n",
         "a0.500.500.50"},
        {"var r = \"\" + (0 * -1) + (1 / 0) + (0 / 0) + 1234567 + \"\" + 999999 + (-42 + \"\");\n",
         "0InfinityNaN1.23457e+006999999-42"},
        // Another holder of the text keeps it as it was.
        {"var s = \"ab\"; s += \"c\"; var u = s; s += \"d\"; s += s;\nvar r = u + \",\" + s;\n", "abc,abcdabcd"},
        {"function f() { var s = \"x\"; var a = new Array(); for (var i = 0; i < 4; i++) { s += i; a[i] = s; }"
         " return a.join(); }\nvar r = f();\n",
         "x0,x01,x012,x0123"},
        // The right side changes the variable first: the Add's left operand
        // is the text read before.
        {"var s = \"ab\"; function g() { s = \"zz\"; return \"!\"; } s += g();\nvar r = s;\n", "ab!"},
        {"var s = \"ab\"; function g() { s += \"q\"; return \"!\"; } s += g(); s += g();\nvar r = s;\n", "ab!!"},
        // The same through an assignment of a sum.
        {"function f() { var s = \"a\"; var t = \"\"; for (var i = 0; i < 3; i++) { s = s + i; s = s + s; t = s;"
         " t = t + \"\"; s = \"\" + s; } return s + \",\" + t; }\nvar r = f();\n",
         "a0a01a0a012a0a01a0a012,a0a01a0a012a0a01a0a012"},
        {"var s = \"n\"; var u = s; for (var i = 0; i < 3; i++) { s = s + 1.5; u = s; }\nvar r = s + u;\n",
         "n1.51.51.5n1.51.51.5"},
        // A property, not a variable.
        {"var o = new Object(); o.s = \"p\"; for (var i = 0; i < 3; i++) o.s += i;\nvar r = o.s;\n", "p012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Both(c.script), c.r) << c.script;
    // A read-only variable keeps its text.
    PlainRun run("var k = \"k\"; for (var i = 0; i < 3; i++) k += i;\nvar r = k;\n");
    ASSERT_TRUE(run.Parsed());
    RKScriptValue readOnly("fixed");
    readOnly.SetAttributes(RKScriptAttributeReadOnly);
    run.Global().PutDirect("k", readOnly);
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "fixed");
    // The longest text holds, with the error at the Add's line.
    const int32_t kept = RKScriptJITExecutionContext::GetMaxStringLength();
    RKScriptJITExecutionContext::SetMaxStringLength(50);
    ScriptRun limited("function f() {\n  var s = \"\";\n  for (var i = 0; i < 100; i++)\n    s +=\n      \"ab\";\n"
                      "  return s;\n}\nvar t = f();\n");
    ASSERT_TRUE(limited.Parsed());
    limited.RunToEnd();
    RKScriptJITExecutionContext::SetMaxStringLength(kept);
    EXPECT_EQ(limited.FirstError(), RKScriptErrorInternal);
    ASSERT_FALSE(limited.Session().lines.empty());
    EXPECT_EQ(limited.Session().lines.front(), 5);
}

TEST_F(ExecutorShortcutsTest, ElementsStoredByNumber)
{
    // New elements move the length; a read-only element of the Array
    // prototype keeps an array from taking that element.
    EXPECT_EQ(Both("var a = new Array(); for (var i = 0; i < 20; i++) a[i * 2] = i;\n"
                   "var r = a.length + \",\" + a[38] + \",\" + typeof a[37];\n"),
              "39,19,undefined");
    PlainRun run("var a = new Array(); for (var i = 0; i < 5; i++) a[i] = i;\nvar r = a.length + \",\" + a[3];\n");
    ASSERT_TRUE(run.Parsed());
    RKScriptValue fixed(7);
    fixed.SetAttributes(RKScriptAttributeReadOnly);
    Objects().GetArrayPrototype()->PutDirect("3", fixed);
    run.RunToEnd();
    Objects().GetArrayPrototype()->RemoveProperty("3");
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "5,7");
}

TEST_F(ExecutorShortcutsTest, ElementsAddedWhilePrototypesGainReadOnlyElements)
{
    // Elements added to arrays that lack them, in global code and in a
    // function, as numbers (the fast step) and as texts (the plain step);
    // while the loop runs, the host gives the Array prototype a read-only 6
    // and the Object prototype a read-only 8, which the arrays may then no
    // longer take.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"var a = new Array(); for (var i = 0; i < 10; i++) a[i] = i;\n", "10,5719"},
        {"var a = new Array(3); for (var i = 0; i < 10; i++) a[i] = \"\" + i;\n", "10,5719"},
        {"function f() { var b = new Array(); for (var i = 0; i < 10; i++) b[i] = i; return b; }\nvar a = f();\n",
         "10,5719"},
        {"function f() { var b = new Array(12); for (var i = 0; i < 10; i++) b[i] = \"\" + i; return b; }\n"
         "var a = f();\n",
         "12,5719"},
    };
    RKScriptObject* arrays = Objects().GetArrayPrototype();
    RKScriptObject* root = Objects().GetObjectPrototype();
    for (const Case& c : cases) {
        PlainRun run(std::string(c.text) + "var r = a.length + \",\" + a[5] + a[6] + a[8] + a[9];\n", true, 0);
        ASSERT_TRUE(run.Parsed());
        run.Counting()->atCheck = [&](int64_t check) {
            if (check != 6)
                return;
            arrays->PutDirect("6", RKScriptValue(7), RKScriptAttributeReadOnly);
            root->PutDirect("8", RKScriptValue(1), RKScriptAttributeReadOnly);
        };
        run.RunToEnd();
        arrays->RemoveProperty("6");
        root->RemoveProperty("8");
        EXPECT_EQ(run.output.errors, "") << c.text;
        EXPECT_EQ(run.Global("r"), c.expected) << c.text;
    }
}

// The same text evaluated by the tree-walking path: r as text, or "<error>".
std::string TreeResult(const std::string& text)
{
    RKScriptParser parser("tree");
    RKString report;
    if (!parser.Parse(text.c_str(), report, -1))
        return "<no parse>";
    RKScriptGlobalObject global;
    global.Initialise();
    for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
        RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
        RKScriptValue function(new RKScriptStandardFunctionInstance(definition, definition->GetName()));
        if (definition->GetName())
            global.Put(definition->GetName(), function);
    }
    CapturingOutput output;
    {
        RKScriptSession session(parser.GetStatementList(), &global, nullptr, &output);
        while (!session.Execute()) {
        }
    }
    std::string result = "<error>";
    if (output.errors.empty() && global.HasProperty("r")) {
        RKString value;
        global.Get("r")->ToString(value);
        result = value.GetText();
    }
    global.ClearProperties();
    return result;
}

TEST_F(ExecutorShortcutsTest, ElementsCompoundsAndArgumentsGiveWayToTheFullRules)
{
    struct Case {
        const char* text;
        const char* expected;
        // The tree-walking path gives the same (it does not see the
        // activation as this).
        bool tree = true;
    } cases[] = {
        // Compound assignments of locals and globals, numbers and texts.
        {"function f() { var s = 0; var t = \"\"; for (var i = 0; i < 5; i++) { s += i; t += i; s -= 1; s *= 2; }"
         " return s + \",\" + t; }\nvar r = f();\n",
         "-10,01234"},
        {"var g = 1; var h = \"a\"; for (var i = 0; i < 3; i++) { g += i; h += g; }\nvar r = g + h;\n", "4a124"},
        {"var o = new Object(); var u; o += 1; u += 1;\nvar r = o + \",\" + u;\n", "[object Object]1,NaN"},
        {"function f(a) { var s = 0; for (var i = 0; i < a.length; i++) s += a[i] * 2; return s; }\n"
         "var a = new Array(); for (var i = 0; i < 4; i++) a[i] = i;\nvar r = f(a);\n",
         "12"},
        // Stores over holes, over texts and objects, past the dense part and
        // past the numbers written by their digits.
        {"var a = new Array(4); a[1] = \"x\"; a[1] = 2; a[2] = new Object(); a[2] = 3; var k = 10; a[k] = 5;\n"
         "k = 999999; a[k] = 6; k = 1000000; a[k] = 7;\n"
         "var r = a.length + \",\" + a[1] + a[2] + a[10] + a[999999] + a[1000000] + typeof a[0];\n",
         "1e+006,23567undefined"},
        {"var o = new Object(); var i = 1; o[i] = 5; o[i] += 1; var s = \"abc\"; s[i] = \"z\";\n"
         "var r = o[i] + s + s[i];\n",
         "6abcundefined"},
        // Elements of elements: texts, objects, absent ones, arrays held
        // only by their outer array.
        {"var a = new Array(); a[0] = \"xyz\"; a[1] = new Object(); a[1][2] = 9; a[2] = new Array(); var i = 1;"
         " var j = 2; a[2][j] = 4;\nvar r = a[0][i] + a[i][j] + typeof a[i][3] + a[j][j] + typeof a[j][i];\n",
         "NaNundefined4undefined"},
        {"function m(n) { var rows = new Array(n); for (var i = 0; i < n; i++) { var row = new Array(n);"
         " for (var j = 0; j < n; j++) row[j] = i * j; rows[i] = row; } return rows; }\n"
         "var g = m(4); var t = 0; for (var i = 0; i < 4; i++) for (var j = 0; j < 4; j++) t += g[i][j];\n"
         "var r = t + \",\" + g.length + g[3].length;\n",
         "36,44"},
        // The arguments object: its length, its elements, aliased
        // parameters both ways, elements past the count, the callee.
        {"function f(a, b) { var n = arguments.length; var s = 0;\n"
         " for (var i = 0; i < arguments.length; i++) s += arguments[i];\n"
         " a = 10; var t = arguments[0] + arguments[1]; arguments[1] = 20;\n"
         " return n + \",\" + s + \",\" + t + \",\" + b + \",\" + typeof arguments[5] + (arguments.callee == f); }\n"
         "var r = f(1, 2, 3);\n",
         "3,6,12,20,undefinedtrue"},
        {"function f() { arguments.length = 1; var s = 0; for (var i = 0; i < arguments.length; i++)"
         " s += arguments[i]; return s; }\nvar r = f(5, 6);\n",
         "5"},
        {"function f(a) { delete a; var i = 0; return typeof arguments[i]; }\nvar r = f(1);\n", "undefined"},
        {"function f(n) { if (n == 0) return arguments.length; return f(n - 1, 1, 2) + arguments.length; }\n"
         "var r = f(3);\n",
         "10"},
        {"var kept; function f() { kept = arguments; var i = 0; return arguments[i]; }\n"
         "var first = f(7, 8); f(9); var i = 0;\nvar r = first + \",\" + kept[i] + kept.length;\n",
         "7,91"},
        // Operations on elements (operands on the stack), numbers or not.
        {"var a = new Array(); a[0] = 7; a[1] = 2; a[2] = \"3\"; a[3] = 0 / 0;\n"
         "var r = a[0] * a[1] + \",\" + a[0] % a[1] + \",\" + (a[0] - a[2]) + \",\" + a[0] / 0 + \",\""
         " + (a[0] << a[1]) + \",\" + (a[1] < a[0]) + (a[0] == a[0]) + (a[3] == a[3]) + (a[3] < a[0])"
         " + (a[2] == a[0] - 4) + \",\" + (a[0] >>> a[1] - 3);\n",
         "14,1,4,Infinity,28,truetruefalsefalsetrue,0"},
        // Conditions of every kind read from elements.
        {"var a = new Array(); a[0] = true; a[1] = 0; a[2] = \"x\"; a[3] = false; var c = \"\";\n"
         "for (var i = 0; i < 5; i++) { if (a[i]) c += i; if (!a[i]) c += \"n\"; }\nvar r = c;\n",
         "0n2nn"},
        // Calls that serve again with their arguments object: other counts,
        // none, made by typeof, kept by the script, left unused.
        {"function f() { var s = \"\"; for (var i = 0; i < arguments.length; i++) s += arguments[i];"
         " return s + arguments.length; }\nvar r = f(1, 2, 3) + \",\" + f() + \",\" + f(4) + \",\" + f(5, 6);\n",
         "1233,0,41,562"},
        {"function f(a) { return typeof arguments + arguments.length + arguments[0]; }\n"
         "var r = f(1) + f(2, 3);\n",
         "object11object22"},
        {"var held = new Array(); function f(k) { var n = arguments.length; if (k) held[held.length] = arguments;"
         " return n; }\nvar t = f(0, 1) + f(1, 2, 3) + f(0) + f(1);\n"
         "var r = t + \",\" + held.length + held[0].length + held[0][2] + held[1].length + (held[0] == held[1]);\n",
         "7,2331false"},
        {"function f(p, use) { var v = 1; if (use) v = arguments.length; return p + v; }\n"
         "var r = f(1, true) + f(2, false) + f(3, true);\n",
         "11"},
        // The locals stay reachable once arguments is made, and the
        // activation lists its names in the same order.
        {"function f(p) { var v = 1; var x = arguments[0]; for (var i = 0; i < 3; i++) v += p;\n"
         " var g = function () { var n = \"\"; for (var k in this) n = n + k + \";\"; return n; };\n"
         " return x + g() + v; }\nvar r = f(2);\n",
         "2x;v;i;g;p;arguments;7", false},
        // A property read by name that goes, changes, comes back, or is
        // found on the prototype meanwhile.
        {"var o = new Object(); o.x = 1; var p = new Object(); p.x = 2; var s = \"\";\n"
         "for (var i = 0; i < 6; i++) {\n"
         "  var q = i % 2 ? o : p; s += q.x + \";\";\n"
         "  if (i == 1) delete o.x; if (i == 2) p.x = 3; if (i == 3) Object.prototype.x = 7; if (i == 4) o.x = 9;\n"
         "}\ndelete Object.prototype.x;\nvar r = s;\n",
         "2;1;2;undefined;3;9;"},
        // Own properties read by name; others through the prototype.
        {"var o = new Object(); o.x = 1; Object.prototype.y = 5; var a = new Array(3); var s = 0;\n"
         "for (var i = 0; i < 3; i++) { s += o.x; s += o.y; s += a.length; a[a.length] = i; }\n"
         "delete Object.prototype.y; var r = s + \",\" + typeof o.y + (new Object()).x;\n",
         "30,undefinedundefined"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Both(c.text), c.expected) << c.text;
        if (c.tree)
            EXPECT_EQ(TreeResult(c.text), c.expected) << c.text;
    }
}

TEST_F(ExecutorShortcutsTest, ElementsReadAgainAfterTheirArrayChanges)
{
    // Reads of the same elements before and after their array turns its
    // elements into entries (an enumeration, an element out of reach), loses
    // some (delete, a shorter length), or is replaced by another array.
    const ResultCase cases[] = {
        {"var a = new Array(); for (var i = 0; i < 20; i++) a[i] = i; var s = 0; var n = 0;\n"
         "for (var i = 0; i < 20; i++) { s += a[i]; if (i == 5) for (var k in a) n++; }\nvar r = s + \",\" + n;\n",
         "190,22"},
        {"var a = new Array(); for (var i = 0; i < 10; i++) a[i] = i; var s = \"\";\n"
         "for (var i = 0; i < 10; i++) { s += a[i]; if (i == 3) delete a[6]; }\nvar r = s;\n",
         "012345undefined789"},
        {"var a = new Array(); for (var i = 0; i < 20; i++) a[i] = i; var s = 0;\n"
         "for (var i = 0; i < 20; i++) { if (i == 10) a.length = 12; if (typeof a[i] == \"number\") s += a[i]; }\n"
         "var r = s;\n",
         "66"},
        {"var a = new Array(); for (var i = 0; i < 10; i++) a[i] = i; var s = 0;\n"
         "for (var i = 0; i < 10; i++) { s += a[i]; if (i == 4) a[100000] = 1; }\nvar r = s + \",\" + a.length;\n",
         "45,100001"},
        {"function f() { var m = new Array(); for (var i = 0; i < 3; i++) { m[i] = new Array();\n"
         "  for (var j = 0; j < 3; j++) m[i][j] = i * 3 + j; }\n"
         "  var s = \"\"; for (var k = 0; k < 3; k++) { for (var i = 0; i < 3; i++) s += m[i][k];\n"
         "    m[k] = new Array(); for (var j = 0; j < 3; j++) m[k][j] = 9; }\n"
         "  return s; }\nvar r = f();\n",
         "036947998"},
    };
    ExpectOnEveryPath(cases);
}

TEST_F(ExecutorShortcutsTest, ElementsAddedWhereTheLastReadsWent)
{
    // Reads and stores that stay in the run of places used last while the
    // array gains elements there (holes filled, a store by a call), reads that
    // hop between runs of one array, and a run whose places were freed (the
    // length cut to 0) and refilled.
    const ResultCase cases[] = {
        {"function f() { var a = new Array(8); a[3] = 3; var s = \"\";\n"
         "  for (var i = 0; i < 8; i++) { s += typeof a[i] + \",\"; if (i == 4) a[6] = 6; }\n"
         "  return s + a.length; }\nvar r = f();\n",
         "undefined,undefined,undefined,number,undefined,undefined,number,undefined,8"},
        {"function put(a, i) { a[i] = i; }\n"
         "function f() { var a = new Array(); a[0] = 0; var s = 0;\n"
         "  for (var i = 0; i < 5; i++) { s += a[i]; put(a, i + 1); s += a[i + 1]; }\n"
         "  return s + \",\" + a.length; }\nvar r = f();\n",
         "25,6"},
        {"function f() { var a = new Array(); for (var i = 0; i < 9000; i++) a[i] = i; var s = 0;\n"
         "  for (var j = 4000; j < 9000; j += 97) s += a[j] + a[8999 - j];\n"
         "  return s; }\nvar r = f();\n",
         "467948"},
        {"function f() { var a = new Array(); for (var i = 0; i < 5000; i++) a[i] = 1; var s = 0;\n"
         "  for (var i = 0; i < 5000; i++) {\n"
         "    if (i == 2000) { a.length = 0; for (var k = 0; k < 5000; k += 2) a[k] = 2; }\n"
         "    if (a[i] != undefined) s += a[i]; }\n"
         "  return s + \",\" + a.length; }\nvar r = f();\n",
         "5000,4999"},
    };
    ExpectOnEveryPath(cases);
}

TEST_F(ExecutorShortcutsTest, LoopsOverTwoLocalsGiveWayToTheFullRules)
{
    // Loop heads comparing two locals and steps adding one local to another,
    // over values that are not numbers (texts joined and compared), NaN, an
    // equality that ends the loop, and names that a with statement's object
    // holds instead of the locals.
    const ResultCase cases[] = {
        {"function f() { var t = \"a\"; var s = 1; for (var i = 0; i < 4; i += s) t += i; return t; }\n"
         "var r = f();\n",
         "a0123"},
        {"function f() { var n = 0; var end = \"aaaa\"; var a = \"a\";\n"
         "  for (var c = \"a\"; c < end; c += a) n++; return n + c; }\nvar r = f();\n",
         "3aaaa"},
        {"function f() { var x = 0 / 0; var n = 0; var one = 1;\n"
         "  for (var i = 0; i < x; i += one) n++; for (var i = x; !(i < 3); i = 1) n += 10; return n; }\n"
         "var r = f();\n",
         "10"},
        {"function f() { var n = 0; var m = 12; var s = 3; for (var i = 0; i != m; i += s) n++; return n + \",\" + i; }\n"
         "var r = f();\n",
         "4,12"},
        {"function f() { var o = new Object(); o.n = 2; o.s = 2; var n = 10; var s = 1; var k = 0;\n"
         "  with (o) { for (var i = 0; i < n; i += s) k++; }\n"
         "  for (var i = 0; i < n; i += s) k++; return k + \",\" + o.n; }\nvar r = f();\n",
         "11,2"},
    };
    ExpectOnEveryPath(cases);
}

// A host array of its own class: every element read and store goes through
// its Get and Put.
class CountingArray : public RKScriptStandardArrayInstance {
public:
    const RKScriptValue* Get(const RKString& name) override
    {
        ++gets;
        return RKScriptStandardArrayInstance::Get(name);
    }
    bool Put(const RKString& name, const RKScriptValue& value) override
    {
        ++puts;
        return RKScriptStandardArrayInstance::Put(name, value);
    }
    int gets = 0;
    int puts = 0;
};

TEST_F(ExecutorShortcutsTest, HostArraysAnswerTheirOwnGetAndPut)
{
    PlainRun run("function f(a) { var s = 0; for (var i = 0; i < 5; i++) { s += a[i]; a[i] = i * 2; } return s; }\n"
                 "var m = new Array(); m[0] = h; var j = 3;\n"
                 "var r = f(h) + \",\" + h.length + \",\" + m[0][j] + \",\" + h[j];\n");
    ASSERT_TRUE(run.Parsed());
    auto* host = new CountingArray();
    RKScriptValue hostValue(host);
    for (int i = 0; i < 5; ++i)
        host->PutElement(static_cast<uint32_t>(i), RKScriptValue(i + 1));
    host->puts = 0;
    run.Global().Put("h", hostValue);
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "15,5,6,6");
    // Five reads in the loop, length, the inner element and the last read.
    EXPECT_EQ(host->gets, 8);
    EXPECT_EQ(host->puts, 5);
}

TEST_F(ExecutorShortcutsTest, ElementMadeReadOnlyWhileTheScriptWaits)
{
    PlainRun run("var a = new Array(); for (var i = 0; i < 5; i++) a[i] = 0;\nwait(0);\n"
                 "for (var k = 1; k < 3; k++) for (var i = 0; i < 5; i++) a[i] = k;\n"
                 "var r = \"\"; for (var i = 0; i < 5; i++) r += a[i];\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    RKScriptObject* array = run.Global().Get("a")->GetObject();
    ASSERT_NE(array, nullptr);
    RKScriptValue* element = array->GetPropertyTable().FindIndexValue(2);
    ASSERT_NE(element, nullptr);
    element->SetAttributes(RKScriptAttributeReadOnly);
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "22022");
}

TEST_F(ExecutorShortcutsTest, ErrorsInsideFusedSequencesKeepTheirLines)
{
    const ScriptErrorCase cases[] = {
        {"var s = 0;\nfor (var i = 0; i < 2; i++) {\n  s = s +\n    missing;\n}\n", RKScriptErrorUndefinedName, 4},
        {"var i = 0;\nwhile (i < 3)\n  undeclaredCounter++;\n", RKScriptErrorUndefinedName, 3},
        {"function f(a) {\n  var t = 0;\n  if (a < 1)\n    t = nope - 1;\n  return t;\n}\nf(0);\n",
         RKScriptErrorUndefinedName, 4},
        // An element of a missing element, and a compound assignment of a
        // name that is not there.
        {"var a = new Array(2);\nvar b = 0;\nfor (var i = 0; i < 2; i++)\n  b = a[i]\n    [0];\n",
         RKScriptErrorToObject, 5},
        {"function f() {\n  var s = 0;\n  for (var i = 0; i < 3; i++)\n    gone += i;\n}\nf();\n",
         RKScriptErrorUndefinedName, 4},
    };
    for (const ScriptErrorCase& c : cases) {
        ScriptRun run(c.text);
        ExpectFirstErrorAt(run, c);
    }
}

TEST_F(ExecutorShortcutsTest, BreakChecksAreCountedAsTheInstructionsAsk)
{
    // Every Jump and BranchIf asks once: a for loop of ten rounds asks 21
    // times (ten conditions and jumps back, and the last condition).
    PlainRun counted("for (var i = 0; i < 10; i++) { }\n", true);
    ASSERT_TRUE(counted.Parsed());
    counted.RunToEnd();
    EXPECT_EQ(counted.Checks(), 21);
    PlainRun inFunction("function f() { var n = 0; for (var i = 0; i < 10; i++) { if (i == 3) n++; } return n; }\n"
                   "var r = f();\n",
                   true);
    inFunction.RunToEnd();
    EXPECT_EQ(inFunction.Global("r"), "1");
    EXPECT_EQ(inFunction.Checks(), 21 + 10);
    // Conditions that are flags read from elements: each if asks once.
    PlainRun flags("var a = new Array(); for (var k = 0; k < 10; k++) a[k] = k % 2 == 0;\n"
                   "function f() { var n = 0; for (var i = 0; i < 10; i++) { if (a[i]) n++; if (!a[i]) n += 10; }"
                   " return n; }\nvar r = f();\n",
                   true);
    flags.RunToEnd();
    EXPECT_EQ(flags.Global("r"), "55");
    EXPECT_EQ(flags.Checks(), 21 + 21 + 10 + 10);
    // The engine's own session counts the same checks on the shared counter.
    RKScriptSession::ResetBreakCounter();
    PlainRun plain("for (var i = 0; i < 10; i++) { }\n");
    plain.RunToEnd();
    EXPECT_EQ(RKScriptSession::GetBreakCounter(), 21u);
}

TEST_F(ExecutorShortcutsTest, SuspendingAtEveryBranchResumesWhereItStopped)
{
    // The runs and checks are those of the single instructions: a check
    // that suspends is asked again when the run resumes.
    const struct {
        int32_t every;
        int runs;
        int64_t checks;
    } cases[] = {{2, 37, 73}, {3, 19, 55}, {5, 10, 46}};
    for (const auto& c : cases) {
        const int32_t every = c.every;
        PlainRun run("function f(n) { var s = 0; for (var i = 0; i < n; i++) { if (i < 3) s = s + i; else s = s + 2 * i; }"
                " return s; }\n"
                "var t = 0; var j = 0;\n"
                "while (j < 4) { t = t + f(j); j++; }\n",
                true, every);
        ASSERT_TRUE(run.Parsed());
        EXPECT_EQ(run.RunToEnd(), c.runs);
        EXPECT_EQ(run.Checks(), c.checks);
        EXPECT_EQ(run.output.errors, "");
        // f(0..3) = 0, 0, 1, 3.
        EXPECT_EQ(run.Global("t"), "4") << every;
        EXPECT_EQ(StackDepthOf(run.Session()), 0);
    }
}

TEST_F(ExecutorShortcutsTest, WaitInsideACallKeepsTheLocals)
{
    PlainRun run("function f() { var s = 0; for (var i = 0; i < 5; i++) { s = s + i; wait(0); } return s; }\n"
            "var r = f() + f();\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_EQ(run.RunToEnd(), 11);
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "20");
    // Calls with their arguments object waiting half-way, before and after
    // making it, and calls of the same function in between.
    PlainRun withArguments("function g(k) { if (k) wait(0); var n = arguments.length; wait(0);"
                           " return n + arguments[n - 1]; }\n"
                           "function h() { return arguments.length; }\n"
                           "var r = g(0, 1) + h(1, 2) + g(1, 2, 3) + h() + g(4);\n");
    ASSERT_TRUE(withArguments.Parsed());
    withArguments.RunToEnd();
    EXPECT_EQ(withArguments.output.errors, "");
    EXPECT_EQ(withArguments.Global("r"), "16");
}

// A session whose calls all go through the function object's own call
// protocol (as a session that makes its own call contexts has them).
class ProtocolSession : public RecordingSession {
public:
    ProtocolSession(RKScriptJITCode* code, RKScriptGlobalObject* global, IRKScriptOutput* output)
        : RecordingSession(code, global, nullptr, output)
    {
        m_plainCallContexts = false;
    }
};

struct CallRunResult {
    std::string r;
    std::string errors;
    std::vector<int32_t> numbers;
    std::vector<int32_t> lines;
    int runs = 0;
};

CallRunResult RunCalls(const std::string& text, bool protocol)
{
    CompiledScript script(text, "calls");
    CallRunResult result;
    EXPECT_TRUE(script.Parsed()) << text;
    if (!script.Parsed())
        return result;
    std::unique_ptr<RecordingSession> session;
    if (protocol)
        session = std::make_unique<ProtocolSession>(script.Code(), &script.Global(), &script.output);
    else
        session = std::make_unique<RecordingSession>(script.Code(), &script.Global(), nullptr, &script.output);
    EXPECT_EQ(session->MakesPlainCallContexts(), !protocol);
    result.runs = 1;
    while (!session->Execute() && result.runs < 1000)
        ++result.runs;
    result.r = script.Global("r");
    result.errors = script.output.errors;
    result.numbers = session->numbers;
    result.lines = session->lines;
    return result;
}

TEST_F(ExecutorShortcutsTest, DirectCallsDoWhatTheCallProtocolDoes)
{
    // Each text runs with calls of compiled functions made directly and
    // through the function object; everything seen must be the same.
    const char* texts[] = {
        "function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1); }\nvar r = depth(200);\n",
        // No return, a this of the global object, arguments.
        "var g = 5;\nfunction f() { this.g = this.g + arguments.length; }\nfunction h(a) { return a; }\n"
        "var r = '' + f(1, 2) + g + h() + h(3, 4);\n",
        // Constructions: an object or a primitive returned, no return, a
        // prototype replaced between two of them.
        "function P(x) { this.x = x; }\nP.prototype.get = function () { return this.x; };\n"
        "function O() { this.y = 1; return new P(7); }\nfunction N() { this.z = 2; return 3; }\n"
        "var a = new P(1);\nP.prototype = new Object();\nP.prototype.get = function () { return -this.x; };\n"
        "var b = new P(2);\nvar r = a.get() + ',' + b.get() + ',' + new O().get() + ',' + new N().z;\n",
        // Waits inside nested calls and constructions.
        "function inner(k) { wait(0); return k * 2; }\nfunction outer(k) { var v = inner(k); wait(0); return v + 1; }\n"
        "function Made(k) { this.v = outer(k); wait(0); }\nvar r = outer(1) + new Made(2).v + outer(3);\n",
        // Errors in a nested call and in a construction, with their lines.
        "function bad(o) {\n  return o.missing.deeper;\n}\nfunction mid(o) { return bad(o) + 1; }\nvar r = 1;\nr = mid(new Object());\n",
        "function C() {\n  this.a = 1;\n  nothing();\n}\nvar r = 2;\nvar c = new C();\n",
        "function thrower() { throw 'up'; }\nvar r = 3;\nthrower();\n",
        // A call while a native function's call is under way (the sort's
        // comparison calls another function).
        "function less(a, b) { return key(a) - key(b); }\nfunction key(v) { return -v; }\n"
        "var s = new Array(3);\ns[0] = 3;\ns[1] = 1;\ns[2] = 2;\nvar r = s.sort(less).join();\n",
        // Not a function, and a function object called with too few and too
        // many arguments.
        "var notFunction = 1;\nfunction two(a, b) { return '' + a + b; }\nvar r = two(1) + two(1, 2, 3);\nnotFunction();\n",
        // This values of member calls: chained on new objects, a method
        // calling others of its object after a wait, a plain call after
        // member calls.
        "function P(v) { this.v = v; }\nP.prototype.self = function () { return this; };\n"
        "P.prototype.get = function () { return this.v; };\n"
        "P.prototype.twice = function () { wait(0); return this.get() + this.self().get(); };\n"
        "var g = 9;\nfunction plain() { return this.g; }\nvar a = new P(1);\n"
        "var r = '' + (a.self() === a) + new P(3).self().get() + a.twice() + plain() + new P(4).twice() + a.get();\n",
    };
    for (const char* text : texts) {
        const CallRunResult direct = RunCalls(text, false);
        const CallRunResult protocol = RunCalls(text, true);
        EXPECT_EQ(direct.r, protocol.r) << text;
        EXPECT_EQ(direct.errors, protocol.errors) << text;
        EXPECT_EQ(direct.numbers, protocol.numbers) << text;
        EXPECT_EQ(direct.lines, protocol.lines) << text;
        EXPECT_EQ(direct.runs, protocol.runs) << text;
    }
    // And what they give.
    EXPECT_EQ(RunCalls(texts[0], false).r, "200");
    EXPECT_EQ(RunCalls(texts[2], false).r, "1,-2,-7,2");
    EXPECT_EQ(RunCalls(texts[7], false).r, "3,2,1");
    EXPECT_EQ(RunCalls(texts[3], false).r, "15");
    EXPECT_GT(RunCalls(texts[3], false).runs, 5);
    EXPECT_FALSE(RunCalls(texts[4], false).errors.empty());
    EXPECT_EQ(RunCalls(texts[4], false).r, "1");
    EXPECT_EQ(RunCalls(texts[9], false).r, "true32981");
}

TEST_F(ExecutorShortcutsTest, ArgumentsPassedFromTheCallersSlots)
{
    // A call's arguments are read where the caller pushed them: calls in
    // the argument lists, an arguments object made after the callee's own
    // calls and a wait, a callee that is missing, a recursion ended by an
    // error half-way down (then calls again).
    const std::string functions = "function cat(a, b, c) { return a + b + c; }\n"
                                  "function len() { return arguments.length; }\n"
                                  "function late(a) { var t = cat('p', 'q', a); wait(0);"
                                  " return t + arguments.length + arguments[2] + arguments[0]; }\n"
                                  "function down(n, s) { if (n == 2) nothing(s);\n"
                                  "  r = s; return down(n - 1, s + n); }\n"
                                  "function same(a, b) { return a === b; }\n";
    const struct {
        const char* text;
        const char* r;
        bool fails;
    } cases[] = {
        {"var r = cat(cat('a', 'b', 'c'), len(1, 2, 3, 4), cat('x', len(), 'y'));", "abc4x0y", false},
        {"var r = late('z', 1, 'w') + late(len('u', 'v'));", "pqz3wzpq21undefined2", false},
        {"var o = new Object(); var r = '' + same(o, o) + same(o, new Object()) + same('t' + 1, 't1');",
         "truefalsetrue", false},
        {"var r = cat('1', '2', '3') + len(4, 5);\nr = r + cat('a', missing('b', new Object()), 'c');", "1232", true},
        {"var r = '';\ndown(6, 'a' + len(r, r));", "a2654", true},
    };
    for (const auto& c : cases) {
        const std::string text = functions + c.text + "\n";
        if (!c.fails)
            EXPECT_EQ(Both(text), c.r) << c.text;
        const CallRunResult direct = RunCalls(text, false);
        const CallRunResult protocol = RunCalls(text, true);
        EXPECT_EQ(direct.r, c.r) << c.text;
        EXPECT_EQ(protocol.r, c.r) << c.text;
        EXPECT_EQ(direct.errors.empty(), !c.fails) << c.text;
        EXPECT_EQ(direct.errors, protocol.errors) << c.text;
        EXPECT_EQ(direct.lines, protocol.lines) << c.text;
        EXPECT_EQ(direct.runs, protocol.runs) << c.text;
    }
}

TEST_F(ExecutorShortcutsTest, KeptContextsOfRecursionsKeepTheirSlotsAndArrays)
{
    // Contexts kept for the next calls keep a few operand slots in
    // themselves and remember arrays only once they meet one: recursions
    // whose expressions need more slots than that, whose enumerations grow
    // the stack under values still in use, whose deeper levels alone read
    // arrays, and which wait at the bottom; each after one ended by an
    // error half-way down, which leaves its contexts to the next runs.
    const std::string functions =
        "function s9(a, b, c, d, e, f, g, h, i) { return a + b + c + d + e + f + g + h + i; }\n"
        "function w(n) { if (n == 0) return 1;\n"
        "  return s9(n, w(n - 1), n, n + 1, s9(1, 2, 3, 4, 5, 6, 7, 8, 9), n, n, n, n) % 1000; }\n"
        "function e(o, n) { if (n == 0) return ''; var t = '';\n"
        "  for (var k in o) t = t + k + n + e(o, n - 1); return t; }\n"
        "function a(n, k) { if (n == 0) return 0; var v = 0;\n"
        "  if (n <= k) { var x = new Array(3); x[0] = n; x[1] = x[0] * 2; v = x[1]; } return v + a(n - 1, k); }\n"
        "function late(n) { if (n == 0) { wait(0); return s9(1, 1, 1, 1, 1, 1, 1, 1, 1); } var x = new Array(1);\n"
        "  x[0] = n; return x[0] + late(n - 1); }\n"
        "function down(n) { var x = new Array(1); x[0] = n; if (n == 5) nothing(x[0]);\n"
        "  return s9(x[0], 0, 0, 0, 0, 0, 0, 0, down(n - 1)); }\n";
    const struct {
        const char* text;
        const char* r;
    } cases[] = {
        {"var r = w(30);", "636"},
        {"var o = new Object(); o.a = 1; o.b = 2; var r = e(o, 3);", "b3b2b1a1a2b1a1a3b2b1a1a2b1a1"},
        {"var r = '' + a(50, 10) + ',' + a(50, 50) + ',' + a(20, 0);", "110,2550,0"},
        {"var r = late(40) + w(3);", "1010"},
    };
    for (const auto& c : cases) {
        const std::string text = functions + c.text + "\n";
        const std::string failing = functions + "var r = 1;\nr = down(40);\n";
        const CallRunResult failed = RunCalls(failing, false);
        const CallRunResult failedProtocol = RunCalls(failing, true);
        EXPECT_EQ(failed.r, "1");
        ASSERT_FALSE(failed.lines.empty());
        EXPECT_EQ(failed.lines[0], 10);
        EXPECT_EQ(failed.lines, failedProtocol.lines);
        EXPECT_EQ(failed.numbers, failedProtocol.numbers);
        EXPECT_EQ(Both(text), c.r) << c.text;
        const CallRunResult direct = RunCalls(text, false);
        const CallRunResult protocol = RunCalls(text, true);
        EXPECT_EQ(direct.r, c.r) << c.text;
        EXPECT_EQ(protocol.r, c.r) << c.text;
        EXPECT_EQ(direct.errors, "") << c.text;
        EXPECT_EQ(direct.runs, protocol.runs) << c.text;
    }
}

TEST_F(ExecutorShortcutsTest, NamesOfEndedPropertiesLeaveNothingInNewOnes)
{
    // Properties of each round's objects end (deleted, or with their
    // object) before the next round's names of the same lengths are made;
    // each name must read as written.
    const std::string text =
        "function pad(s, n) { while (s.length < n) s += '_'; return s; }\n"
        "var r = '';\n"
        "for (var round = 0; round < 3; round++) {\n"
        "  var o = new Object();\n"
        "  var names = new Array('k' + round, pad('m' + round, 24), pad('w' + round, 25), 'q' + round);\n"
        "  for (var i = 0; i < names.length; i++) o[names[i]] = i;\n"
        "  delete o['q' + round];\n"
        "  for (var n in o) r += n + '=' + o[n] + ';';\n"
        "  r += '|';\n"
        "}\n";
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        const std::string k = "k" + std::to_string(round);
        std::string m = "m" + std::to_string(round), w = "w" + std::to_string(round);
        m.resize(24, '_');
        w.resize(25, '_');
        expected += k + "=0;" + m + "=1;" + w + "=2;|";
    }
    std::string r = Both(text);
    // Enumeration follows the table's own order: compare as sets per round.
    auto rounds = [](const std::string& all) {
        std::vector<std::vector<std::string>> out;
        std::stringstream in(all);
        std::string part;
        while (std::getline(in, part, '|')) {
            std::vector<std::string> names;
            std::stringstream each(part);
            std::string name;
            while (std::getline(each, name, ';'))
                names.push_back(name);
            std::sort(names.begin(), names.end());
            out.push_back(names);
        }
        return out;
    };
    EXPECT_EQ(rounds(r), rounds(expected));
}

// The sort as its text says: a selection sort calling Compare.
struct Element {
    bool missing = false;
    RKScriptValue value;
};

int32_t ReferenceCompare(const RKScriptValue& x, const RKScriptValue& y, int32_t comparison)
{
    if (x.IsUndefined())
        return y.IsUndefined() ? 0 : 1;
    if (y.IsUndefined())
        return -1;
    if (comparison) {
        RKScriptValue difference(comparison > 0 ? x.GetNumber() - y.GetNumber() : y.GetNumber() - x.GetNumber());
        return difference.ToInteger();
    }
    RKScriptValue a(x), b(y);
    a.ConvertToString();
    b.ConvertToString();
    int order = std::strcmp(a.GetStringBuffer(), b.GetStringBuffer());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// comparison: 0 none, 1 "x - y", -1 "y - x".
std::vector<RKScriptValue> ReferenceSort(const std::vector<Element>& elements, int32_t comparison)
{
    std::vector<RKScriptValue> values;
    for (const Element& e : elements)
        values.push_back(e.missing ? RKScriptValue() : e.value);
    for (size_t i = 0; i < values.size(); ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < values.size(); ++j)
            if (ReferenceCompare(values[j], values[m], comparison) < 0)
                m = j;
        std::swap(values[i], values[m]);
    }
    return values;
}

// Script source for a value (numbers as exact as the script can write them).
std::string Literal(const RKScriptValue& value)
{
    std::ostringstream text;
    switch (value.GetKind()) {
    case RKScriptKindUndefined: return "void 0";
    case RKScriptKindNull: return "null";
    case RKScriptKindBoolean: return value.GetBoolean() ? "true" : "false";
    case RKScriptKindString: return std::string("\"") + value.GetStringBuffer() + "\"";
    default: break;
    }
    double number = value.GetNumber();
    if (number == 0 && std::signbit(number))
        return "(0 * -1)";
    text.precision(17);
    text << "(" << number << ")";
    return text.str();
}

bool SameValue(const RKScriptValue& a, const RKScriptValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind()) {
    case RKScriptKindNumber:
        return (std::isnan(a.GetNumber()) && std::isnan(b.GetNumber())) ||
               (a.GetNumber() == b.GetNumber() && std::signbit(a.GetNumber()) == std::signbit(b.GetNumber()));
    case RKScriptKindString: return std::strcmp(a.GetStringBuffer(), b.GetStringBuffer()) == 0;
    case RKScriptKindBoolean: return a.GetBoolean() == b.GetBoolean();
    default: return true;
    }
}

TEST_F(ExecutorShortcutsTest, SortGivesWhatTheSelectionSortGives)
{
    std::mt19937 random(12345);
    enum Kind { SmallIntegers, Fractions, WideIntegers, Mixed };
    for (int round = 0; round < 60; ++round) {
        const Kind kind = static_cast<Kind>(round % 4);
        const int32_t comparison = kind == Mixed ? 0 : (round / 4) % 3 - 1;
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<Element> elements(n);
        for (Element& e : elements) {
            uint32_t pick = random() % 100;
            if (pick < 5) {
                e.missing = true;
            } else if (pick < 10) {
                e.value = RKScriptValue();
            } else if (kind == Mixed) {
                switch (pick % 5) {
                case 0: e.value = RKScriptValue(static_cast<int>(random() % 20)); break;
                case 1: e.value = RKScriptValue(("s" + std::to_string(random() % 15)).c_str()); break;
                case 2: e.value = RKScriptValue::MakeBoolean(random() % 2); break;
                case 3: e.value = RKScriptValue(RKScriptKindNull); break;
                default: e.value = RKScriptValue(1234567.0 + random() % 3); break;
                }
            } else if (pick < 15) {
                e.value = RKScriptValue(0.0 * -1);
            } else if (kind == SmallIntegers) {
                e.value = RKScriptValue(static_cast<int>(random() % 12) - 4);
            } else if (kind == Fractions) {
                e.value = RKScriptValue((static_cast<int>(random() % 40) - 20) / 4.0);
            } else {
                e.value = RKScriptValue((random() % 2 ? 1.0 : -1.0) * (random() % 3) * 1.5e9);
            }
        }
        std::string text = "var a = new Array();\n";
        for (int i = 0; i < n; ++i)
            if (!elements[i].missing)
                text += "a[" + std::to_string(i) + "] = " + Literal(elements[i].value) + ";\n";
        text += "a.length = " + std::to_string(n) + ";\n";
        text += comparison > 0   ? "a.sort(function (x, y) { return x - y; });\n"
                : comparison < 0 ? "a.sort(function (x, y) { return y - x; });\n"
                                 : "a.sort();\n";
        const std::vector<RKScriptValue> expected = ReferenceSort(elements, comparison);
        for (bool counting : {false, true}) {
            PlainRun run(text, counting);
            ASSERT_TRUE(run.Parsed()) << text;
            run.RunToEnd();
            ASSERT_EQ(run.output.errors, "") << text;
            RKScriptObject* array = run.Global().Get("a")->GetObject();
            ASSERT_NE(array, nullptr);
            for (int i = 0; i < n; ++i) {
                const RKScriptValue* value = array->Get(std::to_string(i).c_str());
                EXPECT_TRUE(SameValue(*value, expected[i])) << text << "index " << i;
                EXPECT_TRUE(array->HasProperty(std::to_string(i).c_str()));
            }
        }
    }
}

TEST_F(ExecutorShortcutsTest, SortCallsAComparisonWithEffects)
{
    EXPECT_EQ(Both("var a = new Array(); for (var i = 0; i < 20; i++) a[i] = (i * 7) % 20;\n"
                   "var calls = 0;\n"
                   "a.sort(function (x, y) { calls++; return x - y; });\n"
                   "var r = calls + \",\" + a.join(\"\");\n"),
              "190,012345678910111213141516171819");
    // A comparison named like the difference but of other names, or with a
    // variable, is called as well (and gives the same order).
    EXPECT_EQ(Both("var a = new Array(); for (var i = 0; i < 6; i++) a[i] = 5 - i;\n"
                   "var x = 0;\n"
                   "a.sort(function (p, q) { var d = p - q; return d; });\n"
                   "var r = a.join(\",\");\n"),
              "0,1,2,3,4,5");
}

TEST_F(ExecutorShortcutsTest, ComparisonFunctionsKnownToReturnTheDifference)
{
    const struct {
        const char* text;
        bool known;
        bool reversed;
    } cases[] = {
        {"function f(x, y) { return x - y; }", true, false},
        {"function f(x, y) { return y - x; }", true, true},
        {"function f(x, y, z) { return x - y; }", true, false},
        {"function f(x, y) { return x - x; }", false, false},
        {"function f(x, y) { return x + y; }", false, false},
        {"function f(x, y) { var d; return x - y; }", false, false},
        {"function f(x, y, x) { return x - y; }", false, false},
        {"function f(x, arguments) { return x - arguments; }", false, false},
        {"function f(x, y) { return x - y - 0; }", false, false},
        {"function f(x, y) { x - y; return x - y; }", false, false},
        {"function f(x) { return x - y; }", false, false},
    };
    for (const auto& c : cases) {
        RKScriptParser parser("cmp");
        RKString report;
        ASSERT_TRUE(parser.Parse(c.text, report, -1)) << c.text;
        RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetHead();
        RKScriptValue value(new RKScriptJITStandardFunctionInstance(definition, definition->GetName()));
        auto* function = static_cast<RKScriptJITStandardFunctionInstance*>(value.GetObject());
        bool reversed = false;
        EXPECT_EQ(function->ReturnsParameterDifference(reversed), c.known) << c.text;
        if (c.known) {
            EXPECT_EQ(reversed, c.reversed) << c.text;
        }
    }
}

TEST(PropertyTableStampTest, StampsAndNumberNames)
{
    RKScriptPropertyTable table;
    const uint64_t empty = table.GetStamp();
    RKScriptPropertyTable::Entry* one = table.Add("1", RKScriptValue(1));
    const uint64_t added = table.GetStamp();
    EXPECT_NE(added, empty);
    one->value->SetNumber(5);
    EXPECT_EQ(table.GetStamp(), added);
    RKScriptPropertyTable other;
    EXPECT_NE(other.GetStamp(), added);
    EXPECT_EQ(table.FindIndex(1), one);
    EXPECT_EQ(table.FindIndex(0), nullptr);
    table.Add("01", RKScriptValue(2));
    table.Add("1234567890", RKScriptValue(3));
    EXPECT_EQ(table.FindIndex(1), one);
    EXPECT_NE(table.FindIndex(1234567890u), nullptr);
    // Enough names for the table's own index.
    for (int i = 2; i < 40; ++i)
        table.Add(std::to_string(i).c_str(), RKScriptValue(i));
    EXPECT_EQ(table.FindIndex(1), one);
    EXPECT_EQ(table.FindIndex(39)->value->GetNumber(), 39);
    EXPECT_EQ(table.FindIndex(40), nullptr);
    EXPECT_NE(table.Find("01"), nullptr);
    EXPECT_NE(table.FindIndex(1234567890u), nullptr);
    const uint64_t full = table.GetStamp();
    table.Remove(one);
    EXPECT_NE(table.GetStamp(), full);
    EXPECT_EQ(table.FindIndex(1), nullptr);
    const uint64_t removed = table.GetStamp();
    table.Clear();
    EXPECT_NE(table.GetStamp(), removed);
}

}

TEST_F(ExecutorShortcutsTest, ElementsEnumerateInTheirBucketOrder)
{
    // Elements added out of order, an ordinary name among them, one deleted,
    // some cut off by a shorter length and one added after. The table lists
    // names bucket by bucket (RKStringHash modulo 11), newest first in each;
    // for-in hands them out from the last listed.
    const std::string text = "var a = new Array();\n"
                             "for (var i = 0; i < 40; i++) a[(i * 17) % 41] = i;\n"
                             "a.x = 1; a[100] = 2; delete a[5]; a.length = 30; a[7] = 3; a[200] = 4;\n"
                             "var s = \"\"; for (var k in a) if (k != \"constructor\") s = s + k + \",\";\nvar r = s;\n";
    std::vector<std::string> added;
    for (int i = 0; i < 40; ++i)
        added.push_back(std::to_string(i * 17 % 41));
    added.push_back("x");
    added.push_back("100");
    added.push_back("200");
    auto kept = [](const std::string& name) {
        if (name == "x")
            return true;
        const int n = std::stoi(name);
        return n != 5 && (n < 30 || n == 200);
    };
    std::vector<std::string> listed;
    for (uint32_t bucket = 0; bucket < 11; ++bucket)
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            if (kept(*it) && RKStringHash(it->c_str(), it->size()) % 11 == bucket)
                listed.push_back(*it);
    std::string expected;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
        expected += *it + ",";
    EXPECT_EQ(Both(text), expected);
}

TEST_F(ExecutorShortcutsTest, MembersFoundAlongPrototypeChainsThatChange)
{
    // Member steps remember where along the prototype chain they found a
    // name; each case changes the chain while the same steps run again.
    struct Case {
        const char* script;
        const char* r;
    };
    const Case cases[] = {
        // A method replaced, shadowed by an own property, deleted, then
        // found on the Object prototype and on its own prototype again.
        {"function P() { this.a = 1; }\n"
         "P.prototype.f = function () { return 1; };\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 12; i++) {\n"
         "  var o = new P();\n"
         "  if (i == 3) P.prototype.f = function () { return 2; };\n"
         "  if (i == 5) o.f = function () { return 3; };\n"
         "  if (i == 7) delete P.prototype.f;\n"
         "  if (i == 9) Object.prototype.f = function () { return 4; };\n"
         "  if (i == 10) P.prototype.f = function () { return 5; };\n"
         "  s = s + (typeof o.f == \"function\" ? o.f() : \"u\");\n"
         "}\n"
         "delete Object.prototype.f;\n"
         "var r = s;\n",
         "1112232uu455"},
        // Three levels: a nearer prototype gains and loses the name, and the
        // constructor's prototype is replaced.
        {"function Shape() { this.sides = 0; }\n"
         "Shape.prototype.kind = function () { return 1; };\n"
         "Shape.prototype.area = function () { return this.sides * this.kind(); };\n"
         "function Square(s) { this.sides = 4; this.size = s; }\n"
         "Square.prototype = new Shape();\n"
         "function Tile(s) { this.sides = 4; this.size = s; }\n"
         "Tile.prototype = new Square(1);\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 10; i++) {\n"
         "  var t = new Tile(i);\n"
         "  if (i == 2) Square.prototype.kind = function () { return 2; };\n"
         "  if (i == 4) Tile.prototype.kind = function () { return 3; };\n"
         "  if (i == 6) delete Square.prototype.kind;\n"
         "  if (i == 7) delete Tile.prototype.kind;\n"
         "  if (i == 8) Tile.prototype = new Shape();\n"
         "  s = s + t.area() + \",\";\n"
         "}\n"
         "var r = s;\n",
         "4,4,8,8,12,12,12,4,4,4,"},
        // One step reading and storing on objects of two chains in turn;
        // the Object prototype gains a name the chains had not.
        {"function A() { this.x = 1; }\n"
         "function B() { this.y = 2; }\n"
         "B.prototype.x = 5;\n"
         "function get(o) { return o.x; }\n"
         "function put(o, v) { o.z = v; return o.z; }\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 8; i++) {\n"
         "  var o = i % 2 ? new A() : new B();\n"
         "  s = s + get(o) + put(o, i) + \";\";\n"
         "  if (i == 4) { B.prototype.z = 9; Object.prototype.x = 7; delete B.prototype.x; }\n"
         "}\n"
         "s = s + get(new Object());\n"
         "delete Object.prototype.x;\n"
         "var r = s;\n",
         "50;11;52;13;54;15;76;17;7"},
        // Prototypes that are not plain objects answer for themselves: an
        // array's length, and a String object's read-only length.
        {"function P() { }\n"
         "P.prototype = new Array(3);\n"
         "function Q() { }\n"
         "Q.prototype = new String(\"abc\");\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 4; i++) {\n"
         "  var p = new P();\n"
         "  var q = new Q();\n"
         "  s = s + p.length + q.length + \",\";\n"
         "  p.length = 7;\n"
         "  q.length = 8;\n"
         "  s = s + p.length + q.length + \";\";\n"
         "  if (i == 1) P.prototype.length = 1;\n"
         "}\n"
         "var r = s;\n",
         "33,73;33,73;13,73;13,73;"},
        // Names that write numbers, read and stored through a chain.
        {"function P() { }\n"
         "P.prototype[\"1\"] = \"p\";\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 3; i++) { var o = new P(); s = s + o[\"1\"]; o[\"1\"] = i; s = s + o[\"1\"]; }\n"
         "var r = s;\n",
         "p0p1p2"},
        // Members of objects held only by the stack, of texts, of objects
        // that are not plain, and of the global object as this.
        {"function P() { this.t = \"t\"; }\n"
         "P.prototype.v = 2;\n"
         "var g = 5;\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 3; i++) {\n"
         "  var o = new P();\n"
         "  var a = new Array(i);\n"
         "  s = s + new P().v + o.t + o.t.length + a.length + \"ab\".length + this.g + \",\";\n"
         "}\n"
         "var r = s;\n",
         "2t1025,2t1125,2t1225,"},
        // A constructor's prototype replaced, deleted (a new one is made)
        // and set to a number between constructions.
        {"function F() { this.n = 1; }\n"
         "var A = new Object(); A.k = \"a\";\n"
         "var B = new Object(); B.k = \"b\";\n"
         "var s = \"\";\n"
         "for (var i = 0; i < 8; i++) {\n"
         "  if (i == 2) F.prototype = A;\n"
         "  if (i == 3) F.prototype = B;\n"
         "  if (i == 4) delete F.prototype;\n"
         "  if (i == 6) F.prototype = 5;\n"
         "  var o = new F();\n"
         "  s = s + o.k + (o.constructor == F ? \"F\" : \"O\") + \",\";\n"
         "}\n"
         "var r = s;\n",
         "undefinedF,undefinedF,aO,bO,undefinedF,undefinedF,undefinedO,undefinedO,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Both(c.script), c.r) << c.script;
}

TEST_F(ExecutorShortcutsTest, ReadOnlyPrototypePropertiesRefuseStores)
{
    // Read-only properties only the host can make: on a plain object used
    // as a prototype, and on the Object prototype, found again and again by
    // the same store.
    // The same stores made through this in a constructor, with own values
    // written over (numbers, the same object, an object by a number).
    const std::string text = "function P() { }\n"
                             "P.prototype = base;\n"
                             "function Q(v, w) { this.near = v; this.far = v; this.free = v; this.free = this.free + 1;\n"
                             "  this.w = w; this.w = w; this.k = this.w.k; this.w = 3; this.far = v; }\n"
                             "Q.prototype = base;\n"
                             "var s = \"\";\n"
                             "for (var i = 0; i < 4; i++) {\n"
                             "  var o = new P();\n"
                             "  o.near = i; o.far = i; o.free = i;\n"
                             "  s = s + o.near + o.far + o.free + \",\";\n"
                             "  var w = new Object(); w.k = i;\n"
                             "  var q = new Q(i, w);\n"
                             "  s = s + q.near + q.far + q.free + q.k + q.w + \";\";\n"
                             "  if (i == 2) base.near2 = 0;\n"
                             "}\n"
                             "var r = s;\n";
    RKScriptObject* root = RKScriptStandardObjects::Current()->GetObjectPrototype();
    root->PutDirect("far", RKScriptValue(8), RKScriptAttributeReadOnly);
    for (int sliced = 0; sliced < 2; ++sliced) {
        PlainRun run(text, sliced != 0, 3);
        ASSERT_TRUE(run.Parsed());
        auto* base = new RKScriptStandardObjectInstance();
        base->PutDirect("near", RKScriptValue(9), RKScriptAttributeReadOnly);
        run.Global().Put("base", RKScriptValue(base));
        run.RunToEnd();
        EXPECT_EQ(run.output.errors, "");
        EXPECT_EQ(run.Global("r"), "980,98103;981,98213;982,98323;983,98433;");
    }
    root->RemoveProperty("far");
}

TEST_F(ExecutorShortcutsTest, RunsReachTheObjectPrototypeOfTheSetCurrentAsTheyBegin)
{
    // Stores and reads on constructed objects reach the Object prototype
    // of the application's set; each run takes the set anew, so a run
    // under another set (or back under the first) sees that set's. Each
    // set's prototype has its own mark, read-only in the first.
    const std::string text = "function P() { this.a = 1; }\n"
                             "var s = \"\";\n"
                             "for (var i = 0; i < 3; i++) {\n"
                             "  var o = new P(); o.mark = i; o.a = o.a + i;\n"
                             "  s = s + o.a + o.mark + o.tag + new Object().tag + \",\";\n"
                             "}\n"
                             "var r = s;\n";
    auto* app = static_cast<RKTestApp*>(RKApp::GetCurrent());
    RKScriptStandardObjects* first = RKScriptStandardObjects::Current();
    RKScriptStandardObjects other;
    auto mark = [](RKScriptStandardObjects& set, const char* tag, int32_t markAttributes) {
        RKScriptObject* root = set.GetObjectPrototype();
        root->PutDirect("tag", RKScriptValue(tag), 0);
        root->PutDirect("mark", RKScriptValue("m"), markAttributes);
    };
    mark(*first, "A", RKScriptAttributeReadOnly);
    app->SetStandardObjectSet(&other);
    other.CreateObjects();
    other.InitialiseAll();
    mark(other, "B", 0);
    struct Case {
        RKScriptStandardObjects* set;
        bool sliced;
        const char* r;
    };
    const Case cases[] = {
        {first, false, "1mAA,2mAA,3mAA,"}, {&other, false, "10BB,21BB,32BB,"},
        {first, true, "1mAA,2mAA,3mAA,"},  {&other, true, "10BB,21BB,32BB,"},
        {first, false, "1mAA,2mAA,3mAA,"},
    };
    for (const Case& c : cases) {
        app->SetStandardObjectSet(c.set);
        // The host, between runs, sees the set it made current.
        ASSERT_EQ(RKScriptStandardObjects::Current(), c.set);
        {
            PlainRun run(text, c.sliced, 3);
            ASSERT_TRUE(run.Parsed());
            run.RunToEnd();
            EXPECT_EQ(run.output.errors, "");
            EXPECT_EQ(run.Global("r"), c.r) << (c.set == &other ? "other set" : "first set");
        }
        SweepScriptObjects(*c.set);
    }
    app->SetStandardObjectSet(&other);
    other.Release();
    app->SetStandardObjectSet(first);
    RKScriptObject* root = first->GetObjectPrototype();
    root->RemoveProperty("tag");
    root->RemoveProperty("mark");
}

TEST_F(ExecutorShortcutsTest, RemaindersOfWholeAndOtherNumbers)
{
    // Whole numbers are divided as integers; the results (zeros with the
    // dividend's sign included, seen through 1 / x) are fmod's. Operands
    // come from variables so that the fast steps compute them.
    struct Case {
        double a, b;
        const char* r;
    };
    const Case cases[] = {
        {7, 3, "1"},          {-7, 3, "-1"},         {7, -3, "1"},          {-7, -3, "-1"},
        {5.5, 2, "1.5"},      {2147483647, 2, "1"},  {-2147483647, 10, "-7"}, {2147483648.0, 10, "8"},
        {4294967296.0, 7, "4"}, {5, 0, "NaN"},       {5, 1e300, "5"},       {0.5, 1, "0.5"},
    };
    for (const Case& c : cases) {
        std::ostringstream text;
        text.precision(17);
        text << "var a = " << c.a << "; var b = " << c.b << "; var r = a % b;\n";
        EXPECT_EQ(Both(text.str()), c.r) << text.str();
    }
    EXPECT_EQ(Both("var a = -4; var b = 2; var r = 1 / (a % b);\n"), "-Infinity");
    EXPECT_EQ(Both("var a = 4; var b = 2; var r = 1 / (a % b);\n"), "Infinity");
    EXPECT_EQ(Both("var m = 1; var z = 0; var n = z - m; var a = z * n; var b = 5; var r = 1 / (a % b);\n"),
              "-Infinity");
    EXPECT_EQ(Both("var s = 0; for (var i = -3; i < 4; i++) s = s * 10 + (i % 3 + 3); var r = s;\n"), "3123453");
}
