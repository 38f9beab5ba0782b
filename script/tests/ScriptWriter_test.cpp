// The source writer (tree back to script text), the default walk of the
// visitor and the instruction printer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITInstruction.h"
#include "script/RKScriptJITInstructionPrinter.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptTree.h"
#include "script/RKScriptWriteScriptVisitor.h"
#include "testsupport/RKTestTempDir.h"

namespace {
// Statements and function declarations of a text, written back.
std::string Write(const std::string& text)
{
    RKScriptParser parser("test");
    if (!parser.Parse(text.c_str()))
        return "<no parse>";
    RKScriptWriteScriptVisitor writer;
    for (auto p = parser.GetFunctionDefinitions().GetHeadPosition(); p;)
        parser.GetFunctionDefinitions().GetNext(p)->Accept(writer);
    if (RKScriptStatementList* list = parser.GetStatementList())
        list->Accept(writer);
    return writer.GetText();
}

class LinePrinter : public RKScriptJITInstructionPrinter {
public:
    void Write(const char* text) override { lines += text; }
    std::string lines;
};

class NameCollector : public RKScriptVisitor {
public:
    virtual ~NameCollector() = default;
    void VisitIdentifier(RKScriptIdentifier* node) override { names.push_back(node->GetName()); }
    void VisitConstant(RKScriptConstant*) override { ++constants; }
    std::vector<std::string> names;
    int constants = 0;
};
}

TEST(ScriptWriter, Layout)
{
    struct Case {
        const char* source;
        const char* written;
    } cases[] = {
        {"function f(a, b) { return a; }", "function f(a, b) {\n\treturn a;\n}\n"},
        {"x = function (a) { x = a + b; };", "x=(function (a) {\n\tx=(a+(b));\n}\n);\n"},
        {"function g() { x = a + b; }", "function g() {\n\tx=(a+(b));\n}\n"},
        {"x++;", "(x)++;\n"},
        {"-x;", "-(x);\n"},
        {"a.b.c;", "a.b.c;\n"},
        {"a[1];", "a[1];\n"},
        {"while (x) ;", "while (x) {\n\t;\n}\n"},
        {"if (a) { b; } else { c; }", "if (a) {\n\tb;\n} else {\n\tc;\n}\n"},
        {"if (a) b;", "if (a) {\nb}\n"},
        {"for (var i = 0; i < 3; i++) { x(i); }", "for (var i=(0);i<(3);(i)++) {\n\tx(i);\n}\n"},
        {"for (;;) { break; continue; }", "for (;;) {\n\tbreak;\n\tcontinue;\n}\n"},
        {"for (p in o) { }", "for (p in o) {\n}\n"},
        {"for (var p in o) { }", "for (p in o) {\n}\n"},
        {"with (o) { return; }", "with (o) {\n\treturn;\n}\n"},
        {"switch (x) { case 1: a; default: b; }", "switch (x) {\n\tcase 1:\n\t\ta;\n\tdefault:\n\t\tb;\n}\n"},
        {"var a = 1, b;", "var a=(1), b;\n"},
        {"x = new F(1, 2);", "x=( (new F (1, 2)));\n"},
        {"x = c ? 'y' : \"z\\n\";", "x=((c ? \"y\" : \"z\\n\"));\n"},
        {"f(g(), h);", "f(g(), h);\n"},
        {"typeof x + void 0;", "(typeof(x))+(void(0));\n"},
        {"x = 1234567 + 0.5 + true + null + undefined;",
         "x=(((((1.23457e+006)+(0.5))+(true))+(null))+(undefined));\n"},
        {";", ";\n"},
        {"this.x = this;", "(this.x)=(this);\n"},
        {"{ { a; } }", "a;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, Write(c.source)) << c.source;
}

TEST(ScriptWriter, OutputParsesBackToTheSameText)
{
    const char* sources[] = {
        "function f(a, b) { if (a < b) { return a; } else return b; }",
        "var s = 0; for (var i = 0; i < 10; i++) { s += i * (i - 1) / 2 % 7; }",
        "x = a || b && !c | d ^ e & f == g != h === i !== j < k > l <= m >= n << o >> p >>> q;",
        "x = -a - -b + +c - ~d; y = --a; z = b++ - a--;",
        "with (o) { for (p in q) { delete r[p]; } }",
        "switch (k) { case 1: case 2: n++; break; default: n = 0; }",
        "y = new g; z = new new h()(); w = a.b(c)[d].e;",
        "s = 'tab\\there \"quoted\" and \\'single\\' \\\\ \\x7f';",
        "x = function (a, b) { return function () { return a + b; }; };",
        "while (i) { if (j) continue; else break; }",
        "a = b = c += d -= e *= f /= g %= h <<= i >>= j >>>= k &= l |= m ^= n;",
    };
    for (const char* source : sources) {
        std::string once = Write(source);
        ASSERT_NE("<no parse>", once) << source;
        EXPECT_EQ(once, Write(once)) << source;
    }
}

TEST(ScriptWriter, LongPiecesAreWrittenWhole)
{
    std::string longText(5000, 'q');
    std::string written = Write("x = '" + longText + "';");
    EXPECT_EQ("x=(\"" + longText + "\");\n", written);
}

TEST(ScriptWriter, MirrorFileOnlyWhenNamed)
{
    RKTestTempDir dir;
    std::string path = dir / "mirror.txt";
    RKScriptWriteScriptVisitor::SetMirrorFile(path.c_str());
    Write("a = 1;");
    RKScriptWriteScriptVisitor::SetMirrorFile(nullptr);
    Write("b = 2;");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ("a=(1);\n", text.str());
}

TEST(ScriptVisitor, DefaultWalkReachesEveryNode)
{
    RKScriptParser parser;
    ASSERT_TRUE(parser.Parse("function f(p) { return p; } for (var i = 0 in o) with (w) switch (s) "
                             "{ case c: x = y ? z : new N(a).m[b]; default: if (t) u(); else v--; }"));
    NameCollector collector;
    parser.GetFunctionDefinitions().GetHead()->Accept(collector);
    parser.GetStatementList()->Accept(collector);
    EXPECT_EQ((std::vector<std::string>{"f", "p", "p", "i", "o", "w", "s", "c", "x", "y", "z", "N", "a", "m", "b",
                                        "t", "u", "v"}),
              collector.names);
    EXPECT_EQ(1, collector.constants);
}

TEST(ScriptInstructionPrinter, Lines)
{
    RKScriptJITCode code;
    RKScriptJITInstruction push(RKJIT_Push);
    push.GetValue().SetString("a\"b");
    code.Append(std::move(push));
    RKScriptJITInstruction back(RKJIT_Jump);
    back.SetOperand(-3);
    code.Append(std::move(back));
    RKScriptJITInstruction forward(RKJIT_BranchIf);
    forward.SetOperand(2);
    code.Append(std::move(forward));
    RKScriptJITInstruction reg(RKJIT_GetRegister);
    reg.SetOperand(0);
    code.Append(std::move(reg));
    code.Append(RKScriptJITInstruction(RKJIT_StrictEqual));
    code.Append(RKScriptJITInstruction(RKJIT_End));

    LinePrinter single;
    for (int32_t i = 0; i < code.GetInstructionCount(); ++i)
        single.PrintInstruction(code.GetInstruction(i));
    EXPECT_EQ("Push \"a\\\"b\"\nJump -2\nBranchIf +3\nGetRegister [0]\nStrictEqual\nEnd\n", single.lines);

    LinePrinter numbered;
    numbered.PrintCode(code);
    EXPECT_EQ("    0 Push \"a\\\"b\"\n    1 Jump -1\n    2 BranchIf 5\n    3 GetRegister [0]\n"
              "    4 StrictEqual\n    5 End\n",
              numbered.lines);

    LinePrinter range;
    range.PrintRange(code, 4, 6);
    range.PrintRange(code, -1, 2);
    EXPECT_EQ("", range.lines);
    range.PrintRange(code, 5, 5);
    EXPECT_EQ("    5 End\n", range.lines);

    // The base printer writes nothing.
    RKScriptJITInstructionPrinter silent;
    silent.PrintCode(code);
    EXPECT_STREQ("Nop", RKScriptJITInstructionPrinter::GetMnemonic(RKJIT_Nop));
    EXPECT_STREQ("Unknown", RKScriptJITInstructionPrinter::GetMnemonic(47));
}

TEST(ScriptWriter, ChainsAreWrittenAsTheyNest)
{
    EXPECT_EQ("x=(((a+(b))-(c))*(d));\n", Write("x = (a + b - c) * d;"));
    EXPECT_EQ("x=(((a+(b))-(c))+((1)*(2)));\n", Write("x = a + b - c + 1 * 2;"));
    RKScriptParser parser("test");
    ASSERT_TRUE(parser.Parse("a + b + c * d + e;"));
    NameCollector names;
    parser.GetStatementList()->Accept(names);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), names.names);
}
