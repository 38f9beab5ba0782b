// Every script of the corpora run three ways: compiled, with the fast
// handlers of the step loop; compiled, with every step through its general
// definition alone; and by walking the syntax tree. The two compiled runs
// must agree exactly (output, error texts and numbers); the tree must agree
// with them except where a stated difference of the tree path (one table
// below) applies. Programs come from the fuzz corpora, the ECMAScript
// comparison expressions and a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/tests/ScriptLibFixture.h"

namespace ThreePathsTest {

// Branch checks a run may use; past them it is stopped (error 1002).
constexpr int32_t kBudget = 20000;

struct Outcome {
    bool parsed = false;
    std::string out;
    std::string errors;
    int32_t error = 0;
    bool overBudget = false;
    // Stopped for want of native stack: where depends on frame sizes.
    bool stackLimit = false;

    // Without lines: error texts with their "[line]" dropped (see the table).
    std::string Text(bool lines = true) const
    {
        if (!parsed)
            return "<no parse>";
        std::string e = errors;
        if (!lines)
            for (size_t at = e.find('['); at != std::string::npos; at = e.find('[', at + 1)) {
                const size_t end = e.find(']', at);
                if (end != std::string::npos)
                    e.erase(at + 1, end - at - 1);
            }
        return out + (e.empty() ? "" : "\nERRORS:" + e) + (error ? "\nERR:" + std::to_string(error) : "");
    }
};

class BudgetCompiledSession : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    int32_t CheckBreak() override
    {
        if (++checks > kBudget) {
            overBudget = true;
            return 1;
        }
        return RecordingSession::CheckBreak();
    }
    int32_t checks = 0;
    bool overBudget = false;
};

class BudgetTreeSession : public RKScriptSession {
public:
    BudgetTreeSession(RKScriptStatementList* code, RKScriptGlobalObject* global, IRKScriptOutput* out)
        : RKScriptSession(code, global, nullptr, out)
    {
    }
    void ReportError(const RKScriptRuntimeException& error) override
    {
        numbers.push_back(error.GetNumber());
        RKScriptSession::ReportError(error);
    }
    int32_t CheckBreak() override
    {
        if (++checks > kBudget) {
            overBudget = true;
            return 1;
        }
        return RKScriptSession::CheckBreak();
    }
    std::vector<int32_t> numbers;
    int32_t checks = 0;
    bool overBudget = false;
};

// A fresh application and standard objects for one run, so that what one
// run changes in them (a method replaced on Debug) never reaches the next.
class FreshObjects {
public:
    FreshObjects()
    {
        m_app = std::make_unique<RKTestApp>();
        m_objects = std::make_unique<RKScriptStandardObjects>();
        m_app->SetStandardObjectSet(m_objects.get());
        m_objects->CreateObjects();
        m_objects->InitialiseAll();
        RKScriptSession::ResetBreakCounter();
    }
    ~FreshObjects()
    {
        SweepScriptObjects(*m_objects);
        m_objects->Release();
        m_app->SetStandardObjectSet(nullptr);
    }
    FreshObjects(const FreshObjects&) = delete;
    FreshObjects& operator=(const FreshObjects&) = delete;

private:
    std::unique_ptr<RKTestApp> m_app;
    std::unique_ptr<RKScriptStandardObjects> m_objects;
};

// The virtual clock for a run's scope.
struct VirtualClock {
    VirtualClock() { RKSysUseVirtualClock(true, 1000); }
    ~VirtualClock() { RKSysUseVirtualClock(false); }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
};

Outcome RunCompiled(const std::string& text, bool plainOnly, bool generalCalls = false)
{
    FreshObjects fresh;
    VirtualClock clock;
    RKScriptJITExecutionContext::SetPlainStepsOnly(plainOnly);
    RKScriptJITExecutionContext::SetGeneralCallsOnly(generalCalls);
    Outcome o;
    const uint64_t refusals = RKScriptStackGuard::GetRefusalCount();
    {
        CompiledScript script(text);
        o.parsed = script.Parsed();
        if (o.parsed) {
            BudgetCompiledSession session(script.Code(), &script.Global(), nullptr, &script.output);
            // Waits pass on the virtual clock, so a loaded machine runs
            // the same steps.
            for (int i = 0; i < 10000 && !session.Execute(); ++i)
                RKSysAdvanceVirtualClock(session.GetRemainingWait() + 1);
            o.out = script.output.out;
            o.errors = script.output.errors;
            o.error = session.numbers.empty() ? 0 : session.numbers.front();
            o.overBudget = session.overBudget;
        }
    }
    o.stackLimit = RKScriptStackGuard::GetRefusalCount() != refusals;
    RKScriptJITExecutionContext::SetPlainStepsOnly(false);
    RKScriptJITExecutionContext::SetGeneralCallsOnly(false);
    return o;
}

Outcome RunTree(const std::string& text)
{
    FreshObjects fresh;
    VirtualClock clock;
    Outcome o;
    const uint64_t refusals = RKScriptStackGuard::GetRefusalCount();
    RKScriptParser parser("test");
    RKString report;
    o.parsed = parser.Parse(text.c_str(), report, -1);
    if (!o.parsed)
        return o;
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
        BudgetTreeSession session(parser.GetStatementList(), &global, &output);
        for (int i = 0; i < 10000 && !session.Execute(); ++i)
            RKSysAdvanceVirtualClock(session.GetRemainingWait() + 1);
        o.out = output.out;
        o.errors = output.errors;
        o.error = session.numbers.empty() ? 0 : session.numbers.front();
        o.overBudget = session.overBudget;
    }
    global.ClearProperties();
    o.stackLimit = RKScriptStackGuard::GetRefusalCount() != refusals;
    return o;
}

// Where the tree path is stated to differ from the compiled one (see the
// tree evaluation tests): programs using these are compared on the two
// compiled runs only. Each entry: what in the text marks it, and why.
const struct {
    const char* marker;
    const char* reason;
} kTreeDifferences[] = {
    {"switch", "no fall-through into the following cases"},
    {"<=", "<= and >= with NaN are false on the tree, true compiled"},
    {">=", "<= and >= with NaN are false on the tree, true compiled"},
    {" in ", "for-in lists the names in another order"},
    {"function (", "function expressions"},
    {"function(", "function expressions"},
    {"eval", "eval compiles on the compiled path only"},
    {"wait", "waits suspend the two paths at different places"},
    {"/ -", "the compiled path computes -a as 0 - a, so -0 is 0 there"},
    {"/-", "the compiled path computes -a as 0 - a, so -0 is 0 there"},
};

const char* TreeDifference(const std::string& text)
{
    for (const auto& d : kTreeDifferences)
        if (text.find(d.marker) != std::string::npos)
            return d.reason;
    return nullptr;
}

// A seeded generator of small programs: numbers, texts, arrays and objects in
// a few variables, arithmetic and comparisons, calls of declared functions
// (recursion included), try/catch/throw, loops with fixed bounds and
// property and element work, printed through trace().
class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    std::string Program()
    {
        std::ostringstream p;
        p << "var out = \"\";\nfunction trace(v) { out = out + \"|\" + v; }\n";
        p << "function f0(x) { return x * 2 + 1; }\n";
        p << "function f1(x, y) { if (x > 3) return f1(x - 1, y + x); return y; }\n";
        p << "function f2(o) { o.n = o.n + 1; return o; }\n";
        p << "function f3(s) { return s.length + s.charAt(0); }\n";
        p << "var a = 1; var b = \"t\"; var c = new Array(); var d = new Object(); d.n = 0;\n";
        const int statements = 3 + Pick(8);
        for (int i = 0; i < statements; ++i)
            p << Statement(2);
        p << "trace(a); trace(b); trace(c.join()); trace(d.n);\n";
        return p.str();
    }

private:
    int Pick(int n) { return int(m_rng() % uint32_t(n)); }

    std::string Value()
    {
        switch (Pick(9)) {
        case 0: return std::to_string(Pick(100) - 20);
        case 1: return std::to_string(Pick(1000)) + "." + std::to_string(Pick(100));
        case 2: return "\"s" + std::to_string(Pick(10)) + "\"";
        case 3: return "true";
        case 4: return "null";
        case 5: return "a";
        case 6: return "b";
        case 7: return "c.length";
        default: return "d.n";
        }
    }

    std::string Expression(int depth)
    {
        if (depth <= 0)
            return Value();
        static const char* const ops[] = {"+", "-", "*", "/", "%", "<", ">", "==", "!=", "===", "&&", "||",
                                          "&", "|", "^", "<<", ">>", ">>>"};
        switch (Pick(8)) {
        case 0:
        case 1:
        case 2: return "(" + Expression(depth - 1) + " " + ops[Pick(18)] + " " + Expression(depth - 1) + ")";
        case 3: return "f0(" + Expression(depth - 1) + ")";
        case 4: return "f1(" + std::to_string(Pick(8)) + ", " + Expression(depth - 1) + ")";
        case 5: return "(" + Expression(depth - 1) + " ? " + Expression(depth - 1) + " : " + Expression(depth - 1) + ")";
        case 6: return "f3(\"" + std::string(1, char('a' + Pick(26))) + "bc\" + " + Expression(depth - 1) + ")";
        default: return "(0 - " + Value() + ")"; // -a differs on -0 (see the table)
        }
    }

    std::string Statement(int depth)
    {
        const std::string e = Expression(2);
        switch (Pick(depth > 0 ? 10 : 6)) {
        case 0: return "a = " + e + ";\n";
        case 1: return "b = b + " + e + ";\n";
        case 2: return "c[c.length] = " + e + ";\n";
        case 3: return "f2(d); d.v" + std::to_string(Pick(3)) + " = " + e + ";\n";
        case 4: return "trace(" + e + ");\n";
        case 5: return "a += " + std::to_string(Pick(9)) + "; a *= 2; b += a;\n";
        case 6: return "for (var i" + std::to_string(depth) + " = 0; i" + std::to_string(depth) + " < " +
                       std::to_string(1 + Pick(6)) + "; i" + std::to_string(depth) + "++) {\n" + Statement(depth - 1) +
                       "}\n";
        case 7: return "if (" + e + ") {\n" + Statement(depth - 1) + "} else {\n" + Statement(depth - 1) + "}\n";
        case 8: return "try {\n" + Statement(depth - 1) + "if (" + e + ") throw \"x" + std::to_string(Pick(5)) +
                       "\";\n} catch (err) { trace(\"caught \" + err); }\n";
        default: return "var k" + std::to_string(depth) + " = 0; while (k" + std::to_string(depth) + " < " +
                        std::to_string(Pick(5)) + ") { k" + std::to_string(depth) + "++; " + Statement(0) + "}\n";
        }
    }

    std::mt19937 m_rng;
};

std::vector<std::pair<std::string, std::string>> CorpusPrograms()
{
    std::vector<std::pair<std::string, std::string>> programs;
    const char* source = std::getenv("RK_SOURCE_DIR");
    const std::filesystem::path root = source ? source : ".";
    for (const char* folder : {"script/fuzz/corpus/run", "script/fuzz/corpus/parse"}) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, error))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            programs.emplace_back(file.filename().string(), text.str());
        }
    }
    std::ifstream es3(root / "script/tests/data/es3_compare.js");
    std::string line;
    int n = 0;
    while (std::getline(es3, line)) {
        ++n;
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        programs.emplace_back("es3 line " + std::to_string(n), "var out = \"\" + (" + line + ");");
    }
    return programs;
}

// The tree reports some run-time errors at another line than the compiled
// path (a name not defined in a loop's condition: the line after), so the
// tree is compared with the error lines left out.
constexpr bool kTreeErrorLines = false;

class ThreePaths : public ::testing::Test {
protected:
    void Check(const std::string& name, const std::string& text, int& compared, int& treeCompared)
    {
        SCOPED_TRACE(name);
        const Outcome fast = RunCompiled(text, false);
        const Outcome plain = RunCompiled(text, true);
        if (fast.stackLimit || plain.stackLimit)
            return;
        EXPECT_EQ(fast.Text(), plain.Text()) << text;
        ++compared;
        if (fast.overBudget || TreeDifference(text))
            return;
        const Outcome tree = RunTree(text);
        if (tree.overBudget || tree.stackLimit)
            return;
        EXPECT_EQ(tree.Text(kTreeErrorLines), fast.Text(kTreeErrorLines)) << text;
        ++treeCompared;
    }
};

TEST_F(ThreePaths, CorpusProgramsAgree)
{
    int compared = 0, treeCompared = 0;
    for (const auto& [name, text] : CorpusPrograms())
        Check(name, text, compared, treeCompared);
    EXPECT_GT(compared, 100);
    EXPECT_GT(treeCompared, 50);
}

TEST_F(ThreePaths, GeneratedProgramsAgree)
{
    int compared = 0, treeCompared = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string text = Generator(seed).Program() + "Debug.trace(out);";
        // Generated programs avoid the stated differences: the tree is always compared.
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Outcome fast = RunCompiled(text, false);
        const Outcome plain = RunCompiled(text, true);
        EXPECT_EQ(fast.Text(), plain.Text()) << text;
        ++compared;
        const Outcome tree = RunTree(text);
        if (!fast.overBudget && !tree.overBudget) {
            EXPECT_EQ(tree.Text(kTreeErrorLines), fast.Text(kTreeErrorLines)) << text;
            ++treeCompared;
        }
    }
    EXPECT_EQ(compared, 400);
    EXPECT_GT(treeCompared, 350);
}

} // namespace ThreePathsTest

namespace ThreePathsTest {

// A declaration list declares and initialises every name, in order, on all
// three paths; a later name sees an earlier one's value.
TEST_F(ThreePaths, DeclarationListsDeclareEveryName)
{
    const struct {
        const char* text;
        const char* out;
    } cases[] = {
        {"var a = 1, b = 2; Debug.trace(a + ',' + b);", "1,2"},
        {"var a, b = 'x', c; Debug.trace(typeof a + typeof b + typeof c + b);", "undefinedstringundefinedx"},
        {"var a = 3, b = a * 2, c = b + a; Debug.trace(a + b + c);", "18"},
        {"function f() { var x = 1, y = 2; return x + y; } Debug.trace(f());", "3"},
        {"var y = 5; function g() { var x = 1, y = 2; return y; } Debug.trace(g() + ',' + y);", "2,5"},
        {"var t = 0; for (var i = 0, j = 3; i < j; i++) t += i; Debug.trace(t + ',' + j);", "3,3"},
        {"var a = 1, b = (a, 7); Debug.trace(b);", "7"},
        {"var f = new Function('var a = 1, b = 2; return a + b;'); Debug.trace(f())", "3"},
        {"eval('var a = 1, b = 2;'); Debug.trace(a + b)", "3"},
        {"function f() { b = 3; c = 4; var a, b, c = 1; } f(); Debug.trace(typeof b + typeof c)", "undefinedundefined"},
        {"function f() { b = 3; if (1) { var a = 1, b = 2; } } f(); Debug.trace(typeof b)", "undefined"},
        {"function f() { while (true) { var a = 1, b = 2; break; } b = 9; } f(); Debug.trace(typeof b)", "undefined"},
        {"function f() { for (var i = 0, n = 2; i < n; i++) {} n = 7; } f(); Debug.trace(typeof n)", "undefined"},
        {"var x = 1, y = 2; var a = x, b = y; Debug.trace(a + ',' + b);", "1,2"},
        {"var x = 1, y = 2\nvar a = x, b = y\nDebug.trace(a + ',' + b)", "1,2"},
        {"function h() { var p = 4, q = 5\n return p + q } Debug.trace(h())", "9"},
        {"function k(n) { var a = n, b = n + 1; var c = a, d = b; return c + '/' + d; } Debug.trace(k(1))", "1/2"},
        {"var o = new Object(); o.v = 2; var a = o.v, b = o; Debug.trace(a + typeof b)", "2object"},
        {"var a = 'p', b = a + 'q', c; Debug.trace(a + b + c)", "ppqundefined"},
    };
    int compared = 0, treeCompared = 0, treeWanted = 0;
    for (const auto& c : cases) {
        treeWanted += TreeDifference(c.text) ? 0 : 1;
        Check(c.text, c.text, compared, treeCompared);
        EXPECT_EQ(RunCompiled(c.text, false).Text(), c.out) << c.text;
        EXPECT_EQ(RunTree(c.text).Text(), c.out) << c.text;
    }
    EXPECT_EQ(treeCompared, treeWanted);
}

} // namespace ThreePathsTest

namespace ThreePathsTest {

// A seeded generator of call-heavy programs: functions whose locals start
// undefined on every call, constructors and methods, calls with fewer and
// more arguments than parameters, the arguments object and its aliases,
// eval reading a call's locals, a function called through a variable and
// as a method, recursion, errors thrown out of calls and waits inside
// calls, each result traced.
class CallGenerator {
public:
    explicit CallGenerator(uint32_t seed) : m_rng(seed) {}

    std::string Program()
    {
        std::ostringstream p;
        p << "var out = \"\";\nfunction trace(v) { out = out + \"|\" + v; }\n"
             "function loc(x) { var v; if (x > 2) v = x + \"!\"; return v; }\n"
             "function two(a, b) { var s = a + \"/\" + b; return s; }\n"
             "function P(a, b) { this.a = a; this.b = b; }\n"
             "P.prototype.sum = function () { return this.a + this.b; };\n"
             "P.prototype.twice = function (k) { return new P(this.a * k, this.sum()); };\n"
             "function args() { var t = 0; for (var i = 0; i < arguments.length; i++) t += arguments[i];"
             " return t + \":\" + arguments.length; }\n"
             "function alias(a) { arguments[0] = a + 1; return a; }\n"
             "function mk(n) { var k = n; k = k * 3; return k; }\n"
             "function ev(x) { var y = x * 2; return eval(\"x + y\"); }\n"
             "function th(x) { if (x > 3) throw \"t\" + x; return x; }\n"
             "function rec(n) { if (n <= 0) return 0; return n + rec(n - 1); }\n"
             "function who() { return typeof this; }\n"
             "function obj(x) { var o = new Object(); o.v = \"o\" + x; return o; }\n"
             "function slow(x) { wait(0); return x + 1; }\n"
             "var c1 = mk; var c2 = new Object(); c2.m = who; c2.k = two; var q = new P(1, 2);\n";
        const int statements = 4 + Pick(10);
        for (int i = 0; i < statements; ++i)
            p << Statement(2);
        p << "trace(c1(2)); trace(c2.m()); trace(q.sum());\n";
        return p.str();
    }

private:
    int Pick(int n) { return int(m_rng() % uint32_t(n)); }

    std::string Number() { return std::to_string(Pick(7)); }

    std::string Call(int depth)
    {
        const std::string a = depth > 0 ? Call(depth - 1) : Number();
        switch (Pick(16)) {
        case 0: return "loc(" + a + ")";
        case 1: return "two(" + a + ")";
        case 2: return "two(" + a + ", " + Number() + ", " + Number() + ")";
        case 3: return "new P(" + a + ", " + Number() + ").sum()";
        case 4: return "q.twice(" + Number() + ").sum()";
        case 5: return "args(" + a + ", " + Number() + ")";
        case 6: return "args()";
        case 7: return "alias(" + a + ")";
        case 8: return Pick(2) ? "c1(" + a + ")" : "c2.k(" + a + ", c2.m())";
        case 9: return "ev(" + a + ")";
        case 10: return "th(" + a + ")";
        case 11: return "rec(" + a + ")";
        case 12: return "who()";
        case 13: return "obj(" + a + ").v";
        case 14: return "slow(" + a + ")";
        default: return "mk(" + a + ")";
        }
    }

    std::string Statement(int depth)
    {
        switch (Pick(depth > 0 ? 6 : 3)) {
        case 0:
        case 1: return "trace(" + Call(1 + Pick(2)) + ");\n";
        case 2: return "q = q.twice(" + Number() + "); trace(q.a);\n";
        case 3: return "for (var i" + std::to_string(depth) + " = 0; i" + std::to_string(depth) + " < " +
                       std::to_string(1 + Pick(5)) + "; i" + std::to_string(depth) + "++) {\n" + Statement(depth - 1) +
                       "}\n";
        case 4: return "try {\n" + Statement(depth - 1) + "trace(th(" + Call(0) +
                       "));\n} catch (err) { trace(\"caught \" + err); }\n";
        default: return "function n" + std::to_string(Pick(3)) + "(x) { return " + Call(1) + " + x; }\n";
        }
    }

    std::mt19937 m_rng;
};

// Calls set up the short way and the general way leave the same output and
// errors; breaking either way (a local left from the last call, an argument
// not put) makes them differ.
TEST_F(ThreePaths, GeneratedCallsAgreeOnBothCallPaths)
{
    int suspended = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string text = CallGenerator(seed).Program() + "Debug.trace(out);";
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Outcome quick = RunCompiled(text, false, false);
        const Outcome general = RunCompiled(text, false, true);
        ASSERT_TRUE(quick.parsed) << text;
        if (quick.stackLimit || general.stackLimit)
            continue;
        EXPECT_EQ(quick.Text(), general.Text()) << text;
        suspended += text.find("slow(") != std::string::npos;
    }
    EXPECT_GT(suspended, 50);
}

} // namespace ThreePathsTest
