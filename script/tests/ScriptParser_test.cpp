// The script parser: what the grammar accepts and rejects, the trees it
// builds, semicolon insertion, error recovery, positions, and failed parses
// (which leave nothing behind).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/RKScriptParser.h"
#include "script/RKScriptTree.h"
#include "script/RKScriptWriteScriptVisitor.h"

namespace {
class ParserTestRecordingParser : public RKScriptParser {
public:
    explicit ParserTestRecordingParser(const char* name = "test") : RKScriptParser(name) {}
    void ReportProblem(int32_t kind) override { problems.push_back(kind); }
    std::vector<int32_t> problems;
};

// A parser whose problem hook fails, to see a parse end by an exception.
class FailingParser : public RKScriptParser {
public:
    void ReportProblem(int32_t) override { throw std::runtime_error("hook failed"); }
};

bool Parses(const std::string& text)
{
    RKScriptParser parser("test");
    return parser.Parse(text.c_str());
}

// The parsed text written back by the source writer (top-level statements).
std::string Written(RKScriptParser& parser)
{
    RKScriptWriteScriptVisitor writer;
    if (RKScriptStatementList* list = parser.GetStatementList())
        list->Accept(writer);
    return writer.GetText();
}

std::string Rewrite(const std::string& text)
{
    RKScriptParser parser("test");
    if (!parser.Parse(text.c_str()))
        return "<no parse>";
    return Written(parser);
}

RKScriptStatement* Only(RKScriptParser& parser)
{
    RKScriptStatementList* list = parser.GetStatementList();
    EXPECT_NE(nullptr, list);
    if (!list)
        return nullptr;
    EXPECT_EQ(1, list->GetCount());
    return list->GetAt(0);
}
}

TEST(ScriptParser, Accepts)
{
    const char* texts[] = {
        "x = 1",
        "x = 1;",
        "{ x }",
        "if (a) x\nelse y",
        "if (a) { x } else { y }",
        "if (a) if (b) x; else y;",
        "var a = 1, b;",
        "for (var i = 0 in o) ;",
        "for (i = 0; i < 3; i++) ;",
        "for (;;) break;",
        "for (var i = 0, j; i < j; ) continue;",
        "for (a.b in o) ;",
        "for (a[0] in o) ;",
        "switch (x) { case 1: }",
        "switch (x) { case 1: a; case 2: b; break; default: c; }",
        "f() = 1;",
        "1 = 2;",
        "function (a) { return a; };",
        "function f(a, b) { return a + b; }",
        "new X",
        "new X()",
        "new X()()",
        "new new X()(1)",
        "a.b.c[d](e)(f).g",
        "with (o) x = y",
        "while (i < 10) i++",
        "return",
        "x = a ? b : c ? d : e",
        "x = -y, z = !w, ~v, typeof u, void t, delete s.r",
        "a >>>= b <<= c >>= d |= e &= f ^= g %= h /= i *= j -= k += l",
        "x = a || b && c | d ^ e & f == g != h === i !== j < k > l <= m >= n << o >> p >>> q + r - s * t / u % v",
        "++x; --x; x++; x--",
        "x = 'a' + \"b\" + 1.5e3 + 0x1F + 017 + null + true + undefined",
        "x = function () { }",
        "x = function (a, b, c) { var d; return }",
        "// just a comment\nx",
        "x /* comment */ = 1",
        "{ }",
        ";",
        "this.x = this",
    };
    for (const char* text : texts)
        EXPECT_TRUE(Parses(text)) << text;
}

TEST(ScriptParser, SyntaxErrors)
{
    // Every text here has a syntax error; recovery decides whether the parse
    // still succeeds (an erroneous statement becomes an empty one) or fails
    // (the error runs into the end of the text).
    struct Case {
        const char* text;
        bool parses;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"// only a comment", false},
        {"/* only a comment */", false},
        {"if (a) x else y", false},
        {"x = 1 y = 2", false},
        {"a = b\n++c", false},
        {"{", false},
        {"if (", false},
        {"x = 1; if (", false},
        {"do x; while (0)", false},
        {"throw x", false},
        {"switch (x) { default: y; }", true},
        {"switch (x) { }", true},
        {"switch (x) { default: y; case 1: z; }", true},
        {"function f() { function g() {} }", true},
        {"var;", true},
        {"function f( { }", true},
        {"x = 1 y = 2;", true},
        {"if (a) x else y;", true},
        {"try { }", true},
        {"x = (1", true},
    };
    for (const Case& c : cases) {
        RKScriptParser parser;
        EXPECT_EQ(c.parses, parser.Parse(c.text)) << "'" << c.text << "'";
        EXPECT_GT(parser.GetSyntaxErrorCount(), 0) << "'" << c.text << "'";
    }
}

TEST(ScriptParser, TreeShapes)
{
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("(a);"));
        EXPECT_NE(nullptr, dynamic_cast<RKScriptIdentifier*>(Only(parser)));
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("a.b; a['b'];"));
        auto* dot = dynamic_cast<RKScriptMemberSelection*>(parser.GetStatementList()->GetAt(0));
        auto* brackets = dynamic_cast<RKScriptMemberSelection*>(parser.GetStatementList()->GetAt(1));
        ASSERT_TRUE(dot && brackets);
        EXPECT_EQ(0, dot->GetBrackets());
        EXPECT_STREQ("b", dynamic_cast<RKScriptIdentifier*>(dot->GetMember())->GetName());
        EXPECT_EQ(1, brackets->GetBrackets());
        EXPECT_STREQ("b", dynamic_cast<RKScriptConstant*>(brackets->GetMember())->GetValue().GetStringBuffer());
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("var a = 1, b;"));
        auto* var = dynamic_cast<RKScriptVar*>(Only(parser));
        ASSERT_NE(nullptr, var);
        RKScriptExpressionList* list = var->GetDeclarations();
        ASSERT_EQ(2, list->GetCount());
        auto* assignment = dynamic_cast<RKScriptOperator*>(list->GetAt(0));
        ASSERT_NE(nullptr, assignment);
        EXPECT_EQ(RKScriptOpAssign, assignment->GetCode());
        EXPECT_STREQ("a", dynamic_cast<RKScriptIdentifier*>(assignment->GetFirst())->GetName());
        EXPECT_STREQ("b", dynamic_cast<RKScriptIdentifier*>(list->GetAt(1))->GetName());
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("for (var i = 0 in o) ;"));
        auto* forIn = dynamic_cast<RKScriptForIn*>(Only(parser));
        ASSERT_NE(nullptr, forIn);
        EXPECT_EQ(1, forIn->GetDeclared());
        EXPECT_NE(nullptr, dynamic_cast<RKScriptOperator*>(forIn->GetVariable()));
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("for (x in o) ;"));
        EXPECT_EQ(0, dynamic_cast<RKScriptForIn*>(Only(parser))->GetDeclared());
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("for (i = 0; i < 3; i++) x;"));
        auto* loop = dynamic_cast<RKScriptFor*>(Only(parser));
        ASSERT_NE(nullptr, loop);
        EXPECT_EQ(RKScriptOpAssign, dynamic_cast<RKScriptOperator*>(loop->GetInitial())->GetCode());
        EXPECT_EQ(RKScriptOpLess, dynamic_cast<RKScriptOperator*>(loop->GetCondition())->GetCode());
        EXPECT_EQ(RKScriptOpPostIncrement, dynamic_cast<RKScriptOperator*>(loop->GetIncrement())->GetCode());
        EXPECT_EQ(nullptr, loop->GetDeclarations());
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("switch (x) { case 1: case 2: y; default: z; }"));
        auto* sw = dynamic_cast<RKScriptSwitch*>(Only(parser));
        ASSERT_NE(nullptr, sw);
        RKScriptCaseBlock* cases = sw->GetCaseBlock();
        ASSERT_EQ(3, cases->GetCount());
        EXPECT_EQ(nullptr, cases->GetAt(0)->GetBody()->GetStatementList());
        EXPECT_EQ(1, cases->GetAt(1)->GetBody()->GetStatementList()->GetCount());
        EXPECT_TRUE(cases->GetAt(2)->IsDefault());
    }
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("new X; new X(); new X()();"));
        RKScriptStatementList* list = parser.GetStatementList();
        for (int i = 0; i < 2; ++i) {
            auto* node = dynamic_cast<RKScriptNew*>(list->GetAt(i));
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(nullptr, node->GetArguments());
        }
        auto* call = dynamic_cast<RKScriptFunctionCall*>(list->GetAt(2));
        ASSERT_NE(nullptr, call);
        EXPECT_NE(nullptr, dynamic_cast<RKScriptNew*>(call->GetCallee()));
    }
    {
        // Precedence and associativity: a - b - c is (a - b) - c; a = b = c is a = (b = c).
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("a - b - c; a = b = c; a + b * c;"));
        RKScriptStatementList* list = parser.GetStatementList();
        auto* minus = dynamic_cast<RKScriptOperator*>(list->GetAt(0));
        EXPECT_NE(nullptr, dynamic_cast<RKScriptOperator*>(minus->GetFirst()));
        auto* assign = dynamic_cast<RKScriptOperator*>(list->GetAt(1));
        EXPECT_NE(nullptr, dynamic_cast<RKScriptOperator*>(assign->GetSecond()));
        auto* plus = dynamic_cast<RKScriptOperator*>(list->GetAt(2));
        EXPECT_EQ(RKScriptOpAdd, plus->GetCode());
        EXPECT_EQ(RKScriptOpMultiply, dynamic_cast<RKScriptOperator*>(plus->GetSecond())->GetCode());
    }
}

TEST(ScriptParser, SemicolonInsertion)
{
    EXPECT_EQ("x;\n", Rewrite("{ x }"));
    EXPECT_EQ("x;\ny;\n", Rewrite("x\ny"));
    // A line break after return ends the statement.
    EXPECT_EQ("function f() {\n\treturn;\n\tx;\n}\n", [] {
        RKScriptParser parser;
        if (!parser.Parse("function f() {\n return\n x }"))
            return std::string("<no parse>");
        RKScriptWriteScriptVisitor writer;
        parser.GetFunctionDefinitions().GetHead()->Accept(writer);
        return std::string(writer.GetText());
    }());
    EXPECT_EQ("x=(1);\n", Rewrite("x = 1 // note"));
    EXPECT_EQ("break;\ncontinue;\n", Rewrite("break\ncontinue"));
    EXPECT_EQ("x=((y)++);\n", Rewrite("x = y\n++\n;"));
}

TEST(ScriptParser, RecoveryReplacesTheFailedStatement)
{
    ParserTestRecordingParser parser;
    ASSERT_TRUE(parser.Parse("x = 1 y = 2;"));
    auto* block = dynamic_cast<RKScriptStatementBlock*>(Only(parser));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, block->GetStatementList());
    EXPECT_EQ((std::vector<int32_t>{RKYACCParser::ProblemSkipped}), parser.problems);
    EXPECT_GE(parser.GetSyntaxErrorCount(), 1);

    ParserTestRecordingParser good;
    ASSERT_TRUE(good.Parse("a; x = 1 y = 2; b;"));
    EXPECT_EQ(3, good.GetStatementList()->GetCount());
    EXPECT_NE(nullptr, dynamic_cast<RKScriptIdentifier*>(good.GetStatementList()->GetAt(2)));
}

// A statement the grammar cannot take (an operand missing, an array or object literal,
// which the language lacks) becomes an empty statement; the parse succeeds,
// the error is counted, and no text is reported for it.
TEST(ScriptParser, AFailedStatementIsSilentlyEmpty)
{
    const char* texts[] = {"return 1 +;", "[1, o.M()].join();", "a; var x = 1 +; b;", "x = {a: 1};"};
    for (const char* text : texts) {
        ParserTestRecordingParser parser;
        RKString report;
        ASSERT_TRUE(parser.Parse(text, report)) << text;
        EXPECT_STREQ("", report.GetText()) << text;
        EXPECT_GE(parser.GetSyntaxErrorCount(), 1) << text;
        EXPECT_EQ((std::vector<int32_t>{RKYACCParser::ProblemSkipped}), parser.problems) << text;
        RKScriptStatementList* list = parser.GetStatementList();
        ASSERT_NE(nullptr, list) << text;
        int32_t blocks = 0;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (auto* block = dynamic_cast<RKScriptStatementBlock*>(list->GetAt(i))) {
                EXPECT_EQ(nullptr, block->GetStatementList()) << text;
                ++blocks;
            }
        EXPECT_EQ(1, blocks) << text;
    }
}

TEST(ScriptParser, MissingParenthesisGivesThis)
{
    ParserTestRecordingParser parser;
    ASSERT_TRUE(parser.Parse("(a + b;"));
    EXPECT_NE(nullptr, dynamic_cast<RKScriptThis*>(Only(parser)));
    EXPECT_EQ((std::vector<int32_t>{RKYACCParser::ProblemMissingParenthesis}), parser.problems);

    // Deeper trouble inside the parentheses goes to the enclosing statement.
    ParserTestRecordingParser deeper;
    ASSERT_TRUE(deeper.Parse("(a, ); b;"));
    EXPECT_EQ(2, deeper.GetStatementList()->GetCount());
    EXPECT_NE(nullptr, dynamic_cast<RKScriptStatementBlock*>(deeper.GetStatementList()->GetAt(0)));
    EXPECT_EQ((std::vector<int32_t>{RKYACCParser::ProblemSkipped}), deeper.problems);
}

TEST(ScriptParser, FunctionDefinitionsOutliveTheParser)
{
    RKScriptFunctionDefinition* kept = nullptr;
    {
        RKScriptParser parser("Eval Code");
        ASSERT_TRUE(parser.Parse("function f(a, b) { return a; }\nx = 1;\nfunction g() {}"));
        RKList<RKScriptFunctionDefinition*>& definitions = parser.GetFunctionDefinitions();
        ASSERT_EQ(2, definitions.GetCount());
        EXPECT_STREQ("f", definitions.GetHead()->GetName());
        EXPECT_STREQ("g", definitions.GetTail()->GetName());
        EXPECT_EQ(2, definitions.GetHead()->GetParameters()->GetCount());
        EXPECT_EQ(nullptr, definitions.GetTail()->GetParameters());
        EXPECT_EQ(1, parser.GetStatementList()->GetCount());
        kept = definitions.GetHead();
        kept->AddRef();
    }
    EXPECT_STREQ("f", kept->GetName());
    EXPECT_STREQ("Eval Code", kept->GetPosition().GetSourceName().GetText());
    kept->Release();
}

TEST(ScriptParser, FunctionExpressionsOutliveTheirTree)
{
    // A function object made from a function expression holds its definition;
    // the tree that contains the expression releases it rather than deleting it.
    RKScriptFunctionDefinition* kept = nullptr;
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("x = f(function (a) { return a; }); y = function () { };"));
        auto* assignment = dynamic_cast<RKScriptOperator*>(parser.GetStatementList()->GetAt(1));
        ASSERT_NE(nullptr, assignment);
        kept = dynamic_cast<RKScriptFunctionDefinition*>(assignment->GetSecond());
        ASSERT_NE(nullptr, kept);
        kept->AddRef();
    }
    EXPECT_EQ(1, kept->GetReferenceCount());
    EXPECT_EQ(nullptr, kept->GetName());
    EXPECT_NE(nullptr, kept->GetBody());
    kept->Release();
}

TEST(ScriptParser, NodesCarryTheirPosition)
{
    RKScriptParser parser("page 3");
    ASSERT_TRUE(parser.Parse("x;\n\ny;\nif (a)\n  z;"));
    RKScriptStatementList* list = parser.GetStatementList();
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ(1, list->GetAt(0)->GetLine());
    EXPECT_EQ(3, list->GetAt(1)->GetLine());
    EXPECT_STREQ("page 3", list->GetAt(1)->GetPosition().GetSourceName().GetText());
    auto* branch = dynamic_cast<RKScriptIf*>(list->GetAt(2));
    ASSERT_NE(nullptr, branch);
    EXPECT_EQ(5, branch->GetStatement()->GetLine());
    // Built outside a parse: unknown.
    RKScriptThis loose;
    EXPECT_TRUE(loose.GetPosition().IsUnknown());
    EXPECT_TRUE(loose.GetPosition().GetSourceName().IsEmpty());
}

TEST(ScriptParser, FailedParsesLeaveNothing)
{
    RKScriptParser parser;
    ASSERT_TRUE(parser.Parse("a; function f() {}"));
    EXPECT_FALSE(parser.Parse("b; function g() {} if ("));
    EXPECT_EQ(1, parser.GetStatementList()->GetCount());
    EXPECT_EQ(1, parser.GetFunctionDefinitions().GetCount());
    // Parsing again appends.
    ASSERT_TRUE(parser.Parse("c;"));
    EXPECT_EQ(2, parser.GetStatementList()->GetCount());

    RKScriptParser fresh;
    EXPECT_FALSE(fresh.Parse("x; y; z; if ("));
    EXPECT_EQ(nullptr, fresh.GetStatementList());

    // An exception in the middle of a parse is a failed parse too.
    FailingParser failing;
    EXPECT_FALSE(failing.Parse("a; x = 1 y = 2; b;"));
    EXPECT_EQ(nullptr, failing.GetStatementList());
    EXPECT_TRUE(failing.Parse("ok;"));
}

TEST(ScriptParser, DeepNestingFailsInsteadOfOverflowing)
{
    const int levels = 10000;
    RKScriptParser parser;
    RKString report;
    EXPECT_FALSE(parser.Parse((std::string(levels, '(') + "1" + std::string(levels, ')')).c_str(), report));
    EXPECT_STREQ("yacc stack overflow", report.GetText());
    EXPECT_TRUE(parser.Parse("x;", report));
    EXPECT_STREQ("", report.GetText());
    EXPECT_EQ(0, parser.GetErrorCount());
    EXPECT_FALSE(Parses(std::string(levels, '{') + std::string(levels, '}')));
    EXPECT_FALSE(Parses(std::string(levels, '[') + std::string(levels, ']')));
    EXPECT_FALSE(Parses(std::string(levels, '-') + "1"));
    // A left-leaning chain is long, not deep; leaning right makes it deep.
    std::string sum = "x = 1";
    for (int i = 0; i < levels; ++i)
        sum += "+1";
    EXPECT_TRUE(Parses(sum));
    std::string rightLeaning = "x = ";
    for (int i = 0; i < levels; ++i)
        rightLeaning += "1+(";
    EXPECT_FALSE(Parses(rightLeaning + "1" + std::string(levels, ')')));
    std::string ifs;
    for (int i = 0; i < levels; ++i)
        ifs += "if (a) x; else ";
    EXPECT_FALSE(Parses(ifs + "y;"));
    // Deep but reasonable nesting still parses.
    EXPECT_TRUE(Parses(std::string(200, '(') + "1" + std::string(200, ')')));
    std::string longSum = "x = 1";
    for (int i = 0; i < 1500; ++i)
        longSum += "+1";
    EXPECT_TRUE(Parses(longSum));
    // Long flat programs are not deep.
    std::string flat;
    for (int i = 0; i < 20000; ++i)
        flat += "x;\n";
    EXPECT_TRUE(Parses(flat));
}

TEST(ScriptParser, ReservedWordsAreSyntaxErrors)
{
    const char* words[] = {"abstract", "boolean", "byte", "catch", "char", "class", "const", "debugger", "do",
                           "double", "enum", "export", "extends", "final", "finally", "float", "goto",
                           "implements", "import", "instanceof", "int", "interface", "long", "native", "package",
                           "private", "protected", "public", "short", "static", "super", "synchronized", "throw",
                           "throws", "transient", "try", "volatile"};
    for (const char* word : words) {
        ParserTestRecordingParser parser;
        EXPECT_FALSE(parser.Parse((std::string("x = ") + word).c_str())) << word;
        ParserTestRecordingParser recovered;
        EXPECT_TRUE(recovered.Parse((std::string("x = ") + word + "; y;").c_str())) << word;
        EXPECT_EQ(2, recovered.GetStatementList()->GetCount()) << word;
    }
}

TEST(ScriptParser, LongListsGrowByDoubling)
{
    // The tree's lists are grown a few dozen times at most while they are
    // built, not once per few elements.
    const int count = 40000;
    auto growths = [&](auto& list, auto make) {
        int changes = 0;
        int32_t capacity = list.GetCapacity();
        for (int i = 1; i < count; ++i) {
            list.Append(make());
            if (list.GetCapacity() != capacity) {
                ++changes;
                capacity = list.GetCapacity();
            }
        }
        EXPECT_EQ(count, list.GetCount());
        return changes;
    };
    RKScriptStatementList statements(new RKScriptEmptyStatement());
    EXPECT_LE(growths(statements, [] { return new RKScriptEmptyStatement(); }), 20);
    RKScriptExpressionList expressions(new RKScriptConstant(RKScriptValue(1)));
    EXPECT_LE(growths(expressions, [] { return new RKScriptConstant(RKScriptValue(1)); }), 20);
    RKScriptIdentifierList names(new RKScriptIdentifier("a"));
    EXPECT_LE(growths(names, [] { return new RKScriptIdentifier("a"); }), 20);

    // And whole scripts of that size: statements, call arguments, recovery
    // over stray braces.
    std::string program;
    for (int i = 0; i < count / 2; ++i)
        program += "x = 1;\n";
    std::string arguments = "f(0";
    for (int i = 1; i < 16000; ++i)
        arguments += ",1";
    EXPECT_TRUE(Parses(program));
    EXPECT_TRUE(Parses(arguments + ");"));
    ParserTestRecordingParser parser;
    parser.Parse((std::string(count / 2, '}') + "x = 1;").c_str());
    EXPECT_GE(parser.GetSyntaxErrorCount(), 1);
}

TEST(ScriptParser, WriterGrowsByDoubling)
{
    RKScriptWriteScriptVisitor writer;
    RKScriptIdentifier name("ab");
    int changes = 0;
    int32_t capacity = writer.GetCapacity();
    for (int i = 0; i < 200000; ++i) {
        writer.VisitIdentifier(&name);
        if (writer.GetCapacity() != capacity) {
            ++changes;
            capacity = writer.GetCapacity();
        }
    }
    EXPECT_EQ(400000, writer.GetLength());
    EXPECT_LE(changes, 12);
}
