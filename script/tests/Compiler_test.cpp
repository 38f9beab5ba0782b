// The compiler: the instructions it emits, its fix-ups, stack depth,
// variable names, compile errors and deep source.
#include "script/tests/ScriptRunFixture.h"

#include <string>

#include "script/RKScriptJITInstruction.h"

namespace {

const char* const kNames[RKJIT_OpcodeCount] = {
    "Add", "Subtract", "Negate", "Multiply", "Divide", "Modulo", "BitAnd", "BitOr", "BitXor", "BitShiftLeft",
    "BitShiftRightS", "BitShiftRightUS", "Not", "Increment", "Decrement", "Equal", "StrictEqual", "Less", "Jump",
    "BranchIf", "Call", "CallMember", "New", "NewMember", "Return", "ReturnExpression", "End", "Push", "Pop",
    "DuplicateStack", "DuplicateStack2", "SwapStack", "SetRegister", "GetRegister", "Get", "GetMember", "Set",
    "SetMember", "Delete", "DeleteMember", "This", "Enumerate", "EndEnumerate", "With", "EndWith", "TypeOf", "Nop",
};

class CompilerTest : public ScriptFixture {
protected:
    // "Op operand;..." for the compiled text: Push shows its value's literal
    // text, Jump and BranchIf the absolute target, registers their number.
    std::string Listing(const std::string& text, int32_t* maxDepth = nullptr, std::string* errors = nullptr)
    {
        RKScriptParser parser("compile");
        RKString report;
        if (!parser.Parse(text.c_str(), report, -1))
            return "<no parse>";
        RKScriptJITCompiler compiler("");
        RKScriptJITCodePtr code;
        EXPECT_TRUE(compiler.Compile(parser.GetStatementList(), code));
        if (maxDepth)
            *maxDepth = code.Get()->GetMaxStackDepth();
        if (errors)
            *errors = compiler.GetErrorText().GetText();
        std::string out;
        for (int32_t i = 0; i < code.Get()->GetInstructionCount(); ++i) {
            const RKScriptJITInstruction& instruction = code.Get()->GetInstruction(i);
            if (!out.empty())
                out += ";";
            out += kNames[instruction.GetOpcode()];
            switch (instruction.GetOpcode()) {
            case RKJIT_Push: {
                RKString literal;
                instruction.GetValue().ToLiteralText(literal);
                out += std::string(" ") + literal.GetText();
                break;
            }
            case RKJIT_Jump:
            case RKJIT_BranchIf:
                out += " " + std::to_string(i + instruction.GetOperand() + 1);
                break;
            case RKJIT_SetRegister:
            case RKJIT_GetRegister:
                out += " " + std::to_string(instruction.GetOperand());
                break;
            default:
                break;
            }
        }
        return out;
    }
};

struct CompilerCase {
    const char* text;
    const char* listing;
};

TEST_F(CompilerTest, Instructions)
{
    const CompilerCase cases[] = {
        {"x = 1", "Push \"x\";Push 1;Set;End"},
        {"a.b", "Push \"a\";Get;Push \"b\";GetMember;ReturnExpression;End"},
        {"a", "Push \"a\";Get;ReturnExpression;End"},
        {"this", "This;ReturnExpression;End"},
        {"a[1] = 2", "Push \"a\";Get;Push 1;Push 2;SetMember;End"},
        {"f(1, 2)", "Push \"f\";Push 1;Push 2;Push 2;Call;ReturnExpression;End"},
        {"o.m()", "Push \"o\";Get;Push \"m\";Push 0;CallMember;ReturnExpression;End"},
        {"new F", "Push \"F\";Push 0;New;ReturnExpression;End"},
        {"x++", "Push \"x\";DuplicateStack;Get;SetRegister 0;Increment;Set;GetRegister 0;ReturnExpression;End"},
        {"--x", "Push \"x\";DuplicateStack;Get;Decrement;SetRegister 0;Set;GetRegister 0;ReturnExpression;End"},
        {"x += 2", "Push \"x\";DuplicateStack;Get;Push 2;Add;Set;End"},
        {"a = b = 3", "Push \"a\";Push \"b\";DuplicateStack;Push 3;Set;Get;Set;End"},
        {"-x", "Push 0;Push \"x\";Get;Subtract;ReturnExpression;End"},
        {"~x", "Push -1;Push \"x\";Get;BitXor;ReturnExpression;End"},
        {"a <= b", "Push \"a\";Get;Push \"b\";Get;SwapStack;Less;Not;ReturnExpression;End"},
        {"a > b", "Push \"a\";Get;Push \"b\";Get;SwapStack;Less;ReturnExpression;End"},
        {"a >= b", "Push \"a\";Get;Push \"b\";Get;Less;Not;ReturnExpression;End"},
        {"a != b", "Push \"a\";Get;Push \"b\";Get;Equal;Not;ReturnExpression;End"},
        {"a || b", "Push \"a\";Get;DuplicateStack;BranchIf 7;Pop;Push \"b\";Get;ReturnExpression;End"},
        {"a && b", "Push \"a\";Get;DuplicateStack;Not;BranchIf 8;Pop;Push \"b\";Get;ReturnExpression;End"},
        {"a ? 1 : 2", "Push \"a\";Get;BranchIf 5;Push 2;Jump 6;Push 1;ReturnExpression;End"},
        {"typeof a", "Push \"a\";Get;TypeOf;ReturnExpression;End"},
        {"void 0", "Push 0;Pop;Push undefined;ReturnExpression;End"},
        {"delete a.b", "Push \"a\";Get;Push \"b\";DeleteMember;End"},
        {"delete a", "Push \"a\";Delete;End"},
        {"if (a) b = 1; else b = 2;",
         "Push \"a\";Get;Not;BranchIf 8;Push \"b\";Push 1;Set;Jump 11;Push \"b\";Push 2;Set;End"},
        {"while (a) b = 1;", "Push \"a\";Get;Not;BranchIf 8;Push \"b\";Push 1;Set;Jump 0;End"},
        {"for (;;) break;", "Jump 2;Jump 0;End"},
        {"with (o) x = 1;", "Push \"o\";Get;With;Push \"x\";Push 1;Set;EndWith;End"},
        {"return;", "Push undefined;Return;End"},
        {"switch (x) { case 1: a = 1; default: a = 2; }",
         "Push \"x\";Get;DuplicateStack;Push 1;StrictEqual;Not;BranchIf 11;Push \"a\";Push 1;Set;Jump 11;"
         "Push \"a\";Push 2;Set;Pop;End"},
    };
    for (const CompilerCase& c : cases)
        EXPECT_EQ(Listing(c.text), c.listing) << c.text;
}

TEST_F(CompilerTest, ForInWithBreakDropsTheNamesLeft)
{
    EXPECT_EQ(Listing("for (p in o) { if (p) break; }"),
              "Push \"o\";Get;Enumerate;DuplicateStack;Not;BranchIf 18;Push \"p\";SwapStack;Set;"
              "Push \"p\";Get;Not;BranchIf 14;Jump 16;Jump 3;Jump 18;BranchIf 16;Jump 19;Pop;EndEnumerate;End");
}

TEST_F(CompilerTest, JumpsOutOfSwitchAndWithDropWhatTheyLeave)
{
    // continue out of a switch pops its value; break out of a with ends it.
    EXPECT_EQ(Listing("while (c) { switch (x) { case 1: continue; } }"),
              "Push \"c\";Get;Not;BranchIf 16;Push \"x\";Get;DuplicateStack;Push 1;StrictEqual;Not;BranchIf 14;"
              "Pop;Jump 15;Jump 14;Pop;Jump 0;End");
    EXPECT_EQ(Listing("while (c) { with (o) { break; } }"),
              "Push \"c\";Get;Not;BranchIf 11;Push \"o\";Get;With;EndWith;Jump 11;EndWith;Jump 0;End");
}

TEST_F(CompilerTest, StackDepthAndVariables)
{
    int32_t depth = 0;
    Listing("a = b + c * d;", &depth);
    EXPECT_EQ(depth, 4);
    Listing("x = a ? b : c;", &depth);
    EXPECT_EQ(depth, 2);
    Listing("f(1, 2, 3);", &depth);
    EXPECT_EQ(depth, 5);

    RKScriptParser parser("vars");
    RKString report;
    ASSERT_TRUE(parser.Parse("var a, b = 1; var a; for (var i = 0; i < 1; i++) ; for (var p in o) ;", report, -1));
    RKScriptJITCompiler compiler("");
    RKScriptJITCodePtr code;
    compiler.Compile(parser.GetStatementList(), code);
    ASSERT_EQ(code.Get()->GetVariableCount(), 4);
    EXPECT_STREQ(code.Get()->GetVariableName(0).GetText(), "a");
    EXPECT_STREQ(code.Get()->GetVariableName(1).GetText(), "b");
    EXPECT_STREQ(code.Get()->GetVariableName(2).GetText(), "a");
    EXPECT_STREQ(code.Get()->GetVariableName(3).GetText(), "i");
    EXPECT_STREQ(code.Get()->GetSourceName().GetText(), "vars");
}

TEST_F(CompilerTest, ErrorsForTargetsThatAreNotReferences)
{
    const char* const texts[] = {"1 = 2;", "f() += 1;", "5++;", "for (f() in o) ;"};
    for (const char* text : texts) {
        std::string errors;
        int32_t depth = 0;
        std::string listing = Listing(text, &depth, &errors);
        ASSERT_NE(listing, "<no parse>") << text;
        EXPECT_EQ(errors.rfind("(1) : ", 0), 0u) << text << errors;
        EXPECT_EQ(errors.back(), '\n') << text;
    }
    // The code still runs, with the operand dropped.
    ScriptRun run("var a = 1;\n1 = 2;\nvar b = a;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_EQ(run.CompileErrors().rfind("(2) : ", 0), 0u) << run.CompileErrors();
    run.RunToEnd();
    EXPECT_EQ(run.Global("b"), "1");
}

// A callee that leaves nothing (an assignment used as the callee) still
// calls, and the stack stays balanced.
TEST_F(CompilerTest, AssignmentAsCallee)
{
    ScriptRun run("function f(x) { return x * 2; }\nvar g;\nvar r = (g = f)(4);\n(g = f)(5);\nvar s = 1;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_EQ(run.CompileErrors(), "");
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.Global("r"), "8");
    EXPECT_EQ(run.Global("s"), "1");
}

TEST_F(CompilerTest, DeeplyNestedSource)
{
    // Parentheses leave no node; the parser may still refuse that many.
    {
        ScriptRun run("var x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";\n");
        if (run.Parsed()) {
            run.RunToEnd();
            EXPECT_EQ(run.Global("x"), "1");
        }
    }
    // Deep trees are a script error (a failed parse or a reported error), not a crash.
    std::string minus;
    for (int i = 0; i < 10000; ++i)
        minus += "-(";
    minus = "var y = " + minus + "1" + std::string(10000, ')') + ";\n";
    std::string blocks = std::string(10000, '{') + "x = 1;" + std::string(10000, '}') + "\n";
    std::string calls;
    for (int i = 0; i < 10000; ++i)
        calls += "f(";
    calls = "function f(a) { return a; }\nvar z = " + calls + "1" + std::string(10000, ')') + ";\n";
    for (const std::string& text : {minus, blocks, calls}) {
        ScriptRun run(text);
        if (run.Parsed()) {
            run.RunToEnd();
            EXPECT_FALSE(run.CompileErrors().empty() && run.output.errors.empty());
        }
    }
}

}
